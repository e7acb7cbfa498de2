#include "dialogs/path/HeldFolders.h"

#include <winternl.h>

#include "common/win/Win32.h"
#include "dialogs/path/PathRules.h"

namespace tavrin::dialogs {

namespace {

constexpr NTSTATUS kDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101);

using win::FactsOf;
using win::HandleFacts;
using win::kHeldAccess;
using win::kHeldSharing;
using win::MarkForDelete;
using win::ObjectNameOf;
using win::OpenIn;

UniqueHandle HoldChild(HANDLE parent, const std::wstring& name) {
    UniqueHandle h;
    if (name.size() > 255) return h;
    OpenIn(parent, name, kHeldAccess, kHeldSharing, FILE_DIRECTORY_FILE, h);
    return h;
}

struct DirEntry {
    std::wstring name;
    DWORD attributes = 0;
    long long number = 0;
};
// Every entry of the held folder, "." and ".." left out; false when it cannot be listed.
// buffer: room for the listing, reused from folder to folder.
bool ListHeld(HANDLE folder, std::vector<DirEntry>& out, std::vector<unsigned char>& buffer) {
    buffer.resize(64 * 1024);
    for (bool first = true;; first = false) {
        if (!GetFileInformationByHandleEx(folder, first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                                          buffer.data(), static_cast<DWORD>(buffer.size())))
            return GetLastError() == ERROR_NO_MORE_FILES;
        for (size_t at = 0;;) {
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") out.push_back({std::move(name), e->FileAttributes, e->FileId.QuadPart});
            if (e->NextEntryOffset == 0) break;
            at += e->NextEntryOffset;
        }
    }
}

// The full path of a walked folder, from the held folder down.
struct WalkedFolder {
    size_t parent;
    std::wstring name;
};
std::wstring WalkedPath(const std::vector<WalkedFolder>& folders, size_t at, const std::wstring& root) {
    std::vector<const std::wstring*> names;
    for (; at != 0; at = folders[at].parent) names.push_back(&folders[at].name);
    std::wstring out = root;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out = WithBackslash(out, **it);
    return out;
}

// The system's text for a failed open or delete.
std::wstring StatusText(NTSTATUS st, const std::wstring& subject) {
    return win::SystemReason(RtlNtStatusToDosError(st), subject);
}

}  // namespace

std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h || !GetFileInformationByHandle(h, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

UniqueHandle HoldFolder(const std::wstring& path, bool forDelete) {
    HANDLE h = CreateFileW(path.c_str(), kHeldAccess | (forDelete ? DELETE : 0), kHeldSharing, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

Hazard FirstHazardBelow(HANDLE folder, const std::wstring& path) {
    // Depth first, holding only the folders on the way down: each folder is listed once,
    // and its subfolders are opened one after the other from it.
    struct Level {
        UniqueHandle handle;
        size_t at;  // in `folders`
        std::vector<DirEntry> subfolders;
        size_t next = 0;
    };
    std::vector<WalkedFolder> folders{{0, {}}};
    std::vector<Level> levels;
    std::vector<unsigned char> buffer;
    std::vector<DirEntry> entries;
    auto enter = [&](UniqueHandle owned, HANDLE h, size_t at) -> Hazard {
        entries.clear();
        if (!ListHeld(h, entries, buffer)) return {Hazard::Unreadable, WalkedPath(folders, at, path)};
        Level level{std::move(owned), at, {}};
        for (DirEntry& e : entries) {
            if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                return {Hazard::Link, WithBackslash(WalkedPath(folders, at, path), e.name)};
            if (IsRewrittenName(e.name))
                return {Hazard::RewrittenName, WithBackslash(WalkedPath(folders, at, path), e.name)};
            if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) level.subfolders.push_back(std::move(e));
        }
        levels.push_back(std::move(level));
        return {};
    };
    if (Hazard h = enter(nullptr, folder, 0); h.kind != Hazard::None) return h;
    while (!levels.empty()) {
        Level& top = levels.back();
        if (top.next == top.subfolders.size()) {
            levels.pop_back();
            continue;
        }
        DirEntry& sub = top.subfolders[top.next++];
        const HANDLE parent = top.handle ? top.handle.get() : folder;
        folders.push_back({top.at, std::move(sub.name)});
        const size_t at = folders.size() - 1;
        UniqueHandle child = HoldChild(parent, folders[at].name);
        if (!child) return {Hazard::Unreadable, WalkedPath(folders, at, path)};
        // What was opened must be what the listing named: not a link put in its place
        // since, nor another folder moved there. The listing's file id and the handle's
        // file number are the same number.
        const std::optional<HandleFacts> facts = FactsOf(child.get());
        if (facts && ((facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                      (facts->number != 0 && sub.number != 0 && facts->number != sub.number)))
            return {Hazard::Link, WalkedPath(folders, at, path)};
        const HANDLE h = child.get();
        if (Hazard found = enter(std::move(child), h, at); found.kind != Hazard::None) return found;
    }
    return {};
}

PinnedAncestors::PinnedAncestors(HANDLE folder) {
    name_ = ObjectNameOf(folder);
    const std::optional<HandleFacts> self = FactsOf(folder);
    // "\??\C:\a\b": the ancestors are "\??\C:\" and "\??\C:\a"; the drive's root ends
    // at the first backslash after the device's name.
    if (!self || name_.rfind(L"\\??\\", 0) != 0 || name_.back() == L'\\') return;
    const size_t root = name_.find(L'\\', 4);
    if (root == std::wstring::npos) return;
    std::vector<std::wstring> above{name_.substr(0, root + 1)};
    for (size_t at = name_.find(L'\\', root + 1); at != std::wstring::npos; at = name_.find(L'\\', at + 1))
        above.push_back(name_.substr(0, at));
    for (const std::wstring& ancestor : above) {
        UniqueHandle h;
        if (!NT_SUCCESS(OpenIn(nullptr, ancestor, kHeldAccess, kHeldSharing, FILE_DIRECTORY_FILE, h))) return;
        held_.push_back(std::move(h));
    }
    // With every folder above held, the folder's name leads to the folder now and goes on
    // leading to it.
    UniqueHandle again;
    if (!NT_SUCCESS(OpenIn(nullptr, name_, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           FILE_DIRECTORY_FILE, again)))
        return;
    const std::optional<HandleFacts> there = FactsOf(again.get());
    pinned_ = there && there->number == self->number;
}

// Wine acts on a file by its full path on the Linux side, which the system there limits.
constexpr const wchar_t* kTooLong = L"完整路径超出系统能处理的长度, 无法删除";
constexpr const wchar_t* kMovedOrLink = L"这是链接, 或在删除过程中被移动或替换; 删除不会跟随它";

TreeDelete DeleteHeldTree(HANDLE folder, const std::wstring& name, const std::wstring& path) {
    struct Level {
        UniqueHandle owned;  // null for the chosen folder, which the caller holds
        HANDLE handle;
        std::wstring name;   // on disk, as the system names it
        std::wstring shown;  // as the user knows it
        std::vector<DirEntry> entries;
        size_t next = 0;
    };
    std::vector<unsigned char> buffer;
    std::vector<Level> levels;
    auto stop = [](std::wstring at, std::wstring why) { return TreeDelete{false, std::move(at), std::move(why)}; };
    auto enter = [&](UniqueHandle owned, HANDLE h, std::wstring onDisk, std::wstring shown) -> bool {
        Level level{std::move(owned), h, std::move(onDisk), std::move(shown), {}};
        if (!ListHeld(h, level.entries, buffer)) return false;
        levels.push_back(std::move(level));
        return true;
    };
    if (!enter(nullptr, folder, name, path)) return stop(path, L"无法读取该文件夹的内容");
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            // Its entries are gone: the folder goes when its handle is let go.
            if (const NTSTATUS st = MarkForDelete(level.handle); !NT_SUCCESS(st)) {
                if (st != kDirectoryNotEmpty) return stop(level.shown, StatusText(st, level.shown));
                std::vector<DirEntry> left;
                if (ListHeld(level.handle, left, buffer) && !left.empty())
                    return stop(WithBackslash(level.shown, left.front().name),
                                L"删除后仍在 (可能正被其他程序使用, 或在删除时被放入)");
                if (ObjectNameOf(level.handle).empty()) return stop(level.shown, kTooLong);
                return stop(level.shown,
                            L"其中有本程序看不到的内容 (例如目标已不存在的链接), 无法清空; 请在其他程序中查看");
            }
            levels.pop_back();
            continue;
        }
        const DirEntry& e = level.entries[level.next++];
        const std::wstring shown = WithBackslash(level.shown, e.name);
        const std::wstring onDisk = level.name + L"\\" + e.name;
        if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return stop(shown, L"这是链接 (符号链接、联接或挂载点), 删除不会进入它");
        if (IsRewrittenName(e.name)) return stop(shown, L"名称以点或空格结尾, 系统会按另一名称处理");
        if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A file must stand where the listing named it: a link to a file elsewhere is
            // opened as that file, and a delete would remove it there.
            const win::FoundFileRemoval r = win::RemoveFoundFileIn(level.handle, level.name, e.name, e.number);
            switch (r.outcome) {
                case win::FoundFileRemoval::Removed: continue;
                case win::FoundFileRemoval::TooLong: return stop(shown, kTooLong);
                case win::FoundFileRemoval::Elsewhere: return stop(shown, kMovedOrLink);
                case win::FoundFileRemoval::Failed: return stop(shown, StatusText(r.status, shown));
            }
        }
        UniqueHandle h;
        const NTSTATUS opened =
            OpenIn(level.handle, e.name, kHeldAccess | DELETE, kHeldSharing, FILE_DIRECTORY_FILE, h);
        if (!NT_SUCCESS(opened)) return stop(shown, StatusText(opened, shown));
        // What was opened must be what the listing named.
        const std::optional<HandleFacts> facts = FactsOf(h.get());
        if (!facts || (facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) || facts->number != e.number)
            return stop(shown, kMovedOrLink);
        const HANDLE raw = h.get();
        if (!enter(std::move(h), raw, onDisk, shown)) return stop(shown, L"无法读取该文件夹的内容");
    }
    return {true, {}, {}};
}

bool GoneFrom(const std::wstring& name, const FileIdentity& was) {
    UniqueHandle h;
    if (!NT_SUCCESS(OpenIn(nullptr, name, FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, h)))
        return true;
    return IdentityOfHandle(h.get()) != was;
}

}  // namespace tavrin::dialogs
