#include "core/Dates.h"

#include <optional>
#include <vector>

#include "common/text/Trim.h"

namespace tavrin::core {
namespace {

// Plain digits only, at most five of them (a year, a month or a day).
std::optional<int> DatePart(std::wstring_view s) {
    if (s.empty() || s.size() > 5) return std::nullopt;
    int v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return std::nullopt;
        v = v * 10 + (c - L'0');
    }
    return v;
}

std::wstring Two(int v) { return (v < 10 ? L"0" : L"") + std::to_wstring(v); }

// Year, month and day of a date box's text split at `separator`, each part
// trimmed and made of digits, the year of four characters; a part left out is 1.
struct DateParts {
    int year = 0, month = 1, day = 1;
    size_t count = 0;  // how many parts the text has
};
std::optional<DateParts> SplitDate(std::wstring_view text, wchar_t separator) {
    text = text::Trim(text, text::kTypedBlanks);
    if (text.empty()) return std::nullopt;
    std::vector<std::wstring_view> parts;
    for (size_t start = 0;;) {
        size_t at = text.find(separator, start);
        parts.push_back(
            text::Trim(text.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start),
                       text::kTypedBlanks));
        if (at == std::wstring_view::npos) break;
        start = at + 1;
    }
    if (parts.size() > 3) return std::nullopt;
    int values[3] = {0, 1, 1};
    for (size_t i = 0; i < parts.size(); ++i) {
        auto v = DatePart(parts[i]);
        if (!v) return std::nullopt;
        values[i] = *v;
    }
    if (parts[0].size() != 4) return std::nullopt;
    return DateParts{values[0], values[1], values[2], parts.size()};
}

bool YearInRange(int year) { return year >= kFirstYear && year <= kLastYear; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A day that the calendar has, padded; nothing for any other.
std::optional<std::wstring> RealDate(int year, int month, int day) {
    if (!YearInRange(year) || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return PaddedDate(year, month, day);
}

}  // namespace

std::wstring NormalizeDate(std::wstring_view text, wchar_t separator) {
    const std::optional<DateParts> d = SplitDate(text, separator);
    if (!d || !YearInRange(d->year) || d->month < 1 || d->month > 12 || d->day < 1 || d->day > 31) return L"-1";
    return PaddedDate(d->year, d->month, d->day);
}

std::wstring PaddedDate(int year, int month, int day) {
    std::wstring y = std::to_wstring(year);
    while (y.size() < 4) y.insert(y.begin(), L'0');
    return y + L"-" + Two(month) + L"-" + Two(day);
}

std::optional<std::wstring> StoredDate(std::wstring_view typed) {
    const std::wstring_view text = text::Trim(typed, text::kTypedBlanks);
    if (text.empty()) return std::wstring();
    // Eight digits: what a date box that puts its dashes in itself holds before it does.
    if (text.size() == 8 && text.find_first_not_of(L"0123456789") == std::wstring_view::npos) {
        auto number = [&](size_t at, size_t n) { return *DatePart(text.substr(at, n)); };
        return RealDate(number(0, 4), number(4, 2), number(6, 2));
    }
    for (wchar_t separator : {L'-', L'/'}) {
        const std::optional<DateParts> d = SplitDate(text, separator);
        if (d && d->count == 3) return RealDate(d->year, d->month, d->day);
    }
    return std::nullopt;
}

std::wstring DateRefusalText() { return L"不是有效的日期 (年-月-日, 如 2024-05-09)"; }

}  // namespace tavrin::core
