// Receipts and issues driven like a user: the movement list embedded in a
// host window over a copy of the shipped database, the movement editor with
// its tab strip driven from inside its modal loop, the searches, the delete
// with its reversal, and the export read back.
#include <gtest/gtest.h>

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
#include "pages/testing/PageChecks.h"
#include "platform/controls/tests/TestSupport.h"
#include "platform/sheet/ExportName.h"
#include "stock/StockForms.h"
#include "stock/materials/WareHouseFrm.h"
#include "stock/movements/CostFrm.h"
#include "stock/movements/CostMsFrm.h"
#include "stock/tests/StockTesting.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages::testing;
using namespace tavrin::stock::testing;
using controls::Instance;
using stock::CostFrm;
using stock::CostMsFrm;

// Today's local date, zero padded as year-month-day. This is the form in which the editor shows
// its default date and in which rows are stored.
std::wstring Today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t buf[16];
    swprintf(buf, 16, L"%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    return buf;
}

class MovementsTest : public ListPageTest<CostMsFrm> {
protected:
    // The editor hosts its tab strip as an ActiveX control.
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    void SetUp() override {
        ListPageTest::SetUp();
        // A fatal failure in the base set-up returns here, so no rows are written into a copy that
        // did not open.
        if (HasFatalFailure()) return;
        // 30 worth 150, an average of 5. The second material has no stock.
        AddMaterial(db, L"铜版纸157g", L"787*1092", 30, 150, L"");
        AddMaterial(db, L"双胶纸70g", L"正度", 0, 0, L"");
        // Receipt 10 at 5 for 50, issue 4 for 20, receipt 24 for 120: 10 − 4 + 24 = 30 and 50 − 20
        // + 120 = 150, the stored figures. The fourth row's material has no row. The arguments are
        // bill, name, kind (1 receipt, 0 issue), price, count, amount, supplier, handler and date.
        ids.push_back(AddMovement(db, L"12", L"铜版纸157g", 1, 5, 10, 50, L"东方纸业", L"张三", L"2024-05-03"));
        ids.push_back(AddMovement(db, L"", L"铜版纸157g", 0, 5, 4, 20, L"", L"李四", L"2024-05-10"));
        ids.push_back(AddMovement(db, L"13", L"铜版纸157g", 1, 5, 24, 120, L"华南纸业", L"王五", L"2024-05-20"));
        ids.push_back(AddMovement(db, L"", L"旧材料", 1, 2, 5, 10, L"", L"张三", L"2024-04-01"));
        // Embedded after the rows exist, so the first load lists all four.
        Embed();
    }
    // The one editor instance that every test drives.
    static CostFrm& editor() { return Instance<CostFrm>(); }
    // Stock, value and price as one text. Reals carry the ".0" that SQLite writes for whole
    // values, as in 30/150.0/5.0.
    std::wstring Stock(const std::wstring& name) {
        return Db(L"select n_stock || '/' || f_sumprice || '/' || f_price from tstuff where s_name=?", {name});
    }
    // A click on a tab of the editor's strip: two tabs of 80 pixels, centred.
    static void ClickTab(int index) {
        HWND w = editor().TavrinFrmTab1.Window();
        RECT rc;
        GetClientRect(w, &rc);
        const LPARAM at = MAKELPARAM((rc.right - 160) / 2 + 80 * index + 40, 10);
        SendMessageW(w, WM_MOUSEMOVE, 0, at);
        SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(w, WM_LBUTTONUP, 0, at);
    }
    // Where a control of the strip stands now, within the strip.
    static double StripLeft(const controls::Control& c) { return editor().TavrinFrmTab1.LeftOf(c); }

    // The ids of SetUp's four rows in the order written, which is also the grid's order at load.
    std::vector<long long> ids;
};

TEST_F(MovementsTest, LoadShowsEachMovementWithItsKindHandlerAndDate) {
    // The fourth row is listed even though its material has no row.
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().Model().ColumnCount(), 11u);
    // Columns 1 to 10, as the other checks index them: 3 the kind, 5 the count, 8 the handler, 9
    // the date, 10 the id.
    EXPECT_EQ(RowText(grid(), 0), (std::vector<std::wstring>{L"12", L"铜版纸157g", L"进", L"5", L"10", L"50", L"东方纸业",
                                                             L"张三", L"2024-05-03", std::to_wstring(ids[0])}));
    // Kind 1 shows as 进 and kind 0 as 出.
    EXPECT_EQ(Column(grid(), 3), (std::vector<std::wstring>{L"进", L"出", L"进", L"进"}));
    EXPECT_EQ(Column(grid(), 8), (std::vector<std::wstring>{L"张三", L"李四", L"王五", L"张三"}));
    const wchar_t* captions[][2] = {{L"TavrinButton1", L"增加"}, {L"TavrinButton2", L"删除"}, {L"TavrinButton3", L"查询"},
                                    {L"TavrinButton4", L"打印"}, {L"TavrinButton5", L"导出"}};
    // Five buttons by caption. The compound search's TavrinButton6 is not among them.
    for (const auto& c : captions) EXPECT_EQ(button(c[0]).Caption(), c[1]);
    ASSERT_NE(page().StartDate, nullptr);
    ASSERT_NE(page().EndDate, nullptr);
    ASSERT_NE(page().AskTxt, nullptr);
    ASSERT_NE(page().TavrinFrame1, nullptr);
    // The start date box sits inside the frame.
    EXPECT_EQ(page().StartDate->Container(), page().TavrinFrame1);
}

TEST_F(MovementsTest, ANewReceiptFollowsPriceAndCountAndPostsTheAmountAsTyped) {
    std::wstring date, amounts;
    int16_t tab = -1;
    // Play runs the trigger, then runs each step once its condition holds while the editor's modal
    // loop is up. It returns the steps that never ran.
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"fill the receipt page", Shown(editor()), [&] {
                             // A new movement opens on the receipt page with today's date.
                             tab = editor().TavrinFrmTab1.ActiveTab();
                             date = editor().txtInDate->Text();
                             Type(*editor().txtInName, L"双胶纸70g");
                             Type(*editor().txtInPrice, L"2.5");
                             Type(*editor().txtInCount, L"10");
                             // Typing a price and then a count fills the amount: 2.5 × 10 = 25,
                             // then 9.99 × 12345 = 123326.55.
                             amounts = editor().txtInSumPrice->Text();
                             Type(*editor().txtInPrice, L"9.99");
                             Type(*editor().txtInCount, L"12345");
                             amounts += L"|" + editor().txtInSumPrice->Text();
                             Type(*editor().txtInSumPrice, L"123000");  // typed over by hand
                             Type(*editor().txtInCorp, L"东方纸业");
                             Type(*editor().txtInMan, L"赵六");
                             Type(*editor().BillNo, L"15");
                             Type(*editor().txtMemo, L"月底结算, 含税");
                             Press(*editor().MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(date, Today());
    EXPECT_EQ(amounts, L"25|123326.55");
    const std::wstring id = Db(L"select max(id1) from tcost");
    // A new movement hands its id back through the editor's slot.
    EXPECT_EQ(core::FormSlots()[core::SlotCostEditor].Result, id);
    // Stored as typed: price 9.99, count 12345, the typed amount 123000 in place of the computed
    // one, and admin as creator.
    EXPECT_EQ(Db(L"select s_billno || '/' || n_type || '/' || f_price || '/' || n_count || '/' || f_sumprice || '/' || "
                 L"s_supplier || '/' || s_man || '/' || s_date || '/' || s_memo || '/' || s_adder from tcost where id1=?",
                 {std::stoll(id)}),
              L"15/1/9.99/12345/123000.0/东方纸业/赵六/" + Today() + L"/月底结算, 含税/admin");
    // The material takes the typed amount: 123000 over 12345 is 9.9635…, so 9.96.
    EXPECT_EQ(Stock(L"双胶纸70g"), L"12345/123000.0/9.96");
    ASSERT_EQ(grid().RowCount(), 5);
    // The new row is appended last.
    EXPECT_EQ(RowText(grid(), 4), (std::vector<std::wstring>{L"15", L"双胶纸70g", L"进", L"9.99", L"12345", L"123000",
                                                             L"东方纸业", L"赵六", Today(), id}));
    // One entry for opening the editor and one for the save.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增耗材进出料记录", L"耗材进料保存并退出"}));
}

// Keys typed over a selected price or count: the first key may leave the
// text as it was ("0" over "0"); what follows still goes in after it, and the
// amount and the stored row follow what was typed.
TEST_F(MovementsTest, KeysTypedOverASelectedPriceOrCountShowAndStoreWhatWasTyped) {
    const struct {
        bool price;  // else the count
        const wchar_t* before;
        const char* keys;
        const wchar_t* shown;
        const wchar_t* amount;
        const wchar_t* stored;  // f_price|n_count|f_sumprice
    } cases[] = {
        {true, L"0", "0 period 3 5", L"0.35", L"3.5", L"0.35|10|3.5"},
        {true, L"0", "0 period 0 1", L"0.01", L"0.1", L"0.01|10|0.1"},
        {true, L"0", "0 period 5", L"0.5", L"5", L"0.5|10|5.0"},
        {true, L"1", "1 period 2 5", L"1.25", L"12.5", L"1.25|10|12.5"},
        {false, L"1", "1 0", L"10", L"20", L"2.0|10|20.0"},
    };
    // Each case opens a fresh receipt: the price cases count 10, and the count case is priced at
    // 2. Over a price of "0", the keys "0 . 3 5" show 0.35 and make 3.5. Over a count of "1", the
    // keys "1 0" give 10 and 20.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.price ? "price" : "count") << " over " << win::ToUtf8(c.before)
                                        << ", keys " << c.keys);
        std::wstring shown, amount;
        std::string why;
        bool keyed = false;
        auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                           {{"a receipt typed over its selected value, saved", Shown(editor()), [&] {
                                 CostFrm& f = editor();
                                 Type(*f.txtInName, L"双胶纸70g");
                                 Type(*f.txtInPrice, c.price ? c.before : L"2");
                                 Type(*f.txtInCount, c.price ? L"10" : c.before);
                                 controls::TavrinText& box = c.price ? *f.txtInPrice : *f.txtInCount;
                                 // End then Shift+Home selects the whole text before the keys type
                                 // over it. When the keys could not be sent, why says so.
                                 keyed = PressXKeys(box.EditHwnd(), std::string("End shift+Home ") + c.keys, &why);
                                 shown = box.Text();
                                 amount = f.txtInSumPrice->Text();
                                 // Saved from inside the step, after the box and the amount have
                                 // been read.
                                 Press(*f.MacButton1);
                             }}});
        ASSERT_TRUE(keyed) << why;
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(amount, c.amount);
        // The newest row. SQLite writes whole reals with .0, hence 5.0 and 20.0.
        EXPECT_EQ(Db(L"select f_price || '|' || n_count || '|' || f_sumprice from tcost "
                     L"where id1=(select max(id1) from tcost)"),
                  c.stored);
    }
}

// A box reached by Tab or Shift+Tab holds all it has selected, as in any
// Windows dialog, so that what is typed replaces it: a price of 5 reached
// from the count and typed 2 is 2, never 52; the count reached by Tab alike.
TEST_F(MovementsTest, APriceOrCountReachedByTabIsReplacedByWhatIsTyped) {
    std::wstring price, count;
    std::string why;
    bool keyed = false;
    auto missed =
        Play([&] { Press(button(L"TavrinButton1")); },
             {{"a receipt of 10 at 5; Shift+Tab to the price, 2; Tab to the count, 3 0; saved", Shown(editor()), [&] {
                   CostFrm& f = editor();
                   Type(*f.txtInName, L"双胶纸70g");
                   // Price 5 and count 10 come first, so the price box holds 5 when Shift+Tab
                   // reaches it.
                   Type(*f.txtInPrice, L"5");
                   Type(*f.txtInCount, L"10");
                   // Sent to the count box: Shift+Tab goes back to the price and 2 replaces its 5;
                   // Tab returns to the count and 3 0 replaces its 10.
                   keyed = PressXKeys(f.txtInCount->EditHwnd(), "shift+Tab 2 Tab 3 0", &why);
                   price = f.txtInPrice->Text();
                   count = f.txtInCount->Text();
                   Press(*f.MacButton1);
               }}});
    ASSERT_TRUE(keyed) << why;
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(price, L"2");
    EXPECT_EQ(count, L"30");
    // 2 × 30 = 60.
    EXPECT_EQ(
        Db(L"select f_price || '|' || n_count || '|' || f_sumprice from tcost where id1=(select max(id1) from tcost)"),
        L"2.0|30|60.0");
}

// A part of a date selected with the keys and typed over is replaced, as any
// selection is: 2025-01-15 with its month selected, typed 0 3, is 2025-03-15;
// its year typed over 2 0 2 4, 2024-01-15.
TEST_F(MovementsTest, APartOfTheDateSelectedAndTypedOverIsReplaced) {
    const struct {
        const char* keys;
        const wchar_t* shown;
    } cases[] = {
        {"Home Right Right Right Right Right shift+Right shift+Right 0 3", L"2025-03-15"},
        {"Home shift+Right shift+Right shift+Right shift+Right 2 0 2 4", L"2024-01-15"},
        {"End shift+Left shift+Left 2 8", L"2025-01-28"},
    };
    // From Home, five Rights put the caret after the year's dash, and two Shift+Rights then select
    // the month. Four Shift+Rights from Home select the year, and two Shift+Lefts from End select
    // the day.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::wstring shown;
        std::string why;
        bool keyed = false;
        auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                           {{"a receipt dated 2025-01-15, a part of the date typed over, saved", Shown(editor()), [&] {
                                 CostFrm& f = editor();
                                 Type(*f.txtInName, L"双胶纸70g");
                                 Type(*f.txtInPrice, L"2");
                                 Type(*f.txtInCount, L"3");
                                 // Eight digits typed are shown as 2025-01-15, which the key
                                 // positions above count on.
                                 Type(*f.txtInDate, L"20250115");
                                 keyed = PressXKeys(f.txtInDate->EditHwnd(), c.keys, &why);
                                 shown = f.txtInDate->Text();
                                 Press(*f.MacButton1);
                             }}});
        ASSERT_TRUE(keyed) << why;
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(shown, c.shown);
        // The stored date is the one shown.
        EXPECT_EQ(Db(L"select s_date from tcost where id1=(select max(id1) from tcost)"), c.shown);
    }
}

TEST_F(MovementsTest, TheIssuePageShowsItsControlsInPlaceAndSavesAnIssue) {
    double countLeft = 0, priceLeft = 0, nameLeft = 0;
    std::wstring amount;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"switch to the issue page and fill it", Shown(editor()), [&] {
                             // The second tab, the issue page.
                             ClickTab(1);
                             // On this page the count box stands at 4440 and the name box at 1560,
                             // with the receipt's price box 10000 further right than the name box.
                             countLeft = StripLeft(*editor().txtOutCount);
                             priceLeft = StripLeft(*editor().txtInPrice);
                             nameLeft = StripLeft(*editor().txtInName);
                             // A typed name prices the issue as a picked one does.
                             Type(*editor().txtInName, L"铜版纸157g");
                             // 4 at the average of 150 / 30 = 5 makes 20.
                             Type(*editor().txtOutCount, L"4");
                             amount = editor().capSumPrice->Caption();
                             Type(*editor().txtOutMan, L"李四");
                             Press(*editor().MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(countLeft, 4440);
    EXPECT_EQ(priceLeft, 1560 + 10000);
    EXPECT_EQ(nameLeft, 1560);
    EXPECT_EQ(amount, L"20");
    // An issue stores no supplier, read back as none through ifnull.
    EXPECT_EQ(Db(L"select n_type || '/' || n_count || '/' || f_sumprice || '/' || ifnull(s_supplier, 'none') || '/' || "
                 L"s_man from tcost where id1=(select max(id1) from tcost)"),
              L"0/4/20.0/none/李四");
    // 30 − 4 and 150 − 20, with the average still 5.
    EXPECT_EQ(Stock(L"铜版纸157g"), L"26/130.0/5.0");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增耗材进出料记录", L"耗材出料保存并退出"}));
}

TEST_F(MovementsTest, AnEditedIssueStaysOnItsPageKeepsItsMaterialAndMovesTheStockByTheDifference) {
    // Received since at a higher price: the issue keeps the price it was saved at.
    db::Execute(db.conn(), L"update tstuff set n_stock=40, f_sumprice=220, f_price=5.5 where s_name='铜版纸157g'");
    int16_t tabBefore = -1, tabAfterClick = -1;
    bool locked = false, pickerEnabled = true;
    std::wstring loaded, amount;
    // Grid row 1 is the issue ids[1].
    auto missed = Play([&] { DoubleClickCell(grid(), 1, 2); },
                       {{"change the count", Shown(editor()), [&] {
                             tabBefore = editor().TavrinFrmTab1.ActiveTab();
                             // A click on the receipt tab is ignored, and the edited issue stays
                             // on its page.
                             ClickTab(0);
                             tabAfterClick = editor().TavrinFrmTab1.ActiveTab();
                             // The material cannot be changed in an edit: the name is locked and
                             // the picker disabled.
                             locked = editor().txtInName->Locked();
                             pickerEnabled = editor().TavrinButton1->Enabled();
                             loaded = editor().txtInName->Text() + L"|" + editor().txtOutCount->Text() + L"|" +
                                      editor().capPrice->Caption() + L"|" + editor().capSumPrice->Caption() + L"|" +
                                      editor().txtOutMan->Text() + L"|" + editor().txtOutDate->Text();
                             // 3 at the issue's own price of 5, not the average of 5.5, makes 15.
                             Type(*editor().txtOutCount, L"3");
                             amount = editor().capSumPrice->Caption();
                             Press(*editor().MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(tabBefore, 1);
    EXPECT_EQ(tabAfterClick, 1);
    EXPECT_TRUE(locked);
    EXPECT_FALSE(pickerEnabled);
    EXPECT_EQ(loaded, L"铜版纸157g|4|5|20|李四|2024-05-10");
    EXPECT_EQ(amount, L"15");
    // One is given back at 5: 40 + 1 = 41 worth 220 + 5 = 225, and 225 / 41 = 5.487…, rounded to
    // 5.49.
    EXPECT_EQ(Stock(L"铜版纸157g"), L"41/225.0/5.49");
    // The same row, re-read, with the same columns as at load.
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(RowText(grid(), 1), (std::vector<std::wstring>{L"", L"铜版纸157g", L"出", L"5", L"3", L"15", L"", L"李四",
                                                             L"2024-05-10", std::to_wstring(ids[1])}));
    EXPECT_EQ(core::FormSlots()[core::SlotCostEditor].Result, L"");  // an edit hands back nothing
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"耗材进出料记录修改、查看", L"耗材出料修改并退出"}));
}

// Received 40 at 2.35, issued 15 (35.25), received 20 at 0.10: 45 worth
// 60.75 at 1.35. The issue opened again and its count typed as 45: the extra
// 30 goes at 1.35, shown as the count is typed and stored as shown, and the
// material keeps a value of the sign of its stock, the sums of its records.
TEST_F(MovementsTest, AnIssueEditedToALargerCountAfterACheaperReceiptTakesTheAverageForTheExtra) {
    const std::wstring name = L"kraft80";
    // 45 worth 60.75, as the three rows below leave it.
    AddMaterial(db, name, L"", 45, 60.75, L"");
    AddMovement(db, L"", name, 1, 2.35, 40, 94, L"", L"张三", L"2024-05-03");
    const long long issue = AddMovement(db, L"", name, 0, 2.35, 15, 35.25, L"", L"李四", L"2024-05-04");
    AddMovement(db, L"", name, 1, 0.1, 20, 2, L"", L"张三", L"2024-05-05");
    // Reloaded so that the rows written after embedding appear.
    page().LoadAllRecords();
    long row = -1;
    // The issue's grid row is found by its id in column 10, whatever order the list gives.
    for (long r = 0; r < grid().RowCount(); ++r)
        if (grid().CellText(r, 10) == std::to_wstring(issue)) row = r;
    ASSERT_GE(row, 0);
    std::wstring loaded, typing, typed;
    auto shown = [] { return editor().capPrice->Caption() + L"/" + editor().capSumPrice->Caption(); };
    auto missed = Play([&] { DoubleClickCell(grid(), row, 2); }, {{"type the count 45", Shown(editor()), [&] {
                                                                       loaded = shown();
                                                                       Type(*editor().txtOutCount, L"4");
                                                                       typing = shown();
                                                                       // At 45 the extra 30 go at the average 60.75/45 =
                                                                       // 1.35, that is 40.5, making 75.75. Its price
                                                                       // 75.75/45 = 1.683… shows as 1.68.
                                                                       Type(*editor().txtOutCount, L"45");
                                                                       typed = shown();
                                                                       Press(*editor().MacButton1);
                                                                   }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(loaded, L"2.35/35.25");
    EXPECT_EQ(typing, L"2.35/9.4");  // 11 of the 15 given back at the issue's own price
    EXPECT_EQ(typed, L"1.68/75.75");
    EXPECT_EQ(Db(L"select f_price || '/' || n_count || '/' || f_sumprice from tcost where id1=?", {issue}),
              L"1.68/45/75.75");
    EXPECT_EQ(Stock(name), L"15/20.25/1.35");
    // The rows' own sums: 40 − 45 + 20 = 15 and 94 − 75.75 + 2 = 20.25, the same as the material.
    EXPECT_EQ(Db(L"select sum(case n_type when 1 then n_count else -n_count end) || '/' || "
                 L"round(sum(case n_type when 1 then f_sumprice else -f_sumprice end), 2) from tcost where s_name=?",
                 {name}),
              L"15/20.25");
}

// An issue saved at 5 x 4, its material's average moved to 5.5 since: opened
// again, 新增 pressed and left one way or another, saved. The issue stays at
// 5 / 20 on screen and in the table, and its material's value does not move.
TEST_F(MovementsTest, TheNewMaterialButtonLeavesAnEditedIssueAtItsStoredPriceAndAmount) {
    // The average moved to 5.5 after the issue was saved at 5.
    db::Execute(db.conn(), L"update tstuff set n_stock=40, f_sumprice=220, f_price=5.5 where s_name='铜版纸157g'");
    auto& material = Instance<stock::WareHouseFrm>();
    const struct {
        const char* how;
        const wchar_t* made;  // the material saved in the material editor; null: 放弃
        bool deleted;         // the issue's material deleted before
    } cases[] = {
        {"新增 then 放弃", nullptr, false},
        {"新增 and another material saved", L"哑粉纸", false},
        {"新增 then 放弃, the issue's material deleted", nullptr, true},
    };
    // The cases share one database: the second leaves 哑粉纸 behind, and the third's deletion of
    // 铜版纸157g stays, so it must come last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.deleted) db::Execute(db.conn(), L"delete from tstuff where s_name='铜版纸157g'");
        // The material's figures before the save, to show that the save does not move them.
        const std::wstring stock = Stock(L"铜版纸157g");
        std::wstring shown, note;
        std::vector<Step> steps = {{"新增", Shown(editor()), [&] { Press(*editor().BtnNewStuff); }},
                                   {"leave the material editor", Shown(material),
                                    [&] {
                                        // 放弃 leaves the material editor without saving.
                                        if (!c.made) return Press(*material.Exit);
                                        Type(*material.Stuffname, c.made);
                                        Press(*material.Save);
                                    }},
                                   {"save the issue", [&] { return !material.Loaded() && editor().Loaded(); },
                                    [&] {
                                        shown = editor().capPrice->Caption() + L"/" + editor().capSumPrice->Caption();
                                        Type(*editor().txtOutMan, L"王五");
                                        Press(*editor().MacButton1);
                                    }}};
        // Only with its material gone does the save raise a message, which is answered and kept in
        // note.
        if (c.deleted) steps.push_back(AnswerMsgBox(&note, true));
        auto missed = Play([&] { DoubleClickCell(grid(), 1, 2); }, steps);
        ASSERT_TRUE(missed.empty());
        // The stored 5 and 5 × 4 = 20, not the average of 5.5.
        EXPECT_EQ(shown, L"5/20");
        EXPECT_EQ(Db(L"select f_price || '/' || n_count || '/' || f_sumprice || '/' || s_man from tcost where id1=?",
                     {ids[1]}),
                  L"5.0/4/20.0/王五");
        EXPECT_EQ(Stock(L"铜版纸157g"), stock);
        if (c.made) {
            // The material made from the movement editor starts with no stock.
            EXPECT_EQ(Db(L"select n_stock from tstuff where s_name=?", {std::wstring(c.made)}), L"0");
        }
        EXPECT_EQ(note, c.deleted ? L"材料「铜版纸157g」不在库存材料中, 记录已保存, 库存未变动." : L"");
    }
}

// 单价 9999999.99 x 数量 2147483647 makes an amount whose cents no double
// holds: refused naming the box, nothing written, the editor left open.
TEST_F(MovementsTest, AReceiptBeyondTheRangeOfExactCentsIsRefusedNamingTheBox) {
    // A material with no stock: the stock takes the count, only the amount cannot be.
    const std::wstring stock = Stock(L"双胶纸70g");
    std::wstring refusal;
    bool stillOpen = false;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); }, {{"the price and the count", Shown(editor()),
                                                                   [&] {
                                                                       Type(*editor().txtInName, L"双胶纸70g");
                                                                       // 9,999,999.99 × 2,147,483,647 is about 2.1e16,
                                                                       // beyond 999,999,999,999.99.
                                                                       Type(*editor().txtInPrice, L"9999999.99");
                                                                       Type(*editor().txtInCount, L"2147483647");
                                                                       Press(*editor().MacButton1);
                                                                   }},
                                                                  AnswerMsgBox(&refusal, true),
                                                                  {"leave", Shown(editor()), [&] {
                                                                       // Read after the refusal has been answered; the
                                                                       // editor is still up.
                                                                       stillOpen = editor().Loaded();
                                                                       // MacButton2 leaves without saving.
                                                                       Press(*editor().MacButton2);
                                                                   }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(refusal, L"「总价」超出范围 (-999999999999.99 至 999999999999.99), 未保存.");
    EXPECT_TRUE(stillOpen);
    // SetUp's four rows only.
    EXPECT_EQ(db.Count(L"tcost"), 4);
    EXPECT_EQ(Stock(L"双胶纸70g"), stock);
}

TEST_F(MovementsTest, AnEditWhoseRowWentMeanwhileSaysSoAndMovesNoStock) {
    const std::wstring stock = Stock(L"铜版纸157g");
    std::wstring gone;
    bool stillOpen = false;
    auto missed = Play([&] { DoubleClickCell(grid(), 1, 2); },
                       {{"save after the row went", Shown(editor()), [&] {
                             // The row is deleted from under the open editor.
                             db::Execute(db.conn(), L"delete from tcost where id1=?", {ids[1]});
                             Type(*editor().txtOutCount, L"3");
                             Press(*editor().MacButton1);
                             // Read after the save's message has been answered.
                             stillOpen = editor().Loaded();
                             Press(*editor().MacButton2);
                         }},
                        AnswerMsgBox(&gone, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(gone, L"该记录已不存在 (可能已被删除), 未保存.");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Stock(L"铜版纸157g"), stock);
    // Three rows: the deletion above, and nothing added.
    EXPECT_EQ(db.Count(L"tcost"), 3);
    // No "修改并退出": nothing was saved.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"耗材进出料记录修改、查看"}));
}

TEST_F(MovementsTest, AnEditedReceiptLoadsItsPageAndTheIssueTabCannotBeOpened) {
    int16_t tab = -1;
    std::wstring loaded, amount;
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 2); },
                       {{"change the count", Shown(editor()), [&] {
                             // Tried and ignored: an edited receipt stays on the receipt page.
                             ClickTab(1);
                             tab = editor().TavrinFrmTab1.ActiveTab();
                             loaded = editor().txtInPrice->Text() + L"|" + editor().txtInCount->Text() + L"|" +
                                      editor().txtInSumPrice->Text() + L"|" + editor().txtInCorp->Text() + L"|" +
                                      editor().txtInMan->Text() + L"|" + editor().txtInDate->Text() + L"|" +
                                      editor().BillNo->Text();
                             // 12 at 5 makes 60. Two more are received, so the material holds 32
                             // worth 160.
                             Type(*editor().txtInCount, L"12");
                             amount = editor().txtInSumPrice->Text();
                             Press(*editor().MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(loaded, L"5|10|50|东方纸业|张三|2024-05-03|12");
    EXPECT_EQ(amount, L"60");
    EXPECT_EQ(Stock(L"铜版纸157g"), L"32/160.0/5.0");
    // Column 5 of the row shows the new count.
    EXPECT_EQ(grid().CellText(0, 5), L"12");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"耗材进出料记录修改、查看", L"耗材进料修改并退出"}));
}

TEST_F(MovementsTest, ThePickersFillTheBoxesFromTheItemPicker) {
    using namespace dialogs::testing;
    // Two orders for the order picker. The second, 13, is the one double-clicked below.
    db::Execute(db.conn(), L"insert into tbill (s_no, s_corp, s_cargoname) values ('12', '华文印务', '宣传单页'), "
                           L"('13', '新华书店', '台历')");
    auto& picker = Instance<dialogs::AskSeleBoxFrm>();
    // The list items' places, found by the picture drawn beside every item.
    auto item = [&](size_t i) { return PickerRow(*picker.TavrinListView1, i); };
    std::wstring materialList, orderList, afterCancel, picked, price, amount, order;
    auto missed = Play(
        [&] { Press(button(L"TavrinButton1")); },
        {{"the issue page, then the material picker", Shown(editor()), [&] {
              ClickTab(1);
              // Typed first, to show that a cancelled pick clears it.
              Type(*editor().txtInName, L"手写");
              Press(*editor().TavrinButton1);
          }},
         {"cancel the pick", Shown(picker), [&] {
              // The picker is handed the query it lists, here the materials' name, type and stock.
              materialList = core::FormSlots()[core::SlotItemPicker].Param;
              Press(*picker.BtnCancel);
          }},
         {"pick again", [&] { return !picker.Loaded() && editor().Loaded(); }, [&] {
              afterCancel = editor().txtInName->Text();
              Press(*editor().TavrinButton1);
          }},
         {"the first material, then 确定", Shown(picker), [&] {
              // The first item is the first material in the table, 铜版纸157g.
              ClickAt(picker.TavrinListView1->ControlWindow(), item(0));
              Press(*picker.BtnEnter);
          }},
         {"count, then the order picker", [&] { return !picker.Loaded() && editor().Loaded(); }, [&] {
              picked = editor().txtInName->Text();
              price = editor().capPrice->Caption();
              // 4 at its average of 5 makes 20.
              Type(*editor().txtOutCount, L"4");
              amount = editor().capSumPrice->Caption();
              Press(*editor().TavrinButton2);
          }},
         {"an order by double click", Shown(picker), [&] {
              orderList = core::FormSlots()[core::SlotItemPicker].Param;
              // A double click picks and closes at once. Item 1 is order 13.
              DoubleClickAt(picker.TavrinListView1->ControlWindow(), item(1));
          }},
         {"save", [&] { return !picker.Loaded() && editor().Loaded(); }, [&] {
              order = editor().BillNo->Text();
              Press(*editor().MacButton1);
          }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(materialList, L"select s_name,s_type,n_stock from tstuff");
    EXPECT_EQ(orderList, L"select s_no,s_corp,s_cargoname from tbill");
    EXPECT_EQ(afterCancel, L"");  // a cancelled pick empties the box
    EXPECT_EQ(picked, L"铜版纸157g");
    EXPECT_EQ(price, L"5");
    EXPECT_EQ(amount, L"20");
    EXPECT_EQ(order, L"13");
    // 30 − 4 and 150 − 20.
    EXPECT_EQ(Stock(L"铜版纸157g"), L"26/130.0/5.0");
    EXPECT_EQ(Db(L"select s_billno || '/' || n_type || '/' || f_price || '/' || f_sumprice from tcost "
                 L"where id1=(select max(id1) from tcost)"),
              L"13/0/5.0/20.0");
}

// An issue is priced at the average price of the material its name box names,
// however the name came there, and its amount is that price times the count,
// whichever of the two came last: the issue stores what the page showed, and
// the material's value falls by it.
TEST_F(MovementsTest, AnIssueTakesTheAveragePriceOfTheMaterialNamedHoweverTheNameCame) {
    using namespace dialogs::testing;
    auto& picker = Instance<dialogs::AskSeleBoxFrm>();
    struct Case {
        const char* how;
        const wchar_t* name;
        long long stock;
        double value;
        const wchar_t* count;
        // For each case: its material's opening stock and value, the count typed, the price and
        // amount the page must show, the stored row, and the material afterwards.
        const wchar_t *price, *amount, *stored, *after;
    } cases[] = {
        // Received 40 at 2.35; an issue of 15.
        {"name keyed, then the count", L"kraft80", 40, 94, L"15", L"2.35", L"35.25", L"2.35/15/35.25", L"25/58.75/2.35"},
        {"name typed, then the count", L"牛皮纸", 12, 30, L"4", L"2.5", L"10", L"2.5/4/10.0", L"8/20.0/2.5"},
        {"name pasted, then the count", L"白卡纸", 100, 42, L"30", L"0.42", L"12.6", L"0.42/30/12.6",
         L"70/29.4/0.42"},
        {"the count, then the name picked", L"哑粉纸", 20, 130, L"3", L"6.5", L"19.5", L"6.5/3/19.5",
         L"17/110.5/6.5"},
    };
    // Every material is added first, so each case finds its own by name and the picker's order is
    // fixed.
    for (const Case& c : cases) AddMaterial(db, c.name, L"", c.stock, c.value, L"");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.how);
        // Only the last case uses the picker, and it types the count before the name arrives.
        const bool picked = i == 3;
        std::wstring price, amount;
        std::string why;
        // True by default, so the cases that send no keys pass the check.
        bool keyed = true;
        auto enter = [&] {
            CostFrm& f = editor();
            ClickTab(1);
            switch (i) {
                // Each character of the name is sent as its own key.
                case 0: keyed = PressXKeys(f.txtInName->EditHwnd(), "k r a f t 8 0", &why); break;
                case 1: Type(*f.txtInName, c.name); break;
                // Put in through the clipboard rather than typed.
                case 2: keyed = controls::test::PasteText(f.txtInName->EditHwnd(), c.name); break;
                default: break;
            }
            Type(*f.txtOutCount, c.count);
            // The picker opens only after the count is typed, so the price and amount must follow
            // a name that comes last.
            if (picked) Press(*f.TavrinButton1);
        };
        auto save = [&] {
            price = editor().capPrice->Caption();
            amount = editor().capSumPrice->Caption();
            Press(*editor().MacButton1);
        };
        std::vector<Step> steps = {{"the issue page: the name and the count", Shown(editor()), [&] {
                                        enter();
                                        if (!picked) save();
                                    }}};
        if (picked) {
            // The picker lists the materials in table order: the fixture's two, then these.
            steps.push_back({"the material, then 确定", Shown(picker), [&] {
                                 // 2 + 3 = 5: past the fixture's two materials, this is the fourth
                                 // one added, 哑粉纸.
                                 ClickAt(picker.TavrinListView1->ControlWindow(), PickerRow(*picker.TavrinListView1, 2 + i));
                                 Press(*picker.BtnEnter);
                             }});
            steps.push_back({"save", [&] { return !picker.Loaded() && editor().Loaded(); }, save});
        }
        auto missed = Play([&] { Press(button(L"TavrinButton1")); }, steps);
        ASSERT_TRUE(keyed) << why;
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(price, c.price);
        EXPECT_EQ(amount, c.amount);
        // n_type=0 makes sure the newest row is the issue just saved.
        EXPECT_EQ(Db(L"select s_name || '|' || f_price || '/' || n_count || '/' || f_sumprice from tcost "
                     L"where id1=(select max(id1) from tcost) and n_type=0"),
                  c.name + std::wstring(L"|") + c.stored);
        // For kraft80: 40 − 15 = 25 and 94 − 35.25 = 58.75, still at 2.35.
        EXPECT_EQ(Stock(c.name), c.after);
    }
}

TEST_F(MovementsTest, AnUnknownMaterialIsSavedWithANoteACountPastThirtyTwoBitsIsRefused) {
    std::wstring refusal, note;
    bool stillOpen = false;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"a count too large", Shown(editor()), [&] {
                             Type(*editor().txtInName, L"无此材料");
                             Type(*editor().txtInPrice, L"1");
                             // 3,000,000,000 passes 2,147,483,647, so it is refused with the
                             // editor left open.
                             Type(*editor().txtInCount, L"3000000000");
                             Press(*editor().MacButton1);
                         }},
                        AnswerMsgBox(&refusal, true),
                        {"a count that fits", Shown(editor()), [&] {
                             stillOpen = editor().Loaded();
                             // This count fits. The material is unknown, so the row is saved with
                             // a note and no stock moves.
                             Type(*editor().txtInCount, L"40000");
                             Press(*editor().MacButton1);
                         }},
                        AnswerMsgBox(&note, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(refusal, L"数量超出范围 (-2147483648 至 2147483647), 未保存.");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(note, L"材料「无此材料」不在库存材料中, 记录已保存, 库存未变动.");
    // SetUp's four rows plus this one; 铜版纸157g is untouched.
    EXPECT_EQ(db.Count(L"tcost"), 5);
    EXPECT_EQ(Db(L"select n_count from tcost where s_name='无此材料'"), L"40000");
    EXPECT_EQ(Stock(L"铜版纸157g"), L"30/150.0/5.0");
    EXPECT_EQ(grid().RowCount(), 5);
    // One open and one save. The refused attempt logs nothing.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增耗材进出料记录", L"耗材进料保存并退出"}));
}

TEST_F(MovementsTest, AStoredCountWithAFractionIsRefusedNotSavedRounded) {
    // A hand-edited file: ten and a half sheets received.
    ASSERT_EQ(db::Execute(db.conn(), L"update tcost set n_count=10.5 where id1=?", {ids[0]}), S_OK);
    const std::wstring row = Db(L"select n_count || '|' || s_memo from tcost where id1=?", {ids[0]});
    const std::wstring stock = Stock(L"铜版纸157g");
    std::wstring shown, refusal;
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 2); },
                       {{"change the memo only", Shown(editor()), [&] {
                             // The editor shows the fraction as stored.
                             shown = editor().txtInCount->Text();
                             // Only the memo changes, yet the save is refused because of the
                             // count.
                             Type(*editor().txtMemo, L"补记");
                             Press(*editor().MacButton1);
                         }},
                        AnswerMsgBox(&refusal, true),
                        {"leave", Shown(editor()), [&] { Press(*editor().MacButton2); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(shown, L"10.5");
    EXPECT_EQ(refusal, L"数量须为整数, 未保存.");
    EXPECT_EQ(Db(L"select n_count || '|' || s_memo from tcost where id1=?", {ids[0]}), row);
    EXPECT_EQ(Stock(L"铜版纸157g"), stock);
}

TEST_F(MovementsTest, ASaveTheDatabaseRefusesHalfWayWritesNothingAndKeepsTheEditorOpen) {
    // From here any update of a material row aborts with 'locked', after the movement row has been
    // inserted.
    db::Execute(db.conn(), L"create trigger refuse_stock before update on tstuff begin select raise(abort, 'locked'); end");
    std::wstring failure;
    bool stillOpen = false;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"save", Shown(editor()), [&] {
                             Type(*editor().txtInName, L"铜版纸157g");
                             Type(*editor().txtInPrice, L"5");
                             Type(*editor().txtInCount, L"2");
                             Press(*editor().MacButton1);
                         }},
                        AnswerMsgBox(&failure, true),
                        {"still open with what was typed", Shown(editor()), [&] {
                             // The typed count is still there, showing that the editor kept what
                             // was typed.
                             stillOpen = editor().txtInCount->Text() == L"2";
                             Press(*editor().MacButton2);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_NE(failure.find(L"locked"), std::wstring::npos);
    EXPECT_TRUE(stillOpen);
    // SetUp's four rows: the inserted row was undone along with the failed update.
    EXPECT_EQ(db.Count(L"tcost"), 4);
    EXPECT_EQ(Stock(L"铜版纸157g"), L"30/150.0/5.0");
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"新增耗材进出料记录"});  // the discard writes none
}

TEST_F(MovementsTest, DeleteReversesWhatTheTableHoldsAndTellsOfMovementsWithoutAMaterial) {
    // Row 0 is the receipt ids[0] of 10 for 50. Row 3 is the movement whose material has no row.
    TickRow(grid(), 0);
    TickRow(grid(), 3);
    // A cell that disagrees with the table: the reversal reads the stored count.
    grid().SetRow(0, L"999", 5);
    // The confirmation is answered no: nothing is deleted and nothing is logged.
    auto missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(db.Count(L"tcost"), 4);
    EXPECT_TRUE(StatusLog().empty());

    std::wstring note;
    // Yes, then the note about the row without a material.
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true), AnswerMsgBox(&note, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(note, L"1 条记录的材料已不在库存材料中, 记录已删除, 库存未变动.");
    // Only the stored 10 and 50 come off: 30 − 10 and 150 − 50.
    EXPECT_EQ(Stock(L"铜版纸157g"), L"20/100.0/5.0");
    EXPECT_EQ(db.Count(L"tcost"), 2);
    // The two unticked rows remain, in their order.
    EXPECT_EQ(Column(grid(), 10), (std::vector<std::wstring>{std::to_wstring(ids[1]), std::to_wstring(ids[2])}));
    EXPECT_EQ(StatusLog(),
              std::vector<std::wstring>{L"删除耗材进出料记录, 注意:将回影响库存耗材数量、金额、单价"});
}

TEST_F(MovementsTest, ADeleteTheDatabaseRefusesHalfWayKeepsEveryRow) {
    db::Execute(db.conn(), L"create trigger refuse_stock before update on tstuff begin select raise(abort, 'locked'); end");
    // Rows 1 and 2, both of 铜版纸157g.
    TickRow(grid(), 1);
    TickRow(grid(), 2);
    std::wstring failure;
    auto missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true), AnswerMsgBox(&failure, true)});
    ASSERT_TRUE(missed.empty());
    // The message must begin with these words; rfind at 0 checks only the start.
    EXPECT_EQ(failure.rfind(L"删除失败, 未删除任何记录", 0), 0u);
    EXPECT_EQ(db.Count(L"tcost"), 4);
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(Stock(L"铜版纸157g"), L"30/150.0/5.0");
}

TEST_F(MovementsTest, TheSimpleSearchTakesTheDateRangeAndTheName) {
    struct Case {
        const wchar_t *start, *end, *name;
        std::vector<std::wstring> dates;
    } cases[] = {
        {L"2024-05-01", L"2024-05-20", L"", {L"2024-05-03", L"2024-05-10"}},  // the end day left out
        {L"", L"2024-05-10", L"", {L"2024-05-03", L"2024-05-10", L"2024-04-01"}},  // alone it is included
        {L"2024-05-04", L"", L"", {L"2024-05-10", L"2024-05-20"}},
        {L"", L"", L"旧", {L"2024-04-01"}},
        {L"2024-05", L"", L"铜版", {L"2024-05-03", L"2024-05-10", L"2024-05-20"}},
        {L"", L"", L"", {L"2024-05-03", L"2024-05-10", L"2024-05-20", L"2024-04-01"}},
    };
    // Six searches in turn over the four rows. With both days given, the end day is left out, but
    // an end alone keeps it. A start alone keeps its day and after, and the name matches any part.
    // A start of only year and month still keeps the three May rows, and nothing given lists all
    // four.
    for (const auto& c : cases) {
        // The case's index, taken from its place in the array.
        SCOPED_TRACE(testing::Message() << "search #" << (&c - cases));
        // Cleared so that each search's log entry is checked on its own.
        StatusLog().clear();
        Type(*page().StartDate, c.start);
        Type(*page().EndDate, c.end);
        Type(*page().AskTxt, c.name);
        Press(button(L"TavrinButton3"));
        EXPECT_EQ(Column(grid(), 9), c.dates);
        // The log carries the number of rows found.
        EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"查询结果:" + std::to_wstring(c.dates.size())});
    }
    // A searched row shows the same handler as at load.
    EXPECT_EQ(grid().CellText(1, 8), L"李四");
}

// A date typed with the keys as eight digits is the day they write; eight digits that
// are no day are refused, naming the box, and the grid keeps what it listed.
TEST_F(MovementsTest, EightDigitsTypedIntoADateBoxAreTheirDayOrRefusedNamingTheBox) {
    std::string why;
    // Empties the box, then sends the keys. An empty key list leaves the box empty.
    auto typeKeys = [&](controls::TavrinText& box, const std::string& keys) {
        Type(box, L"");
        return keys.empty() || PressXKeys(box.EditHwnd(), keys, &why);
    };
    ASSERT_TRUE(typeKeys(*page().StartDate, "2 0 2 4 0 5 0 4")) << why;
    ASSERT_TRUE(typeKeys(*page().EndDate, "2 0 2 4 0 5 2 0")) << why;
    // The search box keeps the digits as typed.
    EXPECT_EQ(page().StartDate->Text(), L"20240504");
    Press(button(L"TavrinButton3"));
    // From 05-04 to 05-20 with the end left out, only 05-10 remains.
    EXPECT_EQ(Column(grid(), 9), std::vector<std::wstring>{L"2024-05-10"});

    struct Case {
        const char *start, *end;
        const wchar_t* box;
    } const cases[] = {
        {"2 0 2 4 1 3 0 1", "", L"「起始日期」"},
        {"", "2 0 2 4 0 2 3 0", L"「终止日期」"},
    };
    // Month 13 in the start box, then 30 February in the end box. Each message names its own box.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        ASSERT_TRUE(typeKeys(*page().StartDate, c.start)) << why;
        ASSERT_TRUE(typeKeys(*page().EndDate, c.end)) << why;
        StatusLog().clear();
        std::wstring message;
        auto missed = Play([&] { Press(button(L"TavrinButton3")); }, {AnswerMsgBox(&message, true)});
        EXPECT_TRUE(missed.empty());
        EXPECT_EQ(message, c.box + core::DateRefusalText() + L", 未查询.");
        // The grid keeps the last search's result, and nothing is logged.
        EXPECT_EQ(Column(grid(), 9), std::vector<std::wstring>{L"2024-05-10"});
        EXPECT_TRUE(StatusLog().empty());
    }
}

TEST_F(MovementsTest, TheCompoundSearchOffersOrderKindAndHandler) {
    auto& builder = Instance<dialogs::AskSqlFrm>();
    // Clicks the value cell of a builder row, selects everything in the edit that takes the focus,
    // and sends the value as characters.
    auto typeValue = [&](long row, const std::wstring& value) {
        ClickCell(*builder.TavrinListA1, row, 2);
        HWND edit = GetFocus();
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t ch : value) SendMessageW(edit, WM_CHAR, ch, 1);
    };
    struct Case {
        const wchar_t *start, *end;
        std::vector<std::pair<long, std::wstring>> ticks;  // builder row, value typed (empty: the default)
        std::vector<std::wstring> ids;
    } cases[] = {
        {L"", L"", {{1, L""}}, {std::to_wstring(ids[1])}},                             // 类型 = 0: the issues
        {L"", L"", {{1, L"1"}, {2, L"张"}}, {std::to_wstring(ids[0]), std::to_wstring(ids[3])}},
        {L"", L"", {{0, L"13"}}, {std::to_wstring(ids[2])}},                            // 订单号 as text
        {L"2024-05-03", L"2024-05-20", {{1, L"1"}}, {std::to_wstring(ids[0]), std::to_wstring(ids[2])}},  // both days in
    };
    // Two ticks combine: 类型 1 with 经办人 张 keeps the two receipts of 张三. A date range typed on the
    // page, used with the compound search, keeps both of its end days, 05-03 and 05-20.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "query #" << (&c - cases));
        StatusLog().clear();
        Type(*page().StartDate, c.start);
        Type(*page().EndDate, c.end);
        std::vector<std::wstring> labels;
        auto missed = Play([&] { Press(button(L"TavrinButton6")); },
                           {{"tick and confirm", Shown(builder), [&] {
                                 for (long r = 0; r < builder.TavrinListA1->RowCount(); ++r)
                                     labels.push_back(builder.TavrinListA1->CellText(r, 1));
                                 for (const auto& [row, value] : c.ticks) {
                                     TickRow(*builder.TavrinListA1, row);
                                     if (!value.empty()) typeValue(row, value);
                                 }
                                 // Confirming the builder runs the search.
                                 Press(*builder.MacButton1);
                             }}});
        ASSERT_TRUE(missed.empty());
        // The builder offers three rows, in this order.
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"订单号", L"类型", L"经办人"}));
        EXPECT_EQ(Column(grid(), 10), c.ids);
        // Unlike the simple search, nothing is logged.
        EXPECT_TRUE(StatusLog().empty());
    }
}

TEST_F(MovementsTest, ExportWritesOrderToDateOfTheSelectedRows) {
    // A folder prepared with the movements' template. The export path is taken from it.
    ExportFolder folder(sheet::kCostMsTemplate);
    ASSERT_TRUE(folder.ok());
    TickRow(grid(), 0);
    TickRow(grid(), 2);
    // The box shown after the export is answered no.
    auto missed = Play([&] { Press(button(L"TavrinButton5")); }, {AnswerMsgBox(nullptr, false)});
    ASSERT_TRUE(missed.empty());
    const std::wstring path = folder.ExportPath(L"耗材收支汇总表.xlsx");
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"导出耗材进出料记录, 路径:" + path});
    // Each ticked grid row r goes to sheet row 4 + r, numbered r + 1. Row 0 fills sheet row 4 and
    // row 2 fills sheet row 6, leaving row 5 empty.
    const std::vector<SheetCell> cells = {
        {L"A1", L"耗料收支记录", false},
        {L"A4", L"1", true},        {L"B4", L"12", false},       {L"C4", L"铜版纸157g", false}, {L"D4", L"进", false},
        {L"E4", L"5", true},        {L"F4", L"10", true},        {L"G4", L"50", true},          {L"H4", L"东方纸业", false},
        {L"I4", L"张三", false},    {L"J4", L"2024-05-03", false}, {L"K4", L"", false},
        {L"A5", L"", false},
        {L"A6", L"3", true},        {L"C6", L"铜版纸157g", false}, {L"F6", L"24", true},        {L"J6", L"2024-05-20", false},
    };
    CheckExport(path, cells, L"movements_export");
}

TEST_F(MovementsTest, TheDateButtonsPopTheCalendarUnderTheirBoxAndAPickIsStoredPadded) {
    bool open = false;
    double x = 0;
    std::wstring picked;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"pick a receipt date", Shown(editor()), [&] {
                             // Opens the calendar for the receipt date.
                             Press(*editor().BtnInDate);
                             open = editor().TavrinCalendar1->IsOpen();
                             RECT r;
                             GetWindowRect(editor().TavrinCalendar1->PopupHwnd(), &r);
                             POINT origin{0, 0};
                             ClientToScreen(editor().Hwnd(), &origin);
                             // The popup's left edge, relative to the editor's client origin in
                             // pixels, times 15 to compare it with the strip's units.
                             x = (r.left - origin.x) * 15.0;
                             // Picking 2024-05-03 shows it padded in the box.
                             editor().TavrinCalendar1->Pick({2024, 5, 3});
                             picked = editor().txtInDate->Text();
                             // Closed by the close box. Nothing is saved, as the count of 4 rows
                             // shows.
                             PressCloseBox(*editor().TavrinForm1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(open);
    EXPECT_NEAR(x, 120 + 4440, 30);  // the strip's left plus the box's
    EXPECT_EQ(picked, L"2024-05-03");
    EXPECT_EQ(db.Count(L"tcost"), 4);
}

TEST_F(MovementsTest, TheNewMaterialButtonOpensTheMaterialEditorOverTheMovement) {
    auto& material = Instance<stock::WareHouseFrm>();
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"new material", Shown(editor()), [&] { Press(*editor().BtnNewStuff); }},
                        {"save it", Shown(material), [&] {
                             Type(*material.Stuffname, L"哑粉纸");
                             // Saved from over the open movement editor.
                             Press(*material.Save);
                         }},
                        {"back in the movement", [&] { return !material.Loaded() && editor().Loaded(); },
                         [&] { Press(*editor().MacButton2); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(Db(L"select n_stock from tstuff where s_name='哑粉纸'"), L"0");
    // Only the material was added.
    EXPECT_EQ(db.Count(L"tcost"), 4);
}

TEST(MovementForms, RegisteredForTheMainWindow) {
    // Registers the forms so that FindForm finds both by name.
    stock::RegisterStockForms();
    const core::FormEntry* list = core::FindForm(L"CostMsFrm");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->slot, core::SlotCostList);
    EXPECT_EQ(list->caption, L"耗材进出管理");
    EXPECT_EQ(list->arrangeOrder, 4);
    EXPECT_FALSE(list->adminOnly);
    EXPECT_EQ(list->kind, core::FormKind::ListPage);
    // The list entry hands out the same instance the tests drive.
    EXPECT_EQ(&list->instance(), &Instance<CostMsFrm>());
    const core::FormEntry* edit = core::FindForm(L"CostFrm");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->slot, core::SlotCostEditor);
    EXPECT_EQ(edit->caption, L"耗材进出记录");
    EXPECT_EQ(edit->kind, core::FormKind::Editor);
    EXPECT_EQ(&edit->instance(), &Instance<CostFrm>());
}

TEST_F(MovementsTest, ScreenshotOfAFilledReceipt) {
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"fill and take the picture", Shown(editor()), [&] {
                             // Moved to 40, 40 with its size kept.
                             SetWindowPos(editor().Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
                             Type(*editor().txtInName, L"铜版纸157g");
                             Type(*editor().txtInPrice, L"0.42");
                             Type(*editor().txtInCount, L"5000");
                             Type(*editor().txtInCorp, L"东方纸业");
                             Type(*editor().txtInMan, L"张三");
                             Type(*editor().BillNo, L"12");
                             Type(*editor().txtMemo, L"157克双面铜版, 大度");
                             EXPECT_TRUE(dialogs::testing::SaveScreenshot(editor(), L"movement-editor.png"));
                             Press(*editor().MacButton2);
                         }}});
    ASSERT_TRUE(missed.empty());
}

}  // namespace
