// The grid driven like a user: ticks, current row, in-place edit, events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
using namespace tavrin::controls::test;

namespace {

// Fixture that shows a form holding one grid with five columns and logs each grid event as a short
// tag, so tests can check both which events fire and in what order.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildSkins();
        form = std::make_unique<Form>(L"GridHost");
        form->Show();
        grid = &form->Add<TavrinListA>(L"TavrinListA1", 150, 150, 8415, 3855);
        // Only columns 2 and 3 open an in-place editor on click; column 1 takes no typing, as the
        // click test checks.
        grid->editboxenable = true;
        grid->editboxcol = L"2,3";
        // The last column is 0 pixels wide, so it is not drawn, but its text is still stored and
        // read back through CellText.
        grid->SetColumns(5, L"ID,纸张种类,张纸格式,备注,id", L"30,80,100,150,0", L"2,0,0,0,0");
        grid->ShowGrid();
        // The row is logged as a number, so a row index past 32767 shows up in the log unchanged.
        grid->RowChange = [this](long, long& row, long) { log.push_back(L"row" + std::to_wstring(row)); };
        grid->GridClick = [this](int, int, long, long) { log.push_back(L"grid"); };
        grid->CellClick = [this](int16_t, int16_t, int16_t col, long) { log.push_back(L"cell" + std::to_wstring(col)); };
        grid->RowDblClick = [this](int, int, long, long) { log.push_back(L"dbl"); };
    }
    void TearDown() override { form->Unload(); }
    // Midpoint of a cell in grid client coordinates; a cell from x 47 to 127 gives x 87.
    POINT Center(long row, long col) {
        RECT r = grid->CellRect(row, col);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::unique_ptr<Form> form;
    TavrinListA* grid = nullptr;
    std::vector<std::wstring> log;
};

// Adding, setting, ticking and deleting rows from code must leave the event log empty; only user
// input raises events.
TEST_F(GridTest, RowOperationsFromTheProgramRaiseNoEvents) {
    // A text row is split at commas, and the leading comma leaves column 0 empty.
    grid->AddRow(L",铜版纸,A4,备注一,11");
    // Cells passed one by one are kept whole, so "大,小" stays a single cell in column 3.
    grid->AddRowCells({L"", L"胶版纸", L"A3", L"大,小", L"12"});
    // The index 0 places the row after row 0, so it becomes row 1 and the row added second moves
    // to row 2.
    grid->AddRow(L",插入,B5,,13", 0);
    grid->RefreshGrid();
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->CellText(1, 1), L"插入");
    EXPECT_EQ(grid->CellText(2, 3), L"大,小");
    // Without a column, the split values fill columns 1 to 4 in order.
    grid->SetRow(2, L"新纸,A5,x,12");
    EXPECT_EQ(grid->CellText(2, 1), L"新纸");
    EXPECT_EQ(grid->CellText(2, 4), L"12");
    // With a start column the text goes into that one cell unsplit, so "a,b" keeps its comma.
    grid->SetRow(0, L"a,b", 3);
    EXPECT_EQ(grid->CellText(0, 3), L"a,b");
    // Ticked rows come back as ascending indexes joined by commas.
    grid->SelectAllRows(1);
    EXPECT_EQ(grid->GetSelectedRows(), L"0,1,2");
    grid->DeleteSelectedRows();
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_TRUE(log.empty());
}

// A click near the left edge of column 0 hits the tick box: it toggles the row and logs row then
// grid, with no cell event. A click on a cell logs row, grid and then the cell's column.
TEST_F(GridTest, ClicksTickRowsAndReportTheRowThenTheGridThenTheCell) {
    for (int i = 0; i < 3; ++i) grid->AddRow(L",纸" + std::to_wstring(i) + L",A4,,1");
    RECT tick = grid->CellRect(1, 0);
    Click(grid->Hwnd(), tick.left + 8, (tick.top + tick.bottom) / 2);
    EXPECT_TRUE(grid->IsRowSelected(1));
    EXPECT_EQ(grid->GetSelectedRows(), L"1");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"row1", L"grid"}));
    log.clear();
    POINT p = Center(2, 1);
    Click(grid->Hwnd(), p.x, p.y);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"row2", L"grid", L"cell1"}));
    EXPECT_EQ(grid->GetCurrentRow(), 2);
    EXPECT_FALSE(grid->Editing());  // column 1 takes no typing
    log.clear();
    DoubleClick(grid->Hwnd(), p.x, p.y);
    EXPECT_EQ(log.back(), L"dbl");
    // A second click on the same tick box unticks row 1, so no row is left ticked.
    Click(grid->Hwnd(), tick.left + 8, (tick.top + tick.bottom) / 2);
    EXPECT_EQ(grid->GetSelectedRows(), L"");
}

// The editor is its own focused window, and its text reaches the cell only when the edit ends.
TEST_F(GridTest, InPlaceEditEndedByEndEditKeepsTheTypedValueWhole) {
    grid->AddRow(L",铜版纸,A4,,1");
    POINT p = Center(0, 3);
    Click(grid->Hwnd(), p.x, p.y);
    ASSERT_TRUE(grid->Editing());
    HWND edit = GetFocus();
    ASSERT_NE(edit, grid->Hwnd());
    // Selecting all of the editor's text first makes the typing replace the old value instead of
    // adding to it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    TypeText(edit, L"加急,双面");
    EXPECT_EQ(grid->CellText(0, 3), L"");  // not committed yet
    grid->EndEdit();
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(grid->CellText(0, 3), L"加急,双面");
    // The comma in the typed value neither splits the cell nor spills into the hidden column.
    EXPECT_EQ(grid->CellText(0, 4), L"1");
}

// Return writes the typed value to the cell; Escape closes the editor and keeps the old value.
TEST_F(GridTest, EnterCommitsAndEscapeCancels) {
    grid->AddRow(L",铜版纸,A4,旧,1");
    POINT p = Center(0, 2);
    Click(grid->Hwnd(), p.x, p.y);
    HWND edit = GetFocus();
    SendMessageW(edit, EM_SETSEL, 0, -1);
    TypeText(edit, L"B5");
    Key(edit, VK_RETURN);
    EXPECT_EQ(grid->CellText(0, 2), L"B5");
    p = Center(0, 3);
    Click(grid->Hwnd(), p.x, p.y);
    edit = GetFocus();
    TypeText(edit, L"丢弃");
    Key(edit, VK_ESCAPE);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(grid->CellText(0, 3), L"旧");
}

// With no current row, the first Down goes to row 0. Space ticks the current row without logging
// anything, and End jumps to the last row.
TEST_F(GridTest, KeyboardMovesTheCurrentRowAndSpaceTicks) {
    for (int i = 0; i < 4; ++i) grid->AddRow(L",r" + std::to_wstring(i));
    Key(grid->Hwnd(), VK_DOWN);
    Key(grid->Hwnd(), VK_DOWN);
    EXPECT_EQ(grid->GetCurrentRow(), 1);
    Key(grid->Hwnd(), VK_SPACE);
    Key(grid->Hwnd(), VK_END);
    Key(grid->Hwnd(), VK_SPACE);
    EXPECT_EQ(grid->GetSelectedRows(), L"1,3");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"row0", L"row1", L"row3"}));
}

// One wheel notch moves three rows. SB_BOTTOM leaves the last row fully visible with no empty row
// below it. End and Home move the current row and scroll it into view.
TEST_F(GridTest, WheelScrollBarAndKeysMoveTheRowsOnShow) {
    for (int i = 0; i < 40; ++i) grid->AddRow(L",r" + std::to_wstring(i));
    const int header = grid->HeaderHeight();
    // A negative high word is one notch toward the user, which scrolls the rows forward.
    SendMessageW(grid->Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(grid->CellRect(3, 1).top, header) << "three rows a notch";
    SendMessageW(grid->Hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    RECT client;
    GetClientRect(grid->Hwnd(), &client);
    EXPECT_LE(grid->CellRect(39, 1).bottom, client.bottom) << "the last row on show";
    EXPECT_GT(grid->CellRect(39, 1).bottom + grid->RowHeight(), client.bottom) << "and nothing below it";
    SendMessageW(grid->Hwnd(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid->CellRect(0, 1).top, header);
    Key(grid->Hwnd(), VK_END);
    EXPECT_EQ(grid->GetCurrentRow(), 39);
    EXPECT_LE(grid->CellRect(39, 1).bottom, client.bottom) << "the current row scrolled into view";
    Key(grid->Hwnd(), VK_HOME);
    EXPECT_EQ(grid->CellRect(0, 1).top, header);
}

// Layout and paint counters show that a refill is batched into one pass whatever its row count,
// not one pass per row.
TEST_F(GridTest, ARefillCostsOneLayoutAndOnePaintWhateverItsRows) {
    // As a search refills a grid on show: clear, add every row, refresh.
    auto refill = [&](int rows) {
        // Pumping first keeps work left over from earlier steps out of the counts.
        Pump();
        const long layouts = grid->LayoutCount(), paints = grid->PaintCount();
        grid->ClearRows();
        for (int i = 0; i < rows; ++i)
            grid->AddRowCells({L"", L"纸" + std::to_wstring(i), L"A4", L"", std::to_wstring(i)});
        grid->RefreshGrid();
        Pump();
        return std::make_pair(grid->LayoutCount() - layouts, grid->PaintCount() - paints);
    };
    EXPECT_EQ(refill(3), std::make_pair(1L, 1L));
    EXPECT_EQ(refill(20000), std::make_pair(1L, 1L));
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(grid->Hwnd(), SB_VERT, &si));
    // The scroll range ends at row count minus one: 20000 rows give 19999.
    EXPECT_EQ(si.nMax, 19999);

    // Rows added one by one without a refresh (an editor's grid) show all the same.
    Pump();
    const long layouts = grid->LayoutCount(), paints = grid->PaintCount();
    // Five hundred AddRow calls with no refresh still cost one layout and one paint at the next
    // pump, and the range grows to 20500 - 1.
    for (int i = 0; i < 500; ++i) grid->AddRow(L",more,A3,," + std::to_wstring(i));
    Pump();
    EXPECT_EQ(grid->LayoutCount() - layouts, 1);
    EXPECT_EQ(grid->PaintCount() - paints, 1);
    ASSERT_TRUE(GetScrollInfo(grid->Hwnd(), SB_VERT, &si));
    EXPECT_EQ(si.nMax, 20499);
    // A key right after an add acts on the grid as it now stands.
    grid->AddRow(L",last,A5,,x");
    // No pump runs between the add and the key, yet End still lands on row 20500, so key handling
    // sees the new row count before the deferred layout runs.
    Key(grid->Hwnd(), VK_END);
    EXPECT_EQ(grid->GetCurrentRow(), 20500);
    RECT r = grid->CellRect(20500, 1);
    RECT client;
    GetClientRect(grid->Hwnd(), &client);
    EXPECT_GT(r.top, 0);
    EXPECT_LE(r.bottom, client.bottom);
}

// Row indexes past the 16-bit range must stay intact in events, selection, deletion and
// select-all.
TEST_F(GridTest, RowsPast32767AreReportedSelectedAndDeletedAsThemselves) {
    for (int i = 0; i < 40000; ++i) grid->AddRowCells({L"", L"r" + std::to_wstring(i), L"", L"", std::to_wstring(i + 1)});
    grid->RefreshGrid();
    Pump();
    Key(grid->Hwnd(), VK_END);
    EXPECT_EQ(log.back(), L"row39999");
    // Page Up from row 39999 moves one page back, which is still well past 32767.
    Key(grid->Hwnd(), VK_PRIOR);
    Key(grid->Hwnd(), VK_SPACE);
    const long ticked = grid->GetCurrentRow();
    EXPECT_GT(ticked, 32767);
    EXPECT_EQ(log.back(), L"row" + std::to_wstring(ticked));
    EXPECT_EQ(grid->GetSelectedRows(), std::to_wstring(ticked));
    grid->DeleteSelectedRows();
    ASSERT_EQ(grid->RowCount(), 39999);
    // Deleting shifts later rows up by one, so the ticked index now holds the text of the row
    // after it.
    EXPECT_EQ(grid->CellText(ticked, 1), L"r" + std::to_wstring(ticked + 1));
    EXPECT_EQ(grid->CellText(ticked - 1, 1), L"r" + std::to_wstring(ticked - 1));
    // Select all names every row, the last one included.
    grid->SelectAllRows(1);
    const std::wstring all = grid->GetSelectedRows();
    // 39999 rows give 39998 commas, and the list ends with the last index, 39998.
    EXPECT_EQ(all.substr(all.rfind(L',') + 1), L"39998");
    EXPECT_EQ(std::count(all.begin(), all.end(), L','), 39998);
}

}  // namespace
