/*
 * Checks whether a library path names one file for certain and splits an optional library prefix
 * off a class name; neither function touches the file system.
 */
#include "platform/loader/path_rules.h"

namespace loader {

namespace {
bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
}  // namespace

bool IsFullyQualified(std::wstring_view path) {
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && IsSlash(path[2])) return true;
    // Two slashes then a non-slash accept UNC and device paths, so "\\\x.dll" is refused.
    if (path.size() >= 3 && IsSlash(path[0]) && IsSlash(path[1]) && !IsSlash(path[2])) return true;
    return false;
}

void SplitClassName(std::wstring_view name, std::wstring_view& library, std::wstring_view& cls) {
    // The last dot splits, so "a.b.c" gives library "a.b" and class "c".
    std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) {
        library = {};
        cls = name;
    } else {
        library = name.substr(0, dot);
        cls = name.substr(dot + 1);
    }
}

}  // namespace loader
