// The ten-year ledger: the plan is the same every time and its searches
// match what they promise; written through the data library it passes the
// bookkeeper's check, and the check finds each kind of damage a crash or a
// broken save could leave.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/bench/LedgerPlan.h"
#include "app/bench/LedgerWriter.h"
#include "app/bench/tests/LedgerTesting.h"

using namespace tavrin;
using namespace tavrin::bench;

namespace {

// Registers the OLE environment for the whole test binary, so OleInitialize runs before any test
// opens the data library and OleUninitialize runs after the last; the pointer is kept only so the
// call runs during static initialization.
const auto* const kOle = ::testing::AddGlobalTestEnvironment(new testing_support::OleEnvironment);
using testing_support::DistDir;

// Counts customers whose name contains `text` anywhere, so each search fact is checked against the
// rows themselves rather than the plan's own count.
long Matching(const std::vector<Customer>& list, const std::wstring& text) {
    return static_cast<long>(std::count_if(list.begin(), list.end(), [&](const Customer& c) {
        return c.name.find(text) != std::wstring::npos;
    }));
}
// Counts rows whose date, taken by `date`, lies in the half-open window [start, end), with an
// empty start or end leaving that side open. The dates compare as text, so 2015-01-01..2015-01-02
// counts only rows dated 2015-01-01.
template <class Rows, class DateOf>
long InRange(const Rows& rows, const SearchWindow& w, DateOf date) {
    return static_cast<long>(std::count_if(rows.begin(), rows.end(), [&](const auto& r) {
        const std::wstring& d = date(r);
        return (w.start.empty() || d >= w.start) && (w.end.empty() || d < w.end);
    }));
}

// The default plan's sizes: 50000 orders sharing 250000 child rows, five per order on average.
TEST(LedgerPlan, TenYearsOfABusyShopWithExactSearchWindows) {
    LedgerPlan plan;
    EXPECT_EQ(plan.Orders().size(), 50000u);
    EXPECT_EQ(plan.ChildRows(), 250000);
    EXPECT_EQ(plan.Customers().size(), 3000u);
    EXPECT_EQ(plan.Materials().size(), 500u);
    EXPECT_EQ(plan.Movements().size(), 100000u);
    EXPECT_EQ(plan.Accounts().size(), 20u);
    const LedgerFacts& f = plan.Facts();

    // What each search must give, counted independently of the plan's own bookkeeping.
    EXPECT_EQ(Matching(plan.Customers(), f.customerOne.text), 1);
    // customerMany must match a third of the 3000 customers, and customerAll every one of them.
    EXPECT_EQ(Matching(plan.Customers(), f.customerMany.text), 1000);
    EXPECT_EQ(Matching(plan.Customers(), f.customerAll.text), 3000);
    auto material = [&](const std::wstring& text) {
        return static_cast<long>(std::count_if(plan.Movements().begin(), plan.Movements().end(),
                                               [&](const Movement& m) { return m.material.find(text) != std::wstring::npos; }));
    };
    // Material searches run over the movements, not the material list: one movement, then 1000,
    // then all 100000.
    EXPECT_EQ(material(f.materialOne.text), 1);
    EXPECT_EQ(material(f.materialMany.text), 1000);
    EXPECT_EQ(material(f.materialAll.text), 100000);
    auto billDate = [](const Order& o) -> const std::wstring& { return o.billDate; };
    auto moveDate = [](const Movement& m) -> const std::wstring& { return m.date; };
    for (const SearchWindow* w : {&f.orderDateOne, &f.orderDateMany, &f.orderDateAll})
        EXPECT_EQ(InRange(plan.Orders(), *w, billDate), w->rows) << w->start << L".." << w->end;
    for (const SearchWindow* w : {&f.movementDateOne, &f.movementDateMany, &f.movementDateAll})
        EXPECT_EQ(InRange(plan.Movements(), *w, moveDate), w->rows) << w->start << L".." << w->end;
    // Beyond matching the rows, the windows themselves must carry the promised sizes.
    EXPECT_EQ(f.orderDateOne.rows, 1);
    EXPECT_EQ(f.orderDateMany.rows, 1000);
    EXPECT_EQ(f.orderDateAll.rows, 50000);
    EXPECT_EQ(f.movementDateMany.rows, 1000);
    // Ten years of dates, the lone first order and movement the day before them.
    EXPECT_EQ(plan.Orders().front().billDate, L"2014-12-31");
    // The first order falls on 2014-12-31, the day before DayText(2015, 0), and the last on
    // 2024-12-31, so the others span 2015 through 2024.
    EXPECT_EQ(plan.Orders().back().billDate, L"2024-12-31");
    EXPECT_EQ(plan.Movements().back().date, L"2024-12-31");
    // The next free order number is one past the 50000 written.
    EXPECT_EQ(f.nextOrderNo, 50001);

    // The same seed gives the same ledger; another seed another one.
    LedgerPlan again;
    // Equal values at two deep positions show the default seed repeats the same sequence, and
    // equal facts text shows the searches repeat too.
    EXPECT_EQ(again.Orders()[12345].customer, plan.Orders()[12345].customer);
    EXPECT_EQ(again.Movements()[54321].amount, plan.Movements()[54321].amount);
    EXPECT_EQ(again.Facts().Text(), f.Text());
    // This uses another seed with the default sizes. Two adjacent customers are compared together,
    // so a chance equal pick at one index does not fail the test.
    LedgerPlan other(LedgerSize{}, 7);
    EXPECT_NE(other.Orders()[12345].customer + other.Orders()[12346].customer,
              plan.Orders()[12345].customer + plan.Orders()[12346].customer);

    // Facts written by Text must parse back to the same text, and a text holding only one field
    // must be refused.
    LedgerFacts read;
    ASSERT_TRUE(LedgerFacts::Parse(f.Text(), read));
    EXPECT_EQ(read.Text(), f.Text());
    EXPECT_FALSE(LedgerFacts::Parse(L"customer.one.text=x\n", read));
}

// DayText counts days from January 1 of the given year, with negative values going back. 2016 is a
// leap year, so its day 59 is February 29 and day 365 of 2015 is 2016-01-01. Ten years from 2015
// hold 3653 days because of the leap years 2016 and 2020.
TEST(LedgerPlan, DatesAndRounding) {
    EXPECT_EQ(DayText(2015, 0), L"2015-01-01");
    EXPECT_EQ(DayText(2015, -1), L"2014-12-31");
    EXPECT_EQ(DayText(2016, 59), L"2016-02-29");
    EXPECT_EQ(DayText(2015, 365), L"2016-01-01");
    EXPECT_EQ(DaysInYears(2015, 10), 3653);
    // 2.345 must round up to 2.35, and -0.004 must round to zero.
    EXPECT_EQ(Round2(2.345), 2.35);
    EXPECT_EQ(Round2(-0.004), 0.0);
}

// A small ledger written through the program's data library.
class LedgerDb : public ::testing::Test {
protected:
    // Each test gets its own scratch copy of the shipped database, opened as the program opens it
    // and filled with the small ledger. Any failed step stops the test before a query runs.
    void SetUp() override {
        ASSERT_TRUE(scratch.copied());
        ASSERT_EQ(OpenLedger(DistDir(), scratch.path(), builder, conn), L"");
        LedgerSize size = testing_support::SmallLedger();
        plan = std::make_unique<LedgerPlan>(size);
        ASSERT_EQ(WriteLedger(conn.Get(), *plan), L"");
    }
    // conn stays empty when SetUp failed before OpenLedger set it.
    void TearDown() override {
        if (conn) conn->CloseDatabase();
    }
    // The test fails, showing the engine's error text, unless the statement returns exactly S_OK.
    void Exec(const wchar_t* sql, db::Values values = {}) {
        HRESULT hr = db::Execute(conn.Get(), sql, values);
        ASSERT_EQ(hr, S_OK) << db::ErrorText(hr);
    }
    // Reads the first column of the first row as an integer, which suits single-value queries such
    // as count(*).
    long Count(const wchar_t* sql) {
        auto rs = db::NewRecordset(builder.Get());
        EXPECT_EQ(db::Open(rs.Get(), sql, conn.Get(), {}, true), S_OK);
        return static_cast<long>(db::GetInt(rs.Get(), 0));
    }
    // The first problem line that mentions `what`, or "" when none does.
    static std::wstring Mentioning(const LedgerProblems& p, const std::wstring& what) {
        // A substring match, so the expected text may be just a leading part of a longer problem
        // line.
        for (const std::wstring& s : p.items)
            if (s.find(what) != std::wstring::npos) return s;
        return L"";
    }
    testing_support::ScratchDatabase scratch{L"ledger"};
    db::Ptr<IDataBuilder> builder;
    db::Ptr<IDataConnection> conn;
    std::unique_ptr<LedgerPlan> plan;
};

// The SmallLedger sizes must come back exactly, and the four child tables together must hold the
// plan's child rows.
TEST_F(LedgerDb, WrittenRowsAreAllThereAndAddUp) {
    EXPECT_EQ(Count(L"select count(*) from tbill"), 300);
    EXPECT_EQ(Count(L"select count(*) from tcut") + Count(L"select count(*) from tprint") +
                  Count(L"select count(*) from tbind") + Count(L"select count(*) from tproduct"),
              plan->ChildRows());
    EXPECT_EQ(Count(L"select count(*) from tcustom"), 40);
    EXPECT_EQ(Count(L"select count(*) from tcost"), 400);
    EXPECT_EQ(Count(L"select count(*) from toperator"), 3);
    // The tBill counter stands one past the 300 orders.
    EXPECT_EQ(Count(L"select id from tAutoId where stname='tBill'"), 301);
    LedgerProblems p = CheckLedger(builder.Get(), conn.Get());
    EXPECT_TRUE(p.ok()) << p.Text();
}

// Five damages of five different kinds must give exactly five problem lines.
TEST_F(LedgerDb, TheCheckFindsEveryKindOfDamage) {
    const Order& o = plan->Orders()[7];
    const Customer& c = plan->Customers()[3];
    const Material& m = plan->Materials()[2];
    // Deleting the lowest tprint row of order 7 leaves it one row short of its planned prints, and
    // the check reports the count that remains.
    Exec(L"delete from tprint where id1=(select min(id1) from tprint where s_billno=?)", {o.no});  // an order lost a row
    Exec(L"insert into tcut (s_billno, s_kinds) values ('99999', 'x')");                         // a row without its order
    Exec(L"update tcustom set n_nobillcount=n_nobillcount+1 where s_name=?", {c.name});           // totals drifted
    Exec(L"update tstuff set n_stock=n_stock-3 where s_name=?", {m.name});                         // stock drifted
    Exec(L"insert into tbill (s_no, s_corp) values ('5', '')");                                  // a number used twice
    LedgerProblems p = CheckLedger(builder.Get(), conn.Get());
    EXPECT_NE(Mentioning(p, L"order " + o.no + L" has " + std::to_wstring(o.prints.size() - 1) + L" rows in tprint"), L"")
        << p.Text();
    EXPECT_NE(Mentioning(p, L"1 rows of tcut without their order (e.g. 99999)"), L"") << p.Text();
    EXPECT_NE(Mentioning(p, L"customer " + c.name), L"") << p.Text();
    // The check reports the stock as it now stands in tstuff, three below the plan's figure.
    EXPECT_NE(Mentioning(p, L"material " + m.name + L" stock " + std::to_wstring(m.stock - 3)), L"") << p.Text();
    EXPECT_NE(Mentioning(p, L"order number 5 is used 2 times"), L"") << p.Text();
    EXPECT_EQ(p.items.size(), 5u) << p.Text();

    // A counter that fell behind the orders would hand out a used number.
    Exec(L"delete from tbill where id1=(select max(id1) from tbill)");
    // Setting the counter to 300 puts it level with order 300 instead of past it, so the check
    // must report it.
    Exec(L"update tAutoId set id=300 where stname='tBill'");
    p = CheckLedger(builder.Get(), conn.Get());
    EXPECT_NE(Mentioning(p, L"the order counter 300 is not past order 300"), L"") << p.Text();
}

}  // namespace
