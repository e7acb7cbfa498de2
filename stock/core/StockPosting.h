#pragma once
// How receipts and issues move a material's stock, stock value and average
// unit price. A receipt adds its count and amount, an issue takes them away;
// editing a saved movement takes the old one off and puts the new one on;
// deleting one takes it off. After every step the value is rounded half up to
// cents and the price is the value divided by the stock (a stock of 0 divides
// by 1), rounded half up to cents.
//
// Counts and stock are whole numbers of 32 bits: a paper stock of tens of
// thousands of sheets is ordinary, and a count or stock beyond 32 bits is
// refused before anything is written. The value stays within the range where
// every cent is exact (core::kMaxAmount) the same way.
#include <cstdint>
#include <vector>

namespace tavrin::stock {

inline constexpr int64_t kCountMin = INT32_MIN;
inline constexpr int64_t kCountMax = INT32_MAX;

// The stored n_type: 1 receipt, anything else an issue.
enum class MovementType : int32_t { Issue = 0, Receipt = 1 };
MovementType TypeOfStored(int64_t nType);

// What one movement does to the stock of its material.
struct MovementEffect {
    MovementType type = MovementType::Receipt;
    int64_t count = 0;
    double amount = 0;
};

// n_stock, f_sumprice and f_price of a material row.
struct StockFigures {
    int64_t stock = 0;
    double value = 0;
    double price = 0;
};

// The average unit price of a stock: value / stock rounded half up to two
// decimals; a stock of 0 counts as one, a negative stock is used as it is.
double AveragePrice(double value, int64_t stock);

enum class StockCheck {
    Ok,
    CountOutOfRange,  // a movement's count lies beyond 32 bits
    StockOutOfRange,  // the stock before or after lies beyond 32 bits
    ValueOutOfRange,  // the value after lies beyond the range of exact cents
};

struct Posted {
    StockCheck check = StockCheck::Ok;
    StockFigures figures;  // the new figures (the old ones when refused)
    bool ok() const { return check == StockCheck::Ok; }
};

// A new movement saved.
Posted PostMovement(const StockFigures& before, const MovementEffect& movement);
// A saved movement deleted.
Posted ReverseMovement(const StockFigures& before, const MovementEffect& movement);
// A saved movement rewritten: `old` taken off, `now` put on, one reprice.
Posted RepostMovement(const StockFigures& before, const MovementEffect& old, const MovementEffect& now);

// The figures a material has when every one of these movements, and nothing
// else, was posted onto a stock of 0 and value 0.
StockFigures RecomputeFigures(const std::vector<MovementEffect>& movements);

// The figures of a material made again under a name its movements carry:
// the sums of all of them, refused only where a count, or the stock or value
// they end at, lies out of range. A sum on the way, in the order of their ids,
// may pass it: an edit changes a record after later ones were saved.
Posted FiguresOfAll(const std::vector<MovementEffect>& movements);

// A saved issue whose count is edited. What it issues beyond its stored count
// is priced at the material's average at the edit; what it gives back goes
// back at the issue's own price (its amount over its count), so an issue
// priced before a cheaper receipt cannot take more than the stock is worth.
// An unchanged count keeps the stored price and amount. The price stored is
// the new amount over the new count, rounded half up to cents (the stored
// price for a count of 0). Where the extra takes the material's stock to 0 it
// takes its whole value, and the value never ends of the other sign than the
// stock for the rounding of the average. With no material the extra is
// priced at the issue's own price.
struct StoredIssue {
    int64_t count = 0;
    double price = 0;
    double amount = 0;
};
struct IssuePricing {
    double price = 0;
    double amount = 0;
};
IssuePricing EditedIssue(const StoredIssue& stored, int64_t count, const StockFigures* material);

}  // namespace tavrin::stock
