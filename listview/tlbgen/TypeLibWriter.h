#pragma once
// Writes an automation type library with ICreateTypeLib2 from a declarative description:
// one dual interface, one event dispinterface and the control coclass. Nothing in here
// is specific to one control; the member list comes from the caller.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace tavrin::tlbgen {

enum class Ty { Void, I2, I4, R4, Bool, Bstr, Variant, Picture };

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

enum class Kind { Method, PropGet, PropPut };

struct Member {
    const wchar_t* name;
    DISPID id;
    Kind kind;
    Ty result;  // method result or property type
    std::vector<Param> params;
};

struct Library {
    GUID libId;
    const wchar_t* libName;
    WORD major, minor;
    LCID lcid;
    GUID ifaceId;
    const wchar_t* ifaceName;
    GUID eventsId;
    const wchar_t* eventsName;
    GUID clsid;
    const wchar_t* className;
    std::vector<Member> members;  // vtable order
    std::vector<Member> events;
};

// HRESULT of the first failing call; the file is complete only on S_OK.
HRESULT WriteTypeLibrary(const Library& lib, const std::wstring& path);

// Helpers for tables.
inline Param In(const wchar_t* n, Ty t) { return {n, t, false}; }
inline Param Ref(const wchar_t* n, Ty t) { return {n, t, true}; }
inline Param OptText(const wchar_t* n, const wchar_t* def) { return {n, Ty::Bstr, true, true, VT_BSTR, 0, def}; }
inline Param OptI4(const wchar_t* n, long def) { return {n, Ty::I4, true, true, VT_I4, def, nullptr}; }
inline Param OptI2(const wchar_t* n, long def) { return {n, Ty::I2, true, true, VT_I2, def, nullptr}; }
inline Param OptBool(const wchar_t* n, bool def) { return {n, Ty::Bool, true, true, VT_BOOL, def ? -1 : 0, nullptr}; }

}  // namespace tavrin::tlbgen
