/*
 * Text rules behind the list pages and editors, worked out on strings alone with no window or
 * database: reading a date box as a search bound, reading row and record ids from grid cells,
 * checking that a page's parallel column lists agree, and placing grid cells on an export sheet as
 * letters, rows and numbers. The shared Digits helper gives both id readers one plain-digit rule,
 * and its length cap keeps the running value inside int64_t.
 */
#include "pages/PageLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "common/text/Trim.h"
#include "core/Dates.h"

namespace tavrin::pages {
namespace {

// Plain digits only, at most `maxDigits` of them.
std::optional<int64_t> Digits(std::wstring_view s, size_t maxDigits) {
    // The cap is what rules out overflow: 18 digits stay below 9.22e18, and the 10 that RecordIdOf
    // allows still leave room to compare against the int32 limit afterwards.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    int64_t v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return std::nullopt;
        v = v * 10 + (c - L'0');
    }
    return v;
}

}  // namespace

std::optional<std::wstring> DateBound(std::wstring_view box) {
    if (std::optional<std::wstring> day = core::StoredDate(box)) return day;
    // A year, or a year and its month, stands for its first day; a third part
    // makes it a day, which StoredDate alone judges.
    std::wstring text(text::Trim(box, text::kTypedBlanks));
    std::replace(text.begin(), text.end(), L'/', L'-');
    if (std::count(text.begin(), text.end(), L'-') > 1) return std::nullopt;
    std::wstring first = core::NormalizeDate(text);
    // "-1" is NormalizeDate's answer for text it cannot read; anything else it gives back is taken
    // as the first day.
    if (first == L"-1") return std::nullopt;
    return first;
}

std::optional<int64_t> RowIdOf(std::wstring_view cell) {
    cell = text::Trim(cell, text::kTypedBlanks);
    // A lone "-" leaves an empty cell, which Digits refuses; "-0" reads as 0.
    bool negative = !cell.empty() && cell.front() == L'-';
    if (negative) cell.remove_prefix(1);
    auto v = Digits(cell, 18);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
}

std::optional<int32_t> RecordIdOf(std::wstring_view cell) {
    auto v = Digits(text::Trim(cell, text::kTypedBlanks), 10);
    // Ten digits can reach 9999999999, so the int32 limit is checked here: "2147483648" is refused
    // and "2147483647" kept; a sign is no digit, so a negative id never passes.
    if (!v || *v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*v);
}

IdList CollectIds(const std::vector<std::wstring>& idCells) {
    IdList list;
    for (const std::wstring& cell : idCells) {
        // Emptiness is tested before trimming, so a cell of blanks only is not skipped but
        // refused, because RecordIdOf trims it to nothing.
        if (cell.empty()) continue;
        if (auto id = RecordIdOf(cell)) {
            list.ids.push_back(*id);
        } else {
            list.refused.push_back(cell);
        }
    }
    return list;
}

std::wstring ColumnListsProblem(int columnCount, std::wstring_view captions, std::wstring_view widths,
                                std::wstring_view aligns, size_t cellCount, int idColumn) {
    auto items = [](std::wstring_view list) {
        // Items are counted as commas plus one, so "a,,b" counts three and a trailing comma adds
        // one; only a wholly empty list counts zero.
        return list.empty() ? size_t{0} : static_cast<size_t>(std::count(list.begin(), list.end(), L',')) + 1;
    };
    std::wstring problem;
    auto check = [&](const wchar_t* what, size_t n, size_t want) {
        if (n != want)
            problem += std::wstring(problem.empty() ? L"" : L"; ") + what + L" " + std::to_wstring(n) + L" != " +
                       std::to_wstring(want);
    };
    const size_t count = columnCount > 0 ? static_cast<size_t>(columnCount) : 0;
    if (count == 0) return L"no columns";
    check(L"captions", items(captions), count);
    check(L"widths", items(widths), count);
    check(L"aligns", items(aligns), count);
    check(L"cells", cellCount, count - 1);  // column 0 is the row number
    if (idColumn < 1 || static_cast<size_t>(idColumn) >= count)
        check(L"idColumn", static_cast<size_t>(idColumn), count - 1);
    return problem;
}

std::wstring ColumnLetter(int index) {
    std::wstring name;
    // Letters in base 26 with no zero digit: index 0 gives n=1, "A"; index 25 gives "Z"; index 26
    // gives n=27, (27-1)%26=0 for "A", then n=1 for another "A", so "AA".
    for (int n = index + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<wchar_t>(L'A' + (n - 1) % 26));
    return name;
}

// Grid row 0 lands on sheet row 4, so sheet rows 1 to 3 lie above the first grid row.
int SheetRowOf(long row) { return static_cast<int>(row) + 4; }

std::optional<double> ShownNumber(std::wstring_view cell) {
    cell = text::Trim(cell, text::kSpace);
    std::string narrow;
    narrow.reserve(cell.size());
    for (wchar_t c : cell) {
        // Any character above ASCII refuses the cell, since from_chars reads only narrow text;
        // only spaces are trimmed, not other blanks.
        if (c > 0x7f) return std::nullopt;
        narrow += static_cast<char>(c);
    }
    double value = 0;
    const char* end = narrow.data() + narrow.size();
    const auto read = std::from_chars(narrow.data(), end, value, std::chars_format::general);
    // read.ptr != end refuses trailing text such as "12.5x"; from_chars takes no leading '+', and
    // the "inf" and "nan" it does read fail isfinite.
    if (narrow.empty() || read.ec != std::errc() || read.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace tavrin::pages
