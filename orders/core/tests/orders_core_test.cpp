// The order arithmetic, the save plan, the customer shares, the order number
// and the work ticket's cells, without a window or a database.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orders/core/Amounts.h"
#include "orders/core/SavePlan.h"
#include "orders/core/WorkTicket.h"

namespace {

using namespace tavrin::orders;
using tavrin::sql::BoundValue;

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

struct AmountCase {
    const wchar_t *price, *count, *deposit, *paid;
    const wchar_t *sum, *receivable;
};

TEST(RecalcAmounts, TotalAndReceivableAsGeneralDecimalText) {
    const AmountCase cases[] = {
        {L"1.5", L"3", L"0", L"0", L"4.5", L"4.5"},
        {L"5", L"2", L"0", L"0", L"10", L"10"},
        {L"10.25", L"2", L"5.5", L"1", L"20.5", L"14"},
        // A count that is empty or not a number counts as 0.
        {L"10.25", L"", L"5.5", L"1", L"0", L"-6.5"},
        {L"10.25", L"abc", L"5.5", L"1", L"0", L"-6.5"},
        // A count the save would refuse counts 0: no total for a rounded count.
        {L"10", L"2.5", L"0", L"0", L"0", L"0"},
        {L"10", L"3.5", L"0", L"0", L"0", L"0"},
        // A print run past 32,767 is ordinary; past 32 bits the count reads 0.
        {L"0.35", L"40000", L"0", L"0", L"14000", L"14000"},
        {L"2", L"3000000000", L"1", L"0", L"0", L"-1"},
        {L" 2 ", L" 1e3 ", L"", L"x", L"2000", L"2000"},
        {L"0.1", L"3", L"0", L"0", L"0.3", L"0.3"},
        {L"2", L"-3", L"0", L"0", L"-6", L"-6"},
        // At most 15 significant digits, then the exponent form.
        {L"123456789012.34", L"1000", L"0", L"0", L"123456789012340", L"123456789012340"},
        {L"123456789012.34", L"10000", L"0", L"0", L"1.2345678901234E+15", L"1.2345678901234E+15"},
        // Derived money is in cents: no binary tails, no fractions of a cent.
        {L"0.333333333333333333", L"1", L"0", L"0", L"0.33", L"0.33"},
        {L"0.1", L"1", L"0.3", L"-0.2", L"0.1", L"0"},
        {L"1.005", L"1", L"0", L"0", L"1", L"1"},
        {L"0.125", L"3", L"0.25", L"0", L"0.38", L"0.13"},
    };
    for (const AmountCase& c : cases) {
        Amounts a = RecalcAmounts(c.price, c.count, c.deposit, c.paid);
        EXPECT_EQ(a.sumText, c.sum) << Narrow(c.price) << " x " << Narrow(c.count);
        EXPECT_EQ(a.receivableText, c.receivable) << Narrow(c.price) << " x " << Narrow(c.count);
    }
    EXPECT_EQ(GeneralNumberText(-0.0), L"0");
    EXPECT_EQ(GeneralNumberText(0.00001), L"1E-05");
    EXPECT_EQ(GeneralNumberText(12.5, L','), L"12,5");
}

BillValues FilledOrder() {
    BillValues v;
    v.header.billNo = L"27";
    v.header.corp = L"华印包装";
    v.header.name = L"宣传单, 双面";
    v.header.price = L"0.35";
    v.header.count = L"40000";
    v.header.sumPrice = L"14000";
    v.header.prePay = L"2000";
    v.header.pay = L"";
    v.header.recePay = L"12000";
    v.header.billDate = L"2010-5-3";
    v.header.outDate = L"2010-05-08";
    v.header.condition = L"";
    v.header.memo = L"加急,周五前";
    v.bind.counters[0] = L"2";
    v.bind.counters[5] = L"40000";
    v.bind.counters[17] = L"";
    v.bind.memo = L"骑马钉, 两颗";
    v.product = {L" A4 ", L"3", L"", L"39800", L"成品, 装箱"};
    v.cuts = {{L"铜版纸", L"787×1092", L"500", L"20", L"拼版, 四开", L"11"},
              {L"", L"787×1092", L"9", L"1", L"no kind: dropped", L"12"},
              {L"双胶纸", L"", L"", L""}};
    v.prints = {{L"2", L"铜版纸", L"四色", L"3000", L"40000", L"正反", L"21"}, {L"1", L"", L"红色", L"1", L"1", L""}};
    return v;
}

std::map<std::wstring, BoundValue> ByColumn(const RowValues& row) {
    std::map<std::wstring, BoundValue> m;
    for (const ColumnValue& c : row) m[std::wstring(c.column)] = c.value;
    return m;
}

TEST(PlanSave, KeepsExactlyTheRowsThatCarryTheirKeyField) {
    const SavePlan p = PlanSave(FilledOrder());
    ASSERT_EQ(p.refusal, L"");

    // The order row: texts as typed (dates padded), amounts read as the boxes hold them (empty as 0), counts read whole.
    std::vector<std::wstring> columns;
    for (const ColumnValue& c : p.header) columns.emplace_back(c.column);
    EXPECT_EQ(columns, (std::vector<std::wstring>{L"s_corp", L"s_cargoname", L"f_price", L"n_count", L"f_sumprice",
                                                  L"f_precash", L"f_pay", L"f_recepay", L"s_billtime", L"s_outtime",
                                                  L"n_ynfinish", L"s_condition", L"s_memo"}));
    auto h = ByColumn(p.header);
    EXPECT_EQ(h[L"s_cargoname"], BoundValue::Text(L"宣传单, 双面"));
    EXPECT_EQ(h[L"n_count"], BoundValue::Integer(40000));
    EXPECT_EQ(h[L"f_price"], BoundValue::Real(0.35));
    EXPECT_EQ(h[L"f_pay"], BoundValue::Real(0));
    EXPECT_EQ(h[L"s_billtime"], BoundValue::Text(L"2010-05-03"));
    EXPECT_EQ(h[L"n_ynfinish"], BoundValue::Integer(0));
    EXPECT_EQ(h[L"s_memo"], BoundValue::Text(L"加急,周五前"));
    EXPECT_EQ(p.share, (Share{true, 14000, 12000}));

    ASSERT_TRUE(p.bind.has_value());
    ASSERT_EQ(p.bind->size(), kBindCounterCount + 1);
    EXPECT_EQ((*p.bind)[0], (ColumnValue{L"n_zhuang", BoundValue::Integer(2)}));
    EXPECT_EQ((*p.bind)[5], (ColumnValue{L"n_dangandai", BoundValue::Integer(40000)}));
    EXPECT_EQ((*p.bind)[17], (ColumnValue{L"n_fumo", BoundValue::Integer(0)}));
    EXPECT_EQ((*p.bind)[18], (ColumnValue{L"s_memo", BoundValue::Text(L"骑马钉, 两颗")}));

    ASSERT_TRUE(p.product.has_value());
    auto pr = ByColumn(*p.product);
    EXPECT_EQ(pr[L"s_size"], BoundValue::Text(L"A4"));
    EXPECT_EQ(pr[L"n_workcount"], BoundValue::Integer(0));
    EXPECT_EQ(pr[L"n_count"], BoundValue::Integer(39800));
    EXPECT_EQ(pr[L"s_memo"], BoundValue::Text(L"成品, 装箱"));

    // Grid rows without their paper are dropped; kept rows store empty counts as 0.
    ASSERT_EQ(p.cuts.size(), 2u);
    EXPECT_EQ(ByColumn(p.cuts[0])[L"s_memo"], BoundValue::Text(L"拼版, 四开"));
    EXPECT_EQ(ByColumn(p.cuts[0])[L"n_addcount"], BoundValue::Integer(20));
    EXPECT_EQ(ByColumn(p.cuts[1])[L"s_kinds"], BoundValue::Text(L"双胶纸"));
    EXPECT_EQ(ByColumn(p.cuts[1])[L"n_count"], BoundValue::Integer(0));
    EXPECT_EQ(ByColumn(p.cuts[1])[L"s_memo"], BoundValue::Text(L""));
    ASSERT_EQ(p.prints.size(), 1u);
    EXPECT_EQ(ByColumn(p.prints[0])[L"n_unit"], BoundValue::Integer(2));
    EXPECT_EQ(ByColumn(p.prints[0])[L"s_color"], BoundValue::Text(L"四色"));
    EXPECT_EQ(ByColumn(p.prints[0])[L"n_count"], BoundValue::Integer(40000));
}

TEST(PlanSave, EmptyKeysWriteNoChildRowsAndBlanksOnlySizeIsKeptEmpty) {
    BillValues v = FilledOrder();
    v.bind.counters[0].clear();  // other counters and the memo stay filled
    v.product.size = L"";
    v.cuts = {{L"", L"a", L"1"}};
    v.prints.clear();
    v.header.settled = true;
    SavePlan p = PlanSave(v);
    EXPECT_FALSE(p.bind.has_value());
    EXPECT_FALSE(p.product.has_value());
    EXPECT_TRUE(p.cuts.empty());
    EXPECT_TRUE(p.prints.empty());
    EXPECT_FALSE(p.share.unsettled);
    EXPECT_EQ(ByColumn(p.header)[L"n_ynfinish"], BoundValue::Integer(1));

    v.product.size = L"   ";
    p = PlanSave(v);
    ASSERT_TRUE(p.product.has_value());
    EXPECT_EQ(ByColumn(*p.product)[L"s_size"], BoundValue::Text(L""));
}

TEST(PlanSave, ACountBeyond32BitsRefusesTheWholeSaveAndNamesIt) {
    struct Case {
        void (*spoil)(BillValues&);
        const wchar_t* named;
    } cases[] = {
        {[](BillValues& v) { v.header.count = L"2147483648"; }, L"「Ω数量」"},
        {[](BillValues& v) { v.bind.counters[3] = L"-3000000000"; }, L"装订「数」"},
        {[](BillValues& v) { v.product.dao = L"9e12"; }, L"成品「刀数」"},
        {[](BillValues& v) { v.cuts[2][2] = L"5000000000"; }, L"裁纸第 3 行「数量(大张)」"},
        {[](BillValues& v) { v.prints[0][0] = L"99999999999"; }, L"印刷第 1 行「联」"},
    };
    for (const Case& c : cases) {
        BillValues v = FilledOrder();
        c.spoil(v);
        const std::wstring refusal = PlanSave(v).refusal;
        EXPECT_NE(refusal.find(c.named), std::wstring::npos) << Narrow(refusal);
        EXPECT_NE(refusal.find(L"未保存"), std::wstring::npos);
    }
    // Values in rows that are not stored cannot stop a save.
    BillValues v = FilledOrder();
    v.cuts[1][2] = L"5000000000";  // the row without a paper kind
    v.bind.counters[0].clear();
    v.bind.counters[1] = L"5000000000";
    EXPECT_EQ(PlanSave(v).refusal, L"");
}

TEST(PlanSave, AnAmountBeyondTheExactCentsRefusesTheWholeSaveAndNamesItsBox) {
    struct Case {
        std::wstring BillHeader::*box;
        const wchar_t* text;
        const wchar_t* named;  // empty: stored
    } cases[] = {
        {&BillHeader::price, L"999999999999.99", L""},
        {&BillHeader::price, L"1000000000000", L"「￥单价」"},
        // 9999999.99 x 2147483647, as the total box shows it.
        {&BillHeader::sumPrice, L"2.14748364485252E+16", L"「∑￥总价」"},
        {&BillHeader::sumPrice, L"-999999999999.99", L""},
        {&BillHeader::prePay, L"-1000000000000.5", L"「￥订金」"},
        {&BillHeader::pay, L"10000000000000", L"「￥付款」"},
        {&BillHeader::recePay, L"1000000000000", L"「￥应收款」"},
    };
    for (const Case& c : cases) {
        BillValues v = FilledOrder();
        v.header.pay = L"0";
        v.header.*c.box = c.text;
        const std::wstring refusal = PlanSave(v).refusal;
        if (*c.named == 0) {
            EXPECT_EQ(refusal, L"") << Narrow(c.text);
        } else {
            EXPECT_EQ(refusal, std::wstring(c.named) + L"超出范围 (-999999999999.99 至 999999999999.99), 订单未保存.")
                << Narrow(c.text);
        }
    }
}

TEST(PlanSave, TheCustomerNameIsStoredWithoutTheBlanksTypedAroundIt) {
    const struct {
        const wchar_t *typed, *stored;
    } cases[] = {
        {L"丙公司C ", L"丙公司C"},
        {L"\u3000\t丙公司C\u3000", L"丙公司C"},
        {L"丙 公司C", L"丙 公司C"},
        {L"丙公司C", L"丙公司C"},
    };
    for (const auto& c : cases) {
        BillValues v = FilledOrder();
        v.header.corp = c.typed;
        EXPECT_EQ(ByColumn(PlanSave(v).header)[L"s_corp"], BoundValue::Text(c.stored)) << Narrow(c.typed);
    }
}

TEST(PlanSave, ACountThatIsNotWholeRefusesTheWholeSaveAndNamesIt) {
    struct Case {
        void (*spoil)(BillValues&);
        const wchar_t* named;
    } cases[] = {
        {[](BillValues& v) { v.cuts[0][2] = L"10.5"; }, L"裁纸第 1 行「数量(大张)」"},
        {[](BillValues& v) { v.cuts[2][3] = L"0.5"; }, L"裁纸第 3 行「加放(张)」"},
        // Ten and a half, typed with a decimal comma.
        {[](BillValues& v) { v.prints[0][4] = L"10,5"; }, L"印刷第 1 行「数量(转)」"},
        {[](BillValues& v) { v.prints[0][0] = L"1e-1"; }, L"印刷第 1 行「联」"},
        {[](BillValues& v) { v.header.count = L"2.5"; }, L"「Ω数量」"},
        {[](BillValues& v) { v.bind.counters[5] = L"3.25"; }, L"装订「档案袋」"},
        {[](BillValues& v) { v.product.count = L"39800.5"; }, L"成品「成品数量」"},
        // A decimal mark refuses a count whatever follows it: no zeros make it whole.
        {[](BillValues& v) { v.cuts[0][2] = L"10.0"; }, L"裁纸第 1 行「数量(大张)」"},
        {[](BillValues& v) { v.cuts[0][2] = L"10."; }, L"裁纸第 1 行「数量(大张)」"},
        {[](BillValues& v) { v.prints[0][0] = L"10.5.5"; }, L"印刷第 1 行「联」"},
    };
    for (const Case& c : cases) {
        BillValues v = FilledOrder();
        c.spoil(v);
        const SavePlan p = PlanSave(v);
        EXPECT_EQ(p.refusal, std::wstring(c.named) + L"须为整数, 订单未保存.") << Narrow(p.refusal);
    }
    // Whole numbers grouped by thousands are whole.
    BillValues v = FilledOrder();
    v.cuts[0][2] = L"1,000";
    v.prints[0][4] = L"40,000";
    const SavePlan p = PlanSave(v);
    EXPECT_EQ(p.refusal, L"");
    ASSERT_EQ(p.cuts.size(), 2u);
    EXPECT_EQ(ByColumn(p.cuts[0])[L"n_count"], BoundValue::Integer(1000));
    EXPECT_EQ(ByColumn(p.prints[0])[L"n_count"], BoundValue::Integer(40000));
    // A fraction in a cell that is no count, or in a row that is not stored, stops nothing.
    v.cuts[1][2] = L"10.5";    // the row without a paper kind
    v.prints[0][3] = L"10.5";  // 码(线) is stored as typed
    EXPECT_EQ(PlanSave(v).refusal, L"");
}

// Both date boxes take any text: a real date typed with "-", "/" or as eight
// digits is stored padded, an empty box as the empty text, and any other text
// refuses the whole save naming its box, for it would never be found by a
// date range.
TEST(PlanSave, ADateThatIsNoRealDateRefusesTheWholeSaveAndNamesItsBox) {
    const struct {
        const wchar_t *billDate, *outDate;
        const wchar_t* refusal;  // null: stored as the next two
        const wchar_t *storedBill, *storedOut;
    } cases[] = {
        {L"2024/5/9", L"20240509", nullptr, L"2024-05-09", L"2024-05-09"},
        {L"2024-02-29", L"", nullptr, L"2024-02-29", L""},
        {L" ", L"2024-12-31", nullptr, L"", L"2024-12-31"},
        {L"2024-59", L"2024-05-09", L"「下单日期」"},
        {L"2024-05-09", L"2024-19-39", L"「付货日期」"},
        {L"2024-02-30", L"2024-05-09", L"「下单日期」"},
        {L"2024-05-09", L"下周五", L"「付货日期」"},
        {L"2024-5", L"2024-05-09", L"「下单日期」"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dates #" << (&c - cases));
        BillValues v = FilledOrder();
        v.header.billDate = c.billDate;
        v.header.outDate = c.outDate;
        const SavePlan p = PlanSave(v);
        if (c.refusal) {
            EXPECT_EQ(p.refusal, std::wstring(c.refusal) + L"不是有效的日期 (年-月-日, 如 2024-05-09), 订单未保存.")
                << Narrow(p.refusal);
            continue;
        }
        EXPECT_EQ(p.refusal, L"") << Narrow(p.refusal);
        auto h = ByColumn(p.header);
        EXPECT_EQ(h[L"s_billtime"], BoundValue::Text(c.storedBill));
        EXPECT_EQ(h[L"s_outtime"], BoundValue::Text(c.storedOut));
    }
}

// An amount a clerk types that is no number as the box holds it refuses the
// save naming the box: never stored as 0, nor "1,5" as 15.
TEST(PlanSave, ATypedAmountThatIsNoNumberRefusesTheWholeSaveAndNamesItsBox) {
    const NumberFormat point{L'.', L','}, comma{L',', L'.'};
    const struct {
        void (*spoil)(BillValues&);
        const NumberFormat& region;
        const wchar_t* refusal;  // empty: saved
        double price, deposit, paid;
    } cases[] = {
        {[](BillValues& v) { v.header.price = L"1,5"; }, point, L"「￥单价」不是有效的数字, 订单未保存."},
        {[](BillValues& v) { v.header.price = L"1,5"; }, comma, L"「￥单价」不是有效的数字, 订单未保存."},
        {[](BillValues& v) { v.header.prePay = L"abc"; }, point, L"「￥订金」不是有效的数字, 订单未保存."},
        {[](BillValues& v) { v.header.pay = L"2.5.1"; }, point, L"「￥付款」不是有效的数字, 订单未保存."},
        {[](BillValues& v) { v.header.pay = L"1000000000000"; }, point,
         L"「￥付款」超出范围 (-999999999999.99 至 999999999999.99), 订单未保存."},
        {[](BillValues& v) { v.header.prePay = L"2,000"; }, point, L"", 0.35, 2000, 0},
        {[](BillValues& v) { v.header.price = L".35"; }, comma, L"", 0.35, 2000, 0},
        {[](BillValues& v) { v.header.pay = L" 12.5 "; }, comma, L"", 0.35, 2000, 12.5},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        BillValues v = FilledOrder();
        c.spoil(v);
        const SavePlan p = PlanSave(v, c.region);
        EXPECT_EQ(p.refusal, c.refusal);
        if (!p.refusal.empty()) continue;
        auto h = ByColumn(p.header);
        EXPECT_EQ(h[L"f_price"], BoundValue::Real(c.price));
        EXPECT_EQ(h[L"f_precash"], BoundValue::Real(c.deposit));
        EXPECT_EQ(h[L"f_pay"], BoundValue::Real(c.paid));
    }
}

TEST(PlanSave, ACountThatIsNoNumberRefusesTheWholeSaveAndNamesItNeverStoringZero) {
    struct Case {
        void (*spoil)(BillValues&);
        const wchar_t* named;
    } cases[] = {
        {[](BillValues& v) { v.bind.counters[17] = L"xyz"; }, L"装订「覆膜」"},
        {[](BillValues& v) { v.cuts[2][3] = L"abc"; }, L"裁纸第 3 行「加放(张)」"},
        {[](BillValues& v) { v.prints[0][4] = L"1 000"; }, L"印刷第 1 行「数量(转)」"},
        {[](BillValues& v) { v.header.count = L"4万"; }, L"「Ω数量」"},
        {[](BillValues& v) { v.product.dao = L"3刀"; }, L"成品「刀数」"},
    };
    for (const Case& c : cases) {
        BillValues v = FilledOrder();
        c.spoil(v);
        EXPECT_EQ(PlanSave(v).refusal, std::wstring(c.named) + L"不是有效的数字, 订单未保存.") << Narrow(c.named);
    }
    // Beyond 32 bits however it is written: a run of 309 digits, an exponent past any double.
    for (const std::wstring& beyond : {std::wstring(309, L'9'), std::wstring(L"1e400")}) {
        BillValues v = FilledOrder();
        v.prints[0][4] = beyond;
        EXPECT_EQ(PlanSave(v).refusal, L"印刷第 1 行「数量(转)」超出范围 (-2147483648 至 2147483647), 订单未保存.");
    }
    // An input method's full-width digits are the digits they show.
    BillValues v = FilledOrder();
    v.cuts[0][2] = L"５００";
    v.header.count = L"４０，０００";
    const SavePlan p = PlanSave(v);
    EXPECT_EQ(p.refusal, L"");
    EXPECT_EQ(ByColumn(p.cuts[0])[L"n_count"], BoundValue::Integer(500));
    EXPECT_EQ(ByColumn(p.header)[L"n_count"], BoundValue::Integer(40000));
}

// Grid counts follow the user's region, as the boxes do: a decimal comma is
// never read as a group mark, nor a group "." as a decimal point.
TEST(PlanSave, CountCellsAreReadWithTheRegionsMarks) {
    const NumberFormat point{L'.', L','}, commaDot{L',', L'.'}, commaBlank{L',', L' '};
    const struct {
        const NumberFormat* fmt;
        const wchar_t* cell;
        const wchar_t* refusal;  // null: stored as `stored`
        int64_t stored = 0;
    } cases[] = {
        {&point, L"1,234", nullptr, 1234},
        {&point, L"10,500", nullptr, 10500},
        {&commaDot, L"1,234", L"须为整数"},
        {&commaDot, L"10,500", L"须为整数"},
        {&commaDot, L"1.000", nullptr, 1000},
        {&commaDot, L"1.234", nullptr, 1234},
        {&commaBlank, L"1,234", L"须为整数"},
        {&commaBlank, L"10,500", L"须为整数"},
        {&commaBlank, L"1 000", nullptr, 1000},
        {&commaBlank, L"1.000", L"须为整数"},  // no group mark there, so a decimal mark
        {&commaDot, L"10,000", L"须为整数"},   // never ten
        {&point, L"10.000", L"须为整数"},
    };
    for (const auto& c : cases) {
        for (int grid = 0; grid < 2; ++grid) {
            SCOPED_TRACE(testing::Message() << Narrow(c.cell) << " decimal " << static_cast<char>(c.fmt->decimal)
                                            << " group '" << static_cast<char>(c.fmt->group) << "' grid " << grid);
            BillValues v = FilledOrder();
            (grid == 0 ? v.cuts[0][2] : v.prints[0][4]) = c.cell;
            const SavePlan p = PlanSave(v, *c.fmt);
            const wchar_t* place = grid == 0 ? L"裁纸第 1 行「数量(大张)」" : L"印刷第 1 行「数量(转)」";
            if (c.refusal) {
                EXPECT_EQ(p.refusal, std::wstring(place) + c.refusal + L", 订单未保存.");
            } else {
                EXPECT_EQ(p.refusal, L"");
                EXPECT_EQ(ByColumn(grid == 0 ? p.cuts[0] : p.prints[0])[L"n_count"], BoundValue::Integer(c.stored));
            }
        }
    }
    // Amounts stay as the boxes store them, "." the point, whatever the region.
    BillValues v = FilledOrder();
    EXPECT_EQ(ByColumn(PlanSave(v, commaDot).header)[L"f_price"], BoundValue::Real(0.35));
}

TEST(CustomerShares, NewEditAndDeleteMoveExactlyTheShares) {
    const CustomerTotals start{5, 2, 1000, 400};
    auto apply = [](CustomerTotals t, const CustomerChange& c) {
        auto r = ApplyChange(t, c, nullptr);
        EXPECT_TRUE(r.has_value());
        return r.value_or(CustomerTotals{});
    };

    auto added = ChangesForNew(L"甲", Share{true, 100, 60});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(apply(start, added[0]), (CustomerTotals{6, 3, 1100, 460}));

    // Same customer: one row, the stored share out and the edited one in. Settling
    // lowers the unsettled count; 100 -> 150 raises the sum by 50.
    auto same = ChangesForEdit(L"甲", Share{true, 100, 60}, L"甲", Share{false, 150, 20});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].steps.size(), 2u);
    EXPECT_EQ(apply(start, same[0]), (CustomerTotals{5, 1, 1050, 360}));
    // Unsettling again raises it.
    auto back = ChangesForEdit(L"甲", Share{false, 150, 20}, L"甲", Share{true, 150, 20});
    EXPECT_EQ(apply(start, back[0]), (CustomerTotals{5, 3, 1000, 400}));

    // Another customer: the old one loses the stored share, the new one gains the edited share.
    auto moved = ChangesForEdit(L"甲", Share{true, 100, 60}, L"乙", Share{false, 150, 20});
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].name, L"甲");
    EXPECT_EQ(apply(start, moved[0]), (CustomerTotals{4, 1, 900, 340}));
    EXPECT_EQ(moved[1].name, L"乙");
    EXPECT_EQ(apply(CustomerTotals{}, moved[1]), (CustomerTotals{1, 0, 150, 20}));

    // Two deleted orders of one customer and one of another; names are compared exactly.
    auto gone = ChangesForDelete({{L"甲", {true, 100, 60}}, {L"乙", {false, 7, 0}}, {L"甲", {false, 50, 5}},
                                  {L"甲 ", {true, 1, 1}}});
    ASSERT_EQ(gone.size(), 3u);
    EXPECT_EQ(apply(start, gone[0]), (CustomerTotals{3, 1, 850, 335}));
    EXPECT_EQ(gone[1].name, L"乙");
    EXPECT_EQ(gone[2].name, L"甲 ");

    // Sums are kept in cents: shares added and taken again leave exactly 0.
    CustomerTotals t{};
    for (double amount : {0.1, 0.2}) t = apply(t, ChangesForNew(L"甲", Share{true, amount, amount})[0]);
    t = apply(t, ChangesForDelete({{L"甲", {true, 0.1, 0.1}}, {L"甲", {true, 0.2, 0.2}}})[0]);
    EXPECT_EQ(t, (CustomerTotals{0, 0, 0, 0}));
    EXPECT_EQ(apply(CustomerTotals{}, ChangesForNew(L"甲", Share{false, 0.335, 1.0 / 3})[0]),
              (CustomerTotals{1, 0, 0.34, 0.33}));

    // A count that would leave 32 bits is refused, with the customer named.
    std::wstring refusal;
    EXPECT_FALSE(ApplyChange(CustomerTotals{INT32_MAX, 0, 0, 0}, added[0], &refusal).has_value());
    EXPECT_NE(refusal.find(L"甲"), std::wstring::npos);
    EXPECT_TRUE(ApplyChange(CustomerTotals{INT32_MAX - 1, INT32_MAX - 1, 0, 0}, added[0], nullptr).has_value());
}

TEST(RecalcAmounts, ADepositOrPaymentMovesTheReceivableAloneFromTheTotalShown) {
    const struct {
        const wchar_t *total, *deposit, *paid, *receivable;
    } cases[] = {
        {L"580", L"60", L"40", L"480"},  // a discount on 1.5 x 400 kept
        {L"580", L"", L"abc", L"580"},
        {L"0.3", L"0.1", L"0.2", L"0"},
        {L"999999999999.99", L"0.01", L"-0.01", L"999999999999.99"},
    };
    for (const auto& c : cases) {
        const Amounts a = RecalcReceivable(c.total, c.deposit, c.paid);
        EXPECT_EQ(a.sumText, c.total);
        EXPECT_EQ(a.receivableText, c.receivable) << Narrow(c.total);
    }
}

// Sums are judged where the steps end, added in exact cents: an order's
// largest allowed share comes and goes leaving the sums as they were.
TEST(CustomerShares, SumsEndWithinTheRangeOfExactCentsAndPassingItOnTheWayIsNoRefusal) {
    constexpr double kMax = 999'999'999'999.99;
    const CustomerTotals start{1, 1, 60.8, 60.8};
    const Share largest{true, kMax - 60.8, kMax - 60.8};
    std::wstring refusal;
    auto in = ApplyChange(start, ChangesForNew(L"甲", largest)[0], &refusal);
    ASSERT_TRUE(in.has_value()) << Narrow(refusal);
    EXPECT_EQ(*in, (CustomerTotals{2, 2, kMax, kMax}));
    auto out = ApplyChange(*in, ChangesForDelete({{L"甲", largest}})[0], &refusal);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, start);

    struct Case {
        const char* what;
        CustomerTotals start;
        std::vector<ShareStep> steps;
        const wchar_t* refused;  // empty: allowed
    } cases[] = {
        {"one cent past the largest", start, {{+1, {true, kMax - 60.79, 0}}}, L"「∑￥总价」合计将超出范围"},
        {"a receivable past it", start, {{+1, {false, 0, kMax}}}, L"「￥应收款」合计将超出范围"},
        {"below it", {1, 0, -0.01, 0}, {{+1, {false, -kMax, 0}}}, L"「∑￥总价」合计将超出范围"},
        // Replayed oldest first, the sum passes the range and comes back.
        {"passing on the way", {}, {{+1, {true, kMax, kMax}}, {+1, {true, 5, 5}}, {+1, {true, -5, -5}}}, L""},
        // Already beyond (an earlier version's order): brought nearer, not refused.
        {"nearer from beyond", {2, 2, 2e13, 2e13}, {{-1, {true, 1, 1}}}, L""},
    };
    for (const Case& c : cases) {
        refusal.clear();
        auto after = ApplyChange(c.start, {L"甲", c.steps}, &refusal);
        if (*c.refused == 0) {
            EXPECT_TRUE(after.has_value()) << c.what << ": " << Narrow(refusal);
        } else {
            EXPECT_FALSE(after.has_value()) << c.what;
            EXPECT_EQ(refusal,
                      L"客户「甲」的" + std::wstring(c.refused) + L" (-999999999999.99 至 999999999999.99), 未保存.")
                << c.what;
        }
    }
    EXPECT_EQ(ApplyChange({}, {L"甲", cases[3].steps}, nullptr).value_or(CustomerTotals{}),
              (CustomerTotals{3, 3, kMax, kMax}));
}

TEST(OrderNumbers, ClaimedFromTheCounterWithinThirtyTwoBits) {
    NumberClaim c = ClaimBillNo(1);
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(c.next, 2);
    c = ClaimBillNo(32767);
    EXPECT_EQ(c.number, 32767);
    EXPECT_EQ(c.next, 32768);
    c = ClaimBillNo(INT32_MAX - 1);
    EXPECT_TRUE(c.refusal.empty());
    EXPECT_EQ(c.next, INT32_MAX);
    EXPECT_FALSE(ClaimBillNo(INT32_MAX).refusal.empty());
    EXPECT_FALSE(ClaimBillNo(int64_t{1} << 40).refusal.empty());

    // The counter is passed by where stored orders already reach beyond it.
    const struct {
        std::optional<int64_t> counter, largest;
        int64_t next;
    } numbers[] = {
        {std::nullopt, std::nullopt, 1}, {5, std::nullopt, 5}, {std::nullopt, 2, 3}, {1, 2, 3},
        {2, 2, 3},                       {3, 2, 3},            {9, 2, 9},           {0, 0, 1},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(NextBillNo(n.counter, n.largest), n.next)
            << n.counter.value_or(-1) << " / " << n.largest.value_or(-1);

    // The last number handed out is the one the limit message names.
    EXPECT_EQ(kLastBillNo, INT32_MAX - 1);
    EXPECT_NE(ClaimBillNo(kLastBillNo + 1).refusal.find(L"(2147483646)"), std::wstring::npos);
}

TEST(OrderNumbers, AStoredNumberBeyondTheLastOneIsLeftOutOfTheLargest) {
    // A hand-edited file may hold any digits; a 25-digit number reads as the
    // largest 64-bit value. Neither may push the next number out of range.
    const struct {
        std::optional<int64_t> counter, largest;
        int64_t next;
    } numbers[] = {
        {std::nullopt, INT64_MAX, 1},
        {std::nullopt, 9999999999, 1},
        {7, 9999999999, 7},
        {std::nullopt, kLastBillNo + 1, 1},
        {std::nullopt, kLastBillNo, kLastBillNo + 1},  // the limit is reached: the claim refuses
        {INT64_MIN, 41, 42},                           // a counter left negative is passed
        {-1, std::nullopt, 1},
        // A counter no number could have come from is as good as none.
        {int64_t{INT32_MAX} + 1, 7, 8},
        {INT64_MAX, 7, 8},
        {0, 7, 8},
        {int64_t{INT32_MAX} + 1, std::nullopt, 1},
        // A counter at the largest 32-bit number is the real limit: the claim refuses.
        {INT32_MAX, 7, INT32_MAX},
    };
    for (const auto& n : numbers) {
        const int64_t next = NextBillNo(n.counter, n.largest);
        EXPECT_EQ(next, n.next) << n.counter.value_or(-1) << " / " << n.largest.value_or(-1);
        EXPECT_EQ(ClaimBillNo(next).refusal.empty(), next <= kLastBillNo);
    }

    EXPECT_TRUE(IsBillNoText(L"27"));
    for (const wchar_t* bad : {L"", L"2 7", L"-1", L"1a", L"..\\x", L"１"}) EXPECT_FALSE(IsBillNoText(bad));
    EXPECT_EQ(SettledMark(1), L"√");
    EXPECT_EQ(SettledMark(0), L"×");
    EXPECT_EQ(SettledMark(2), L"√");
}

// The sheet as the cells leave it: a later write replaces an earlier one.
std::map<std::wstring, BoundValue> Sheet(const std::vector<SheetCell>& cells) {
    std::map<std::wstring, BoundValue> sheet;
    for (const SheetCell& c : cells) sheet[c.address] = c.value;
    return sheet;
}

TEST(WorkTicket, HeaderBindingProductAndTotals) {
    BillValues v = FilledOrder();
    v.bind.counters[17] = L"xyz";
    v.cuts[2][3] = L"abc";
    auto sheet = Sheet(WorkTicketCells(v, L"页脚 2010-05-03 10:00:00"));
    EXPECT_EQ(sheet[L"A1"], BoundValue::Text(L"工作传票"));
    EXPECT_EQ(sheet[L"A2"], BoundValue::Text(L"单号：27     下单日期：2010-5-3   交货日期：2010-05-08"));
    EXPECT_EQ(sheet[L"B4"], BoundValue::Text(L"华印包装"));
    EXPECT_EQ(sheet[L"B5"], BoundValue::Text(L"40000"));
    EXPECT_EQ(sheet[L"G4"], BoundValue::Text(L"宣传单, 双面"));
    EXPECT_EQ(sheet[L"G5"], BoundValue::Text(L"--"));
    EXPECT_EQ(sheet[L"G6"], BoundValue::Text(L"2010-05-08"));
    EXPECT_EQ(sheet[L"B35"], BoundValue::Text(L"2"));         // 撞
    EXPECT_EQ(sheet[L"J36"], BoundValue::Text(L"40000"));     // 档案袋
    EXPECT_EQ(sheet[L"J40"], BoundValue::Text(L"xyz"));       // 覆膜, as typed
    EXPECT_EQ(sheet[L"B41"], BoundValue::Text(L"骑马钉, 两颗"));
    EXPECT_EQ(sheet[L"B43"], BoundValue::Text(L" A4 "));
    EXPECT_EQ(sheet[L"D43"], BoundValue::Text(L"3"));
    EXPECT_EQ(sheet[L"B44"], BoundValue::Text(L"39800"));
    EXPECT_EQ(sheet[L"B45"], BoundValue::Text(L"成品, 装箱"));
    // Every grid row is written, kept or not, cells as typed.
    EXPECT_EQ(sheet[L"A10"], BoundValue::Text(L"铜版纸"));
    EXPECT_EQ(sheet[L"K10"], BoundValue::Text(L"拼版, 四开"));
    EXPECT_EQ(sheet[L"C11"], BoundValue::Text(L"787×1092"));
    EXPECT_EQ(sheet[L"H12"], BoundValue::Text(L"abc"));
    EXPECT_EQ(sheet[L"K12"], BoundValue::Text(L""));
    // Totals: 500 + 9 + 0 sheets, 20 + 1 + "abc" extra.
    EXPECT_EQ(sheet[L"F20"], BoundValue::Integer(509));
    EXPECT_EQ(sheet[L"H20"], BoundValue::Integer(21));
    EXPECT_EQ(sheet[L"K20"], BoundValue::Integer(530));
    EXPECT_EQ(sheet[L"C23"], BoundValue::Text(L"四色"));
    EXPECT_EQ(sheet[L"J23"], BoundValue::Text(L"正反"));
    EXPECT_EQ(sheet[L"B24"], BoundValue::Text(L""));
    // Colour names add nothing; counts past 32,767 add in full.
    EXPECT_EQ(sheet[L"A33"], BoundValue::Text(L"∑3"));
    EXPECT_EQ(sheet[L"C33"], BoundValue::Integer(0));
    EXPECT_EQ(sheet[L"D33"], BoundValue::Integer(3001));
    EXPECT_EQ(sheet[L"G33"], BoundValue::Integer(40001));
    EXPECT_EQ(sheet[L"A46"], BoundValue::Text(L"页脚 2010-05-03 10:00:00"));
}

TEST(WorkTicket, ASummedCellThatIsNotWholeRefusesTheTicketAndNamesIt) {
    const struct {
        void (*spoil)(BillValues&);
        const wchar_t* named;
    } cases[] = {
        // A row the save drops is summed all the same.
        {[](BillValues& v) { v.cuts[1][2] = L"10.5"; }, L"裁纸第 2 行「数量(大张)」"},
        {[](BillValues& v) { v.cuts[0][3] = L"20,5"; }, L"裁纸第 1 行「加放(张)」"},
        {[](BillValues& v) { v.prints[1][3] = L"1.5"; }, L"印刷第 2 行「码(线)」"},
        {[](BillValues& v) { v.prints[0][4] = L"0.5"; }, L"印刷第 1 行「数量(转)」"},
    };
    std::wstring refusal;
    WorkTicketCells(FilledOrder(), L"f", {}, &refusal);
    EXPECT_EQ(refusal, L"");
    for (const auto& c : cases) {
        BillValues v = FilledOrder();
        c.spoil(v);
        refusal.clear();
        WorkTicketCells(v, L"f", {}, &refusal);
        EXPECT_EQ(refusal, std::wstring(c.named) + L"须为整数, 合计无法算出") << Narrow(refusal);
    }
}

TEST(WorkTicket, EmptyGridsAndElevenCuttingRows) {
    BillValues v;
    v.header.billNo = L"5";
    auto sheet = Sheet(WorkTicketCells(v, L"f"));
    EXPECT_EQ(sheet.count(L"A10"), 0u);
    EXPECT_EQ(sheet.count(L"A23"), 0u);
    EXPECT_EQ(sheet[L"F20"], BoundValue::Integer(0));
    EXPECT_EQ(sheet[L"H20"], BoundValue::Integer(0));
    EXPECT_EQ(sheet[L"K20"], BoundValue::Integer(0));
    EXPECT_EQ(sheet[L"A33"], BoundValue::Text(L"∑0"));
    EXPECT_EQ(sheet[L"G33"], BoundValue::Integer(0));

    for (int i = 0; i < 11; ++i)
        v.cuts.push_back({L"纸" + std::to_wstring(i), L"格式" + std::to_wstring(i), L"2147483647", L"1", L"m"});
    v.prints.assign(11, GridRow{L"1", L"纸", L"色", L"2", L"3", L"备注"});
    sheet = Sheet(WorkTicketCells(v, L"f"));
    // The eleventh row's kind and size share row 20 with the totals, which win their cells.
    EXPECT_EQ(sheet[L"A20"], BoundValue::Text(L"纸10"));
    EXPECT_EQ(sheet[L"C20"], BoundValue::Text(L"格式10"));
    EXPECT_EQ(sheet[L"F20"], BoundValue::Integer(int64_t{11} * INT32_MAX));  // no 16- or 32-bit wrap
    EXPECT_EQ(sheet[L"H20"], BoundValue::Integer(11));
    EXPECT_EQ(sheet[L"K20"], BoundValue::Integer(int64_t{11} * INT32_MAX + 11));
    // The eleventh printing row shares row 33: its B and J stay, A and the totals are replaced.
    EXPECT_EQ(sheet[L"A33"], BoundValue::Text(L"∑11"));
    EXPECT_EQ(sheet[L"B33"], BoundValue::Text(L"纸"));
    EXPECT_EQ(sheet[L"J33"], BoundValue::Text(L"备注"));
    EXPECT_EQ(sheet[L"D33"], BoundValue::Integer(22));

    EXPECT_EQ(WorkTicketFileName(L"27"), L"工作传票27.xlsx");
    EXPECT_EQ(WorkTicketFileName(L"27\\..\\x"), L"");
    EXPECT_EQ(WorkTicketFileName(L""), L"");
}

}  // namespace
