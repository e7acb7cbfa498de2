#pragma once
// The database side of the order editor: the order number peeked from and
// claimed against the counter tAutoId "tBill", a new or an edited order
// written with its child rows and its customer's totals, an order loaded
// back, and orders deleted with their rows and shares. Every save and every
// delete is one transaction: all of it is written, or nothing.
//
// These take the editor's values, not the window, so tests and the benchmark
// run them as the editor does:
//
//   BillValues v = ...;                       // what the five pages hold
//   core::StoreResult r = SaveNewBill(conn, v, L"admin");
//   if (!r.ok()) show(r.error);               // nothing was written
//   else handBack(r.billNo);                  // the number the order got
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/StoreResult.h"
#include "orders/core/OrderValues.h"
#include "orders/core/SavePlan.h"
#include "platform/datalib/db.h"

namespace tavrin::orders {

// The number a new order shows, not claimed: the counter's value, or one past
// the largest stored number when the counter is missing, lies below it or lies
// outside 1 to 2,147,483,647 (NextBillNo). A missing counter row is made with
// that number (the one write a new editor makes); a counter row out of range
// is put right by the next save.
std::optional<int64_t> PeekNextBillNo(IDataConnection* conn, std::wstring* error = nullptr);

// A new order: the number is claimed inside the transaction, as PeekNextBillNo
// finds it (the number peeked when the editor opened, unless another copy of
// the program took it meanwhile), the order row, the counter, the binding, cutting, printing
// and product rows, and the order's share added to its customer's totals.
// The result's billNo is the number the order got, its `unposted` 1 when no
// customer has the order's customer name (the order is saved, no totals
// move). Counts are read with the marks of `countFormat` (PlanSave).
core::StoreResult SaveNewBill(IDataConnection* conn, const BillValues& values, const std::wstring& user,
                              const NumberFormat& countFormat = {});

// An edited order, the row whose id1 is values.recordId: the customer totals
// move from that row's share as stored to the edited one, the row is rewritten
// and the child rows of its number replaced. An order that no longer exists is
// refused; so is an order whose number another order holds, when child rows of
// that number exist or would be written (whose they are cannot be told).
// With no child rows on either side such an order's own row is still saved.
// `unposted` is 1 when no customer has the customer name now given.
core::StoreResult SaveEditedBill(IDataConnection* conn, const BillValues& values, const std::wstring& user,
                                 const NumberFormat& countFormat = {});

// The order whose id1 is `id`, with its child rows (grid rows carry their id1
// last); false when there is none. An error text is set only when the
// database could not be read. When another order holds the same number and
// child rows of it exist, they are left out and `notice` says why.
bool LoadBill(IDataConnection* conn, int64_t id, BillValues& values, std::wstring* error = nullptr,
              std::wstring* notice = nullptr);

// Deletes the orders whose id1 is listed, the cutting, printing, binding and
// product rows of their numbers and of the listed numbers (rows of an order
// already gone go too), and takes each deleted order's share, as stored, from
// its customer. A number an order outside the list still holds is refused
// when child rows of it exist (they may be either order's), and nothing is
// deleted. In a transaction of its own. The result's `deleted` counts the orders.
core::StoreResult DeleteBills(IDataConnection* conn, const std::vector<int64_t>& ids,
                              const std::vector<std::wstring>& billNos);
// The same inside a transaction the caller holds (a list page's delete): on a
// failure the error is the bare reason and the caller rolls everything back.
core::StoreResult DeleteBillsIn(IDataConnection* conn, const std::vector<int64_t>& ids,
                                const std::vector<std::wstring>& billNos);

// The paper dictionaries of tset ("PaperType", "PaperColor"):
// the first row's value split at "/", empty pieces kept; none for an empty
// or missing value.
std::vector<std::wstring> PaperItems(IDataConnection* conn, const std::wstring& keyword);

}  // namespace tavrin::orders
