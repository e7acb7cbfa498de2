/*
 * Measures how long a started process takes to show a visible top-level window with an awaited
 * title, and the process's working set at that moment. TimeStart launches the program and polls
 * FindProcessWindow every 2 ms. FindProcessWindow walks the top-level windows with Visit, which
 * reads the wanted process id and title from a Search record passed through the callback parameter
 * and writes back the match. Polling stops when the window shows, when the process exits by
 * itself, or when the timeout passes. In every case the process is then terminated and both of its
 * handles are closed.
 */
#include "app/bench/StartTimer.h"

#include <psapi.h>

#include <chrono>

namespace tavrin::bench {

namespace {
struct Search {
    DWORD pid;
    const std::wstring* title;
    HWND found;
};
// Returning FALSE stops EnumWindows at the first match. Only the first 255 characters of a title
// are read into the buffer.
BOOL CALLBACK Visit(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->pid || !IsWindowVisible(w)) return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(w, text, 256);
    if (*s->title != text) return TRUE;
    s->found = w;
    return FALSE;
}
}  // namespace

HWND FindProcessWindow(DWORD pid, const std::wstring& title) {
    Search s{pid, &title, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::optional<StartResult> TimeStart(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                                     const std::wstring& title, DWORD timeoutMs) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // The path is quoted so a folder with spaces stays one token. CreateProcessW may write into
    // its command line, hence the mutable std::wstring.
    std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    using Clock = std::chrono::steady_clock;
    // The clock starts before CreateProcessW, so process creation counts toward the figure.
    const auto t0 = Clock::now();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.empty() ? nullptr : folder.c_str(),
                        &si, &pi))
        return std::nullopt;
    std::optional<StartResult> result;
    for (;;) {
        if (FindProcessWindow(pi.dwProcessId, title)) {
            StartResult r;
            r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            PROCESS_MEMORY_COUNTERS pmc{};
            pmc.cb = sizeof(pmc);
            if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof(pmc))) r.workingSet = pmc.WorkingSetSize;
            result = r;
            break;
        }
        // A process that exits without ever showing the window yields nothing.
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        if (std::chrono::duration<double, std::milli>(Clock::now() - t0).count() > timeoutMs) break;
        Sleep(2);
    }
    // The process is ended even on success. The wait of up to 10 s lets it go before the caller
    // starts the next one.
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

}  // namespace tavrin::bench
