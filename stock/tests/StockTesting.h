#pragma once
// Rows the material and movement window tests put straight into their copy of
// the database.
#include <string>

#include "core/testing/WindowTesting.h"

namespace tavrin::stock::testing {

// A material with its figures; the price follows the rule (value / stock, a
// stock of 0 dividing by 1, half up to cents). Returns its id1.
long long AddMaterial(wintest::DbCopy& db, const std::wstring& name, const std::wstring& type, long long stock,
                      double value, const std::wstring& memo);
// A movement row as the editor would have saved it (type 1 receipt, 0 issue).
long long AddMovement(wintest::DbCopy& db, const std::wstring& billNo, const std::wstring& name, int type, double price,
                      long long count, double amount, const std::wstring& supplier, const std::wstring& man,
                      const std::wstring& date);

}  // namespace tavrin::stock::testing
