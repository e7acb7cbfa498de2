#pragma once
// What the list pages and editors decide without a window: date texts, the
// ids of the rows a user selected, and the cells of a list export. The
// statements of their searches are built with core/Sql.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::pages {

// What a template hook that can fail answers: go on, or a reason the user is
// shown. The template turns a refusal into one message and rolls back what
// the operation wrote in its transaction.
class HookResult {
public:
    static HookResult Ok() { return HookResult({}); }
    static HookResult Refuse(std::wstring reason) { return HookResult(std::move(reason), true); }
    bool ok() const { return !refused_; }
    const std::wstring& reason() const { return reason_; }

private:
    explicit HookResult(std::wstring reason, bool refused = false) : reason_(std::move(reason)), refused_(refused) {}
    std::wstring reason_;
    bool refused_ = false;
};

// A date box's text as a bound of a date condition (sql::DateCondition): empty
// (no bound) for a box of blanks only; the padded day for a date as the editors
// read it (core::StoredDate: "2026/1/1", "2026-3-31", "20260331"); the first
// day of a year or a month typed alone ("2026", "2026-3"). Nothing for any
// other text, which the search refuses rather than run without the box or on
// another day.
std::optional<std::wstring> DateBound(std::wstring_view box);

// Record ids as the editors' records carry them: a whole number from 0 to
// 2147483647 written in plain digits; nothing for anything else.
std::optional<int32_t> RecordIdOf(std::wstring_view cell);
// The full id1 of a cell when it is a whole number (any size).
std::optional<int64_t> RowIdOf(std::wstring_view cell);

// The ids of the selected rows, read from their id cells in selection order.
// Empty cells are skipped (their rows still leave the grid); a cell that is not
// such an id is refused, and with it the whole delete.
struct IdList {
    std::vector<int32_t> ids;
    std::vector<std::wstring> refused;
};
IdList CollectIds(const std::vector<std::wstring>& idCells);

// A list page's grid is described by parallel lists: `columnCount`, the
// comma-separated captions, widths and alignment codes (grid columns 0 to the
// last), and the cells read into grid columns 1 to the last, the id column
// among them. Empty when they agree, else what disagrees.
std::wstring ColumnListsProblem(int columnCount, std::wstring_view captions, std::wstring_view widths,
                                std::wstring_view aligns, size_t cellCount, int idColumn);

// Sheet column of grid cell j in a list export: "A" for 0, "B" for 1, ...
std::wstring ColumnLetter(int index);
// Where grid row `row` goes in a list export (row 0 on sheet row 4).
int SheetRowOf(long row);
// The number a list export reads from a grid cell's text when it has no stored
// value for it: every form in which the grid shows a stored number ("12.5",
// "-3", "1e+15", "1.5e-07"), spaces round it allowed; nothing for other texts
// and for infinities.
std::optional<double> ShownNumber(std::wstring_view cell);

}  // namespace tavrin::pages
