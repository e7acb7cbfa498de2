#include "orders/core/Amounts.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tavrin::orders {

Count ParseCount32(std::wstring_view text, const NumberFormat& fmt) {
    Count c;
    auto v = app::NumericValue(text, fmt);
    if (!v) return c;
    const double r = std::nearbyint(*v);  // the default rounding: to nearest, halves to even
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
        c.outOfRange = true;
        return c;
    }
    c.value = static_cast<int32_t>(r);
    return c;
}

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
    const double p = app::ParseDouble(price, fmt);
    const double n = ParseCount32(count, fmt).value;
    const double d = app::ParseDouble(deposit, fmt);
    const double g = app::ParseDouble(paid, fmt);
    a.sum = n * p;
    a.receivable = n * p - d - g;
    a.sumText = GeneralNumberText(a.sum, fmt.decimal);
    a.receivableText = GeneralNumberText(a.receivable, fmt.decimal);
    return a;
}

}  // namespace tavrin::orders
