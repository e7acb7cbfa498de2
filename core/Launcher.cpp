#include "core/Launcher.h"

#include <shellapi.h>

#include <utility>

#include "common/win/Win32.h"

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

void Launch(const LaunchRequest& r) {
    if (Current()) {
        Current()(r);
        return;
    }
    const ShellCall c = ShellCallFor(r, win::UnderWine());
    auto orNull = [](const std::wstring& s) { return s.empty() ? nullptr : s.c_str(); };
    ShellExecuteW(nullptr, orNull(c.verb), c.file.c_str(), orNull(c.parameters), orNull(c.directory), c.show);
}

}  // namespace tavrin::core
