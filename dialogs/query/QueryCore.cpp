/*
 * Holds the pure logic behind the query builder. It parses a comma-and-slash query spec into items
 * and checks column names and operators against fixed rules. It turns typed values into bound
 * numbers or text and builds a condition with "?" placeholders from ticked rows. It also carries
 * those rows through the form slot as length-prefixed fields. The builder calls ParseQuerySpec,
 * ParseSelection and EncodeSelection. The page then calls DecodeSelection and
 * BuildConditionForSpec, which rechecks every row against the page's own parsed spec before
 * BuildCondition emits placeholders with their values in the same order.
 */
#include "dialogs/query/QueryCore.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/text/Trim.h"

namespace tavrin::query {

using sql::BoundValue;

namespace {

// Marks the start of each encoded row. Because every field is length-prefixed, the same character
// inside a value is read as text and cannot be mistaken for a row start.
constexpr wchar_t kRowMark = L'\x1E';

// Always returns at least one part: "a,,b" gives a, empty, b, and "" gives one empty part. Callers
// skip the empty parts themselves.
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

// The SQL spelling of an allowed operator in the condition text.
std::wstring_view SqlOperator(std::wstring_view op) {
    // "==" is the builder's numeric spelling of equality and becomes SQL "="; "Like" becomes
    // lowercase "like"; the other allowed operators are already SQL.
    if (op == L"==") return L"=";
    if (op == L"Like") return L"like";
    return op;
}

// Writes the length in wchar_t units, then ':', then the text; "s_name" becomes "6:s_name". A
// value holding ',' or ':' therefore needs no escaping.
void PutField(std::wstring& out, std::wstring_view field) {
    out += std::to_wstring(field.size());
    out += L':';
    out += field;
}

// One length-prefixed field from the front of `rest`.
std::optional<std::wstring> TakeField(std::wstring_view& rest) {
    size_t colon = rest.find(L':');
    // Refuses a missing or empty length and any length over nine digits, which keeps the decimal
    // accumulation below size_t overflow.
    if (colon == std::wstring_view::npos || colon == 0 || colon > 9) return std::nullopt;
    size_t length = 0;
    for (wchar_t d : rest.substr(0, colon)) {
        if (!IsAsciiDigit(d)) return std::nullopt;
        length = length * 10 + static_cast<size_t>(d - L'0');
    }
    rest.remove_prefix(colon + 1);
    // A length that runs past the end means the text is cut short or damaged, so the field, and
    // with it the whole decode, fails.
    if (length > rest.size()) return std::nullopt;
    std::wstring field(rest.substr(0, length));
    rest.remove_prefix(length);
    return field;
}

}  // namespace

bool IsSafeColumnName(std::wstring_view column) {
    // The name must start with a letter or underscore, which rules out empty names and names with
    // a leading digit. Every character must be an identifier character, so spaces, quotes and all
    // other punctuation are rejected.
    if (column.empty() || !(IsAsciiLetter(column.front()) || column.front() == L'_')) return false;
    for (wchar_t c : column)
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == L'_')) return false;
    return true;
}

bool IsAllowedOperator(std::wstring_view op) {
    // Matching is exact and case-sensitive, so "like" or " =" are refused.
    static constexpr std::wstring_view kAllowed[] = {L"=", L"==", L"Like", L"<", L">", L"<=", L">=", L"<>"};
    for (auto a : kAllowed)
        if (op == a) return true;
    return false;
}

std::vector<QueryItem> ParseQuerySpec(std::wstring_view spec) {
    std::vector<QueryItem> items;
    spec = text::Trim(spec, text::kSpace);
    if (spec.empty()) return items;
    auto parts = Split(spec, L',');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        auto fields = Split(parts[i], L'/');
        // Fewer or more than six fields, for example a seventh "extra", drops the item. Position
        // still counts the dropped item, so later items keep their index.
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
    std::wstring_view s = text::Trim(typed, text::kSpace);
    size_t i = 0;
    // Checks the shape before converting: an optional leading '-', then digits, with one '.'
    // allowed only after at least one digit. "-1.5" passes, while ".5", "+1", "1e3" and "1.2.3"
    // give nothing.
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
    // Whole numbers are tried as int64 first. One too large for 64 bits fails there and falls
    // through to be read as a real, so 99999999999999999999 binds as about 1e20.
    if (points == 0) {
        int64_t whole = 0;
        auto r = std::from_chars(first, last, whole);
        if (r.ec == std::errc() && r.ptr == last) return BoundValue::Integer(whole);
    }
    double real = 0;
    auto r = std::from_chars(first, last, real);
    // A real that converts only partly, or is not finite, is refused; BuildCondition then binds
    // the raw text.
    if (r.ptr != last || !std::isfinite(real)) return std::nullopt;
    return BoundValue::Real(real);
}

BuildOutcome BuildCondition(const std::vector<SelectedRow>& rows) {
    BuildOutcome out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SelectedRow& row = rows[i];
        // One bad row fails the whole build and clears the condition built so far; failedRow gives
        // that row's index in the input.
        if (!IsSafeColumnName(row.column) || !IsAllowedOperator(row.op)) {
            out.ok = false;
            out.condition = {};
            out.failedRow = i;
            out.error = L"查询条件无效: 列名 \"" + row.column + L"\" 或比较符 \"" + row.op + L"\" 不被接受";
            return out;
        }
        // Each row appends " and <column> <op> ?", so the text can follow a page's own WHERE. For
        // example, rows (s_name, =) then (f_nosumprice, >) give " and s_name = ? and f_nosumprice
        // > ?" with values [text, number].
        out.condition.text += L" and ";
        out.condition.text += row.column;
        out.condition.text += L' ';
        out.condition.text += SqlOperator(row.op);
        out.condition.text += L" ?";
        // "=" always binds the typed text unchanged, and "Like" binds a contains pattern plus the
        // escape clause. Every other operator binds a number when NumberValue reads one, and the
        // raw text otherwise.
        if (row.op == L"=") {
            out.condition.values.push_back(BoundValue::Text(row.value));
        } else if (row.op == L"Like") {
            out.condition.text += sql::kLikeEscape;
            out.condition.values.push_back(BoundValue::Text(sql::ContainsPattern(row.value)));
        } else if (auto number = NumberValue(row.value)) {
            out.condition.values.push_back(*number);
        } else {
            out.condition.values.push_back(BoundValue::Text(row.value));
        }
    }
    out.ok = true;
    return out;
}

std::vector<int32_t> ParseSelection(std::wstring_view selected) {
    std::vector<int32_t> rows;
    if (selected.empty()) return rows;
    for (std::wstring_view part : Split(selected, L',')) {
        part = text::Trim(part, text::kSpace);
        // Parts longer than ten characters are dropped before accumulating, so the int64 value
        // cannot overflow. Ten digits can still exceed int32, as with "2147483648", which the
        // limit check drops. A '-' fails the digit test, so negatives are dropped too.
        if (part.empty() || part.size() > 10) continue;
        int64_t value = 0;
        bool digits = true;
        for (wchar_t c : part) {
            if (!IsAsciiDigit(c)) { digits = false; break; }
            value = value * 10 + (c - L'0');
        }
        if (digits && value <= std::numeric_limits<int32_t>::max()) rows.push_back(static_cast<int32_t>(value));
    }
    return rows;
}

BuildOutcome BuildConditionForSpec(const std::vector<SelectedRow>& rows, const std::vector<QueryItem>& offered) {
    for (size_t i = 0; i < rows.size(); ++i) {
        bool known = false;
        for (const QueryItem& item : offered)
            if (item.column == rows[i].column && item.op == rows[i].op) known = true;
        if (!known) {
            BuildOutcome out;
            out.failedRow = i;
            out.error = L"查询条件无效: 本页不提供 \"" + rows[i].column + L" " + rows[i].op + L"\" 的查询";
            return out;
        }
    }
    return BuildCondition(rows);
}

std::wstring EncodeSelection(const std::vector<SelectedRow>& rows) {
    std::wstring out;
    for (const SelectedRow& row : rows) {
        // Each row starts with kRowMark, so no encoding can equal kCancelled ("-1"). Nothing
        // ticked gives the empty text.
        out += kRowMark;
        PutField(out, row.column);
        PutField(out, row.op);
        PutField(out, row.value);
    }
    return out;
}

std::optional<std::vector<SelectedRow>> DecodeSelection(std::wstring_view slotText) {
    // Cancel and a damaged text both give nothing, while an empty text gives an empty row list.
    if (slotText == kCancelled) return std::nullopt;
    std::vector<SelectedRow> rows;
    while (!slotText.empty()) {
        if (slotText.front() != kRowMark) return std::nullopt;
        slotText.remove_prefix(1);
        auto column = TakeField(slotText);
        // Each field is read only if the one before it was, so any missing field makes the whole
        // text refused.
        auto op = column ? TakeField(slotText) : std::nullopt;
        auto value = op ? TakeField(slotText) : std::nullopt;
        if (!value) return std::nullopt;
        // The fields are rebuilt in SelectedRow's member order (value, column, op), which differs
        // from the encoded order (column, op, value).
        rows.push_back({std::move(*value), std::move(*column), std::move(*op)});
    }
    return rows;
}

}  // namespace tavrin::query
