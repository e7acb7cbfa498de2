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

namespace {

Amounts WithTotal(double total, std::wstring_view deposit, std::wstring_view paid) {
    Amounts a;
    a.sum = total;
    a.receivable = core::RoundValue(total - core::ParseDouble(deposit) - core::ParseDouble(paid), 2);
    a.sumText = GeneralNumberText(a.sum);
    a.receivableText = GeneralNumberText(a.receivable);
    return a;
}

}  // namespace

Amounts RecalcAmounts(std::wstring_view price, std::wstring_view count, std::wstring_view deposit,
                      std::wstring_view paid, const NumberFormat& countFormat) {
    const double p = core::ParseDouble(price);
    // A count the save would refuse counts 0 here; the save says why.
    const double n = core::ReadCount(count, countFormat).value;
    // Derived money is kept in cents; the typed amounts stay as typed.
    return WithTotal(core::RoundValue(n * p, 2), deposit, paid);
}

Amounts RecalcReceivable(std::wstring_view total, std::wstring_view deposit, std::wstring_view paid) {
    return WithTotal(core::ParseDouble(total), deposit, paid);
}

}  // namespace tavrin::orders
