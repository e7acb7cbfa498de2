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
                      std::wstring_view paid, const NumberFormat& fmt) {
    Amounts a;
    const double p = core::ParseDouble(price, fmt);
    const double n = core::ParseCount(count, false, fmt);  // beyond 32 bits: 0
    const double d = core::ParseDouble(deposit, fmt);
    const double g = core::ParseDouble(paid, fmt);
    // Derived money is kept in cents; the typed amounts stay as typed.
    a.sum = core::RoundValue(n * p, 2);
    a.receivable = core::RoundValue(n * p - d - g, 2);
    a.sumText = GeneralNumberText(a.sum, fmt.decimal);
    a.receivableText = GeneralNumberText(a.receivable, fmt.decimal);
    return a;
}

}  // namespace tavrin::orders
