// Module-wide helpers of the data library: where it lives, its type library,
// text conversions and COM error reporting.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <string_view>

#include "common/win/Win32.h"

namespace dl {

// The system's pieces the library uses (common/win).
using tavrin::win::FromUtf8;
using tavrin::win::SystemMessage;
using tavrin::win::ThisModule;
using tavrin::win::ToUtf8;
// Folder of dhRichClient.dll with a trailing backslash.
std::wstring ModuleFolder();
// BSTR may be null for an empty text.
inline std::wstring_view View(BSTR s) { return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view(); }

// Type information of one interface of the embedded type library (not AddRef'd;
// lives as long as the module), or nullptr when it cannot be read.
ITypeInfo* TypeInfoOf(REFGUID guid);

// Publishes text as the thread's error information for a failing call and
// returns hr, so that both vtable callers (GetErrorInfo) and late-bound callers
// (EXCEPINFO) see the message.
HRESULT ReportError(HRESULT hr, std::wstring_view text, REFIID iid);

// Our own failure codes (FACILITY_ITF). SQLite failures map to
// kSqliteErrorBase + the engine's primary result code.
inline constexpr HRESULT kSqliteErrorBase = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1000);
inline constexpr HRESULT kNotOpen = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1201);
inline constexpr HRESULT kNoCurrentRow = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1202);
inline constexpr HRESULT kNotUpdatable = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1203);
inline constexpr HRESULT kNoSuchColumn = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1204);
inline constexpr HRESULT kBadCondition = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1205);
inline constexpr HRESULT kEngineMissing = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1206);

}  // namespace dl
