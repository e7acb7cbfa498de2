// The order editor under a regional format whose decimal mark is "," and
// whose group mark is ".": what the boxes show, take and save is one number
// format, so amounts come back exactly as stored and are stored as typed. The
// user's format is set for this process's run only (its CTest entry runs
// alone, since the setting is the test prefix's).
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
using orders::BillFrm;
using tavrin::win::ToUtf8;

std::wstring LocaleText(LCTYPE type) {
    wchar_t buf[16] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 16);
    return buf;
}

// The user's decimal and group marks for the lifetime of the object.
class UserNumberMarks {
public:
    UserNumberMarks(const wchar_t* decimal, const wchar_t* group)
        : decimal_(LocaleText(LOCALE_SDECIMAL)), group_(LocaleText(LOCALE_STHOUSAND)) {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal);
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, group);
    }
    ~UserNumberMarks() {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, group_.c_str());
    }

private:
    std::wstring decimal_, group_;
};

class BillLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << ToUtf8(db.error());
        stock::RegisterCustomerForms();
        orders::RegisterOrderForms();
        jia = db.AddCustomer(L"华印包装", L"张三", L"010-62345678");
        // The setting holds: the editor runs under a decimal comma.
        ASSERT_EQ(LocaleText(LOCALE_SDECIMAL), L",");
        ASSERT_EQ(LocaleText(LOCALE_STHOUSAND), L".");
    }
    void TearDown() override {
        if (editor().Loaded()) editor().Unload();
    }
    static BillFrm& editor() { return Instance<BillFrm>(); }
    std::wstring Q(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    std::vector<std::string> Open(int mode, std::vector<Step> steps, long long id = -1) {
        core::ResetFormSlot(core::SlotBillEditor);
        core::FormSlots()[core::SlotBillEditor].Mode = mode;
        core::FormSlots()[core::SlotBillEditor].RecordId = static_cast<int32_t>(id);
        return Play([] { editor().ShowModal(); }, std::move(steps));
    }

    UserNumberMarks marks{L",", L"."};
    DbCopy db;
    long long jia = 0;
};

constexpr const wchar_t* kAmounts = L"f_price || '|' || n_count || '|' || f_sumprice || '|' || f_precash || '|' || "
                                    L"f_pay || '|' || f_recepay";

TEST_F(BillLocaleTest, AnOrderRoundTripsEveryAmountAsStored) {
    orders::BillValues v;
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
    ASSERT_TRUE(orders::SaveNewBill(db.conn(), v, L"admin").ok());
    const long long id = std::stoll(Q(L"select id1 from tbill"));
    const std::wstring totals = orders::testing::CustomerTotals(db, jia);
    ASSERT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill"), L"12.5|2|25.0|2.25|0.5|22.25");
    std::wstring price, total;
    auto missed = Open(1, {{"change the memo only and save", Shown(editor()), [&] {
        price = editor().txtPrice->Text();
        total = editor().txtSumPrice->Text();
        Type(*editor().txtBillMemo, L"改了备注");
        Press(*editor().MacButton1);
    }}}, id);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(price, L"12.5");
    EXPECT_EQ(total, L"25");
    EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" || '|' || s_memo from tbill"),
              L"12.5|2|25.0|2.25|0.5|22.25|改了备注");
    EXPECT_EQ(orders::testing::CustomerTotals(db, jia), totals);
}

TEST_F(BillLocaleTest, TypedAmountsAreStoredAsTyped) {
    std::wstring total;
    auto missed = Open(0, {{"type 12.5 x 2 and save", Shown(editor()), [&] {
        BillFrm& f = editor();
        Type(*f.txtName, L"名片");
        Type(*f.txtCorpName, L"华印包装");
        Type(*f.txtPrice, L"12.5");
        Type(*f.txtCount, L"2");
        Type(*f.txtPrePay, L"0.75");
        total = f.txtSumPrice->Text();
        Press(*f.MacButton1);
    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(total, L"25");
    EXPECT_EQ(Q(L"select " + std::wstring(kAmounts) + L" from tbill"), L"12.5|2|25.0|0.75|0.0|24.25");
    EXPECT_EQ(orders::testing::CustomerTotals(db, jia), L"3/1/1225.5/24.25");
}

}  // namespace
