// The order store driven as the editor drives it, over a copy of the shipped
// database: the counter, the rows a save writes, the customers' totals on new
// orders, edits and deletes, and saves and deletes made to fail half-way.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/Sql.h"
#include "core/SqlBind.h"
#include "core/ModuleState.h"
#include "core/Transaction.h"
#include "core/testing/WindowTesting.h"
#include "orders/BillStore.h"
#include "orders/WorkTicketExport.h"
#include "orders/tests/OrderTesting.h"
#include "pages/testing/PageChecks.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace {

using namespace tavrin;
using namespace tavrin::orders;
using tavrin::pages::testing::CheckExport;
using tavrin::pages::testing::DbCopy;
using tavrin::pages::testing::ExportFolder;
using tavrin::pages::testing::SheetCell;
using tavrin::win::ToUtf8;
using tavrin::pages::testing::DistDir;

// Fixture driving the order store's functions directly over a database copy, with two customers
// whose totals are read as n_billcount/n_nobillcount/f_sumprice/f_nosumprice text.
class BillStoreTest : public ::testing::Test {
protected:
    // jia starts at 2/0/1200.5/0.0 and yi, given the extra argument, at 2/1/1500.5/300.0, the
    // values the tests return to after deletes.
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << ToUtf8(db.error());
        jia = db.AddCustomer(L"甲印务", L"张三", L"010-1");
        yi = db.AddCustomer(L"乙书店", L"李四", L"021-2", 300);
    }
    std::wstring Q(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    // The leading "0" turns an empty result, such as no row or a null, into 0 instead of a stoll
    // failure; "12" reads as "012", still 12.
    long long N(const std::wstring& sql, db::Values values = {}) { return std::stoll(L"0" + Q(sql, values)); }
    // Empty text when there is no counter row for tBill.
    std::wstring Counter() { return Q(L"select id from tAutoId where stname='tBill'"); }
    // n_billcount, n_nobillcount, f_sumprice, f_nosumprice of a customer.
    std::wstring Totals(long long id) { return orders::testing::CustomerTotals(db, id); }
    // Number of rows in a child table tied to an order by s_billno, used to prove a delete or save
    // took or left a number's rows.
    long long Rows(const wchar_t* table, const std::wstring& no) {
        return N(L"select count(*) from " + std::wstring(table) + L" where s_billno=?", {no});
    }
    void Exec(const std::wstring& sql, db::Values values = {}) { ASSERT_EQ(db::Execute(db.conn(), sql, values), S_OK); }

    // Builds the header of an order numbered from a counter peek, or with an empty number if the
    // peek gives nothing; the total and receivable are taken as given, not computed from price and
    // count.
    BillValues Order(const std::wstring& corp, const std::wstring& total, const std::wstring& receivable,
                     bool settled = false) {
        BillValues v;
        auto next = PeekNextBillNo(db.conn());
        v.header.billNo = next ? std::to_wstring(*next) : L"";
        v.header.corp = corp;
        v.header.name = L"宣传单";
        v.header.price = L"0.5";
        v.header.count = L"200";
        v.header.sumPrice = total;
        v.header.prePay = L"0";
        v.header.pay = L"0";
        v.header.recePay = receivable;
        v.header.billDate = L"2010-05-03";
        // Typed unpadded on purpose: the stored row shows it as 2010-05-08.
        v.header.outDate = L"2010-5-8";
        v.header.settled = settled;
        return v;
    }
    // An order with something on every page, values with "," among them.
    BillValues Filled(const std::wstring& corp) {
        BillValues v = Order(corp, L"100", L"60");
        v.header.condition = L"双面, 彩印";
        v.header.memo = L"加急,周五";
        // counters[0] is stored as n_zhuang, the key that decides whether a binding row is
        // written, and counters[1] as n_ding.
        v.bind.counters[0] = L"2";
        v.bind.counters[1] = L"40000";
        v.bind.memo = L"骑马钉, 两颗";
        v.product = {L"A4", L"3", L"7", L"39800", L"装箱,封口"};
        v.cuts = {{L"铜版纸,157g", L"787×1092", L"500", L"20", L"四开,拼版", L""},
                  {L"", L"a", L"1", L"1", L"no kind", L""},
                  {L"双胶纸", L"", L"", L"", L"", L""}};
        v.prints = {{L"2", L"铜版纸,157g", L"四色", L"3000", L"40000", L"正反", L""}, {L"1", L"", L"红", L"", L"", L"", L""}};
        return v;
    }
    // Saves a new order as user "admin", which the tests then find as both adder and updator.
    core::StoreResult New(const BillValues& v) { return SaveNewBill(db.conn(), v, L"admin"); }
    // No orders and the counter at 1, then `orders` new orders, numbered 1 on.
    void StartNumbering(int orders) {
        Exec(L"delete from tbill");
        Exec(L"update tAutoId set id=1 where stname='tBill'");
        for (int i = 1; i <= orders; ++i) ASSERT_EQ(New(Order(L"甲印务", L"1", L"1")).billNo, std::to_wstring(i));
    }
    // The counter row's value as text; null: no counter row.
    void SetCounter(const wchar_t* counter) {
        if (counter) Exec(L"update tAutoId set id=? where stname='tBill'", {std::wstring(counter)});
        else Exec(L"delete from tAutoId where stname='tBill'");
    }
    // Edits are saved as "op1", so a changed updator with an unchanged adder shows an edit took
    // place.
    core::StoreResult Edit(const BillValues& v) { return SaveEditedBill(db.conn(), v, L"op1"); }
    // Finds the row id by number; 0 when no order has it, through N's leading "0".
    long long IdOf(const std::wstring& no) { return N(L"select id1 from tbill where s_no=?", {no}); }

    DbCopy db;
    long long jia = 0, yi = 0;
};

// With no counter row, a peek creates one at 1 and shows 1, a second peek shows the same 1, and
// only the save claims it and moves the counter to 2.
TEST_F(BillStoreTest, MissingCounterIsMadeWithOneAndOnlyTheInsertAdvancesIt) {
    Exec(L"delete from tAutoId");
    auto peek = PeekNextBillNo(db.conn());
    ASSERT_TRUE(peek.has_value());
    EXPECT_EQ(*peek, 1);
    EXPECT_EQ(Counter(), L"1");
    // An editor opened and left without saving: the counter stays, the next one shows the same.
    EXPECT_EQ(PeekNextBillNo(db.conn()).value_or(0), 1);
    EXPECT_EQ(Counter(), L"1");

    core::StoreResult r = New(Order(L"甲印务", L"100", L"60"));
    ASSERT_TRUE(r.ok()) << ToUtf8(r.error);
    EXPECT_EQ(r.billNo, L"1");
    EXPECT_EQ(Q(L"select s_no from tbill"), L"1");
    EXPECT_EQ(Counter(), L"2");
    EXPECT_EQ(N(L"select count(*) from tAutoId"), 1);
    EXPECT_EQ(PeekNextBillNo(db.conn()).value_or(0), 2);
}

// After orders 1 and 2, a counter that is missing or at or below the largest stored number must
// still give 3, both in the peek and in the save.
TEST_F(BillStoreTest, NumbersAreNeverGivenOutTwiceWhenTheCounterIsMissingOrBehind) {
    const struct {
        const char* what;
        const wchar_t* counter;  // the counter row after orders 1 and 2; null: no row
    } cases[] = {{"missing", nullptr}, {"below", L"1"}, {"at the largest", L"2"}, {"far below", L"0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartNumbering(2);
        SetCounter(c.counter);
        // The editor shows the number the save then claims.
        EXPECT_EQ(PeekNextBillNo(db.conn()).value_or(0), 3);
        core::StoreResult r = New(Order(L"甲印务", L"1", L"1"));
        ASSERT_TRUE(r.ok()) << ToUtf8(r.error);
        EXPECT_EQ(r.billNo, L"3");
        EXPECT_EQ(Counter(), L"4");
        EXPECT_EQ(N(L"select count(*) from tAutoId where stname='tBill'"), 1);
        // Three distinct numbers for three orders: no number was handed out twice.
        EXPECT_EQ(N(L"select count(distinct s_no) from tbill"), 3);
    }
    // A counter ahead of the stored numbers is kept; a number that is no plain digits is no number.
    Exec(L"update tbill set s_no='9x' where s_no='3'");
    Exec(L"update tAutoId set id=7 where stname='tBill'");
    EXPECT_EQ(New(Order(L"甲印务", L"1", L"1")).billNo, L"7");
    EXPECT_EQ(Counter(), L"8");
}

// Stored numbers that are too large to count (25 digits, ten digits, or 2147483647 itself) are
// passed over, so numbering continues from the plain 1 and 2 at 3.
TEST_F(BillStoreTest, AStoredNumberBeyondTheLastOneLeavesNewOrdersNumberedFromThePlainOnes) {
    const struct {
        const char* what;
        const wchar_t* stored;   // the hand-edited number of a third order
        const wchar_t* counter;  // the counter row then; null: no row
    } cases[] = {
        {"25 digits, no counter", L"1234567890123456789012345", nullptr},
        {"25 digits, counter behind", L"1234567890123456789012345", L"1"},
        {"ten digits, no counter", L"9999999999", nullptr},
        {"ten digits, counter behind", L"9999999999", L"2"},
        {"one past the last, no counter", L"2147483647", nullptr},
        {"counter left negative", L"9999999999", L"-9223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartNumbering(3);
        Exec(L"update tbill set s_no=? where s_no='3'", {std::wstring(c.stored)});
        SetCounter(c.counter);
        // What a new editor shows, the counter row it makes when there is none,
        // and what its save claims; the save puts a counter left negative right.
        EXPECT_EQ(PeekNextBillNo(db.conn()).value_or(0), 3);
        // A peek writes a counter row only when there is none; an existing counter, even a
        // negative one, stays until the save sets it to 4.
        EXPECT_EQ(Counter(), c.counter ? std::wstring(c.counter) : L"3");
        core::StoreResult r = New(Order(L"甲印务", L"1", L"1"));
        ASSERT_TRUE(r.ok()) << ToUtf8(r.error);
        EXPECT_EQ(r.billNo, L"3");
        EXPECT_EQ(Counter(), L"4");
        EXPECT_EQ(New(Order(L"甲印务", L"1", L"1")).billNo, L"4");
        EXPECT_EQ(Counter(), L"5");
    }
    // The limit is met only when the next number really passes it.
    Exec(L"update tAutoId set id=2147483646 where stname='tBill'");
    core::StoreResult last = New(Order(L"甲印务", L"1", L"1"));
    ASSERT_TRUE(last.ok()) << ToUtf8(last.error);
    EXPECT_EQ(last.billNo, L"2147483646");
    EXPECT_EQ(Counter(), L"2147483647");
    core::StoreResult past = New(Order(L"甲印务", L"1", L"1"));
    EXPECT_EQ(past.status, core::StoreResult::Refused);
    EXPECT_EQ(past.error, L"订单编号已达上限 (2147483646), 不能再增加订单.");
    // The refused save leaves the counter where it was.
    EXPECT_EQ(Counter(), L"2147483647");
}

// Two orders forced to share a number must still be edited and deleted by their own row ids, each
// moving only its own customer's share.
TEST_F(BillStoreTest, AnOrderSharingItsNumberIsEditedAndDeletedAloneByItsId) {
    core::StoreResult a = New(Order(L"甲印务", L"100", L"60"));
    core::StoreResult b = New(Order(L"乙书店", L"40", L"40"));
    ASSERT_TRUE(a.ok() && b.ok());
    const long long idA = IdOf(a.billNo), idB = IdOf(b.billNo);
    Exec(L"update tbill set s_no=? where id1=?", {a.billNo, idB});  // an older file's duplicate
    // yi's 40/40 order on top of 2/1/1500.5/300.0 gives 3/2/1540.5/340.0.
    ASSERT_EQ(Totals(yi), L"3/2/1540.5/340.0");

    for (long long id : {idB, idA}) {
        SCOPED_TRACE(id == idA ? "first" : "second");
        const long long other = id == idA ? idB : idA;
        const std::wstring otherRow = orders::testing::TableRows(db, L"tbill", other);
        const std::wstring jiaBefore = Totals(jia), yiBefore = Totals(yi);
        BillValues v;
        std::wstring notice;
        ASSERT_TRUE(LoadBill(db.conn(), id, v, nullptr, &notice));
        // Neither order has child rows, so sharing the number gives LoadBill nothing to warn
        // about.
        EXPECT_EQ(notice, L"");  // no child rows: nothing to tell apart
        EXPECT_EQ(v.header.corp, id == idA ? L"甲印务" : L"乙书店");
        v.header.name = L"海报";
        v.header.memo = L"只改这一张";
        v.header.sumPrice = L"50";
        v.header.recePay = L"45";
        core::StoreResult e = Edit(v);
        ASSERT_TRUE(e.ok()) << ToUtf8(e.error);
        EXPECT_EQ(orders::testing::TableRows(db, L"tbill", other), otherRow);
        EXPECT_EQ(Q(L"select s_cargoname || '/' || s_memo || '/' || f_sumprice from tbill where id1=?", {id}),
                  L"海报/只改这一张/50.0");
        if (id == idB) {
            EXPECT_EQ(Totals(jia), jiaBefore);
            // yi loses the stored 40/40 and gains 50/45: 1540.5 - 40 + 50 = 1550.5 and 340 - 40 +
            // 45 = 345.
            EXPECT_EQ(Totals(yi), L"3/2/1550.5/345.0");  // 40 / 40 out, 50 / 45 in
        } else {
            // jia was 3/1/1300.5/60.0; taking 100/60 out and putting 50/45 in gives 1250.5 and 45.
            EXPECT_EQ(Totals(jia), L"3/1/1250.5/45.0");  // 100 / 60 out, 50 / 45 in
            EXPECT_EQ(Totals(yi), yiBefore);
        }
    }

    // Deleting one leaves the other and its customer's totals.
    const std::wstring rowA = orders::testing::TableRows(db, L"tbill", idA), jiaTotals = Totals(jia);
    // DeleteBills takes the row ids and the order numbers separately; here only idB's id is listed
    // although the number is shared.
    core::StoreResult d = DeleteBills(db.conn(), {idB}, {a.billNo});
    ASSERT_TRUE(d.ok()) << ToUtf8(d.error);
    EXPECT_EQ(d.deleted, 1);
    EXPECT_EQ(orders::testing::TableRows(db, L"tbill"), rowA);
    EXPECT_EQ(Totals(jia), jiaTotals);
    // yi loses the 50/45 of the edited order: 1550.5 - 50 = 1500.5 and 345 - 45 = 300, back to its
    // start.
    EXPECT_EQ(Totals(yi), L"2/1/1500.5/300.0");
}

// When two orders share a number and both have child rows, the rows cannot be told apart, so
// loading shows none with a notice, and any edit or single delete is refused.
TEST_F(BillStoreTest, ChildRowsOfASharedNumberAreNeverGuessedAt) {
    core::StoreResult a = New(Filled(L"甲印务"));
    core::StoreResult b = New(Filled(L"乙书店"));
    ASSERT_TRUE(a.ok() && b.ok());
    const long long idA = IdOf(a.billNo), idB = IdOf(b.billNo);
    // Renumbers b to a's number in the order table and in all four child tables, so every child
    // row now matches both orders.
    for (const wchar_t* t : {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct"})
        Exec(std::wstring(L"update ") + t + (std::wstring(t) == L"tbill" ? L" set s_no=? where s_no=?" : L" set s_billno=? where s_billno=?"),
             {a.billNo, b.billNo});
    // Includes the customers' table so that a refused operation is also shown to have moved no
    // totals.
    auto everything = [&] {
        std::wstring all;
        for (const wchar_t* t : {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct", L"tcustom"})
            all += orders::testing::TableRows(db, t) + L"\n";
        return all;
    };
    const std::wstring before = everything();

    for (long long id : {idA, idB}) {
        BillValues v;
        std::wstring notice;
        ASSERT_TRUE(LoadBill(db.conn(), id, v, nullptr, &notice));
        EXPECT_EQ(v.header.corp, id == idA ? L"甲印务" : L"乙书店");
        // The notice carries the "cannot distinguish" wording also checked in the refusal errors
        // below.
        EXPECT_NE(notice.find(L"无法区分"), std::wstring::npos) << ToUtf8(notice);
        EXPECT_TRUE(v.cuts.empty() && v.prints.empty());
        EXPECT_EQ(v.product.size, L"");
        EXPECT_EQ(v.bind.counters[0], L"");
        // Saving it, as loaded or with rows of its own, would take or leave rows on a guess.
        v.header.memo = L"改";
        core::StoreResult e = Edit(v);
        EXPECT_FALSE(e.ok());
        EXPECT_NE(e.error.find(L"无法区分"), std::wstring::npos) << ToUtf8(e.error);
        v.cuts = {{L"铜版纸", L"", L"1", L"0", L"", L""}};
        // Adding cutting rows of its own is refused too, since saving would replace rows belonging
        // to the other order.
        EXPECT_FALSE(Edit(v).ok());
        EXPECT_EQ(everything(), before);
    }
    core::StoreResult d = DeleteBills(db.conn(), {idB}, {a.billNo});
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find(L"无法区分"), std::wstring::npos) << ToUtf8(d.error);
    EXPECT_EQ(everything(), before);

    // Both together: every row of the number goes, each share as stored.
    d = DeleteBills(db.conn(), {idA, idB}, {a.billNo, a.billNo});
    ASSERT_TRUE(d.ok()) << ToUtf8(d.error);
    EXPECT_EQ(d.deleted, 2);
    for (const wchar_t* t : {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct"}) EXPECT_EQ(db.Count(t), 0) << ToUtf8(t);
    EXPECT_EQ(Totals(jia), L"2/0/1200.5/0.0");
    EXPECT_EQ(Totals(yi), L"2/1/1500.5/300.0");
}

// 0.1 and 0.2 added and then taken away must leave the sums at exactly zero, not a binary
// remainder; the last check compares with 0 in SQL rather than through the printed text.
TEST_F(BillStoreTest, CentsAddedAndTakenAgainLeaveTheSumsAtExactlyZero) {
    Exec(L"update tcustom set n_billcount=0, n_nobillcount=0, f_sumprice=0, f_nosumprice=0 where id1=?", {jia});
    core::StoreResult a = New(Order(L"甲印务", L"0.1", L"0.1"));
    core::StoreResult b = New(Order(L"甲印务", L"0.2", L"0.2"));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(Totals(jia), L"2/2/0.3/0.3");
    ASSERT_TRUE(DeleteBills(db.conn(), {IdOf(a.billNo), IdOf(b.billNo)}, {a.billNo, b.billNo}).ok());
    EXPECT_EQ(Totals(jia), L"0/0/0.0/0.0");
    EXPECT_EQ(N(L"select count(*) from tcustom where id1=? and f_sumprice=0 and f_nosumprice=0", {jia}), 1);
}

// Sums stay within the range where every cent is exact: the largest order a
// customer's sums allow comes and goes leaving them exactly as they were, and
// a cent more, or an amount beyond the range, is refused with nothing written.
TEST_F(BillStoreTest, ACustomersLargestAllowedOrderComesAndGoesExactlyAndACentMoreIsRefused) {
    // jia's sum of 1200.5 plus this gives 999999999999.99, the bound checked below.
    const std::wstring largest = L"999999998799.49";  // 1200.5 of 甲印务's sum below the bound
    const std::wstring before = Totals(jia);
    ASSERT_EQ(before, L"2/0/1200.5/0.0");
    // Compares the stored reals with bound doubles, so exact equality is tested rather than
    // rounded text.
    auto exactly = [&](double sum, double noSum) {
        return N(L"select count(*) from tcustom where id1=? and f_sumprice=? and f_nosumprice=?",
                 {jia, db::Real(sum), db::Real(noSum)});
    };
    core::StoreResult big = New(Order(L"甲印务", largest, largest));
    ASSERT_TRUE(big.ok()) << ToUtf8(big.error);
    EXPECT_EQ(exactly(999999999999.99, 999999998799.49), 1) << ToUtf8(Totals(jia));

    // Each case must be refused with the error starting with the named field, no order row, an
    // unmoved counter and unmoved totals.
    const struct {
        const char* what;
        const wchar_t *total, *receivable, *named;
    } refused[] = {
        {"a cent past the customer's sum", L"0.01", L"0", L"客户「甲印务」的「∑￥总价」合计将超出范围"},
        {"a receivable past the customer's sum", L"0", L"1200.51", L"客户「甲印务」的「￥应收款」合计将超出范围"},
        {"an order's own total", L"2.14748364485252E+16", L"0", L"「∑￥总价」超出范围"},
    };
    for (const auto& c : refused) {
        const long long bills = db.Count(L"tbill");
        const std::wstring counter = Counter(), totals = Totals(jia);
        core::StoreResult r = New(Order(L"甲印务", c.total, c.receivable));
        EXPECT_FALSE(r.ok()) << c.what;
        // find returning 0 means the error starts with the named text.
        EXPECT_EQ(r.error.find(c.named), 0u) << c.what << ": " << ToUtf8(r.error);
        EXPECT_EQ(db.Count(L"tbill"), bills) << c.what;
        EXPECT_EQ(Counter(), counter) << c.what;
        EXPECT_EQ(Totals(jia), totals) << c.what;
    }

    // Deleting the largest order takes its share back to exactly 1200.5 and 0.
    ASSERT_TRUE(DeleteBills(db.conn(), {IdOf(big.billNo)}, {big.billNo}).ok());
    EXPECT_EQ(Totals(jia), before);
    EXPECT_EQ(exactly(1200.5, 0), 1);
}

// Dates typed with "/" or "-", unpadded or as eight digits, are stored as YYYY-MM-DD, so text
// comparison in a month search finds them.
TEST_F(BillStoreTest, TypedDatesAreStoredPaddedAndFoundByAMonthSearch) {
    const struct {
        const wchar_t *typed, *stored;
    } cases[] = {{L"2024/5/9", L"2024-05-09"}, {L"2024-5-9", L"2024-05-09"}, {L"2024-05-31", L"2024-05-31"},
                 {L"2024-6-1", L"2024-06-01"}, {L"20240520", L"2024-05-20"}};
    for (const auto& c : cases) {
        BillValues v = Order(L"甲印务", L"1", L"1");
        v.header.billDate = c.typed;
        v.header.outDate = c.typed;
        core::StoreResult r = New(v);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(Q(L"select s_billtime || '|' || s_outtime from tbill where s_no=?", {r.billNo}),
                  std::wstring(c.stored) + L"|" + c.stored);
    }
    // Search leaves the end date out and Compound includes it, so only Compound also finds
    // 2024-06-01.
    for (sql::DateRange kind : {sql::DateRange::Search, sql::DateRange::Compound}) {
        const sql::SqlText sql =
            sql::SelectWhere(L"tbill", sql::DateCondition(L"s_billtime", L"2024-05-01", L"2024-06-01", kind));
        std::vector<std::wstring> found;
        auto rs = db::NewRecordset(core::Builder().Get());
        ASSERT_EQ(db::Open(rs.Get(), sql.text + L" order by s_billtime", db.conn(), sql::ToValueList(sql.values), true),
                  S_OK);
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) found.push_back(db::GetText(rs.Get(), L"s_billtime"));
        // Two entries for 2024-05-09, typed once with "/" and once with "-".
        std::vector<std::wstring> want{L"2024-05-09", L"2024-05-09", L"2024-05-20", L"2024-05-31"};
        if (kind == sql::DateRange::Compound) want.push_back(L"2024-06-01");
        EXPECT_EQ(found, want);
    }
    // A text that is no date, which no search would find, is not stored at all.
    const long long orders = N(L"select count(*) from tbill");
    const std::wstring counter = Q(L"select id from tAutoId where stname='tBill'");
    // Text that is no date is refused before the counter or the order table is touched.
    for (const wchar_t* typed : {L"五月初", L"2024-59"}) {
        BillValues v = Order(L"甲印务", L"1", L"1");
        v.header.outDate = typed;
        const core::StoreResult r = New(v);
        EXPECT_EQ(r.status, core::StoreResult::Refused);
        EXPECT_EQ(r.error, L"「付货日期」不是有效的日期 (年-月-日, 如 2024-05-09), 订单未保存.");
    }
    EXPECT_EQ(N(L"select count(*) from tbill"), orders);
    EXPECT_EQ(Q(L"select id from tAutoId where stname='tBill'"), counter);
}

// A new order writes one order row, exactly the child rows whose keys are filled, and adds its
// share only to its own customer.
TEST_F(BillStoreTest, NewOrderWritesExactlyItsRowsAndAddsItsShare) {
    const std::wstring before = Totals(yi);
    core::StoreResult r = New(Filled(L"甲印务"));
    ASSERT_TRUE(r.ok()) << ToUtf8(r.error);
    const std::wstring no = r.billNo;
    EXPECT_EQ(N(L"select count(*) from tbill"), 1);
    EXPECT_EQ(Q(L"select s_corp || '|' || s_cargoname || '|' || f_price || '|' || n_count || '|' || f_sumprice || '|' || "
                L"f_recepay || '|' || s_billtime || '|' || s_outtime || '|' || n_ynfinish || '|' || s_condition || '|' || "
                L"s_memo || '|' || s_adder || '|' || s_updator from tbill"),
              L"甲印务|宣传单|0.5|200|100.0|60.0|2010-05-03|2010-05-08|0|双面, 彩印|加急,周五|admin|admin");
    // Adder time and updater time are the same on a new order, and both follow the date-time
    // pattern.
    EXPECT_EQ(N(L"select count(*) from tbill where s_addtime = s_updatetime and s_addtime glob "
                L"'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
              1);
    // Binding with 撞 filled, product with a size, grid rows with a paper only.
    EXPECT_EQ(Rows(L"tbind", no), 1);
    EXPECT_EQ(Q(L"select n_zhuang || '/' || n_ding || '/' || n_fumo || '/' || s_memo from tbind"), L"2/40000/0/骑马钉, 两颗");
    EXPECT_EQ(Rows(L"tproduct", no), 1);
    EXPECT_EQ(Q(L"select s_size || '/' || n_dao || '/' || n_workcount || '/' || n_count || '/' || s_memo from tproduct"),
              L"A4/3/7/39800/装箱,封口");
    // The row with no kind is dropped; the kind-only row is stored with its empty numbers as 0.
    EXPECT_EQ(Rows(L"tcut", no), 2);
    EXPECT_EQ(Q(L"select group_concat(s_kinds || '/' || s_size || '/' || n_count || '/' || n_addcount || '/' || s_memo, ';') "
                L"from (select * from tcut order by id1)"),
              L"铜版纸,157g/787×1092/500/20/四开,拼版;双胶纸//0/0/");
    EXPECT_EQ(Rows(L"tprint", no), 1);
    EXPECT_EQ(Q(L"select n_unit || '/' || s_paper || '/' || s_color || '/' || s_size || '/' || n_count || '/' || s_memo "
                L"from tprint"),
              L"2/铜版纸,157g/四色/3000/40000/正反");
    // AddCustomer starts a customer at 2 orders, 1200.5 in total.
    EXPECT_EQ(Totals(jia), L"3/1/1300.5/60.0");
    EXPECT_EQ(Totals(yi), before);
}

// Empty binding and product keys and a cutting row with no kind write no child rows; an order for
// a customer not in the table still saves but moves no totals.
TEST_F(BillStoreTest, EmptyKeysWriteNoChildRowsAndAnUnknownCustomerChangesNoTotals) {
    BillValues v = Filled(L"丙 不存在");
    v.bind.counters[0].clear();
    v.product.size.clear();
    v.cuts = {{L"", L"787", L"5", L"", L"", L""}};
    v.prints.clear();
    const std::wstring a = Totals(jia), b = Totals(yi);
    core::StoreResult r = New(v);
    ASSERT_TRUE(r.ok()) << ToUtf8(r.error);
    for (const wchar_t* t : {L"tbind", L"tproduct", L"tcut", L"tprint"}) EXPECT_EQ(db.Count(t), 0) << ToUtf8(t);
    EXPECT_EQ(db.Count(L"tbill"), 1);
    EXPECT_EQ(Totals(jia), a);
    EXPECT_EQ(Totals(yi), b);
    // A customer made later does not receive the order's share.
    long long later = db.AddCustomer(L"丙 不存在", L"", L"");
    EXPECT_EQ(Totals(later), L"2/0/1200.5/0.0");
}

// The store reports in unposted how many shares had no customer to go to, on saves, edits and
// deletes alike.
TEST_F(BillStoreTest, AnUnknownCustomerOnEitherSideOfAnEditOrADeleteMovesOnlyTheKnownShares) {
    const std::wstring jiaBefore = Totals(jia), yiBefore = Totals(yi);
    core::StoreResult r = New(Order(L"丁 不存在", L"100", L"60"));
    ASSERT_TRUE(r.ok()) << ToUtf8(r.error);
    EXPECT_EQ(r.unposted, 1);  // the editor tells so

    // From an unknown customer to a known one: only the new share arrives.
    BillValues v = Order(L"甲印务", L"100", L"60");
    v.header.billNo = r.billNo;
    v.recordId = IdOf(r.billNo);
    core::StoreResult e = Edit(v);
    ASSERT_TRUE(e.ok()) << ToUtf8(e.error);
    EXPECT_EQ(e.unposted, 0);
    EXPECT_EQ(Totals(jia), L"3/1/1300.5/60.0");

    // From a known customer to an unknown one: only the stored share leaves.
    v.header.corp = L"戊 不存在";
    e = Edit(v);
    ASSERT_TRUE(e.ok()) << ToUtf8(e.error);
    EXPECT_EQ(e.unposted, 1);
    EXPECT_EQ(Totals(jia), jiaBefore);

    // Deleting it touches nobody's totals.
    core::StoreResult d = DeleteBills(db.conn(), {IdOf(r.billNo)}, {r.billNo});
    ASSERT_TRUE(d.ok()) << ToUtf8(d.error);
    EXPECT_EQ(d.deleted, 1);
    EXPECT_EQ(db.Count(L"tbill"), 0);
    EXPECT_EQ(Totals(jia), jiaBefore);
    EXPECT_EQ(Totals(yi), yiBefore);
}

// An edit replaces the child rows with new ones and moves the difference between the stored share
// and the new one.
TEST_F(BillStoreTest, EditWithTheSameCustomerMovesTheDifferenceAndReplacesTheRows) {
    core::StoreResult r = New(Filled(L"甲印务"));
    ASSERT_TRUE(r.ok());
    const long long id = IdOf(r.billNo);
    // Kept to show the edit inserts new cutting rows rather than updating the old ones.
    const std::wstring oldCutIds = Q(L"select group_concat(id1) from tcut");
    ASSERT_EQ(Totals(jia), L"3/1/1300.5/60.0");

    BillValues v;
    ASSERT_TRUE(LoadBill(db.conn(), id, v));
    EXPECT_EQ(v.header.billNo, r.billNo);
    EXPECT_EQ(v.header.memo, L"加急,周五");
    ASSERT_EQ(v.cuts.size(), 2u);
    EXPECT_EQ(v.cuts[0][0], L"铜版纸,157g");  // a value with "," comes back as one cell
    EXPECT_EQ(v.cuts[0][4], L"四开,拼版");
    // An empty count comes back from storage as "0".
    EXPECT_EQ(v.cuts[1][2], L"0");
    EXPECT_EQ(v.bind.memo, L"骑马钉, 两颗");
    EXPECT_EQ(v.bind.counters[1], L"40000");
    EXPECT_EQ(v.product.memo, L"装箱,封口");
    EXPECT_EQ(v.header.adder, L"admin");

    // Settled now, total 100 -> 150, receivable 60 -> 20; one cutting row less.
    v.header.settled = true;
    v.header.sumPrice = L"150";
    v.header.recePay = L"20";
    v.cuts.pop_back();
    core::StoreResult e = Edit(v);
    ASSERT_TRUE(e.ok()) << ToUtf8(e.error);
    // Settling drops the unsettled count to 0; the sum is 1300.5 - 100 + 150 and the receivable 60
    // - 60 + 20, since the receivable moves whether or not the order is settled.
    EXPECT_EQ(Totals(jia), L"3/0/1350.5/20.0");
    EXPECT_EQ(Q(L"select s_adder || '/' || s_updator || '/' || n_ynfinish || '/' || f_sumprice from tbill"),
              L"admin/op1/1/150.0");
    EXPECT_EQ(db.Count(L"tbill"), 1);
    EXPECT_EQ(db.Count(L"tcut"), 1);
    EXPECT_EQ(Q(L"select s_kinds from tcut"), L"铜版纸,157g");
    EXPECT_EQ(Q(L"select s_memo from tbind"), L"骑马钉, 两颗");
    EXPECT_NE(Q(L"select group_concat(id1) from tcut"), oldCutIds);
    // The counter is still one past this order's number.
    EXPECT_EQ(Counter(), std::to_wstring(std::stoll(r.billNo) + 1)) << "an edit claims no number";

    // Unsettled again: the unsettled count goes back up. Emptied 撞 and size drop their rows.
    v.header.settled = false;
    v.bind.counters[0].clear();
    v.product.size.clear();
    v.cuts.clear();
    ASSERT_TRUE(Edit(v).ok());
    EXPECT_EQ(Totals(jia), L"3/1/1350.5/20.0");
    // Only the print row, whose key is still filled, remains.
    for (const wchar_t* t : {L"tbind", L"tproduct", L"tcut"}) EXPECT_EQ(db.Count(t), 0) << ToUtf8(t);
    EXPECT_EQ(db.Count(L"tprint"), 1);
}

// Moving an order to another customer takes the stored row's share away, not the values the editor
// loaded.
TEST_F(BillStoreTest, EditToAnotherCustomerMovesTheStoredShareNotTheBoxes) {
    core::StoreResult r = New(Order(L"甲印务", L"100", L"60"));
    ASSERT_TRUE(r.ok());
    BillValues v;
    ASSERT_TRUE(LoadBill(db.conn(), IdOf(r.billNo), v));
    // The stored row changed after the editor loaded it: the stored values count.
    Exec(L"update tbill set f_sumprice=80, f_recepay=50, n_ynfinish=1");
    ASSERT_EQ(Totals(jia), L"3/1/1300.5/60.0");
    v.header.corp = L"乙书店";
    v.header.sumPrice = L"150";
    v.header.recePay = L"120";
    ASSERT_TRUE(Edit(v).ok());
    // The stored 80/50 settled order leaves jia: one order less, the unsettled count stays 1,
    // 1300.5 - 80 = 1220.5 and 60 - 50 = 10.
    EXPECT_EQ(Totals(jia), L"2/1/1220.5/10.0");        // one order, 80 and 50 out; it was settled
    // yi gains one unsettled order of 150/120: 1500.5 + 150 and 300 + 120.
    EXPECT_EQ(Totals(yi), L"3/2/1650.5/420.0");        // one (unsettled) order, 150 and 120 in
}

// An edit whose order was deleted after loading is refused with a "no longer exists" error and
// writes no rows or totals.
TEST_F(BillStoreTest, EditOfAnOrderThatIsGoneWritesNothing) {
    core::StoreResult r = New(Filled(L"甲印务"));
    ASSERT_TRUE(r.ok());
    BillValues v;
    ASSERT_TRUE(LoadBill(db.conn(), IdOf(r.billNo), v));
    ASSERT_TRUE(DeleteBills(db.conn(), {IdOf(r.billNo)}, {r.billNo}).ok());
    const std::wstring a = Totals(jia), b = Totals(yi);
    v.header.corp = L"乙书店";
    core::StoreResult e = Edit(v);
    EXPECT_FALSE(e.ok());
    EXPECT_NE(e.error.find(L"已不存在"), std::wstring::npos);
    for (const wchar_t* t : {L"tbill", L"tbind", L"tproduct", L"tcut", L"tprint"}) EXPECT_EQ(db.Count(t), 0) << ToUtf8(t);
    EXPECT_EQ(Totals(jia), a);
    EXPECT_EQ(Totals(yi), b);
    // A row id with no order fails to load.
    EXPECT_FALSE(LoadBill(db.conn(), 999999, v));
}

// A failure in the last child table rolls back the order row, the other child rows, the counter
// and the totals, and the result carries no number.
TEST_F(BillStoreTest, ASaveThatFailsHalfWayLeavesNoTrace) {
    // The child table refuses the insert, after the order row and the counter were written.
    Exec(L"create trigger refuse_print before insert on tprint begin select raise(abort, 'tprint refuses'); end");
    const std::wstring counter = Counter(), a = Totals(jia);
    core::StoreResult r = New(Filled(L"甲印务"));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(L"tprint refuses"), std::wstring::npos) << ToUtf8(r.error);
    EXPECT_EQ(r.billNo, L"");
    for (const wchar_t* t : {L"tbill", L"tbind", L"tproduct", L"tcut", L"tprint"}) EXPECT_EQ(db.Count(t), 0) << ToUtf8(t);
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(Totals(jia), a);

    // An edit failing at the same place keeps the order, its rows and the totals as they were.
    Exec(L"drop trigger refuse_print");
    r = New(Filled(L"甲印务"));
    ASSERT_TRUE(r.ok());
    // Now cutting rows refuse inserts, so an edit fails after the old rows would have been
    // removed.
    Exec(L"create trigger refuse_cut before insert on tcut begin select raise(abort, 'tcut refuses'); end");
    const std::wstring totals = Totals(jia), order = Q(L"select f_sumprice || s_corp || s_updator from tbill"),
                       cuts = Q(L"select group_concat(id1) from tcut"), binds = Q(L"select group_concat(id1) from tbind");
    BillValues v;
    ASSERT_TRUE(LoadBill(db.conn(), IdOf(r.billNo), v));
    v.header.corp = L"乙书店";
    v.header.sumPrice = L"999";
    // The edit would move the order to yi with a total of 999; none of it may stay.
    EXPECT_FALSE(Edit(v).ok());
    EXPECT_EQ(Totals(jia), totals);
    // yi keeps its starting totals, so no share arrived.
    EXPECT_EQ(Totals(yi), L"2/1/1500.5/300.0");
    EXPECT_EQ(Q(L"select f_sumprice || s_corp || s_updator from tbill"), order);
    // The same cutting row ids show the old rows were kept, not deleted and written again.
    EXPECT_EQ(Q(L"select group_concat(id1) from tcut"), cuts);
    EXPECT_EQ(Q(L"select group_concat(id1) from tbind"), binds);
}

// A delete of several orders removes every row under each listed number and each order's stored
// share, and ignores ids with no order.
TEST_F(BillStoreTest, DeleteCascadeRemovesRowsAndStoredSharesOfEachOrder) {
    core::StoreResult a = New(Filled(L"甲印务"));                      // unsettled, 100 / 60
    core::StoreResult b = New(Order(L"甲印务", L"40", L"0", true));     // settled, 40 / 0
    BillValues third = Filled(L"乙书店");
    core::StoreResult c = New(third);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    // jia's 1200.5 + 100 + 40 = 1340.5 and 0 + 60 + 0 = 60, four orders with one unsettled.
    ASSERT_EQ(Totals(jia), L"4/1/1340.5/60.0");
    // A number whose order row is already gone still loses its child rows.
    Exec(L"insert into tcut (s_billno, s_kinds) values ('777', 'orphan')");

    // 424242 has no order row and 777 has only an orphan cutting row, so two orders are counted as
    // deleted.
    core::StoreResult d = DeleteBills(db.conn(), {IdOf(a.billNo), IdOf(b.billNo), 424242}, {a.billNo, b.billNo, L"777"});
    ASSERT_TRUE(d.ok()) << ToUtf8(d.error);
    EXPECT_EQ(d.deleted, 2);
    // Both jia orders' shares leave, back to the start.
    EXPECT_EQ(Totals(jia), L"2/0/1200.5/0.0");
    EXPECT_EQ(db.Count(L"tbill"), 1);
    for (const std::wstring& no : {a.billNo, b.billNo, std::wstring(L"777")})
        for (const wchar_t* t : {L"tbind", L"tproduct", L"tcut", L"tprint"}) EXPECT_EQ(Rows(t, no), 0) << ToUtf8(t);
    // The other order keeps everything.
    EXPECT_EQ(Rows(L"tcut", c.billNo), 2);
    EXPECT_EQ(Rows(L"tbind", c.billNo), 1);
    // yi keeps its added 100/60: 1600.5 and 360.
    EXPECT_EQ(Totals(yi), L"3/2/1600.5/360.0");
}

// A delete blocked in one child table keeps the order, its other rows and the totals.
TEST_F(BillStoreTest, ADeleteThatFailsHalfWayLeavesEverything) {
    core::StoreResult a = New(Filled(L"甲印务"));
    ASSERT_TRUE(a.ok());
    Exec(L"create trigger refuse_delete before delete on tprint begin select raise(abort, 'kept'); end");
    const std::wstring totals = Totals(jia);
    core::StoreResult d = DeleteBills(db.conn(), {IdOf(a.billNo)}, {a.billNo});
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find(L"kept"), std::wstring::npos);
    EXPECT_EQ(db.Count(L"tbill"), 1);
    EXPECT_EQ(Rows(L"tcut", a.billNo), 2);
    EXPECT_EQ(Totals(jia), totals);

    // A delete that cannot begin its transaction says so once, as a delete.
    Exec(L"drop trigger refuse_delete");
    {
        // An open transaction on the same connection keeps DeleteBills from beginning its own, so
        // its error must be the delete's, not a save's.
        core::Transaction outer(db.conn());
        ASSERT_TRUE(SUCCEEDED(outer.began()));
        core::StoreResult busy = DeleteBills(db.conn(), {IdOf(a.billNo)}, {a.billNo});
        EXPECT_FALSE(busy.ok());
        // rfind with position 0 checks that the error begins with the delete-failure prefix.
        EXPECT_EQ(busy.error.rfind(L"删除失败, 未删除任何记录: ", 0), 0u) << busy.error;
        EXPECT_EQ(busy.error.find(L"保存失败"), std::wstring::npos) << busy.error;
    }
    EXPECT_EQ(db.Count(L"tbill"), 1);
}

// 1234 orders with a cutting row each are deleted in one call, with their shares, even counted in
// the totals by hand.
TEST_F(BillStoreTest, ThousandsOfOrdersGoInOneDeleteWithAllTheirRowsAndShares) {
    // More orders than one statement takes values: the delete works in slices, in one transaction.
    const int n = 1234;
    {
        core::Transaction tx(db.conn());
        ASSERT_EQ(tx.began(), S_OK);
        for (int i = 1; i <= n; ++i) {
            const std::wstring no = std::to_wstring(100000 + i);
            ASSERT_EQ(db::Execute(db.conn(),
                                  L"insert into tbill (s_no, s_corp, n_ynfinish, f_sumprice, f_recepay) values (?,?,?,?,?)",
                                  {no, L"甲印务", long(i % 2), 2.0, 1.0}),
                      S_OK);
            ASSERT_EQ(db::Execute(db.conn(), L"insert into tcut (s_billno, s_kinds) values (?, 'x')", {no}), S_OK);
        }
        // Adds the orders' shares, 2.0 and 1.0 each, to jia so the delete has them to take back.
        Exec(L"update tcustom set n_billcount=n_billcount+?, n_nobillcount=n_nobillcount+?, f_sumprice=f_sumprice+?, "
             L"f_nosumprice=f_nosumprice+? where id1=?",
             {long(n), long(n / 2), 2.0 * n, 1.0 * n, jia});
        ASSERT_EQ(tx.Commit(), S_OK);
    }
    std::vector<int64_t> ids;
    std::vector<std::wstring> numbers;
    auto rs = db::NewRecordset(core::Builder().Get());
    ASSERT_EQ(db::Open(rs.Get(), L"select id1, s_no from tbill", db.conn(), {}, true), S_OK);
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
        ids.push_back(db::GetInt(rs.Get(), L"id1"));
        numbers.push_back(db::GetText(rs.Get(), L"s_no"));
    }
    ASSERT_EQ(ids.size(), static_cast<size_t>(n));
    // The first id listed twice must still count one deleted order.
    ids.push_back(ids.front());  // listed twice, taken once
    core::StoreResult d = DeleteBills(db.conn(), ids, numbers);
    ASSERT_TRUE(d.ok()) << ToUtf8(d.error);
    EXPECT_EQ(d.deleted, n);
    EXPECT_EQ(db.Count(L"tbill"), 0);
    EXPECT_EQ(db.Count(L"tcut"), 0);
    // All 1234 shares removed brings jia back to its starting totals.
    EXPECT_EQ(Totals(jia), L"2/0/1200.5/0.0");
}

// Values that would not fit a signed 32-bit field, in an order, a grid cell, the counter or a
// customer count, refuse the save before anything is written.
TEST_F(BillStoreTest, ThirtyTwoBitEdgesAreRefusedBeforeAnythingIsWritten) {
    // Past 16 bits is ordinary: a counter of 40000 and counts of 40000.
    Exec(L"update tAutoId set id=40000 where stname='tBill'");
    core::StoreResult r = New(Filled(L"甲印务"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.billNo, L"40000");
    EXPECT_EQ(Counter(), L"40001");
    EXPECT_EQ(Q(L"select n_ding from tbind"), L"40000");

    // Each case spoils the order values, prepares the database, or both, before one save is tried.
    struct Case {
        const char* what;
        std::function<void(BillValues&)> spoil;
        std::function<void()> prepare;
    } cases[] = {
        {"count", [](BillValues& v) { v.header.count = L"2147483648"; }, [] {}},
        {"cut cell", [](BillValues& v) { v.cuts[0][2] = L"99999999999"; }, [] {}},
        {"counter", [](BillValues&) {}, [this] { Exec(L"update tAutoId set id=2147483647 where stname='tBill'"); }},
        {"customer count",
         [](BillValues&) {},
         [this] {
             // Brings the counter back from the previous case's limit, so only the customer's
             // count can refuse this save; the cases run in order and their preparation persists.
             Exec(L"update tAutoId set id=50000 where stname='tBill'");
             // One more order would carry the customer's count past the 32-bit limit.
             Exec(L"update tcustom set n_billcount=2147483647 where id1=?", {jia});
         }},
    };
    for (Case& c : cases) {
        c.prepare();
        const long long bills = db.Count(L"tbill"), cuts = db.Count(L"tcut");
        const std::wstring counter = Counter(), totals = Totals(jia);
        BillValues v = Filled(L"甲印务");
        c.spoil(v);
        core::StoreResult s = New(v);
        EXPECT_FALSE(s.ok()) << c.what;
        EXPECT_FALSE(s.error.empty()) << c.what;
        EXPECT_EQ(db.Count(L"tbill"), bills) << c.what;
        EXPECT_EQ(db.Count(L"tcut"), cuts) << c.what;
        EXPECT_EQ(Counter(), counter) << c.what;
        EXPECT_EQ(Totals(jia), totals) << c.what;
    }
    // The counter stays at 50000, showing no refused save moved it.
    EXPECT_EQ(Counter(), L"50000");
}

// Paper lists are split on "/" keeping empty pieces, the trailing one too; an empty value or a
// missing keyword gives an empty list.
TEST_F(BillStoreTest, PaperDictionariesKeepEmptyPieces) {
    Exec(L"update tset set memo1='铜版纸//新闻纸/' where keyword='PaperType'");
    EXPECT_EQ(PaperItems(db.conn(), L"PaperType"), (std::vector<std::wstring>{L"铜版纸", L"", L"新闻纸", L""}));
    Exec(L"update tset set memo1='' where keyword='PaperColor'");
    EXPECT_TRUE(PaperItems(db.conn(), L"PaperColor").empty());
    Exec(L"delete from tset where keyword='PaperColor'");
    EXPECT_TRUE(PaperItems(db.conn(), L"PaperColor").empty());
}

// The work ticket in a scratch program folder holding only its template; each
// ticket is also left for LibreOffice to read back (CTest entries after this one).
class WorkTicketFileTest : public BillStoreTest {
protected:
    // Writes the ticket and checks its cells as read back here.
    void Check(const BillValues& v, const std::vector<SheetCell>& cells, const std::wstring& name) {
        // Writes the ticket through the module's program path, then checks the file name carries
        // today's date and the order number and that the listed cells read back as expected.
        ASSERT_TRUE(folder.ok());
        pages::ExportOutcome out = WriteWorkTicket(v, core::Module().AppPath);
        ASSERT_TRUE(out.ok) << ToUtf8(out.error);
        EXPECT_EQ(out.path, folder.ExportPath(L"工作传票" + v.header.billNo + L".xlsx"));
        EXPECT_NE(out.path.find(sheet::TodayIsoText() + L"工作传票"), std::wstring::npos);
        CheckExport(out.path, cells, name, L"A46");
    }
    // Holds only the ticket template for the duration of each test.
    ExportFolder folder{sheet::kWorkTicketTemplate};
};

// Eleven cutting rows fill rows 10 to 20, the last sharing row 20 with the totals: counts 100 to
// 1100 sum to 6600, eleven extra counts of 5 to 55, together 6655.
TEST_F(WorkTicketFileTest, ElevenCuttingRowsAndTheTotals) {
    BillValues v = Filled(L"甲印务");
    v.header.billNo = L"41";
    v.cuts.clear();
    for (int i = 0; i < 11; ++i)
        v.cuts.push_back({L"纸" + std::to_wstring(i), L"787×" + std::to_wstring(1000 + i), std::to_wstring(100 * (i + 1)),
                          L"5", L"备注" + std::to_wstring(i), L""});
    Check(v,
          {{L"A1", L"工作传票"},
           {L"A2", L"单号：41     下单日期：2010-05-03   交货日期：2010-5-8"},
           {L"B4", L"甲印务"}, {L"B5", L"200"}, {L"B7", L"双面, 彩印"}, {L"G4", L"宣传单"}, {L"G5", L"--"},
           {L"A10", L"纸0"}, {L"C10", L"787×1000"}, {L"F10", L"100"}, {L"K10", L"备注0"},
           {L"A19", L"纸9"}, {L"K19", L"备注9"},
           // The eleventh row shares row 20 with the totals.
           {L"A20", L"纸10"}, {L"C20", L"787×1010"}, {L"F20", L"6600", true}, {L"H20", L"55", true}, {L"K20", L"6655", true},
           {L"A23", L"2"}, {L"B23", L"铜版纸,157g"}, {L"G23", L"40000"}, {L"C24", L"红"},
           {L"A33", L"∑3"}, {L"C33", L"0", true}, {L"D33", L"3000", true}, {L"G33", L"40000", true},
           {L"B35", L"2"}, {L"D35", L"40000"}, {L"J40", L""}, {L"B41", L"骑马钉, 两颗"},
           {L"B43", L"A4"}, {L"D43", L"3"}, {L"B44", L"39800"}, {L"D44", L"7"}, {L"B45", L"装箱,封口"}},
          L"work_ticket_eleven");
}

// With no cutting or print rows the grid areas are empty and their totals are 0.
TEST_F(WorkTicketFileTest, EmptyGridsGiveZeroTotals) {
    BillValues v = Order(L"甲印务", L"100", L"60");
    v.header.billNo = L"42";
    Check(v,
          {{L"A1", L"工作传票"}, {L"A10", L""}, {L"A23", L""}, {L"F20", L"0", true}, {L"H20", L"0", true}, {L"K20", L"0", true},
           {L"A33", L"∑0"}, {L"C33", L"0", true}, {L"D33", L"0", true}, {L"G33", L"0", true}, {L"B35", L""}},
          L"work_ticket_empty");
}

// A number with path characters, or a template that is gone, fails with an error and leaves no
// ticket file.
TEST_F(WorkTicketFileTest, ABadNumberOrAMissingTemplateWritesNothing) {
    BillValues v = Order(L"甲印务", L"1", L"1");
    v.header.billNo = L"..\\x";
    pages::ExportOutcome out = WriteWorkTicket(v, core::Module().AppPath);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.empty());
    v.header.billNo = L"41";
    // The template is deleted so the second write has nothing to copy from.
    DeleteFileW(folder.TemplatePath().c_str());
    out = WriteWorkTicket(v, core::Module().AppPath);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.empty());
    EXPECT_EQ(GetFileAttributesW(folder.ExportPath(L"工作传票41.xlsx").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
