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
    // A count takes no point; a comma in the price is the point only where it is the region's mark.
    ASSERT_TRUE(Receive([](HWND p) { TypeText(p, L"3,5"); }, std::wstring(L"4") + Mark(), &price, &total).empty());
    const bool comma = Mark() == L',';
    EXPECT_EQ(price, comma ? L"3.5" : L"35");
    EXPECT_EQ(beeps.count(), comma ? 1 : 2);
    EXPECT_EQ(LastReceipt(), comma ? L"3.5|4|14.0" : L"35.0|4|140.0");
}

INSTANTIATE_TEST_SUITE_P(Regions, MovementLocaleTest, ::testing::Values(kDecimalComma, kDecimalPoint),
                         [](const auto& info) { return RegionName(info.param); });

}  // namespace
