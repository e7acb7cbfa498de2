/*
 * Small text helpers shared by the controls: splitting and joining on one character, lower-casing,
 * strict integer parsing, a rectangle's text form, and conversion between wide strings and UTF-8.
 * The converters treat wide strings as UTF-16 code units. They pair surrogates when writing UTF-8
 * and produce surrogates when reading it.
 */
#include "platform/controls/core/TextUtil.h"

#include <cwctype>
#include <limits>

#include "common/text/Trim.h"

namespace tavrin::controls {

// Always returns at least one part: empty text gives one empty string, and "a,,b" gives "a", "",
// "b", so Join restores the input.
std::vector<std::wstring> Split(std::wstring_view text, wchar_t sep) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::wstring_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::wstring Join(const std::vector<std::wstring>& parts, wchar_t sep) {
    std::wstring out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    // Each code unit is lowered on its own by towlower, which follows the current C locale.
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return Lower(a) == Lower(b); }

bool ParseInt(std::wstring_view text, long long& out) {
    std::wstring t(text::Trim(text, text::kTypedBlanks));
    if (t.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (t[0] == L'-' || t[0] == L'+') {
        neg = t[0] == L'-';
        i = 1;
    }
    if (i == t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return false;
        // Rejecting v once it passes (max - 9) / 10 keeps v * 10 + 9 within long long before the
        // next digit is added.
        if (v > (std::numeric_limits<long long>::max() - 9) / 10) return false;
        v = v * 10 + (t[i] - L'0');
    }
    out = neg ? -v : v;
    return true;
}

std::wstring RectText(int left, int top, int right, int bottom) {
    return std::to_wstring(left) + L"," + std::to_wstring(top) + L"," + std::to_wstring(right) + L"," +
           std::to_wstring(bottom);
}

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long cp = text[i];
        // A high surrogate followed by a low one becomes one code point; an unpaired surrogate is
        // encoded as it stands, in three bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            unsigned long lo = text[i + 1];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view s) {
    std::wstring out;
    size_t i = 0;
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
        static_cast<unsigned char>(s[2]) == 0xBF)
        i = 3;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned long cp = 0xFFFD;
        size_t extra = 0;
        // A byte that begins no sequence keeps U+FFFD and is consumed on its own.
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        ++i;
        bool ok = true;
        for (size_t k = 0; k < extra; ++k, ++i) {
            // A missing or wrong continuation byte turns the whole sequence into U+FFFD. The byte
            // that broke it is not consumed, so it is read again as a new lead.
            if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        }
        if (!ok) cp = 0xFFFD;
        // Code points beyond 16 bits become a surrogate pair: U+1F600 gives D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

}  // namespace tavrin::controls
