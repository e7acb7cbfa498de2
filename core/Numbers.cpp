#include "core/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/text/Trim.h"

namespace tavrin::core {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// 32-bit result of a numeric text: nearest whole number, halves to even.
std::optional<int32_t> ToInt32(std::optional<double> v) {
    if (!v) return std::nullopt;
    double r = std::nearbyint(*v);  // default rounding mode is to nearest, ties to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(r);
}

// Every group mark of a number's whole part is followed by three digits and
// then another mark or the part's end ("1,234,567"; not "10,5" or "1,23").
bool GroupsInPlace(std::wstring_view text, const NumberFormat& fmt) {
    text = text::Trim(text, text::kNumberBlanks);
    size_t i = 0;
    while (i < text.size() && (IsDigit(text[i]) || text[i] == L'+' || text[i] == L'-' || text[i] == fmt.group)) {
        if (text[i++] != fmt.group) continue;
        size_t digits = 0;
        while (i + digits < text.size() && IsDigit(text[i + digits])) ++digits;
        if (digits != 3) return false;
    }
    return true;
}

}  // namespace

std::optional<double> NumericValue(std::wstring_view text, const NumberFormat& fmt) {
    text = text::Trim(text, text::kNumberBlanks);
    if (text.empty()) return std::nullopt;

    // Rebuild a plain C-locale number so strtod sees no locale separators.
    std::string plain;
    size_t i = 0;
    if (text[i] == L'+' || text[i] == L'-') plain += static_cast<char>(text[i++]);
    size_t intDigits = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (IsDigit(c)) { plain += static_cast<char>(c); ++intDigits; ++i; continue; }
        if (c == fmt.group && fmt.group != fmt.decimal && intDigits > 0 && i + 1 < text.size() && IsDigit(text[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    if (intDigits == 0) return std::nullopt;
    if (i < text.size() && text[i] == fmt.decimal) {
        ++i;
        size_t frac = 0;
        plain += '.';
        while (i < text.size() && IsDigit(text[i])) { plain += static_cast<char>(text[i++]); ++frac; }
        if (frac == 0) return std::nullopt;
    }
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) plain += static_cast<char>(text[i++]);
        size_t exp = 0;
        while (i < text.size() && IsDigit(text[i])) { plain += static_cast<char>(text[i++]); ++exp; }
        if (exp == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double v = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

int32_t ParseInteger(std::wstring_view text, const NumberFormat& fmt) {
    return ToInt32(NumericValue(text, fmt)).value_or(-1);
}

int32_t ParseCount(std::wstring_view text, bool zeroIsOne, const NumberFormat& fmt) {
    int32_t v = ToInt32(NumericValue(text, fmt)).value_or(0);
    return (zeroIsOne && v == 0) ? 1 : v;
}

std::optional<int32_t> ParseInt32(std::wstring_view text, const NumberFormat& fmt) {
    return ToInt32(NumericValue(text, fmt));
}

CountText CheckCount(std::wstring_view text, const NumberFormat& fmt) {
    const std::optional<double> v = NumericValue(text, fmt);
    if (!v) return CountText::Whole;
    if (!ToInt32(v)) return CountText::Beyond;
    return std::trunc(*v) == *v && GroupsInPlace(text, fmt) ? CountText::Whole : CountText::NotWhole;
}

double ParseDouble(std::wstring_view text, const NumberFormat& fmt) {
    return NumericValue(text, fmt).value_or(0.0);
}

double RoundValue(double value, int16_t decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

void FitImageSize(int16_t& boxW, int16_t& boxH, int16_t w, int16_t h) {
    if (w > boxW || h > boxH) {
        const float rx = static_cast<float>(boxW) / static_cast<float>(w);
        const float ry = static_cast<float>(boxH) / static_cast<float>(h);
        const float scale = rx <= ry ? rx : ry;
        boxW = static_cast<int16_t>(std::nearbyint(static_cast<float>(w) * scale));
        boxH = static_cast<int16_t>(std::nearbyint(static_cast<float>(h) * scale));
        return;
    }
    boxW = w;
    boxH = h;
}

}  // namespace tavrin::core
