#pragma once
// What the order tests share: a customer's running totals.
#include <string>
#include <vector>

#include "core/testing/WindowTesting.h"

namespace tavrin::orders::testing {

// n_billcount/n_nobillcount/f_sumprice/f_nosumprice of a customer row, as SQLite writes them.
std::wstring CustomerTotals(const wintest::DbCopy& db, long long id);
// Every row of a table (or the one whose id1 is `id`), every column quoted as
// SQLite keeps it, in id1 order: equal texts mean byte-identical rows.
std::wstring TableRows(const wintest::DbCopy& db, const std::wstring& table, long long id = 0);

}  // namespace tavrin::orders::testing
