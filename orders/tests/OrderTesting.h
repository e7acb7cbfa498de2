#pragma once
// What the order tests share: a customer's running totals, the rows of a
// table, and the order editor's grids filled as a user fills them.
#include <string>
#include <vector>

#include "core/testing/WindowTesting.h"
#include "orders/BillFrm.h"

namespace tavrin::orders::testing {

// n_billcount/n_nobillcount/f_sumprice/f_nosumprice of a customer row, as SQLite writes them.
std::wstring CustomerTotals(const wintest::DbCopy& db, long long id);
// Every row of a table (or the one whose id1 is `id`), every column quoted as
// SQLite keeps it, in id1 order: equal texts mean byte-identical rows.
std::wstring TableRows(const wintest::DbCopy& db, const std::wstring& table, long long id = 0);

// A click on tab `index` of the editor's strip (five tabs of 60 pixels, centred).
void ClickTab(BillFrm& editor, int index);
// The two boxes every order needs: a product name and the customer.
void NameAndCustomer(BillFrm& editor, const std::wstring& corp = L"华印包装");
// Clicks a cell that takes in-place edits and types into it, one WM_CHAR a character.
void TypeCell(controls::TavrinListA& grid, long row, long column, const std::wstring& text);
// Clicks item `index` of the editor's open pop-up menu `key`.
void ChooseMenuItem(BillFrm& editor, const wchar_t* key, size_t index);
// A paper from a menu into a cell: the click pops the menu, the item fills the cell.
void ChoosePaper(BillFrm& editor, controls::TavrinListA& grid, long row, long column, const wchar_t* menu, size_t item);

}  // namespace tavrin::orders::testing
