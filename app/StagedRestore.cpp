#include "app/StagedRestore.h"

#include <windows.h>

#include <string_view>

namespace tavrin::app {

namespace {

constexpr wchar_t kStaged[] = L".restore-";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SameLetters(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

// A number as the program writes one (decimal, no sign, no leading zero,
// 32 bits), taken off the front of `text`.
bool TakeNumber(std::wstring_view& text, DWORD& value) {
    size_t n = 0;
    unsigned long long v = 0;
    while (n < text.size() && n < 11 && text[n] >= L'0' && text[n] <= L'9') v = v * 10 + (text[n++] - L'0');
    if (n == 0 || n > 10 || v > 0xFFFFFFFFull || (n > 1 && text[0] == L'0')) return false;
    value = static_cast<DWORD>(v);
    text.remove_prefix(n);
    return true;
}

// Whether `name` is a staged copy of the database file `base` or one of the
// engine's files beside such a copy; `process` is the id it was named by.
bool StagedBy(std::wstring_view name, std::wstring_view base, DWORD& process) {
    const std::wstring head = std::wstring(base) + kStaged;
    if (name.size() <= head.size() || !SameLetters(name.substr(0, head.size()), head)) return false;
    name.remove_prefix(head.size());
    DWORD copy = 0;
    if (!TakeNumber(name, process) || name.empty() || name.front() != L'-') return false;
    name.remove_prefix(1);
    if (!TakeNumber(name, copy)) return false;
    return name.empty() || SameLetters(name, L"-journal") || SameLetters(name, L"-wal") || SameLetters(name, L"-shm");
}

bool Runs(DWORD process) {
    if (process == GetCurrentProcessId()) return false;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, process);
    // A process that is there but may not be opened still runs.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

}  // namespace

std::wstring FreshName(const std::wstring& path, const wchar_t* suffix) {
    for (unsigned n = 0;; ++n) {
        std::wstring candidate = path + suffix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
        if (!Exists(candidate)) return candidate;
    }
}

std::wstring NewStagedRestoreName(const std::wstring& database) { return FreshName(database, kStaged); }

std::vector<std::wstring> RemoveLeftStagedRestores(const std::wstring& database) {
    std::vector<std::wstring> removed;
    const size_t cut = database.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : database.substr(0, cut + 1);
    const std::wstring base = cut == std::wstring::npos ? database : database.substr(cut + 1);
    if (base.empty()) return removed;
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileExW((folder + base + kStaged + L"*").c_str(), FindExInfoBasic, &f, FindExSearchNameMatch,
                                nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return removed;
    std::vector<std::wstring> left;
    do {
        DWORD process = 0;
        // Only plain files: a folder or a link of that name was never ours.
        if ((f.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            StagedBy(f.cFileName, base, process) && !Runs(process))
            left.push_back(folder + f.cFileName);
    } while (FindNextFileW(h, &f));
    FindClose(h);
    for (const std::wstring& file : left)
        if (DeleteFileW(file.c_str())) removed.push_back(file);
    return removed;
}

}  // namespace tavrin::app
