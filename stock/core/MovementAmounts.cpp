#include "stock/core/MovementAmounts.h"

#include <cmath>
#include <cstdio>

#include "common/text/Trim.h"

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

std::wstring ReceiptAmountText(std::wstring_view priceText, std::wstring_view countText,
                               const core::NumberFormat& countFormat) {
    const double price = core::NumericValue(priceText).value_or(0.0);
    return MoneyText(static_cast<double>(core::ReadCount(countText, countFormat).value) * price);
}

std::optional<std::wstring> IssueAmountText(std::wstring_view unitPriceText, std::wstring_view countText,
                                            const core::NumberFormat& countFormat) {
    const core::CountReading count = core::ReadCount(countText, countFormat);
    if (!count.whole() || text::Trim(countText, text::kNumberBlanks).empty()) return std::nullopt;
    const double price = core::NumericValue(unitPriceText).value_or(0.0);
    return MoneyText(static_cast<double>(count.value) * price);
}

}  // namespace tavrin::stock
