#include "dialogs/path/PathDialog.h"

#include <sddl.h>
#include <shellapi.h>

#include <algorithm>

#include "common/win/Win32.h"
#include "dialogs/path/PathRules.h"

namespace tavrin::dialogs {

std::wstring& StartPath() {
    static std::wstring v;
    return v;
}
std::wstring& TipText() {
    static std::wstring v;
    return v;
}
int16_t& ShowHiddenFolders() {
    static int16_t v = 0;
    return v;
}
std::wstring& SelectedPath() {
    static std::wstring v;
    return v;
}

Pidl GetSpecialFolderPidl(HWND, int csidl) {
    ITEMIDLIST* p = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &p))) return nullptr;
    return Pidl(p);
}

std::wstring GetPidlPath(const ITEMIDLIST* pidl) {
    if (!pidl) return {};
    wchar_t buf[MAX_PATH + 1] = {};
    if (!SHGetPathFromIDListW(pidl, buf)) return {};
    return CutAtNull(std::wstring_view(buf, MAX_PATH));
}

std::wstring GetPidlDisplayName(const ITEMIDLIST* pidl) {
    if (!pidl) return {};
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_DISPLAYNAME))
        return {};
    return CutAtNull(std::wstring_view(info.szDisplayName, MAX_PATH));
}

SpecialFolder ResolveSpecialFolder(int csidl) {
    Pidl p = GetSpecialFolderPidl(nullptr, csidl);
    if (!p) return {};
    SpecialFolder f{GetPidlPath(p.get()), GetPidlDisplayName(p.get())};
    // Without a file-system path the folder cannot be browsed: it counts as unresolved.
    if (!IsAbsolutePath(f.path)) return {};
    // Node paths join keys with "\": a key never ends with one ("C:\" is "C:").
    while (!f.path.empty() && f.path.back() == L'\\') f.path.pop_back();
    return f;
}

std::wstring GetSpecialFolder(int csidl) {
    SpecialFolder f = ResolveSpecialFolder(csidl);
    return f.path + L"," + f.name;
}

const std::vector<GuardedFolder>& ProtectedFolders() {
    static const std::vector<GuardedFolder> folders = [] {
        std::vector<GuardedFolder> out;
        auto add = [&](std::initializer_list<int> csidls, Guard guard) {
            for (int csidl : csidls) {
                wchar_t buf[MAX_PATH + 1] = {};
                if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)) && buf[0])
                    out.push_back({buf, guard});
            }
        };
        add({CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
             CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_FONTS, CSIDL_COMMON_APPDATA,
             CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, CSIDL_TEMPLATES, CSIDL_COMMON_TEMPLATES},
            Guard::Sealed);
        add({CSIDL_PROFILE, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,
             CSIDL_COMMON_DOCUMENTS, CSIDL_MYPICTURES, CSIDL_MYMUSIC, CSIDL_MYVIDEO, CSIDL_APPDATA,
             CSIDL_LOCAL_APPDATA, CSIDL_FAVORITES},
            Guard::Own);
        wchar_t temp[MAX_PATH + 1] = {};
        if (const DWORD n = GetTempPathW(MAX_PATH + 1, temp); n > 0 && n <= MAX_PATH) out.push_back({temp, Guard::Own});
        return out;
    }();
    return folders;
}

std::vector<std::wstring> GetDriveList() {
    wchar_t buf[256] = {};
    const DWORD n = GetLogicalDriveStringsW(255, buf);
    if (n == 0 || n > 255) return {};
    return ParseDriveStrings(std::wstring_view(buf, 255));
}

std::optional<std::wstring> GetVolumeLabel(const std::wstring& drive) {
    wchar_t name[256] = {};
    std::wstring root = drive;
    if (root.empty() || root.back() != L'\\') root += L'\\';
    if (!GetVolumeInformationW(root.c_str(), name, 255, nullptr, nullptr, nullptr, nullptr, 0)) return std::nullopt;
    return CutAtNull(std::wstring_view(name, 255));
}

int DriveTypeOf(const std::wstring& piece) { return static_cast<int>(GetDriveTypeW(piece.c_str())); }

std::wstring SystemDrive() {
    wchar_t buf[64] = {};
    const DWORD n = GetEnvironmentVariableW(L"SystemDrive", buf, 64);
    return n > 0 && n < 64 ? std::wstring(buf, n) : std::wstring();
}

std::vector<FolderEntry> ListFolder(const std::wstring& folder, int16_t mask) {
    std::vector<FolderEntry> out;
    if (!IsAbsolutePath(folder)) return out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        if (!Admitted(fd.cFileName, fd.dwFileAttributes, mask)) continue;
        out.push_back({fd.cFileName, fd.dwFileAttributes,
                       (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

bool HasSubfolders(const std::wstring& path, int16_t mask) {
    const std::wstring folder = ListingFolder(path);
    if (folder.empty()) return false;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        found = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && Admitted(fd.cFileName, fd.dwFileAttributes, mask);
    } while (!found && FindNextFileW(h, &fd));
    FindClose(h);
    return found;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsPlainFileAt(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// The path without its last name ("C:\a\b" -> "C:\a", "C:\a" -> "C:\"); empty at a root.
std::wstring ParentOf(const std::wstring& path) {
    std::wstring p = path;
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    const size_t at = p.find_last_of(L'\\');
    if (at == std::wstring::npos || p.size() <= 3) return {};
    // "C:\a": the parent is the root with its backslash; "\\server\share\a" keeps its share.
    return at == 2 && p[1] == L':' ? p.substr(0, 3) : p.substr(0, at);
}

// The identities of the folders above the path, along its text and along its final
// path: a folder lies under another when the other is among them.
std::vector<FileIdentity> AncestorIdentities(const std::wstring& path) {
    std::vector<FileIdentity> out;
    auto walk = [&](const std::wstring& start) {
        for (std::wstring p = ParentOf(start); !p.empty(); p = ParentOf(p))
            if (const auto id = IdentityOf(p)) out.push_back(*id);
    };
    walk(path);
    // Without a link or a short name on the way both walks meet the same folders.
    if (const std::wstring resolved = FinalPathOf(path);
        CompareStringOrdinal(resolved.c_str(), -1, path.c_str(), -1, TRUE) != CSTR_EQUAL)
        walk(resolved);
    return out;
}

bool Contains(const std::vector<FileIdentity>& ids, const FileIdentity& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool IsReparsePoint(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring FinalPathOf(const std::wstring& path) {
    UniqueHandle h = OpenForIdentity(path);
    return h ? FinalPathOfHandle(h.get()) : std::wstring();
}

ChosenFolder TakeChosenFolder(const std::wstring& path) { return {path, IdentityOf(path)}; }

std::wstring CheckFolderAction(const ChosenFolder& chosen, FolderAction action, const std::wstring& programFolder,
                               const std::vector<GuardedFolder>& guarded) {
    const bool deleting = action == FolderAction::Delete;
    const std::wstring& path = chosen.path;
    const std::wstring refused = deleting ? L", 无法删除: " : L", 无法在其中新建文件夹: ";
    if (HasRewrittenPiece(path)) return L"路径中有以点或空格结尾的文件夹名, 系统会按另一名称处理" + refused + path;
    const std::optional<FileIdentity> now = IdentityOf(path);
    if (!now) return L"所选文件夹已不存在或无法读取" + refused + path;
    if (!chosen.identity || *chosen.identity != *now)
        return L"所选文件夹在选定后已被移动或替换, 请刷新后重新选择" + refused + path;
    if (deleting) {
        const std::vector<FileIdentity> above = AncestorIdentities(path);
        auto relation = [&](const std::wstring& folder) {
            const std::optional<FileIdentity> id = IdentityOf(folder);
            if (!id) return Relation::None;
            if (*id == *now) return Relation::Is;
            if (Contains(AncestorIdentities(folder), *now)) return Relation::Holds;
            return Contains(above, *id) ? Relation::Inside : Relation::None;
        };
        // Being a guarded folder is told before holding or lying in one.
        std::wstring first;
        auto judge = [&](Guard guard, const std::wstring& folder, bool program) {
            const Relation r = relation(folder);
            std::wstring why = GuardRefusal(guard, r, program, path);
            if (r == Relation::Is) return why;
            if (first.empty()) first = std::move(why);
            return std::wstring();
        };
        if (std::wstring why = judge(Guard::Sealed, programFolder, true); !why.empty()) return why;
        for (const GuardedFolder& g : guarded)
            if (std::wstring why = judge(g.guard, g.path, false); !why.empty()) return why;
        if (!first.empty()) return first;
    }
    if (IsReparsePoint(path)) return L"该文件夹是链接 (符号链接、联接或挂载点), 不是文件夹本身" + refused + path;
    return {};
}

DeleteWay& DeleteWayForTesting() {
    static DeleteWay way = DeleteWay::AsTheSystemSays;
    return way;
}

std::function<void()>& BeforeTheActForTesting() {
    static std::function<void()> hook;
    return hook;
}

std::function<void(const std::wstring&)>& AfterEachRemovalForTesting() {
    static std::function<void(const std::wstring&)> hook;
    return hook;
}

std::function<void(const std::wstring&)>& WhileAMarkIsOffForTesting() {
    static std::function<void(const std::wstring&)> hook;
    return hook;
}

std::function<void(ShellStep)>& ShellStepForTesting() {
    static std::function<void(ShellStep)> step;
    return step;
}

bool DeletesForGood() { return win::UnderWine() && DeleteWayForTesting() == DeleteWay::AsTheSystemSays; }

namespace {

// One shell delete operation of path; true when the shell reports it done, which says
// nothing of where the folder went.
bool RunShellDelete(const std::wstring& path, int16_t flags) {
    if (path.empty() || path.find_first_of(L"*?") != std::wstring::npos || !IsAbsolutePath(path)) return false;
    // The source list ends with two NULs: one for the name, one for the list.
    std::wstring from = path;
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = static_cast<FILEOP_FLAGS>(flags);
    const int rc = SHFileOperationW(&op);
    return rc == 0 && !op.fAnyOperationsAborted;
}

DeleteOutcome Refuse(std::wstring why) {
    DeleteOutcome o;
    o.refusal = std::move(why);
    return o;
}
DeleteOutcome Ended(DeleteOutcome::Kind kind, std::wstring why = {}) {
    DeleteOutcome o;
    o.kind = kind;
    o.why = std::move(why);
    return o;
}

// The refusal for what the walk below the folder found, naming the entry.
std::wstring HazardRefusal(const Hazard& h) {
    const std::wstring refused = L", 无法删除: " + h.path;
    switch (h.kind) {
        case Hazard::Unreadable: return L"该文件夹内有无法打开的文件夹, 无法确定删除的范围" + refused;
        case Hazard::RefusedName:
            return L"该文件夹内有名称含 Windows 不允许的字符 (\\ * ? \" < > | 或控制字符) 的项目, 本程序无法删除它" +
                   refused;
        case Hazard::NotAFile:
            return L"该文件夹内有既不是文件也不是文件夹的项目 (管道、套接字或设备文件), 本程序无法删除它" + refused;
        case Hazard::Unopenable: return L"该文件夹内有无法打开的项目 (" + h.detail + L"), 本程序无法删除它" + refused;
        case Hazard::DriveRoot:
            return L"该文件夹内有驱动器 " + h.detail + L" 的根文件夹, 删除会删去该驱动器的内容" + refused;
        default: return L"该文件夹内含链接或以点、空格结尾的名称, 删除会波及别处" + refused;
    }
}

// The folder the shell moves what it deletes into, for what lies at path, as the system's
// full name; empty where there is none to look in.
std::wstring RecycleBinFolderName(const std::wstring& path) {
    if (win::UnderWine()) {
        // Wine's shell keeps it in $XDG_DATA_HOME/Trash where that is a path from the root,
        // else in ~/.local/share/Trash, the home folder as Wine names it in $WINEHOMEDIR
        // ("\??\unix/home/user").
        auto variable = [](const wchar_t* name) {
            std::wstring value(32768, L'\0');
            const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
            value.resize(n < value.size() ? n : 0);
            return value;
        };
        std::wstring folder = variable(L"XDG_DATA_HOME");
        if (!folder.empty() && folder[0] == L'/') {
            folder = L"\\??\\unix" + folder;
        } else {
            folder = variable(L"WINEHOMEDIR");
            if (folder.empty()) return {};
            folder += L"/.local/share";
        }
        while (folder.back() == L'/') folder.pop_back();
        folder += L"/Trash/files";
        std::replace(folder.begin(), folder.end(), L'/', L'\\');
        return folder;
    }
    // The user's own folder in the recycle bin of the volume: "$Recycle.Bin\<SID>".
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1) || root[0] == L'\\' || root[1] != L':') return {};
    HANDLE t = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &t)) return {};
    const UniqueHandle token(t);
    DWORD size = 0;
    GetTokenInformation(t, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    wchar_t* sid = nullptr;
    if (size == 0 || !GetTokenInformation(t, TokenUser, user.data(), size, &size) ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid))
        return {};
    const std::wstring name = L"\\??\\" + std::wstring(root) + L"$Recycle.Bin\\" + sid;
    LocalFree(sid);
    return name;
}

}  // namespace

DeleteOutcome DeleteChosenFolder(const ChosenFolder& chosen, const std::wstring& programFolder,
                                 const std::vector<GuardedFolder>& guarded, int16_t flags) {
    const std::wstring& path = chosen.path;
    if (std::wstring why = CheckDeleteFolder(path); !why.empty()) return Refuse(why);
    const bool ourselves = DeletesForGood();
    // Held from here until the act: checked and walked, it stays the folder that was
    // checked. When the program deletes it itself, it is deleted through this handle.
    UniqueHandle held = HoldFolder(path, ourselves);
    if (!held) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)
            return Refuse(L"该文件夹正被其他程序使用或无权访问, 无法删除: " + path);
    }
    if (std::wstring why = CheckFolderAction(chosen, FolderAction::Delete, programFolder, guarded); !why.empty())
        return Refuse(why);
    const std::wstring moved = L"所选文件夹在选定后已被移动或替换, 请刷新后重新选择, 无法删除: " + path;
    if (!held || IdentityOfHandle(held.get()) != chosen.identity) return Refuse(moved);
    // The folders above stay held from here until the act is done: the shell acts on the
    // path. They are held by the folder's name on disk, which the checks below read too.
    PinnedAncestors pins(held.get());
    const std::wstring& name = pins.name();
    // Under Wine a mount point from the same disk, and a drive's root, look like plain
    // folders: a drive's root is known by the name the system gives it, a mount by
    // Linux's list of them.
    const bool wine = win::UnderWine();
    if (wine) {
        if (IsDriveRootName(name))
            return Refuse(L"该文件夹是驱动器 " + name.substr(4, 2) + L" 的根文件夹, 无法删除: " + path);
        const MountFound mount = MountReachingUnderWine(name, path);
        if (mount.kind == MountReach::Unanswered)
            return Refuse(L"检查挂载时, 挂载点 " + mount.point + L" 在 " + std::to_wstring(kMountPatienceMs / 1000) +
                          L" 秒内没有应答 (例如服务器已断开的网络共享), 无法确定删除是否会波及那里, 无法删除: " + path);
        const bool self = mount.at == path;
        if (mount.kind == MountReach::MountPoint)
            return Refuse(self ? L"该文件夹是挂载点, 无法删除: " + path
                               : L"该文件夹内有挂载点, 删除会删去挂载在此的别处内容, 无法删除: " + mount.at);
        if (mount.kind == MountReach::MountedElsewhere) {
            // What is shown there too may be a file bound on a file: it lies inside the
            // chosen folder, on its disk, and is asked what it is like any entry there.
            const DWORD what = self ? FILE_ATTRIBUTE_DIRECTORY : GetFileAttributesW(mount.at.c_str());
            const wchar_t* kind = what != INVALID_FILE_ATTRIBUTES && !(what & FILE_ATTRIBUTE_DIRECTORY) ? L"文件" : L"文件夹";
            return Refuse((self ? L"该文件夹与挂载点 " + mount.point + L" 是同一文件夹 (绑定挂载), 删除会波及那里"
                                : L"该文件夹内有与挂载点 " + mount.point + L" 相同的" + kind + L" (绑定挂载), 删除会波及那里") +
                          L", 无法删除: " + mount.at);
        }
    }
    if (!pins.pinned()) return Refuse(L"该文件夹或其上级文件夹正被移动或无法访问, 无法删除: " + path);
    // What the check sees is what the program's own delete may delete.
    CheckedTree checked;
    const Hazard hazard = FirstHazardBelow(held.get(), path, wine ? name : std::wstring(), ourselves ? &checked : nullptr);
    if (hazard.kind != Hazard::None) return Refuse(HazardRefusal(hazard));
    if (BeforeTheActForTesting()) BeforeTheActForTesting()();
    if (!ourselves) {
        // The shell acts on the path, so the hold is let go: a watch that keeps nobody from
        // moving or deleting the folder takes its place, and the path must lead to the
        // checked folder still. Between that and the shell's act another program can move
        // the folder away all the same (no program can close that gap): the outcome is told
        // by where the watched folder went, never by what the path shows afterwards.
        UniqueHandle watch = WatchHeldFolder(held.get(), name);
        held.reset();
        if (!watch || IdentityOf(path) != chosen.identity) return Refuse(moved);
        const std::wstring bin = RecycleBinFolderName(path);
        auto step = [](ShellStep s) {
            if (ShellStepForTesting()) ShellStepForTesting()(s);
        };
        step(ShellStep::BeforeTheShell);
        const bool shellDone = RunShellDelete(path, flags);
        step(ShellStep::AfterTheShell);
        const WatchedEnd end = WhereTheWatchedFolderWent(std::move(watch), pins, path, *chosen.identity, bin, shellDone,
                                                         [&] { step(ShellStep::WhileTheOutcomeIsRead); },
                                                         [&] { step(ShellStep::AfterItsOwnMark); });
        switch (end.kind) {
            // A delete the shell did not report done is never told as done.
            case WatchedEnd::Gone: return Ended(shellDone ? DeleteOutcome::Deleted : DeleteOutcome::Failed);
            case WatchedEnd::Marked: return Ended(DeleteOutcome::Marked);
            case WatchedEnd::StillThere: return Ended(DeleteOutcome::Failed, end.why);
            case WatchedEnd::Unconfirmed: return Ended(DeleteOutcome::Unconfirmed);
            case WatchedEnd::MovedAway: break;
        }
        DeleteOutcome away = Ended(DeleteOutcome::Moved);
        away.nowAt = end.nowAt;
        return away;
    }
    TreeDelete done =
        DeleteHeldTree(held.get(), name, path, checked, AfterEachRemovalForTesting(), WhileAMarkIsOffForTesting());
    if (!done.done) {
        DeleteOutcome stopped = Ended(DeleteOutcome::Stopped, std::move(done.why));
        stopped.stoppedAt = std::move(done.stoppedAt);
        // What was left lies in the folder held, which a Linux program may have moved away.
        stopped.nowAt = WhereTheHeldFolderIs(held.get(), pins, path);
        return stopped;
    }
    // The folder itself goes with the last handle on it; the folders above stay held
    // until it is seen gone from its place.
    held.reset();
    FolderEnd end = EndOfDeletedFolder(pins, *chosen.identity);
    if (end.kind == FolderEnd::Gone) return Ended(DeleteOutcome::Deleted);
    return Ended(end.kind == FolderEnd::Marked ? DeleteOutcome::Marked : DeleteOutcome::Failed, std::move(end.why));
}

bool DeleteFolder(const std::wstring& path, int16_t flags) { return RunShellDelete(path, flags) && !PathExists(path); }

FileTimes GetFileTimes(const std::wstring& file) {
    FILETIME t[3] = {};
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        if (!GetFileTime(h, &t[0], &t[1], &t[2])) t[0] = t[1] = t[2] = FILETIME{};
        CloseHandle(h);
    }
    auto text = [](const FILETIME& ft) {
        SYSTEMTIME utc{}, local{};
        // The file system keeps UTC; the view shows the user's local time.
        if (!FileTimeToSystemTime(&ft, &utc)) return FormatFileTime(1601, 1, 1, 0, 0, 0);
        if ((ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
            local = utc;
        return FormatFileTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
    };
    // In column order: creation, last write, last access.
    return {text(t[0]), text(t[2]), text(t[1])};
}
}  // namespace tavrin::dialogs
