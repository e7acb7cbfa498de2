// The material register driven like a user: the list page embedded in a host
// window over a copy of the shipped database, its editor driven from inside
// its modal loop, the name filter, the delete and the export read back.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "pages/testing/PageChecks.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"
#include "stock/StockForms.h"
#include "stock/materials/WareHouseFrm.h"
#include "stock/materials/WareHouseMsFrm.h"
#include "stock/movements/CostMsFrm.h"
#include "stock/tests/StockTesting.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages::testing;
using namespace tavrin::stock::testing;
using controls::Instance;
using stock::WareHouseFrm;
using stock::WareHouseMsFrm;

// Fixture seeding three materials into the database copy before the list page is embedded, so its
// first load already lists them in insertion order as rows 0 to 2.
class MaterialsTest : public ListPageTest<WareHouseMsFrm> {
protected:
    void SetUp() override {
        ListPageTest::SetUp();
        // When the base setup failed fatally, nothing is seeded or embedded and the test body sees
        // the failure.
        if (HasFatalFailure()) return;
        // AddMaterial takes name, type, stock, sum price and memo; the price is derived, so 3500.5
        // / 40000 = 0.0875 is shown rounded as 0.09.
        ids.push_back(AddMaterial(db, L"铜版纸157g", L"787*1092", 40000, 3500.5, L"大度, 正度"));
        ids.push_back(AddMaterial(db, L"双胶纸70g", L"正度", 120, 60, L""));
        // Negative stock and sum give a positive price, -12.5 / -5 = 2.5; the % and _ in the name
        // let the filter test check literal matching.
        ids.push_back(AddMaterial(db, L"50%_不干胶", L"A4", -5, -12.5, L"欠料"));
        // Embedding comes after seeding so the page's initial load reads all three rows.
        Embed();
    }
    // The editor is one shared form instance; every call returns the same object, whichever test
    // step touches it.
    static WareHouseFrm& editor() { return Instance<WareHouseFrm>(); }

    // Ids in insertion order, which is also the grid's row order after the first load.
    std::vector<long long> ids;
};

TEST_F(MaterialsTest, LoadShowsEveryMaterialWithItsFiguresAndTheToolbarAlongTheBottom) {
    ASSERT_EQ(grid().RowCount(), 3);
    EXPECT_EQ(grid().Model().ColumnCount(), 10u);
    // Column 1 is the name column; the order matches the seeding order.
    EXPECT_EQ(Column(grid(), 1), (std::vector<std::wstring>{L"铜版纸157g", L"双胶纸70g", L"50%_不干胶"}));
    EXPECT_EQ(RowText(grid(), 0),
              (std::vector<std::wstring>{L"铜版纸157g", L"787*1092", L"0.09", L"40000", L"3500.5", L"大度, 正度", L"admin",
                                         L"2024-05-01 08:00:00", std::to_wstring(ids[0])}));
    // Row 2 is the negative material: stock -5 in column 4 and its derived price 2.5 in column 3.
    EXPECT_EQ(grid().CellText(2, 4), L"-5");
    EXPECT_EQ(grid().CellText(2, 3), L"2.5");
    // 增加 删除 导出 [    ] 名查询 全选, left to right on one row along the bottom edge.
    const wchar_t* order[] = {L"TavrinButton2", L"TavrinButton1", L"TavrinButton3", L"AskTxt", L"TavrinButton4",
                              L"TavrinCheck1"};
    // Starting below zero lets the first control pass even at Left 0; each later control must lie
    // strictly to the right.
    double left = -1;
    for (const wchar_t* name : order) {
        controls::Control* c = page().Controls(name);
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->Left(), left);
        left = c->Left();
        // Every toolbar control sits 365 px above the page bottom; the check box is allowed 31 px
        // of slack, the others 1.
        EXPECT_NEAR(c->Top(), page().Height() - 315 - 50, name == std::wstring(L"TavrinCheck1") ? 31 : 1);
    }
    EXPECT_EQ(button(L"TavrinButton2").Caption(), L"增加");
    EXPECT_EQ(button(L"TavrinButton1").Caption(), L"删除");
    EXPECT_EQ(button(L"TavrinButton3").Caption(), L"导出");
    EXPECT_EQ(button(L"TavrinButton4").Caption(), L"名查询");
    EXPECT_EQ(page().TavrinCheck1->Caption(), L"全选");
    // The grid ends 50 px above the toolbar row.
    EXPECT_NEAR(grid().Height(), page().Height() - 315 - 100, 1);
    EXPECT_EQ(page().Button(L"TavrinButton6"), nullptr);  // no compound search here
}

TEST_F(MaterialsTest, AddStoresTheNameAsTypedWithNoStockAndAppendsItsRow) {
    std::wstring figures;
    // Play runs the trigger and performs each step when its condition holds while the editor's
    // modal loop runs; it returns the steps that never ran, so empty means all ran.
    auto missed = Play([&] { Press(button(L"TavrinButton2")); },
                       {{"type and save", Shown(editor()), [&] {
                             // Captured before anything is typed; four empty captions joined give
                             // three bars.
                             figures = editor().StuffStock->Caption() + L"|" + editor().StuffPrice->Caption() + L"|" +
                                       editor().StuffSumPrice->Caption() + L"|" + editor().capStuffTip->Caption();
                             EXPECT_FALSE(editor().Stuffname->Locked());
                             // Leading and trailing blanks are kept: the stored name, the slot
                             // result and the grid cell all equal the typed text.
                             Type(*editor().Stuffname, L" 牛皮纸 ");
                             Type(*editor().StuffType, L"120g, 卷");
                             Type(*editor().StuffMemo, L"新到");
                             Press(*editor().Save);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(figures, L"|||");  // a new material shows empty figures
    // The editor slot's result carries the saved name back to the caller.
    EXPECT_EQ(core::FormSlots()[core::SlotStuffEditor].Result, L" 牛皮纸 ");
    // Db returns the first cell as text, empty when no row matches.
    const std::wstring id = Db(L"select id1 from tstuff where s_name=?", {L" 牛皮纸 "});
    ASSERT_FALSE(id.empty());
    // A new material starts with zero stock and sums and records admin as its adder.
    EXPECT_EQ(Db(L"select n_stock || '/' || f_price || '/' || f_sumprice || '/' || s_adder || '/' || s_type || '/' || "
                 L"s_memo from tstuff where id1=?",
                 {std::stoll(id)}),
              L"0/0.0/0.0/admin/120g, 卷/新到");
    EXPECT_TRUE(std::regex_match(Db(L"select s_addtime from tstuff where id1=?", {std::stoll(id)}),
                                 std::wregex(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    // The new row is appended as row 3, with the database id in column 9.
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().CellText(3, 1), L" 牛皮纸 ");
    EXPECT_EQ(grid().CellText(3, 2), L"120g, 卷");
    EXPECT_EQ(grid().CellText(3, 4), L"0");
    EXPECT_EQ(grid().CellText(3, 9), id);
    // One status entry is written on opening the editor and one on saving.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增耗材名称, 所有材料均需先在此新增", L"库存耗材窗口保存并退出"}));
}

TEST_F(MaterialsTest, AnEmptyNameStopsSilentlyATakenNameIsRefusedAndDiscardAddsNothing) {
    std::wstring duplicate;
    bool openAfterEmpty = false;
    auto missed = Play([&] { Press(button(L"TavrinButton2")); },
                       {{"save with no name", Shown(editor()), [&] {
                             Press(*editor().Save);
                             // True only if the empty-name save left the editor open without any
                             // message box.
                             openAfterEmpty = editor().Loaded() && !MsgBoxShown()();
                             Type(*editor().Stuffname, L"双胶纸70g");
                             // A name already taken shows a box whose text the next step records.
                             Press(*editor().Save);
                         }},
                        AnswerMsgBox(&duplicate, true),
                        {"discard", Shown(editor()), [&] { Press(*editor().Exit); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(openAfterEmpty);
    EXPECT_EQ(duplicate, L"已存在, 请重新填写材料名称!");
    // Neither the refused save nor the discard wrote a row.
    EXPECT_EQ(db.Count(L"tstuff"), 3);
    EXPECT_EQ(grid().RowCount(), 3);
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增耗材名称, 所有材料均需先在此新增", L"库存耗材窗口放弃并退出"}));

    // The same name with a trailing blank is another material.
    missed = Play([&] { Press(button(L"TavrinButton2")); },
                  {{"save a near twin", Shown(editor()), [&] {
                        // The trailing blank makes the name differ from the existing one, so the
                        // save is accepted.
                        Type(*editor().Stuffname, L"双胶纸70g ");
                        Press(*editor().Save);
                    }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(db.Count(L"tstuff"), 4);
    EXPECT_EQ(grid().CellText(3, 1), L"双胶纸70g ");
}

TEST_F(MaterialsTest, EditShowsTheFiguresReadOnlyAndRewritesOnlyTypeAndMemo) {
    std::wstring shown, tip;
    bool locked = false;
    // Double-clicking a row opens the editor on that material.
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 2); },
                       {{"change and save", Shown(editor()), [&] {
                             shown = editor().StuffStock->Caption() + L"|" + editor().StuffPrice->Caption() + L"|" +
                                     editor().StuffSumPrice->Caption();
                             tip = editor().capStuffTip->Caption();
                             locked = editor().Stuffname->Locked();
                             // The name field is locked on edit, so this changes nothing and the
                             // result slot still holds the old name.
                             Type(*editor().Stuffname, L"改名");  // read-only: nothing is typed
                             Type(*editor().StuffType, L"889*1194");
                             Type(*editor().StuffMemo, L"大度");
                             // A receipt posted meanwhile: the figures on screen are stale now.
                             db::Execute(db.conn(), L"update tstuff set n_stock=41000, f_sumprice=3600.5 where id1=?",
                                         {ids[0]});
                             Press(*editor().Save);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(shown, L"40000|0.09|3500.5");
    // Unlike an add, where the tip caption is empty, an edit shows this fixed text.
    EXPECT_EQ(tip, L"￠");
    EXPECT_TRUE(locked);
    EXPECT_EQ(core::FormSlots()[core::SlotStuffEditor].Result, L"铜版纸157g");
    EXPECT_EQ(Db(L"select s_name || '/' || s_type || '/' || s_memo || '/' || n_stock || '/' || f_sumprice from tstuff "
                 L"where id1=?",
                 {ids[0]}),
              L"铜版纸157g/889*1194/大度/41000/3600.5");
    // The same grid row, re-read: the serial stays, the figures are the table's.
    ASSERT_EQ(grid().RowCount(), 3);
    EXPECT_EQ(grid().CellText(0, 2), L"889*1194");
    // The re-read row shows the table's new stock rather than the figures the editor displayed.
    EXPECT_EQ(grid().CellText(0, 4), L"41000");
    EXPECT_EQ(grid().CellText(0, 6), L"大度");
    // The other row is unchanged and keeps its place.
    EXPECT_EQ(grid().CellText(1, 1), L"双胶纸70g");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"库存材料修改、查看", L"库存耗材窗口保存并退出"}));
}

TEST_F(MaterialsTest, AnEditWhoseRowWentMeanwhileSaysSoWritesNothingAndStaysOpen) {
    // Gone before the editor opened: nothing was loaded, so the name is not held.
    // Gone after it opened: the name stays held. Either way the save says so.
    struct Case {
        const char* when;
        bool deleteBeforeOpening;
        bool expectLocked;
    } cases[] = {{"before opening", true, false}, {"after opening", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // Deleting before opening uses the second material on row 1, deleting after uses the first
        // on row 0; both end up deleted.
        const long long id = ids[c.deleteBeforeOpening ? 1 : 0];
        if (c.deleteBeforeOpening) db::Execute(db.conn(), L"delete from tstuff where id1=?", {id});
        std::wstring gone;
        // Starting locked opposite to the expectation makes the check fail if the step never ran.
        bool locked = !c.expectLocked, stillOpen = false;
        const int row = c.deleteBeforeOpening ? 1 : 0;
        auto missed = Play([&] { DoubleClickCell(grid(), row, 2); },
                           {{"save", Shown(editor()), [&] {
                                 locked = editor().Stuffname->Locked();
                                 if (!c.deleteBeforeOpening)
                                     db::Execute(db.conn(), L"delete from tstuff where id1=?", {id});
                                 else
                                     Type(*editor().Stuffname, L"新纸");
                                 Type(*editor().StuffMemo, L"迟到的修改");
                                 Press(*editor().Save);
                                 // Read after the refused save and before Exit, so it shows the
                                 // save kept the editor open.
                                 stillOpen = editor().Loaded();
                                 Press(*editor().Exit);
                             }},
                            AnswerMsgBox(&gone, true)});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(locked, c.expectLocked);
        EXPECT_EQ(gone, L"该记录已不存在 (可能已被删除), 未保存.");
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(Db(L"select count(*) from tstuff where s_memo=? or s_name=?", {L"迟到的修改", L"新纸"}), L"0");
    }
    // Both cases deleted a material, leaving only the third.
    EXPECT_EQ(db.Count(L"tstuff"), 1);
}

TEST_F(MaterialsTest, DeleteRemovesOnlyTheMaterialRowsAndWritesItsStatusAfterwards) {
    // A movement naming a material that is about to be deleted; it must survive the deletion.
    db::Execute(db.conn(), L"insert into tcost (s_name, n_type, n_count, f_sumprice) values ('双胶纸70g', 1, 5, 2.5)");
    TickRow(grid(), 1);
    TickRow(grid(), 2);
    std::wstring question;
    // Answering no to the confirmation deletes nothing and writes no status.
    auto missed = Play([&] { Press(button(L"TavrinButton1")); }, {AnswerMsgBox(&question, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(question, L"是否确定删除？");
    EXPECT_EQ(db.Count(L"tstuff"), 3);
    EXPECT_TRUE(StatusLog().empty());

    // Answering yes deletes both ticked rows; the box text is not recorded this time.
    missed = Play([&] { Press(button(L"TavrinButton1")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(Db(L"select group_concat(s_name) from tstuff"), L"铜版纸157g");
    EXPECT_EQ(db.Count(L"tcost"), 1);  // its receipts and issues stay
    EXPECT_EQ(Column(grid(), 1), std::vector<std::wstring>{L"铜版纸157g"});
    // Exactly one status entry, written after the deletion.
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"库存耗材删除"});
}

// Movements name their material by its name alone: a material deleted and
// made again under its name finds its old movements listed under it. It
// starts from them, as their postings make the figures, so that deleting one
// of them afterwards leaves the material the sums of the others.
TEST_F(MaterialsTest, AMaterialMadeAgainUnderItsNameStartsFromItsMovementsSoDeletingOneKeepsItTheirSum) {
    const std::wstring name = L"哑粉纸128g";
    AddMaterial(db, name, L"大度", 5, 3.25, L"");
    // Receipts add and issues subtract: counts 3 + 4 - 2 = 5 and sums 3 + 1.25 - 1 = 3.25, the
    // same as the material's own figures.
    const long long first = AddMovement(db, L"", name, 1, 1, 3, 3, L"东方纸业", L"张三", L"2024-05-03");
    AddMovement(db, L"", name, 1, 0.31, 4, 1.25, L"东方纸业", L"张三", L"2024-05-04");
    AddMovement(db, L"", name, 0, 0.5, 2, 1, L"", L"李四", L"2024-05-05");
    // Reloading puts the added material on row 3.
    page().LoadAllRecords();
    ASSERT_EQ(grid().CellText(3, 1), name);
    const std::wstring figures = L"select n_stock || '/' || f_sumprice || '/' || f_price from tstuff where s_name=?";
    // Net stock and amount from the movements alone, with the amount rounded to cents.
    const std::wstring sums = L"select sum(case n_type when 1 then n_count else -n_count end) || '/' || "
                              L"round(sum(case n_type when 1 then f_sumprice else -f_sumprice end), 2) "
                              L"from tcost where s_name=?";

    TickRow(grid(), 3);
    auto missed = Play([&] { Press(button(L"TavrinButton1")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    // After deletion the material has no row, so the query yields empty text.
    ASSERT_EQ(Db(figures, {name}), L"");
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {{"the name again", Shown(editor()), [&] {
                                                                    Type(*editor().Stuffname, name);
                                                                    Press(*editor().Save);
                                                                }}});
    ASSERT_TRUE(missed.empty());
    // Made again, the material takes the movements' 5 and 3.25, with price 3.25 / 5 = 0.65, rather
    // than the zeros of a plain add.
    EXPECT_EQ(Db(figures, {name}), L"5/3.25/0.65");
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().CellText(3, 3) + L"/" + grid().CellText(3, 4) + L"/" + grid().CellText(3, 5), L"0.65/5/3.25");

    // The receipt of 3 deleted from the movement list.
    PageHost movementsHost;
    auto& movements = Instance<stock::CostMsFrm>();
    movementsHost.Embed(movements);
    long row = -1;
    for (long r = 0; r < movements.TavrinListA1->RowCount(); ++r)
        if (movements.TavrinListA1->CellText(r, 10) == std::to_wstring(first)) row = r;
    // Play runs only when the receipt was found; both forms are unloaded before the asserts, so a
    // failure still leaves nothing embedded.
    if (row >= 0) {
        TickRow(*movements.TavrinListA1, row);
        missed = Play([&] { Press(*movements.Button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    }
    movements.Unload();
    movementsHost.Unload();
    ASSERT_GE(row, 0);
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(Db(L"select count(*) from tcost where id1=?", {first}), L"0");
    // Without the 3 / 3 receipt: 4 - 2 = 2 and 1.25 - 1 = 0.25.
    EXPECT_EQ(Db(sums, {name}), L"2/0.25");
    // The material follows those sums, with price 0.25 / 2 = 0.125 shown as 0.13.
    EXPECT_EQ(Db(figures, {name}), L"2/0.25/0.13");
}

// Receipts of 2,000,000,000 and 1,000,000,000 (the second edited up from 1)
// and an issue of 1,500,000,000 between them: in the order of their ids the
// stock passes 32 bits on the way. Made again, the material takes the sums of
// all of them; only where they end beyond the range is it refused, naming it.
TEST_F(MaterialsTest, AMaterialMadeAgainIsRefusedOnlyWhereAllItsRecordsEndOutOfRange) {
    const struct {
        const wchar_t* name;
        double amounts[3];       // of the two receipts and the issue
        const wchar_t* figures;  // n_stock/f_sumprice/f_price, or nothing when refused
    } cases[] = {
        {L"牛皮纸80g", {20000000, 10000000, 15000000}, L"1500000000/15000000.0/0.01"},
        {L"珠光纸", {900000000000, 900000000000, 10}, nullptr},
    };
    const std::wstring figures = L"select n_stock || '/' || f_sumprice || '/' || f_price from tstuff where s_name=?";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        AddMovement(db, L"", c.name, 1, 0.01, 2000000000, c.amounts[0], L"", L"张三", L"2024-05-03");
        AddMovement(db, L"", c.name, 1, 0.01, 1000000000, c.amounts[1], L"", L"张三", L"2024-05-04");
        // Argument order: type (1 receipt, 0 issue), unit price, count, amount, supplier, person,
        // date.
        AddMovement(db, L"", c.name, 0, 0.01, 1500000000, c.amounts[2], L"", L"李四", L"2024-05-05");
        // Taken per case, as the first case adds a row that stays for the second.
        const long long before = db.Count(L"tstuff");
        std::wstring refusal;
        // A save taken closes the editor, and the last two steps never come;
        // a refusal is answered and the editor left, whichever was expected.
        auto missed = Play([&] { Press(button(L"TavrinButton2")); },
                           {{"the name again", Shown(editor()),
                             [&] {
                                 Type(*editor().Stuffname, c.name);
                                 Press(*editor().Save);
                             }},
                            AnswerMsgBox(&refusal, true),
                            {"leave", Shown(editor()), [&] { Press(*editor().Exit); }}});
        EXPECT_EQ(missed.size(), c.figures ? 2u : 0u);
        if (c.figures) {
            EXPECT_EQ(Db(figures, {std::wstring(c.name)}), c.figures);
            EXPECT_EQ(db.Count(L"tstuff"), before + 1);
        } else {
            EXPECT_EQ(refusal, L"材料「" + std::wstring(c.name) +
                                   L"」的库存金额将超出范围 (-999999999999.99 至 999999999999.99), 未保存.");
            EXPECT_EQ(Db(figures, {std::wstring(c.name)}), L"");
            EXPECT_EQ(db.Count(L"tstuff"), before);
        }
    }
}

TEST_F(MaterialsTest, TheNameFilterListsTheNamesContainingTheTextLiterally) {
    struct Case {
        const wchar_t* typed;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"纸", {L"铜版纸157g", L"双胶纸70g"}},
        {L"%", {L"50%_不干胶"}},
        {L"_", {L"50%_不干胶"}},
        {L"157", {L"铜版纸157g"}},
        {L"' or 1=1 --", {}},
        {L"", {L"铜版纸157g", L"双胶纸70g", L"50%_不干胶"}},
    };
    for (const auto& c : cases) {
        // The case index comes from the element's position in the array.
        SCOPED_TRACE(testing::Message() << "filter #" << (&c - cases));
        // Cleared so each filter shows only its own single status entry.
        StatusLog().clear();
        // The text is typed into the box; nothing is filtered until the search button is pressed.
        Type(*page().AskTxt, c.typed);
        Press(button(L"TavrinButton4"));
        EXPECT_EQ(Column(grid(), 1), c.names);
        // The status reports how many rows the filter left.
        EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"库存材料名称过滤, 结果:" + std::to_wstring(c.names.size())});
    }
}

TEST_F(MaterialsTest, ExportWritesNameToNoteOfTheSelectedRowsIntoTheirSheetRows) {
    ExportFolder folder(sheet::kWareHouseMsTemplate);
    ASSERT_TRUE(folder.ok());
    std::wstring nothing;
    // With no row ticked, export only shows a message and writes nothing.
    auto missed = Play([&] { Press(button(L"TavrinButton3")); }, {AnswerMsgBox(&nothing, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(nothing, L"未选定任何记录, 不能导出.");

    TickRow(grid(), 0);
    TickRow(grid(), 2);
    // The box shown after a successful export is answered with false.
    missed = Play([&] { Press(button(L"TavrinButton3")); }, {AnswerMsgBox(nullptr, false)});
    ASSERT_TRUE(missed.empty());
    const std::wstring path = folder.ExportPath(L"库存耗材汇总表.xlsx");
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"库存耗材导出路径:" + path});
    // Each ticked row goes to the sheet row of its grid position: grid rows 0 and 2 land on rows 4
    // and 6, row 5 stays blank, and column A holds the row number.
    const std::vector<SheetCell> cells = {
        {L"A1", L"库存材料汇总表", false},
        {L"A4", L"1", true},   {L"B4", L"铜版纸157g", false}, {L"C4", L"787*1092", false}, {L"D4", L"0.09", true},
        {L"E4", L"40000", true}, {L"F4", L"3500.5", true},   {L"G4", L"大度, 正度", false},
        {L"H4", L"", false},  // creator, time and id are not exported
        {L"A5", L"", false},  {L"B5", L"", false},
        {L"A6", L"3", true},   {L"B6", L"50%_不干胶", false}, {L"E6", L"-5", true}, {L"F6", L"-12.5", true},
    };
    // Compares the exported workbook's cells with those listed above.
    CheckExport(path, cells, L"materials_export");
}

TEST(MaterialForms, RegisteredForTheMainWindow) {
    // Registration must run before any lookup by form name.
    stock::RegisterStockForms();
    const core::FormEntry* list = core::FindForm(L"WareHouseMsFrm");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->slot, core::SlotStuffList);
    EXPECT_EQ(list->caption, L"库存耗材管理");
    EXPECT_EQ(list->arrangeOrder, 2);
    EXPECT_FALSE(list->adminOnly);
    EXPECT_EQ(list->kind, core::FormKind::ListPage);
    // The entry hands out the same shared instance the tests drive.
    EXPECT_EQ(&list->instance(), &Instance<WareHouseMsFrm>());
    const core::FormEntry* edit = core::FindForm(L"WareHouseFrm");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->slot, core::SlotStuffEditor);
    EXPECT_EQ(edit->caption, L"库存耗材记录");
    EXPECT_EQ(edit->kind, core::FormKind::Editor);
    EXPECT_EQ(&edit->instance(), &Instance<WareHouseFrm>());
}

TEST_F(MaterialsTest, ScreenshotOfThePageWithChineseRows) {
    // Moves the host window to 40, 40 and keeps its size.
    SetWindowPos(host.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    TickRow(grid(), 1);
    ClickCell(grid(), 0, 1);
    // The filter text is only typed, not applied, so all rows stay listed in the picture.
    Type(*page().AskTxt, L"纸");
    EXPECT_TRUE(dialogs::testing::SaveScreenshot(host, L"materials.png"));
}

}  // namespace
