#pragma once
// Writes an automation type library with ICreateTypeLib2 from a declarative description:
// the library's enums, one dual interface, one event dispinterface and the control
// coclass. Nothing in here is specific to one control; the tables come from the caller.
// Build-time tools only (they run under Wine); nothing shipped links this.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "common/com/MemberTable.h"

namespace tavrin::tlbgen {

// The member descriptions are the controls' own tables (common/com/MemberTable.h).
using com::Kind;
using com::Member;
using com::Param;
using com::Ty;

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
using com::In;
using com::Opt;
using com::OptBool;
using com::OptI2;
using com::OptI4;
using com::OptText;
using com::Ref;

}  // namespace tavrin::tlbgen
