#pragma once
// What saving an order writes, decided without a database: the order row's
// columns, which child rows are kept (binding only with 撞 filled, product
// only with a size, grid rows only with a paper), the order's share of its
// customer's totals and how the customers' totals move on a new order, an
// edit and a delete. Every count is read as a whole 32-bit number before
// anything is written (core::ReadCount): one that is not refuses the save. The
// store (BillStore) carries the plan out in one transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CustomerTotals.h"
#include "core/Sql.h"
#include "orders/core/Amounts.h"
#include "orders/core/OrderValues.h"

namespace tavrin::orders {

using sql::BoundValue;

struct ColumnValue {
    std::wstring_view column;
    BoundValue value;
    bool operator==(const ColumnValue&) const = default;
};
using RowValues = std::vector<ColumnValue>;

// An order's share of its customer's totals, and the steps and totals it
// moves (core/CustomerTotals.h: the customer editor starts a new customer
// from the same shares).
using core::ApplyChange;
using core::CustomerChange;
using core::CustomerTotals;
using core::Share;
using core::ShareStep;

struct SavePlan {
    // Not empty: a value cannot be stored as typed and nothing may be written.
    std::wstring refusal;
    // tbill from s_corp to s_memo, in the table's order; the store adds the
    // number and the creator and updater columns.
    RowValues header;
    // The customer name as stored and counted (CustomerName).
    std::wstring corp;
    // Child rows without s_billno, which the store adds.
    std::optional<RowValues> bind;
    std::optional<RowValues> product;
    std::vector<RowValues> cuts;
    std::vector<RowValues> prints;
    Share share;
};
// The customer name an order stores and is counted under: the typed name as
// the customer editor takes a name, without the blanks around it, so that
// "丙公司C " is the customer 丙公司C.
std::wstring CustomerName(const BillHeader& header);

// The typed amounts (单价, 订金, 付款) are read as their boxes hold them
// (core::ReadAmount: "." the decimal point, the region's group mark) and one
// that is no number refuses the save; an amount outside core::kMaxAmount
// refuses it too, naming its box; counts as the user typed them, with the
// marks of `countFormat` (the user's region, core::UserNumberFormat, where
// the editor saves).
SavePlan PlanSave(const BillValues& values, const NumberFormat& countFormat = {});

// Where a grid cell stands, for a message: its page, its row counted from 1
// and its column's caption ("裁纸第 3 行「数量(大张)」").
enum class OrderGrid { Cut, Print };
std::wstring CellPlace(OrderGrid grid, size_t row, size_t column);

// One change per customer name, in the order the names first appear.
std::vector<CustomerChange> ChangesForNew(const std::wstring& corp, const Share& share);
// The stored order's share leaves its customer, the edited order's share goes
// to the customer now named (the same row when the name did not change).
std::vector<CustomerChange> ChangesForEdit(const std::wstring& storedCorp, const Share& stored,
                                           const std::wstring& corp, const Share& edited);
struct StoredShare {
    std::wstring corp;
    Share share;
};
std::vector<CustomerChange> ChangesForDelete(const std::vector<StoredShare>& deleted);

// The last order number handed out; the counter then holds the one after it,
// the largest 32-bit number.
inline constexpr int64_t kLastBillNo = 2147483646;

// The number the next new order takes: the counter's value, or one past the
// largest number a stored order has when the counter is missing (a restored or
// hand-edited file), lies at or below it, or lies outside 1 to 2,147,483,647
// (no number was ever handed out from there), so no number is given out twice
// and a counter beyond the range does not stop the numbering. Only stored
// numbers from 0 to kLastBillNo count as the largest: a number beyond them can
// never be given out again, and one past it would leave the range.
int64_t NextBillNo(std::optional<int64_t> counter, std::optional<int64_t> largestStored);

// The number a new order takes from the counter's stored value and the value
// the counter keeps afterwards. The counter is never advanced past the
// 32-bit range: the last number handed out is kLastBillNo.
struct NumberClaim {
    int32_t number = 0;
    int32_t next = 0;
    std::wstring refusal;
};
NumberClaim ClaimBillNo(int64_t stored);
// Order numbers are plain decimal digits ("1", "27").
bool IsBillNoText(std::wstring_view text);

// The list page's settled mark: "√" when n_ynfinish is not 0, else "×".
std::wstring SettledMark(int64_t ynfinish);

}  // namespace tavrin::orders
