// The posting arithmetic and the editor's amounts, without a database.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stock/core/MovementAmounts.h"
#include "stock/core/StockPosting.h"

namespace {

using namespace tavrin::stock;

constexpr MovementType In = MovementType::Receipt;
constexpr MovementType Out = MovementType::Issue;

// The price as the rule states it, computed here without the code under test.
double Rule(double value, int64_t stock) {
    const double d = stock == 0 ? 1.0 : static_cast<double>(stock);
    return std::floor(value / d * 100 + 0.5) / 100;
}

TEST(StockPosting, AveragePriceDividesByOneForAnEmptyStockAndRoundsHalfUp) {
    struct Case {
        double value;
        int64_t stock;
        double price;
    } cases[] = {
        {25, 10, 2.5},       {0, 0, 0},          {5.125, 0, 5.13},  // stock 0: the value itself, rounded
        {30.49, 10, 3.05},   {-15.26, -5, 3.05}, {-23.25, -6, 3.88},  // negative stock used as it is
        {10, 3, 3.33},       {20, 3, 6.67},      {1, 40000, 0},
        {100, -4, -25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(AveragePrice(c.value, c.stock), c.price) << c.value << "/" << c.stock;
}

// Each step posts, edits or reverses one movement; the expected figures are
// the worked examples of the movement editor and the movement list.
TEST(StockPosting, StepsGiveTheWorkedFigures) {
    enum Op { New, Edit, Delete };
    struct Step {
        const char* what;
        StockFigures before;
        Op op;
        MovementEffect old, now;
        StockFigures after;
    } steps[] = {
        {"receipt of 10 at 2.5 onto nothing", {0, 0, 0}, New, {}, {In, 10, 25}, {10, 25, 2.5}},
        {"issue of the whole stock", {10, 25, 2.5}, New, {}, {Out, 10, 25}, {0, 0, 0}},
        {"issue of 4 from 10 worth 25", {10, 25, 2.5}, New, {}, {Out, 4, 10}, {6, 15, 2.5}},
        {"receipt edited from 10 to 12", {10, 25, 2.5}, Edit, {In, 10, 25}, {In, 12, 30}, {12, 30, 2.5}},
        {"issue edited from 4 to 3", {6, 15, 2.5}, Edit, {Out, 4, 10}, {Out, 3, 7.5}, {7, 17.5, 2.5}},
        {"receipt of 10 worth 50 deleted", {30, 150, 5}, Delete, {In, 10, 50}, {}, {20, 100, 5}},
        {"issue of 4 worth 20 deleted", {20, 100, 5}, Delete, {Out, 4, 20}, {}, {24, 120, 5}},
        {"the only receipt deleted", {10, 50, 5}, Delete, {In, 10, 50}, {}, {0, 0, 0}},
        {"an issue larger than the stock", {6, 15, 2.5}, New, {}, {Out, 10, 25}, {-4, -10, 2.5}},
        {"a paper stock past 16 bits", {30000, 1500, 0.05}, New, {}, {In, 40000, 2000}, {70000, 3500, 0.05}},
        {"stock 0 with a value left", {3, 10, 3.33}, New, {}, {Out, 3, 5}, {0, 5, 5}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Posted p = s.op == New ? PostMovement(s.before, s.now)
                 : s.op == Edit ? RepostMovement(s.before, s.old, s.now)
                                : ReverseMovement(s.before, s.old);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.figures.stock, s.after.stock);
        EXPECT_DOUBLE_EQ(p.figures.value, s.after.value);
        EXPECT_DOUBLE_EQ(p.figures.price, s.after.price);
        EXPECT_DOUBLE_EQ(p.figures.price, Rule(s.after.value, s.after.stock));
    }
}

TEST(StockPosting, PostingThenReversingEveryMovementAgreesWithARecomputation) {
    const std::vector<MovementEffect> all = {{In, 500, 1250.5}, {Out, 120, 300.12}, {In, 37, 99.9},
                                             {Out, 600, 1500},  {In, 70000, 3500},  {Out, 1, 0.01}};
    StockFigures f;
    std::vector<MovementEffect> so_far;
    for (const MovementEffect& m : all) {
        f = PostMovement(f, m).figures;
        so_far.push_back(m);
        const StockFigures r = RecomputeFigures(so_far);
        EXPECT_EQ(f.stock, r.stock);
        EXPECT_NEAR(f.value, r.value, 1e-9);
        EXPECT_DOUBLE_EQ(f.price, Rule(f.value, f.stock));
    }
    EXPECT_EQ(f.stock, 500 - 120 + 37 - 600 + 70000 - 1);
    for (auto it = all.rbegin(); it != all.rend(); ++it) f = ReverseMovement(f, *it).figures;
    EXPECT_EQ(f.stock, 0);
    EXPECT_NEAR(f.value, 0, 1e-9);
}

TEST(StockPosting, TheValueIsKeptInCentsSoNoBinaryTailIsLeft) {
    // 1 x 0.10 and 1 x 0.20 in, 2 x 0.15 out: nothing is left, not 5.55e-17.
    StockFigures f = PostMovement({}, {In, 1, 0.1}).figures;
    f = PostMovement(f, {In, 1, 0.2}).figures;
    f = PostMovement(f, {Out, 2, 0.3}).figures;
    EXPECT_EQ(f.stock, 0);
    EXPECT_EQ(f.value, 0.0);
    EXPECT_EQ(f.price, 0.0);
    EXPECT_EQ(RecomputeFigures({{In, 1, 0.1}, {In, 1, 0.2}, {Out, 2, 0.3}}).value, 0.0);

    // Hundreds of cent amounts in and out: after each step the value is whole
    // cents, and the same movements taken back leave exactly 0.
    std::vector<MovementEffect> done;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < 300; ++i) {
        const MovementEffect m{next() % 2 ? In : Out, static_cast<int64_t>(next() % 9 + 1), (next() % 5000) / 100.0};
        f = PostMovement(f, m).figures;
        done.push_back(m);
        EXPECT_EQ(f.value, std::round(f.value * 100) / 100) << "after " << i + 1;
    }
    EXPECT_EQ(RecomputeFigures(done).value, f.value);
    for (auto it = done.rbegin(); it != done.rend(); ++it) f = ReverseMovement(f, *it).figures;
    EXPECT_EQ(f.value, 0.0);
    EXPECT_EQ(f.stock, 0);
}

TEST(StockPosting, CountsAndStockBeyondThirtyTwoBitsAreRefusedAndChangeNothing) {
    const StockFigures full{2147483600, 100, 0};
    struct Case {
        const char* what;
        Posted got;
        StockCheck check;
    } cases[] = {
        {"receipt over the top", PostMovement(full, {In, 48, 1}), StockCheck::StockOutOfRange},
        {"issue under the bottom", PostMovement({-2147483600, 0, 0}, {Out, 49, 1}), StockCheck::StockOutOfRange},
        {"reversed issue over the top", ReverseMovement(full, {Out, 48, 1}), StockCheck::StockOutOfRange},
        {"edit that grows past it", RepostMovement(full, {In, 10, 1}, {In, 58, 1}), StockCheck::StockOutOfRange},
        {"count of 2^31", PostMovement({}, {In, 2147483648LL, 1}), StockCheck::CountOutOfRange},
        {"stored count beyond", RepostMovement({}, {In, -2147483649LL, 1}, {In, 1, 1}), StockCheck::CountOutOfRange},
        {"count far beyond", ReverseMovement({}, {Out, INT64_MIN, 0}), StockCheck::CountOutOfRange},
        {"stored stock beyond", PostMovement({INT64_MAX, 0, 0}, {In, 1, 1}), StockCheck::StockOutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.check, c.check);
        EXPECT_FALSE(c.got.ok());
    }
    // Right at the edges it still posts.
    Posted top = PostMovement(full, {In, 47, 1});
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(top.figures.stock, 2147483647);
    Posted bottom = PostMovement({0, 0, 0}, {Out, 2147483647, 0});
    ASSERT_TRUE(bottom.ok());
    EXPECT_EQ(PostMovement(bottom.figures, {Out, 1, 0}).figures.stock, -2147483648LL);
    // A refusal hands back the figures it was given.
    EXPECT_EQ(cases[0].got.figures.stock, full.stock);
}

// A stock and its value of one sign: a value left with stock left, none
// without, and what is owed only where the stock is.
bool SignsAgree(const StockFigures& f) {
    return f.stock > 0 ? f.value >= 0 : f.stock == 0 ? f.value == 0 : f.value <= 0;
}

// A material made again starts from the sums of all its records: only where
// they end is judged, never a sum on the way.
TEST(StockPosting, AMaterialMadeAgainIsJudgedByWhereAllItsRecordsEnd) {
    struct Case {
        const char* what;
        std::vector<MovementEffect> records;
        StockCheck check;
        StockFigures figures;  // when accepted
    } cases[] = {
        // Received 2,000,000,000 and 1, issued 1,500,000,000, the second receipt since edited to 1,000,000,000.
        {"a sum on the way beyond 32 bits",
         {{In, 2000000000, 20000000}, {In, 1000000000, 10000000}, {Out, 1500000000, 15000000}},
         StockCheck::Ok,
         {1500000000, 15000000, 0.01}},
        {"a count beyond 32 bits", {{Out, 2000000000, 0}, {In, 2500000000LL, 0}}, StockCheck::CountOutOfRange, {}},
        {"ending beyond 32 bits", {{In, 2000000000, 0}, {In, 2000000000, 0}}, StockCheck::StockOutOfRange, {}},
        {"a value on the way beyond exact cents",
         {{In, 1, 900000000000}, {In, 1, 900000000000}, {Out, 1, 900000000000}},
         StockCheck::Ok,
         {1, 900000000000, 900000000000}},
        {"a value ending beyond exact cents",
         {{In, 1, 900000000000}, {In, 1, 900000000000}},
         StockCheck::ValueOutOfRange,
         {}},
        {"no records", {}, StockCheck::Ok, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Posted p = FiguresOfAll(c.records);
        EXPECT_EQ(p.check, c.check);
        if (c.check != StockCheck::Ok) continue;
        EXPECT_EQ(p.figures.stock, c.figures.stock);
        EXPECT_DOUBLE_EQ(p.figures.value, c.figures.value);
        EXPECT_DOUBLE_EQ(p.figures.price, Rule(c.figures.value, c.figures.stock));
    }
}

TEST(StockPosting, AValueBeyondTheRangeOfExactCentsIsRefusedAndChangesNothing) {
    const StockFigures rich{10, 999999999990.0, 99999999999.0}, owing{0, -999999999990.0, -999999999990.0};
    const struct {
        const char* what;
        Posted got;
        const StockFigures& before;
    } cases[] = {
        {"receipt past the top", PostMovement(rich, {In, 1, 10}), rich},
        {"issue below the bottom", PostMovement(owing, {Out, 1, 10}), owing},
        {"edit of a receipt past the top", RepostMovement(rich, {In, 1, 1}, {In, 1, 12}), rich},
        {"issue deleted past the top", ReverseMovement(rich, {Out, 1, 10}), rich},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.check, StockCheck::ValueOutOfRange);
        EXPECT_EQ(c.got.figures.value, c.before.value);
        EXPECT_EQ(c.got.figures.stock, c.before.stock);
    }
    // Up to the edge itself it posts.
    const Posted edge = PostMovement(rich, {In, 1, 9.99});
    ASSERT_TRUE(edge.ok());
    EXPECT_EQ(edge.figures.value, 999999999999.99);
}

// An edited issue: the count it issues beyond what it stored is priced at the
// material's average now, what it gives back at its own price. Each case posts
// the edit onto the material's figures, which hold the issue as stored.
TEST(StockPosting, AnEditedIssueTakesTheAverageForWhatItAddsAndItsOwnPriceForWhatItGivesBack) {
    struct Case {
        const char* what;
        StoredIssue stored;
        StockFigures material;  // with the stored issue posted
        bool hasMaterial;
        int64_t count;
        IssuePricing priced;
    } cases[] = {
        // Received 40 at 2.35, issued 15 (35.25), received 20 at 0.10: 45 worth 60.75.
        {"edited to 45 after a cheaper receipt", {15, 2.35, 35.25}, {45, 60.75, 1.35}, true, 45, {1.68, 75.75}},
        {"count unchanged", {15, 2.35, 35.25}, {45, 60.75, 1.35}, true, 15, {2.35, 35.25}},
        {"lowered to 10", {15, 2.35, 35.25}, {45, 60.75, 1.35}, true, 10, {2.35, 23.5}},
        {"lowered to none", {15, 2.35, 35.25}, {45, 60.75, 1.35}, true, 0, {2.35, 0}},
        {"an amount that is not price x count, lowered", {45, 1.68, 75.75}, {15, 20.25, 1.35}, true, 10, {1.68, 16.83}},
        {"the extra takes the whole stock", {15, 2.35, 35.25}, {45, 60.75, 1.35}, true, 60, {1.6, 96}},
        {"the extra takes the whole stock, the average rounded up", {1, 0.5, 0.5}, {3, 2, 0.67}, true, 4, {0.63, 2.5}},
        {"beyond the stock", {15, 2.35, 35.25}, {45, 60.75, 1.35}, true, 65, {1.58, 102.75}},
        {"the material deleted: the extra at the issue's own price", {4, 5, 20}, {}, false, 6, {5, 30}},
        {"a stored price of cents over a count", {3, 3.33, 10}, {7, 23.31, 3.33}, true, 4, {3.33, 13.33}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IssuePricing p = EditedIssue(c.stored, c.count, c.hasMaterial ? &c.material : nullptr);
        EXPECT_DOUBLE_EQ(p.price, c.priced.price);
        EXPECT_DOUBLE_EQ(p.amount, c.priced.amount);
        if (!c.hasMaterial) continue;
        // The material afterwards: its value never of the other sign than its stock.
        const Posted after =
            RepostMovement(c.material, {Out, c.stored.count, c.stored.amount}, {Out, c.count, p.amount});
        ASSERT_TRUE(after.ok());
        EXPECT_TRUE(SignsAgree(after.figures)) << after.figures.stock << " worth " << after.figures.value;
    }
}

// A tiny average rounded up: the extra issued at it would take more than the
// stock holds, and the value left would fall below 0 with stock left.
TEST(StockPosting, AnEditedIssueNeverLeavesAValueOfTheOtherSignThanTheStock) {
    const StoredIssue stored{1, 0.01, 0.01};
    const StockFigures material{10, 0.05, 0.01};  // 0.005 a sheet, rounded up to 0.01
    for (int64_t count = 0; count <= 20; ++count) {
        SCOPED_TRACE(count);
        const IssuePricing p = EditedIssue(stored, count, &material);
        const Posted after = RepostMovement(material, {Out, stored.count, stored.amount}, {Out, count, p.amount});
        ASSERT_TRUE(after.ok());
        EXPECT_TRUE(SignsAgree(after.figures)) << after.figures.stock << " worth " << after.figures.value;
    }
}

TEST(StockPosting, StoredTypeOneIsAReceiptAnythingElseAnIssue) {
    EXPECT_EQ(TypeOfStored(1), In);
    for (int64_t t : {0LL, 2LL, -1LL, 100LL}) EXPECT_EQ(TypeOfStored(t), Out) << t;
}

TEST(MovementAmounts, MoneyTextShowsCentsWithoutTrailingZeros) {
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {
        {12345 * 9.99, L"123326.55"}, {25, L"25"},   {2.5, L"2.5"},     {0, L"0"},          {-0.0, L"0"},
        {-0.001, L"0"},               {-10, L"-10"}, {0.375, L"0.38"},  {1.005, L"1"},      // 1.005 lies below
        {2147483647 * 99.99, L"214726889863.53"},    {0.1 + 0.2, L"0.3"}, {NAN, L"0"},
    };
    for (const auto& c : cases) EXPECT_EQ(MoneyText(c.value), c.text) << c.value;
}

// Both pages show the amount they will save: price x count, a price or a
// count the save would not take counting 0, an empty count 0.
TEST(MovementAmounts, TheAmountFollowsPriceAndCountOnEitherPage) {
    struct Case {
        const wchar_t *price, *count, *amount;
    } cases[] = {
        {L"2.5", L"10", L"25"},       {L"9.99", L"12345", L"123326.55"}, {L"0.42", L"5000", L"2100"},
        {L"", L"10", L"0"},           {L"2.5", L"", L"0"},               {L"abc", L"3", L"0"},
        {L"2.5", L"2147483648", L"0"},  // a count beyond 32 bits counts as 0 here; the save refuses it
        {L"0.125", L"3", L"0.38"},    {L"1.1", L"40000", L"44000"},  {L"2", L"1,234", L"2468"},
        {L"2", L"2.5", L"0"},  // a count the save refuses counts as 0 here, never as a rounded one
        {L"2", L"１０", L"20"},
        // The issue page: the material's average price, "0.00" before one is picked.
        {L"2.5", L"4", L"10"},        {L"0.00", L"4", L"0"},            {L"2", L"  ", L"0"},
        {L"2.5", L"四", L"0"},        {L"2.5", L"9999999999", L"0"},
    };
    for (const auto& c : cases) EXPECT_EQ(MovementAmountText(c.price, c.count), c.amount) << c.count;
    // Under a decimal-comma region the count is read with its marks, the price as the box stores it.
    const tavrin::core::NumberFormat commaDot{L',', L'.'};
    EXPECT_EQ(MovementAmountText(L"2.5", L"10,5", commaDot), L"0");  // never 105 x 2.5
    EXPECT_EQ(MovementAmountText(L"2", L"10,000", commaDot), L"0");  // never 10 x 2
    EXPECT_EQ(MovementAmountText(L"2.5", L"1.000", commaDot), L"2500");
}

}  // namespace
