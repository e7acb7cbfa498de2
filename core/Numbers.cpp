#include "core/Numbers.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/text/FullWidth.h"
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

namespace {

// An input method's full-width forms read as the plain characters they stand
// for; every other character as itself.
wchar_t Plain(wchar_t c) { return text::PlainNumberChar(c); }

// The blanks a region groups with, and that a user types for them.
bool IsBlankMark(wchar_t c) { return c == L' ' || c == L'\u00A0' || c == L'\u202F' || c == L'\u3000'; }

// A count's decimal text taken apart: sign, significant digits and the power
// of ten they are scaled by, so that nothing is rounded before it is judged.
class CountDigits {
public:
    CountDigits(std::wstring_view text, const NumberFormat& fmt) : text_(text), fmt_(fmt) {}

    CountReading Read() {
        if (text_.empty()) return {CountText::Whole, 0};
        if (At() == L'+' || At() == L'-') negative_ = Plain(text_[i_++]) == L'-';
        // A count has no decimal mark, whatever follows it: "10,000" under a
        // decimal-comma region is a clerk's ten thousand written the other
        // way, never ten, and "10,5" is no count either.
        if (const auto marked = DecimalMarked()) return {*marked, 0};
        if (!IntegerPart() || !Exponent() || i_ != text_.size()) return {CountText::NotANumber, 0};
        return Judge();
    }

private:
    wchar_t At() const { return i_ < text_.size() ? Plain(text_[i_]) : L'\0'; }
    bool Digit() const { return At() >= L'0' && At() <= L'9'; }
    bool GroupMarkAt(size_t k) const {
        if (k >= text_.size() || fmt_.group == 0 || fmt_.group == fmt_.decimal) return false;
        const wchar_t c = text_[k];
        return Plain(c) == fmt_.group || (IsBlankMark(fmt_.group) && IsBlankMark(c));
    }
    bool GroupMark() const { return GroupMarkAt(i_); }
    void TakeDigit() {
        const char d = static_cast<char>(At());
        ++i_;
        // Leading zeros carry nothing; the rest is kept as the significant digits.
        if (digits_.empty() && d == '0') return;
        digits_ += d;
    }

    // Digits, a group mark only between them: a first group of one to three
    // digits, then every mark followed by three digits and then another mark
    // or the part's end, or the groups are out of place ("1234.567" where "."
    // groups thousands is a decimal mark typed by habit, not 1234567).
    bool IntegerPart() {
        size_t count = 0;
        while (Digit()) TakeDigit(), ++count;
        if (count == 0) return false;
        if (count > 3 && GroupMark()) groupsOutOfPlace_ = true;
        while (GroupMark()) {
            ++i_;
            size_t group = 0;
            while (Digit()) TakeDigit(), ++group;
            if (group == 0) return false;  // a mark that no digit follows
            if (group != 3) groupsOutOfPlace_ = true;
        }
        return true;
    }
    // A mark that is not the region's group mark stands for a decimal mark:
    // the region's own, and the point or the comma of the other habit.
    bool DecimalMarkAt(size_t k) const {
        const wchar_t c = Plain(text_[k]);
        return (c == fmt_.decimal || c == L'.' || c == L',') && !GroupMarkAt(k);
    }
    // For a text that holds a decimal mark: NotWhole when it is written as a
    // number (digits and marks, then an exponent at most), else NotANumber.
    // Nothing for a text without one.
    std::optional<CountText> DecimalMarked() const {
        size_t k = i_, digits = 0;
        bool marked = false;
        for (; k < text_.size(); ++k) {
            const wchar_t c = Plain(text_[k]);
            if (c >= L'0' && c <= L'9') ++digits;
            else if (DecimalMarkAt(k)) marked = true;
            else if (!GroupMarkAt(k)) break;
        }
        const bool number = digits > 0 && ExponentRunsToEnd(k);
        for (; !marked && k < text_.size(); ++k) marked = DecimalMarkAt(k);
        if (!marked) return std::nullopt;
        return number ? CountText::NotWhole : CountText::NotANumber;
    }
    // From `k` to the end: nothing, or "e", a sign at most and digits.
    bool ExponentRunsToEnd(size_t k) const {
        if (k == text_.size()) return true;
        if (Plain(text_[k]) != L'e' && Plain(text_[k]) != L'E') return false;
        if (++k < text_.size() && (Plain(text_[k]) == L'+' || Plain(text_[k]) == L'-')) ++k;
        const size_t first = k;
        while (k < text_.size() && Plain(text_[k]) >= L'0' && Plain(text_[k]) <= L'9') ++k;
        return k > first && k == text_.size();
    }
    bool Exponent() {
        if (At() != L'e' && At() != L'E') return true;
        ++i_;
        bool down = false;
        if (At() == L'+' || At() == L'-') down = Plain(text_[i_++]) == L'-';
        size_t count = 0;
        long long e = 0;
        while (Digit()) {
            // Far beyond any digit count a text can hold: more changes nothing.
            if (e < 1000000000LL) e = e * 10 + (At() - L'0');
            ++i_;
            ++count;
        }
        scale_ += down ? -e : e;
        return count > 0;
    }

    CountReading Judge() {
        // A group mark out of place is a decimal mark typed by habit: the
        // count is refused as not whole, however long its digits run.
        if (groupsOutOfPlace_) return {CountText::NotWhole, 0};
        // Trailing zeros of the digits move into the scale: the last digit is then not 0.
        size_t end = digits_.size();
        while (end > 0 && digits_[end - 1] == '0') --end, ++scale_;
        digits_.resize(end);
        if (digits_.empty()) return {CountText::Whole, 0};

        // The whole part has `wholeDigits` digits; anything after them is a fraction that is not 0.
        const long long wholeDigits = static_cast<long long>(digits_.size()) + scale_;
        if (wholeDigits > 10) return {CountText::Beyond, 0};
        long long whole = 0;
        for (long long k = 0; k < wholeDigits; ++k)
            whole = whole * 10 + (k < static_cast<long long>(digits_.size()) ? digits_[static_cast<size_t>(k)] - '0' : 0);
        const bool fraction = scale_ < 0;
        if (fraction) {
            // The nearest whole number, halves to the even one, tells whether it lies beyond.
            const size_t first = wholeDigits > 0 ? static_cast<size_t>(wholeDigits) : 0;
            const bool belowHalf = wholeDigits < 0 || digits_[first] < '5';
            const bool exactlyHalf = wholeDigits >= 0 && digits_[first] == '5' && first + 1 == digits_.size();
            if (!belowHalf && (!exactlyHalf || whole % 2 == 1)) ++whole;
        }
        const long long limit = negative_ ? 2147483648LL : 2147483647LL;
        if (whole > limit) return {CountText::Beyond, 0};
        if (fraction) return {CountText::NotWhole, 0};
        return {CountText::Whole, static_cast<int32_t>(negative_ ? -whole : whole)};
    }

    std::wstring_view text_;
    const NumberFormat& fmt_;
    size_t i_ = 0;
    bool negative_ = false;
    bool groupsOutOfPlace_ = false;
    std::string digits_;     // significant digits, no leading zeros
    long long scale_ = 0;    // the value is digits_ x 10^scale_
};

}  // namespace

CountReading ReadCount(std::wstring_view text, const NumberFormat& fmt) {
    return CountDigits(text::Trim(text, text::kNumberBlanks), fmt).Read();
}

std::wstring CountRefusalText(CountText kind) {
    switch (kind) {
        case CountText::Whole: return {};
        case CountText::NotWhole: return L"须为整数";
        case CountText::Beyond: return L"超出范围 (-2147483648 至 2147483647)";
        case CountText::NotANumber: return L"不是有效的数字";
    }
    return {};
}

bool AmountInRange(double value) {
    return value >= -kMaxAmount && value <= kMaxAmount;
}

std::wstring AmountRangeText() {
    return L"超出范围 (-999999999999.99 至 999999999999.99)";
}

AmountReading ReadAmount(std::wstring_view text, const NumberFormat& fmt) {
    text = text::Trim(text, text::kNumberBlanks);
    const AmountReading notANumber{AmountText::NotANumber, 0};
    if (text.empty()) return {};
    size_t i = 0;
    auto at = [&](size_t k) { return k < text.size() ? Plain(text[k]) : L'\0'; };
    bool negative = false;
    if (at(0) == L'+' || at(0) == L'-') negative = at(i++) == L'-';
    const bool grouping = fmt.group != 0 && fmt.group != fmt.decimal;
    auto groupAt = [&](size_t k) {
        return grouping && k < text.size() && (at(k) == fmt.group || (IsBlankMark(fmt.group) && IsBlankMark(text[k])));
    };
    // The whole part: digits, a group mark only between them and every group
    // after the first of three digits.
    std::string whole;
    size_t run = 0;
    bool grouped = false;
    for (;; ++i) {
        if (IsDigit(at(i))) {
            whole += static_cast<char>(at(i));
            ++run;
            continue;
        }
        if (groupAt(i)) {
            if (run == 0 || (grouped ? run != 3 : run > 3)) return notANumber;
            grouped = true;
            run = 0;
            continue;
        }
        break;
    }
    if (grouped && run != 3) return notANumber;
    std::string fraction;
    if (at(i) == fmt.decimal) {
        for (++i; IsDigit(at(i)); ++i) fraction += static_cast<char>(at(i));
    }
    if (i != text.size() || (whole.empty() && fraction.empty())) return notANumber;

    // Judged on the digits: the whole part without its leading zeros, the
    // fraction without its trailing ones, against 999999999999.99.
    const size_t first = std::min(whole.find_first_not_of('0'), whole.size());
    const std::string digits = whole.substr(first);
    const size_t last = fraction.find_last_not_of('0');
    const std::string cents = last == std::string::npos ? std::string() : fraction.substr(0, last + 1);
    const bool beyond = digits.size() > 12 || (digits == "999999999999" && cents.size() > 2 && cents > "99");
    if (beyond) return {AmountText::Beyond, 0};
    const std::string plain = (digits.empty() ? "0" : digits) + "." + (cents.empty() ? "0" : cents);
    const double value = std::strtod(plain.c_str(), nullptr);
    return {AmountText::Number, negative && value != 0 ? -value : value};
}

std::wstring AmountRefusalText(AmountText kind) {
    switch (kind) {
        case AmountText::Number: return {};
        case AmountText::Beyond: return AmountRangeText();
        case AmountText::NotANumber: return L"不是有效的数字";
    }
    return {};
}

NumberFormat AmountBoxFormat(const NumberFormat& region) { return {L'.', region.group == L'.' ? L'\0' : region.group}; }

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
