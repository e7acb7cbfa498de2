#include "core/OrderShares.h"

#include "core/Connection.h"

namespace tavrin::core {

Share ShareOfOrderRow(IDataRecordset* rs) {
    return {db::GetInt(rs, L"n_ynfinish") == 0, db::GetReal(rs, L"f_sumprice"), db::GetReal(rs, L"f_recepay")};
}

std::optional<CustomerTotals> TotalsOfOrders(IDataConnection* conn, const std::wstring& name, HRESULT& hr,
                                             std::wstring* refusal) {
    auto rs = db::NewRecordset(Builder().Get());
    hr = rs ? db::Open(rs.Get(), L"select n_ynfinish, f_sumprice, f_recepay from tbill where s_corp=? order by id1", conn,
                       {name}, true)
            : E_POINTER;
    if (FAILED(hr)) return std::nullopt;
    // Every order as its save would have added it, had the customer been
    // there; judged where all of them end, not at a sum on the way.
    CustomerChange all{name, {}};
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) all.steps.push_back({+1, ShareOfOrderRow(rs.Get())});
    return ApplyChange(CustomerTotals{}, all, refusal);
}

}  // namespace tavrin::core
