/*
 * Builds statement text with '?' placeholders and gathers the matching bound values in the same
 * order. Appending one SqlText to another therefore keeps every value beside its placeholder.
 */
#include "core/Sql.h"

namespace tavrin::sql {

std::wstring Placeholders(size_t n) {
    std::wstring s;
    // No comma before the first: n = 3 gives "?,?,?", and n = 0 gives an empty string.
    for (size_t i = 0; i < n; ++i) s += i ? L",?" : L"?";
    return s;
}

std::wstring ContainsPattern(std::wstring_view value) {
    std::wstring out = L"%";
    for (wchar_t c : value) {
        // Each backslash is escaped too, so 50%_a\b becomes %50\%\_a\\b%.
        if (c == L'\\' || c == L'%' || c == L'_') out += L'\\';
        out += c;
    }
    out += L'%';
    return out;
}

SqlText DateCondition(std::wstring_view column, std::wstring_view from, std::wstring_view to, DateRange kind) {
    SqlText c;
    const std::wstring col(column);
    if (!from.empty()) {
        c.text += L" and " + col + L" >= ?";
        c.values.push_back(BoundValue::Text(std::wstring(from)));
    }
    if (!to.empty()) {
        // The simple search with both bounds stops before the end day.
        const bool before = !from.empty() && kind == DateRange::Search;
        c.text += L" and " + col + (before ? L" < ?" : L" <= ?");
        c.values.push_back(BoundValue::Text(std::wstring(to)));
    }
    return c;
}

SqlText ContainsCondition(std::wstring_view column, std::wstring_view text) {
    SqlText c;
    c.text = L" and " + std::wstring(column) + L" like ?" + std::wstring(kLikeEscape);
    c.values.push_back(BoundValue::Text(ContainsPattern(text)));
    return c;
}

SqlText SelectWhere(std::wstring_view table, const SqlText& conditions) {
    SqlText s;
    // The "1=1" lets every condition begin with " and " whether or not it comes first.
    s.text = L"select * from " + std::wstring(table) + L" where 1=1";
    s.Append(conditions);
    return s;
}

std::wstring DeleteWhereInText(std::wstring_view table, std::wstring_view column, size_t n) {
    return L"delete from " + std::wstring(table) + L" where " + std::wstring(column) + L" in (" + Placeholders(n) +
           L")";
}

std::wstring SelectWhereInText(std::wstring_view table, std::wstring_view column, size_t n) {
    return L"select * from " + std::wstring(table) + L" where " + std::wstring(column) + L" in (" + Placeholders(n) +
           L")";
}

}  // namespace tavrin::sql
