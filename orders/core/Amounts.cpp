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

// Deposit and payment as their boxes hold them (`boxes`); one the save would
// refuse counts 0 here, and the save says why.
Amounts WithTotal(double total, std::wstring_view deposit, std::wstring_view paid, const NumberFormat& boxes) {
    Amounts a;
    a.sum = total;
    a.receivable =
        core::RoundValue(total - core::ReadAmount(deposit, boxes).value - core::ReadAmount(paid, boxes).value, 2);
    a.sumText = GeneralNumberText(a.sum);
    a.receivableText = GeneralNumberText(a.receivable);
    return a;
}

}  // namespace

Amounts RecalcAmounts(std::wstring_view price, std::wstring_view count, std::wstring_view deposit,
                      std::wstring_view paid, const NumberFormat& countFormat) {
    // A count or a price the save would refuse counts 0 here; the save says why.
    const NumberFormat boxes = core::AmountBoxFormat(countFormat);
    const double p = core::ReadAmount(price, boxes).value;
    const double n = core::ReadCount(count, countFormat).value;
    // Derived money is kept in cents; the typed amounts stay as typed.
    return WithTotal(core::RoundValue(n * p, 2), deposit, paid, boxes);
}

Amounts RecalcReceivable(std::wstring_view total, std::wstring_view deposit, std::wstring_view paid,
                         const NumberFormat& countFormat) {
    return WithTotal(core::ParseDouble(total), deposit, paid, core::AmountBoxFormat(countFormat));
}

}  // namespace tavrin::orders
