#include "orders/core/Amounts.h"

#include <cmath>
#include <cstdio>

namespace tavrin::orders {

std::wstring GeneralNumberText(double value, wchar_t decimal) {
    if (value == 0 || !std::isfinite(value)) return L"0";  // -0 included
    wchar_t buf[48];
    std::swprintf(buf, 48, L"%.15g", value);
    std::wstring text(buf);
    for (wchar_t& c : text) {
        if (c == L'e') c = L'E';
        else if (c == L'.') c = decimal;
    }
    return text;
}

Amounts RecalcAmounts(std::wstring_view price, std::wstring_view count, std::wstring_view deposit,
                      std::wstring_view paid, const NumberFormat& countFormat) {
    Amounts a;
    // A count or an amount the save would refuse counts 0 here; the save says why.
    const NumberFormat boxes = core::AmountBoxFormat(countFormat);
    const double p = core::ReadAmount(price, boxes).value;
    const double n = core::ReadCount(count, countFormat).value;
    const double d = core::ReadAmount(deposit, boxes).value;
    const double g = core::ReadAmount(paid, boxes).value;
    // Derived money is kept in cents; the typed amounts stay as typed.
    a.sum = core::RoundValue(n * p, 2);
    a.receivable = core::RoundValue(n * p - d - g, 2);
    a.sumText = GeneralNumberText(a.sum);
    a.receivableText = GeneralNumberText(a.receivable);
    return a;
}

}  // namespace tavrin::orders
