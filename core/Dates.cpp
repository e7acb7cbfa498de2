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

}  // namespace

std::wstring NormalizeDate(std::wstring_view text, wchar_t separator) {
    const std::wstring none = L"-1";
    text = text::Trim(text, text::kTypedBlanks);
    if (text.empty()) return none;
    std::vector<std::wstring_view> parts;
    for (size_t start = 0;;) {
        size_t at = text.find(separator, start);
        parts.push_back(
            text::Trim(text.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start),
                       text::kTypedBlanks));
        if (at == std::wstring_view::npos) break;
        start = at + 1;
    }
    if (parts.size() > 3) return none;
    int values[3] = {0, 1, 1};
    for (size_t i = 0; i < parts.size(); ++i) {
        auto v = DatePart(parts[i]);
        if (!v) return none;
        values[i] = static_cast<int>(*v);
    }
    if (parts[0].size() != 4) return none;
    const int year = values[0], month = values[1], day = values[2];
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return none;
    return PaddedDate(year, month, day);
}

std::wstring PaddedDate(int year, int month, int day) {
    std::wstring y = std::to_wstring(year);
    while (y.size() < 4) y.insert(y.begin(), L'0');
    return y + L"-" + Two(month) + L"-" + Two(day);
}

std::wstring StoredDate(std::wstring_view typed) {
    for (wchar_t separator : {L'-', L'/'}) {
        size_t count = 0;
        for (wchar_t c : typed) count += c == separator;
        if (count != 2) continue;
        std::wstring date = NormalizeDate(typed, separator);
        if (date != L"-1") return date;
    }
    return std::wstring(typed);
}

}  // namespace tavrin::core
