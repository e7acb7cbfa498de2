#pragma once
// The amounts the movement editor shows while the user types: a receipt's
// amount follows its price and count, an issue's amount follows its count and
// the material's average price. Amounts are computed in double and shown as
// money (up to two decimals, no trailing zeros): 12345 x 9.99 shows
// 123326.55, 10 x 2.5 shows 25.
#include <optional>
#include <string>
#include <string_view>

#include "core/Numbers.h"

namespace tavrin::stock {

// A value rounded half up to cents, as text without trailing zeros ("25",
// "2.5", "123326.55", "-10"); never "-0".
std::wstring MoneyText(double value);

// The receipt page: price x count; a price that is not a number, or a count
// the save would refuse (core::ReadCount with `countFormat`, the user's
// region in the editor), counts as 0. Prices are read as the boxes store them.
std::wstring ReceiptAmountText(std::wstring_view priceText, std::wstring_view countText,
                               const core::NumberFormat& countFormat = {});
// The issue page: unit price x count, or nothing (the amount stays as it is)
// while the count is empty or one the save would refuse.
std::optional<std::wstring> IssueAmountText(std::wstring_view unitPriceText, std::wstring_view countText,
                                            const core::NumberFormat& countFormat = {});

}  // namespace tavrin::stock
