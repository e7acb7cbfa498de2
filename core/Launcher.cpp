#include "core/Launcher.h"

#include <shellapi.h>

#include <utility>

#include "common/win/Win32.h"
#include "core/MsgBox.h"

namespace tavrin::core {

namespace {
LaunchFn& Current() {
    static LaunchFn fn;
    return fn;
}

bool IsFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The shell's own number for a failure, as a system error code. Wine leaves
// the last error of its attempt to run a file with no program for it as a
// program ("bad EXE format"); its answer is that no program is associated.
DWORD ShellFailureCode(INT_PTR shellAnswer, DWORD lastError) {
    switch (shellAnswer) {
        case SE_ERR_NOASSOC:
        case SE_ERR_ASSOCINCOMPLETE:
            return ERROR_NO_ASSOCIATION;
        default:
            break;
    }
    if (lastError != ERROR_SUCCESS) return lastError;
    switch (shellAnswer) {
        case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
        case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
        case SE_ERR_DDEBUSY:
        case SE_ERR_DDEFAIL:
        case SE_ERR_DDETIMEOUT: return ERROR_DDE_FAIL;
        case 0:
        case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
        // The rest are the system's own numbers: file or path not found,
        // access denied, bad format.
        default: return static_cast<DWORD>(shellAnswer);
    }
}

bool Opens(const std::wstring& verb) {
    return verb.empty() || CompareStringOrdinal(verb.c_str(), -1, L"open", -1, TRUE) == CSTR_EQUAL ||
           CompareStringOrdinal(verb.c_str(), -1, L"explore", -1, TRUE) == CSTR_EQUAL;
}

// winefile takes a folder with forward slashes and a closing slash: with
// backslashes it stops at the drive for a folder on Z: (the Unix root), and a
// closing backslash makes it fail.
std::wstring WinefileFolder(const std::wstring& folder) {
    std::wstring path = folder;
    for (auto& c : path)
        if (c == L'\\') c = L'/';
    if (path.empty() || path.back() != L'/') path += L'/';
    return L"\"" + path + L"\"";
}
}  // namespace

void SetLauncher(LaunchFn fn) { Current() = std::move(fn); }

ShellCall ShellCallFor(const LaunchRequest& r, bool underWine) {
    ShellCall call{r.verb, r.target, {}, r.directory, r.show};
    if (!underWine || !Opens(r.verb) || !IsFolder(r.target)) return call;
    wchar_t system[MAX_PATH] = L"";
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return call;
    // Named by its full path: nothing in the program's or the current folder stands in for it.
    call.verb = L"open";
    call.file = win::WithoutTrailingBackslash(system) + L"\\winefile.exe";
    call.parameters = WinefileFolder(r.target);
    return call;
}

DWORD TryLaunch(const LaunchRequest& r) {
    if (Current()) return Current()(r);
    const ShellCall c = ShellCallFor(r, win::UnderWine());
    auto orNull = [](const std::wstring& s) { return s.empty() ? nullptr : s.c_str(); };
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof sei;
    // The user hears of a failure once, from the program, not from the shell as well.
    sei.fMask = SEE_MASK_FLAG_NO_UI;
    sei.hwnd = r.owner;
    sei.lpVerb = orNull(c.verb);
    sei.lpFile = c.file.c_str();
    sei.lpParameters = orNull(c.parameters);
    sei.lpDirectory = orNull(c.directory);
    sei.nShow = c.show;
    SetLastError(ERROR_SUCCESS);
    if (ShellExecuteExW(&sei)) return 0;
    return ShellFailureCode(reinterpret_cast<INT_PTR>(sei.hInstApp), GetLastError());
}

std::wstring LaunchFailureText(const std::wstring& target, DWORD code) {
    return L"无法打开 " + target + L"\r\n" + win::SystemReason(code, target);
}

bool Launch(const LaunchRequest& r) {
    const DWORD code = TryLaunch(r);
    if (code == 0) return true;
    ShowMsgBox(LaunchFailureText(r.target, code), L"系统提示", 420, 160, 0, nullptr, 3, 0.4f);
    return false;
}

}  // namespace tavrin::core
