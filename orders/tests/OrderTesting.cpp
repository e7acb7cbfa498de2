#include "orders/tests/OrderTesting.h"

namespace tavrin::orders::testing {

std::wstring CustomerTotals(const wintest::DbCopy& db, long long id) {
    return db.Text(L"select n_billcount || '/' || n_nobillcount || '/' || f_sumprice || '/' || f_nosumprice from tcustom "
                   L"where id1=?",
                   {id});
}

std::wstring TableRows(const wintest::DbCopy& db, const std::wstring& table, long long id) {
    const std::wstring row =
        db.Text(L"select group_concat('quote(' || name || ')', ' || ''|'' || ') from pragma_table_info(?)", {table});
    return db.Text(L"select group_concat(r, ';') from (select " + row + L" as r from " + table +
                   (id ? L" where id1=" + std::to_wstring(id) : std::wstring()) + L" order by id1)");
}

}  // namespace tavrin::orders::testing
