#include "stock/core/MovementAmounts.h"

#include <cmath>
#include <cstdio>

namespace tavrin::stock {

std::wstring MoneyText(double value) {
    if (!std::isfinite(value)) return L"0";
    const double cents = core::RoundValue(value, 2);
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.2f", cents);
    std::wstring s = buf;
    // %.2f of a value that is already whole cents gives exactly its cents.
    while (!s.empty() && s.back() == L'0') s.pop_back();
    if (!s.empty() && s.back() == L'.') s.pop_back();
    if (s == L"-0") s = L"0";
    return s;
}

std::wstring MovementAmountText(std::wstring_view priceText, std::wstring_view countText,
                                const core::NumberFormat& countFormat) {
    // A price the save would refuse counts 0 here, as a refused count does.
    const double price = core::ReadAmount(priceText, core::AmountBoxFormat(countFormat)).value;
    return MoneyText(static_cast<double>(core::ReadCount(countText, countFormat).value) * price);
}

}  // namespace tavrin::stock
