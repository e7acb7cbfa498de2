#pragma once
// What the delete tests that a script runs share: the folders the script names in the
// environment, and the delete as the browser makes it once its question is answered.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "dialogs/path/PathDialog.h"

namespace tavrin::dialogs::deletetest {

// The environment variable's text, empty when it is not set.
inline std::wstring Variable(const wchar_t* name) {
    wchar_t buf[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, buf, 1024);
    return n > 0 && n < 1024 ? std::wstring(buf, n) : std::wstring();
}

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The test program's folder standing for the program folder.
inline DeleteOutcome Delete(const std::wstring& folder) {
    std::wstring program(MAX_PATH, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
    program.resize(program.find_last_of(L'\\'));
    return DeleteChosenFolder(TakeChosenFolder(folder), program, ProtectedFolders(),
                              FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI);
}

}  // namespace tavrin::dialogs::deletetest
