#pragma once
// What the order tests share: a customer's running totals.
#include <string>
#include <vector>

#include "core/testing/WindowTesting.h"

namespace tavrin::orders::testing {

// n_billcount/n_nobillcount/f_sumprice/f_nosumprice of a customer row, as SQLite writes them.
std::wstring CustomerTotals(const wintest::DbCopy& db, long long id);

}  // namespace tavrin::orders::testing
