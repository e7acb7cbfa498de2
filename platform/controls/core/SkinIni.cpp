/*
 * Reads skin text into one flat map keyed "section/key", with both parts lower-cased so lookups
 * ignore case. The getters fall back to the caller's default when a key is missing or its text
 * does not parse. Parse must run before the getters, and running it again adds to the map and
 * overwrites entries rather than clearing it.
 */
#include "platform/controls/core/SkinIni.h"

#include "common/text/Trim.h"
#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

void SkinIni::Parse(std::string_view utf8) {
    std::wstring text = FromUtf8(utf8);
    std::wstring section;
    for (auto& raw : Split(text, L'\n')) {
        std::wstring line(text::Trim(raw, text::kTypedBlanks));
        // Lines of a CRLF file still end in a carriage return after the split on newlines; it is
        // removed here and the rest is trimmed again.
        if (!line.empty() && line.back() == L'\r')
            line = std::wstring(text::Trim(line.substr(0, line.size() - 1), text::kTypedBlanks));
        if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
        if (line.front() == L'[' && line.back() == L']') {
            section = Lower(std::wstring(text::Trim(line.substr(1, line.size() - 2), text::kTypedBlanks)));
            continue;
        }
        // Only the first '=' splits key from value, so a value may itself hold '='. A key before
        // any header lands under an empty section, and a repeated key keeps its last value.
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        values_[section + L"/" + Lower(std::wstring(text::Trim(line.substr(0, eq), text::kTypedBlanks)))] =
            std::wstring(text::Trim(line.substr(eq + 1), text::kTypedBlanks));
    }
}

bool SkinIni::Has(const std::wstring& s, const std::wstring& k) const {
    return values_.count(Lower(s) + L"/" + Lower(k)) != 0;
}

std::wstring SkinIni::Get(const std::wstring& s, const std::wstring& k, const std::wstring& def) const {
    auto it = values_.find(Lower(s) + L"/" + Lower(k));
    return it == values_.end() ? def : it->second;
}

long SkinIni::GetInt(const std::wstring& s, const std::wstring& k, long def) const {
    long long v = 0;
    return ParseInt(Get(s, k), v) ? static_cast<long>(v) : def;
}

bool ParseColor(std::wstring_view text, uint32_t& out) {
    std::wstring t(text::Trim(text, text::kTypedBlanks));
    if (t.size() == 7 && t[0] == L'#') {
        uint32_t v = 0;
        for (size_t i = 1; i < 7; ++i) {
            wchar_t c = t[i];
            int d = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10
                  : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        // Swaps the outer bytes: "#FF8000" reads as 0xFF8000 and is stored as 0x0080FF, the same
        // value "255,128,0" gives below.
        out = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
        return true;
    }
    auto parts = Split(t, L',');
    if (parts.size() != 3) return false;
    uint32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        long long v = 0;
        if (!ParseInt(parts[i], v) || v < 0 || v > 255) return false;
        rgb[i] = static_cast<uint32_t>(v);
    }
    out = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    return true;
}

uint32_t SkinIni::GetColor(const std::wstring& s, const std::wstring& k, uint32_t def) const {
    uint32_t v = 0;
    return ParseColor(Get(s, k), v) ? v : def;
}

}  // namespace tavrin::controls
