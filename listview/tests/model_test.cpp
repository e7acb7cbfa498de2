// The list view without its window: layout over sizes, styles and item counts, cell
// arithmetic, hit tests, selection by pointer, keys, marquee, find, in-place edit.
#include <gtest/gtest.h>

#include "listview/tests/FakeUi.h"

using namespace tavrin::listview;
using tavrin::listview::fake::Fixture;

namespace {

// Moves, presses and releases at one point. Only the press gets the shift state, and the tests use
// 2 for Ctrl.
void Click(ListModel& m, float x, float y, int16_t shift = 0) {
    m.HandleMouseMove(0, x, y);
    m.HandleLeftDown(shift, x, y);
    m.HandleMouseUp(1, x, y);
}

}  // namespace

// Each row gives a window size, view style, item count and whether the title and tip are shown.
// Then come the expected layout counts and whether the left bar (ui.visible[0]) and bottom bar
// (ui.visible[1]) appear. In style 0 at 300×200, 12 items fill 4×3 cells with no bar, and the 13th
// brings the left bar. In style 1, an 8th item brings the bottom bar and drops rowsPerColumn from
// 7 to 6.
TEST(ListLayout, CapacityTable) {
    struct Case {
        int32_t w, h, style, items;
        bool title, tip;
        int32_t detailRows, cellsPerRow, visibleRows, rowsPerColumn, visibleColumns;
        bool left, bottom;
    };
    const Case cases[] = {
        {300, 200, 0, 0, true, true, 7, 4, 3, 7, 1, false, false},
        {300, 200, 0, 12, true, true, 7, 4, 3, 7, 1, false, false},
        {300, 200, 0, 13, true, true, 7, 4, 3, 7, 1, true, false},   // 281 / 68 = 4 with the bar
        {500, 400, 0, 10, true, true, 17, 7, 6, 16, 2, false, false},
        {300, 200, 0, 5, false, false, 9, 4, 3, 9, 1, false, false},
        {300, 200, 1, 7, true, true, 7, 4, 3, 7, 1, false, false},
        {300, 200, 1, 8, true, true, 7, 4, 3, 6, 1, false, true},    // bottom bar takes 17 rows of pixels
        {300, 200, 2, 7, true, true, 7, 4, 3, 7, 1, false, false},
        {300, 200, 2, 8, true, true, 7, 4, 3, 7, 1, true, false},
        {100, 100, 0, 50, true, true, 2, 1, 1, 2, 0, true, false},
    };
    // Each case starts from a fresh fixture. Turning the title and tip off raises the 300×200
    // detail rows from 7 to 9.
    for (const auto& c : cases) {
        Fixture f(c.w, c.h);
        if (!c.title) f.model.SetHeader(L"", false);
        if (!c.tip) f.model.SetTipVisible(false);
        f.model.ChangeStyle(c.style);
        f.Fill(c.items);
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " style " << c.style << " items " << c.items);
        EXPECT_EQ(f.model.DetailRows(), c.detailRows);
        EXPECT_EQ(f.model.CellsPerRow(), c.cellsPerRow);
        EXPECT_EQ(f.model.VisibleRows(), c.visibleRows);
        EXPECT_EQ(f.model.RowsPerColumn(), c.rowsPerColumn);
        EXPECT_EQ(f.model.VisibleColumns(), c.visibleColumns);
        EXPECT_EQ(f.ui.visible[0], c.left);
        EXPECT_EQ(f.ui.visible[1], c.bottom);
    }
}

TEST(ListLayout, ScrollRanges) {
    {
        Fixture f;  // icon grid, 13 items: 13 / 4 + 2 - 3 = 2.25
        f.Fill(13);
        EXPECT_EQ(f.model.Scroll(Bar::Left).Max(), 2);
        EXPECT_EQ(f.model.Scroll(Bar::Left).LargeChange(), 1);
        // The bar rectangle shows the layout: 17 px wide against the right edge less 1 px,
        // starting below the 22 px title and ending above the 20 px status bar.
        EXPECT_EQ(f.ui.placed[0], (Rect{300 - 17 - 1, 22, 300 - 1, 200 - 20}));
    }
    {
        Fixture f;
        f.model.ChangeStyle(1);
        f.Fill(8);  // 8 / 6 + 1 - 1 = 1.33
        EXPECT_EQ(f.model.Scroll(Bar::Bottom).Max(), 1);
        EXPECT_EQ(f.ui.placed[1], (Rect{1, 200 - 20 - 17, 1 + 297, 200 - 20}));
    }
    {
        Fixture f;
        f.model.ChangeStyle(2);
        f.Fill(40);
        // In details, the maximum is the item count minus the 7 visible rows plus 3: 40 gives 36.
        EXPECT_EQ(f.model.Scroll(Bar::Left).Max(), 40 - 7 + 3);
        EXPECT_EQ(f.model.Scroll(Bar::Left).LargeChange(), 10);
    }
}

// Column widths total 350 against a 300 px window. The bottom bar therefore runs from -10 to 60,
// with a large change of 50, the overflow. OriginX is the bar value negated, so -10 shifts the
// content 10 px right.
TEST(ListLayout, WideColumnsShowTheBottomBarFromMinusTen) {
    Fixture f;
    f.model.ChangeStyle(2);
    ASSERT_EQ(f.model.Store().SetTitle(L"名称", 200), Fault::None);
    ASSERT_EQ(f.model.Store().SetTitle(L"大小", 150), Fault::None);
    f.Fill(3);
    auto& b = f.model.Scroll(Bar::Bottom);
    EXPECT_TRUE(f.ui.visible[1]);
    EXPECT_EQ(b.Min(), -10);
    EXPECT_EQ(b.Max(), 350 - 300 + 10);
    EXPECT_EQ(b.LargeChange(), 50);
    b.SetValue(-10);
    EXPECT_EQ(f.model.OriginX(), 10);
    b.SetValue(25);
    EXPECT_EQ(f.model.OriginX(), -25);
    // Back in the icon grid the bar no longer reaches below 0.
    f.model.ChangeStyle(1);
    EXPECT_EQ(b.Min(), 0);
}

TEST(ListLayout, CellSizeRules) {
    Fixture f;
    // The call is refused as a whole, so the width stays at the default 68.
    f.model.SetCellSize(20, 30, 16, 16);  // 30 - 16 = 14 is not > 17
    EXPECT_EQ(f.model.CellW(), 68);
    f.model.SetCellSize(48, 40, 16, 16);
    EXPECT_EQ(f.model.CellW(), 48);
    EXPECT_EQ(f.model.CellH(), 40);
    // Each of these is refused and leaves 48×40: sides under 16, icon sides under 8, or an icon of
    // 17 in a cell 20 wide.
    const int32_t rejected[][4] = {{15, 40, 8, 8}, {40, 15, 8, 8}, {40, 40, 7, 8}, {40, 40, 8, 7}, {20, 40, 17, 8}};
    for (auto& r : rejected) {
        f.model.SetCellSize(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(f.model.CellW(), 48);
        EXPECT_EQ(f.model.CellH(), 40);
    }
    // 0 and 41 both leave the default 37, while 40 is taken.
    f.model.SetBarBackHotHeight(0);
    EXPECT_EQ(f.model.HotBarHeight(), 37);
    f.model.SetBarBackHotHeight(41);
    EXPECT_EQ(f.model.HotBarHeight(), 37);
    f.model.SetBarBackHotHeight(40);
    EXPECT_EQ(f.model.HotBarHeight(), 40);
}

TEST(ListLayout, HeaderTitleIsCutByBytes) {
    Fixture f;
    // 25 ASCII characters are cut to 20, and the lines below show how wide characters count.
    f.model.SetHeader(std::wstring(25, L'a'), true);
    EXPECT_EQ(f.model.TitleText(), std::wstring(20, L'a'));
    f.model.SetHeader(std::wstring(15, L'中'), true);  // 30 bytes: kept whole as 15 characters
    EXPECT_EQ(f.model.TitleText(), std::wstring(15, L'中'));
    f.model.SetHeader(std::wstring(21, L'中'), true);  // cut to its first 20 characters
    EXPECT_EQ(f.model.TitleText(), std::wstring(20, L'中'));
    // Hiding the toolbar shrinks the title to 1 px.
    f.model.SetHeader(L"t", false);
    EXPECT_EQ(f.model.TitleHeight(), 1);
    EXPECT_FALSE(f.model.ToolbarShown());
}

// Only styles 0 to 2 are accepted; any other value leaves the current style.
TEST(ListLayout, StyleChangeIgnoresUnknownStyles) {
    Fixture f;
    f.model.ChangeStyle(2);
    f.model.ChangeStyle(3);
    EXPECT_EQ(f.model.ViewStyle(), 2);
    f.model.ChangeStyle(-1);
    EXPECT_EQ(f.model.ViewStyle(), 2);
}

// GetFuncStyle turns true only after the host enables a button and Display runs. Indices outside
// the buttons are false, and button 0 also waits for items.
TEST(ListLayout, ToolbarStateAfterDisplay) {
    Fixture f;
    f.model.Display();
    EXPECT_FALSE(f.model.GetFuncStyle(1));  // allowed but not enabled
    f.model.SetToolBar(1, true);
    f.model.Display();
    EXPECT_TRUE(f.model.GetFuncStyle(1));
    EXPECT_FALSE(f.model.GetFuncStyle(0));
    EXPECT_FALSE(f.model.GetFuncStyle(5));
    EXPECT_FALSE(f.model.GetFuncStyle(-1));
    f.model.SetToolBar(0, true);
    EXPECT_FALSE(f.model.GetFuncStyle(0));  // list needs items
    f.Fill(2);
    EXPECT_TRUE(f.model.GetFuncStyle(0));
}

// For every style and each of 30 items, place → (row, col) → place round-trips, and positions
// equal places. Place 0, place 31 and a negative row all give -1.
TEST(ListLayout, CellArithmeticRoundTrips) {
    for (int style = 0; style < 3; ++style) {
        Fixture f(420, 300);
        f.model.ChangeStyle(style);
        f.Fill(30);
        for (int32_t k = 1; k <= 30; ++k) {
            const int32_t row = f.model.RowOfPlace(k), col = f.model.ColOfPlace(k);
            EXPECT_EQ(f.model.PlaceOfCell(row, col), k) << "style " << style << " place " << k;
            EXPECT_EQ(f.model.PosOfPlace(k), k);
            EXPECT_EQ(f.model.PlaceOfPos(k), k);
        }
        EXPECT_EQ(f.model.PosOfPlace(0), -1);
        EXPECT_EQ(f.model.PosOfPlace(31), -1);
        EXPECT_EQ(f.model.PlaceOfCell(-1, 2), -1);
    }
}

// CellRef holds the position, row and column counted from 0. In style 0, item 5 starts the second
// row of 4, so it is {5,1,0}. In style 1, it is the fifth row of the single column.
TEST(ListLayout, CellsToDrawFollowTheStyle) {
    Fixture f;  // 300 x 200
    f.Fill(5);
    auto cells = f.model.CellsToDraw();
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[4], (CellRef{5, 1, 0}));  // 4 per row
    f.model.ChangeStyle(1);
    cells = f.model.CellsToDraw();
    EXPECT_EQ(cells[4], (CellRef{5, 4, 0}));  // one column of 7 rows
    f.model.ChangeStyle(2);
    // Passing "-1" marks item 2 selected, so details draws it a second time, last.
    f.model.SetItemData(2, false, L"-1", L"", L"", -1);
    cells = f.model.CellsToDraw();
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells.back(), (CellRef{2, 1, 0}));  // the selected row again, on top
}

TEST(ListLayout, ScrollingMovesTheFirstDrawnItem) {
    Fixture f;
    f.Fill(40);
    // A value of 2 skips two rows of 4, so the first drawn item is 9. In details, one row is one
    // item, so a value of 5 gives 6.
    f.model.Scroll(Bar::Left).SetValue(2);
    EXPECT_EQ(f.model.TopPos(), 9);
    f.model.ChangeStyle(2);
    EXPECT_EQ(f.model.TopPos(), 1);
    f.model.Scroll(Bar::Left).SetValue(5);
    EXPECT_EQ(f.model.TopPos(), 6);
    // Deleting the first drawn item makes the list's first item the first drawn.
    ASSERT_EQ(f.model.DeleteItem(6), Fault::None);
    EXPECT_EQ(f.model.TopPos(), 1);
}

// A list scrolled to its end whose bar then goes (items deleted, the window enlarged)
// starts again at its first item: nothing before the old top would be reachable.
TEST(ListLayout, AHiddenBarShowsTheListFromItsFirstItem) {
    // Each case pairs a style with the bar it scrolls, and removes the bar either by deleting
    // items or by enlarging the window.
    enum How { kDelete, kEnlarge };
    struct Case {
        int32_t style;
        Bar bar;
        How how;
    };
    const Case cases[] = {
        {0, Bar::Left, kDelete},    {0, Bar::Left, kEnlarge}, {1, Bar::Bottom, kDelete},
        {1, Bar::Bottom, kEnlarge}, {2, Bar::Left, kDelete},  {2, Bar::Left, kEnlarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.how == kDelete ? " delete" : " enlarge"));
        Fixture f;
        f.model.ChangeStyle(c.style);
        f.Fill(40);
        ScrollbarModel& bar = f.model.Scroll(c.bar);
        ASSERT_TRUE(f.ui.visible[c.bar == Bar::Left ? 0 : 1]);
        // Near the end: in the list style the last value may name a place past the items.
        bar.SetValue(bar.Max() - 1);
        const int32_t top = f.model.TopPos();
        ASSERT_GT(top, 1);
        if (c.how == kDelete) {
            // Items before the top go one by one until the rest fit.
            for (int32_t p = 1; p < top && f.ui.visible[c.bar == Bar::Left ? 0 : 1]; ++p)
                ASSERT_EQ(f.model.DeleteItem(p), Fault::None);
        } else {
            // A new size needs Start and Display before the layout and bars are recomputed.
            f.model.SetSize(2000, 2000, 2000, 2000);
            f.model.Start();
            f.model.Display();
        }
        ASSERT_FALSE(f.ui.visible[c.bar == Bar::Left ? 0 : 1]) << "the bar went";
        EXPECT_EQ(bar.Value(), 0);
        EXPECT_EQ(f.model.TopPos(), f.model.Store().GetFirstPos());
        const auto cells = f.model.CellsToDraw();
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front().pos, f.model.Store().GetFirstPos()) << "the first item is drawn first";
        EXPECT_EQ(static_cast<int64_t>(cells.size()), f.model.Store().GetItemCount()) << "every item reachable";
    }
}

TEST(ListLayout, DegenerateSizesDoNotDivideByZero) {
    Fixture f(100, 100);
    // The cell is wider than the window, so no cell fits and CellsPerRow is 0. The calls below
    // only need to return; row and column still come out at least 1.
    f.model.SetCellSize(2000, 2000, 100, 100);  // no cell fits a row
    f.Fill(30);
    EXPECT_EQ(f.model.CellsPerRow(), 0);
    EXPECT_GE(f.model.RowOfPlace(5), 1);
    EXPECT_GE(f.model.ColOfPlace(5), 1);
    f.model.GoToPos(20);
    f.model.HandleWheel(-1);
    f.model.HandleKeyDown(34, 0);
    SUCCEED();
}

TEST(ListLayout, GoToPosCentres) {
    Fixture f;
    f.Fill(40);  // style 0: 4 per row, 3 rows
    f.model.GoToPos(21);  // ceil(21 / 4) - 3 / 2 = 6 - 1 = 5
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 5);
    EXPECT_EQ(f.model.TopPos(), 21);
    f.model.ChangeStyle(2);
    f.model.GoToPos(21);  // 21 - 7 / 2 = 18
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 18);
    // With 7 detail rows the value is 21 - 3 = 18, and the top item is one past it.
    EXPECT_EQ(f.model.TopPos(), 19);
    f.model.GoToPos(999);  // names no item
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 18);
}

TEST(ListInput, HitTests) {
    Fixture f;
    f.Fill(20);
    struct Case { int style; float x, y; int32_t row, col; };
    // Rows and columns are counted from 1, with -1 off the item area. In style 0, x 9 lies left of
    // the 10 px margin and x 290 lies over the left bar. In style 1, y 190 lies in the status bar.
    const Case cases[] = {
        {0, 15, 27, 1, 1}, {0, 80, 95, 2, 2}, {0, 9, 30, 1, -1}, {0, 290, 30, 1, -1},
        {1, 15, 27, 1, 1}, {1, 215, 50, 2, 2}, {1, 15, 190, -1, 1},
        {2, 15, 45, 1, 1}, {2, 150, 85, 3, 1},
    };
    for (const auto& c : cases) {
        f.model.ChangeStyle(c.style);
        EXPECT_EQ(f.model.RowAtY(c.y), c.row) << c.style << " " << c.x << "," << c.y;
        EXPECT_EQ(f.model.ColAtX(c.x), c.col) << c.style << " " << c.x << "," << c.y;
    }
    f.model.ChangeStyle(2);
    EXPECT_EQ(f.model.CellAtPoint(50, 47), (Cell{1, 0}));
}

TEST(ListInput, ClickSelectsAndEmptyAreaClears) {
    Fixture f;
    f.Fill(5);
    // (80, 30) is row 1, column 2 of the icon grid. Item 2 becomes the selection, the click id and
    // the tip, and its cell {2,0,1} is redrawn.
    Click(f.model, 80, 30);  // row 1, column 2
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{2}));
    EXPECT_EQ(f.model.ClickId(), 2);
    EXPECT_EQ(f.ui.tips.back(), 2);
    EXPECT_EQ(f.ui.cells.back(), (CellRef{2, 0, 1}));
    // An empty cell of the item area.
    Click(f.model, 150, 160);
    EXPECT_TRUE(f.model.Store().Selection().empty());
    EXPECT_EQ(f.model.ClickId(), -1);
    EXPECT_LE(f.ui.tips.back(), 0);
    EXPECT_FALSE(f.model.Store().Item(2).selected);
}

TEST(ListInput, CtrlClickAppendsAgain) {
    Fixture f;
    f.Fill(5);
    Click(f.model, 15, 30);
    // Ctrl-click appends without checking for repeats, so clicking item 2 twice lists it twice.
    Click(f.model, 80, 30, 2);
    Click(f.model, 80, 30, 2);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(f.model.ClickId(), 2);
}

TEST(ListInput, DoubleClickOnlyInTheItemArea) {
    Fixture f;
    f.Fill(3);
    // DblClickApplies follows the last move's y. The title (above 22) and status bar (below 180)
    // are excluded.
    f.model.HandleMouseMove(0, 20, 10);  // title bar
    EXPECT_FALSE(f.model.DblClickApplies());
    f.model.HandleMouseMove(0, 20, 190);  // status bar
    EXPECT_FALSE(f.model.DblClickApplies());
    f.model.HandleMouseMove(0, 20, 50);
    EXPECT_TRUE(f.model.DblClickApplies());
}

TEST(ListInput, MarqueeSelectsTheRectangle) {
    Fixture f;
    f.Fill(20);  // 4 per row with the bar
    // The drag from item 1 to (150, 120) covers columns 1–3 of rows 1–2, which gives items 1, 2,
    // 3, 5, 6 and 7. The tip shows the last one.
    f.model.HandleLeftDown(0, 15, 27);
    f.model.HandleMouseMove(1, 150, 120);
    EXPECT_TRUE(f.ui.marquee);
    f.model.HandleMouseUp(1, 150, 120);
    EXPECT_FALSE(f.ui.marquee);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(f.ui.tips.back(), 7);
    // 20 pixels or less in one direction: only the press's item.
    f.model.HandleLeftDown(0, 15, 27);
    f.model.HandleMouseMove(1, 35, 120);
    f.model.HandleMouseUp(1, 35, 120);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{1}));
}

TEST(ListInput, MarqueeOverEmptyCellsSelectsNothing) {
    Fixture f;
    f.Fill(2);
    // The drag starts on an empty row, and the rectangle covers no items.
    f.model.HandleLeftDown(0, 160, 100);  // row 2: empty
    f.model.HandleMouseMove(1, 250, 150);
    f.model.HandleMouseUp(1, 250, 150);
    EXPECT_TRUE(f.model.Store().Selection().empty());
    EXPECT_LE(f.ui.tips.back(), 0);
}

TEST(ListInput, ArrowKeysIconGrid) {
    Fixture f;
    f.Fill(20);
    Click(f.model, 15, 27);
    struct Step { int16_t key; int32_t selected; int32_t scroll; };
    // 37–40 are the Windows left, up, right and down keys. Each step leaves exactly one item
    // selected and gives the expected left-bar value.
    const Step steps[] = {
        {39, 2, 0},   // right
        {40, 6, 0},   // down one row
        {40, 10, 1},  // the last (partial) row scrolls
        {38, 6, 1},   // up: still shown
        {38, 2, 0},   // above the first drawn row: scrolls back
        {37, 1, 0},   // left
        {37, 1, 0},   // nothing before the first item
        {38, 1, 0},   // no row above
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(f.model.HandleKeyDown(s.key, 0));
        EXPECT_EQ(f.model.Store().Selection().back(), s.selected) << "key " << s.key;
        EXPECT_EQ(f.model.Store().Selection().size(), 1u);
        EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), s.scroll) << "key " << s.key;
    }
}

TEST(ListInput, ArrowKeysListAndDetails) {
    {
        Fixture f;
        f.model.ChangeStyle(1);
        f.Fill(20);  // 6 rows per column with the bar, 1 visible column
        // With 6 rows per column, right moves from item 1 to 7 and scrolls the bottom bar one
        // column. Left comes back to 1 and to value 0.
        f.model.HandleKeyDown(39, 0);  // nothing selected: only KeyDown
        EXPECT_TRUE(f.model.Store().Selection().empty());
        Click(f.model, 15, 27);
        f.model.HandleKeyDown(39, 0);
        EXPECT_EQ(f.model.Store().Selection().back(), 7);
        EXPECT_EQ(f.model.Scroll(Bar::Bottom).Value(), 1);
        EXPECT_EQ(f.model.TopPos(), 7);
        f.model.HandleKeyDown(37, 0);
        EXPECT_EQ(f.model.Store().Selection().back(), 1);
        EXPECT_EQ(f.model.Scroll(Bar::Bottom).Value(), 0);
    }
    {
        Fixture f;
        f.model.ChangeStyle(2);
        f.Fill(10);  // 7 rows
        Click(f.model, 15, 45);
        // Six downs reach item 7, the last visible row, without scrolling; the seventh scrolls by
        // 1.
        for (int i = 0; i < 6; ++i) f.model.HandleKeyDown(40, 0);
        EXPECT_EQ(f.model.Store().Selection().back(), 7);
        EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 0);
        f.model.HandleKeyDown(40, 0);
        EXPECT_EQ(f.model.Store().Selection().back(), 8);
        EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 1);
        EXPECT_EQ(f.model.TopPos(), 2);
        f.model.HandleKeyDown(34, 0);  // page down: + 7 - 1, clamped to 10 - 7 + 3
        EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 6);
        f.model.HandleKeyDown(36, 0);  // home clears and goes to 0
        EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 0);
        EXPECT_TRUE(f.model.Store().Selection().empty());
        // 35 is End, which goes to the clamped maximum of 6.
        f.model.HandleKeyDown(35, 0);
        EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 6);
    }
}

TEST(ListInput, CtrlATwiceRaisesOneKeyDown) {
    Fixture f;
    f.Fill(4);
    Click(f.model, 15, 27);
    // Ctrl+A (2, 65) enters select-all mode. Every item is marked while the selection list stays
    // empty, and GetSelectItem reports the mode. A second Ctrl+A returns false.
    EXPECT_TRUE(f.model.HandleKeyDown(65, 2));
    EXPECT_TRUE(f.model.Store().SelectAllMode());
    EXPECT_EQ(f.model.Store().GetSelectItem(), (std::vector<std::wstring>{L"1", L"SelectAll"}));
    EXPECT_EQ(f.model.Store().Selection().size(), 0u);
    for (int p = 1; p <= 4; ++p) EXPECT_TRUE(f.model.Store().Item(p).selected);
    EXPECT_FALSE(f.model.HandleKeyDown(65, 2));
    // Plain A is just a key.
    EXPECT_TRUE(f.model.HandleKeyDown(65, 0));
    // A click ends the mode and clears every mark.
    Click(f.model, 80, 30);
    EXPECT_FALSE(f.model.Store().SelectAllMode());
    EXPECT_FALSE(f.model.Store().Item(4).selected);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{2}));
}

// 46 is Delete. It raises button 3's release, with x 0, only when the host has enabled button 3
// and an item is selected.
TEST(ListInput, DeleteKeyNeedsAnActiveDeleteButton) {
    Fixture f;
    f.Fill(3);
    f.model.HandleKeyDown(46, 0);
    EXPECT_TRUE(f.ui.toolBarUps.empty());  // host flag off
    f.model.SetToolBar(3, true);
    f.model.HandleKeyDown(46, 0);
    EXPECT_TRUE(f.ui.toolBarUps.empty());  // nothing selected
    Click(f.model, 15, 27);
    f.model.HandleKeyDown(46, 0);
    ASSERT_EQ(f.ui.toolBarUps.size(), 1u);
    EXPECT_EQ(f.ui.toolBarUps[0].index, 3);
    EXPECT_EQ(f.ui.toolBarUps[0].x, 0);
}

TEST(ListInput, ToolbarHoverPressAndRelease) {
    Fixture f;
    f.model.SetToolBar(1, true);
    f.model.Display();
    // The toolbar zone starts 120 px from the right edge. Adding one 24 px button width plus 5
    // lands inside button 1.
    const float x = 300 - 120 + 24 + 5;
    f.model.HandleMouseMove(0, x, 10);
    EXPECT_EQ(f.model.HotButton(), 1);
    ASSERT_FALSE(f.ui.frames.empty());
    // Each frame entry is the button and whether it is drawn pressed.
    EXPECT_EQ(f.ui.frames.back(), (std::pair<int, bool>{1, false}));
    f.model.HandleLeftDown(0, x, 10);
    EXPECT_EQ(f.model.ButtonPressed(), 1);
    EXPECT_EQ(f.ui.frames.back(), (std::pair<int, bool>{1, true}));
    f.model.HandleMouseUp(1, x, 10);
    ASSERT_EQ(f.ui.toolBarUps.size(), 1u);
    EXPECT_EQ(f.ui.toolBarUps[0].index, 1);
    // Leaving the zone restores the button.
    f.model.HandleMouseMove(0, 50, 100);
    EXPECT_EQ(f.model.HotButton(), -1);
    EXPECT_EQ(f.ui.restored.back(), 1);
    // An inactive button (list, with no items) gets no frame and no event.
    f.ui.Reset();
    // Button 0 still becomes hot, but with no items it is inactive: no frame and no release event.
    f.model.HandleMouseMove(0, 300 - 120 + 5, 10);
    EXPECT_EQ(f.model.HotButton(), 0);
    EXPECT_TRUE(f.ui.frames.empty());
    f.model.HandleLeftDown(0, 300 - 120 + 5, 10);
    f.model.HandleMouseUp(1, 300 - 120 + 5, 10);
    EXPECT_TRUE(f.ui.toolBarUps.empty());
}

TEST(ListInput, FindBox) {
    Fixture f;
    f.model.Store().SetTitle(L"c", 50);
    for (auto name : {L"甲", L"乙", L"乙", L"丙"}) {
        int32_t p;
        f.model.Store().AddItem(name, L"", L"", 1, -1, L"", p);
    }
    f.model.Start();
    f.model.Display();
    f.model.SearchDo();
    EXPECT_FALSE(f.ui.boxVisible[0]);  // search button not enabled
    f.model.SetToolBar(4, true);
    f.model.SearchDo();
    ASSERT_TRUE(f.ui.boxVisible[0]);
    // The box sits right-aligned, 70 to 5 px from the right edge, just below the title.
    EXPECT_EQ(f.ui.boxRect[0], (Rect{300 - 70, 23, 300 - 5, 43}));
    // Blank text selects nothing.
    f.ui.boxText[0] = L"   ";
    f.model.HandleFindEnter();
    EXPECT_TRUE(f.model.Store().Selection().empty());
    // Enter with "乙" selects the first match, 2, not the later 3, and the box stays open. SearchDo
    // closes it and empties its text.
    f.ui.boxText[0] = L"乙";
    f.model.HandleFindEnter();
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{2}));
    EXPECT_EQ(f.ui.tips.back(), 2);
    EXPECT_TRUE(f.ui.boxVisible[0]);  // stays open
    f.model.SearchDo();
    EXPECT_FALSE(f.ui.boxVisible[0]);
    EXPECT_EQ(f.ui.boxText[0], L"");
}

TEST(ListInput, InPlaceEdit) {
    Fixture f;
    f.Fill(5);
    Click(f.model, 80, 30);
    f.model.EditItem();
    EXPECT_FALSE(f.ui.boxVisible[1]);  // edit button not enabled by the host
    f.model.SetToolBar(2, true);
    // The box opens over item 2, one 68 px cell right of the 10 px margin, holding its text.
    // Opening clears the selection.
    f.model.EditItem();
    ASSERT_TRUE(f.ui.boxVisible[1]);
    EXPECT_EQ(f.ui.boxRect[1], (Rect{10 + 68, 22 + 32 + 6, 10 + 68 + 68, 22 + 32 + 6 + 20}));
    EXPECT_EQ(f.ui.boxText[1], L"item2");
    EXPECT_TRUE(f.model.Store().Selection().empty());
    f.ui.boxText[1] = L"  renamed ";
    // The second EditItem commits the trimmed text, reselects the item and sets EditPos to -1.
    f.model.EditItem();  // toggles: commits
    EXPECT_FALSE(f.ui.boxVisible[1]);
    EXPECT_EQ(f.model.Store().FirstField(2), L"renamed");
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{2}));
    EXPECT_EQ(f.model.EditPos(), -1);
    // A blank text keeps the old name.
    Click(f.model, 80, 30);
    f.model.EditItem();
    ASSERT_TRUE(f.ui.boxVisible[1]);
    f.ui.boxText[1] = L"   ";
    // A press elsewhere ends the edit, and a blank text leaves the name as it was.
    f.model.HandleLeftDown(0, 150, 160);
    EXPECT_EQ(f.model.Store().FirstField(2), L"renamed");
}

TEST(ListInput, EditBoxPlacementPerStyle) {
    struct Case { int style; Rect box; };
    const Case cases[] = {
        {1, {10 + 18, 22 + 22 + 2, 10 + 18 + 180, 22 + 22 + 2 + 20}},
        {2, {10 + 18, 22 + 20 + 20, 10 + 18 + 190, 22 + 20 + 20 + 20}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.model.ChangeStyle(c.style);
        f.Fill(5);
        f.model.SetToolBar(2, true);
        f.model.SetItemData(2, false, L"-1", L"", L"", -1);
        f.model.Display();
        f.model.EditItem();
        EXPECT_EQ(f.ui.boxRect[1], c.box) << c.style;
    }
}

TEST(ListInput, WheelNeedsAVisibleBar) {
    Fixture f;
    f.Fill(12);
    // With 12 items there is no bar, so the wheel changes nothing. The second Fill brings the left
    // bar, after which each notch moves one step.
    f.model.HandleWheel(static_cast<int32_t>(0xFF880000u));
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 0);
    EXPECT_EQ(f.model.TopPos(), 1);
    f.Fill(10);
    f.model.HandleWheel(static_cast<int32_t>(0xFF880000u));  // toward the user: down
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 1);
    f.model.HandleWheel(0x00780000);
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 0);
    f.model.ChangeStyle(2);
    f.model.HandleWheel(0);
    EXPECT_EQ(f.model.Scroll(Bar::Left).Value(), 3);
}

TEST(ListInput, ColumnSplitter) {
    Fixture f;
    f.model.ChangeStyle(2);
    f.model.Store().SetTitle(L"a", 100);
    f.model.Store().SetTitle(L"b", 80);
    f.Fill(3);
    // Hovering near column 1's right edge shows the splitter at x 114. Releasing at 150 widens the
    // column by 36, from 100 to 136, for a total of 136 + 80 = 216.
    f.model.HandleMouseMove(0, 10 + 4 + 100 + 1, 32);
    ASSERT_TRUE(f.ui.splitter);
    EXPECT_EQ(f.ui.splitterX, 114);
    EXPECT_EQ(f.model.ResizeColumnIndex(), 1);
    f.model.HandleSplitterRelease(150);
    EXPECT_FALSE(f.ui.splitter);
    EXPECT_EQ(f.model.Store().Columns()[0].width, 136);
    EXPECT_EQ(f.model.Store().TotalColumnWidth(), 216);
}

TEST(ListInput, HotItemByKeyAndBounds) {
    Fixture f;
    int32_t p;
    f.model.Store().AddItem(L"a", L"", L"", 5, -1, L"five", p);
    f.model.Store().AddItem(L"b", L"", L"", 6, -1, L"", p);
    f.model.Start();
    int32_t idx = 0;
    // A matching key wins over the index, and its position 1 is written back.
    EXPECT_EQ(f.model.SetHotItem(idx, L"five"), Fault::None);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{1}));
    // A blank key selects by the index.
    idx = 2;
    EXPECT_EQ(f.model.SetHotItem(idx, L""), Fault::None);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{2}));
    // An unknown key writes 0 back and selects 0.
    idx = 7;
    EXPECT_EQ(f.model.SetHotItem(idx, L"nobody"), Fault::None);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{0}));
    // -1 and 1001 are refused with Subscript, and the selection stays as it was.
    idx = -1;
    EXPECT_EQ(f.model.SetHotItem(idx, L""), Fault::Subscript);
    idx = 1001;
    EXPECT_EQ(f.model.SetHotItem(idx, L""), Fault::Subscript);
    EXPECT_EQ(f.model.Store().Selection(), (std::vector<int32_t>{0}));
}

TEST(ListInput, LostFocusClearsAndRedrawsOnlyShownCells) {
    Fixture f;
    f.Fill(40);
    f.model.SetItemData(1, false, L"-1", L"", L"", -1);
    f.model.SetItemData(30, false, L"-1", L"", L"", -1);
    // Only cells in view are redrawn. With 40 items, item 30 lies below the drawn rows, so only
    // item 1's cell is redrawn.
    f.ui.Reset();
    f.model.ClearSelection();
    EXPECT_TRUE(f.model.Store().Selection().empty());
    EXPECT_FALSE(f.model.Store().Item(30).selected);
    ASSERT_EQ(f.ui.cells.size(), 1u);  // 30 lies below the drawn rows
    EXPECT_EQ(f.ui.cells[0].pos, 1);
}
