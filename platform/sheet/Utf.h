#pragma once
// UTF-8 <-> wide text. Workbook parts are UTF-8; the program speaks UTF-16.
// Broken sequences (unpaired surrogates, bad UTF-8) become U+FFFD, so whatever
// a caller hands in, the XML written from it stays well formed.
#include <string>
#include <string_view>

namespace sheet {

std::string ToUtf8(std::wstring_view wide);
std::wstring FromUtf8(std::string_view utf8);
// Valid UTF-8 with every broken sequence replaced by U+FFFD.
std::string CleanUtf8(std::string_view utf8);

// Decodes one code point at text[pos], advancing pos; U+FFFD for a broken sequence.
char32_t NextCodePoint(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace sheet
