#pragma once
// Writes an automation type library with ICreateTypeLib2 from a declarative description:
// the library's enums, one dual interface, one event dispinterface and the control
// coclass. Nothing in here is specific to one control; the tables come from the caller.
// Build-time tools only (they run under Wine); nothing shipped links this.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace tavrin::tlbgen {

// A parameter, result or property type: a built-in automation type, or a type named
// by reference: an enum of the library being written, else a type of the OLE standard
// library (stdole2).
struct Ty {
    VARTYPE vt = VT_EMPTY;
    const wchar_t* ref = nullptr;  // VT_USERDEFINED: the referenced type's name
    bool object = false;           // an object: one pointer level of its own

    static const Ty Void, I2, I4, R4, Bool, Bstr, Variant;
    static const Ty Picture, Font, Color;  // stdole's Picture, Font and OLE_COLOR
    // A type of this library (an enum) or of stdole, by name.
    static constexpr Ty Named(const wchar_t* name, bool object = false) { return {VT_USERDEFINED, name, object}; }
};
inline constexpr Ty Ty::Void{VT_VOID};
inline constexpr Ty Ty::I2{VT_I2};
inline constexpr Ty Ty::I4{VT_I4};
inline constexpr Ty Ty::R4{VT_R4};
inline constexpr Ty Ty::Bool{VT_BOOL};
inline constexpr Ty Ty::Bstr{VT_BSTR};
inline constexpr Ty Ty::Variant{VT_VARIANT};
inline constexpr Ty Ty::Picture{VT_USERDEFINED, L"Picture", true};
inline constexpr Ty Ty::Font{VT_USERDEFINED, L"Font", true};
inline constexpr Ty Ty::Color{VT_USERDEFINED, L"OLE_COLOR", false};

struct Param {
    const wchar_t* name;
    Ty ty;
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

struct Member {
    const wchar_t* name;
    DISPID id;
    Kind kind;
    Ty result;  // method result or property type
    std::vector<Param> params;
    const wchar_t* help = nullptr;  // help string; stored in the writer's ANSI code page
};

struct EnumItem {
    const wchar_t* name;
    LONG value;
};

struct Enum {
    const wchar_t* name;
    GUID guid;
    std::vector<EnumItem> items;
};

struct Library {
    GUID libId;
    const wchar_t* libName;
    WORD major, minor;
    LCID lcid;
    std::vector<Enum> enums;  // written first, in this order
    GUID ifaceId;
    const wchar_t* ifaceName;
    WORD ifaceFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION |
                      TYPEFLAG_FDISPATCHABLE;
    GUID eventsId;
    const wchar_t* eventsName;
    WORD eventsFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE;
    GUID clsid;
    const wchar_t* className;
    WORD classFlags = TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL;
    // Name given to the hidden result argument of the interface's members (none when null).
    const wchar_t* retvalName = nullptr;
    std::vector<Member> members;  // vtable order
    std::vector<Member> events;
};

// HRESULT of the first failing call; the file is complete only on S_OK. On failure,
// *failedStep (when given) names the call that failed.
HRESULT WriteTypeLibrary(const Library& lib, const std::wstring& path, std::string* failedStep = nullptr);

// Helpers for tables.
inline Param In(const wchar_t* n, Ty t) { return {n, t, false}; }
inline Param Ref(const wchar_t* n, Ty t) { return {n, t, true}; }
inline Param Opt(const wchar_t* n, Ty t) { return {n, t, true, true}; }
inline Param OptText(const wchar_t* n, const wchar_t* def) { return {n, Ty::Bstr, true, true, VT_BSTR, 0, def}; }
inline Param OptI4(const wchar_t* n, long def) { return {n, Ty::I4, true, true, VT_I4, def, nullptr}; }
inline Param OptI2(const wchar_t* n, long def) { return {n, Ty::I2, true, true, VT_I2, def, nullptr}; }
inline Param OptBool(const wchar_t* n, bool def) { return {n, Ty::Bool, true, true, VT_BOOL, def ? -1 : 0, nullptr}; }

}  // namespace tavrin::tlbgen
