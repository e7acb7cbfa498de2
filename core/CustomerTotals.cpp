#include "core/CustomerTotals.h"

#include <cmath>
#include <limits>

#include "core/Numbers.h"

namespace tavrin::core {
namespace {

// Sums are added in whole cents, in a width no run of steps can overflow, so
// that a share added and taken again leaves exactly what was there.
using Cents = __int128;

// An amount in cents, half up as RoundValue rounds it; nothing for one no
// 64-bit count of cents holds (never a stored amount within the range).
std::optional<Cents> ToCents(double value) {
    const double cents = std::floor(value * 100 + 0.5);
    if (!(std::fabs(cents) < 9.0e18)) return std::nullopt;  // NaN too
    return static_cast<Cents>(static_cast<int64_t>(cents));
}

double FromCents(Cents cents) { return static_cast<double>(static_cast<int64_t>(cents)) / 100; }

// Within the amounts' range; or beyond it, but no farther from 0 than where it started.
bool Allowed(Cents after, Cents before) {
    const Cents bound = static_cast<Cents>(std::llround(kMaxAmount * 100));
    const auto magnitude = [](Cents c) { return c < 0 ? -c : c; };
    return magnitude(after) <= bound || magnitude(after) <= magnitude(before);
}

}  // namespace

std::optional<CustomerTotals> ApplyChange(CustomerTotals t, const CustomerChange& change, std::wstring* refusal) {
    auto refuse = [&](const std::wstring& what) -> std::optional<CustomerTotals> {
        if (refusal) *refusal = L"客户「" + change.name + L"」的" + what + L", 未保存.";
        return std::nullopt;
    };
    const std::wstring sumWord = L"「∑￥总价」合计", noSumWord = L"「￥应收款」合计";
    const std::optional<Cents> sum0 = ToCents(t.sum), noSum0 = ToCents(t.noSum);
    if (!sum0) return refuse(sumWord + AmountRangeText());
    if (!noSum0) return refuse(noSumWord + AmountRangeText());
    Cents sum = *sum0, noSum = *noSum0;
    for (const ShareStep& s : change.steps) {
        t.billCount += s.sign;
        if (s.share.unsettled) t.noBillCount += s.sign;
        const std::optional<Cents> total = ToCents(s.share.total), receivable = ToCents(s.share.receivable);
        if (!total) return refuse(sumWord + AmountRangeText());
        if (!receivable) return refuse(noSumWord + AmountRangeText());
        sum += s.sign * *total;
        noSum += s.sign * *receivable;
    }
    auto fits = [](int64_t n) {
        return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
    };
    if (!fits(t.billCount) || !fits(t.noBillCount)) return refuse(L"订单数超出范围");
    if (!Allowed(sum, *sum0)) return refuse(sumWord + L"将" + AmountRangeText());
    if (!Allowed(noSum, *noSum0)) return refuse(noSumWord + L"将" + AmountRangeText());
    t.sum = FromCents(sum);
    t.noSum = FromCents(noSum);
    return t;
}

}  // namespace tavrin::core
