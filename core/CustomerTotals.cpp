#include "core/CustomerTotals.h"

#include <limits>

#include "core/Numbers.h"

namespace tavrin::core {

std::optional<CustomerTotals> ApplyChange(CustomerTotals t, const CustomerChange& change, std::wstring* refusal) {
    for (const ShareStep& s : change.steps) {
        t.billCount += s.sign;
        if (s.share.unsettled) t.noBillCount += s.sign;
        if (s.sign > 0) {
            t.sum += s.share.total;
            t.noSum += s.share.receivable;
        } else {
            t.sum -= s.share.total;
            t.noSum -= s.share.receivable;
        }
    }
    // Kept in cents, so that shares added and taken again leave no binary tail.
    t.sum = RoundValue(t.sum, 2);
    t.noSum = RoundValue(t.noSum, 2);
    auto fits = [](int64_t n) {
        return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
    };
    if (!fits(t.billCount) || !fits(t.noBillCount)) {
        if (refusal) *refusal = L"客户「" + change.name + L"」的订单数超出范围, 未保存.";
        return std::nullopt;
    }
    return t;
}

}  // namespace tavrin::core
