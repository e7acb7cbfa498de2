// Compound query builder core: query-spec parsing, condition building with bound
// values, the page's check against its own spec, and the round trip of the
// ticked rows through the form slot's Result text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/query/QueryCore.h"

namespace {

using namespace tavrin::query;
using tavrin::sql::BoundValue;
using tavrin::sql::SqlText;
using Kind = BoundValue::Kind;

// The order list page's query spec: six items, one with a pick list.
const std::wstring kBillSpec =
    L"订单号////s_no/=,单位//yes//s_corp/Like,品名////s_cargoname/Like,"
    L"完成否/0//0-否  1-是/n_ynfinish/==,欠款/0///f_recepay/>,不欠款/0//不需修改/f_recepay/==";

std::vector<int> Positions(const std::vector<QueryItem>& items) {
    std::vector<int> p;
    for (const auto& i : items) p.push_back(i.position);
    return p;
}

// Pieces between commas keep their index as their position even when a piece before them is
// dropped, so gaps show which pieces were refused. For example, "a/b//d,1-x/s_no/=,c/d//e/s_x/>"
// splits into "a/b//d" with four fields and "1-x/s_no/=" with three, and only "c/d//e/s_x/>"
// survives at position 2.
TEST(QuerySpec, ListsOnlyWellFormedItemsAtTheirPositions) {
    struct Case {
        const wchar_t* spec;
        std::vector<int> positions;
    } cases[] = {
        {L"", {}},
        {L"    ", {}},
        {L"a/b//d/s_no/=", {0}},
        {L"  a/b//d/s_no/=  ", {0}},                         // the whole spec is trimmed
        {L"a/b//d/s_no/=,,x/y", {0}},                        // empty and two-field items skipped
        {L"a/b//d/s_no/=,,c/d//e/s_x/>", {0, 2}},            // third item keeps position 2
        {L"a/b//d/s_no/=,bad,c/d//e/s_x/>", {0, 2}},
        {L"a/b//d,1-x/s_no/=,c/d//e/s_x/>", {2}},            // a remark with "," cuts its item apart
        {L"a/b//d/e/s_no/=", {}},                            // seven fields
        {L"a/b//d/s_no/=/", {}},
        {L"a/b//d/s_no/=/x,b//d/s_no/=", {}},                // seven, then five
        {L"a/b//d/ s_no/=", {}},                             // fields are not trimmed
        {L"a/b//d/s_no/like", {}},                           // operators compare with letter case
        {L"a/b//d/s_no;drop table tbill/=", {}},             // column must be an identifier
        {L"a/b//d/s_no/= 1 or 1=1 --", {}},                  // operator must be on the list
        {L"a/b//d/1col/=,a/b//d/s_no/!=,a/b//d/s_no/<=", {2}},
        {L"a/b//d/s_a/=,a/b//d/s_b/==,a/b//d/s_c/Like,a/b//d/s_d/<,a/b//d/s_e/>,"
         L"a/b//d/s_f/<=,a/b//d/s_g/>=,a/b//d/s_h/<>", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        // The case's index in the array names the failing spec in the message.
        SCOPED_TRACE(testing::Message() << "spec #" << (&c - cases));
        EXPECT_EQ(Positions(ParseQuerySpec(c.spec)), c.positions);
    }
}

// Each piece holds six slash-separated fields in this order: label, default, pick-list flag,
// remark, column, operator. GridRowText joins the position and those fields with commas, writing √
// for a pick list.
TEST(QuerySpec, FieldsAndGridRowsOfThePagesSpecs) {
    auto items = ParseQuerySpec(kBillSpec);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].label, L"单位");
    EXPECT_TRUE(items[1].hasPickList);
    EXPECT_EQ(items[1].column, L"s_corp");
    EXPECT_EQ(items[3].defaultValue, L"0");
    EXPECT_EQ(items[3].remark, L"0-否  1-是");
    EXPECT_FALSE(items[3].hasPickList);
    EXPECT_EQ(items[4].op, L">");

    EXPECT_EQ(GridRowText(items[0]), L"0,订单号,,,,s_no,=");
    EXPECT_EQ(GridRowText(items[1]), L"1,单位,,√,,s_corp,Like");
    EXPECT_EQ(GridRowText(items[5]), L"5,不欠款,0,,不需修改,f_recepay,==");

    // Only "yes" exactly offers a pick list.
    EXPECT_FALSE(ParseQuerySpec(L"a//Yes//s_corp/Like")[0].hasPickList);

    // The user list's spec and a three-item bill spec also parse completely, so a missing item
    // would change the counts here.
    auto users = ParseQuerySpec(L"帐户名称////s_name/Like,姓名////s_realname/Like,电话////s_tel/=,性别/男///s_gendar/=");
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[3].defaultValue, L"男");
    EXPECT_EQ(ParseQuerySpec(L"订单号////s_billno/=,类型/0//0-出货  1-进货/n_type/=,经办人////s_man/Like").size(), 3u);
}

// As these cases show, a number is read after trimming surrounding blanks. It takes an optional
// leading minus, ASCII digits, and at most one dot with at least one digit before it. Whole
// numbers that fit in 64 bits are Integer; everything else that qualifies is Real.
TEST(QueryNumbers, WhichTypedValuesReadAsNumbers) {
    struct Case {
        const wchar_t* typed;
        bool number;
        Kind kind;
        int64_t integer;
        double real;
    } cases[] = {
        {L"12", true, Kind::Integer, 12, 0},
        {L"  -7 ", true, Kind::Integer, -7, 0},
        {L"0", true, Kind::Integer, 0, 0},
        {L"12.5", true, Kind::Real, 0, 12.5},
        {L"12.", true, Kind::Real, 0, 12.0},
        {L"-0.25", true, Kind::Real, 0, -0.25},
        {L"99999999999999999999", true, Kind::Real, 0, 1e20},  // past 64 bits: a real, as SQL reads it
        {L"", false, Kind::Text, 0, 0},
        {L"   ", false, Kind::Text, 0, 0},
        {L"-", false, Kind::Text, 0, 0},
        {L"12a", false, Kind::Text, 0, 0},
        {L".5", false, Kind::Text, 0, 0},
        {L"1.2.3", false, Kind::Text, 0, 0},
        {L"1e5", false, Kind::Text, 0, 0},
        {L"+5", false, Kind::Text, 0, 0},
        {L"1 2", false, Kind::Text, 0, 0},
        {L"１２", false, Kind::Text, 0, 0},          // full-width digits are not digits
        {L"\x0131", false, Kind::Text, 0, 0},        // does not truncate into "1"
        {L"0x10", false, Kind::Text, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value #" << (&c - cases));
        // Returns an empty optional for text that does not read as a number; the kind and value
        // are checked only when one is returned.
        auto v = NumberValue(c.typed);
        ASSERT_EQ(v.has_value(), c.number);
        if (!v) continue;
        EXPECT_EQ(v->kind, c.kind);
        if (c.kind == Kind::Integer) {
            EXPECT_EQ(v->integer, c.integer);
        } else {
            EXPECT_DOUBLE_EQ(v->real, c.real);
        }
    }
}

// Each row becomes " and column op ?" plus one bound value, so typed text never enters the SQL
// text. "=" binds the text as typed, while "==" is written as "=" and binds a number when the text
// reads as one. For Like, the builder escapes %, _ and backslash with a backslash and wraps the
// value in %, so "50%_a\b" binds "%50\%\_a\\b%". The other comparisons bind a number when possible
// and fall back to text, as with "12a".
TEST(QueryCondition, EachOperatorGivesAPlaceholderAndABoundValue) {
    struct Case {
        SelectedRow row;
        const wchar_t* text;
        BoundValue value;
    } cases[] = {
        {{L"A-1", L"s_no", L"="}, L" and s_no = ?", BoundValue::Text(L"A-1")},
        {{L"", L"s_no", L"="}, L" and s_no = ?", BoundValue::Text(L"")},
        {{L"O'Brien", L"s_name", L"="}, L" and s_name = ?", BoundValue::Text(L"O'Brien")},
        {{L" 12 ", L"s_tel", L"="}, L" and s_tel = ?", BoundValue::Text(L" 12 ")},   // "=" keeps the value as typed
        {{L"0", L"n_ynfinish", L"=="}, L" and n_ynfinish = ?", BoundValue::Integer(0)},
        {{L"印刷 厂", L"s_corp", L"Like"}, L" and s_corp like ? escape '\\'", BoundValue::Text(L"%印刷 厂%")},
        {{L"50%_a\\b", L"s_memo", L"Like"}, L" and s_memo like ? escape '\\'", BoundValue::Text(L"%50\\%\\_a\\\\b%")},
        {{L"12.5", L"f_recepay", L">"}, L" and f_recepay > ?", BoundValue::Real(12.5)},
        {{L"12a", L"f_recepay", L">"}, L" and f_recepay > ?", BoundValue::Text(L"12a")},
        {{L"", L"f_recepay", L"=="}, L" and f_recepay = ?", BoundValue::Text(L"")},
        {{L"3", L"n_count", L"<"}, L" and n_count < ?", BoundValue::Integer(3)},
        {{L"3", L"n_count", L"<="}, L" and n_count <= ?", BoundValue::Integer(3)},
        {{L"3", L"n_count", L">="}, L" and n_count >= ?", BoundValue::Integer(3)},
        {{L"3", L"n_count", L"<>"}, L" and n_count <> ?", BoundValue::Integer(3)},
        {{L"1' or '1'='1", L"s_no", L"="}, L" and s_no = ?", BoundValue::Text(L"1' or '1'='1")},
        {{L"0 or 1=1", L"n_type", L">"}, L" and n_type > ?", BoundValue::Text(L"0 or 1=1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row #" << (&c - cases));
        // A single-row list, so the test sees exactly one clause and one value.
        auto out = BuildCondition({c.row});
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.condition.text, c.text);
        ASSERT_EQ(out.condition.values.size(), 1u);
        EXPECT_EQ(out.condition.values[0], c.value);
    }
}

// With no rows the build still succeeds and yields empty text, which the caller can append as it
// is.
TEST(QueryCondition, RowsFollowSelectionOrderAndNoRowsGiveNothing) {
    auto none = BuildCondition({});
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.condition.text.empty());
    EXPECT_TRUE(none.condition.values.empty());

    // The grid's selection list "4,0" ticks 欠款 first, then 订单号.
    auto items = ParseQuerySpec(kBillSpec);
    // Rows are built in the selection's order, not the item order. Item 4 is f_recepay with ">",
    // so "100" binds Integer 100; item 0 is s_no with "=", so "N7" binds text.
    std::vector<SelectedRow> rows;
    for (int32_t r : ParseSelection(L"4,0"))
        rows.push_back({r == 4 ? L"100" : L"N7", items[r].column, items[r].op});
    auto out = BuildCondition(rows);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.condition.text, L" and f_recepay > ? and s_no = ?");
    EXPECT_EQ(out.condition.values, (std::vector<BoundValue>{BoundValue::Integer(100), BoundValue::Text(L"N7")}));
}

// The bad row is placed after a valid Like row so that failedRow must point at index 1. The valid
// row's clause and value must not be left behind either.
TEST(QueryCondition, ADamagedColumnOrOperatorFailsTheWholeBuild) {
    struct Case {
        SelectedRow bad;
    } cases[] = {
        {{L"1", L"s_no=1 or 1", L"="}},
        {{L"1", L"s_no--", L"="}},
        {{L"1", L"", L"="}},
        {{L"1", L"\"s_no\"", L"="}},
        {{L"1", L"s_no", L"like"}},
        {{L"1", L"s_no", L"= 1;"}},
        {{L"1", L"s_no", L""}},
        {{L"1", L"s_no", L"!="}},
        {{L"1", L"数量", L"="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row #" << (&c - cases));
        auto out = BuildCondition({{L"x", L"s_corp", L"Like"}, c.bad});
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.failedRow, 1u);
        EXPECT_FALSE(out.error.empty());
        EXPECT_TRUE(out.condition.text.empty());
        EXPECT_TRUE(out.condition.values.empty());
    }
}

// Only pieces that read as non-negative numbers that fit a signed 32-bit int are kept. "x", "-1",
// the empty piece, 2147483648 and 99999999999 are dropped, and the order is kept.
TEST(QuerySelection, SelectionListToRowIndexes) {
    EXPECT_EQ(ParseSelection(L"3,0,2"), (std::vector<int32_t>{3, 0, 2}));
    EXPECT_EQ(ParseSelection(L""), std::vector<int32_t>{});
    // Rows past 16 bits are rows too; past 32 bits there is no such row.
    EXPECT_EQ(ParseSelection(L"1,x,40000,-1,,2,32767,2147483647,2147483648,99999999999"),
              (std::vector<int32_t>{1, 40000, 2, 32767, 2147483647}));
}

// Beyond the checks BuildCondition makes, each row's column and operator must match the same
// offered item. An empty row list passes, while an empty spec refuses any row.
TEST(QueryCondition, ThePageAcceptsOnlyItsOwnColumnsAndComparisons) {
    const auto offered = ParseQuerySpec(L"客户名称////s_name/=,未付款/0//0-不欠款/f_nosumprice/==,联系人////s_contactname/Like");
    auto ok = BuildConditionForSpec({{L"0", L"f_nosumprice", L"=="}, {L"张", L"s_contactname", L"Like"}}, offered);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.condition.text, L" and f_nosumprice = ? and s_contactname like ? escape '\\'");

    struct Case {
        SelectedRow row;
    } refused[] = {
        {{L"1", L"s_tel", L"="}},             // a column the page does not offer
        {{L"1", L"s_name", L"Like"}},         // an offered column with another comparison
        {{L"1", L"f_nosumprice", L">"}},
        {{L"1", L"id1", L"=="}},
        {{L"1", L"s_name=1 or 1", L"="}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << "row #" << (&c - refused));
        auto out = BuildConditionForSpec({{L"x", L"s_name", L"="}, c.row}, offered);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.failedRow, 1u);
        EXPECT_FALSE(out.error.empty());
        EXPECT_TRUE(out.condition.text.empty());
    }
    EXPECT_TRUE(BuildConditionForSpec({}, offered).ok);
    EXPECT_FALSE(BuildConditionForSpec({{L"x", L"s_name", L"="}}, {}).ok);
}

// Each field is written as its decimal length, a colon and that many characters, so separators,
// colons, commas and quotes inside values come back unchanged.
TEST(QuerySlot, TickedRowsRoundTripThroughTheResultText) {
    const std::vector<SelectedRow> tricky = {
        {L"O'Brien", L"s_name", L"="},
        {L"a\x1E" L"3:xyz", L"s_memo", L"Like"},
        {L"1,2/3", L"s_tel", L"="},
        {L"", L"f_x", L">"},
        {L"12:34:", L"n_count", L">="},
    };
    auto back = DecodeSelection(EncodeSelection(tricky));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, tricky);

    // Nothing ticked: the empty text both ways, unlike the cancel mark.
    EXPECT_EQ(EncodeSelection({}), L"");
    // An empty text decodes to an empty list rather than failure, while kCancelled decodes to no
    // value at all. This lets a caller tell "nothing ticked" apart from "cancelled".
    auto empty = DecodeSelection(L"");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(DecodeSelection(kCancelled).has_value());
}

// Each row starts with \x1E and holds column, operator and value in that order, each
// length-prefixed. Here that gives "6:n_type", "2:==" and "1:7".
TEST(QuerySlot, DamagedResultTextsAreRefused) {
    const std::wstring good = EncodeSelection({{L"7", L"n_type", L"=="}});
    ASSERT_EQ(good, L"\x1E" L"6:n_type2:==1:7");
    ASSERT_TRUE(DecodeSelection(good).has_value());
    const wchar_t* damaged[] = {
        L" and n_type = ?",                      // condition text is not what the builder hands back
        L"x\x1E" L"6:n_type2:==1:7",
        L"\x1E" L"6:n_type2:==",                 // a row without its value
        L"\x1E" L"6:n_type2:==9:7",              // length past the end
        L"\x1E" L"6:n_type2:==1:7x",             // text after the last row
        L"\x1E" L"n_type:2:==1:7",
        L"\x1E" L":n_type2:==1:7",
        L"\x1E" L"1234567890:n_type2:==1:7",
        L"\x1E",
    };
    for (const wchar_t* d : damaged) {
        SCOPED_TRACE(testing::Message() << "damaged #" << (&d - damaged));
        EXPECT_FALSE(DecodeSelection(d).has_value());
    }
}

}  // namespace
