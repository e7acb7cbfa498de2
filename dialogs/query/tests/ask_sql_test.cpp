// The compound query builder window driven like a user, case by case: the rows
// a spec offers, what the ticked rows hand back through record 0, the condition
// a page builds from them against its own spec, and the customers it selects in
// a copy of the shipped database.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/SqlBind.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/picker/AskSeleBoxFrm.h"
#include "dialogs/query/AskSqlFrm.h"
#include "dialogs/query/QueryCore.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using controls::Instance;
using dialogs::AskSqlFrm;
using dialogs::AskSeleBoxFrm;

// Registers dialogs::testing::OleEnvironment as a global gtest environment; the pointer is kept
// only so the registration runs during static initialization.
const auto* const g_ole = ::testing::AddGlobalTestEnvironment(new dialogs::testing::OleEnvironment);

// Every comparison over the customers' unpaid sums and names.
const std::wstring kSpec =
    L"客户名称////s_name/=,未付款/0//0-不欠款/f_nosumprice/==,联系人////s_contactname/Like,"
    L"欠款多于/0///f_nosumprice/>,欠款少于/0///f_nosumprice/<,至多/0///f_nosumprice/<=,"
    L"至少/0///f_nosumprice/>=,不等于/0///f_nosumprice/<>,单位名称含////s_name/Like";

// The ID cells expected for kSpec: all nine items are valid, so positions run 0 to 8 with no gaps.
const std::vector<std::wstring> kSpecRows = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"};
// Every customer SetUp adds, in insertion order, which is what an empty condition selects. The
// names hold a quote, a percent sign and a comma to exercise binding and Like escaping.
const std::vector<std::wstring> kAll = {L"华印包装", L"O'Brien印刷", L"50%折扣", L"大,小纸品", L"光明日报社"};

enum class Exit { Ok, Cancel, CloseBox };

struct Case {
    const char* what;
    std::wstring spec;
    std::vector<std::wstring> offered;  // the ID cells of the rows listed
    // A nullopt value ticks the row but keeps its default; for example {1, nullopt} binds 未付款's
    // default 0.
    std::vector<std::pair<long, std::optional<std::wstring>>> ticks;  // grid row, value typed over the default
    Exit exit;
    // Nothing here means the slot's Result must be kCancelled and must not decode.
    std::optional<std::wstring> condition;                      // nothing: cancelled
    std::vector<std::wstring> names;                            // customers selected, in id order
};

// Case notes. In the second case, only parts 0 and 4 have six fields, so IDs 0 and 4 are listed.
// For Like, '%' and '_' match only literally: '%' finds 50%折扣, while '_' matches no name. "abc"
// under "==" and "0 or 1=1" under ">" are bound as text and select nothing. In the two-row case
// the condition lists row 2 before row 3 although row 3 was ticked first, so the expectation
// follows the grid's reported selection order, not tick order.
const Case kCases[] = {
    {"empty spec", L"   ", {}, {}, Exit::Ok, L"", kAll},
    {"wrong field counts skipped, positions kept",
     L"a/b//d/s_name/=,,x/y,a/b//c/d/s_tel/=/extra,名称////s_name/=,a/b/c", {L"0", L"4"}, {}, Exit::Ok, L"", kAll},
    {"no selection", kSpec, kSpecRows, {}, Exit::Ok, L"", kAll},
    {"= text with a quote", kSpec, kSpecRows, {{0, L"O'Brien印刷"}}, Exit::Ok, L" and s_name = ?", {L"O'Brien印刷"}},
    {"= with an injection attempt", kSpec, kSpecRows, {{0, L"' or 1=1 --"}}, Exit::Ok, L" and s_name = ?", {}},
    {"= with an empty value", kSpec, kSpecRows, {{0, std::nullopt}}, Exit::Ok, L" and s_name = ?", {}},
    {"== number default", kSpec, kSpecRows, {{1, std::nullopt}}, Exit::Ok, L" and f_nosumprice = ?", {L"华印包装", L"大,小纸品"}},
    {"== with text", kSpec, kSpecRows, {{1, L"abc"}}, Exit::Ok, L" and f_nosumprice = ?", {}},
    {"Like contains", kSpec, kSpecRows, {{2, L"张"}}, Exit::Ok, L" and s_contactname like ? escape '\\'", {L"华印包装", L"光明日报社"}},
    {"Like with %", kSpec, kSpecRows, {{8, L"%"}}, Exit::Ok, L" and s_name like ? escape '\\'", {L"50%折扣"}},
    {"Like with _", kSpec, kSpecRows, {{8, L"_"}}, Exit::Ok, L" and s_name like ? escape '\\'", {}},
    {"Like with ,", kSpec, kSpecRows, {{8, L"大,小"}}, Exit::Ok, L" and s_name like ? escape '\\'", {L"大,小纸品"}},
    {"Like with an injection attempt", kSpec, kSpecRows, {{8, L"' or 1=1 --"}}, Exit::Ok, L" and s_name like ? escape '\\'", {}},
    {">", kSpec, kSpecRows, {{3, L"100"}}, Exit::Ok, L" and f_nosumprice > ?", {L"O'Brien印刷", L"光明日报社"}},
    {"<", kSpec, kSpecRows, {{4, L"120"}}, Exit::Ok, L" and f_nosumprice < ?", {L"华印包装", L"50%折扣", L"大,小纸品"}},
    {"<=", kSpec, kSpecRows, {{5, L"120"}}, Exit::Ok, L" and f_nosumprice <= ?", {L"华印包装", L"50%折扣", L"大,小纸品", L"光明日报社"}},
    {">= decimal", kSpec, kSpecRows, {{6, L"350.5"}}, Exit::Ok, L" and f_nosumprice >= ?", {L"O'Brien印刷"}},
    {"<>", kSpec, kSpecRows, {{7, std::nullopt}}, Exit::Ok, L" and f_nosumprice <> ?", {L"O'Brien印刷", L"50%折扣", L"光明日报社"}},
    {"> with an injection attempt", kSpec, kSpecRows, {{3, L"0 or 1=1"}}, Exit::Ok, L" and f_nosumprice > ?", {}},
    {"two rows in the grid's selection order", kSpec, kSpecRows, {{3, L"50"}, {2, L"张"}}, Exit::Ok,
     L" and s_contactname like ? escape '\\' and f_nosumprice > ?", {L"光明日报社"}},
    {"cancel after ticking", kSpec, kSpecRows, {{0, L"华印包装"}}, Exit::Cancel, std::nullopt, {}},
    {"close box after ticking", kSpec, kSpecRows, {{0, L"华印包装"}}, Exit::CloseBox, std::nullopt, {}},
};

class AskSqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        // Sums given are 350.5, 40, 0 and 120. The first customer is given none, and the cases
        // expect it to compare as 0: it is selected by "== 0" and "< 120".
        db.AddCustomer(L"华印包装", L"张三", L"01062345678");
        db.AddCustomer(L"O'Brien印刷", L"李四", L"0215555", 350.5);
        db.AddCustomer(L"50%折扣", L"王五", L"07551234", 40);
        db.AddCustomer(L"大,小纸品", L"赵六", L"02088881", 0);
        db.AddCustomer(L"光明日报社", L"张伟", L"0208888", 120);
    }
    // The customers a built condition selects, as a page runs it: after "where 1=1".
    std::vector<std::wstring> Select(const sql::SqlText& condition) {
        // The condition begins with " and", so it follows "where 1=1" directly; its values are
        // bound in placeholder order through ToValueList.
        const std::wstring select = L"select * from tcustom where 1=1" + condition.text + L" order by id1";
        auto rs = db::NewRecordset(core::Builder().Get());
        EXPECT_TRUE(SUCCEEDED(db::Open(rs.Get(), select, db.conn(), sql::ToValueList(condition.values), true)));
        std::vector<std::wstring> names;
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) names.push_back(db::GetText(rs.Get(), L"s_name"));
        return names;
    }
    // gtest builds a new fixture object for each test, so every test gets its own copy with
    // SetUp's five customers.
    DbCopy db;
};

// Runs every case through one builder instance, resetting the slot each time. It shows the builder
// modally and records the ID column. It ticks rows and types values through window messages, then
// leaves by the case's exit. Finally it checks the slot, decodes the Result and runs the page-side
// build against the database.
TEST_F(AskSqlTest, EachCaseOffersItsRowsAndHandsBackTheTickedConditions) {
    AskSqlFrm& builder = Instance<AskSqlFrm>();
    core::FormSlot& slot = core::FormSlots()[core::SlotQueryBuilder];
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        core::ResetFormSlot(slot);
        slot.Param = c.spec;
        slot.Mode = 3;  // the builder changes no other field of its record
        std::vector<std::wstring> offered;
        auto missed = Play([&] { builder.ShowModal(); },
                           {{c.what, Shown(builder), [&] {
                                 controls::TavrinListA& grid = *builder.TavrinListA1;
                                 // The ID cells are read before any ticking, so offered shows only
                                 // what LoadQuerySpec listed.
                                 for (long r = 0; r < grid.RowCount(); ++r) offered.push_back(grid.CellText(r, 0));
                                 for (const auto& [row, value] : c.ticks) {
                                     TickRow(grid, row);
                                     if (!value) continue;
                                     // Clicking the value cell opens the grid's edit box with
                                     // focus. The default is replaced by selecting all, clearing,
                                     // then sending one WM_CHAR per character.
                                     ClickCell(grid, row, 2);
                                     HWND edit = GetFocus();
                                     SendMessageW(edit, EM_SETSEL, 0, -1);
                                     SendMessageW(edit, WM_CLEAR, 0, 0);
                                     for (wchar_t ch : *value) SendMessageW(edit, WM_CHAR, ch, 1);
                                 }
                                 if (c.exit == Exit::Ok) Press(*builder.MacButton1);
                                 if (c.exit == Exit::Cancel) Press(*builder.MacButton2);
                                 if (c.exit == Exit::CloseBox) PressCloseBox(*builder.TavrinForm1);
                             }}});
        ASSERT_TRUE(missed.empty());
        // The builder must have unloaded and left Mode and Param as the case set them; only Result
        // may change.
        EXPECT_FALSE(builder.Loaded());
        EXPECT_EQ(slot.Mode, 3);
        EXPECT_EQ(slot.Param, c.spec);
        EXPECT_EQ(offered, c.offered);

        auto rows = query::DecodeSelection(slot.Result);
        if (!c.condition) {
            EXPECT_EQ(slot.Result, L"-1");
            EXPECT_FALSE(rows.has_value());
            continue;
        }
        ASSERT_TRUE(rows.has_value()) << "Result does not decode";
        // The page side: the decoded rows are rechecked against the spec's own items before the
        // condition is built.
        auto built = query::BuildConditionForSpec(*rows, query::ParseQuerySpec(c.spec));
        ASSERT_TRUE(built.ok);
        EXPECT_EQ(built.condition.text, *c.condition);
        // One bound value per tick, including ticks left at their default value.
        EXPECT_EQ(built.condition.values.size(), c.ticks.size());
        EXPECT_EQ(Select(built.condition), c.names);
    }
}

// Row 1 (未付款) has no pick mark, so a double-click must open nothing, and clicking its label cell
// must not start an edit. With nothing ticked, 确定 hands back the empty text.
TEST_F(AskSqlTest, ARowWithoutPickListIgnoresDoubleClicksAndTheValueIsTheOnlyEditableCell) {
    AskSqlFrm& builder = Instance<AskSqlFrm>();
    core::FormSlot& slot = core::FormSlots()[core::SlotQueryBuilder];
    core::ResetFormSlot(slot);
    slot.Param = kSpec;
    std::wstring labelAfter, valueAfter;
    bool editingLabel = true;
    auto missed = Play([&] { builder.ShowModal(); },
                       {{"double-click and type", Shown(builder), [&] {
                             controls::TavrinListA& grid = *builder.TavrinListA1;
                             DoubleClickCell(grid, 1, 1);
                             ClickCell(grid, 1, 1);
                             editingLabel = grid.Editing();
                             labelAfter = grid.CellText(1, 1);
                             valueAfter = grid.CellText(1, 2);
                             Press(*builder.MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(editingLabel);
    EXPECT_EQ(labelAfter, L"未付款");
    EXPECT_EQ(valueAfter, L"0");
    EXPECT_EQ(slot.Result, L"");
}

// For each way of leaving the picker, the 单位 row (third field "yes", column s_corp) must open it
// with the customer list and columns checked below. The chosen name, or empty text on cancel, must
// replace the preset value. The 品名 row, without a pick list, must open nothing.
TEST_F(AskSqlTest, TheCustomerRowTakesItsValueFromTheItemPicker) {
    using namespace dialogs::testing;
    auto& builder = Instance<AskSqlFrm>();
    auto& picker = Instance<AskSeleBoxFrm>();
    core::FormSlot& q = core::FormSlots()[core::SlotQueryBuilder];
    auto item = [&](size_t i) { return PickerRow(*picker.TavrinListView1, i); };
    struct Case {
        const char* how;
        std::function<void()> pick;
        std::wstring value;
    } cases[] = {
        {"row then 确定", [&] { ClickAt(picker.TavrinListView1->ControlWindow(), item(4)); Press(*picker.BtnEnter); },
         L"光明日报社"},
        {"a name holding a comma, double click", [&] { DoubleClickAt(picker.TavrinListView1->ControlWindow(), item(3)); },
         L"大,小纸品"},
        {"退出", [&] { Press(*picker.BtnCancel); }, L""},  // a cancelled pick empties the value
        {"close box", [&] { PressCloseBox(*picker.TavrinForm1); }, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        core::ResetFormSlot(q);
        q.Param = L"单位//yes//s_corp/Like,品名////s_cargoname/Like";
        std::wstring value, other, pickList, pickColumns;
        bool pickerFromPlainRow = true;
        auto missed = Play([&] { builder.ShowModal(); },
                           {{"mark and open the pick list", Shown(builder), [&] {
                                 // A preset value in row 0 lets the test see that a cancelled pick
                                 // empties the cell rather than leaving it alone.
                                 builder.TavrinListA1->SetRow(0, L"旧值", 2);
                                 EXPECT_EQ(builder.TavrinListA1->CellText(0, 3), L"√");
                                 DoubleClickCell(*builder.TavrinListA1, 0, 1);
                             }},
                            {c.how, Shown(picker), [&] {
                                 // Read while the picker is up: the list query and column layout
                                 // the builder placed in the item-picker slot.
                                 pickList = core::FormSlots()[core::SlotItemPicker].Param;
                                 pickColumns = core::FormSlots()[core::SlotItemPicker].ColumnSpec;
                                 c.pick();
                             }},
                            {"a row without a list", [&] { return !picker.Loaded(); }, [&] {
                                 value = builder.TavrinListA1->CellText(0, 2);
                                 // Row 1 has no pick mark, so this double-click must leave the
                                 // picker unloaded and the row's empty value unchanged.
                                 DoubleClickCell(*builder.TavrinListA1, 1, 1);
                                 pickerFromPlainRow = picker.Loaded();
                                 other = builder.TavrinListA1->CellText(1, 2);
                                 Press(*builder.MacButton2);
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(pickList, L"select s_name,s_tel from tcustom");
        EXPECT_EQ(pickColumns, L"单位名/100,电话/100");
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(pickerFromPlainRow);
        EXPECT_EQ(other, L"");
        // Every case ends with 退出, so the query slot always ends with kCancelled, whatever the
        // pick was.
        EXPECT_EQ(q.Result, L"-1");
    }
}

}  // namespace
