#pragma once
// The skin description files (skin.ini) of our skin folders: UTF-8 text,
// "[section]" headers and "key=value" lines; ";" starts a comment line.
// Colours are written "#RRGGBB". A missing file or key gives the default.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tavrin::controls {

class SkinIni {
public:
    void Parse(std::string_view utf8);
    bool Has(const std::wstring& section, const std::wstring& key) const;
    std::wstring Get(const std::wstring& section, const std::wstring& key, const std::wstring& def = {}) const;
    long GetInt(const std::wstring& section, const std::wstring& key, long def) const;
    // 0x00BBGGRR, the layout of a Windows colour.
    uint32_t GetColor(const std::wstring& section, const std::wstring& key, uint32_t def) const;

private:
    std::map<std::wstring, std::wstring> values_;  // "section/key" in lower case
};

// "#RRGGBB" or "r,g,b" to 0x00BBGGRR; false when the text is neither.
bool ParseColor(std::wstring_view text, uint32_t& out);

}  // namespace tavrin::controls
