#include "QueryCore.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavrin::query {
namespace {

constexpr wchar_t kValueMark = L'\x1F';

std::wstring_view TrimBlanks(std::wstring_view s) {
    while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
    return s;
}

std::vector<std::wstring_view> Split(std::wstring_view s, wchar_t sep) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        if (at == std::wstring_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// For number parsing only: anything outside ASCII becomes a character no
// number contains, so it cannot turn into a digit by truncation.
std::string Narrow(std::wstring_view ascii) {
    std::string out;
    out.reserve(ascii.size());
    for (wchar_t c : ascii) out.push_back(static_cast<uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring RealText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return Widen(std::string_view(buf, r.ptr - buf));
}

// The SQL spelling of an allowed operator in the condition text.
std::wstring_view SqlOperator(std::wstring_view op) {
    if (op == L"==") return L"=";
    if (op == L"Like") return L"like";
    return op;
}

// Accepts exactly the texts BuildCondition writes.
bool IsConditionText(std::wstring_view text, size_t& placeholders) {
    placeholders = 0;
    while (!text.empty()) {
        constexpr std::wstring_view kAnd = L" and ";
        if (text.substr(0, kAnd.size()) != kAnd) return false;
        text.remove_prefix(kAnd.size());
        size_t blank = text.find(L' ');
        if (blank == std::wstring_view::npos || !IsSafeColumnName(text.substr(0, blank))) return false;
        text.remove_prefix(blank + 1);
        blank = text.find(L' ');
        if (blank == std::wstring_view::npos) return false;
        std::wstring_view op = text.substr(0, blank);
        if (op != L"like" && (op == L"==" || op == L"Like" || !IsAllowedOperator(op))) return false;
        text.remove_prefix(blank + 1);
        if (text.empty() || text.front() != L'?') return false;
        text.remove_prefix(1);
        ++placeholders;
    }
    return true;
}

}  // namespace

bool IsSafeColumnName(std::wstring_view column) {
    if (column.empty() || !(IsAsciiLetter(column.front()) || column.front() == L'_')) return false;
    for (wchar_t c : column)
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == L'_')) return false;
    return true;
}

bool IsAllowedOperator(std::wstring_view op) {
    static constexpr std::wstring_view kAllowed[] = {L"=", L"==", L"Like", L"<", L">", L"<=", L">=", L"<>"};
    for (auto a : kAllowed)
        if (op == a) return true;
    return false;
}

std::vector<QueryItem> ParseQuerySpec(std::wstring_view spec) {
    std::vector<QueryItem> items;
    spec = TrimBlanks(spec);
    if (spec.empty()) return items;
    auto parts = Split(spec, L',');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        auto fields = Split(parts[i], L'/');
        if (fields.size() != 6) continue;
        if (!IsSafeColumnName(fields[4]) || !IsAllowedOperator(fields[5])) continue;
        QueryItem item;
        item.position = static_cast<int>(i);
        item.label = fields[0];
        item.defaultValue = fields[1];
        item.hasPickList = fields[2] == L"yes";
        item.remark = fields[3];
        item.column = fields[4];
        item.op = fields[5];
        items.push_back(std::move(item));
    }
    return items;
}

std::wstring GridRowText(const QueryItem& item) {
    std::wstring row = std::to_wstring(item.position);
    for (const std::wstring* cell : {&item.label, &item.defaultValue}) {
        row += L',';
        row += *cell;
    }
    row += L',';
    if (item.hasPickList) row += kPickMark;
    for (const std::wstring* cell : {&item.remark, &item.column, &item.op}) {
        row += L',';
        row += *cell;
    }
    return row;
}

std::optional<BoundValue> NumberValue(std::wstring_view typed) {
    std::wstring_view s = TrimBlanks(typed);
    size_t i = 0;
    if (i < s.size() && s[i] == L'-') ++i;
    size_t digits = 0, points = 0;
    for (size_t j = i; j < s.size(); ++j) {
        if (IsAsciiDigit(s[j])) {
            ++digits;
        } else if (s[j] == L'.' && digits > 0 && points == 0) {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    std::string narrow = Narrow(s);
    const char* first = narrow.data();
    const char* last = narrow.data() + narrow.size();
    if (points == 0) {
        int64_t whole = 0;
        auto r = std::from_chars(first, last, whole);
        if (r.ec == std::errc() && r.ptr == last) return BoundValue::Integer(whole);
    }
    double real = 0;
    auto r = std::from_chars(first, last, real);
    if (r.ptr != last || !std::isfinite(real)) return std::nullopt;
    return BoundValue::Real(real);
}

BuildOutcome BuildCondition(const std::vector<SelectedRow>& rows) {
    BuildOutcome out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SelectedRow& row = rows[i];
        if (!IsSafeColumnName(row.column) || !IsAllowedOperator(row.op)) {
            out.ok = false;
            out.condition = {};
            out.failedRow = i;
            out.error = L"查询条件无效: 列名 \"" + row.column + L"\" 或比较符 \"" + row.op + L"\" 不被接受";
            return out;
        }
        out.condition.text += L" and ";
        out.condition.text += row.column;
        out.condition.text += L' ';
        out.condition.text += SqlOperator(row.op);
        out.condition.text += L" ?";
        if (row.op == L"=") {
            out.condition.values.push_back(BoundValue::Text(row.value));
        } else if (row.op == L"Like") {
            out.condition.values.push_back(BoundValue::Text(L"%" + row.value + L"%"));
        } else if (auto number = NumberValue(row.value)) {
            out.condition.values.push_back(*number);
        } else {
            out.condition.values.push_back(BoundValue::Text(row.value));
        }
    }
    out.ok = true;
    return out;
}

std::vector<int16_t> ParseSelection(std::wstring_view selected) {
    std::vector<int16_t> rows;
    if (selected.empty()) return rows;
    for (std::wstring_view part : Split(selected, L',')) {
        part = TrimBlanks(part);
        if (part.empty() || part.size() > 5) continue;
        int value = 0;
        bool digits = true;
        for (wchar_t c : part) {
            if (!IsAsciiDigit(c)) { digits = false; break; }
            value = value * 10 + (c - L'0');
        }
        if (digits && value <= std::numeric_limits<int16_t>::max()) rows.push_back(static_cast<int16_t>(value));
    }
    return rows;
}

std::wstring EncodeForSlot(const QueryCondition& condition) {
    std::wstring out = condition.text;
    for (const BoundValue& v : condition.values) {
        std::wstring body;
        wchar_t kind = L'T';
        switch (v.kind) {
        case BoundValue::Kind::Text: body = v.text; break;
        case BoundValue::Kind::Integer: kind = L'I'; body = std::to_wstring(v.integer); break;
        case BoundValue::Kind::Real: kind = L'R'; body = RealText(v.real); break;
        }
        out += kValueMark;
        out += kind;
        out += std::to_wstring(body.size());
        out += L':';
        out += body;
    }
    return out;
}

std::optional<QueryCondition> DecodeFromSlot(std::wstring_view slotText) {
    if (slotText == kCancelled) return std::nullopt;
    QueryCondition c;
    size_t mark = slotText.find(kValueMark);
    c.text = slotText.substr(0, mark);
    size_t placeholders = 0;
    if (!IsConditionText(c.text, placeholders)) return std::nullopt;
    std::wstring_view rest = mark == std::wstring_view::npos ? std::wstring_view() : slotText.substr(mark);
    while (!rest.empty()) {
        if (rest.size() < 4 || rest[0] != kValueMark) return std::nullopt;
        wchar_t kind = rest[1];
        rest.remove_prefix(2);
        size_t colon = rest.find(L':');
        if (colon == std::wstring_view::npos || colon == 0 || colon > 9) return std::nullopt;
        size_t length = 0;
        for (wchar_t d : rest.substr(0, colon)) {
            if (!IsAsciiDigit(d)) return std::nullopt;
            length = length * 10 + static_cast<size_t>(d - L'0');
        }
        rest.remove_prefix(colon + 1);
        if (length > rest.size()) return std::nullopt;
        std::wstring_view body = rest.substr(0, length);
        rest.remove_prefix(length);
        if (kind == L'T') {
            c.values.push_back(BoundValue::Text(std::wstring(body)));
            continue;
        }
        std::string narrow = Narrow(body);
        const char* first = narrow.data();
        const char* last = first + narrow.size();
        if (kind == L'I') {
            int64_t i = 0;
            auto r = std::from_chars(first, last, i);
            if (body.empty() || r.ec != std::errc() || r.ptr != last) return std::nullopt;
            c.values.push_back(BoundValue::Integer(i));
        } else if (kind == L'R') {
            double d = 0;
            auto r = std::from_chars(first, last, d);
            if (body.empty() || r.ec != std::errc() || r.ptr != last || !std::isfinite(d)) return std::nullopt;
            c.values.push_back(BoundValue::Real(d));
        } else {
            return std::nullopt;
        }
    }
    if (c.values.size() != placeholders) return std::nullopt;
    return c;
}

}  // namespace tavrin::query
