#pragma once
// Orders' shares of their customers' totals as the order rows store them
// (tbill: s_corp, n_ynfinish, f_sumprice, f_recepay), read alike where orders
// are saved or deleted and where a customer is added under a name that
// orders already carry.
#include <windows.h>

#include <optional>
#include <string>

#include "core/CustomerTotals.h"
#include "platform/datalib/db.h"

namespace tavrin::core {

// The share of the order row the recordset stands on: unsettled while its
// n_ynfinish is 0, its f_sumprice and its f_recepay.
Share ShareOfOrderRow(IDataRecordset* rs);

// The totals of a customer named `name` when the share of every order that
// names it (tbill.s_corp, the exact text) was added to it, and nothing else:
// all 0 when none does. Nothing when the orders cannot be read (`hr`), or
// when the totals after all of them would lie outside their range (a count
// beyond 32 bits, a sum beyond core::kMaxAmount: `refusal`).
std::optional<CustomerTotals> TotalsOfOrders(IDataConnection* conn, const std::wstring& name, HRESULT& hr,
                                             std::wstring* refusal);

}  // namespace tavrin::core
