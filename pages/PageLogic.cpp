#include "pages/PageLogic.h"

#include <limits>

namespace tavrin::pages {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Plain digits only, at most `maxDigits` of them.
std::optional<int64_t> Digits(std::wstring_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    int64_t v = 0;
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
    text = Trim(text);
    if (text.empty()) return none;
    std::vector<std::wstring_view> parts;
    for (size_t start = 0;;) {
        size_t at = text.find(separator, start);
        parts.push_back(Trim(text.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start)));
        if (at == std::wstring_view::npos) break;
        start = at + 1;
    }
    if (parts.size() > 3) return none;
    int values[3] = {0, 1, 1};
    for (size_t i = 0; i < parts.size(); ++i) {
        auto v = Digits(parts[i], 5);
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

SqlText DateCondition(std::wstring_view column, std::wstring_view startBox, std::wstring_view endBox, DateRange kind) {
    const std::wstring start = NormalizeDate(startBox), end = NormalizeDate(endBox);
    const bool hasStart = start != L"-1", hasEnd = end != L"-1";
    SqlText c;
    const std::wstring col(column);
    if (hasStart) {
        c.text += L" and " + col + L" >= ?";
        c.values.push_back(BoundValue::Text(start));
    }
    if (hasEnd) {
        // The simple search with both bounds stops before the end day.
        const bool before = hasStart && kind == DateRange::Search;
        c.text += L" and " + col + (before ? L" < ?" : L" <= ?");
        c.values.push_back(BoundValue::Text(end));
    }
    return c;
}

SqlText ContainsCondition(std::wstring_view column, std::wstring_view text) {
    SqlText c;
    c.text = L" and " + std::wstring(column) + L" like ?" + std::wstring(query::kLikeEscape);
    c.values.push_back(BoundValue::Text(query::ContainsPattern(text)));
    return c;
}

SqlText SelectWhere(std::wstring_view table, const SqlText& conditions) {
    SqlText s;
    s.text = L"select * from " + std::wstring(table) + L" where 1=1";
    s.Append(conditions);
    return s;
}

std::optional<int64_t> RowIdOf(std::wstring_view cell) {
    cell = Trim(cell);
    bool negative = !cell.empty() && cell.front() == L'-';
    if (negative) cell.remove_prefix(1);
    auto v = Digits(cell, 18);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
}

std::optional<int32_t> RecordIdOf(std::wstring_view cell) {
    auto v = Digits(Trim(cell), 10);
    if (!v || *v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*v);
}

IdList CollectIds(const std::vector<std::wstring>& idCells) {
    IdList list;
    for (const std::wstring& cell : idCells) {
        if (cell.empty()) continue;
        if (auto id = RecordIdOf(cell)) {
            list.ids.push_back(*id);
        } else {
            list.refused.push_back(cell);
        }
    }
    return list;
}

std::wstring Placeholders(size_t n) {
    std::wstring s;
    for (size_t i = 0; i < n; ++i) s += i ? L",?" : L"?";
    return s;
}

std::wstring ColumnLetter(int index) {
    std::wstring name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<wchar_t>(L'A' + (n - 1) % 26));
    return name;
}

int SheetRowOf(long row) { return static_cast<int>(row) + 4; }

}  // namespace tavrin::pages
