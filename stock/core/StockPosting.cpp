#include "stock/core/StockPosting.h"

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

}  // namespace tavrin::stock
