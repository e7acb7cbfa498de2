#pragma once
// What the order tests share: readable failure texts, a grid column, a
// customer's running totals, and screenshots for docs/screens.
#include <windows.h>

#include <string>
#include <vector>

#include "pages/testing/PageTesting.h"

namespace tavrin::orders::testing {

// Wide text for a failure message: ASCII kept, everything else "?".
std::string Narrow(const std::wstring& w);
// The cells of one grid column, top to bottom.
std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column);
// n_billcount/n_nobillcount/f_sumprice/f_nosumprice of a customer row, as SQLite writes them.
std::wstring CustomerTotals(const pages::testing::DbCopy& db, long long id);

// Brings the window to the front, lets it paint, copies it from the screen and
// saves it as docs/screens/<fileName> in the source tree.
bool SaveScreen(HWND window, const std::wstring& fileName);

}  // namespace tavrin::orders::testing
