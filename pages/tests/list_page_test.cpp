// The list-page template on a page with a date range, as the movement and order
// pages will use it: load and search cell sources, the date-range searches, the
// calendar pick, the delete with extras in one transaction, the export's
// numbers read back from the file, and the loose toolbar layout. The page here is a test page over tcost, driven in a real
// window over a copy of the shipped database.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/Dates.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/query/AskSqlFrm.h"
#include "pages/ListPage.h"
#include "pages/testing/PageChecks.h"
#include "platform/controls/core/CalendarMath.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages;
using namespace tavrin::wintest;
using tavrin::sql::BoundValue;
using controls::Instance;

// The captions, widths and aligns each list 11 entries, and cells lists 10, one for each grid
// column from 1 on. The constructor test below shows that adding a width or dropping a cell makes
// the page throw.
ListPageDef MovementsDef(bool framed = true) {
    ListPageDef s;
    s.formName = L"TestMovesFrm";
    s.slot = core::SlotCostList;
    s.table = L"tcost";
    s.columnCount = 11;
    s.captions = L"ID,#单号,材料名称,♀进/出,￥单价,Ω数量,￥总价,进货单位,经办人,操作时间,id";
    s.widths = L"30,50,80,50,60,60,60,100,60,120,0";
    s.aligns = L"2,2,0,1,2,2,2,0,0,2,0";
    // n_type 1 is shown as 进 and any other value as 出. In the seed rows, type 1 gives 进 for bills
    // 1 and 3.
    auto kind = [](const db::Var& v) { return std::wstring(v.ToInt64() == 1 ? L"进" : L"出"); };
    // Where a cell names two columns, the load fills the grid from the second one and the search
    // from the first. The first test shows column 8 holding s_man (张三) after the load and s_adder
    // (admin) after a search.
    s.cells = {{L"s_billno"}, {L"s_name"}, {L"n_type", L"", kind}, {L"f_price"}, {L"n_count"}, {L"f_sumprice"},
               {L"s_supplier"}, {L"s_adder", L"s_man"}, {L"s_addtime", L"s_date"}, {L"id1"}};
    // Column 10 carries id1 with a width of 0, so the row id is kept in the grid without being
    // seen.
    s.idColumn = 10;
    s.searchPrefix = L"查询结果:";
    s.deleteStatus = L"删除记录";
    s.nameColumn = L"s_name";
    s.dateColumn = L"s_date";
    s.querySpec = L"订单号////s_billno/=,类型/0//0-出货  1-进货/n_type/=,经办人////s_man/Like";
    s.compoundDateColumn = L"s_date";
    s.exportLayout.templateFile = std::wstring(sheet::kCostMsTemplate);
    s.exportLayout.fileName = L"耗材收支汇总表.xlsx";
    s.exportLayout.title = L"耗料收支记录";
    s.exportLayout.lastCell = 9;
    // Grid columns 4 to 6 (price, count, total) are written as numbers. The export test finds them
    // in sheet columns E to G and grid column 1 in B, so grid column c lands in sheet column c
    // with A counted as 0.
    s.exportLayout.numberCells = {4, 5, 6};
    s.framedToolbar = framed;
    if (framed) {
        s.tools = FrameToolbar(L"品名:", true);
    } else {
        // The loose toolbar is a single 315-twip row of five tools at fixed lefts. The layout test
        // checks that it sits under the grid, at page height minus 315 minus 50.
        s.frameHeight = 315;
        s.tools = {{L"TavrinButton2", ToolKind::Button, L"增加", 0, 0, 615, 315, PageOp::Add},
                   {L"TavrinButton1", ToolKind::Button, L"删除", 600, 0, 615, 315, PageOp::Delete},
                   {L"AskTxt", ToolKind::SearchBox, L"", 1920, 0, 1215, 315},
                   {L"TavrinButton4", ToolKind::Button, L"名查询", 3120, 0, 735, 315, PageOp::Search},
                   {L"TavrinCheck1", ToolKind::Check, L"全选", 3960, 0, 955, 255, PageOp::CheckAll}};
    }
    return s;
}

// Takes the issues' stock back inside the delete, and can be told to fail.
class MovesFrm : public ListPage {
public:
    MovesFrm() : ListPage(MovementsDef()) {}
    bool failExtras = false;
    int extrasRuns = 0;

protected:
    // For each ticked row, the count in grid column 5 is added back to the tstuff stock of the
    // name in column 2. The update runs on the connection passed in, and the delete tests show it
    // happens inside the delete's transaction.
    HookResult DeleteExtras(IDataConnection* conn, const std::vector<long>& rows) override {
        ++extrasRuns;
        for (long r : rows)
            db::Execute(conn, L"update tstuff set n_stock = n_stock + ? where s_name=?",
                        {std::stol(TavrinListA1->CellText(r, 5)), TavrinListA1->CellText(r, 2)});
        // The refusal comes after the updates have run, so when the delete test sees stock still
        // at 100, the stock updates were rolled back together with the delete.
        return failExtras ? HookResult::Refuse(L"库存回写失败") : HookResult::Ok();
    }
};

// A page with a column its table lacks.
class GapsFrm : public ListPage {
public:
    GapsFrm() : ListPage(GapsDef()) {}
    static ListPageDef GapsDef() {
        ListPageDef s = MovementsDef();
        s.formName = L"TestGapsFrm";
        // Index 6 of cells is grid column 7 (the supplier). It is replaced here with a column
        // tcost does not have, and the formatter shows 无 for the null that arrives.
        s.cells[6] = {L"s_nothing", L"", [](const db::Var& v) { return v.IsNull() ? std::wstring(L"无") : v.Text(); }};
        return s;
    }
};

class LoosePage : public ListPage {
public:
    LoosePage() : ListPage(MovementsDef(false)) {}
};

// Seeds five cost rows with a unit price of 2.5 and a total of 2.5 times the count; bill 3, count
// 7, gets 17.5. 铜版纸 is the only tstuff row, with a stock of 100.
class ListPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        StatusLog().clear();
        struct Row {
            const wchar_t *no, *name;
            long type, count;
            const wchar_t *date, *man;
        } rows[] = {
            {L"1", L"铜版纸", 1, 10, L"2010-05-01", L"张三"},
            {L"2", L"铜版纸", 0, 4, L"2010-05-02", L"李四"},
            {L"3", L"胶版纸", 1, 7, L"2010-05-03", L"张三"},
            {L"4", L"新闻纸", 0, 2, L"2010-05-30", L"王五"},
            {L"5", L"胶版纸", 0, 1, L"2010-06-01", L"李四"},
        };
        for (const Row& r : rows)
            db::Execute(db.conn(),
                        L"insert into tcost (s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_supplier, s_man, "
                        L"s_date, s_adder, s_addtime) values (?,?,?,?,?,?,?,?,?,?,?)",
                        {r.no, r.name, r.type, 2.5, r.count, 2.5 * r.count, L"纸业公司", r.man, r.date, L"admin",
                         std::wstring(r.date) + L" 08:00:00"});
        db::Execute(db.conn(), L"insert into tstuff (s_name, n_stock) values ('铜版纸', 100)");
    }
    // Reads one grid column from top to bottom, the same as pages::testing::Column but taking the
    // page.
    std::vector<std::wstring> Column(ListPage& page, long column) {
        std::vector<std::wstring> cells;
        for (long r = 0; r < page.TavrinListA1->RowCount(); ++r) cells.push_back(page.TavrinListA1->CellText(r, column));
        return cells;
    }
    DbCopy db;
    PageHost host;
};

TEST_F(ListPageTest, LoadAndSearchTakeTheirOwnCellSources) {
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    EXPECT_EQ(Column(page, 3), (std::vector<std::wstring>{L"进", L"出", L"进", L"出", L"出"}));
    EXPECT_EQ(page.TavrinListA1->CellText(0, 8), L"张三");
    EXPECT_EQ(page.TavrinListA1->CellText(0, 9), L"2010-05-01");
    Press(*page.Button(L"TavrinButton3"));
    EXPECT_EQ(page.TavrinListA1->CellText(0, 8), L"admin");
    EXPECT_EQ(page.TavrinListA1->CellText(0, 9), L"2010-05-01 08:00:00");
    page.Unload();
    host.Unload();
}

TEST_F(ListPageTest, AColumnTheTableLacksShowsEmptyAndAFailingSearchLeavesTheGridAsItWas) {
    GapsFrm& page = Instance<GapsFrm>();
    host.Embed(page);
    ASSERT_EQ(page.TavrinListA1->RowCount(), 5);
    EXPECT_EQ(Column(page, 7), std::vector<std::wstring>(5, L"无"));
    EXPECT_EQ(Column(page, 2), (std::vector<std::wstring>{L"铜版纸", L"铜版纸", L"胶版纸", L"新闻纸", L"胶版纸"}));
    // The totals trace back to the seed rows: 2.5×10=25, 2.5×4=10, 2.5×7=17.5, 2.5×2=5 and
    // 2.5×1=2.5.
    EXPECT_EQ(Column(page, 6), (std::vector<std::wstring>{L"25", L"10", L"17.5", L"5", L"2.5"}));
    EXPECT_EQ(Column(page, 3), (std::vector<std::wstring>{L"进", L"出", L"进", L"出", L"出"}));

    // The statement fails on its third row, after two were read: nothing of it shows.
    std::wstring notice;
    bool filled = true;
    auto missed = Play(
        [&] {
            // -9223372036854775807 - 1 is the smallest 64-bit integer, and SQLite's abs() raises
            // an integer overflow error on it. Reading bill 3's row therefore fails after bills 1
            // and 2 have already been read.
            filled = page.FillListBySql({L"select * from tcost where abs(case when s_billno='3' then "
                                         L"-9223372036854775807 - 1 else 1 end) > ? order by id1",
                                         {BoundValue::Integer(0)}});
        },
        {AnswerMsgBox(&notice, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(filled);
    EXPECT_NE(notice.find(L"查询失败"), std::wstring::npos);
    // The grid still holds the five rows from the load, not the two rows read before the failure.
    EXPECT_EQ(Column(page, 1), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));

    // The bound text '3' is compared as text, so only bills '4' and '5' are greater, and the
    // descending id1 order lists 5 before 4.
    ASSERT_TRUE(page.FillListBySql({L"select * from tcost where s_billno > ? order by id1 desc", {BoundValue::Text(L"3")}}));
    EXPECT_EQ(Column(page, 1), (std::vector<std::wstring>{L"5", L"4"}));
    EXPECT_EQ(Column(page, 7), std::vector<std::wstring>(2, L"无"));
    page.Unload();
    host.Unload();
}

// The dates are typed unpadded (2010-5-1) and still match the stored padded dates. Bill 4, dated
// 2010-05-30, is what tells the cases apart: the plain range leaves it out, while the compound
// search and a lone end date take it in.
TEST_F(ListPageTest, DateRangeSearchesAndTheCompoundSearchTakeTheEndDayDifferently) {
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    struct Case {
        const wchar_t *start, *end, *name;
        bool compound;
        std::vector<std::wstring> billnos;
    } cases[] = {
        {L"2010-5-1", L"2010-5-30", L"", false, {L"1", L"2", L"3"}},       // the end day left out
        {L"2010-5-1", L"2010-5-30", L"", true, {L"1", L"2", L"3", L"4"}},  // ... and taken in
        {L"", L"2010-5-30", L"", false, {L"1", L"2", L"3", L"4"}},         // alone, the end day counts
        {L"2010-5-2", L"", L"", false, {L"2", L"3", L"4", L"5"}},
        {L"2010-5-1", L"2010-6-30", L"胶版", false, {L"3", L"5"}},
        {L"", L"", L"", false, {L"1", L"2", L"3", L"4", L"5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "range #" << (&c - cases));
        StatusLog().clear();
        page.StartDate->Text(c.start);
        page.EndDate->Text(c.end);
        Type(*page.AskTxt, c.name);
        // The compound search opens the AskSqlFrm builder, which is confirmed here with nothing
        // ticked. The test expects it to write no status, unlike the plain search.
        if (c.compound) {
            auto& builder = Instance<dialogs::AskSqlFrm>();
            auto missed = Play([&] { Press(*page.Button(L"TavrinButton6")); },
                               {{"confirm with nothing ticked", Shown(builder), [&] { Press(*builder.MacButton1); }}});
            ASSERT_TRUE(missed.empty());
            EXPECT_TRUE(StatusLog().empty());
        } else {
            Press(*page.Button(L"TavrinButton3"));
            EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"查询结果:" + std::to_wstring(c.billnos.size())});
        }
        EXPECT_EQ(Column(page, 1), c.billnos);
    }
    page.Unload();
    host.Unload();
}

TEST_F(ListPageTest, ACalendarPickIsWrittenPaddedIntoItsBox) {
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    for (auto [button, box] : {std::pair{L"btnStart", page.StartDate}, std::pair{L"BtnEnd", page.EndDate}}) {
        Press(*page.Button(button));
        controls::TavrinCalendar& cal = *page.TavrinCalendar1;
        ASSERT_TRUE(cal.IsOpen());
        // The calendar's Tag holds the name of the box that a pick will be written into.
        EXPECT_EQ(cal.Tag(), box->Name());
        const controls::SimpleDate shown = cal.Shown();
        auto cells = controls::MonthGrid(shown.year, shown.month);
        int at = 0;
        while (!(cells[at].inMonth && cells[at].date.day == 3)) ++at;
        RECT r = cal.DayCellRect(at / 7, at % 7);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The mouse is moved onto the cell before it is pressed and released, which is the same
        // order a real click sends.
        SendMessageW(cal.PopupHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageW(cal.PopupHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(cal.PopupHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        EXPECT_FALSE(cal.IsOpen());
        EXPECT_EQ(box->Text(), core::PaddedDate(shown.year, shown.month, 3));
    }
    page.Unload();
    host.Unload();
}

// Grid rows 1 and 3 are bills 2 (铜版纸, count 4) and 4 (新闻纸, count 2). The first message box is the
// delete confirmation and the second carries the refusal.
TEST_F(ListPageTest, DeleteAndItsExtrasStandOrFallTogether) {
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    page.extrasRuns = 0;
    TickRow(*page.TavrinListA1, 1);
    TickRow(*page.TavrinListA1, 3);
    page.failExtras = true;
    std::wstring failure;
    auto missed = Play([&] { Press(*page.Button(L"TavrinButton2")); },
                       {AnswerMsgBox(nullptr, true), AnswerMsgBox(&failure, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_NE(failure.find(L"库存回写失败"), std::wstring::npos);
    EXPECT_EQ(db.Count(L"tcost"), 5);
    EXPECT_EQ(db.Text(L"select n_stock from tstuff"), L"100");
    EXPECT_EQ(page.TavrinListA1->RowCount(), 5);
    EXPECT_EQ(page.extrasRuns, 1);

    // The ticks are not set again, so this also shows that they survive the rolled-back delete.
    // Stock becomes 100+4=104: bill 4's 新闻纸 has no tstuff row, so its update changes nothing.
    page.failExtras = false;
    StatusLog().clear();
    missed = Play([&] { Press(*page.Button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(db.Text(L"select group_concat(s_billno) from (select s_billno from tcost order by id1)"), L"1,3,5");
    EXPECT_EQ(db.Text(L"select n_stock from tstuff"), L"104");
    EXPECT_EQ(Column(page, 1), (std::vector<std::wstring>{L"1", L"3", L"5"}));
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"删除记录"});
    EXPECT_EQ(page.extrasRuns, 2);
    page.Unload();
    host.Unload();
}

// With nothing ticked, the confirmation is still asked and the delete status is still written. No
// rows go and DeleteExtras is never called.
TEST_F(ListPageTest, ADeleteWithNothingSelectedAsksButRunsNoExtras) {
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    page.extrasRuns = 0;
    page.failExtras = false;
    StatusLog().clear();
    std::wstring question;
    auto missed = Play([&] { Press(*page.Button(L"TavrinButton2")); }, {AnswerMsgBox(&question, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(question, L"是否确定删除？");
    EXPECT_EQ(page.extrasRuns, 0);
    EXPECT_EQ(db.Count(L"tcost"), 5);
    EXPECT_EQ(db.Text(L"select n_stock from tstuff"), L"100");
    EXPECT_EQ(page.TavrinListA1->RowCount(), 5);
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"删除记录"});
    page.Unload();
    host.Unload();
}

// Bills 6 to 8 follow the five seed rows, so they are grid rows 5 to 7. In RowText, index 3 is
// grid column 4 (price) and index 5 is grid column 6 (total).
TEST_F(ListPageTest, ExportedNumbersAreTheStoredOnesToTheLastDigitAndTextStaysText) {
    pages::testing::ExportFolder folder(sheet::kCostMsTemplate);
    ASSERT_TRUE(folder.ok());
    struct Stored {
        const wchar_t* no;
        db::Var price, count, sum;
    } stored[] = {
        {L"6", 1e15, -1e15, 123456789.12345679},
        {L"7", 1e-07, 3L, 0.1 + 0.2},
        {L"8", L"abc", 2L, 12.5},
    };
    for (const Stored& r : stored)
        db::Execute(db.conn(),
                    L"insert into tcost (s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_date) "
                    L"values (?,'铜版纸',1,?,?,?,'2010-06-02')",
                    {r.no, r.price, r.count, r.sum});
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    ASSERT_EQ(page.TavrinListA1->RowCount(), 8);
    // What the grid shows: 15 digits, exponent forms.
    EXPECT_EQ(pages::testing::RowText(*page.TavrinListA1, 5)[3], L"1e+15");
    // The grid's text keeps 15 significant digits, so 123456789.12345679 is shown as
    // 123456789.123457, while G9 below must hold the full stored double.
    EXPECT_EQ(pages::testing::RowText(*page.TavrinListA1, 5)[5], L"123456789.123457");
    EXPECT_EQ(pages::testing::RowText(*page.TavrinListA1, 6)[3], L"1e-07");
    // Changed in the table after the grid was filled: the export writes what the grid shows.
    db::Execute(db.conn(), L"update tcost set f_sumprice=99 where s_billno='8'");
    // Bill 8's total has just been changed to 99 in the table, but G11 is expected to be 12.5, the
    // value the grid loaded.
    for (long r : {5L, 6L, 7L}) TickRow(*page.TavrinListA1, r);

    std::wstring open;
    // The offer to open the file is declined, so the file stays closed and can be opened here.
    auto missed = Play([&] { Press(*page.Button(L"TavrinButton5")); }, {AnswerMsgBox(&open, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(open, L"是否打开已导出文件？");
    std::wstring error;
    auto book = sheet::Workbook::Open(folder.ExportPath(L"耗材收支汇总表.xlsx"), &error);
    ASSERT_TRUE(book) << win::ToUtf8(error);
    sheet::Worksheet& ws = *book->FirstSheet();
    struct Number {
        const wchar_t* address;
        double value;
    } numbers[] = {
        {L"E9", 1e15}, {L"F9", -1e15}, {L"G9", 123456789.12345679}, {L"E10", 1e-07}, {L"F10", 3}, {L"G10", 0.1 + 0.2},
        {L"F11", 2},   {L"G11", 12.5},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(win::ToUtf8(n.address));
        const sheet::CellValue cell = ws.Cell(n.address);
        EXPECT_EQ(cell.kind, sheet::CellKind::Number) << cell.text;
        EXPECT_EQ(cell.number, n.value);
    }
    // Text columns stay text, digits or not; a number column holding a text writes the text.
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {{L"B9", L"6"}, {L"C9", L"铜版纸"}, {L"E11", L"abc"}};
    for (const auto& [address, text] : texts) {
        SCOPED_TRACE(win::ToUtf8(address));
        EXPECT_EQ(ws.Cell(address).kind, sheet::CellKind::Text);
        EXPECT_EQ(ws.Text(address), text);
    }
    book->Close();
    page.Unload();
    host.Unload();
}

TEST_F(ListPageTest, AnExportTheSystemHasNoProgramForIsToldOnceAndStaysInExport) {
    // The test needs a system with no program registered for .xlsx, so that the real shell refuses
    // to open the file.
    ASSERT_EQ(ProgramFor(L".xlsx"), L"")
        << "this system opens .xlsx files with a program: the test needs one that has none";
    pages::testing::ExportFolder folder(sheet::kCostMsTemplate);
    ASSERT_TRUE(folder.ok());
    MovesFrm& page = Instance<MovesFrm>();
    host.Embed(page);
    TickRow(*page.TavrinListA1, 0);
    const std::wstring path = folder.ExportPath(L"耗材收支汇总表.xlsx");
    // The real shell is asked: yes to opening the file.
    std::wstring open, told, another;
    auto missed = Play([&] { Press(*page.Button(L"TavrinButton5")); },
                       {AnswerMsgBox(&open, true), AnswerMsgBox(&told, true), AnswerMsgBox(&another, true)});
    // Three answers are queued but only two boxes should appear, so the third answer is the one
    // left unused. Its captured text names any unexpected third message.
    EXPECT_EQ(missed, std::vector<std::string>{"message box OK"}) << "a third message: " << win::ToUtf8(another);
    EXPECT_EQ(open, L"是否打开已导出文件？");
    // The notice is "无法打开 ", the path, CRLF, then the system's text for ERROR_NO_ASSOCIATION.
    EXPECT_EQ(told, L"无法打开 " + path + L"\r\n" + win::SystemMessage(ERROR_NO_ASSOCIATION, path));
    // The export is done and reported all the same.
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    // Even though opening failed, the export file exists and the last status line is its path.
    ASSERT_FALSE(StatusLog().empty());
    EXPECT_EQ(StatusLog().back(), path);
    page.Unload();
    host.Unload();
}

TEST_F(ListPageTest, APageWhoseColumnListsDisagreeIsNeverBuilt) {
    // The columnCount, widths and cells entries must agree. One extra width, or one missing cell,
    // makes the constructor throw std::invalid_argument before any window is built.
    EXPECT_NO_THROW({ ListPage page(MovementsDef()); });
    ListPageDef extraWidth = MovementsDef();
    extraWidth.widths += L",60";
    EXPECT_THROW({ ListPage page(extraWidth); }, std::invalid_argument);
    ListPageDef missingCell = MovementsDef();
    missingCell.cells.pop_back();
    EXPECT_THROW({ ListPage page(missingCell); }, std::invalid_argument);
}

// Without a frame, the tools sit 50 twips above the bottom and the grid stops 100 twips above the
// toolbar row. The frame and the date boxes are never created.
TEST_F(ListPageTest, ALooseToolbarRunsAlongTheBottomUnderTheGrid) {
    LoosePage& page = Instance<LoosePage>();
    host.Embed(page);
    const double top = page.Height() - 315 - 50;
    for (const wchar_t* name : {L"TavrinButton1", L"TavrinButton2", L"TavrinButton4", L"AskTxt"})
        EXPECT_NEAR(page.Controls(name)->Top(), top, 15) << std::string(name, name + wcslen(name));
    EXPECT_NEAR(page.Controls(L"AskTxt")->Left(), 1920, 15);
    EXPECT_NEAR(page.TavrinListA1->Height(), page.Height() - 315 - 100, 15);
    EXPECT_EQ(page.TavrinFrame1, nullptr);
    EXPECT_EQ(page.StartDate, nullptr);
    // The loose toolbar's search button searches by name: only the rows whose
    // name holds the text stay, and a text every name holds brings all back.
    Type(*page.AskTxt, L"胶版");
    Press(*page.Button(L"TavrinButton4"));
    EXPECT_EQ(Column(page, 1), (std::vector<std::wstring>{L"3", L"5"}));
    Type(*page.AskTxt, L"铜版纸");
    Press(*page.Button(L"TavrinButton4"));
    EXPECT_EQ(Column(page, 1), (std::vector<std::wstring>{L"1", L"2"}));
    Type(*page.AskTxt, L"纸");
    Press(*page.Button(L"TavrinButton4"));
    EXPECT_EQ(Column(page, 1), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
    page.Unload();
    host.Unload();
}

}  // namespace
