#pragma once
// Start-up of a whole program as a user sees it: from CreateProcess until a
// visible top-level window of that process carries the awaited title.
#include <windows.h>

#include <optional>
#include <string>

namespace tavrin::bench {

struct StartResult {
    double ms = 0;           // until the window showed
    SIZE_T workingSet = 0;   // of the process at that moment
};

// Starts `exe` (arguments `args`, working folder `folder`), waits at most
// `timeoutMs` for its window titled `title`, then ends the process. Nothing
// when the window never showed.
std::optional<StartResult> TimeStart(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                                     const std::wstring& title, DWORD timeoutMs = 20000);

// A visible top-level window of process `pid` titled `title`, or null.
HWND FindProcessWindow(DWORD pid, const std::wstring& title);

}  // namespace tavrin::bench
