// directCOM.dll: creates a COM class from a DLL file without registration.
//
//   IUnknown* __stdcall GETINSTANCE(const char* dllPath, const char* className);
//   IUnknown* __stdcall GETINSTANCEW(const wchar_t* dllPath, const wchar_t* className);
//
// dllPath must be fully qualified ("C:\app\dll\dhRichClient.dll"); the ANSI
// form takes texts in the system code page. className is a coclass of the
// DLL's embedded type library, matched without regard to case, optionally
// preceded by the library's name ("dhRichClient.cFactory"). The result is the
// new object's IUnknown (one reference, for the caller), or nullptr; then
// GetLastError tells why: ERROR_BAD_PATHNAME (path not fully qualified),
// ERROR_NOT_FOUND (no such class in the type library), the loader's own error
// (file missing, not a DLL), or the failing HRESULT of the type library or the
// class factory. The DLL stays loaded for the rest of the process.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <string>

namespace loader {

using GetInstanceA = IUnknown*(__stdcall*)(const char* dllPath, const char* className);
using GetInstanceW = IUnknown*(__stdcall*)(const wchar_t* dllPath, const wchar_t* className);

// Loads directCOM.dll from its full path and returns its GETINSTANCEW, or
// nullptr. The loader DLL stays loaded.
inline GetInstanceW LoadLoader(const std::wstring& directComPath) {
    HMODULE h = LoadLibraryExW(directComPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h) return nullptr;
    return reinterpret_cast<GetInstanceW>(reinterpret_cast<void*>(GetProcAddress(h, "GETINSTANCEW")));
}

}  // namespace loader
