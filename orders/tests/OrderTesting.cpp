#include "orders/tests/OrderTesting.h"

namespace tavrin::orders::testing {

std::wstring CustomerTotals(const wintest::DbCopy& db, long long id) {
    return db.Text(L"select n_billcount || '/' || n_nobillcount || '/' || f_sumprice || '/' || f_nosumprice from tcustom "
                   L"where id1=?",
                   {id});
}

}  // namespace tavrin::orders::testing
