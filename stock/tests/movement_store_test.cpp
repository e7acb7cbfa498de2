// Receipts and issues with their posting, over a copy of the shipped
// database: a table of steps, each checked against the posting rules and
// against a recomputation from every movement of the material, and saves and
// deletes made to fail half-way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/testing/WindowTesting.h"
#include "stock/movements/MovementStore.h"

namespace {

using namespace tavrin;
using namespace tavrin::stock;
using wintest::DbCopy;

// Short aliases so that each row of the step table fits on one line. The recomputation below
// counts n_type 1 as adding and every other type as taking away. An issue is stored with n_type 0.
constexpr MovementType In = MovementType::Receipt;
constexpr MovementType Out = MovementType::Issue;

// Every posting is held to this price rule: the value over the stock, rounded half up to whole
// cents. A stock of 0 divides by 1, so the price is then the rounded value itself. For 60.75 over
// 45 it gives 1.35. For 79.17 over 50, 158.34 + 0.5 floors to 158, so 1.58. For 101 over
// 2147483647 the quotient is far below half a cent, so 0. A negative stock with a negative value,
// -250 over -5000, gives 0.05.
double Rule(double value, long long stock) {
    const double d = stock == 0 ? 1.0 : static_cast<double>(stock);
    return std::floor(value / d * 100 + 0.5) / 100;
}

// Builds a movement whose other columns are fixed, so a test varies only the kind, material,
// count, amount and price. The price defaults to 0. The date is already in padded year-month-day
// form, so date handling plays no part unless a test overwrites it.
MovementEntry Entry(MovementType type, const std::wstring& name, long long count, double amount, double price = 0) {
    MovementEntry e;
    e.type = type;
    e.name = name;
    e.count = count;
    e.amount = amount;
    e.price = price;
    e.billNo = L"7";
    e.man = L"张三";
    e.date = L"2024-05-03";
    e.supplier = L"东方纸业";
    e.memo = L"备注";
    return e;
}

// Each test gets its own database copy, with the three materials of openings added before it
// starts. Row ids and stock figures then depend only on what the test itself saves.
class MovementStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test at once if the copy could not be opened, since every helper below reads
        // it.
        ASSERT_TRUE(db.ok()) << std::string(db.error().begin(), db.error().end());
        // Every material is added from openings, so that Recomputed starts from the same figures
        // the row was created with.
        for (const auto& [name, opening] : openings) AddMaterial(name, opening);
    }
    // Writes the material row directly, not through the store, with an empty type and a fixed
    // creator and time, and returns the new row id. A material added here but not listed in
    // openings cannot be passed to Recomputed.
    long long AddMaterial(const std::wstring& name, const StockFigures& f) {
        db::Execute(db.conn(),
                    L"insert into tstuff (s_name, s_type, n_stock, f_sumprice, f_price, s_adder, s_addtime) "
                    L"values (?, '', ?, ?, ?, 'admin', '2024-05-01 08:00:00')",
                    {name, static_cast<long long>(f.stock), f.value, f.price});
        return db::LastInsertId(db.conn());
    }
    // Reads one value as text and parses it. An empty text reads as 0, which lets a test take
    // Figures of a material whose row it has deleted and get 0, 0, 0.
    double Number(const std::wstring& sql, const std::wstring& name) {
        const std::wstring t = db.Text(sql, {name});
        return t.empty() ? 0 : std::stod(t);
    }
    // Each figure is read by its own query. The stock passes through a double on its way to an
    // integer, and a double holds every integer up to 2^53 exactly, well past the 32-bit stocks
    // these tests reach.
    StockFigures Figures(const std::wstring& name) {
        return {static_cast<int64_t>(Number(L"select n_stock from tstuff where s_name=?", name)),
                Number(L"select f_sumprice from tstuff where s_name=?", name),
                Number(L"select f_price from tstuff where s_name=?", name)};
    }
    bool HasMaterial(const std::wstring& name) {
        return db.Text(L"select count(*) from tstuff where s_name=?", {name}) == L"1";
    }
    // The figures recomputed by the database from the opening figures and
    // every movement of the material that the table holds now.
    StockFigures Recomputed(const std::wstring& name) {
        // at() throws for a name not in openings, so only the three fixture materials can be
        // recomputed.
        const StockFigures o = openings.at(name);
        // The opening stock is bound as a parameter and added in SQL. Receipts (n_type 1) add
        // their count, every other row subtracts it, and coalesce keeps the opening when the
        // material has no rows. For example, opening 0, a receipt of 12 and an issue of 3 give 9.
        const long long stock = std::stoll(db.Text(
            L"select ? + coalesce(sum(case when n_type=1 then n_count else -n_count end), 0) from tcost where s_name=?",
            {static_cast<long long>(o.stock), name}));
        // The same sum over amounts. The 0.0 keeps the result a real even when there are no rows.
        const double value = std::stod(db.Text(
            L"select ? + coalesce(sum(case when n_type=1 then f_sumprice else -f_sumprice end), 0.0) from tcost "
            L"where s_name=?",
            {o.value, name}));
        // The price is derived by Rule from the recomputed sums rather than read, so the stored
        // price is checked against the same rounding.
        return {stock, value, Rule(value, stock)};
    }
    // Counts the movement rows of every material. The tests expect the copy's tcost to start
    // empty, so after the first save this is 1.
    long long Movements() { return db.Count(L"tcost"); }

    DbCopy db;
    // A and B start empty. C starts 47 below the 32-bit maximum of 2147483647, with a value of
    // 100, so a receipt of 47 reaches the edge exactly and one of 48 would pass it.
    const std::map<std::wstring, StockFigures> openings = {
        {L"铜版纸157g", {0, 0, 0}}, {L"双胶纸70g", {0, 0, 0}}, {L"不干胶", {2147483600, 100, 0}}};
};

TEST_F(MovementStoreTest, EveryStepMovesTheStockByTheRulesAndAgreesWithARecomputation) {
    const std::wstring A = L"铜版纸157g", B = L"双胶纸70g", C = L"不干胶";
    // Maps each step's key to the id its save returned, so that later steps edit and delete rows
    // by key. at() throws if a step names a key whose save has not run yet.
    std::map<std::string, long long> id;
    // One row of the table holds a trace label and an action that checks the store's result
    // itself. It also lists the materials to check afterwards, with their expected stock, value
    // and price, and the expected number of movement rows.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::map<std::wstring, StockFigures> expect;
        long long movements;
    };
    // Each helper returns a closure that runs later, when its step comes up in the loop below, not
    // when the table is built.
    auto saveNew = [&](const char* key, const MovementEntry& e, bool moves) {
        // key, e and moves are copied because the helper's parameters are gone by the time the
        // step runs; id and db are reached by reference. moves says whether the save must post,
        // that is, leave nothing unposted. The returned id must be the highest id1.
        return [&, key, e, moves] {
            core::StoreResult out = SaveNewMovement(db.conn(), e, L"admin", L"2024-05-03 10:00:00");
            ASSERT_EQ(out.status, core::StoreResult::Done) << std::string(out.error.begin(), out.error.end());
            EXPECT_EQ(out.unposted == 0, moves);
            EXPECT_EQ(std::to_wstring(out.id), db.Text(L"select max(id1) from tcost"));
            id[key] = out.id;
        };
    };
    // Every edit in the table is of a material that exists, so each must be Done with nothing left
    // unposted.
    auto edit = [&](const char* key, const MovementEntry& e) {
        return [&, key, e] {
            core::StoreResult out = SaveMovementEdit(db.conn(), id.at(key), e);
            ASSERT_EQ(out.status, core::StoreResult::Done);
            EXPECT_EQ(out.unposted, 0);
        };
    };
    // The save is wrapped in a function so that it runs at its own step. Only the status Refused
    // and the exact message are checked here; the step's expectations then show that nothing
    // moved.
    auto refused = [&](std::function<core::StoreResult()> save, const wchar_t* message) {
        return [save, message] {
            core::StoreResult out = save();
            EXPECT_EQ(out.status, core::StoreResult::Refused);
            EXPECT_EQ(out.error, message);
        };
    };
    // deleted is the number of rows the store reports removed. withoutMaterial is how many of
    // those have no material row, which the store reports as unposted.
    auto remove = [&](std::vector<const char*> keys, long deleted, long withoutMaterial) {
        return [&, keys, deleted, withoutMaterial] {
            std::vector<int64_t> ids;
            for (const char* k : keys) ids.push_back(id.at(k));
            core::StoreResult out = DeleteMovements(db.conn(), ids);
            ASSERT_TRUE(out.ok()) << std::string(out.error.begin(), out.error.end());
            EXPECT_EQ(out.deleted, deleted);
            EXPECT_EQ(out.unposted, withoutMaterial);
        };
    };
    // C's opening figures, expected unchanged until the step that brings it to the edge.
    const StockFigures cOpen = openings.at(C);
    // Traced on A: a receipt of 10 for 25 gives 10/25, and an issue of 4 for 10 leaves 6/15. The
    // receipt edited from 10 for 25 to 12 for 30 adds 2 and 5 (8/20). The issue edited from 4 to 3
    // for 7.5 gives back 1 at 2.5 (9/22.5). B's issue of 45000 leaves -5000/-250. C's receipt of
    // 48 would reach 2147483648. Deleting r1 (12 for 30) leaves A at -3/-7.5, and deleting i1
    // brings it to 0/0 with price 0.
    const Step steps[] = {
        {"new receipt of 10 at 2.5", saveNew("r1", Entry(In, A, 10, 25, 2.5), true), {{A, {10, 25, 2.5}}}, 1},
        {"new issue of 4", saveNew("i1", Entry(Out, A, 4, 10, 2.5), true), {{A, {6, 15, 2.5}}}, 2},
        {"receipt edited to 12 for 30", edit("r1", Entry(In, A, 12, 30, 2.5)), {{A, {8, 20, 2.5}}}, 2},
        {"issue edited to 3 for 7.5", edit("i1", Entry(Out, A, 3, 7.5, 2.5)), {{A, {9, 22.5, 2.5}}}, 2},
        {"receipt of 40000 sheets", saveNew("r2", Entry(In, B, 40000, 2000, 0.05), true),
         {{B, {40000, 2000, 0.05}}}, 3},
        {"issue running the stock negative", saveNew("i2", Entry(Out, B, 45000, 2250, 0.05), true),
         {{B, {-5000, -250, 0.05}}}, 4},
        {"a material nobody registered", saveNew("u1", Entry(In, L"无此材料", 5, 10, 2), false),
         {{A, {9, 22.5, 2.5}}, {B, {-5000, -250, 0.05}}, {C, cOpen}}, 5},
        {"a stock past 32 bits",
         refused([&] { return SaveNewMovement(db.conn(), Entry(In, C, 48, 1), L"admin", L"-"); },
                 L"库存量将超出范围 (-2147483648 至 2147483647), 未保存."),
         {{C, cOpen}}, 5},
        {"a count past 32 bits",
         refused([&] { return SaveNewMovement(db.conn(), Entry(In, A, 2147483648LL, 1), L"admin", L"-"); },
                 L"数量超出范围 (-2147483648 至 2147483647), 未保存."),
         {{A, {9, 22.5, 2.5}}}, 5},
        {"an edit past 32 bits",
         refused([&] { return SaveMovementEdit(db.conn(), id.at("r1"), Entry(In, A, 3000000000LL, 1)); },
                 L"数量超出范围 (-2147483648 至 2147483647), 未保存."),
         {{A, {9, 22.5, 2.5}}}, 5},
        {"right up to the 32-bit edge", saveNew("c1", Entry(In, C, 47, 1), true), {{C, {2147483647, 101, 0}}}, 6},
        {"receipt deleted", remove({"r1"}, 1, 0), {{A, {-3, -7.5, 2.5}}}, 5},
        {"issue deleted", remove({"i1"}, 1, 0), {{A, {0, 0, 0}}}, 4},
        {"two movements of one material in one delete", remove({"i2", "r2"}, 2, 0), {{B, {0, 0, 0}}}, 2},
        {"the unknown material's movement deleted", remove({"u1"}, 1, 1), {{C, {2147483647, 101, 0}}}, 1},
    };
    // Each step acts, then the row count is checked, and each listed material is checked three
    // ways: against the table, against Rule applied to its stored figures, and against the
    // recomputation from every row.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(Movements(), s.movements);
        for (const auto& [name, want] : s.expect) {
            const StockFigures got = Figures(name), again = Recomputed(name);
            EXPECT_EQ(got.stock, want.stock);
            // Stored values are compared to the table within 1e-9 but to the SQL sum within 1e-6,
            // since that sum adds and subtracts many reals.
            EXPECT_NEAR(got.value, want.value, 1e-9);
            EXPECT_DOUBLE_EQ(got.price, want.price);
            // Holds the store to Rule itself. A stored price that is not the value over the stock
            // in whole cents fails here even when it matches the table.
            EXPECT_DOUBLE_EQ(got.price, Rule(got.value, got.stock));
            EXPECT_EQ(got.stock, again.stock);
            EXPECT_NEAR(got.value, again.value, 1e-6);
            EXPECT_DOUBLE_EQ(got.price, again.price);
        }
    }
    // What a save writes: the page's columns, the creator on insert only.
    EXPECT_EQ(db.Text(L"select s_supplier from tcost where id1=?", {id.at("c1")}), L"东方纸业");
    // The creator and time passed to SaveNewMovement are stored with the row.
    EXPECT_EQ(db.Text(L"select s_adder || ' ' || s_addtime from tcost where id1=?", {id.at("c1")}),
              L"admin 2024-05-03 10:00:00");
}

TEST_F(MovementStoreTest, TypedDatesAreStoredPaddedOnSaveAndEdit) {
    // A receipt of 1 at 2.5. Its date is typed with slashes and without leading zeros, and is
    // stored as 2024-05-03.
    MovementEntry e = Entry(In, L"铜版纸157g", 1, 2.5, 2.5);
    e.date = L"2024/5/3";
    core::StoreResult in = SaveNewMovement(db.conn(), e, L"admin", L"2024-05-03 10:00:00");
    ASSERT_TRUE(in.ok()) << std::string(in.error.begin(), in.error.end());
    const std::wstring byId = L"select s_date from tcost where id1=?";
    EXPECT_EQ(db.Text(byId, {static_cast<long long>(in.id)}), L"2024-05-03");
    // The three stock columns as one text, so a single comparison shows whether any of them moved.
    auto StockText = [&] {
        return db.Text(L"select n_stock || '/' || f_sumprice || '/' || f_price from tstuff where s_name=?",
                       {std::wstring(L"铜版纸157g")});
    };
    // The figures after the receipt. No edit or refusal below may change them.
    const std::wstring stock = StockText();
    // A text that is no date is refused, naming the page's date box: nothing
    // is written and no stock moves.
    const struct {
        const wchar_t* typed;
        const wchar_t* stored;  // null: refused
    } edits[] = {{L"2024-6-1", L"2024-06-01"}, {L"20240602", L"2024-06-02"}, {L"六月初", nullptr},
                 {L"2024-59", nullptr},        {L"2024-02-30", nullptr},     {L"", L""}};
    // The date the row must hold after each case. An accepted text replaces it and a refusal
    // leaves the one before; the empty text is stored as empty.
    std::wstring last = L"2024-05-03";
    for (const auto& c : edits) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        e.date = c.typed;
        // Accepted edits keep the count at 1, so the stock stays put. Refused edits ask for 5, so
        // any write they made would move the stock by 4 and show in StockText.
        e.count = c.stored ? 1 : 5;
        const core::StoreResult r = SaveMovementEdit(db.conn(), in.id, e);
        if (c.stored) {
            ASSERT_TRUE(r.ok());
            last = c.stored;
        } else {
            // The refusal names the receipt page's date box, since this movement is a receipt.
            EXPECT_EQ(r.status, core::StoreResult::Refused);
            EXPECT_EQ(r.error, L"「进货时间」不是有效的日期 (年-月-日, 如 2024-05-09), 未保存.");
        }
        EXPECT_EQ(db.Text(byId, {static_cast<long long>(in.id)}), last);
        EXPECT_EQ(StockText(), stock);
    }
    // Rows before the refused issue. A refusal must add none.
    const long long rows = db.Count(L"tcost");
    MovementEntry issue = Entry(Out, L"铜版纸157g", 1, 2.5, 2.5);
    // Month 19 and day 39 make no date. The refusal of an issue names the issue page's date box
    // instead.
    issue.date = L"2024-19-39";
    const core::StoreResult out = SaveNewMovement(db.conn(), issue, L"admin", L"2024-05-03 10:00:00");
    EXPECT_EQ(out.status, core::StoreResult::Refused);
    EXPECT_EQ(out.error, L"「支出时间」不是有效的日期 (年-月-日, 如 2024-05-09), 未保存.");
    EXPECT_EQ(db.Count(L"tcost"), rows);
    EXPECT_EQ(StockText(), stock);
}

TEST_F(MovementStoreTest, AnIssueKeepsNoSupplierAndAnEditKeepsTheCreator) {
    // Saved by 李四, with Entry's supplier, which an issue does not keep.
    core::StoreResult out = SaveNewMovement(db.conn(), Entry(Out, L"铜版纸157g", 2, 5, 2.5), L"李四", L"2024-05-03 10:00:00");
    ASSERT_TRUE(out.ok());
    // One query checks every column at once: the supplier is null, the kind is 0, and the rest are
    // as given.
    EXPECT_EQ(db.Text(L"select count(*) from tcost where id1=? and s_supplier is null and n_type=0 and n_count=2 "
                      L"and f_sumprice=5 and f_price=2.5 and s_man='张三' and s_date='2024-05-03' and s_memo='备注' "
                      L"and s_billno='7'",
                      {static_cast<long long>(out.id)}),
              L"1");
    // The same issue edited to a count of 1 by another handler.
    MovementEntry e = Entry(Out, L"铜版纸157g", 1, 2.5, 2.5);
    e.man = L"王五";
    ASSERT_TRUE(SaveMovementEdit(db.conn(), out.id, e).ok());
    // The creator and creation time stay those of the first save; only the handler changes.
    EXPECT_EQ(db.Text(L"select s_adder || '/' || s_addtime || '/' || s_man from tcost where id1=?",
                      {static_cast<long long>(out.id)}),
              L"李四/2024-05-03 10:00:00/王五");
    // The material started at 0. The issue of 2 took it to -2, and the edit to 1 gave one back.
    EXPECT_EQ(Figures(L"铜版纸157g").stock, -1);
}

TEST_F(MovementStoreTest, CentsReceivedAndIssuedAgainLeaveAValueOfExactlyZero) {
    const std::wstring A = L"铜版纸157g";
    std::vector<int64_t> ids;
    // In doubles 0.1 plus 0.2 is 0.30000000000000004, so taking 0.3 away leaves 5.55e-17 unless
    // the store keeps values in whole cents.
    for (const MovementEntry& e : {Entry(In, A, 1, 0.1, 0.1), Entry(In, A, 1, 0.2, 0.2), Entry(Out, A, 2, 0.3, 0.15)}) {
        core::StoreResult out = SaveNewMovement(db.conn(), e, L"李四", L"2024-05-03 10:00:00");
        ASSERT_TRUE(out.ok());
        ids.push_back(out.id);
    }
    // Stored exactly 0: the list, the editor and the export show "0", not 5.55111512312578e-17.
    EXPECT_EQ(db.Text(L"select count(*) from tstuff where s_name=? and n_stock=0 and f_sumprice=0 and f_price=0", {A}),
              L"1");
    // The value rendered as text must be exactly "0".
    EXPECT_EQ(db::Var(Figures(A).value).Text(), L"0");
    // Taken back one by one: every value on the way is whole cents, and the end is 0 again.
    ASSERT_TRUE(DeleteMovements(db.conn(), {ids[2]}).ok());
    EXPECT_EQ(db.Text(L"select f_sumprice from tstuff where s_name=?", {A}), L"0.3");
    // Both receipts in one delete bring the value back to exactly 0.
    ASSERT_TRUE(DeleteMovements(db.conn(), {ids[0], ids[1]}).ok());
    EXPECT_EQ(db.Text(L"select count(*) from tstuff where s_name=? and f_sumprice=0", {A}), L"1");
}

// An issue priced before a cheaper receipt and edited to a larger count:
// what it issues beyond its stored count goes at the average of the edit,
// what it gives back at its own price; other boxes change neither. The page's
// price and amount (here those of a page that kept the old price) are not what
// is stored. After every step the material's value keeps the sign of its
// stock and equals the sums of its records.
TEST_F(MovementStoreTest, AnEditedIssueIsPricedSoTheValueKeepsTheSignOfTheStockAndTheSumsOfTheRecords) {
    const std::wstring A = L"铜版纸157g";
    // 40 at 2.35 is 94. The issue of 15 takes 35.25, leaving 25 worth 58.75. Receiving 20 for 2
    // then gives 45 worth 60.75, an average of 1.35.
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 40, 94, 2.35), L"admin", L"-").ok());
    const core::StoreResult issue = SaveNewMovement(db.conn(), Entry(Out, A, 15, 35.25, 2.35), L"admin", L"-");
    ASSERT_TRUE(issue.ok());
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 20, 2, 0.1), L"admin", L"-").ok());
    ASSERT_EQ(Figures(A).value, 60.75);
    ASSERT_EQ(Figures(A).price, 1.35);
    // Traced: at 45 the extra 30 go at 60.75/45 each, 40.5, so the row holds 75.75 at 75.75/45,
    // shown as 1.68, and the material 15/20.25. At 10, 35 come back at 75.75/45 each, 58.92,
    // leaving 16.83, and the material is 50/79.17. At 60 the extra 50 take 50 × 79.17/50, the
    // whole value: 96 at 1.6, stock 0. At 61 the one more adds nothing from a stock worth 0: 96 at
    // 1.57. At 0 all 96 return, and the row keeps its price of 1.57.
    const struct {
        const char* what;
        long long count;
        const wchar_t* memo;
        const wchar_t* row;  // f_price/n_count/f_sumprice/s_memo
        StockFigures after;
    } steps[] = {
        {"edited to 45: the extra 30 at 1.35", 45, L"备注", L"1.68/45/75.75/备注", {15, 20.25, 1.35}},
        {"the memo alone", 45, L"改过", L"1.68/45/75.75/改过", {15, 20.25, 1.35}},
        {"lowered to 10: 35 given back at its own price", 10, L"改过", L"1.68/10/16.83/改过", {50, 79.17, 1.58}},
        {"raised to 60: the extra takes the whole stock", 60, L"改过", L"1.6/60/96.0/改过", {0, 0, 0}},
        {"raised to 61: one beyond a stock worth nothing", 61, L"改过", L"1.57/61/96.0/改过", {-1, 0, 0}},
        {"given back to none", 0, L"改过", L"1.57/0/0.0/改过", {60, 96, 1.6}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // The page's price and amount stay those of 2.35 whatever the count, as on a page that
        // kept the old price. The stored row must not take them.
        MovementEntry e = Entry(Out, A, s.count, 2.35 * s.count, 2.35);
        e.memo = s.memo;
        const core::StoreResult out = SaveMovementEdit(db.conn(), issue.id, e);
        ASSERT_EQ(out.status, core::StoreResult::Done) << std::string(out.error.begin(), out.error.end());
        EXPECT_EQ(db.Text(L"select f_price || '/' || n_count || '/' || f_sumprice || '/' || s_memo from tcost "
                          L"where id1=?",
                          {static_cast<long long>(issue.id)}),
                  s.row);
        const StockFigures got = Figures(A), sums = Recomputed(A);
        EXPECT_EQ(got.stock, s.after.stock);
        EXPECT_NEAR(got.value, s.after.value, 1e-9);
        EXPECT_DOUBLE_EQ(got.price, s.after.price);
        EXPECT_EQ(got.stock, sums.stock);
        EXPECT_NEAR(got.value, sums.value, 1e-6);
        // The value keeps the sign of the stock: never negative for a positive stock, never
        // positive for a negative one, and exactly 0 at a stock of 0.
        EXPECT_TRUE(got.stock > 0 ? got.value >= 0 : got.stock < 0 ? got.value <= 0 : got.value == 0);
    }
}

// An issue saved whose count is not changed keeps its price and amount,
// whatever the page holds and whether its material is still there.
TEST_F(MovementStoreTest, AnIssueEditedInOtherBoxesKeepsItsPriceAndAmountWithOrWithoutItsMaterial) {
    const std::wstring A = L"铜版纸157g";
    // After these three saves (40 received for 200, 4 issued at 5 for 20, 4 received for 40) the
    // material holds 40 worth 220, an average of 5.5.
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 40, 200, 5), L"admin", L"-").ok());
    const core::StoreResult issue = SaveNewMovement(db.conn(), Entry(Out, A, 4, 20, 5), L"admin", L"-");
    ASSERT_TRUE(issue.ok());
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 4, 40, 10), L"admin", L"-").ok());
    ASSERT_DOUBLE_EQ(Figures(A).price, 5.5);
    const std::wstring row =
        L"select f_price || '/' || n_count || '/' || f_sumprice || '/' || s_man from tcost where id1=?";
    // First with the material row there, then with it deleted. The deletion stays in place for the
    // second pass.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "its material deleted" : "its material there");
        // Figures of the deleted material then read 0, 0, 0.
        if (deleted) db::Execute(db.conn(), L"delete from tstuff where s_name=?", {A});
        const StockFigures before = Figures(A);
        // What a page repriced at the average now (5.5, or 0 for no material) would hand over.
        MovementEntry e = Entry(Out, A, 4, deleted ? 0 : 22, deleted ? 0 : 5.5);
        // Only the handler differs from the stored row, so the edit changes no count.
        e.man = deleted ? L"王五" : L"李四";
        const core::StoreResult out = SaveMovementEdit(db.conn(), issue.id, e);
        ASSERT_EQ(out.status, core::StoreResult::Done);
        // With the material gone, the edit is still saved but reported as unposted.
        EXPECT_EQ(out.unposted, deleted ? 1 : 0);
        // The row keeps 5 × 4 = 20, whatever price and amount the page handed over.
        EXPECT_EQ(db.Text(row, {static_cast<long long>(issue.id)}), std::wstring(L"5.0/4/20.0/") + e.man);
        EXPECT_EQ(Figures(A).stock, before.stock);
        EXPECT_EQ(Figures(A).value, before.value);
    }
}

// Receipts of 2,000,000,000 and 1, an issue of 1,500,000,000, the second
// receipt since edited to 1,000,000,000: in the order of their ids the stock
// passes 32 bits on the way, at the end it does not.
TEST_F(MovementStoreTest, AMaterialMadeAgainTakesTheSumsOfAllItsRecordsThoughASumOnTheWayPassesTheRange) {
    const std::wstring A = L"铜版纸157g";
    // A receipt of 2,000,000,000 at 0.01, worth 20,000,000.
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 2000000000, 20000000, 0.01), L"admin", L"-").ok());
    // Kept so that it can be edited after the issue has followed it.
    const core::StoreResult second = SaveNewMovement(db.conn(), Entry(In, A, 1, 0.01, 0.01), L"admin", L"-");
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(Out, A, 1500000000, 15000000, 0.01), L"admin", L"-").ok());
    // At the edit the stock is 2,000,000,001 − 1,500,000,000 = 500,000,001. Raising the receipt by
    // 999,999,999 gives 1,500,000,000, within range. In id order, though, 2,000,000,000 +
    // 1,000,000,000 passes 2,147,483,647 before the issue comes.
    ASSERT_TRUE(SaveMovementEdit(db.conn(), second.id, Entry(In, A, 1000000000, 10000000, 0.01)).ok());
    ASSERT_EQ(Figures(A).stock, 1500000000);
    // The material row is removed, so PostedMovementsOf must rebuild it from the records alone.
    db::Execute(db.conn(), L"delete from tstuff where s_name=?", {A});
    // Starts as a failure, so the check below shows that the call set it.
    HRESULT hr = E_FAIL;
    const Posted made = PostedMovementsOf(db.conn(), A, &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_TRUE(made.ok()) << static_cast<int>(made.check);
    // 20,000,000 + 10,000,000 − 15,000,000 = 15,000,000, and 15,000,000 over 1,500,000,000 is
    // 0.01.
    EXPECT_EQ(made.figures.stock, 1500000000);
    EXPECT_EQ(made.figures.value, 15000000);
    EXPECT_EQ(made.figures.price, 0.01);
    // Where all of them end beyond the range, it is refused.
    ASSERT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 1000000000, 0, 0), L"admin", L"-").ok());
    EXPECT_EQ(PostedMovementsOf(db.conn(), A).check, StockCheck::StockOutOfRange);
}

// Amounts whose cents a double no longer holds exactly, and material values
// that would leave that range, are refused naming the box or the material:
// nothing written.
TEST_F(MovementStoreTest, AMovementBeyondTheRangeOfExactCentsIsRefusedNamingTheBoxAndWritesNothing) {
    const std::wstring A = L"铜版纸157g";
    // A value of 999,999,999,990 for 10, inside the range of ±999,999,999,999.99.
    const core::StoreResult receipt =
        SaveNewMovement(db.conn(), Entry(In, A, 10, 999999999990.0, 99999999999), L"admin", L"-");
    ASSERT_TRUE(receipt.ok());
    // Leaves the material at 9, worth 999,999,999,980.
    const core::StoreResult issue = SaveNewMovement(db.conn(), Entry(Out, A, 1, 10, 10), L"admin", L"-");
    ASSERT_TRUE(issue.ok());
    // The ending that every refusal message below shares.
    const std::wstring range = L"超出范围 (-999999999999.99 至 999999999999.99), 未保存.";
    // 9,999,999.99 × 2,147,483,647 is about 2.1e16, and 1e13 is beyond the range, so those
    // refusals name the box. 20 more on a value of 999,999,999,990 makes 1,000,000,000,010. Giving
    // back or deleting the issue adds its 10, making 1,000,000,000,000. Those refusals name the
    // material instead, and the delete's message lacks the ending about nothing saved.
    const struct {
        const char* what;
        std::function<core::StoreResult()> save;
        std::wstring message;
    } cases[] = {
        {"单价 9999999.99 x 数量 2147483647",
         [&] {
             return SaveNewMovement(db.conn(), Entry(In, A, 2147483647, 9999999.99 * 2147483647.0, 9999999.99),
                                    L"admin", L"-");
         },
         L"「总价」" + range},
        {"a price beyond", [&] { return SaveNewMovement(db.conn(), Entry(In, A, 0, 0, 1e13), L"admin", L"-"); },
         L"「单价」" + range},
        {"an issue's amount beyond",
         [&] { return SaveNewMovement(db.conn(), Entry(Out, A, 1, -1e13, 0), L"admin", L"-"); }, L"「总价」" + range},
        {"the material's value past the top",
         [&] { return SaveNewMovement(db.conn(), Entry(In, A, 1, 20, 20), L"admin", L"-"); },
         L"材料「铜版纸157g」的库存金额将" + range},
        {"a receipt edited to an amount beyond",
         [&] { return SaveMovementEdit(db.conn(), receipt.id, Entry(In, A, 10, 1e12 + 20, 1)); }, L"「总价」" + range},
        {"an issue given back past the top",
         [&] { return SaveMovementEdit(db.conn(), issue.id, Entry(Out, A, 0, 0, 10)); },
         L"材料「铜版纸157g」的库存金额将" + range},
        {"an issue deleted past the top", [&] { return DeleteMovements(db.conn(), {issue.id}); },
         L"材料「铜版纸157g」的库存金额将超出范围 (-999999999999.99 至 999999999999.99)."},
    };
    // Set after the saves but before the cases run, so the value sits 9.99 below the top and 20
    // more, or the issue's 10, passes it.
    db::Execute(db.conn(), L"update tstuff set f_sumprice=999999999990.0 where s_name=?", {A});
    // Every row's id, count, amount and price in one text, so any write by a refused call shows
    // up.
    const std::wstring table = db.Text(L"select group_concat(id1 || n_count || f_sumprice || f_price) from tcost");
    const StockFigures before = Figures(A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const core::StoreResult out = c.save();
        EXPECT_EQ(out.status, core::StoreResult::Refused);
        EXPECT_EQ(out.error, c.message);
        EXPECT_EQ(db.Text(L"select group_concat(id1 || n_count || f_sumprice || f_price) from tcost"), table);
        EXPECT_EQ(Figures(A).stock, before.stock);
        EXPECT_EQ(Figures(A).value, before.value);
    }
}

TEST_F(MovementStoreTest, AnEditOfAGoneRowWritesNothing) {
    // Id 999999 names no row. The result is Gone, no row is made in its place, and no stock moves.
    core::StoreResult out = SaveMovementEdit(db.conn(), 999999, Entry(In, L"铜版纸157g", 10, 25));
    EXPECT_EQ(out.status, core::StoreResult::Gone);
    EXPECT_EQ(Movements(), 0);
    EXPECT_EQ(Figures(L"铜版纸157g").stock, 0);
}

TEST_F(MovementStoreTest, TheMaterialIsFoundByItsExactNameForPostingAndReversalAlike) {
    // A name differing in case or by a blank is another material.
    AddMaterial(L"PP纸", {0, 0, 0});
    AddMaterial(L"pp纸", {0, 0, 0});
    AddMaterial(L"PP纸 ", {0, 0, 0});
    // The receipt names the lower-case material.
    core::StoreResult out = SaveNewMovement(db.conn(), Entry(In, L"pp纸", 8, 16), L"admin", L"-");
    ASSERT_TRUE(out.ok());
    // SQLite's LIKE ignores case for ASCII letters, so this lists all three materials by id. Only
    // the second, whose name matches exactly, took the 8.
    EXPECT_EQ(db.Text(L"select group_concat(n_stock, '/') from (select n_stock from tstuff where s_name like 'pp纸%' "
                      L"order by id1)"),
              L"0/8/0");
    // The reversal finds that same row again.
    ASSERT_TRUE(DeleteMovements(db.conn(), {out.id}).ok());
    EXPECT_EQ(db.Text(L"select group_concat(n_stock, '/') from (select n_stock from tstuff where s_name like 'pp纸%' "
                      L"order by id1)"),
              L"0/0/0");
}

TEST_F(MovementStoreTest, ReversalTakesWhatTheTableHoldsAndSkipsIdsThatNameNoRow) {
    const std::wstring A = L"铜版纸157g";
    // 30 received for 150 and 4 issued for 20 leave 26 worth 130.
    core::StoreResult r = SaveNewMovement(db.conn(), Entry(In, A, 30, 150), L"admin", L"-");
    core::StoreResult i = SaveNewMovement(db.conn(), Entry(Out, A, 4, 20), L"admin", L"-");
    ASSERT_TRUE(r.ok() && i.ok());
    // Changed behind the page's back: the delete reverses the stored 6, not a stale 4.
    db::Execute(db.conn(), L"update tcost set n_count=6, f_sumprice=30 where id1=?", {static_cast<long long>(i.id)});
    // The material is made to agree with the stored 6: 30 − 6 = 24 and 150 − 30 = 120.
    db::Execute(db.conn(), L"update tstuff set n_stock=24, f_sumprice=120 where s_name=?", {A});
    // One real id named twice and one id with no row. The row is reversed and deleted once and the
    // missing id is skipped, so the stock returns to 30/150 and the price to 5.
    core::StoreResult out = DeleteMovements(db.conn(), {i.id, 777777, i.id});
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.deleted, 1);
    EXPECT_EQ(Figures(A).stock, 30);
    EXPECT_DOUBLE_EQ(Figures(A).value, 150);
    EXPECT_DOUBLE_EQ(Figures(A).price, 5);
    // Nothing at all to delete.
    out = DeleteMovements(db.conn(), {777777});
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.deleted, 0);
    // Only the receipt is left.
    EXPECT_EQ(Movements(), 1);
}

TEST_F(MovementStoreTest, AMovementWhoseMaterialWasDeletedMovesNoStock) {
    const std::wstring A = L"铜版纸157g";
    // Posted while the material still exists.
    core::StoreResult r = SaveNewMovement(db.conn(), Entry(In, A, 5, 10), L"admin", L"-");
    ASSERT_EQ(r.unposted, 0);
    db::Execute(db.conn(), L"delete from tstuff where s_name=?", {A});
    // With the material gone, the edit still saves and reports one movement unposted.
    core::StoreResult e = SaveMovementEdit(db.conn(), r.id, Entry(In, A, 7, 14));
    EXPECT_TRUE(e.ok());
    EXPECT_EQ(e.unposted, 1);
    // Every material row as one text, to show that the delete neither changes one nor makes one.
    const std::wstring before = db.Text(L"select group_concat(s_name || n_stock || f_sumprice || f_price) from tstuff");
    core::StoreResult d = DeleteMovements(db.conn(), {r.id});
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.deleted, 1);
    EXPECT_EQ(d.unposted, 1);
    EXPECT_EQ(db.Text(L"select group_concat(s_name || n_stock || f_sumprice || f_price) from tstuff"), before);
}

TEST_F(MovementStoreTest, ADeleteThatWouldTakeTheStockPastThirtyTwoBitsDeletesNothing) {
    const std::wstring C = L"不干胶";
    // C goes from 2147483600 to 2147483590.
    core::StoreResult i = SaveNewMovement(db.conn(), Entry(Out, C, 10, 1), L"admin", L"-");
    ASSERT_TRUE(i.ok());
    // Giving back 10 on 2147483640 would make 2147483650, past 2147483647. So the delete is
    // refused, its error names the material, and both the row and the stock stay.
    db::Execute(db.conn(), L"update tstuff set n_stock=2147483640 where s_name=?", {C});
    core::StoreResult d = DeleteMovements(db.conn(), {i.id});
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find(C), std::wstring::npos);
    EXPECT_EQ(Movements(), 1);
    EXPECT_EQ(Figures(C).stock, 2147483640);
}

// A trigger that refuses every write of a material row: the save or delete
// fails after its movement row was written or deleted.
class FailingPostingTest : public MovementStoreTest {
protected:
    // The trigger fires on updates of tstuff only, so material rows can still be added while it is
    // armed.
    void Arm() {
        ASSERT_TRUE(SUCCEEDED(db::Execute(db.conn(), L"create trigger refuse_stock before update on tstuff "
                                                     L"begin select raise(abort, 'stock row refused'); end")));
    }
    // The result is not checked; each test calls this only after Arm.
    void Disarm() { db::Execute(db.conn(), L"drop trigger refuse_stock"); }
};

TEST_F(FailingPostingTest, ASaveThatFailsAfterItsRowLeavesNeitherTheRowNorAStockChange) {
    const std::wstring A = L"铜版纸157g";
    // Saved before arming: 10 worth 25.
    core::StoreResult first = SaveNewMovement(db.conn(), Entry(In, A, 10, 25), L"admin", L"-");
    ASSERT_TRUE(first.ok());
    Arm();
    // The movement row is inserted, then the stock update is aborted. The row count of 1 shows
    // that the insert was undone along with it.
    core::StoreResult out = SaveNewMovement(db.conn(), Entry(In, A, 5, 12.5), L"admin", L"-");
    EXPECT_EQ(out.status, core::StoreResult::Failed);
    EXPECT_NE(out.error.find(L"stock row refused"), std::wstring::npos);
    EXPECT_EQ(Movements(), 1);
    // The edit fails the same way, and the row keeps its count of 10.
    out = SaveMovementEdit(db.conn(), first.id, Entry(In, A, 99, 1));
    EXPECT_EQ(out.status, core::StoreResult::Failed);
    EXPECT_EQ(db.Text(L"select n_count from tcost where id1=?", {static_cast<long long>(first.id)}), L"10");
    EXPECT_EQ(Figures(A).stock, 10);
    EXPECT_DOUBLE_EQ(Figures(A).value, 25);
    // Nothing was left open: the next save goes through.
    Disarm();
    EXPECT_TRUE(SaveNewMovement(db.conn(), Entry(In, A, 5, 12.5), L"admin", L"-").ok());
    // 10 + 5.
    EXPECT_EQ(Figures(A).stock, 15);
}

TEST_F(FailingPostingTest, ADeleteThatFailsAfterItsRowsWentKeepsThemAndTheStock) {
    const std::wstring A = L"铜版纸157g", B = L"双胶纸70g";
    core::StoreResult r = SaveNewMovement(db.conn(), Entry(In, A, 10, 25), L"admin", L"-");
    // Two materials, so the delete has two stock rows to update.
    core::StoreResult s = SaveNewMovement(db.conn(), Entry(In, B, 3, 6), L"admin", L"-");
    ASSERT_TRUE(r.ok() && s.ok());
    Arm();
    // A stock update fails after both rows are deleted; both rows come back and neither stock
    // moves.
    core::StoreResult d = DeleteMovements(db.conn(), {r.id, s.id});
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find(L"stock row refused"), std::wstring::npos);
    EXPECT_EQ(Movements(), 2);
    EXPECT_EQ(Figures(A).stock, 10);
    EXPECT_EQ(Figures(B).stock, 3);
    Disarm();
    // Disarmed, the same two ids are deleted, taking each material back to 0.
    d = DeleteMovements(db.conn(), {r.id, s.id});
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(Figures(A).stock, 0);
    EXPECT_EQ(Figures(B).stock, 0);
}

}  // namespace
