/*
 * Test helpers that insert a tstuff or tcost row directly through the DbCopy's connection,
 * skipping the store's checks and posting, and return the new id1.
 */
#include "stock/tests/StockTesting.h"

#include <cmath>

namespace tavrin::stock::testing {

using wintest::DbCopy;

long long AddMaterial(DbCopy& db, const std::wstring& name, const std::wstring& type, long long stock, double value,
                      const std::wstring& memo) {
    // For value 10 and stock 3: 10 / 3 × 100 + 0.5 = 333.83, floored to 333, so the price is 3.33.
    // A stock of 0 makes the value itself the price.
    const double price = std::floor(value / (stock == 0 ? 1.0 : static_cast<double>(stock)) * 100 + 0.5) / 100;
    db::Execute(db.conn(),
                L"insert into tstuff (s_name, s_type, f_price, n_stock, f_sumprice, s_memo, s_adder, s_addtime) "
                L"values (?, ?, ?, ?, ?, ?, 'admin', '2024-05-01 08:00:00')",
                {name, type, price, stock, value, memo});
    return db::LastInsertId(db.conn());
}

long long AddMovement(DbCopy& db, const std::wstring& billNo, const std::wstring& name, int type, double price,
                      long long count, double amount, const std::wstring& supplier, const std::wstring& man,
                      const std::wstring& date) {
    // Every row gets a supplier, an empty memo, creator admin, and its date at 09:00:00 as the
    // creation time.
    db::Execute(db.conn(),
                L"insert into tcost (s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_supplier, s_man, "
                L"s_date, s_memo, s_adder, s_addtime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '', 'admin', ?)",
                {billNo, name, static_cast<long>(type), price, count, amount, supplier, man, date,
                 date + L" 09:00:00"});
    return db::LastInsertId(db.conn());
}

}  // namespace tavrin::stock::testing
