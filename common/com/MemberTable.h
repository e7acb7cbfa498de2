#pragma once
// The members of a control's automation interface as data: names, dispatch identifiers,
// kinds and argument lists, in vtable order. One constant table per control feeds its
// type-library generator (common/tlbgen), its late-bound Invoke and GetIDsOfNames and
// the vtable of its dual interface (common/com/DualDispatch.h), so the three cannot
// drift apart.
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstddef>
#include <initializer_list>
#include <span>

namespace tavrin::com {

// A parameter, result or property type: a built-in automation type, or a type named
// by reference: an enum of the library being written, else a type of the OLE standard
// library (stdole2).
struct Ty {
    VARTYPE vt = VT_EMPTY;
    const wchar_t* ref = nullptr;  // VT_USERDEFINED: the referenced type's name
    bool object = false;           // an object: one pointer level of its own
    const IID* iid = nullptr;      // an object: the interface its values are asked for

    static const Ty Void, I2, I4, R4, Bool, Bstr, Variant;
    static const Ty Picture, Font, Color;  // stdole's Picture, Font and OLE_COLOR
    // A type of this library (an enum) or of stdole, by name.
    static constexpr Ty Named(const wchar_t* name, bool object = false) {
        return {VT_USERDEFINED, name, object, object ? &IID_IDispatch : nullptr};
    }
};
inline constexpr Ty Ty::Void{VT_VOID};
inline constexpr Ty Ty::I2{VT_I2};
inline constexpr Ty Ty::I4{VT_I4};
inline constexpr Ty Ty::R4{VT_R4};
inline constexpr Ty Ty::Bool{VT_BOOL};
inline constexpr Ty Ty::Bstr{VT_BSTR};
inline constexpr Ty Ty::Variant{VT_VARIANT};
inline constexpr Ty Ty::Picture{VT_USERDEFINED, L"Picture", true, &IID_IPictureDisp};
inline constexpr Ty Ty::Font{VT_USERDEFINED, L"Font", true, &IID_IFontDisp};
inline constexpr Ty Ty::Color{VT_USERDEFINED, L"OLE_COLOR", false};

// The VARIANT type a value of t travels in: enums and colours as 32-bit numbers,
// objects as dispatch pointers.
constexpr VARTYPE ValueType(const Ty& t) {
    if (t.object) return VT_DISPATCH;
    return t.vt == VT_USERDEFINED ? VARTYPE(VT_I4) : t.vt;
}

struct Param {
    const wchar_t* name = nullptr;
    Ty ty{};
    bool byRef = true;
    bool optional = false;
    // Default of an optional argument, as a VARIANT of the argument's type (VT_EMPTY: none).
    VARTYPE defVt = VT_EMPTY;
    long defNumber = 0;
    const wchar_t* defText = nullptr;
};

enum class Kind {
    Method,
    PropGet,
    PropPut,
    PropPutRef,
    Property,     // read/write: a get followed by a put, same id and help
    PropertyRef,  // read/write object: a get followed by a put by reference
};

inline constexpr size_t kMaxParams = 8;

struct Member {
    const wchar_t* name = nullptr;
    DISPID id = DISPID_UNKNOWN;
    Kind kind = Kind::Method;
    Ty result{};  // method result or property type
    Param params[kMaxParams] = {};  // the first nameless entry ends the list
    const wchar_t* help = nullptr;  // help string; stored in the writer's ANSI code page

    constexpr size_t ParamCount() const {
        size_t n = 0;
        while (n < kMaxParams && params[n].name) ++n;
        return n;
    }
    constexpr std::span<const Param> Params() const { return {params, ParamCount()}; }
};

// Helpers for tables.
constexpr Param In(const wchar_t* n, Ty t) { return {n, t, false}; }
constexpr Param Ref(const wchar_t* n, Ty t) { return {n, t, true}; }
constexpr Param Opt(const wchar_t* n, Ty t) { return {n, t, true, true}; }
constexpr Param OptText(const wchar_t* n, const wchar_t* def) { return {n, Ty::Bstr, true, true, VT_BSTR, 0, def}; }
constexpr Param OptI4(const wchar_t* n, long def) { return {n, Ty::I4, true, true, VT_I4, def, nullptr}; }
constexpr Param OptI2(const wchar_t* n, long def) { return {n, Ty::I2, true, true, VT_I2, def, nullptr}; }
constexpr Param OptBool(const wchar_t* n, bool def) {
    return {n, Ty::Bool, true, true, VT_BOOL, def ? -1 : 0, nullptr};
}

// A method (with its result and arguments) and the property shapes, for tables.
constexpr Member Method(const wchar_t* n, DISPID id, Ty result = Ty::Void, std::initializer_list<Param> params = {}) {
    Member m{n, id, Kind::Method, result};
    size_t i = 0;
    for (const Param& p : params) m.params[i++] = p;
    return m;
}
constexpr Member Property(const wchar_t* n, DISPID id, Ty t, const wchar_t* help = nullptr) {
    return {n, id, t.object ? Kind::PropertyRef : Kind::Property, t, {}, help};
}

// The dispatch identifier of a member named `name` (ASCII letters compare case-blind,
// as automation names do); DISPID_UNKNOWN when there is none.
constexpr bool SameName(const wchar_t* a, const wchar_t* b) {
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}
constexpr DISPID IdOfMember(std::span<const Member> members, const wchar_t* name) {
    for (const Member& m : members)
        if (SameName(m.name, name)) return m.id;
    return DISPID_UNKNOWN;
}

}  // namespace tavrin::com
