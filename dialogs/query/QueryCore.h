#pragma once
// Pure core of the compound query builder (AskSqlFrm): reading the query spec a
// list page hands over, carrying the rows the user ticked back to the page, and
// turning them into a condition that the page appends after its own WHERE.
//
// Values typed by the user never become SQL text. The builder hands back the
// ticked rows themselves (column, comparison, value); the page accepts only the
// columns and comparisons its own query spec offers and builds a condition with
// "?" placeholders plus the values to bind to them, in placeholder order. Column
// names and comparisons are checked here as well (identifier characters; a fixed
// operator list), so a damaged query spec cannot smuggle SQL in either.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sql.h"

namespace tavrin::query {

// Text handed back through the form slot when the builder is cancelled or closed.
inline constexpr std::wstring_view kCancelled = L"-1";
// Mark shown in the "选择" column of a row that offers a pick list.
inline constexpr std::wstring_view kPickMark = L"√";
// The grid of the builder: count, captions, widths, alignment codes.
inline constexpr int16_t kGridColumnCount = 7;
inline constexpr std::wstring_view kGridCaptions = L"ID,名称,查询值,选择,备注,SqlKey,比较";
inline constexpr std::wstring_view kGridWidths = L"30,80,100,50,100,0,50";
inline constexpr std::wstring_view kGridAligns = L"2,0,2,2,0,0,1";
// Grid columns the condition is built from.
inline constexpr int kValueColumn = 2;
inline constexpr int kPickColumn = 3;
inline constexpr int kColumnNameColumn = 5;
inline constexpr int kOperatorColumn = 6;

// One offered condition of a query spec.
struct QueryItem {
    int position = 0;  // index among all comma-separated items, skipped ones included
    std::wstring label;
    std::wstring defaultValue;
    bool hasPickList = false;  // third field exactly "yes"
    std::wstring remark;
    std::wstring column;
    std::wstring op;
};

// Items of a query spec that can be listed: the query spec is trimmed of blanks, split at
// ",", empty items skipped, each item split at "/" and kept only with exactly
// six fields, a column made of identifier characters and an allowed operator.
std::vector<QueryItem> ParseQuerySpec(std::wstring_view spec);

// The text handed to the grid's AddRow for one item: position, label, default
// value, pick mark, remark, column and operator joined by ",".
std::wstring GridRowText(const QueryItem& item);

// Column names: an ASCII letter or "_" followed by ASCII letters, digits or "_".
bool IsSafeColumnName(std::wstring_view column);
// "=", "==", "Like", "<", ">", "<=", ">=", "<>" (exact, letter case included).
bool IsAllowedOperator(std::wstring_view op);

// A value typed for a numeric comparison, as a number when it reads as one:
// blanks trimmed, an optional "-", digits with at most one "." among or after
// them. Whole numbers bind as integers (as reals beyond 64 bits), others as reals.
std::optional<sql::BoundValue> NumberValue(std::wstring_view typed);

// What one ticked grid row contributes: its cells 2 (value), 5 (column) and 6 (operator).
struct SelectedRow {
    std::wstring value;
    std::wstring column;
    std::wstring op;
    bool operator==(const SelectedRow&) const = default;
};

struct BuildOutcome {
    bool ok = false;
    // Meaningful when ok: empty, or one " and <column> <op> ?" per row.
    sql::SqlText condition;
    std::wstring error;         // a message for the user when not ok
    size_t failedRow = 0;       // index into the rows handed in, when not ok
};

// Builds the condition from the ticked rows in the order given (the grid's
// selection order):
//   "="    column = ?     the value as typed, bound as text
//   "=="   column = ?     the value as a number (NumberValue)
//   "Like" column like ? escape '\'   sql::ContainsPattern(value), bound as text
//   other  column op ?    the value as a number
// A value that does not read as a number for a numeric comparison is bound as
// text, so the database compares it as the text it is (a numeric column then
// matches nothing for ">" and "=="), never as SQL. A row whose column or
// operator fails the checks above makes the whole build fail: dropping it
// would widen the search behind the user's back.
BuildOutcome BuildCondition(const std::vector<SelectedRow>& rows);

// The grid's selection list ("3,0,2") as row indexes, in that order; parts that
// are not whole numbers from 0 to 2147483647 are left out.
std::vector<int32_t> ParseSelection(std::wstring_view selected);

// Builds the condition as BuildCondition does, but only from rows whose column
// and comparison are those of an item the page offered: a Result that names
// anything else was not made by the builder from this page's spec and is refused.
BuildOutcome BuildConditionForSpec(const std::vector<SelectedRow>& rows, const std::vector<QueryItem>& offered);

// The form slot's Result is one text. The ticked rows travel in it in order, each
// as U+001E followed by its column, comparison and value, every one written as
// its length, ":" and the text. No row ticked is "", so kCancelled never collides
// with a selection.
std::wstring EncodeSelection(const std::vector<SelectedRow>& rows);
// Back from the slot: nothing for kCancelled and for a damaged text.
std::optional<std::vector<SelectedRow>> DecodeSelection(std::wstring_view slotText);

}  // namespace tavrin::query
