// Which library paths the loader accepts. Portable: no <windows.h>.
#pragma once

#include <string_view>

namespace loader {

// Only a fully qualified path names one file for certain: "C:\dir\x.dll",
// "C:/dir/x.dll" or a UNC / device path "\\server\share\x.dll". Relative
// names, "dir\x.dll", "\dir\x.dll" (current drive) and "C:x.dll" (current
// folder of drive C) would let the search order or the current folder decide.
bool IsFullyQualified(std::wstring_view path);

// "cFactory" or "Library.cFactory": splits off an optional library part.
void SplitClassName(std::wstring_view name, std::wstring_view& library, std::wstring_view& cls);

}  // namespace loader
