#pragma once
// The amounts the movement editor shows while the user types: a receipt's
// amount follows its price and count, an issue's amount follows its count and
// the material's average price, so that what is saved is what is shown. Amounts are computed in double and shown as
// money (up to two decimals, no trailing zeros): 12345 x 9.99 shows
// 123326.55, 10 x 2.5 shows 25.
#include <string>
#include <string_view>

#include "core/Numbers.h"

namespace tavrin::stock {

// A value rounded half up to cents, as text without trailing zeros ("25",
// "2.5", "123326.55", "-10"); never "-0".
std::wstring MoneyText(double value);

// The amount either page shows beside its count: unit price x count (the
// receipt's price box, or the material's average price on the issue page).
// A price that is not a number counts as 0, and so does a count the save
// would refuse (core::ReadCount with `countFormat`, the user's region in the
// editor); an empty count is 0, as the save stores it. Prices are read as the
// boxes store them.
std::wstring MovementAmountText(std::wstring_view priceText, std::wstring_view countText,
                                const core::NumberFormat& countFormat = {});

}  // namespace tavrin::stock
