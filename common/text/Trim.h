#pragma once
// The one trim of the tree. Which characters count as blank differs by where a
// text comes from, so every caller names its blank set; no Windows headers, so
// the portable cores and both control libraries use it too.
#include <string_view>

namespace tavrin::text {

// The space alone: texts the program and its peers write themselves (query
// specs, skin and list-view texts) and passwords, where a tab may be typed on purpose.
inline constexpr std::wstring_view kSpace = L" ";
// Space and tab: paths and pick-list statements, where U+3000 is part of a name.
inline constexpr std::wstring_view kSpaceTab = L" \t";
// Space, tab and the ideographic space U+3000: what a user types into a box.
inline constexpr std::wstring_view kTypedBlanks = L" \t\u3000";
// A typed number may also arrive with the line ends of a pasted cell.
inline constexpr std::wstring_view kNumberBlanks = L" \t\r\n\u3000";

// `s` without the characters of `blanks` at either end (a view into `s`).
constexpr std::wstring_view Trim(std::wstring_view s, std::wstring_view blanks) {
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::wstring_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace tavrin::text
