// The order list page driven like a user: embedded in a host window over a
// copy of the shipped database, its editor and the query builder driven from
// inside their modal loops, the delete with its cascade, and the export read
// back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/Dates.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/picker/AskSeleBoxFrm.h"
#include "dialogs/query/AskSqlFrm.h"
#include "orders/BillFrm.h"
#include "orders/BillMsFrm.h"
#include "orders/BillStore.h"
#include "orders/OrderForms.h"
#include "orders/tests/OrderTesting.h"
#include "pages/testing/PageChecks.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"
#include "stock/customers/CustomFrm.h"
#include "stock/customers/CustomMsFrm.h"
#include "stock/customers/CustomerForms.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages::testing;
using tavrin::win::ToUtf8;
using controls::Instance;
using orders::BillFrm;
using orders::BillMsFrm;

// Fixture for the order list page, built on ListPageTest<BillMsFrm>, which provides the db, host,
// page(), grid() and button() used below; each test starts with four orders saved and the page
// already embedded.
class BillListTest : public ListPageTest<BillMsFrm> {
protected:
    // Steps run in order: the base SetUp first, then form registration, then the orders, then
    // Embed, so the page's first load lists the four orders.
    void SetUp() override {
        ListPageTest::SetUp();
        // A fatal failure in the base SetUp leaves the db unprepared, so the rest of SetUp is
        // skipped.
        if (HasFatalFailure()) return;
        stock::RegisterCustomerForms();
        orders::RegisterOrderForms();
        // The ids of the two customers given rows here are kept so Totals can read their counters
        // later; the third customer named in the orders has no row added here.
        hua = db.AddCustomer(L"华印包装", L"张三", L"010-1");
        xin = db.AddCustomer(L"新华书店", L"李四", L"021-2");
        // Index i of no is the i-th order by bill date; the fourth date is typed without padding
        // so the load and search tests can check that it is stored as a proper date.
        no = {Order(L"华印包装", L"宣传单, 双面", L"2010-05-01", false, L"100", L"60"),
              Order(L"新华书店", L"名片", L"2010-05-02", true, L"40", L"0"),
              Order(L"华印包装", L"画册", L"2010-05-03", false, L"250", L"180"),
              Order(L"光明日报社", L"报纸", L"2010-5-4", false, L"10", L"10")};  // typed unpadded
        // Cleared before Embed so entries written while saving the orders are not seen by the
        // tests.
        StatusLog().clear();
        // Embed comes last, after the orders exist, so the grid's first load already holds them.
        Embed();
    }
    // Saves one order through SaveNewBill, the same store call the editor uses, and returns the
    // bill number the store reports. Price is 1 and count equals total, so sumPrice equals the
    // count; receivable becomes recePay, the amount still owed, which the grid shows in column 9.
    std::wstring Order(const std::wstring& corp, const std::wstring& name, const std::wstring& date, bool settled,
                       const std::wstring& total, const std::wstring& receivable) {
        orders::BillValues v;
        // The peeked number is only a proposal; the caller gets r.billNo, so a number the store
        // chose differently still reaches the tests. value_or(0) covers a peek that yields
        // nothing.
        v.header.billNo = std::to_wstring(orders::PeekNextBillNo(db.conn()).value_or(0));
        v.header.corp = corp;
        v.header.name = name;
        v.header.price = L"1";
        v.header.count = total;
        v.header.sumPrice = total;
        v.header.recePay = receivable;
        v.header.billDate = date;
        v.header.outDate = L"2010-06-01";
        v.header.settled = settled;
        // One counter, one cut, one print and one product row give each order exactly one row in
        // every detail table. The delete test relies on this: after two of the four orders go, it
        // expects 2 rows left in each table.
        v.bind.counters[0] = L"1";
        v.cuts = {{L"铜版纸", L"", L"5", L"1", L"", L""}};
        v.prints = {{L"1", L"双胶纸", L"", L"", L"", L"", L""}};
        v.product = {L"A4", L"", L"", L"", L""};
        core::StoreResult r = orders::SaveNewBill(db.conn(), v, L"admin");
        // EXPECT rather than ASSERT because the helper returns a value; a failed save is still
        // reported, and the test continues with whatever r.billNo holds.
        EXPECT_TRUE(r.ok()) << ToUtf8(r.error);
        return r.billNo;
    }
    // The single editor instance the page opens; the tests read its boxes and press its buttons
    // while it runs modally.
    static BillFrm& editor() { return Instance<BillFrm>(); }
    // Runs a query through the test db and returns its single result as text, e.g. "0" for a
    // count.
    std::wstring Q(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    // Reads a customer's stored counters as one slash-joined text. Later tests compare it with a
    // count/unsettled/sum/owed query over tbill, so it has that four-part shape.
    std::wstring Totals(long long id) { return orders::testing::CustomerTotals(db, id); }
    // Linear scan of column 1, which holds the bill number. It returns -1 when the number is not
    // listed, so callers assert on the result or use it only where the order must be present.
    long RowOf(const std::wstring& number) {
        for (long r = 0; r < grid().RowCount(); ++r)
            if (grid().CellText(r, 1) == number) return r;
        return -1;
    }

    // Zero until SetUp stores the ids of the inserted customers.
    long long hua = 0, xin = 0;
    // The SetUp orders' bill numbers, indexed by bill date as described above.
    std::vector<std::wstring> no;
};

// Checks the first load: newest bill date first, the settled flag shown as a mark, and the toolbar
// laid out along the bottom of the page.
TEST_F(BillListTest, LoadShowsOrdersNewestFirstWithTheSettledMarkAndTheToolbarAlongTheBottom) {
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().Model().ColumnCount(), 14u);
    // Newest order date first: the typed 2010-5-4 was stored padded and sorts as the date it is.
    EXPECT_EQ(Column(grid(), 1), (std::vector<std::wstring>{no[3], no[2], no[1], no[0]}));
    // Only no[1] was saved as settled; it is third newest, so √ sits in third place.
    EXPECT_EQ(Column(grid(), 12), (std::vector<std::wstring>{L"×", L"×", L"√", L"×"}));
    // The comma and space inside the product name stay in one cell rather than splitting it.
    EXPECT_EQ(grid().CellText(3, 3), L"宣传单, 双面");  // one cell, whatever it holds
    EXPECT_EQ(grid().CellText(3, 6), L"100");
    EXPECT_EQ(grid().CellText(3, 9), L"60");
    EXPECT_EQ(grid().CellText(3, 10), L"2010-06-01");
    EXPECT_EQ(grid().CellText(3, 11), L"2010-05-01");
    // The last column holds the stored row id, looked up here by bill number.
    EXPECT_EQ(grid().CellText(3, 13), Q(L"select id1 from tbill where s_no=?", {no[0]}));

    // Layout is derived from the page size: the toolbar top is h − 365 and the grid height is h −
    // 415, so the grid ends 50 above the buttons.
    const double h = page().Height(), w = page().Width();
    const double top = h - 315 - 50;
    EXPECT_NEAR(grid().Height(), h - 315 - 100, 1);
    for (const wchar_t* b : {L"TavrinButton1", L"TavrinButton2", L"TavrinButton3", L"TavrinButton4", L"TavrinButton5",
                             L"TavrinButton6", L"btnStart", L"BtnEnd"})
        EXPECT_NEAR(button(b).Top(), top, 1) << ToUtf8(b);
    EXPECT_EQ(button(L"TavrinButton1").Caption(), L"增加");
    EXPECT_EQ(button(L"TavrinButton5").Left(), 1800);
    // The check box sits right of a fixed left edge: 3120 + 255 + 30 = 3405.
    EXPECT_NEAR(page().TavrinCheck1->Left(), 3120 + 255 + 30, 1);
    // The end button is anchored to the right edge at w − 300.
    EXPECT_NEAR(button(L"BtnEnd").Left(), w - 255 - 45, 1);
    // Each date box ends 15 past the left of its button, so its left is the button's left minus
    // its width plus 15.
    EXPECT_NEAR(page().EndDate->Left(), button(L"BtnEnd").Left() - page().EndDate->Width() + 15, 1);
    // The start button sits 150 + 255 = 405 left of the end date box.
    EXPECT_NEAR(button(L"btnStart").Left(), page().EndDate->Left() - 150 - 255, 1);
    EXPECT_NEAR(page().StartDate->Left(), button(L"btnStart").Left() - page().StartDate->Width() + 15, 1);
    // The label sits 120 left of the end date box and 45 below the toolbar top.
    EXPECT_NEAR(page().Controls(L"Label1")->Left(), page().EndDate->Left() - 90 - 30, 1);
    EXPECT_NEAR(page().Controls(L"Label1")->Top(), top + 45, 1);
}

// The simple search lists matches in table order, not newest first. With both bounds set the end
// day is excluded; with only an end bound that day is included.
TEST_F(BillListTest, DateRangeSearchesCompareTheStoredTextsWithTheNormalisedBounds) {
    struct Case {
        const wchar_t *start, *end;
        std::vector<int> orders;  // indexes into no, in table order
    } cases[] = {
        {L"2010-05-01", L"2010-05-03", {0, 1}},  // the end day is left out
        {L"2010-05-04", L"2010-05-05", {3}},     // the date typed 2010-5-4 is found as that day
        {L"", L"2010-05-03", {0, 1, 2}},         // end only: the end day is in
        {L"2010-5-2", L"", {1, 2, 3}},           // an unpadded bound is padded first
        {L"", L"", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.start) + " .. " + ToUtf8(c.end));
        StatusLog().clear();
        // What the boxes hold, as typed or as a calendar pick left it.
        page().StartDate->Text(c.start);
        page().EndDate->Text(c.end);
        Press(button(L"TavrinButton3"));
        std::vector<std::wstring> want;
        for (int i : c.orders) want.push_back(no[static_cast<size_t>(i)]);
        EXPECT_EQ(Column(grid(), 1), want);
        // The status line carries the match count, e.g. 2 for the first case.
        EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"简单查询, 结果:" + std::to_wstring(want.size())});
    }
}

// Dates typed with the keys into the date boxes, in the forms the order editor reads,
// bound the search to those days; a date that cannot be is refused, naming its box, and
// the grid stays as it was.
TEST_F(BillListTest, DatesTypedAsTheEditorReadsThemBoundTheSearchAndAnImpossibleOneIsRefused) {
    // Orders around a year boundary and month ends test where each bound falls. For example,
    // 2026/1/1 to 2026-3-31 lists the 01-01, 01-10 and 03-30 orders, and 20260101 to 20260401
    // drops the 04-01 order because the end day is left out.
    const std::vector<std::wstring> later = {
        Order(L"华印包装", L"挂历", L"2025-12-31", false, L"10", L"0"),
        Order(L"华印包装", L"台历", L"2026-01-01", false, L"10", L"0"),
        Order(L"新华书店", L"书签", L"2026-01-10", false, L"10", L"0"),
        Order(L"新华书店", L"封套", L"2026-03-30", false, L"10", L"0"),
        Order(L"华印包装", L"贺卡", L"2026-04-01", false, L"10", L"0"),
        Order(L"华印包装", L"请柬", L"2026-12-01", false, L"10", L"0"),
    };
    std::string why;
    // Clears the box, then sends X key names to its edit window. An empty key string leaves the
    // box empty; on failure, why holds the reason for the ASSERT messages.
    auto typeKeys = [&](controls::TavrinText& box, const std::string& keys) {
        Type(box, L"");
        return keys.empty() || PressXKeys(box.EditHwnd(), keys, &why);
    };
    struct Range {
        const char *start, *end;  // X key names
        const wchar_t *shownStart, *shownEnd;
        std::vector<int> orders;  // indexes into later, in table order
    } const ranges[] = {
        {"2 0 2 6 slash 1 slash 1", "2 0 2 6 minus 3 minus 3 1", L"2026/1/1", L"2026-3-31", {1, 2, 3}},
        {"2 0 2 6 0 1 0 1", "2 0 2 6 0 4 0 1", L"20260101", L"20260401", {1, 2, 3}},
        {"", "2 0 2 6 slash 1 slash 1", L"", L"2026/1/1", {0, 1}},  // alone, the end day counts
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(ToUtf8(r.shownStart) + " .. " + ToUtf8(r.shownEnd));
        ASSERT_TRUE(typeKeys(*page().StartDate, r.start)) << why;
        ASSERT_TRUE(typeKeys(*page().EndDate, r.end)) << why;
        // The boxes keep the text exactly as typed; any normalising happens only when the search
        // runs.
        EXPECT_EQ(page().StartDate->Text(), r.shownStart);
        EXPECT_EQ(page().EndDate->Text(), r.shownEnd);
        StatusLog().clear();
        Press(button(L"TavrinButton3"));
        std::vector<std::wstring> want;
        for (int i : r.orders) want.push_back(later[static_cast<size_t>(i)]);
        std::vector<std::wstring> listed = Column(grid(), 1);
        // The four 2010 orders are removed before comparing, since an end-only bound also lists
        // them. The status count therefore uses the full column.
        std::erase_if(listed, [&](const std::wstring& n) { return std::find(no.begin(), no.end(), n) != no.end(); });
        EXPECT_EQ(listed, want);
        EXPECT_EQ(StatusLog(),
                  std::vector<std::wstring>{L"简单查询, 结果:" + std::to_wstring(Column(grid(), 1).size())});
    }

    // The grid keeps what the last search listed when a box holds no date.
    const std::vector<std::wstring> shown = Column(grid(), 1);
    // Used only to confirm the compound search is refused before its builder window opens.
    auto& builder = Instance<dialogs::AskSqlFrm>();
    struct Refused {
        const char *start, *end;
        const wchar_t* box;
        bool compound;
    } const refused[] = {
        {"2 0 2 4 minus 1 3 minus 0 1", "", L"「起始日期」", false},
        {"", "2 0 2 6 minus 2 minus 3 0", L"「终止日期」", false},
        {"2 0 2 6 slash 1 slash 1", "2 0 2 4 1 3 0 1", L"「终止日期」", false},
        {"2 0 2 4 minus 1 3 minus 0 1", "", L"「起始日期」", true},
    };
    // The refused dates are month 13 and a 30 February, typed with separators or packed. The
    // refusal names the box it came from, and the compound search refuses them the same way.
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::string(r.start) + " .. " + r.end + (r.compound ? " (compound)" : ""));
        ASSERT_TRUE(typeKeys(*page().StartDate, r.start)) << why;
        ASSERT_TRUE(typeKeys(*page().EndDate, r.end)) << why;
        StatusLog().clear();
        std::wstring message;
        // The builder is not shown first: the refusal is the one window the search opens.
        auto missed = Play([&] { Press(button(r.compound ? L"TavrinButton6" : L"TavrinButton3")); },
                           {AnswerMsgBox(&message, true)});
        EXPECT_TRUE(missed.empty());
        EXPECT_FALSE(builder.Loaded());
        // The message is the box label, then the shared refusal text, then the not-queried tail.
        EXPECT_EQ(message, r.box + core::DateRefusalText() + L", 未查询.");
        // The grid and status must stay as the last good search left them.
        EXPECT_EQ(Column(grid(), 1), shown);
        EXPECT_TRUE(StatusLog().empty());
    }
}

// Unlike the simple search, the compound query takes in both the start and the end day: 05-01 to
// 05-03 lists orders 0, 1 and 2. Each case ticks builder rows and optionally writes a value in
// column 2.
TEST_F(BillListTest, CompoundQueryOffersSixItemsAndTakesBothDaysIn) {
    auto& builder = Instance<dialogs::AskSqlFrm>();
    Type(*page().StartDate, L"2010-05-01");
    Type(*page().EndDate, L"2010-05-03");
    struct Case {
        std::vector<std::pair<long, std::wstring>> ticks;
        std::vector<int> orders;
    } cases[] = {
        {{}, {0, 1, 2}},                    // the date range alone, both ends included
        {{{3, L""}}, {0, 2}},               // 完成否 == 0
        {{{1, L"华印"}}, {0, 2}},           // 单位 Like
        {{{4, L"100"}}, {2}},               // 欠款 > 100
    };
    long offered = 0;
    std::wstring pickMark, label;
    for (const auto& c : cases) {
        // The pointer difference gives the case index for the trace.
        SCOPED_TRACE(testing::Message() << "query #" << (&c - cases));
        StatusLog().clear();
        auto missed = Play([&] { Press(button(L"TavrinButton6")); },
                           {{"tick and confirm", Shown(builder), [&] {
                                 offered = builder.TavrinListA1->RowCount();
                                 pickMark = builder.TavrinListA1->CellText(1, 3);
                                 label = builder.TavrinListA1->CellText(3, 1);
                                 // Ticks each row; a value is written to column 2 only when the
                                 // case gives one, so the "完成否" row filters on its default.
                                 for (const auto& [row, value] : c.ticks) {
                                     TickRow(*builder.TavrinListA1, row);
                                     if (!value.empty()) builder.TavrinListA1->SetRow(row, value, 2);
                                 }
                                 Press(*builder.MacButton1);
                             }}});
        ASSERT_TRUE(missed.empty());
        std::vector<std::wstring> want;
        for (int i : c.orders) want.push_back(no[static_cast<size_t>(i)]);
        EXPECT_EQ(Column(grid(), 1), want);
        EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"复合查询, 结果:" + std::to_wstring(want.size())});
    }
    // These are read from the last run and must hold for every run: six items, a pick mark on the
    // 单位 row, and the label on row 3.
    EXPECT_EQ(offered, 6);
    EXPECT_EQ(pickMark, L"√");
    EXPECT_EQ(label, L"完成否");
    // The 单位 row picks its value through the item picker; a double click on a customer takes it.
    auto& picker = Instance<dialogs::AskSeleBoxFrm>();
    std::wstring picked;
    StatusLog().clear();
    // Three nested modal steps: the builder opens the picker from the ticked 单位 row, a double
    // click in the picker closes it and fills the value, then the builder is confirmed once the
    // picker has gone and the builder is still open.
    auto pickMissed = Play([&] { Press(button(L"TavrinButton6")); },
                           {{"open the pick list", Shown(builder), [&] {
                                 TickRow(*builder.TavrinListA1, 1);
                                 DoubleClickCell(*builder.TavrinListA1, 1, 1);
                             }},
                            {"double click the second customer", Shown(picker), [&] {
                                 using namespace dialogs::testing;
                                 DoubleClickAt(picker.TavrinListView1->ControlWindow(),
                                               PickerRow(*picker.TavrinListView1, 1));
                             }},
                            {"confirm", [&] { return !picker.Loaded() && builder.Loaded(); }, [&] {
                                 picked = builder.TavrinListA1->CellText(1, 2);
                                 Press(*builder.MacButton1);
                             }}});
    ASSERT_TRUE(pickMissed.empty());
    EXPECT_EQ(picked, L"新华书店");
    // Only the second customer's order falls in the 05-01 to 05-03 range.
    EXPECT_EQ(Column(grid(), 1), std::vector<std::wstring>{no[1]});
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"复合查询, 结果:1"});

    // Cancelled: grid and status stay.
    StatusLog().clear();
    // MacButton2 cancels. The grid keeps its single row from the previous query, and nothing is
    // logged.
    auto missed = Play([&] { Press(button(L"TavrinButton6")); },
                       {{"cancel", Shown(builder), [&] { Press(*builder.MacButton2); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(grid().RowCount(), 1);
    EXPECT_TRUE(StatusLog().empty());
}

// The first run discards the editor and adds no row. The second saves a new order, which is
// appended as the last row rather than placed by date.
TEST_F(BillListTest, ANewOrderIsAppendedAtTheEndAndADiscardedOneAddsNothing) {
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"discard", Shown(editor()), [&] { Press(*editor().MacButton2); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(grid().RowCount(), 4);
    std::wstring shown;
    missed = Play([&] { Press(button(L"TavrinButton1")); },
                  {{"fill and save", Shown(editor()), [&] {
                        shown = editor().txtBillNo->Text();
                        Type(*editor().txtCorpName, L"新华书店");
                        Type(*editor().txtName, L"海报");
                        Type(*editor().txtPrice, L"3");
                        Type(*editor().txtCount, L"7");
                        Press(*editor().MacButton1);
                    }}});
    ASSERT_TRUE(missed.empty());
    ASSERT_EQ(grid().RowCount(), 5);
    EXPECT_EQ(grid().CellText(4, 1), shown);  // last, whatever its date
    EXPECT_EQ(grid().CellText(4, 3), L"海报");
    // The shown total is price × count: 3 × 7 = 21.
    EXPECT_EQ(grid().CellText(4, 6), L"21");
    // Each open and each close of the editor writes its own status entry, including the discarded
    // run.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"增加订单", L"订单放弃退出", L"增加订单", L"订单保存并退出"}));
}

// A click selects the row and a double click opens the editor on it. The save rewrites that row in
// place without reordering.
TEST_F(BillListTest, AnEditRewritesItsRowInPlace) {
    const long row = RowOf(no[2]);
    ASSERT_GE(row, 0);
    ClickCell(grid(), row, 2);
    std::wstring loaded;
    auto missed = Play([&] { DoubleClickCell(grid(), row, 2); },
                       {{"change the customer", Shown(editor()), [&] {
                             loaded = editor().txtName->Text();
                             Type(*editor().txtCorpName, L"新华书店");
                             Press(*editor().MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(loaded, L"画册");
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().CellText(row, 1), no[2]);
    EXPECT_EQ(grid().CellText(row, 2), L"新华书店");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"订单修改、查看", L"订单保存并退出"}));
    // 250 / 180, unsettled, moved from 华印包装 to 新华书店.
    EXPECT_EQ(Totals(hua), L"3/1/1300.5/60.0");
    EXPECT_EQ(Totals(xin), L"4/1/1490.5/180.0");
}

TEST_F(BillListTest, DeleteOfTwoOrdersRemovesTheirRowsAndTheStoredShares) {
    const long first = RowOf(no[0]), third = RowOf(no[2]);
    TickRow(grid(), first);
    TickRow(grid(), third);
    std::wstring question;
    // The first confirmation is answered no: nothing is deleted, yet the status entry is still
    // written.
    auto missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(&question, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(question, L"是否确定删除？");
    EXPECT_EQ(db.Count(L"tbill"), 4);
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"删除所选订单"});

    // The grid still shows 250 for the third order; its stored total is 200 by now.
    ASSERT_EQ(db::Execute(db.conn(), L"update tbill set f_sumprice=200 where s_no=?", {no[2]}), S_OK);
    ASSERT_EQ(Totals(hua), L"4/2/1550.5/240.0");
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    // Deleting orders 0 and 2 takes 300 from the sum (1550.5 → 1250.5), which is 100 + 200, the
    // stored totals rather than the grid's 250. It also takes 240 owed, 2 from the count and 2
    // from the unsettled count.
    EXPECT_EQ(Totals(hua), L"2/0/1250.5/0.0");
    EXPECT_EQ(db.Count(L"tbill"), 2);
    // Each detail table had one row per order, so two rows remain and none name a deleted bill.
    for (const wchar_t* t : {L"tcut", L"tprint", L"tbind", L"tproduct"}) {
        EXPECT_EQ(db.Count(t), 2) << ToUtf8(t);
        EXPECT_EQ(Q(L"select count(*) from " + std::wstring(t) + L" where s_billno in (?,?)", {no[0], no[2]}), L"0");
    }
    EXPECT_EQ(Column(grid(), 1), (std::vector<std::wstring>{no[3], no[1]}));
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"删除所选订单", L"删除所选订单"}));
}

// A customer that another tool stored with blanks round its name keeps that
// name, byte for byte, through an edit saved unchanged: its orders name it so,
// and deleting one of them must still find it to take the order's share back.
TEST_F(BillListTest, AnUnchangedEditKeepsACustomerNameWithBlanksSoItsOrderStillCountsAgainstIt) {
    // The customer is inserted directly, keeping leading and trailing blanks in its name.
    const std::wstring spaced = L"  spaced  ";
    ASSERT_EQ(db::Execute(db.conn(), L"insert into tcustom (s_name) values (?)", {spaced}), S_OK);
    const long long id = db::LastInsertId(db.conn());
    // The counters before any order is attached, used as the baseline after the delete.
    const std::wstring none = Totals(id);
    // Its order as an earlier version stored it, under the name with the blanks
    // and counted against it (a save today takes the name as the customer
    // editor takes one, without them).
    const std::wstring billNo = Order(L"信封单", L"信封", L"2010-05-04", false, L"30", L"30");
    ASSERT_EQ(db::Execute(db.conn(), L"update tbill set s_corp=? where s_no=?", {spaced, billNo}), S_OK);
    ASSERT_EQ(db::Execute(db.conn(),
                          L"update tcustom set n_billcount=1, n_nobillcount=1, f_sumprice=30, f_nosumprice=30 "
                          L"where id1=?",
                          {id}),
              S_OK);
    ASSERT_NE(Totals(id), none);

    auto& custom = Instance<stock::CustomFrm>();
    // Edit mode is set through the customer editor's form slot, with the record id and the name as
    // the parameter, before ShowModal reads them.
    auto& slot = core::FormSlots()[core::SlotCustomEditor];
    slot.Mode = core::ModeEdit;
    slot.RecordId = static_cast<int32_t>(id);
    slot.Param = spaced;
    bool locked = false;
    std::wstring shown;
    auto missed = Play([&] { custom.ShowModal(); }, {{"save unchanged", Shown(custom), [&] {
                                                          locked = custom.CorpName->Locked();
                                                          shown = custom.CorpName->Text();
                                                          Press(*custom.BtnSave);
                                                      }}});
    ASSERT_TRUE(missed.empty());
    // In edit mode the name box is locked and shows the name with its blanks.
    EXPECT_TRUE(locked);
    EXPECT_EQ(shown, spaced);
    EXPECT_FALSE(custom.Loaded());
    EXPECT_EQ(Q(L"select count(*) from tcustom where id1=? and s_name=?", {id, spaced}), L"1")
        << "the customer was renamed";

    const std::wstring orderId = Q(L"select id1 from tbill where s_no=?", {billNo});
    ASSERT_FALSE(orderId.empty());
    // DeleteBills takes the ids and bill numbers of the bills to delete. The customer's counters
    // must return to the baseline, which needs the unchanged spaced name to find it.
    core::StoreResult d = orders::DeleteBills(db.conn(), {std::stoll(orderId)}, {billNo});
    ASSERT_TRUE(d.ok()) << ToUtf8(d.error);
    EXPECT_EQ(d.deleted, 1);
    EXPECT_EQ(Totals(id), none);
}

// Orders name their customer by its name alone: a customer deleted from the
// customer list and added again under its name starts from the orders that
// name it, so that deleting one of them afterwards leaves the customer the
// sums of the others, never below nothing.
TEST_F(BillListTest, ACustomerMadeAgainUnderItsNameStartsFromItsOrdersSoDeletingOneKeepsItTheirSum) {
    // A settled order of its: counted, but not as unsettled.
    Order(L"华印包装", L"信封", L"2010-05-05", true, L"30", L"0");
    // The same four-part figure computed from the orders themselves, used to check the stored
    // counters.
    const std::wstring sums = L"select count(*) || '/' || sum(n_ynfinish=0) || '/' || sum(f_sumprice) || '/' || "
                              L"sum(f_recepay) from tbill where s_corp=?";
    PageHost customersHost;
    auto& customers = Instance<stock::CustomMsFrm>();
    auto& custom = Instance<stock::CustomFrm>();
    customersHost.Embed(customers);
    // Seeded with a step name so the ASSERT fails, naming it, if no grid row holds the customer.
    std::vector<std::string> missed = {"the customer's row"};
    for (long r = 0; r < customers.TavrinListA1->RowCount(); ++r) {
        if (customers.TavrinListA1->CellText(r, 1) != L"华印包装") continue;
        TickRow(*customers.TavrinListA1, r);
        missed = Play([&] { Press(*customers.Button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
        break;
    }
    std::wstring gone;
    if (missed.empty()) {
        gone = Q(L"select count(*) from tcustom where s_name=?", {L"华印包装"});
        // Added again, typed with blanks round it as a user may.
        missed = Play([&] { Press(*customers.Button(L"TavrinButton1")); },
                      {{"the name again", Shown(custom), [&] {
                            Type(*custom.CorpName, L" 华印包装 ");
                            Press(*custom.BtnSave);
                        }}});
    }
    // Both hosts are unloaded before the ASSERT, since a failing ASSERT returns from the test.
    customers.Unload();
    customersHost.Unload();
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(gone, L"0");
    const std::wstring id = Q(L"select id1 from tcustom where s_name=?", {L"华印包装"});
    ASSERT_FALSE(id.empty());
    // The three orders are 100 + 250 + 30 = 380. Two are unsettled, and they owe 60 + 180 = 240.
    EXPECT_EQ(Totals(std::stoll(id)), L"3/2/380.0/240.0");
    EXPECT_EQ(Totals(std::stoll(id)), Q(sums, {L"华印包装"}));

    // Its first order deleted from the order list.
    TickRow(grid(), RowOf(no[0]));
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    // Removing order 0 takes its 100, its 60 owed and one unsettled order off each figure.
    EXPECT_EQ(Totals(std::stoll(id)), L"2/1/280.0/180.0");
    EXPECT_EQ(Totals(std::stoll(id)), Q(sums, {L"华印包装"}));
}

// Rows 0 and 2 are ticked, and the open question is answered no so no viewer starts. Sheet rows
// start at 4 and follow grid rows, so unticked grid row 1 leaves sheet row 5 empty.
TEST_F(BillListTest, ExportOfTheSelectedRowsWithTheUnitNote) {
    ExportFolder folder(sheet::kBillMsTemplate);
    ASSERT_TRUE(folder.ok());
    TickRow(grid(), 0);
    TickRow(grid(), 2);
    std::wstring open;
    auto missed = Play([&] { Press(button(L"TavrinButton5")); }, {AnswerMsgBox(&open, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(open, L"是否打开已导出文件？");
    const std::wstring path = folder.ExportPath(L"订单汇总表.xlsx");
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"导出路径:" + path});
    {
        std::wstring error;
        auto book = sheet::Workbook::Open(path, &error);
        ASSERT_TRUE(book) << ToUtf8(error);
        const std::wstring a2 = book->FirstSheet()->Text(L"A2");
        // The unit note ends A2 after ten blanks.
        EXPECT_EQ(a2.substr(a2.size() - 14), L"          单位：元");
        // The book is closed before CheckExport reads the same file.
        book->Close();
    }
    CheckExport(path,
                {{L"A1", L"订单汇总表"},
                 {L"A4", L"1", true}, {L"B4", no[3]}, {L"C4", L"光明日报社"}, {L"M4", L"×"},
                 {L"N4", L""},  // the id is not exported
                 {L"A5", L""}, {L"B5", L""},  // row 1 was not selected
                 {L"A6", L"3", true}, {L"B6", no[1]}, {L"C6", L"新华书店"}, {L"D6", L"名片"},
                 {L"G6", L"40", true}, {L"J6", L"0", true}, {L"K6", L"2010-06-01"}, {L"L6", L"2010-05-02"},
                 {L"M6", L"√"}},
                L"orders_export");
}

TEST_F(BillListTest, ScreenshotOfThePage) {
    // A ticked row, a selected cell and a date range are set so the image shows these states.
    TickRow(grid(), 1);
    ClickCell(grid(), 2, 2);
    page().StartDate->Text(L"2010-05-01");
    page().EndDate->Text(L"2010-05-31");
    EXPECT_TRUE(dialogs::testing::SaveScreenshot(host, L"orders.png"));
}

// The registry finds each form by name. The list entry's slot and instance are the ones the page
// tests use, and the editor has its own slot.
TEST(OrderForms, RegisteredForTheMainWindow) {
    orders::RegisterOrderForms();
    const core::FormEntry* list = core::FindForm(L"BillMsFrm");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->slot, core::SlotBillList);
    EXPECT_EQ(&list->instance(), &Instance<BillMsFrm>());
    const core::FormEntry* edit = core::FindForm(L"BillFrm");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->slot, core::SlotBillEditor);
}

}  // namespace
