#include "app/WorkingFiles.h"

#include <windows.h>

#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tavrin::app {

namespace {

constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr wchar_t kMark[] = L"-lock";
constexpr wchar_t kSafetyDraft[] = L"-safety";

// The names of a set after its own: the working file itself, the engine's files beside
// it, a restore's safety-copy draft, and the mark.
constexpr const wchar_t* kRestoreNames[] = {L"", L"-journal", L"-wal", L"-shm", kSafetyDraft, kMark};
constexpr const wchar_t* kPartNames[] = {L"", L"-journal", L"-wal", L"-shm", kMark};

std::span<const wchar_t* const> SetNames(WorkKind kind) {
    if (kind == WorkKind::Restore) return kRestoreNames;
    return kPartNames;
}

const wchar_t* Infix(WorkKind kind) { return kind == WorkKind::Restore ? L".restore-" : L".part-"; }

using SetNumber = std::pair<DWORD, DWORD>;  // process id, number

std::wstring SetName(const std::wstring& target, WorkKind kind, SetNumber set) {
    return target + Infix(kind) + std::to_wstring(set.first) + L"-" + std::to_wstring(set.second);
}

bool SameLetters(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           (a.empty() || CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL);
}

std::wstring Folded(const std::wstring& name) {
    std::wstring upper = name;
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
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

// Whether `name` is one of the names of a set of `kind` beside the file `base`, and of which.
bool InSet(std::wstring_view name, const std::wstring& base, WorkKind kind, SetNumber& set) {
    const std::wstring head = base + Infix(kind);
    if (name.size() <= head.size() || !SameLetters(name.substr(0, head.size()), head)) return false;
    name.remove_prefix(head.size());
    DWORD process = 0, copy = 0;
    if (!TakeNumber(name, process) || name.empty() || name.front() != L'-') return false;
    name.remove_prefix(1);
    if (!TakeNumber(name, copy)) return false;
    for (const wchar_t* own : SetNames(kind)) {
        if (SameLetters(name, own)) {
            set = {process, copy};
            return true;
        }
    }
    return false;
}

// Takes the mark of a set: opens it for deletion without letting anyone else delete it
// meanwhile, or makes it where nothing stands. False when a run holds it (its open is
// refused) or nothing could be opened or made at its name. A mark reached through a link
// takes nothing from a run: none can make its mark where the link stands.
bool TakeMark(HANDLE folder, const std::wstring& name, win::UniqueHandle& out) {
    constexpr ACCESS_MASK access = DELETE | FILE_READ_ATTRIBUTES;
    NTSTATUS st = win::OpenIn(folder, name, access, win::kHeldSharing, FILE_NON_DIRECTORY_FILE, out);
    if (st == kNameNotFound)
        st = win::OpenIn(folder, name, access, win::kHeldSharing, FILE_NON_DIRECTORY_FILE, out, FILE_CREATE,
                         FILE_ATTRIBUTE_NORMAL);
    return NT_SUCCESS(st);
}

// The file number of what `h` holds; 0 when it cannot be told.
long long NumberOf(HANDLE h) {
    const std::optional<win::HandleFacts> facts = win::FactsOf(h);
    return facts ? facts->number : 0;
}

// Whether the file numbered `number` stands at `path`; true when that cannot be told.
// The hold of a run lets anyone read a file's attributes, so a file that stands is
// always seen.
bool StillStands(const std::wstring& path, long long number) {
    if (number == 0) return true;
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
    }
    const win::UniqueHandle there(h);
    const std::optional<win::HandleFacts> facts = win::FactsOf(there.get());
    return !facts || facts->number == number;
}

}  // namespace

bool NothingStandsAt(const std::wstring& path) {
    // Made and gone at once: where anything stands, a link that leads nowhere too, no
    // file can be made anew.
    HANDLE h = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

WorkingSet::WorkingSet(const std::wstring& target, WorkKind kind) : kind_(kind) {
    const SetNumber first{GetCurrentProcessId(), 0};
    // A mark another process is just removing refuses to be made anew for a moment; a
    // folder that refuses every file refuses them all.
    int refusals = 0;
    for (SetNumber set = first; set.second <= 0xFFFF; ++set.second) {
        std::wstring head = SetName(target, kind, set);
        HANDLE h = CreateFileW((head + kMark).c_str(), DELETE | FILE_READ_ATTRIBUTES, win::kHeldSharing, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error_ = GetLastError();
            if (error_ == ERROR_FILE_EXISTS || error_ == ERROR_ALREADY_EXISTS) continue;
            if (error_ == ERROR_ACCESS_DENIED && ++refusals < 16) continue;
            return;
        }
        win::UniqueHandle mark(h);
        bool free = true;
        for (const wchar_t* own : SetNames(kind)) {
            if (std::wstring_view(own) != kMark) free = free && NothingStandsAt(head + own);
        }
        if (!free) {
            win::MarkForDelete(mark.get());
            continue;
        }
        head_ = std::move(head);
        markNumber_ = NumberOf(mark.get());
        mark_ = std::move(mark);
        error_ = 0;
        return;
    }
}

void WorkingSet::Release() {
    if (!mark_) return;
    for (const wchar_t* own : SetNames(kind_)) {
        if (std::wstring_view(own) != kMark) win::RemoveFoundFile(head_ + own);
    }
    win::MarkForDelete(mark_.get());
    mark_.reset();
}

std::wstring WorkingSet::Mark() const { return head_ + kMark; }

bool WorkingSet::Taken() const { return mark_ && !StillStands(Mark(), markNumber_); }

HeldFile::HeldFile(std::wstring path, DWORD access, DWORD sharing, DWORD disposition) : access_(access) {
    HANDLE h = CreateFileW(path.c_str(), access, sharing & ~FILE_SHARE_DELETE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        return;
    }
    handle_.reset(h);
    path_ = std::move(path);
    number_ = NumberOf(h);
}

void HeldFile::Remove() {
    if (handle_ && (access_ & DELETE) && NT_SUCCESS(win::MarkForDelete(handle_.get()))) {
        handle_.reset();
        return;
    }
    handle_.reset();
    win::RemoveFoundFile(path_);
}

bool HeldFile::Taken() const { return !path_.empty() && !StillStands(path_, number_); }

HeldFile HoldWrittenCopy(const std::wstring& path) {
    return HeldFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

HeldFile NewSafetyCopyDraft(const WorkingSet& set) {
    return HeldFile(set.File(kSafetyDraft), GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW);
}

std::vector<std::wstring> SweepWorkingFiles(const std::wstring& target, WorkKind kind) {
    std::vector<std::wstring> removed;
    const size_t cut = target.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 == target.size()) return removed;
    const std::wstring folder = target.substr(0, cut + 1), base = target.substr(cut + 1);
    // The folder as it is reached, held while its files are taken.
    HANDLE f = CreateFileW(folder.c_str(), win::kHeldAccess, win::kHeldSharing, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (f == INVALID_HANDLE_VALUE) return removed;
    const win::UniqueHandle held(f);
    const std::wstring folderName = win::ObjectNameOf(held.get());
    if (folderName.empty()) return removed;

    struct Listed {
        std::wstring name;
        bool plain;
    };
    std::vector<Listed> listed;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileExW((folder + base + Infix(kind) + L"*").c_str(), FindExInfoBasic, &found,
                                FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return removed;
    do {
        // A folder of such a name was never ours; a link may show as a plain file, which
        // the removal finds out.
        listed.push_back({found.cFileName,
                          (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0});
    } while (FindNextFileW(h, &found));
    FindClose(h);
    // Two names that differ only in letter case are one name to Windows, and which of the
    // two files it reaches is not sure: neither is touched.
    std::map<std::wstring, int> spellings;
    for (const Listed& l : listed) ++spellings[Folded(l.name)];
    std::map<SetNumber, std::vector<std::wstring>> sets;
    for (const Listed& l : listed) {
        SetNumber set;
        if (l.plain && spellings[Folded(l.name)] == 1 && InSet(l.name, base, kind, set)) sets[set].push_back(l.name);
    }

    for (const auto& [set, names] : sets) {
        const std::wstring mark = SetName(base, kind, set) + kMark;
        bool markListed = false;
        {
            win::UniqueHandle taken;
            // A run holds the mark of what it works on: its set stays whole.
            if (!TakeMark(held.get(), mark, taken)) continue;
            for (const std::wstring& name : names) {
                if (name == mark) {
                    markListed = true;
                    continue;
                }
                if (win::RemoveFoundFileIn(held.get(), folderName, name).outcome == win::FoundFileRemoval::Removed)
                    removed.push_back(folder + name);
            }
        }
        if (win::RemoveFoundFileIn(held.get(), folderName, mark).outcome == win::FoundFileRemoval::Removed &&
            markListed)
            removed.push_back(folder + mark);
    }
    return removed;
}

}  // namespace tavrin::app
