// The order editor driven like a user, over a copy of the shipped database:
// typing, switching the strip's pages, choosing papers from the pop-up menus,
// editing grid cells in place, the calendar, the customer pick and view,
// saving, discarding, and the work ticket. The filled editor is saved as
// docs/screens/order-editor.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "orders/BillFrm.h"
#include "orders/BillStore.h"
#include "orders/OrderForms.h"
#include "orders/tests/OrderTesting.h"
#include "core/Sql.h"
#include "pages/testing/PageChecks.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"
#include "stock/customers/CustomAsk.h"
#include "stock/customers/CustomFrm.h"
#include "stock/customers/CustomerForms.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages::testing;
using tavrin::win::ToUtf8;
using controls::Instance;
using controls::TavrinListA;
using controls::TavrinText;
using orders::BillFrm;
using orders::testing::TypeCell;

// Formats the local date as year, month and day, zero-padded and joined by dashes (9 May 2024
// gives "2024-05-09"), which is the form the editor's two date boxes are expected to show for a
// new order.
std::wstring Today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t buf[16];
    wsprintfW(buf, L"%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    return buf;
}

// Each test gets its own DbCopy and two customers. Later expectations show jia starting at
// "2/0/1200.5/0.0" and yi at "2/1/1551.0/350.5", in the CustomerTotals order of bill count,
// unsettled count, sum and unsettled sum; every Totals check is a delta from these.
class BillEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test at once if the database copy could not be made, because every later step
        // reads or writes it; the status log is emptied so each test's StatusLog expectations see
        // only its own messages.
        ASSERT_TRUE(db.ok()) << ToUtf8(db.error());
        StatusLog().clear();
        // Both form families are registered before any window opens: the editor's customer pick
        // and view buttons open customer forms.
        stock::RegisterCustomerForms();
        orders::RegisterOrderForms();
        // The ids are kept so Totals can read each customer's row after a save; yi's extra 350.5
        // is what makes its baseline unsettled sum differ from jia's.
        jia = db.AddCustomer(L"华印包装", L"张三", L"010-62345678");
        yi = db.AddCustomer(L"新华书店", L"李四", L"021-5555", 350.5);
    }
    void TearDown() override {
        // A test that stopped between steps may leave the editor loaded; unloading it keeps the
        // next test's ShowModal from meeting a window that is already up.
        if (editor().Loaded()) editor().Unload();
    }
    static BillFrm& editor() { return Instance<BillFrm>(); }
    // Runs a query that yields one text, binding `values` to its '?' marks in order.
    std::wstring Q(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    // The tAutoId counter for tBill, which is the number a new order shows and takes. The first
    // test expects the editor to show exactly this value and the save to raise it by one.
    std::wstring Counter() { return Q(L"select id from tAutoId where stname='tBill'"); }
    std::wstring Totals(long long id) { return orders::testing::CustomerTotals(db, id); }
    // Opens the editor modally in `mode` and plays the steps inside its loop.
    std::vector<std::string> Open(int mode, std::vector<Step> steps, long long id = -1) {
        // The slot is reset first so a Result or RecordId left by an earlier Open cannot leak into
        // this one; the mode is 0 for a new order and 1 for editing, as the tests use them.
        core::ResetFormSlot(core::SlotBillEditor);
        core::FormSlots()[core::SlotBillEditor].Mode = mode;
        // RecordId is 32-bit, so the default -1 marks "no stored order" for a new one; stored ids
        // are narrowed on the way in.
        core::FormSlots()[core::SlotBillEditor].RecordId = static_cast<int32_t>(id);
        // Play runs ShowModal and plays each step once its condition holds; it returns the names
        // of steps that never ran, so an empty vector means every step was played.
        return Play([] { editor().ShowModal(); }, std::move(steps));
    }

    static void ClickTab(int index) { orders::testing::ClickTab(editor(), index); }
    // The strip's page index, 0 to 4, as the first test's tab sequence shows.
    static int ActiveTab() {
        return editor().TavrinFrmTab1.ActiveTab();
    }
    // The open paper menu's captions.
    static std::vector<std::wstring> MenuItems(const wchar_t* key) {
        // An unknown key yields an empty list rather than failing, so a test can compare it
        // against an expected list directly.
        std::vector<std::wstring> items;
        controls::TavrinMenuPopup* popup = editor().TavrinMenu1->Menus().Item(key);
        if (!popup) return items;
        for (size_t i = 0; i < popup->Items().Count(); ++i) items.push_back(popup->Items()[i].caption);
        return items;
    }
    // Open only when the popup exists and reports itself open; a missing popup counts as closed.
    static bool MenuOpen(const wchar_t* key) {
        controls::TavrinMenuPopup* popup = editor().TavrinMenu1->Menus().Item(key);
        return popup && popup->IsOpen();
    }
    static void ChooseMenuItem(const wchar_t* key, size_t index) {
        orders::testing::ChooseMenuItem(editor(), key, index);
    }
    static void ChoosePaper(TavrinListA& grid, long row, long column, const wchar_t* menu, size_t item) {
        orders::testing::ChoosePaper(editor(), grid, row, column, menu, item);
    }

    DbCopy db;
    long long jia = 0, yi = 0;
};

// One new order filled on all five pages, then saved; every table is checked row by row so no
// stray row can pass unseen.
TEST_F(BillEditorTest, ANewOrderFilledOnAllFivePagesWritesExactlyItsRows) {
    // Read before the window opens: the editor must show this number, store it as s_no, and leave
    // the counter one higher.
    const std::wstring number = Counter();
    bool locked = false, exportEnabled = true, unsettled = false;
    std::wstring shownNo, mode, billDate, outDate, adder, total, receivable;
    std::vector<int> tabs;
    std::vector<double> placed;
    auto missed = Open(0, {{"fill every page and save", Shown(editor()), [&] {
        BillFrm& f = editor();
        // Every control of a page lies on the strip: in place on its page, a page pitch away on another.
        placed = {f.PlacedLeft(f.optFinish[1]), f.PlacedLeft(*f.bindBoxes[0]), f.PlacedLeft(*f.BtnExport)};
        shownNo = f.txtBillNo->Text();
        locked = f.txtBillNo->Locked();
        exportEnabled = f.BtnExport->Enabled();
        mode = f.capMemo->Caption();
        billDate = f.txtBillDate->Text();
        outDate = f.txtOutDate->Text();
        adder = f.capAdder->Caption();
        // A new order starts unsettled: the first finish option is set and the second is clear.
        unsettled = f.optFinish[0].Value() && !f.optFinish[1].Value();
        tabs.push_back(ActiveTab());
        // The box is locked, so the saved s_no still equals `number` although "999" was typed.
        Type(*f.txtBillNo, L"999");  // read-only: the number cannot be typed over
        Type(*f.txtCorpName, L"华印包装");
        Type(*f.txtName, L"宣传单, 双面");
        Type(*f.txtPrice, L"0.35");
        Type(*f.txtCount, L"40000");
        Type(*f.txtPrePay, L"2000");
        Type(*f.txtPay, L"500");
        // Total 0.35 × 40000 = 14000; receivable 14000 − 2000 deposit − 500 paid = 11500.
        total = f.txtSumPrice->Text();
        receivable = f.txtRecePay->Text();
        Type(*f.txtCondition, L"四色, 双面");
        Type(*f.txtBillMemo, L"加急,周五前");

        ClickTab(1);
        tabs.push_back(ActiveTab());
        // Three empty rows. Row 0 is filled fully, row 1 gets only a size, and row 2 gets only a
        // kind; the save keeps rows 0 and 2.
        for (int i = 0; i < 3; ++i) Press(*f.btnCutAdd);
        ChoosePaper(*f.TavrinListA1, 0, 1, L"PAPERKIND", 2);  // 铜版纸
        TypeCell(*f.TavrinListA1, 0, 2, L"787×1092");
        TypeCell(*f.TavrinListA1, 0, 3, L"500");
        TypeCell(*f.TavrinListA1, 0, 4, L"20");
        TypeCell(*f.TavrinListA1, 0, 5, L"拼版,四开");
        // Without a paper kind this row is not stored, so its size text never reaches tcut.
        TypeCell(*f.TavrinListA1, 1, 2, L"no kind");  // kept out: no paper kind
        // A kind alone is enough to keep a row; its empty size is stored empty and its empty
        // counts are stored as 0, giving "双胶纸//0/0/".
        ChoosePaper(*f.TavrinListA1, 2, 1, L"PAPERKIND", 1);  // 双胶纸

        ClickTab(2);
        tabs.push_back(ActiveTab());
        Press(*f.btnPrintAdd);
        Press(*f.btnPrintAdd);
        TypeCell(*f.TavrinListA2, 0, 1, L"2");
        ChoosePaper(*f.TavrinListA2, 0, 2, L"PAPERKIND", 2);   // 铜版纸
        ChoosePaper(*f.TavrinListA2, 0, 3, L"PAPERCOLOR", 7);  // 四色
        TypeCell(*f.TavrinListA2, 0, 4, L"3000");
        TypeCell(*f.TavrinListA2, 0, 5, L"40000");
        // The cell is still being edited when the tab changes and the save runs, yet tprint's
        // s_memo holds this text, so the save commits an open cell edit.
        TypeCell(*f.TavrinListA2, 0, 6, L"正反");  // left in the cell editor: the save ends the edit
        ClickTab(3);
        tabs.push_back(ActiveTab());
        // The same three controls measured again on page 3. optFinish[1] has moved 30000 away and
        // bindBoxes[0] has come back into place; BtnExport stays at 720 on both pages.
        placed.insert(placed.end(), {f.PlacedLeft(f.optFinish[1]), f.PlacedLeft(*f.bindBoxes[0]), f.PlacedLeft(*f.BtnExport)});
        Type(*f.bindBoxes[0], L"2");
        Type(*f.bindBoxes[1], L"40000");
        Type(*f.txtBindMemo, L"骑马钉, 两颗");
        ClickTab(4);
        tabs.push_back(ActiveTab());
        Type(*f.txtProductSize, L"210");
        Type(*f.txtProductDao, L"3");
        Type(*f.txtProductCount, L"39800");
        Type(*f.txtProductMemo, L"装箱,封口");
        // MacButton1 saves and closes: the window unloads and the status log shows the save
        // message.
        Press(*f.MacButton1);
    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(editor().Loaded());
    EXPECT_EQ(shownNo, number);
    EXPECT_TRUE(locked);
    EXPECT_FALSE(exportEnabled);
    EXPECT_EQ(mode, L"增加订单");
    EXPECT_EQ(billDate, Today());
    EXPECT_EQ(outDate, Today());
    EXPECT_EQ(adder, L"admin");
    EXPECT_TRUE(unsettled);
    EXPECT_EQ(tabs, (std::vector<int>{0, 1, 2, 3, 4}));
    // In order: page 0 gives 2640, 3240 − 30000 and 720; page 3 gives 2640 + 30000, 3240 and 720.
    // So optFinish lives on page 0, bindBoxes on page 3, and the export button on neither.
    EXPECT_EQ(placed, (std::vector<double>{2640, 3240 - 30000, 720, 2640 + 30000, 3240, 720}));
    EXPECT_EQ(total, L"14000");
    EXPECT_EQ(receivable, L"11500");

    // A saved order hands its number back through the slot's Result.
    EXPECT_EQ(core::FormSlots()[core::SlotBillEditor].Result, number);
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"订单保存并退出"});
    EXPECT_EQ(Counter(), std::to_wstring(std::stoll(number) + 1));
    EXPECT_EQ(Q(L"select s_no || '|' || s_corp || '|' || s_cargoname || '|' || n_count || '|' || f_sumprice || '|' || "
                L"f_recepay || '|' || s_condition || '|' || s_memo || '|' || n_ynfinish from tbill"),
              number + L"|华印包装|宣传单, 双面|40000|14000.0|11500.0|四色, 双面|加急,周五前|0");
    // Ordered by id1 so the cut rows read in the order they were added; the row without a kind is
    // absent.
    EXPECT_EQ(Q(L"select group_concat(s_kinds || '/' || s_size || '/' || n_count || '/' || n_addcount || '/' || s_memo, ';') "
                L"from (select * from tcut order by id1)"),
              L"铜版纸/787×1092/500/20/拼版,四开;双胶纸//0/0/");
    EXPECT_EQ(Q(L"select group_concat(n_unit || '/' || s_paper || '/' || s_color || '/' || s_size || '/' || n_count || "
                L"'/' || s_memo, ';') from tprint"),
              L"2/铜版纸/四色/3000/40000/正反");
    // s_billno ties the binding row to the order by its number, not by id.
    EXPECT_EQ(Q(L"select n_zhuang || '/' || n_ding || '/' || s_memo || '/' || s_billno from tbind"),
              L"2/40000/骑马钉, 两颗/" + number);
    // n_workcount was never typed and is stored as 0.
    EXPECT_EQ(Q(L"select s_size || '/' || n_dao || '/' || n_workcount || '/' || n_count || '/' || s_memo from tproduct"),
              L"210/3/0/39800/装箱,封口");
    // jia goes from 2/0/1200.5/0.0 to 3/1/15200.5/11500.0: one more order, one more unsettled,
    // 1200.5 + 14000 in the sum, and the 11500 receivable in the unsettled sum.
    EXPECT_EQ(Totals(jia), L"3/1/15200.5/11500.0");
}

// One row of the amount table: the four typed boxes and the total and receivable texts expected
// after them.
struct AmountCase {
    const wchar_t *price, *count, *deposit, *paid, *total, *receivable;
};

TEST_F(BillEditorTest, AmountsFollowEveryChangeOfTheFourBoxes) {
    // Texts show no trailing zeros (20.5, 14). An empty or non-numeric count gives a total of 0
    // and a receivable of 0 − 5.5 − 1 = −6.5. Empty deposit and payment count as 0. A count of
    // 3000000000, past 2147483647, also gives a total of 0, so the receivable is −1.
    const AmountCase cases[] = {
        {L"10.25", L"2", L"5.5", L"1", L"20.5", L"14"},
        {L"10.25", L"", L"5.5", L"1", L"0", L"-6.5"},
        {L"10.25", L"abc", L"5.5", L"1", L"0", L"-6.5"},
        {L"1.5", L"3", L"0", L"0", L"4.5", L"4.5"},
        {L"5", L"2", L"", L"", L"10", L"10"},
        {L"0.35", L"40000", L"2000", L"", L"14000", L"12000"},
        {L"2", L"3000000000", L"1", L"0", L"0", L"-1"},
    };
    std::vector<std::pair<std::wstring, std::wstring>> shown;
    auto missed = Open(0, {{"type the amounts", Shown(editor()), [&] {
        BillFrm& f = editor();
        // Every case types all four boxes, and "" empties a box (case 5), so no value carries over
        // from the case before.
        for (const AmountCase& c : cases) {
            Type(*f.txtPrice, c.price);
            Type(*f.txtCount, c.count);
            Type(*f.txtPrePay, c.deposit);
            Type(*f.txtPay, c.paid);
            shown.emplace_back(f.txtSumPrice->Text(), f.txtRecePay->Text());
        }
        // MacButton2 discards, so nothing from these cases is written.
        Press(*f.MacButton2);
    }}});
    ASSERT_TRUE(missed.empty());
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(shown[i].first, cases[i].total) << "case " << i;
        EXPECT_EQ(shown[i].second, cases[i].receivable) << "case " << i;
    }
}

// The total and the receivable are computed, never typed: keys and a paste
// into either change nothing, so the stored receivable is always the total
// less deposit and payment.
TEST_F(BillEditorTest, TheTotalAndTheReceivableTakeNoTypingAndTheStoredReceivableFollowsTheTotal) {
    // `computed` holds the boxes' texts before any key reaches them; total and receivable are read
    // after the keys and pastes.
    std::wstring computed, total, receivable;
    bool locked = false, offered = false;
    std::string why;
    bool keyed = false;
    auto missed = Open(0, {{"2 x 10 less 5 and 1, then keys and a paste into the computed boxes", Shown(editor()), [&] {
        BillFrm& f = editor();
        orders::testing::NameAndCustomer(f);
        Type(*f.txtPrice, L"2");
        Type(*f.txtCount, L"10");
        Type(*f.txtPrePay, L"5");
        Type(*f.txtPay, L"1");
        computed = f.txtSumPrice->Text() + L"|" + f.txtRecePay->Text();
        locked = f.txtSumPrice->Locked() && f.txtRecePay->Locked();
        // End then shift+Home selects the whole total before "25" is typed; the receivable loses
        // its last two characters before "9". PressXKeys reporting success only means the keys
        // were sent, so the texts are checked afterwards.
        keyed = PressXKeys(f.txtSumPrice->EditHwnd(), "End shift+Home 2 5", &why) &&
                PressXKeys(f.txtRecePay->EditHwnd(), "End BackSpace BackSpace 9", &why);
        // A paste of "30" is offered to each box; `offered` records that the paste was delivered,
        // while the unchanged texts show it had no effect.
        offered = controls::test::PasteText(f.txtSumPrice->EditHwnd(), L"30") &&
                  controls::test::PasteText(f.txtRecePay->EditHwnd(), L"30");
        total = f.txtSumPrice->Text();
        receivable = f.txtRecePay->Text();
        Press(*f.MacButton1);
    }}});
    ASSERT_TRUE(keyed) << why;
    ASSERT_TRUE(offered);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(computed, L"20|14");
    EXPECT_TRUE(locked);
    EXPECT_EQ(total, L"20");
    EXPECT_EQ(receivable, L"14");
    // 2 × 10 = 20 and 20 − 5 − 1 = 14; these are the values stored, not anything typed into the
    // locked boxes.
    EXPECT_EQ(Q(L"select f_sumprice || '|' || f_precash || '|' || f_pay || '|' || f_recepay from tbill"),
              L"20.0|5.0|1.0|14.0");
    // jia's sum rises by 20 to 1220.5 and its unsettled sum by the receivable, 14.
    EXPECT_EQ(Totals(jia), L"3/1/1220.5/14.0");
}

// Keys typed over a selected value in every kind of box that takes them: the
// first key may leave the text as it was ("0" over "0"); what follows still
// goes in after it, never over it.
TEST_F(BillEditorTest, KeysTypedOverASelectedValueShowAndStoreWhatWasTyped) {
    // The enumerators double as indexes into `stored` below, so their order must match its
    // queries: Price 0 reads f_price and CutSize 4 reads tcut's s_size.
    enum Where { Price, Deposit, Paid, Count, CutSize };
    const struct {
        Where where;
        const wchar_t* before;
        const char* keys;
        const wchar_t* shown;
        const wchar_t* stored;
    } cases[] = {
        {Price, L"0", "0 period 3 5", L"0.35", L"0.35"},
        {Deposit, L"0", "0 period 0 1", L"0.01", L"0.01"},
        {Paid, L"0", "0 period 5", L"0.5", L"0.5"},
        {Price, L"1", "1 period 2 5", L"1.25", L"1.25"},
        {Paid, L"5", "5 period 5", L"5.5", L"5.5"},
        {Count, L"1", "1 0", L"10", L"10"},
        {CutSize, L"0", "0 period 3 5", L"0.35", L"0.35"},  // a grid's cell, a plain edit box
    };
    const wchar_t* stored[] = {L"select f_price from tbill", L"select f_precash from tbill", L"select f_pay from tbill",
                               L"select n_count from tbill", L"select s_size from tcut"};
    // Both tables are emptied before each case, so each single-row query afterwards reads only
    // that case's save.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.where << ", over " << ToUtf8(c.before) << ", keys " << c.keys);
        ASSERT_EQ(db::Execute(db.conn(), L"delete from tbill"), S_OK);
        ASSERT_EQ(db::Execute(db.conn(), L"delete from tcut"), S_OK);
        std::wstring shown;
        std::string why;
        bool keyed = false;
        auto missed = Open(0, {{"type over the selected value and save", Shown(editor()), [&] {
            BillFrm& f = editor();
            orders::testing::NameAndCustomer(f);
            Type(*f.txtCount, L"2");
            // Selects the whole text; the trailing space separates it from the case's own keys in
            // the key string.
            const std::string select = "End shift+Home ";
            if (c.where == CutSize) {
                ClickTab(1);
                Press(*f.btnCutAdd);
                ChoosePaper(*f.TavrinListA1, 0, 1, L"PAPERKIND", 2);
                // The value is typed and committed with EndEdit; the cell is then clicked again so
                // its in-place editor opens over that value, and the keys go to whichever window
                // has focus, which is that editor.
                TypeCell(*f.TavrinListA1, 0, 2, c.before);
                f.TavrinListA1->EndEdit();
                ClickCell(*f.TavrinListA1, 0, 2);
                keyed = PressXKeys(GetFocus(), select + c.keys, &why);
                // The edit is committed before the cell is read and before the save.
                f.TavrinListA1->EndEdit();
                shown = f.TavrinListA1->CellText(0, 2);
            } else {
                // Count is the fall-through of the chain; CutSize never reaches here.
                TavrinText& box = *(c.where == Price     ? f.txtPrice
                                    : c.where == Deposit ? f.txtPrePay
                                    : c.where == Paid    ? f.txtPay
                                                         : f.txtCount);
                Type(box, c.before);
                keyed = PressXKeys(box.EditHwnd(), select + c.keys, &why);
                shown = box.Text();
            }
            Press(*f.MacButton1);
        }}});
        ASSERT_TRUE(keyed) << why;
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(shown, c.shown);
        // For example, "0 period 3 5" over a selected "0" must show and store "0.35", with the
        // first "0" not swallowing what follows.
        EXPECT_EQ(Q(stored[c.where]), c.stored);
    }
}

TEST_F(BillEditorTest, PaperMenusTakeEveryDictionaryPieceAndShareTheCurrentRow) {
    // The paper kinds become three '/'-separated pieces with an empty one in the middle, and the
    // colours become none, so the menus' handling of empty pieces is visible.
    ASSERT_EQ(db::Execute(db.conn(), L"update tset set memo1='铜版纸//新闻纸' where keyword='PaperType'"), S_OK);
    ASSERT_EQ(db::Execute(db.conn(), L"update tset set memo1='' where keyword='PaperColor'"), S_OK);
    std::vector<std::wstring> kinds, colours, printed, cutKinds, printKinds, afterDelete;
    long printRowsAfter = 0;
    bool closedByGridClick = false, colourOpened = false;
    auto missed = Open(0, {{"choose papers", Shown(editor()), [&] {
        BillFrm& f = editor();
        // The menus are read before any grid click, which shows they are built when the window
        // opens.
        kinds = MenuItems(L"PAPERKIND");
        colours = MenuItems(L"PAPERCOLOR");
        ClickTab(2);
        for (int i = 0; i < 2; ++i) Press(*f.btnPrintAdd);
        // On row 1's paper cell, item 1 gives the first kind, item 2 the empty piece (an empty
        // cell), item 3 the last kind, and item 0, the first caption, empties the cell as well.
        ChoosePaper(*f.TavrinListA2, 1, 2, L"PAPERKIND", 1);
        printed.push_back(f.TavrinListA2->CellText(1, 2));
        ChoosePaper(*f.TavrinListA2, 1, 2, L"PAPERKIND", 2);  // the empty piece empties the cell
        printed.push_back(f.TavrinListA2->CellText(1, 2));
        ChoosePaper(*f.TavrinListA2, 1, 2, L"PAPERKIND", 3);
        printed.push_back(f.TavrinListA2->CellText(1, 2));
        ChoosePaper(*f.TavrinListA2, 1, 2, L"PAPERKIND", 0);  // 空白数据
        printed.push_back(f.TavrinListA2->CellText(1, 2));
        ChoosePaper(*f.TavrinListA2, 1, 2, L"PAPERKIND", 1);
        // A click on a colour cell opens the colour menu, and the window's PaperColorOpen flag
        // follows it.
        ClickCell(*f.TavrinListA2, 0, 3);
        colourOpened = MenuOpen(L"PAPERCOLOR") && f.PaperColorOpen;
        // The click on another cell must close the menu and clear the flag together.
        ClickCell(*f.TavrinListA2, 1, 5);  // a click elsewhere closes the open menu
        closedByGridClick = !MenuOpen(L"PAPERCOLOR") && !f.PaperColorOpen;
        // Row 0 was never given a kind; row 1 was given item 1 again before the colour clicks.
        printKinds = Column(*f.TavrinListA2, 2);

        // Row 1 of the printing grid is the current row: 增加 on the cutting page goes after row 1 there.
        ClickTab(1);
        // Rows A, B and C are added straight to the grid, bypassing the button, so the button's
        // insertion point is the only thing under test.
        f.TavrinListA1->AddRowCells({L"", L"A"});
        f.TavrinListA1->AddRowCells({L"", L"B"});
        f.TavrinListA1->AddRowCells({L"", L"C"});
        // The last grid click was on row 1 of the printing grid, so the new empty row lands after
        // row 1 here: A, B, "", C.
        Press(*f.btnCutAdd);
        cutKinds = Column(*f.TavrinListA1, 1);
        // 删除 takes the ticked rows out of that grid only.
        TickRow(*f.TavrinListA1, 0);
        TickRow(*f.TavrinListA1, 3);
        Press(*f.btnCutDel);
        afterDelete = Column(*f.TavrinListA1, 1);
        printRowsAfter = f.TavrinListA2->RowCount();
        Press(*f.MacButton2);
    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"空白数据", L"铜版纸", L"", L"新闻纸"}));
    EXPECT_EQ(colours, std::vector<std::wstring>{L"空白数据"});
    EXPECT_EQ(printed, (std::vector<std::wstring>{L"铜版纸", L"", L"新闻纸", L""}));
    EXPECT_TRUE(colourOpened);
    EXPECT_TRUE(closedByGridClick);
    EXPECT_EQ(printKinds, (std::vector<std::wstring>{L"", L"铜版纸"}));
    EXPECT_EQ(cutKinds, (std::vector<std::wstring>{L"A", L"B", L"", L"C"}));
    EXPECT_EQ(afterDelete, (std::vector<std::wstring>{L"B", L""}));
    EXPECT_EQ(printRowsAfter, 2);
    // Discarded: nothing saved, the counter kept, the number handed back.
    EXPECT_EQ(db.Count(L"tbill"), 0);
    // Even after a discard the slot's Result carries the shown number, which is still the
    // counter's unused value.
    EXPECT_EQ(core::FormSlots()[core::SlotBillEditor].Result, Counter());
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"订单放弃退出"});
}

TEST_F(BillEditorTest, CalendarOpensOnItsDatesAndPicksAndTypedDatesAreStoredPadded) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    controls::SimpleDate billShown{}, outShown{};
    std::wstring picked, tag;
    auto missed = Open(0, {{"open both calendars, pick one date and type the other", Shown(editor()), [&] {
        BillFrm& f = editor();
        // The order-date calendar is expected to open on 1 January of this year and the delivery
        // one on today; Tag names the box a pick will fill.
        Press(*f.btnBillDate);
        billShown = f.TavrinCalendar1->Shown();
        Press(*f.BtnOutDate);
        outShown = f.TavrinCalendar1->Shown();
        tag = f.TavrinCalendar1->Tag();
        // A pick fills the tagged box padded with dashes, so 2010-5-9 shows as "2010-05-09".
        f.TavrinCalendar1->Pick({2010, 5, 9});
        picked = f.txtOutDate->Text();
        Press(*f.btnBillDate);
        f.TavrinCalendar1->Pick({2024, 5, 9});
        // A typed "2024/5/9" is stored as "2024-05-09", the same as the picked order date.
        Type(*f.txtOutDate, L"2024/5/9");
        Type(*f.txtName, L"台历");
        Type(*f.txtCorpName, L"华印包装");
        Press(*f.MacButton1);
    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(billShown.year, now.wYear);
    EXPECT_EQ(billShown.month, 1);
    EXPECT_EQ(billShown.day, 1);
    EXPECT_EQ(outShown.year, now.wYear);
    EXPECT_EQ(outShown.month, now.wMonth);
    EXPECT_EQ(outShown.day, now.wDay);
    EXPECT_EQ(tag, L"txtOutDate");
    EXPECT_EQ(picked, L"2010-05-09");
    EXPECT_EQ(Q(L"select s_billtime || '|' || s_outtime from tbill"), L"2024-05-09|2024-05-09");
    // A May search, simple or compound, finds the order of 9 May.
    for (sql::DateRange kind : {sql::DateRange::Search, sql::DateRange::Compound}) {
        for (const wchar_t* column : {L"s_billtime", L"s_outtime"}) {
            const sql::SqlText sql =
                sql::SelectWhere(L"tbill", sql::DateCondition(column, L"2024-05-01", L"2024-05-31", kind));
            ASSERT_EQ(sql.values.size(), 2u);
            EXPECT_EQ(Q(L"select count(*) from (" + sql.text + L")", {sql.values[0].text, sql.values[1].text}), L"1");
        }
    }
}

// The two date boxes take any text: a save stores a real date, padded, and
// refuses any other text naming its box, with nothing written, the number not
// used up and the text left as typed.
TEST_F(BillEditorTest, ADateThatIsNoRealDateRefusesTheSaveNamingItsBox) {
    const std::wstring number = Counter();
    std::wstring outMessage, billMessage, outKept, billKept;
    long long orders = -1;
    // The order date "2024/5/9" would pass, so the first refusal is only the delivery date's.
    auto missed = Open(0, {{"an order delivered on 2024-59, saved", Shown(editor()), [&] {
                               BillFrm& f = editor();
                               Type(*f.txtName, L"台历");
                               Type(*f.txtCorpName, L"华印包装");
                               Type(*f.txtBillDate, L"2024/5/9");
                               Type(*f.txtOutDate, L"2024-59");
                               Press(*f.MacButton1);
                           }},
                           AnswerMsgBox(&outMessage, true),
                           {"eight digits for the delivery, 2024-02-30 for the order date, saved", Shown(editor()), [&] {
                                BillFrm& f = editor();
                                // After the refusal the box still holds "2024-59", and no order
                                // row exists yet.
                                outKept = f.txtOutDate->Text();
                                orders = db.Count(L"tbill");
                                // Eight digits form a real date and are stored as 2024-05-20; 30
                                // February is refused next, naming the order-date box.
                                Type(*f.txtOutDate, L"20240520");
                                Type(*f.txtBillDate, L"2024-02-30");
                                Press(*f.MacButton1);
                            }},
                           AnswerMsgBox(&billMessage, true),
                           {"a real order date, saved", Shown(editor()), [&] {
                                BillFrm& f = editor();
                                billKept = f.txtBillDate->Text();
                                // "2024-5-9" pads to 2024-05-09, and only now does the save go
                                // through.
                                Type(*f.txtBillDate, L"2024-5-9");
                                Press(*f.MacButton1);
                            }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(outMessage, L"「付货日期」不是有效的日期 (年-月-日, 如 2024-05-09), 订单未保存.");
    EXPECT_EQ(billMessage, L"「下单日期」不是有效的日期 (年-月-日, 如 2024-05-09), 订单未保存.");
    EXPECT_EQ(outKept, L"2024-59");
    EXPECT_EQ(billKept, L"2024-02-30");
    EXPECT_EQ(orders, 0);
    EXPECT_EQ(Q(L"select s_no || '|' || s_billtime || '|' || s_outtime from tbill"), number + L"|2024-05-09|2024-05-20");
    // Two refused saves and one accepted save raise the counter by exactly one.
    EXPECT_EQ(Counter(), std::to_wstring(std::stoll(number) + 1));
}

TEST_F(BillEditorTest, AnOrderOpenedAndSavedUnchangedStaysByteIdenticalWithItsTotals) {
    // 2 x 10 with a hand-typed total of 15: a discount the boxes must not recompute away.
    orders::BillValues v;
    // Peeks at the next number without using it up; with no number it falls back to 0.
    v.header.billNo = std::to_wstring(orders::PeekNextBillNo(db.conn()).value_or(0));
    v.header.corp = L"新华书店";
    v.header.name = L"挂历";
    v.header.price = L"10";
    v.header.count = L"2";
    // A total of 15 with price 10 and count 2 (which would give 20), and a receivable of 15 − 5 −
    // 0 = 10, consistent with that stored total.
    v.header.sumPrice = L"15";
    v.header.prePay = L"5";
    v.header.pay = L"0";
    v.header.recePay = L"10";
    v.header.billDate = L"2024-05-09";
    v.header.outDate = L"2024-05-20";
    v.cuts = {{L"铜版纸", L"787×1092", L"3", L"1", L"", L""}};
    v.bind.counters[0] = L"1";
    ASSERT_TRUE(orders::SaveNewBill(db.conn(), v, L"admin").ok());
    const long long id = std::stoll(Q(L"select id1 from tbill"));
    // Includes tcustom, so the customers' totals must be unchanged as well, not just the order's
    // own rows.
    auto everything = [&] {
        std::wstring all;
        for (const wchar_t* t : {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct", L"tcustom"})
            all += orders::testing::TableRows(db, t) + L"\n";
        return all;
    };
    const std::wstring before = everything();
    std::wstring total, receivable;
    auto missed = Open(1, {{"open and save", Shown(editor()), [&] {
        total = editor().txtSumPrice->Text();
        receivable = editor().txtRecePay->Text();
        Press(*editor().MacButton1);
    }}}, id);
    ASSERT_TRUE(missed.empty());
    // The boxes show the stored 15 and 10; loading does not recompute 10 × 2.
    EXPECT_EQ(total, L"15");
    EXPECT_EQ(receivable, L"10");
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"订单保存并退出"});
}

// An order kept from an earlier version that let the total be typed (a
// discount: 580 over 1.5 x 400, receivable 490): a payment changed moves the
// receivable from that total; only a changed price or count computes it again.
TEST_F(BillEditorTest, AStoredTotalOtherThanPriceTimesCountStaysUntilThePriceOrTheCountChanges) {
    // The order is stored with 1.5 × 400 = 600 but a total of 580, a deposit of 60, a payment of
    // 30 and a receivable of 490.
    const struct {
        const char* what;
        const wchar_t *count, *total, *receivable, *stored, *customer;  // count empty: left as loaded
    } cases[] = {
        {"the payment 30 -> 40", L"", L"580", L"480", L"580.0|60.0|40.0|480.0", L"3/1/1780.5/480.0"},
        {"the payment, then the count 400 -> 401", L"401", L"601.5", L"501.5", L"601.5|60.0|40.0|501.5",
         L"3/1/1802.0/501.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orders::BillValues v;
        v.header.billNo = std::to_wstring(orders::PeekNextBillNo(db.conn()).value_or(0));
        v.header.corp = L"华印包装";
        v.header.name = L"台历";
        v.header.price = L"1.5";
        v.header.count = L"400";
        v.header.sumPrice = L"580";
        v.header.prePay = L"60";
        v.header.pay = L"30";
        v.header.recePay = L"490";
        v.header.billDate = L"2024-05-09";
        v.header.outDate = L"2024-05-20";
        core::StoreResult stored = orders::SaveNewBill(db.conn(), v, L"admin");
        ASSERT_TRUE(stored.ok()) << ToUtf8(stored.error);
        const long long id = std::stoll(Q(L"select id1 from tbill where s_no=?", {stored.billNo}));
        std::wstring afterPay, total, receivable;
        auto missed = Open(1, {{"change the payment, maybe the count, and save", Shown(editor()), [&] {
            BillFrm& f = editor();
            Type(*f.txtPay, L"40");
            afterPay = f.txtSumPrice->Text() + L"|" + f.txtRecePay->Text();
            // An empty count in the table leaves the box as loaded.
            if (*c.count) Type(*f.txtCount, c.count);
            total = f.txtSumPrice->Text();
            receivable = f.txtRecePay->Text();
            Press(*f.MacButton1);
        }}}, id);
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(afterPay, L"580|480");
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(receivable, c.receivable);
        EXPECT_EQ(Q(L"select f_sumprice || '|' || f_precash || '|' || f_pay || '|' || f_recepay from tbill where id1=?",
                    {id}),
                  c.stored);
        EXPECT_EQ(Totals(jia), c.customer);
        // Deleting the order takes its share back, so the next case starts from jia's baseline,
        // which the following assert confirms.
        ASSERT_TRUE(orders::DeleteBills(db.conn(), {id}, {stored.billNo}).ok());
        ASSERT_EQ(Totals(jia), L"2/0/1200.5/0.0");
    }
}

// Price x count beyond the amounts whose cents are exact: the save names the
// total's box and writes nothing; the window keeps what was typed.
TEST_F(BillEditorTest, AnAmountBeyondTheExactCentsIsRefusedNamingItsBoxAndNothingIsWritten) {
    // Read before the window opens, so a refused save can be shown to change neither the counter
    // nor jia's totals.
    const std::wstring counter = Counter(), totals = Totals(jia);
    std::wstring message, price;
    bool stillOpen = false;
    auto missed = Open(0, {
        {"9999999.99 x 2147483647 and save", Shown(editor()), [&] {
             BillFrm& f = editor();
             orders::testing::NameAndCustomer(f);
             // 9999999.99 × 2147483647 is about 2.1 × 10^16, far past the 999999999999.99 the
             // message allows.
             Type(*f.txtPrice, L"9999999.99");
             Type(*f.txtCount, L"2147483647");
             Press(*f.MacButton1);
         }},
        AnswerMsgBox(&message, true),
        {"still open", Shown(editor()), [&] {
             stillOpen = editor().Loaded();
             // The price box still holds what was typed after the refusal.
             price = editor().txtPrice->Text();
             Press(*editor().MacButton2);
         }},
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(message, L"「∑￥总价」超出范围 (-999999999999.99 至 999999999999.99), 订单未保存.");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(price, L"9999999.99");
    EXPECT_EQ(db.Count(L"tbill"), 0);
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(Totals(jia), totals);
}

// The customer name is taken as the customer editor takes a name: a blank
// typed after it is no part of it. An order stored with such a blank keeps
// it until it is edited.
TEST_F(BillEditorTest, ACustomerNameTypedWithABlankAfterItIsStoredAndCountedWithoutIt) {
    // bing is added with no fifth value; its totals after the save read 3/1/1220.5/20.0.
    const long long bing = db.AddCustomer(L"丙公司C", L"王五", L"0571-1");
    // A notice that the name is no customer's, should one come, is answered
    // so that the window closes either way; none may come.
    std::wstring notice;
    auto missed = Open(0, {{"丙公司C with a blank, 2 x 10", Shown(editor()), [&] {
        BillFrm& f = editor();
        // The trailing blank is part of the typed name; 2 × 10 then gives a total of 20.
        orders::testing::NameAndCustomer(f, L"丙公司C ");
        Type(*f.txtPrice, L"2");
        Type(*f.txtCount, L"10");
        Press(*f.MacButton1);
    }}, AnswerMsgBox(&notice, true)});
    // The message-box step is the only one not played, so no notice came; the window closed on the
    // save alone.
    EXPECT_EQ(missed, std::vector<std::string>{"message box OK"});
    EXPECT_EQ(notice, L"");
    EXPECT_FALSE(editor().Loaded());
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"订单保存并退出"});
    EXPECT_EQ(Q(L"select s_corp from tbill"), L"丙公司C");
    // The name is stored without the blank and matched bing's row: one more order and 20 in both
    // sums.
    EXPECT_EQ(Totals(bing), L"3/1/1220.5/20.0");

    // One stored with the blank, as an earlier version saved it, under no
    // customer's name: kept when saved unchanged, taken off when edited.
    ASSERT_EQ(db::Execute(db.conn(), L"update tbill set s_corp='丙公司C '"), S_OK);
    ASSERT_EQ(db::Execute(db.conn(), L"update tcustom set n_billcount=2, n_nobillcount=0, f_sumprice=1200.5, "
                                     L"f_nosumprice=0 where id1=?", db::Values{bing}), S_OK);
    const long long id = std::stoll(Q(L"select id1 from tbill"));
    const std::wstring row = orders::testing::TableRows(db, L"tbill");
    // An unchanged save leaves the row byte-identical, blank included.
    missed = Open(1, {{"open and save", Shown(editor()), [&] { Press(*editor().MacButton1); }}}, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(orders::testing::TableRows(db, L"tbill"), row);
    // A changed payment makes the save take the name without its blank: the receivable is 20 − 0 −
    // 5 = 15, and bing now counts the order once.
    missed = Open(1, {{"pay 5 and save", Shown(editor()), [&] {
        Type(*editor().txtPay, L"5");
        Press(*editor().MacButton1);
    }}, AnswerMsgBox(&notice, true)}, id);
    EXPECT_EQ(missed, std::vector<std::string>{"message box OK"});
    EXPECT_EQ(notice, L"");
    EXPECT_EQ(Q(L"select s_corp || '|' || f_recepay from tbill"), L"丙公司C|15.0");
    EXPECT_EQ(Totals(bing), L"3/1/1220.5/15.0");
}

TEST_F(BillEditorTest, CustomerPickAndViewAndACancelledPickEmptiesTheBox) {
    // The picker and the viewer are separate forms the editor opens; the steps wait for each to
    // show or unload.
    auto& picker = Instance<stock::CustomAsk>();
    auto& viewer = Instance<stock::CustomFrm>();
    std::wstring picked, afterCancel, viewedTel;
    bool viewerForBlanks = true, viewerSaveEnabled = true;
    auto missed = Open(0, {
        {"pick", Shown(editor()), [&] {
             Type(*editor().txtCorpName, L"   ");
             // With only blanks in the box, the view button opens no viewer.
             Press(*editor().BtnCustomAsk);  // blanks only: no viewer
             viewerForBlanks = viewer.Loaded();
             Press(*editor().TavrinButton1);
         }},
        {"choose 新华书店", Shown(picker), [&] {
             // Row 1 of the picker, which the test expects to be yi, whose name is then read back
             // from the box.
             ClickCell(*picker.TavrinListA1, 1, 1);
             Press(*picker.MacButton1);
         }},
        {"view it", [&] { return !picker.Loaded(); }, [&] {
             picked = editor().txtCorpName->Text();
             Press(*editor().BtnCustomAsk);
         }},
        {"look and close", Shown(viewer), [&] {
             viewedTel = viewer.Tel->Text();
             // The viewer opens read-only: its save button is disabled.
             viewerSaveEnabled = viewer.BtnSave->Enabled();
             PressCloseBox(*viewer.TavrinForm1);
         }},
        {"pick again and cancel", [&] { return !viewer.Loaded(); }, [&] { Press(*editor().TavrinButton1); }},
        {"cancel", Shown(picker), [&] { Press(*picker.MacButton2); }},
        {"leave", [&] { return !picker.Loaded(); }, [&] {
             afterCancel = editor().txtCorpName->Text();
             PressCloseBox(*editor().TavrinForm1);
         }},
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(viewerForBlanks);
    EXPECT_EQ(picked, L"新华书店");
    EXPECT_EQ(viewedTel, L"021-5555");
    EXPECT_FALSE(viewerSaveEnabled);
    EXPECT_EQ(afterCancel, L"");
    // One status line for each pick and one for the view; the close box adds none.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"选择客户名, 只能选择已存在客户, 若为新客户请新建",
                                                      L"客户信息查看, 不能修改",
                                                      L"选择客户名, 只能选择已存在客户, 若为新客户请新建"}));
    // The close box hands nothing back.
    EXPECT_EQ(core::FormSlots()[core::SlotBillEditor].Result, L"");
}

TEST_F(BillEditorTest, RequiredFieldsAreRefusedAndTheWindowKeepsWhatWasTyped) {
    std::wstring product, customer;
    bool focusOnName = false, focusOnCustomer = false, openAfter = false;
    std::wstring kept;
    auto missed = Open(0, {
        {"blank product", Shown(editor()), [&] {
             // Blanks alone count as no product name.
             Type(*editor().txtName, L"  ");
             Type(*editor().txtCorpName, L"华印包装");
             Press(*editor().MacButton1);
         }},
        AnswerMsgBox(&product, true),
        {"blank customer", Shown(editor()), [&] {
             // After the refusal, focus is back in the product box.
             focusOnName = GetFocus() == editor().txtName->EditHwnd();
             Type(*editor().txtName, L"名片");
             Type(*editor().txtCorpName, L"   ");
             Press(*editor().MacButton1);
         }},
        AnswerMsgBox(&customer, true),
        {"still open", Shown(editor()), [&] {
             // Focus moves to the customer box, and the product name typed between the two
             // refusals is kept.
             focusOnCustomer = GetFocus() == editor().txtCorpName->EditHwnd();
             openAfter = editor().Loaded();
             kept = editor().txtName->Text();
             Press(*editor().MacButton2);
         }},
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(product, L"品名为必填");
    EXPECT_EQ(customer, L"客户名称为必填");
    EXPECT_TRUE(focusOnName);
    EXPECT_TRUE(focusOnCustomer);
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(kept, L"名片");
    EXPECT_EQ(db.Count(L"tbill"), 0);
}

// A stored order, with values holding ",", saved through the store as the editor would.
core::StoreResult StoreOrder(DbCopy& db, const std::wstring& corp, int cuts) {
    orders::BillValues v;
    v.header.billNo = std::to_wstring(orders::PeekNextBillNo(db.conn()).value_or(0));
    v.header.corp = corp;
    v.header.name = L"画册";
    v.header.price = L"2.5";
    v.header.count = L"100";
    v.header.sumPrice = L"250";
    v.header.prePay = L"50";
    v.header.pay = L"0";
    // 250 − 50 − 0 would be 200; the store keeps 180 as given, and the editor shows it on load.
    v.header.recePay = L"180";  // stored as typed, not as recomputed
    v.header.billDate = L"2010-05-03";
    v.header.outDate = L"2010-05-08";
    v.header.memo = L"加急,周五";
    v.header.condition = L"骑马钉";
    v.bind.counters[0] = L"1";
    v.bind.memo = L"两颗,居中";
    v.product = {L"285", L"2", L"5", L"98", L"装箱"};
    // Cut row i has size 787×(1000+i), count i+1 and addcount 2, so 11 rows end with 787×1010 and
    // count 11.
    for (int i = 0; i < cuts; ++i)
        v.cuts.push_back({L"铜版纸,157g", L"787×" + std::to_wstring(1000 + i), std::to_wstring(i + 1), L"2", L"备,注", L""});
    v.prints = {{L"2", L"双胶纸", L"四色", L"3", L"4000", L"正,反", L""}};
    return orders::SaveNewBill(db.conn(), v, L"admin");
}

TEST_F(BillEditorTest, EditLoadsTheStoredOrderAndSavesWhatTheWindowShows) {
    core::StoreResult stored = StoreOrder(db, L"华印包装", 3);
    ASSERT_TRUE(stored.ok()) << ToUtf8(stored.error);
    const long long id = std::stoll(Q(L"select id1 from tbill where s_no=?", {stored.billNo}));
    // The cut ids before the edit; afterwards they must differ, showing the save rewrites the
    // rows.
    const std::wstring cutIds = Q(L"select group_concat(id1) from (select id1 from tcut order by id1)");
    std::wstring mode, receivable, total, memo, cutMemo, cutId, bindMemo, adder, exportState, receivableAfter;
    long cutRows = 0;
    auto missed = Open(1, {{"look, change and save", Shown(editor()), [&] {
        BillFrm& f = editor();
        mode = f.capMemo->Caption();
        receivable = f.txtRecePay->Text();
        total = f.txtSumPrice->Text();
        memo = f.txtBillMemo->Text();
        cutRows = f.TavrinListA1->RowCount();
        cutMemo = f.TavrinListA1->CellText(0, 5);
        // Column 6 holds the row's own id, which here is the first of the stored ids.
        cutId = f.TavrinListA1->CellText(0, 6);
        bindMemo = f.txtBindMemo->Text();
        adder = f.capAdder->Caption();
        exportState = f.BtnExport->Enabled() ? L"on" : L"off";
        // Payment 30: 250 − 50 − 30 = 170, recomputed from the total in place of the stored 180.
        Type(*f.txtPay, L"30");  // an amount box changed: the receivable is recomputed
        receivableAfter = f.txtRecePay->Text();
        ClickTab(2);
        ClickCell(*f.TavrinListA2, 0, 2);
        // Item 0 empties the printing row's paper, and a row without paper is not stored, so
        // tprint ends empty.
        ChooseMenuItem(L"PAPERKIND", 0);  // the printing row loses its paper and is dropped
        f.optFinish[1].Value(true);
        f.optFinish[0].Value(false);
        // Moving the order to yi takes its share away from jia, which returns to its baseline.
        Type(*f.txtCorpName, L"新华书店");
        Press(*f.MacButton1);
    }}}, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(mode, L"修改订单");
    EXPECT_EQ(receivable, L"180");
    EXPECT_EQ(total, L"250");
    EXPECT_EQ(memo, L"加急,周五");
    EXPECT_EQ(cutRows, 3);
    EXPECT_EQ(cutMemo, L"备,注");  // a value with "," stays one cell, the id after it is the row's own
    EXPECT_EQ(cutId, cutIds.substr(0, cutIds.find(L',')));
    EXPECT_EQ(bindMemo, L"两颗,居中");
    EXPECT_EQ(adder, L"admin");
    EXPECT_EQ(exportState, L"on");
    EXPECT_EQ(receivableAfter, L"170");

    EXPECT_EQ(core::FormSlots()[core::SlotBillEditor].Result, stored.billNo);
    EXPECT_EQ(Q(L"select s_corp || '|' || f_recepay || '|' || n_ynfinish || '|' || s_memo from tbill"),
              L"新华书店|170.0|1|加急,周五");
    EXPECT_EQ(db.Count(L"tcut"), 3);
    // Still three cut rows, but under new ids.
    EXPECT_NE(Q(L"select group_concat(id1) from (select id1 from tcut order by id1)"), cutIds);
    EXPECT_EQ(Q(L"select group_concat(s_memo, ';') from tcut"), L"备,注;备,注;备,注");
    EXPECT_EQ(Q(L"select s_memo from tbind"), L"两颗,居中");
    EXPECT_EQ(db.Count(L"tprint"), 0);
    EXPECT_EQ(Totals(jia), L"2/0/1200.5/0.0");       // the stored share left 华印包装
    // 1551.0 + 250 = 1801.0 and 350.5 + 170 = 520.5, while the unsettled count stays 1.
    EXPECT_EQ(Totals(yi), L"3/1/1801.0/520.5");      // a settled order: 250 and 170 in
}

TEST_F(BillEditorTest, EditOfAnOrderDeletedMeanwhileSaysSoAndWritesNothing) {
    core::StoreResult stored = StoreOrder(db, L"华印包装", 1);
    ASSERT_TRUE(stored.ok());
    const long long id = std::stoll(Q(L"select id1 from tbill where s_no=?", {stored.billNo}));
    std::wstring message;
    bool stillOpen = false;
    auto missed = Open(1, {
        {"delete meanwhile and save", Shown(editor()), [&] {
             // The order is deleted while the editor holds it, so the save finds no row to update.
             ASSERT_TRUE(orders::DeleteBills(db.conn(), {id}, {stored.billNo}).ok());
             Type(*editor().txtCorpName, L"新华书店");
             Press(*editor().MacButton1);
         }},
        AnswerMsgBox(&message, true),
        {"still open", Shown(editor()), [&] {
             stillOpen = editor().Loaded();
             Press(*editor().MacButton2);
         }},
    }, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_NE(message.find(L"已不存在"), std::wstring::npos) << ToUtf8(message);
    EXPECT_TRUE(stillOpen);
    // Nothing is written back, not even the binding, product or cut rows of the order.
    for (const wchar_t* t : {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct"}) EXPECT_EQ(db.Count(t), 0) << ToUtf8(t);
    // yi is untouched at its baseline: the failed save moved no share to it.
    EXPECT_EQ(Totals(yi), L"2/1/1551.0/350.5");
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"订单放弃退出"});
}

// A stored order to export, and where its work ticket goes (no file there yet).
struct TicketOrder {
    long long id = 0;
    std::wstring path;
};
// A stored order and its ticket path, with any file already there deleted so later checks see only
// this test's export.
TicketOrder StoreTicketOrder(DbCopy& db, int cuts) {
    core::StoreResult stored = StoreOrder(db, L"华印包装", cuts);
    EXPECT_TRUE(stored.ok());
    // "0" is put before the id so an empty result parses as 0 instead of throwing; callers assert
    // it is nonzero.
    TicketOrder t{std::stoll(L"0" + db.Text(L"select id1 from tbill where s_no=?", {stored.billNo})),
                  sheet::ExportFilePath(DistDir(), L"工作传票" + stored.billNo + L".xlsx")};
    DeleteFileW(t.path.c_str());
    return t;
}

TEST_F(BillEditorTest, WorkTicketOfWhatTheWindowShows) {
    const TicketOrder ticket = StoreTicketOrder(db, 11);
    ASSERT_NE(ticket.id, 0);
    const long long id = ticket.id;
    const std::wstring& path = ticket.path;
    std::wstring question;
    auto missed = Open(1, {
        {"change unsaved, export", Shown(editor()), [&] {
             Type(*editor().txtCondition, L"未保存的要求");
             Press(*editor().BtnExport);
         }},
        AnswerMsgBox(&question, false),
        {"leave", Shown(editor()), [&] { Press(*editor().MacButton2); }},
    }, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(question, L"是否打开已导出文件？");
    ASSERT_FALSE(StatusLog().empty());
    EXPECT_EQ(StatusLog().front(), L"工作票导出路径:" + path);
    std::wstring error;
    auto book = sheet::Workbook::Open(path, &error);
    ASSERT_TRUE(book) << ToUtf8(error);
    sheet::Worksheet* ws = book->FirstSheet();
    EXPECT_EQ(ws->Text(L"A1"), L"工作传票");
    EXPECT_EQ(ws->Text(L"B7"), L"未保存的要求");
    EXPECT_EQ(ws->Text(L"A20"), L"铜版纸,157g");
    EXPECT_EQ(ws->Text(L"C20"), L"787×1010");
    // 66 equals 1 + 2 + … + 11, the sum of the eleven rows' counts.
    EXPECT_EQ(ws->Text(L"F20"), L"66");
    EXPECT_EQ(ws->Text(L"K20"), L"88");
    EXPECT_EQ(ws->Text(L"A33"), L"∑2");
    book->Close();
    DeleteFileW(path.c_str());
}

TEST_F(BillEditorTest, AWorkTicketTheSystemHasNoProgramForIsToldOnceAndStaysExported) {
    // The test needs a system where .xlsx has no program, so that answering yes makes the shell
    // fail.
    ASSERT_EQ(ProgramFor(L".xlsx"), L"") << "this system opens .xlsx files with a program: the test needs one that has none";
    const TicketOrder ticket = StoreTicketOrder(db, 2);
    ASSERT_NE(ticket.id, 0);
    // The real shell is asked: yes to opening the ticket.
    std::wstring question, told, another;
    auto missed = Open(1, {
        {"export", Shown(editor()), [&] { Press(*editor().BtnExport); }},
        AnswerMsgBox(&question, true),
        AnswerMsgBox(&told, true),
        {"leave, or a third message", Shown(editor()), [&] {
             // Should a third message appear, its text is recorded and dismissed so the editor can
             // still close; the test then expects that text to be empty.
             if (core::MsgBoxForm().Loaded()) {
                 another = core::MsgBoxForm().MessageText;
                 Press(*core::MsgBoxForm().BtnEnter);
             }
             Press(*editor().MacButton2);
         }},
    }, ticket.id);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(another, L"");
    EXPECT_EQ(question, L"是否打开已导出文件？");
    EXPECT_EQ(told, L"无法打开 " + ticket.path + L"\r\n" + win::SystemMessage(ERROR_NO_ASSOCIATION, ticket.path));
    // The ticket is written and reported all the same.
    EXPECT_NE(GetFileAttributesW(ticket.path.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_FALSE(StatusLog().empty());
    EXPECT_EQ(StatusLog().front(), L"工作票导出路径:" + ticket.path);
    DeleteFileW(ticket.path.c_str());
}

TEST_F(BillEditorTest, AWorkTicketWhoseCountCellHoldsAFractionIsRefusedAndNoFileWritten) {
    const TicketOrder ticket = StoreTicketOrder(db, 2);
    ASSERT_NE(ticket.id, 0);
    const long long id = ticket.id;
    const std::wstring& path = ticket.path;
    std::wstring message;
    auto missed = Open(1, {
        {"type 10.5 sheets, export", Shown(editor()), [&] {
             ClickTab(1);
             // Row index 1 is the second cut row, which the message calls row 2; Return commits
             // the cell before the export reads it.
             TypeCell(*editor().TavrinListA1, 1, 3, L"10.5");
             controls::test::Key(GetFocus(), VK_RETURN);  // the cell takes what was typed
             Press(*editor().BtnExport);
         }},
        AnswerMsgBox(&message, true),
        {"leave", Shown(editor()), [&] { Press(*editor().MacButton2); }},
    }, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(message, L"导出失败: 裁纸第 2 行「数量(大张)」须为整数, 合计无法算出");
    // The refusal comes before any file is written.
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A counter no number could have come from (an older or hand-mended file)
// does not hold up the numbering: the stored numbers say where it goes on.
TEST_F(BillEditorTest, ACounterOutsideTheRangeIsPassedByTheStoredNumbersAndPutRightByTheSave) {
    // One counter just past 2147483647, one at the largest 64-bit value, and 0; none can come from
    // the stored numbers 3 and 7.
    for (const wchar_t* counter : {L"2147483648", L"9223372036854775807", L"0"}) {
        SCOPED_TRACE(ToUtf8(counter));
        ASSERT_EQ(db::Execute(db.conn(), L"delete from tbill"), S_OK);
        for (const wchar_t* no : {L"3", L"7"})
            ASSERT_EQ(db::Execute(db.conn(), L"insert into tbill (s_no, s_corp, s_cargoname) values (?, '', '旧单')",
                                  {std::wstring(no)}),
                      S_OK);
        ASSERT_EQ(db::Execute(db.conn(), L"update tAutoId set id=? where stname='tBill'", {std::wstring(counter)}),
                  S_OK);
        std::wstring shown, refusal;
        auto missed = Open(0, {{"a new order, saved", Shown(editor()), [&] {
                                    shown = editor().txtBillNo->Text();
                                    Type(*editor().txtName, L"名片");
                                    Type(*editor().txtCorpName, L"华印包装");
                                    Press(*editor().MacButton1);
                                }},
                               // Only a refused save gets here: its message is read and the editor left.
                               {"a refusal", MsgBoxShown(), [&] {
                                    refusal = core::MsgBoxForm().MessageText;
                                    Press(*core::MsgBoxForm().BtnEnter);
                                    Press(*editor().MacButton2);
                                }}});
        EXPECT_EQ(missed, std::vector<std::string>{"a refusal"}) << ToUtf8(refusal);
        // The next number is taken as one past the highest stored number, 7 + 1 = 8, and the save
        // leaves the counter at 9.
        EXPECT_EQ(shown, L"8");
        EXPECT_EQ(Q(L"select group_concat(s_no, ',') from (select s_no from tbill order by id1)"), L"3,7,8");
        EXPECT_EQ(Counter(), L"9");
        EXPECT_EQ(core::FormSlots()[core::SlotBillEditor].Result, L"8");
    }
}

// An order saved under a name that is no customer (a trailing blank is
// enough) is saved, and the user is told that no customer's totals moved.
TEST_F(BillEditorTest, AnOrderUnderANameThatIsNoCustomerIsSavedAndToldSo) {
    core::StoreResult stored = StoreOrder(db, L"华印包装", 0);
    ASSERT_TRUE(stored.ok()) << ToUtf8(stored.error);
    const long long storedId = std::stoll(Q(L"select id1 from tbill where s_no=?", {stored.billNo}));
    const struct {
        int mode;
        long long id;
        const wchar_t* corp;
    } cases[] = {{0, -1, L"华印 包装"}, {1, storedId, L"无此客户"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // Both customers' totals are captured before each case, so a new order can be shown to
        // move neither.
        const std::wstring totals = Totals(jia) + L"," + Totals(yi);
        const long long orders = db.Count(L"tbill");
        StatusLog().clear();
        std::wstring note;
        auto missed = Open(c.mode, {{"save under the name", Shown(editor()), [&] {
            orders::testing::NameAndCustomer(editor(), c.corp);
            Press(*editor().MacButton1);
        }},
        AnswerMsgBox(&note, true)}, c.id);
        ASSERT_TRUE(missed.empty());
        EXPECT_FALSE(editor().Loaded());
        EXPECT_EQ(note, L"客户「" + std::wstring(c.corp) + L"」不在客户记录中, 订单已保存, 客户的订单数和金额未变动.");
        // A new order adds a row; an edit updates its own row.
        EXPECT_EQ(db.Count(L"tbill"), c.mode == 0 ? orders + 1 : orders);
        EXPECT_EQ(Q(L"select count(*) from tbill where s_corp=?", {std::wstring(c.corp)}), L"1");
        EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"订单保存并退出"});
        // Only the new order leaves every customer's totals unchanged; the edit takes the stored
        // share from jia, which the final check confirms.
        if (c.mode == 0) {
            EXPECT_EQ(Totals(jia) + L"," + Totals(yi), totals);
        }
    }
    // The edit took the stored order's share from 华印包装 and gave it to no one.
    EXPECT_EQ(Totals(jia), L"2/0/1200.5/0.0");
}

TEST_F(BillEditorTest, CloseBoxLeavesTheRecordAndTheCounterAlone) {
    const std::wstring counter = Counter();
    // Set by hand rather than through Open, so the close box can be shown to leave a prior Result
    // untouched.
    core::FormSlots()[core::SlotBillEditor].Result = L"before";
    core::FormSlots()[core::SlotBillEditor].Mode = core::ModeNew;
    auto missed = Play([] { editor().ShowModal(); },
                       {{"close", Shown(editor()), [] { PressCloseBox(*editor().TavrinForm1); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(core::FormSlots()[core::SlotBillEditor].Result, L"before");
    EXPECT_TRUE(StatusLog().empty());
    EXPECT_EQ(Counter(), counter);
    // The form registered as "BillFrm" maps to the editor's slot and to the same instance the
    // tests drive.
    const core::FormEntry* entry = core::FindForm(L"BillFrm");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->slot, core::SlotBillEditor);
    EXPECT_EQ(&entry->instance(), &editor());
}

TEST_F(BillEditorTest, ScreenshotOfAFilledOrder) {
    core::StoreResult stored = StoreOrder(db, L"华印包装", 2);
    ASSERT_TRUE(stored.ok());
    const long long id = std::stoll(Q(L"select id1 from tbill where s_no=?", {stored.billNo}));
    bool saved = false;
    auto missed = Open(1, {{"capture", Shown(editor()), [&] {
        BillFrm& f = editor();
        // SaveScreenshot reports whether the image was written; the edited order is discarded
        // afterwards.
        saved = dialogs::testing::SaveScreenshot(f, L"order-editor.png");
        Press(*f.MacButton2);
    }}}, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(saved);
}

}  // namespace
