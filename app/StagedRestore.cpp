#include "app/StagedRestore.h"

#include <windows.h>

#include <map>
#include <string_view>
#include <utility>

namespace tavrin::app {

namespace {

constexpr wchar_t kStaged[] = L".restore-";
constexpr wchar_t kSafetyDraft[] = L"-safety";

std::wstring Folded(const std::wstring& name) {
    std::wstring upper = name;
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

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

// Whether `name` is a staged copy of the database file `base`, the draft of a
// safety copy, or one of the engine's files beside a staged copy.
bool IsStaged(std::wstring_view name, std::wstring_view base) {
    const std::wstring head = std::wstring(base) + kStaged;
    if (name.size() <= head.size() || !SameLetters(name.substr(0, head.size()), head)) return false;
    name.remove_prefix(head.size());
    DWORD process = 0, copy = 0;
    if (!TakeNumber(name, process) || name.empty() || name.front() != L'-') return false;
    name.remove_prefix(1);
    if (!TakeNumber(name, copy)) return false;
    return name.empty() || SameLetters(name, kSafetyDraft) || SameLetters(name, L"-journal") ||
           SameLetters(name, L"-wal") || SameLetters(name, L"-shm");
}

}  // namespace

std::wstring FreshName(const std::wstring& path, const wchar_t* suffix) {
    for (unsigned n = 0;; ++n) {
        std::wstring candidate = path + suffix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
        if (!Exists(candidate)) return candidate;
    }
}

HeldFile::HeldFile(std::wstring path, DWORD access, DWORD sharing, DWORD disposition) : access_(access) {
    HANDLE h = CreateFileW(path.c_str(), access, sharing & ~FILE_SHARE_DELETE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        return;
    }
    handle_.reset(h);
    path_ = std::move(path);
}

void HeldFile::Remove() {
    if (handle_ && (access_ & DELETE) && NT_SUCCESS(win::MarkForDelete(handle_.get()))) {
        handle_.reset();
        return;
    }
    handle_.reset();
    win::RemoveFoundFile(path_);
}

std::wstring NewStagedRestoreName(const std::wstring& database) { return FreshName(database, kStaged); }

HeldFile HoldStagedRestore(const std::wstring& path) {
    return HeldFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

HeldFile NewSafetyCopyDraft(const std::wstring& database) {
    const std::wstring head = database + kStaged + std::to_wstring(GetCurrentProcessId()) + L"-";
    // Made here, never opened: a name something else has is passed by.
    for (unsigned n = 0;; ++n) {
        HeldFile draft(head + std::to_wstring(n) + kSafetyDraft, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW);
        const bool taken = draft.error() == ERROR_FILE_EXISTS || draft.error() == ERROR_ALREADY_EXISTS;
        if (draft.ok() || !taken || n == 0xFFFF) return draft;
    }
}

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
    std::vector<std::pair<std::wstring, bool>> listed;
    do {
        // A folder of that name was never ours; a link may show as a plain file,
        // which the removal finds out.
        listed.emplace_back(f.cFileName,
                            (f.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0);
    } while (FindNextFileW(h, &f));
    FindClose(h);
    // Two names that differ only in letter case are one name to Windows, and which of the
    // two files it reaches is not sure: neither is touched.
    std::map<std::wstring, int> spellings;
    for (const auto& [name, plain] : listed) ++spellings[Folded(name)];
    // A restore that still runs holds what it made (and the engine its journal)
    // without letting it be deleted: the removal's open of it fails, and it stays.
    for (const auto& [name, plain] : listed) {
        if (plain && spellings[Folded(name)] == 1 && IsStaged(name, base) && win::RemoveFoundFile(folder + name))
            removed.push_back(folder + name);
    }
    return removed;
}

}  // namespace tavrin::app
