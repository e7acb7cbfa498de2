#pragma once
// The order header's arithmetic: the total recomputed from the price and the
// count, the receivable from the total and the other two amount boxes (the count a 32-bit whole number), and the
// general decimal text the boxes show.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Numbers.h"

namespace tavrin::orders {

using core::NumberFormat;

// The number as a general decimal text: at most 15 significant digits, no
// grouping, no trailing zeros ("4.5", "10", "0.1", "1E+15").
std::wstring GeneralNumberText(double value, wchar_t decimal = L'.');

// What the total and receivable boxes show for the four amount boxes: count x
// price, and count x price - deposit - paid, both in cents. The amounts are
// read as the boxes store them ("." the point); the count as typed, with the
// marks of `countFormat` (core::ReadCount). A text that is not a number, or a
// count the save would refuse, counts as 0.
struct Amounts {
    double sum = 0, receivable = 0;
    std::wstring sumText, receivableText;
};
Amounts RecalcAmounts(std::wstring_view price, std::wstring_view count, std::wstring_view deposit,
                      std::wstring_view paid, const NumberFormat& countFormat = {});

// The same when only the deposit or the payment changed: the total stays what
// its box shows (an order stored with a total other than count x price, a
// discount an earlier version let be typed, keeps it), and the receivable is
// that total - deposit - paid, in cents (deposit and payment read as their
// boxes hold them under the region of `countFormat`).
Amounts RecalcReceivable(std::wstring_view total, std::wstring_view deposit, std::wstring_view paid,
                         const NumberFormat& countFormat = {});

}  // namespace tavrin::orders
