#include "dialogs/path/PathDialog.h"

#include <shellapi.h>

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

const std::vector<std::wstring>& ProtectedFolders() {
    static const std::vector<std::wstring> folders = [] {
        std::vector<std::wstring> out;
        for (int csidl : {CSIDL_DESKTOP, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY,
                          CSIDL_COMMON_DOCUMENTS, CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA,
                          CSIDL_COMMON_APPDATA, CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES,
                          CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_MYPICTURES, CSIDL_MYMUSIC,
                          CSIDL_MYVIDEO, CSIDL_FONTS, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, CSIDL_TEMPLATES,
                          CSIDL_FAVORITES}) {
            wchar_t buf[MAX_PATH + 1] = {};
            if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)) && buf[0])
                out.push_back(buf);
        }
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

std::wstring GetVolumeLabel(const std::wstring& drive) {
    wchar_t name[256] = {};
    std::wstring root = drive;
    if (root.empty() || root.back() != L'\\') root += L'\\';
    if (!GetVolumeInformationW(root.c_str(), name, 255, nullptr, nullptr, nullptr, nullptr, 0)) return {};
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

bool DeleteFolder(const std::wstring& path, int16_t flags) {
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
    return rc == 0 && !op.fAnyOperationsAborted && !PathExists(path);
}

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
