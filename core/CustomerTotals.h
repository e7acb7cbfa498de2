#pragma once
// A customer's running order totals (tcustom: n_billcount, n_nobillcount,
// f_sumprice, f_nosumprice) and an order's share of them: one order, one
// unsettled order while it is not settled, its total and its receivable.
// Orders name their customer by its name alone; saving, editing and deleting
// an order moves its share, and a customer added under a name that orders
// already carry starts from their shares, so that the totals stay the sums of
// the orders that name the customer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::core {

struct Share {
    bool unsettled = false;
    double total = 0;
    double receivable = 0;
    bool operator==(const Share&) const = default;
};

// Steps on one customer's totals, applied in order.
struct ShareStep {
    int sign = 1;  // +1 adds the share, -1 takes it away
    Share share;
    bool operator==(const ShareStep&) const = default;
};
struct CustomerChange {
    std::wstring name;  // tcustom.s_name, compared exactly
    std::vector<ShareStep> steps;
    bool operator==(const CustomerChange&) const = default;
};

// A customer row's four running totals.
struct CustomerTotals {
    int64_t billCount = 0;
    int64_t noBillCount = 0;
    double sum = 0;
    double noSum = 0;
    bool operator==(const CustomerTotals&) const = default;
};
// The totals after the change, the sums in cents. Nothing (and a reason) when
// a count would end outside the 32-bit range, or a sum would end outside the
// amounts' range (core::kMaxAmount) and farther from 0 than it started: the
// steps are added exactly, in whole cents, and only where they end is judged,
// so a sum that passes the range on the way (a customer's orders replayed
// oldest first) is no refusal, and a change that brings a sum from beyond
// the range towards it is none either.
std::optional<CustomerTotals> ApplyChange(CustomerTotals totals, const CustomerChange& change, std::wstring* refusal);

}  // namespace tavrin::core
