#include "stock/core/StockPosting.h"

#include <algorithm>

#include "core/Numbers.h"

namespace tavrin::stock {
namespace {

bool InRange(int64_t v) { return v >= kCountMin && v <= kCountMax; }

int Sign(MovementType t) { return t == MovementType::Receipt ? 1 : -1; }

Posted Refused(const StockFigures& before, StockCheck why) { return {why, before}; }

// The new figures once the movements' counts are known to fit 32 bits (so
// that a stock plus or minus two of them cannot overflow 64 bits).
Posted Moved(const StockFigures& before, int64_t stockDelta, double valueAfter) {
    if (!InRange(before.stock)) return Refused(before, StockCheck::StockOutOfRange);
    const int64_t stock = before.stock + stockDelta;
    if (!InRange(stock)) return Refused(before, StockCheck::StockOutOfRange);
    // The value is money: kept in cents, so receipts issued again leave no binary tail.
    const double value = core::RoundValue(valueAfter, 2);
    if (!core::AmountInRange(value)) return Refused(before, StockCheck::ValueOutOfRange);
    return {StockCheck::Ok, {stock, value, AveragePrice(value, stock)}};
}

}  // namespace

MovementType TypeOfStored(int64_t nType) { return nType == 1 ? MovementType::Receipt : MovementType::Issue; }

double AveragePrice(double value, int64_t stock) {
    const double divisor = stock == 0 ? 1.0 : static_cast<double>(stock);
    return core::RoundValue(value / divisor, 2);
}

Posted PostMovement(const StockFigures& before, const MovementEffect& m) {
    if (!InRange(m.count)) return Refused(before, StockCheck::CountOutOfRange);
    const int s = Sign(m.type);
    return Moved(before, s * m.count, before.value + s * m.amount);
}

Posted ReverseMovement(const StockFigures& before, const MovementEffect& m) {
    if (!InRange(m.count)) return Refused(before, StockCheck::CountOutOfRange);
    const int s = Sign(m.type);
    return Moved(before, -s * m.count, before.value - s * m.amount);
}

Posted RepostMovement(const StockFigures& before, const MovementEffect& old, const MovementEffect& now) {
    if (!InRange(old.count) || !InRange(now.count)) return Refused(before, StockCheck::CountOutOfRange);
    const int so = Sign(old.type), sn = Sign(now.type);
    return Moved(before, -so * old.count + sn * now.count, before.value - so * old.amount + sn * now.amount);
}

StockFigures RecomputeFigures(const std::vector<MovementEffect>& movements) {
    int64_t stock = 0;
    double value = 0;
    for (const MovementEffect& m : movements) {
        const int s = Sign(m.type);
        stock += s * m.count;
        value = core::RoundValue(value + s * m.amount, 2);  // as each posting keeps it
    }
    return {stock, value, AveragePrice(value, stock)};
}

Posted FiguresOfAll(const std::vector<MovementEffect>& movements) {
    for (const MovementEffect& m : movements)
        if (!InRange(m.count)) return {StockCheck::CountOutOfRange, {}};
    // Counts of 32 bits summed in 64: no overflow before the end is judged.
    const StockFigures f = RecomputeFigures(movements);
    if (!InRange(f.stock)) return {StockCheck::StockOutOfRange, f};
    if (!core::AmountInRange(f.value)) return {StockCheck::ValueOutOfRange, f};
    return {StockCheck::Ok, f};
}

namespace {

// The amount `extra` more units (fewer when negative) of the material take,
// priced at its average; for a material whose stock and value are positive
// it is held so that the value left keeps the sign of the stock left.
double ExtraAmount(int64_t extra, const StockFigures* material, double ownPrice) {
    if (!material) return static_cast<double>(extra) * ownPrice;
    const double amount = static_cast<double>(extra) * material->price;
    const StockFigures& m = *material;
    if (extra <= 0 || m.stock <= 0 || m.value < 0) return amount;
    if (extra == m.stock) return m.value;
    return extra < m.stock ? std::min(amount, m.value) : std::max(amount, m.value);
}

}  // namespace

IssuePricing EditedIssue(const StoredIssue& s, int64_t count, const StockFigures* material) {
    if (count == s.count) return {s.price, s.amount};
    const double own = s.count != 0 ? s.amount / static_cast<double>(s.count) : s.price;
    double amount = 0;
    if (s.count > 0 && count >= 0 && count < s.count) {
        // Given back at the issue's own price: the same share of its amount.
        amount = s.amount * static_cast<double>(count) / static_cast<double>(s.count);
    } else if (s.count > 0 && count < 0) {
        // All of it given back, and what lies below none priced as any change.
        amount = ExtraAmount(count, material, own);
    } else {
        amount = s.amount + ExtraAmount(count - s.count, material, own);
    }
    amount = core::RoundValue(amount, 2);
    const double price = count != 0 ? core::RoundValue(amount / static_cast<double>(count), 2) : s.price;
    return {price, amount};
}

}  // namespace tavrin::stock
