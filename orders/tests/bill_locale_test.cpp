// The order editor under either regional format: a decimal comma with "."
// grouping, and a decimal point with "," grouping. What the boxes show, take
// and save is one number format, so amounts come back exactly as stored and
// are stored as typed; the key of the region's decimal mark and the keypad's
// decimal key type the point of that format; a refused key beeps. The user's
// format is set for this process's run only (its CTest entry runs alone,
// since the setting is the test prefix's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/FormSlots.h"
#include "orders/BillFrm.h"
#include "orders/BillStore.h"
#include "orders/OrderForms.h"
#include "orders/tests/OrderTesting.h"
#include "core/testing/WindowTesting.h"
#include "stock/customers/CustomerForms.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using controls::Instance;
using controls::TavrinListA;
using controls::test::KeypadDecimal;
using controls::test::RefusalBeeps;
using orders::BillFrm;
using tavrin::win::ToUtf8;

// Fixture run once per region parameter; each test gets a fresh database copy, the user's number
// marks set from the parameter, and one customer, then drives the bill editor through Open and
// checks both what the boxes showed and what was stored.
class BillLocaleTest : public ::testing::TestWithParam<RegionMarks> {
protected:
    // Forms are registered before any test shows the editor, and the customer is added here so
    // that every order typed with its name moves that customer's totals.
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << ToUtf8(db.error());
        stock::RegisterCustomerForms();
        orders::RegisterOrderForms();
        // The editor's tests type this same name into the customer box, so CustomerTotals(db, jia)
        // shows each saved order's share.
        jia = db.AddCustomer(L"华印包装", L"张三", L"010-62345678");
        // The setting holds: the editor runs under the region's marks.
        ASSERT_TRUE(marks.Held());
    }
    // A test that stops early, for example on a failed ASSERT inside a step, can leave the shared
    // editor loaded; unloading it here means the next test does not find it still showing.
    void TearDown() override {
        if (editor().Loaded()) editor().Unload();
    }
    // Every step and check reaches the form through this shared instance, not through a copy.
    static BillFrm& editor() { return Instance<BillFrm>(); }
    // The region's decimal mark, as its key types it.
    static wchar_t Mark() { return GetParam().decimal[0]; }
    // Runs a query on the database copy and returns its single result as text, so several columns
    // are compared at once by joining them with '|'.
    std::wstring Q(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    // Clears the editor's form slot, sets its mode and record id, then shows the editor modally
    // while Play feeds it the steps; these tests pass 0 for a new order and 1 with a stored id,
    // and each test requires the returned list to be empty.
    std::vector<std::string> Open(int mode, std::vector<Step> steps, long long id = -1) {
        core::ResetFormSlot(core::SlotBillEditor);
        core::FormSlots()[core::SlotBillEditor].Mode = mode;
        // Ids here are small row ids, so narrowing to the slot's 32-bit field loses nothing; the
        // default -1 is passed when no record is meant.
        core::FormSlots()[core::SlotBillEditor].RecordId = static_cast<int32_t>(id);
        return Play([] { editor().ShowModal(); }, std::move(steps));
    }
    // The two boxes every order needs.
    static void NameAndCustomer() { orders::testing::NameAndCustomer(editor()); }

    // Declared before db, so it is constructed first and the format is set before the database
    // copy or any form exists; SetUp checks that it took effect.
    UserNumberMarks marks{GetParam()};
    DbCopy db;
    // Id of the customer added in SetUp; stays 0 if SetUp fails before adding it.
    long long jia = 0;
};

// The six amount columns in the order price, count, total, deposit, payment, receivable; reals
// print with a ".0" (25 shows as 25.0) while the integer count does not.
constexpr const wchar_t* kAmounts = L"f_price || '|' || n_count || '|' || f_sumprice || '|' || f_precash || '|' || "
                                    L"f_pay || '|' || f_recepay";

// Stores an order directly, opens it for editing, changes only the memo and saves: the amounts
// must come back unchanged in both regions and the customer's totals must not move.
TEST_P(BillLocaleTest, AnOrderRoundTripsEveryAmountAsStored) {
    orders::BillValues v;
    // The number is taken from a peek of the counter; 0 stands in only when the peek gives
    // nothing.
    v.header.billNo = std::to_wstring(orders::PeekNextBillNo(db.conn()).value_or(0));
    v.header.corp = L"华印包装";
    v.header.name = L"画册";
    v.header.price = L"12.5";
    v.header.count = L"2";
    v.header.sumPrice = L"25";
    v.header.prePay = L"2.25";
    v.header.pay = L"0.5";
    v.header.recePay = L"22.25";
    v.header.billDate = L"2024-05-09";
    v.header.outDate = L"2024-05-09";
    // Saved through the store rather than the editor, so the stored amounts do not depend on how
    // the region's format reads them.
    ASSERT_TRUE(orders::SaveNewBill(db.conn(), v, L"admin").ok());
    const long long id = std::stoll(Q(L"select id1 from tbill"));
    // Snapshot taken before the edit, compared at the end to show that an edit with the same
    // amounts moves no share.
    const std::wstring totals = orders::testing::CustomerTotals(db, jia);
    ASSERT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill"), L"12.5|2|25.0|2.25|0.5|22.25");
    std::wstring price, total;
    // Mode 1 with the stored id opens the order for editing; the boxes are read before anything is
    // typed.
    auto missed = Open(1, {{"change the memo only and save", Shown(editor()), [&] {
        price = editor().txtPrice->Text();
        total = editor().txtSumPrice->Text();
        Type(*editor().txtBillMemo, L"改了备注");
        Press(*editor().MacButton1);
    }}}, id);
    ASSERT_TRUE(missed.empty());
    // The box shows the stored 12.5 with a point under both regions, and the total as 25, with no
    // trailing ".0".
    EXPECT_EQ(price, L"12.5");
    EXPECT_EQ(total, L"25");
    EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" || '|' || s_memo from tbill"),
              L"12.5|2|25.0|2.25|0.5|22.25|改了备注");
    EXPECT_EQ(orders::testing::CustomerTotals(db, jia), totals);
}

// A new order typed key by key: the total is computed by the form as price times count, and the
// stored receivable is total minus deposit minus payment.
TEST_P(BillLocaleTest, TypedAmountsAreStoredAsTyped) {
    std::wstring total;
    auto missed = Open(0, {{"type 12.5 x 2 and save", Shown(editor()), [&] {
        BillFrm& f = editor();
        Type(*f.txtName, L"名片");
        Type(*f.txtCorpName, L"华印包装");
        Type(*f.txtPrice, L"12.5");
        Type(*f.txtCount, L"2");
        Type(*f.txtPrePay, L"0.75");
        // Read before saving: 12.5 x 2 gives 25, and the receivable stored later is 25 - 0.75 - 0
        // = 24.25.
        total = f.txtSumPrice->Text();
        Press(*f.MacButton1);
    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(total, L"25");
    EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill"), L"12.5|2|25.0|0.75|0.0|24.25");
    // The customer starts at 2/0/1200.5/0.0; one unsettled order adds 1 to both counts, 25 to the
    // sum and 24.25 to the receivable, giving 3/1/1225.5/24.25.
    EXPECT_EQ(orders::testing::CustomerTotals(db, jia), L"3/1/1225.5/24.25");
}

// Typing the region's own decimal mark, whether from its key or from the keypad, must put a point
// in the box with no beep; price 2.5 x 4 = 10 and 10 - 1.25 = 8.75.
TEST_P(BillLocaleTest, ThePriceBoxesTakeTheRegionsDecimalKeyAndTheKeypadsAsThePoint) {
    RefusalBeeps beeps;
    std::wstring price, deposit, total, receivable;
    auto missed = Open(0, {{"type amounts the region's way and save", Shown(editor()), [&] {
        BillFrm& f = editor();
        NameAndCustomer();
        // Under the comma region this types "2,5", under the point region "2.5"; both must show as
        // "2.5".
        Type(*f.txtPrice, std::wstring(L"2") + Mark() + L"5");
        Type(*f.txtCount, L"4");
        // The keypad's decimal key gives the layout's mark; either way it types the point.
        Type(*f.txtPrePay, L"1");
        // Simulates the keypad's decimal key producing the layout's mark straight into the
        // deposit's edit window, between "1" and "25".
        KeypadDecimal(f.txtPrePay->EditHwnd(), Mark());
        controls::test::TypeText(f.txtPrePay->EditHwnd(), L"25");
        price = f.txtPrice->Text();
        deposit = f.txtPrePay->Text();
        total = f.txtSumPrice->Text();
        receivable = f.txtRecePay->Text();
        Press(*f.MacButton1);
    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(price, L"2.5");
    EXPECT_EQ(deposit, L"1.25");
    EXPECT_EQ(total, L"10");
    EXPECT_EQ(receivable, L"8.75");
    // No key was refused, so the beep counter, which lives for the whole test, stays at zero.
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill"), L"2.5|4|10.0|1.25|0.0|8.75");
    // 1200.5 + 10 = 1210.5 for the sum and 0 + 8.75 for the receivable, one more order and one
    // more unsettled.
    EXPECT_EQ(orders::testing::CustomerTotals(db, jia), L"3/1/1210.5/8.75");
}

// Each refused key beeps once and is left out of the box; the beep count is read after each box to
// tell which key was refused.
TEST_P(BillLocaleTest, ARefusedKeyBeepsAndIsNotInserted) {
    RefusalBeeps beeps;
    const std::wstring mark(1, Mark());
    std::vector<std::wstring> shown;
    std::vector<int> heard;
    std::wstring message;
    // Chooses which path the test expects: a comma that is the decimal mark is taken as the point,
    // otherwise it is kept as typed and the save refuses it.
    const bool comma = Mark() == L',';
    std::vector<Step> steps = {{"type what the boxes refuse and save", Shown(editor()), [&] {
                                    BillFrm& f = editor();
                                    NameAndCustomer();
                                    // A count keeps the mark as typed, for the save to read (BillCountTest); typed whole here.
                                    Type(*f.txtCount, L"3x");
                                    shown.push_back(f.txtCount->Text());
                                    heard.push_back(beeps.count());
                                    // The second mark is refused with the second beep, leaving
                                    // "1.5".
                                    Type(*f.txtPrice, L"1" + mark + L"5" + mark);  // a price takes no second point
                                    shown.push_back(f.txtPrice->Text());
                                    heard.push_back(beeps.count());
                                    // A comma: the point where it is the region's mark, else kept as typed
                                    // for the save to refuse, never 25.
                                    Type(*f.txtPay, L"2,5");
                                    shown.push_back(f.txtPay->Text());
                                    heard.push_back(beeps.count());
                                    Press(*f.MacButton1);
                                }}};
    // Under the point region the save shows a message, so the test answers it, reads what the
    // payment box kept and leaves through MacButton2 without saving.
    if (!comma) {
        steps.push_back(AnswerMsgBox(&message, true));
        steps.push_back({"what was typed stays; leave", Shown(editor()), [&] {
                             shown.push_back(editor().txtPay->Text());
                             Press(*editor().MacButton2);
                         }});
    }
    auto missed = Open(0, std::move(steps));
    ASSERT_TRUE(missed.empty());
    // Beeps counted cumulatively: 1 after the count, 2 after the price, and still 2 after the
    // payment, since its comma is never refused with a beep.
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 2}));
    if (comma) {
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"3", L"1.5", L"2.5"}));
        // Price 1.5 x 3 = 4.5, receivable 4.5 - 0 - 2.5 = 2.0.
        EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill"), L"1.5|3|4.5|0.0|2.5|2.0");
    } else {
        // The fourth entry is read after the refusal message, showing the payment still holds
        // "2,5".
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"3", L"1.5", L"2,5", L"2,5"}));
        EXPECT_EQ(message, L"「￥付款」不是有效的数字, 订单未保存.");
        // The refused save wrote no order row at all.
        EXPECT_EQ(Q(L"select count(*) from tbill"), L"0");
    }
}

// The region's decimal mark typed first into 单价 or 订金, empty or over a
// selected value, is the clerk's "0" and the mark: .35 is 0.35 and .5 is
// 0.5 (,35 and ,5 where the comma is the mark), shown and stored so.
TEST_P(BillLocaleTest, ADecimalMarkTypedFirstIntoAMoneyBoxIsZeroAndThePoint) {
    // The key name of the first decimal key the region offers, used in the key sequences below.
    const std::string mark = DecimalKeys(GetParam())[0].key;
    // Two passes in one database copy: the first empties each box before typing, the second types
    // over whatever the box holds once End then shift+Home select it.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "over the selected 0" : "into the emptied box");
        std::wstring price, deposit, total;
        std::string why;
        bool keyed = true;
        auto missed =
            Open(0, {{"type the amounts and save", Shown(editor()), [&] {
                          BillFrm& f = editor();
                          NameAndCustomer();
                          Type(*f.txtCount, L"10");
                          // The price gets the mark then 3 and 5, the deposit the mark then 5; a
                          // count of 10 makes the total 0.35 x 10 = 3.5.
                          for (auto [box, digits] : {std::pair{f.txtPrice, " 3 5"}, std::pair{f.txtPrePay, " 5"}}) {
                              if (!selected) Type(*box, L"");
                              // keyed stays false once any key sequence fails, and the && then
                              // skips later presses so why keeps the failure's reason.
                              keyed = keyed && PressXKeys(box->EditHwnd(), "End shift+Home " + mark + digits, &why);
                          }
                          price = f.txtPrice->Text();
                          deposit = f.txtPrePay->Text();
                          total = f.txtSumPrice->Text();
                          Press(*f.MacButton1);
                      }}});
        // Checked after the dialog closes, since a failed key press leaves the boxes in an unknown
        // state.
        ASSERT_TRUE(keyed) << why;
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(price, L"0.35");
        EXPECT_EQ(deposit, L"0.5");
        EXPECT_EQ(total, L"3.5");
        // Each pass stores its own order, so only the newest row is read; 3.5 - 0.5 - 0 gives the
        // stored receivable 3.0.
        EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill order by id1 desc limit 1"),
                  L"0.35|10|3.5|0.5|0.0|3.0");
    }
}

// A fractional count in a cutting row refuses the save, whether typed with a point or the region's
// mark, and nothing is stored until a whole count is typed.
TEST_P(BillLocaleTest, ACountCellWithAFractionRefusesTheSaveAndNoRowIsStoredRounded) {
    const std::wstring mark(1, Mark());
    std::wstring typedWithPoint, typedWithMark, storedMeanwhile;
    auto missed = Open(0, {
        {"a cutting row of 10.5 sheets", Shown(editor()), [&] {
             BillFrm& f = editor();
             NameAndCustomer();
             Press(*f.btnCutAdd);
             orders::testing::ChoosePaper(f, *f.TavrinListA1, 0, 1, L"PAPERKIND", 2);
             // Column 3 of the cutting grid is the count cell the refusal message names as row 1's
             // 数量(大张).
             orders::testing::TypeCell(*f.TavrinListA1, 0, 3, L"10.5");
             Press(*f.MacButton1);
         }},
        AnswerMsgBox(&typedWithPoint, true),
        {"the same typed the region's way", Shown(editor()), [&] {
             // Under the point region this repeats "10.5"; under the comma region it is "10,5",
             // which must be refused the same way.
             orders::testing::TypeCell(*editor().TavrinListA1, 0, 3, L"10" + mark + L"5");
             Press(*editor().MacButton1);
         }},
        AnswerMsgBox(&typedWithMark, true),
        {"nothing stored yet; a whole count saves", Shown(editor()), [&] {
             // Read between refusals: "0/0" shows neither refused save wrote an order row or a
             // cutting row.
             storedMeanwhile = std::to_wstring(db.Count(L"tbill")) + L"/" + std::to_wstring(db.Count(L"tcut"));
             orders::testing::TypeCell(*editor().TavrinListA1, 0, 3, L"10");
             Press(*editor().MacButton1);
         }},
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(typedWithPoint, L"裁纸第 1 行「数量(大张)」须为整数, 订单未保存.");
    EXPECT_EQ(typedWithMark, typedWithPoint);
    EXPECT_EQ(storedMeanwhile, L"0/0");
    // Only the whole count's save wrote a cutting row, with the chosen paper kind and count 10.
    EXPECT_EQ(Q(L"select group_concat(s_kinds || '/' || n_count, ';') from tcut"), L"铜版纸/10");
}

// Runs every BillLocaleTest once under the comma region and once under the point region, each test
// named after its region.
INSTANTIATE_TEST_SUITE_P(Regions, BillLocaleTest, ::testing::Values(kDecimalComma, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

// Counts typed into the order editor under each kind of region, the two with
// a decimal comma among them: the count stored is the count typed, or the
// save is refused with a message naming where it stands and nothing is written.
class BillCountTest : public BillLocaleTest {
protected:
    // True for both comma regions this suite runs under, the one with "." grouping and the one
    // with blank grouping.
    static bool CommaRegion() { return Mark() == L','; }
};

// 1 0 mark 5 is no count, and neither is 1 0 mark 0 0 0: ten thousand written
// with the other habit's mark is refused, never stored as ten.
TEST_P(BillCountTest, TheKeysOneZeroMarkThenDigitsThenSaveStoreNothingAndTheMessageNamesTheCount) {
    // Each way the region offers to type its decimal mark, such as its key or the keypad, with how
    // describing it in the trace.
    for (const DecimalKey& way : DecimalKeys(GetParam())) {
        // "5" gives a fraction, "0 0 0" gives ten thousand as the other habit would group it; both
        // must be refused.
        for (const char* digits : {"5", "0 0 0"}) {
            SCOPED_TRACE(testing::Message() << way.how << ", then " << digits);
            // Space-separated key names: 1, 0, the mark's key, then the digits.
            const std::string keys = "1 0 " + way.key + " " + digits;
            std::wstring shown, total, message, kept;
            std::string why;
            bool keyed = false;
            auto missed = Open(0, {{"type 1 0 mark and digits into the count and save", Shown(editor()), [&] {
                                        BillFrm& f = editor();
                                        NameAndCustomer();
                                        Type(*f.txtPrice, L"25");
                                        Type(*f.txtCount, L"");
                                        // The count box is emptied first so only these keys make
                                        // up its text.
                                        keyed = PressXKeys(f.txtCount->EditHwnd(), keys, &why);
                                        shown = f.txtCount->Text();
                                        total = f.txtSumPrice->Text();
                                        Press(*f.MacButton1);
                                    }},
                                   AnswerMsgBox(&message, true),
                                   {"what was typed stays; leave", Shown(editor()), [&] {
                                        kept = editor().txtCount->Text();
                                        Press(*editor().MacButton2);
                                    }}});
            ASSERT_TRUE(keyed) << why;
            EXPECT_TRUE(missed.empty());
            // digits[1] is a space only for "0 0 0"; for "5" it is the string's end, so the
            // expected text is 10, the mark, then 000 or 5.
            EXPECT_EQ(shown, L"10" + std::wstring(1, Mark()) + (digits[1] ? L"000" : L"5"));
            // The form does not multiply the price by a count it cannot read.
            EXPECT_EQ(total, L"0");  // never 105 x 25, nor 10 x 25
            EXPECT_EQ(message, L"「Ω数量」须为整数, 订单未保存.");
            EXPECT_EQ(kept, shown);
            EXPECT_EQ(db.Count(L"tbill"), 0);
        }
    }
}

// Under the point region the comma groups thousands, so "1,234" is stored as 1234; under either
// comma region it is a decimal comma, the count is no whole number, and the refusal names the row
// and column.
TEST_P(BillCountTest, CountCellsAreReadWithTheRegionsMarksAndARefusalNamesTheCell) {
    const struct {
        bool cutting;
        const wchar_t* typed;
        int64_t stored;  // under the decimal-point region
        const wchar_t* place;
    } cases[] = {
        {true, L"1,234", 1234, L"裁纸第 1 行「数量(大张)」"},
        {true, L"10,500", 10500, L"裁纸第 1 行「数量(大张)」"},
        {false, L"1,234", 1234, L"印刷第 1 行「数量(转)」"},
        {false, L"10,500", 10500, L"印刷第 1 行「数量(转)」"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cutting ? "cutting " : "printing ") << c.typed);
        // Each case may add one order, so the count is taken per case rather than once.
        const long long ordersBefore = db.Count(L"tbill");
        std::wstring message, kept;
        std::vector<Step> steps = {{"a row with the count typed into its cell, then save", Shown(editor()), [&] {
                                        BillFrm& f = editor();
                                        NameAndCustomer();
                                        // Cutting rows live in the first grid with the count in
                                        // column 3, printing rows in the second with the count in
                                        // column 5.
                                        TavrinListA& grid = c.cutting ? *f.TavrinListA1 : *f.TavrinListA2;
                                        orders::testing::ClickTab(f, c.cutting ? 1 : 2);
                                        Press(c.cutting ? *f.btnCutAdd : *f.btnPrintAdd);
                                        orders::testing::ChoosePaper(f, grid, 0, c.cutting ? 1 : 2, L"PAPERKIND", 2);
                                        orders::testing::TypeCell(grid, 0, c.cutting ? 3 : 5, c.typed);
                                        Press(*f.MacButton1);
                                    }}};
        // Only comma regions refuse, so only they get the message answer and the step that reads
        // the cell and leaves without saving.
        if (CommaRegion()) {
            steps.push_back(AnswerMsgBox(&message, true));
            steps.push_back({"the cell keeps what was typed; leave", Shown(editor()), [&] {
                                 BillFrm& f = editor();
                                 kept = (c.cutting ? *f.TavrinListA1 : *f.TavrinListA2).CellText(0, c.cutting ? 3 : 5);
                                 Press(*f.MacButton2);
                             }});
        }
        ASSERT_TRUE(Open(0, std::move(steps)).empty());
        if (CommaRegion()) {
            EXPECT_EQ(message, std::wstring(c.place) + L"须为整数, 订单未保存.");
            EXPECT_EQ(kept, c.typed);
            EXPECT_EQ(db.Count(L"tbill"), ordersBefore);
        } else {
            EXPECT_EQ(db.Count(L"tbill"), ordersBefore + 1);
            // The newest row of the grid's own table holds the count just saved.
            EXPECT_EQ(Q(std::wstring(L"select n_count from ") + (c.cutting ? L"tcut" : L"tprint") +
                        L" order by id1 desc limit 1"),
                      std::to_wstring(c.stored));
        }
    }
}

// A paste of two lines is refused as a whole, with one beep each, and the boxes keep the text they
// had before.
TEST_P(BillCountTest, APasteOfTwoCellsIntoTheCountOrThePriceIsRefusedWholeAndTheBoxesKeepTheirText) {
    RefusalBeeps beeps;
    std::wstring count, price;
    auto missed = Open(0, {{"paste two cells of a column into the count and the price", Shown(editor()), [&] {
                                BillFrm& f = editor();
                                Type(*f.txtCount, L"2");
                                Type(*f.txtPrice, L"3.5");
                                // The paste must reach the edit window even though its text is
                                // then refused.
                                ASSERT_TRUE(controls::test::PasteText(f.txtCount->EditHwnd(), L"3\r\n4"));
                                ASSERT_TRUE(controls::test::PasteText(f.txtPrice->EditHwnd(), L"1.5\r\n2"));
                                count = f.txtCount->Text();
                                price = f.txtPrice->Text();
                                // MacButton2 leaves without saving, so no message box is expected.
                                Press(*f.MacButton2);
                            }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(count, L"2");
    EXPECT_EQ(price, L"3.5");
    // One beep for each refused paste.
    EXPECT_EQ(beeps.count(), 2);
}

// Runs the count tests under three regions, two of them with a decimal comma: one grouping with
// "." and one grouping with a blank.
INSTANTIATE_TEST_SUITE_P(Regions, BillCountTest,
                         ::testing::Values(kDecimalComma, kDecimalCommaBlankGroup, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

}  // namespace
