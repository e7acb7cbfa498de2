// The movement editor's receipt page under either regional format: a decimal
// comma with "." grouping, and a decimal point with "," grouping. The key of
// the region's decimal mark and the keypad's decimal key type the point of
// the one number format the ledger stores, so a price of two and a half is
// stored as 2.5 and the material's average follows it; a refused key beeps.
// The user's format is set for this process's run only (its CTest entry runs
// alone, since the setting is the test prefix's).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/FormSlots.h"
#include "core/testing/WindowTesting.h"
#include "stock/movements/CostFrm.h"
#include "stock/tests/StockTesting.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using controls::Instance;
using tavrin::win::ToUtf8;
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
    // A comma in the price is the point only where it is the region's mark. (A
    // count keeps a mark as typed: MovementCountTest.)
    ASSERT_TRUE(Receive([](HWND p) { TypeText(p, L"3,5"); }, L"4", &price, &total).empty());
    const bool comma = Mark() == L',';
    EXPECT_EQ(price, comma ? L"3.5" : L"35");
    EXPECT_EQ(beeps.count(), comma ? 0 : 1);
    EXPECT_EQ(LastReceipt(), comma ? L"3.5|4|14.0" : L"35.0|4|140.0");
}

INSTANTIATE_TEST_SUITE_P(Regions, MovementLocaleTest, ::testing::Values(kDecimalComma, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

// A receipt's count typed with a fraction, under each kind of region: the
// count box keeps what was typed, the amount follows no other number, and the
// save is refused naming the count, with nothing stored and no stock moved.
class MovementCountTest : public MovementLocaleTest {};

TEST_P(MovementCountTest, TheKeysOneZeroMarkFiveThenSaveStoreNothingAndTheMessageNamesTheCount) {
    const std::wstring stock = Q(L"select n_stock || '/' || f_sumprice from tstuff where s_name='双胶纸70g'");
    const long long movements = db.Count(L"tcost");
    for (const DecimalKey& way : DecimalKeys(GetParam())) {
        SCOPED_TRACE(way.how);
        core::ResetFormSlot(core::SlotCostEditor);
        core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
        std::wstring shown, total, message, kept;
        std::string why;
        bool keyed = false;
        auto missed = Play([] { editor().ShowModal(); },
                           {{"a receipt of 1 0 mark 5 at 25, saved", Shown(editor()), [&] {
                                 CostFrm& f = editor();
                                 Type(*f.txtInName, L"双胶纸70g");
                                 Type(*f.txtInPrice, L"25");
                                 Type(*f.txtInCount, L"");
                                 keyed = PressXKeys(f.txtInCount->EditHwnd(), "1 0 " + way.key + " 5", &why);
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
        EXPECT_EQ(shown, L"10" + std::wstring(1, Mark()) + L"5");
        EXPECT_EQ(total, L"0");  // never 105 x 25
        EXPECT_EQ(message, L"数量须为整数, 未保存.");
        EXPECT_EQ(kept, shown);
        EXPECT_EQ(db.Count(L"tcost"), movements);
        EXPECT_EQ(Q(L"select n_stock || '/' || f_sumprice from tstuff where s_name='双胶纸70g'"), stock);
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, MovementCountTest,
                         ::testing::Values(kDecimalComma, kDecimalCommaBlankGroup, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

}  // namespace
