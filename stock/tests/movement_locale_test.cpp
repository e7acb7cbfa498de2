// The movement editor's receipt page under either regional format: a decimal
// comma with "." grouping, and a decimal point with "," grouping. The key of
// the region's decimal mark and the keypad's decimal key type the point of
// the one number format the ledger stores, so a price of two and a half is
// stored as 2.5 and the material's average follows it; a refused key beeps.
// A count is stored whole or refused, on either page, and the issue page's
// amount follows its count.
// The user's format is set for this process's run only (its CTest entry runs
// alone, since the setting is the test prefix's).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/FormSlots.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/picker/AskSeleBoxFrm.h"
#include "stock/movements/CostFrm.h"
#include "stock/movements/CostMsFrm.h"
#include "platform/controls/core/TextUtil.h"
#include "stock/tests/StockTesting.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using controls::Instance;
using tavrin::win::ToUtf8;
using controls::test::ComposeText;
using controls::test::KeypadDecimal;
using controls::test::RefusalBeeps;
using controls::test::TypeText;
using stock::CostFrm;

class MovementLocaleTest : public ::testing::TestWithParam<RegionMarks> {
protected:
    // The editor hosts its tab strip as an ActiveX control.
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << ToUtf8(db.error());
        stock::testing::AddMaterial(db, L"双胶纸70g", L"正度", 0, 0, L"");
        ASSERT_TRUE(marks.Held());
    }
    void TearDown() override {
        if (editor().Loaded()) editor().Unload();
    }
    static CostFrm& editor() { return Instance<CostFrm>(); }
    static wchar_t Mark() { return GetParam().decimal[0]; }
    std::wstring Q(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    std::wstring LastReceipt() {
        return Q(L"select f_price || '|' || n_count || '|' || f_sumprice from tcost order by id1 desc limit 1");
    }
    // A new receipt: the material, the price as `typePrice` types it, the count.
    std::vector<std::string> Receive(const std::function<void(HWND price)>& typePrice, const std::wstring& count,
                                     std::wstring* shownPrice, std::wstring* shownTotal) {
        core::ResetFormSlot(core::SlotCostEditor);
        core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
        core::FormSlots()[core::SlotCostEditor].Kind = -1;
        return Play([] { editor().ShowModal(); }, {{"fill the receipt and save", Shown(editor()), [&] {
                                                        Type(*editor().txtInName, L"双胶纸70g");
                                                        Type(*editor().txtInPrice, L"");
                                                        typePrice(editor().txtInPrice->EditHwnd());
                                                        Type(*editor().txtInCount, count);
                                                        *shownPrice = editor().txtInPrice->Text();
                                                        *shownTotal = editor().txtInSumPrice->Text();
                                                        Press(*editor().MacButton1);
                                                    }}});
    }

    UserNumberMarks marks{GetParam()};
    DbCopy db;
};

TEST_P(MovementLocaleTest, ThePriceBoxTakesTheRegionsDecimalKeyAndTheKeypadsAsThePoint) {
    RefusalBeeps beeps;
    const struct {
        const char* how;
        std::function<void(HWND)> type;
    } ways[] = {
        {"the region's decimal key", [](HWND price) { TypeText(price, std::wstring(L"2") + Mark() + L"5"); }},
        {"the keypad's decimal key",
         [](HWND price) {
             TypeText(price, L"2");
             KeypadDecimal(price, Mark());
             TypeText(price, L"5");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::wstring price, total;
        ASSERT_TRUE(Receive(way.type, L"10", &price, &total).empty());
        EXPECT_EQ(price, L"2.5");
        EXPECT_EQ(total, L"25");
        EXPECT_EQ(LastReceipt(), L"2.5|10|25.0");
    }
    EXPECT_EQ(beeps.count(), 0);
    // Two receipts of ten at 2.5: the average stays 2.5, never 25.
    EXPECT_EQ(Q(L"select n_stock || '/' || f_sumprice || '/' || f_price from tstuff where s_name='双胶纸70g'"),
              L"20/50.0/2.5");
}

TEST_P(MovementLocaleTest, ARefusedKeyBeepsAndIsNotInserted) {
    RefusalBeeps beeps;
    std::wstring price, total;
    // A letter in the price is refused and heard; the digits around it are the price.
    ASSERT_TRUE(Receive([](HWND p) { TypeText(p, L"3x5"); }, L"4", &price, &total).empty());
    EXPECT_EQ(price, L"35");
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(LastReceipt(), L"35.0|4|140.0");
}

// Text that reaches a receipt's price or total by Shift+Insert (which the
// system's edit control may paste by itself) or by keys over a selected
// price: the save stores the number the box shows, or refuses naming the box
// and stores nothing. A comma is the point only where it is the region's
// mark; elsewhere it stays as typed for the save to refuse, never 15.
TEST_P(MovementLocaleTest, WhatShiftInsertOrKeysPutIntoThePriceOrTotalIsStoredAsShownOrRefusedNamingTheBox) {
    const bool comma = Mark() == L',';
    const struct {
        const char* how;
        bool total;                // into the selected 总价, else over the selected 单价 (2.35, count 10)
        const wchar_t* clipboard;  // what Shift+Insert pastes; null: the keys type it
        const char* keys;
        const wchar_t* shown;
        const wchar_t* refusal;  // null: stored
        const wchar_t* stored;   // f_price|n_count|f_sumprice
    } cases[] = {
        {"1,5 pasted over the price", false, L"1,5", "shift+Insert", comma ? L"1.5" : L"1,5",
         comma ? nullptr : L"「单价」不是有效的数字, 未保存.", L"1.5|10|15.0"},
        {"abc pasted over the price", false, L"abc", "shift+Insert", L"2.35", nullptr, L"2.35|10|23.5"},
        {"1,5 pasted into the total", true, L"1,5", "shift+Insert", comma ? L"1.5" : L"1,5",
         comma ? nullptr : L"「总价」不是有效的数字, 未保存.", L"2.35|10|1.5"},
        {"abc pasted into the total", true, L"abc", "shift+Insert", L"23.5", nullptr, L"2.35|10|23.5"},
        {"the keys 1 , 5 over the price", false, nullptr, "1 comma 5", comma ? L"1.5" : L"1,5",
         comma ? nullptr : L"「单价」不是有效的数字, 未保存.", L"1.5|10|15.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const long long movements = db.Count(L"tcost");
        const std::wstring stock = Q(L"select n_stock || '/' || f_sumprice from tstuff where s_name='双胶纸70g'");
        core::ResetFormSlot(core::SlotCostEditor);
        core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
        std::wstring shown, message, kept;
        std::string why;
        bool keyed = false, copied = true;
        std::vector<Step> steps = {{"a receipt of 10 at 2.35, the box's text replaced, saved", Shown(editor()), [&] {
                                        CostFrm& f = editor();
                                        Type(*f.txtInName, L"双胶纸70g");
                                        Type(*f.txtInPrice, L"2.35");
                                        Type(*f.txtInCount, L"10");
                                        controls::TavrinText& box = c.total ? *f.txtInSumPrice : *f.txtInPrice;
                                        if (c.clipboard)
                                            copied = controls::test::PutOnClipboard(box.EditHwnd(), c.clipboard);
                                        keyed =
                                            PressXKeys(box.EditHwnd(), std::string("End shift+Home ") + c.keys, &why);
                                        shown = box.Text();
                                        Press(*f.MacButton1);
                                    }}};
        if (c.refusal) {
            steps.push_back(AnswerMsgBox(&message, true));
            steps.push_back({"what was typed stays; leave", Shown(editor()), [&] {
                                 kept = (c.total ? editor().txtInSumPrice : editor().txtInPrice)->Text();
                                 Press(*editor().MacButton2);
                             }});
        }
        auto missed = Play([] { editor().ShowModal(); }, std::move(steps));
        ASSERT_TRUE(copied);
        ASSERT_TRUE(keyed) << why;
        EXPECT_TRUE(missed.empty());
        EXPECT_EQ(shown, c.shown);
        if (c.refusal) {
            EXPECT_EQ(message, c.refusal);
            EXPECT_EQ(kept, c.shown);
            EXPECT_EQ(db.Count(L"tcost"), movements);
            EXPECT_EQ(Q(L"select n_stock || '/' || f_sumprice from tstuff where s_name='双胶纸70g'"), stock);
        } else {
            EXPECT_EQ(db.Count(L"tcost"), movements + 1);
            EXPECT_EQ(LastReceipt(), c.stored);
        }
    }
}

// The region's decimal mark typed first, into an empty price or over a
// selected one, is the clerk's "0" and the mark: .35 (,35 where the comma is
// the mark) is 0.35, never 35.
TEST_P(MovementLocaleTest, ADecimalMarkTypedFirstIntoThePriceIsZeroAndThePoint) {
    for (const wchar_t* before : {L"", L"0", L"0.00"}) {
        SCOPED_TRACE(testing::Message() << "over a selected '" << ToUtf8(before) << "'");
        std::wstring price, total;
        std::string why;
        bool keyed = false;
        ASSERT_TRUE(Receive(
                        [&](HWND p) {
                            TypeText(p, before);
                            keyed = PressXKeys(p, "End shift+Home " + DecimalKeys(GetParam())[0].key + " 3 5", &why);
                        },
                        L"10", &price, &total)
                        .empty());
        ASSERT_TRUE(keyed) << why;
        EXPECT_EQ(price, L"0.35");
        EXPECT_EQ(total, L"3.5");
        EXPECT_EQ(LastReceipt(), L"0.35|10|3.5");
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, MovementLocaleTest, ::testing::Values(kDecimalComma, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

// A receipt's count typed with a fraction, under each kind of region: the
// count box keeps what was typed, the amount follows no other number, and the
// save is refused naming the count, with nothing stored and no stock moved.
class MovementCountTest : public MovementLocaleTest {};

// 1 0 mark 5 is no count, and neither is 1 0 mark 0 0 0: ten thousand written
// with the other habit's mark is refused, never stored as ten.
TEST_P(MovementCountTest, TheKeysOneZeroMarkThenDigitsThenSaveStoreNothingAndTheMessageNamesTheCount) {
    const std::wstring stock = Q(L"select n_stock || '/' || f_sumprice from tstuff where s_name='双胶纸70g'");
    const long long movements = db.Count(L"tcost");
    for (const DecimalKey& way : DecimalKeys(GetParam())) {
        for (const char* digits : {"5", "0 0 0"}) {
            SCOPED_TRACE(testing::Message() << way.how << ", then " << digits);
            const std::string keys = "1 0 " + way.key + " " + digits;
            core::ResetFormSlot(core::SlotCostEditor);
            core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
            std::wstring shown, total, message, kept;
            std::string why;
            bool keyed = false;
            auto missed = Play([] { editor().ShowModal(); },
                               {{"a receipt of 1 0 mark and digits at 25, saved", Shown(editor()), [&] {
                                     CostFrm& f = editor();
                                     Type(*f.txtInName, L"双胶纸70g");
                                     Type(*f.txtInPrice, L"25");
                                     Type(*f.txtInCount, L"");
                                     keyed = PressXKeys(f.txtInCount->EditHwnd(), keys, &why);
                                     shown = f.txtInCount->Text();
                                     total = f.txtInSumPrice->Text();
                                     Press(*f.MacButton1);
                                 }},
                                AnswerMsgBox(&message, true),
                                {"what was typed stays; leave", Shown(editor()), [&] {
                                     kept = editor().txtInCount->Text();
                                     Press(*editor().MacButton2);
                                 }}});
            ASSERT_TRUE(keyed) << why;
            EXPECT_TRUE(missed.empty());
            EXPECT_EQ(shown, L"10" + std::wstring(1, Mark()) + (digits[1] ? L"000" : L"5"));
            EXPECT_EQ(total, L"0");  // never 105 x 25, nor 10 x 25
            EXPECT_EQ(message, L"数量须为整数, 未保存.");
            EXPECT_EQ(kept, shown);
            EXPECT_EQ(db.Count(L"tcost"), movements);
            EXPECT_EQ(Q(L"select n_stock || '/' || f_sumprice from tstuff where s_name='双胶纸70g'"), stock);
        }
    }
}

// The issue page's amount is the one its save stores: it follows the count as
// typed, to 0 for a count the save refuses and for an emptied box, so the
// material's value never moves without its stock.
TEST_P(MovementCountTest, TheIssueAmountFollowsTheCountAndAnEmptiedCountStoresNoAmount) {
    db::Execute(db.conn(), L"update tstuff set n_stock=30, f_sumprice=60, f_price=2 where s_name='双胶纸70g'");
    auto& picker = Instance<dialogs::AskSeleBoxFrm>();
    core::ResetFormSlot(core::SlotCostEditor);
    core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
    std::wstring price, withFraction, forTen, emptied, message;
    std::string why;
    bool keyed = true;
    auto keys = [&](const std::string& k) { keyed = keyed && PressXKeys(editor().txtOutCount->EditHwnd(), k, &why); };
    auto missed = Play([] { editor().ShowModal(); },
                       {{"the issue page, then the material picker", Shown(editor()), [&] {
                             editor().TavrinFrmTab1.ActiveTab(1);
                             Press(*editor().TavrinButton1);
                         }},
                        {"the only material, picked", Shown(picker), [&] {
                             dialogs::testing::ClickAt(picker.TavrinListView1->ControlWindow(),
                                                       dialogs::testing::PickerRow(*picker.TavrinListView1, 0));
                             Press(*picker.BtnEnter);
                         }},
                        {"a count with a fraction, then 10, then BackSpace to empty, and save",
                         [&] { return !picker.Loaded() && editor().Loaded(); },
                         [&] {
                             CostFrm& f = editor();
                             price = f.capPrice->Caption();
                             keys("1 0 " + DecimalKeys(GetParam())[0].key + " 5");
                             withFraction = f.capSumPrice->Caption();
                             Type(*f.txtOutCount, L"");
                             keys("1 0");
                             forTen = f.capSumPrice->Caption();
                             keys("BackSpace BackSpace");
                             emptied = f.txtOutCount->Text() + L"|" + f.capSumPrice->Caption();
                             Press(*f.MacButton1);
                         }}});
    ASSERT_TRUE(keyed) << why;
    EXPECT_TRUE(missed.empty());
    EXPECT_EQ(price, L"2");
    EXPECT_EQ(withFraction, L"0");
    EXPECT_EQ(forTen, L"20");
    EXPECT_EQ(emptied, L"|0");
    EXPECT_EQ(Q(L"select n_type || '|' || n_count || '|' || f_sumprice from tcost order by id1 desc limit 1"),
              L"0|0|0.0");
    EXPECT_EQ(Q(L"select n_stock || '/' || f_sumprice || '/' || f_price from tstuff where s_name='双胶纸70g'"),
              L"30/60.0/2.0");
}

// An input method in full-width mode types "１０" into a count: the box shows
// and the save stores the plain 10, without a beep. The characters reach the
// box as the system hands on an input method's finished composition, and as
// plain character messages.
TEST_P(MovementCountTest, FullWidthDigitsTypedIntoTheCountAreStoredAsTheCount) {
    RefusalBeeps beeps;
    const struct {
        const char* how;
        std::function<bool(HWND, std::string*)> type;
    } ways[] = {
        {"the input method's finished composition",
         [](HWND box, std::string* why) {
             if (ComposeText(box, L"１０")) return true;
             *why = "the box has no input context";
             return false;
         }},
        {"the characters the input method hands the box",
         [](HWND box, std::string*) {
             TypeText(box, L"１０");
             return true;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        core::ResetFormSlot(core::SlotCostEditor);
        core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
        std::wstring count, total;
        std::string why;
        bool keyed = false;
        auto missed = Play([] { editor().ShowModal(); }, {{"a receipt of １０ at 2, saved", Shown(editor()), [&] {
                                                               CostFrm& f = editor();
                                                               Type(*f.txtInName, L"双胶纸70g");
                                                               Type(*f.txtInPrice, L"2");
                                                               Type(*f.txtInCount, L"");
                                                               keyed = way.type(f.txtInCount->EditHwnd(), &why);
                                                               count = f.txtInCount->Text();
                                                               total = f.txtInSumPrice->Text();
                                                               Press(*f.MacButton1);
                                                           }}});
        ASSERT_TRUE(keyed) << why;
        EXPECT_TRUE(missed.empty());
        EXPECT_EQ(count, L"10");
        EXPECT_EQ(total, L"20");
        EXPECT_EQ(LastReceipt(), L"2.0|10|20.0");
        EXPECT_EQ(beeps.count(), 0);
    }
}

// A movement's date typed with keys under each region, through the movement
// list and its editor. The date boxes take digits only and put the dashes in
// after the year and the month themselves: "/" is refused, "-" is taken only
// where the box puts it, so the keys of a one-digit month or day give a text
// that is no date. Such a text is refused at the save naming the box, with
// nothing stored and no stock moved; what is stored is a real date, and a
// dated search of the year finds every movement saved.
class MovementDateTest : public MovementLocaleTest {
protected:
    void SetUp() override {
        MovementLocaleTest::SetUp();
        if (HasFatalFailure()) return;
        host.Embed(page());
    }
    void TearDown() override {
        MovementLocaleTest::TearDown();
        page().Unload();
        host.Unload();
    }
    static stock::CostMsFrm& page() { return Instance<stock::CostMsFrm>(); }
    std::wstring Stock() { return Q(L"select n_stock from tstuff where s_name='双胶纸70g'"); }
    PageHost host;
};

TEST_P(MovementDateTest, ATypedDateIsStoredAsARealDateOrRefusedNamingTheBox) {
    const struct {
        bool issue;
        const char* keys;
        const wchar_t* shown;
        int beeps;
        const wchar_t* box;  // the box the refusal names; null: stored as shown
    } cases[] = {
        {false, "2 0 2 4 slash 5 slash 9", L"2024-59", 2, L"进货时间"},
        {false, "2 0 2 4 minus 5 minus 9", L"2024-59", 1, L"进货时间"},
        {false, "2 0 2 4 1 9 3 9", L"2024-19-39", 0, L"进货时间"},
        {false, "2 0 2 4 0 2 3 0", L"2024-02-30", 0, L"进货时间"},
        {false, "2 0 2 4 0 5 0 9", L"2024-05-09", 0, nullptr},
        {false, "2 0 2 4 minus 0 5 minus 0 9", L"2024-05-09", 0, nullptr},
        {true, "2 0 2 4 slash 5 slash 9", L"2024-59", 2, L"支出时间"},
        {true, "2 0 2 4 0 6 3 0", L"2024-06-30", 0, nullptr},
    };
    const long long before = db.Count(L"tcost");
    const std::wstring lastId = Q(L"select ifnull(max(id1), 0) from tcost");
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.issue ? "issue" : "receipt") << " keys " << c.keys);
        RefusalBeeps beeps;
        std::wstring shown, message, kept;
        std::string why;
        bool keyed = false;
        std::vector<Step> steps = {{"a movement of 3 at 2 with the date keyed, saved", Shown(editor()), [&] {
                                        CostFrm& f = editor();
                                        if (c.issue) f.TavrinFrmTab1.ActiveTab(1);
                                        Type(*f.txtInName, L"双胶纸70g");
                                        Type(*(c.issue ? f.txtOutCount : f.txtInCount), L"3");
                                        if (!c.issue) Type(*f.txtInPrice, L"2");
                                        controls::TavrinText& date = *(c.issue ? f.txtOutDate : f.txtInDate);
                                        Type(date, L"");
                                        keyed = PressXKeys(date.EditHwnd(), c.keys, &why);
                                        shown = date.Text();
                                        Press(*f.MacButton1);
                                    }}};
        if (c.box) {
            steps.push_back(AnswerMsgBox(&message, true));
            steps.push_back({"what was typed stays; leave", Shown(editor()), [&] {
                                 kept = (c.issue ? editor().txtOutDate : editor().txtInDate)->Text();
                                 Press(*editor().MacButton2);
                             }});
        }
        const long long saved = db.Count(L"tcost");
        const std::wstring stock = Stock();
        auto missed = Play([] { Press(*page().Button(L"TavrinButton1")); }, std::move(steps));
        ASSERT_TRUE(keyed) << why;
        EXPECT_TRUE(missed.empty());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(beeps.count(), c.beeps);
        if (c.box) {
            EXPECT_EQ(message, L"「" + std::wstring(c.box) + L"」不是有效的日期 (年-月-日, 如 2024-05-09), 未保存.");
            EXPECT_EQ(kept, c.shown);
            EXPECT_EQ(db.Count(L"tcost"), saved);
            EXPECT_EQ(Stock(), stock);
        } else {
            ++stored;
            EXPECT_EQ(Q(L"select s_date from tcost order by id1 desc limit 1"), c.shown);
        }
    }
    EXPECT_EQ(db.Count(L"tcost"), before + stored);
    // Two receipts and an issue of 3 each.
    EXPECT_EQ(Stock(), L"3");

    // The dated search of the year lists every movement saved.
    Type(*page().StartDate, L"2024-01-01");
    Type(*page().EndDate, L"2024-12-31");
    Press(*page().Button(L"TavrinButton3"));
    std::vector<std::wstring> found;
    for (long r = 0; r < page().TavrinListA1->RowCount(); ++r) found.push_back(page().TavrinListA1->CellText(r, 10));
    const std::vector<std::wstring> saved =
        controls::Split(Q(L"select group_concat(id1) from (select id1 from tcost where id1>? order by id1)",
                          {std::stoll(lastId)}),
                        L',');
    EXPECT_EQ(saved.size(), static_cast<size_t>(stored));
    for (const std::wstring& id : saved)
        EXPECT_EQ(std::count(found.begin(), found.end(), id), 1) << "movement " << ToUtf8(id) << " not found once";
}

INSTANTIATE_TEST_SUITE_P(Regions, MovementDateTest,
                         ::testing::Values(kDecimalComma, kDecimalCommaBlankGroup, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

INSTANTIATE_TEST_SUITE_P(Regions, MovementCountTest,
                         ::testing::Values(kDecimalComma, kDecimalCommaBlankGroup, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

}  // namespace
