// The grid's keyboard and scroll arithmetic without a window: rows that fit, cells and
// what a point hits, the keys, the scroll bars' commands and the wheel, and the clamping
// that keeps the first row and the column offset inside what the grid holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls/core/GridModel.h"

using namespace tavrin::controls;

namespace {

// Columns of 30, 80, 100 and 0 pixels (the tick box widens column 0 by 17); rows of 22
// pixels below the 24-pixel header.
struct Grid {
    // The model is declared before the view so it is built before the view that is constructed
    // from it.
    GridModel model;
    GridView view{model};
    // The default height is a 24-pixel header, five whole 22-pixel rows and 10 pixels of a sixth
    // row.
    explicit Grid(long rows, int width = 300, int height = 24 + 5 * 22 + 10) {
        model.SetColumns(4, L"ID,名称,规格,id", L"30,80,100,0", L"");
        for (long i = 0; i < rows; ++i) model.AddRowText(L"," + std::to_wstring(i));
        view.SetClientSize(width, height);
    }
};

// Row height is itemHeight plus 6, never below 20. Only whole rows count as visible ((144 - 24) /
// 22 = 5), but the partial sixth row is painted; PaintEnd never goes past the row count.
TEST(GridView, RowsThatFitAndTheRowsToPaint) {
    Grid g(20);
    EXPECT_EQ(g.view.RowHeight(), 22);
    EXPECT_EQ(g.view.VisibleRows(), 5) << "the part row at the bottom does not count";
    EXPECT_EQ(g.view.PaintEnd(), 6) << "but it is painted";
    g.view.itemHeight = 30;
    EXPECT_EQ(g.view.RowHeight(), 36);
    g.view.itemHeight = 4;
    EXPECT_EQ(g.view.RowHeight(), 20) << "rows are never lower than 14 + 6";
    g.view.SetClientSize(300, 10);
    EXPECT_EQ(g.view.VisibleRows(), 1) << "a window lower than the header still shows one row";
    Grid few(2);
    EXPECT_EQ(few.view.PaintEnd(), 2);
}

// Column 0 gains 17 pixels for the tick box. CellRect(2,2) runs from x 47+80 = 127 to 227 and y
// 24+2*22 = 68 to 90. A hit is on the tick box when x is below 19.
TEST(GridView, CellsAndHitsFollowTheScrolling) {
    Grid g(20);
    EXPECT_EQ(g.view.ColumnWidth(0), 30 + 17);
    EXPECT_EQ(g.view.TotalWidth(), 47 + 80 + 100);
    GridView::Rect r = g.view.CellRect(2, 2);
    EXPECT_EQ(r.left, 127);
    EXPECT_EQ(r.right, 227);
    EXPECT_EQ(r.top, 24 + 44);
    EXPECT_EQ(r.bottom, 24 + 66);
    GridView::Hit h = g.view.HitTest(130, 24 + 44 + 3);
    EXPECT_EQ(h.row, 2);
    EXPECT_EQ(h.col, 2);
    EXPECT_FALSE(h.onTick);
    h = g.view.HitTest(18, 30);
    EXPECT_TRUE(h.onTick) << "within 13 + 6 of the column's edge";
    EXPECT_EQ(h.col, 0);
    EXPECT_FALSE(g.view.HitTest(19, 30).onTick);
    EXPECT_EQ(g.view.HitTest(100, 10).row, -1) << "the header";
    h = g.view.HitTest(280, 30);
    EXPECT_EQ(h.row, 0) << "beside the last column: the row, but no cell";
    EXPECT_EQ(h.col, -1);
    g.view.checkbox = false;
    EXPECT_EQ(g.view.ColumnWidth(0), 30);
    EXPECT_FALSE(g.view.HitTest(5, 30).onTick);
    g.view.checkbox = true;

    // With first row 3 and a 40-pixel offset, row 4 is drawn at y 24+22 = 46 and column 1 starts
    // at 47-40 = 7. A hit at y 143 lands in the partial row: 3 + 119/22 = 8.
    g.view.ScrollRows(GridView::Scroll::To, 3);
    g.view.SetClientSize(150, 24 + 5 * 22 + 10);
    g.view.ScrollColumns(GridView::Scroll::To, 40);
    r = g.view.CellRect(4, 1);
    EXPECT_EQ(r.left, 47 - 40);
    EXPECT_EQ(r.top, 24 + 22);
    h = g.view.HitTest(10, 24 + 22 + 1);
    EXPECT_EQ(h.row, 4);
    EXPECT_EQ(h.col, 1);
    EXPECT_EQ(g.view.HitTest(10, 24 + 5 * 22 + 9).row, 8);
    EXPECT_EQ(Grid(3).view.HitTest(10, 24 + 3 * 22 + 1).row, -1) << "below the last row";
}

// Page keys move by the five visible rows, and every target is clamped to 0 through 19. From -1,
// meaning no current row, Up and Down both go to row 0.
TEST(GridView, KeysMoveTheCurrentRowWithinTheRows) {
    Grid g(20);
    using K = GridView::Key;
    struct Case {
        K key;
        long from, to;
    } cases[] = {
        {K::Up, 5, 4},       {K::Up, 0, 0},         {K::Up, -1, 0},       {K::Down, 5, 6},   {K::Down, 19, 19},
        {K::Down, -1, 0},    {K::PageUp, 7, 2},     {K::PageUp, 3, 0},    {K::PageDown, 7, 12},
        {K::PageDown, 17, 19}, {K::Home, 9, 0},     {K::End, 2, 19},
    };
    for (const Case& c : cases) EXPECT_EQ(g.view.KeyTarget(c.key, c.from), c.to) << int(c.key) << " from " << c.from;
    Grid empty(0);
    EXPECT_EQ(empty.view.KeyTarget(K::Down, -1), -1) << "no rows: nothing to move to";
}

// The first row is kept between 0 and 20 - 5 = 15. A forward wheel turn of 120 moves three rows
// back (15 to 12), -240 moves six forward, clamped to 15, and 1200 moves thirty back, clamped to
// 0.
TEST(GridView, ScrollBarCommandsAndTheWheelStayInRange) {
    Grid g(20);
    using S = GridView::Scroll;
    struct Case {
        S s;
        int to;
        long first;
    } cases[] = {
        {S::LineForward, 0, 1}, {S::LineForward, 0, 2}, {S::PageForward, 0, 7}, {S::LineBack, 0, 6},
        {S::PageBack, 0, 1},    {S::PageBack, 0, 0},    {S::To, 12, 12},        {S::To, 99, 15},
        {S::First, 0, 0},       {S::Last, 0, 15},       {S::LineForward, 0, 15},
    };
    for (const Case& c : cases) {
        g.view.ScrollRows(c.s, c.to);
        EXPECT_EQ(g.view.FirstRow(), c.first) << int(c.s);
    }
    const GridView::Bar v = g.view.Vertical();
    EXPECT_EQ(v.max, 19);
    EXPECT_EQ(v.page, 5);
    EXPECT_EQ(v.pos, 15);
    // The wheel: three rows a notch, whole notches only.
    g.view.Wheel(120);
    EXPECT_EQ(g.view.FirstRow(), 12);
    g.view.Wheel(-240);
    EXPECT_EQ(g.view.FirstRow(), 15);
    g.view.Wheel(60);
    EXPECT_EQ(g.view.FirstRow(), 15) << "half a notch moves nothing";
    g.view.Wheel(120 * 10);
    EXPECT_EQ(g.view.FirstRow(), 0);
    // Rows that went away pull the first row back.
    g.view.ScrollRows(S::Last);
    g.model.ClearRows();
    g.view.Clamp();
    EXPECT_EQ(g.view.FirstRow(), 0);
    EXPECT_EQ(g.view.Vertical().max, 0);
}

// Columns scroll by pixels: a line is 20 and a page is the window width. The offset is capped at
// 227 - 150 = 77, and the bar's max is the total width minus one.
TEST(GridView, ColumnsScrollByPixelsOnlyWhenWiderThanTheWindow) {
    Grid g(3, 150);
    using S = GridView::Scroll;
    GridView::Bar h = g.view.Horizontal();
    EXPECT_TRUE(h.shown);
    EXPECT_EQ(h.max, 226);
    EXPECT_EQ(h.page, 150);
    g.view.ScrollColumns(S::LineForward);
    EXPECT_EQ(g.view.ScrollX(), 20);
    g.view.ScrollColumns(S::PageForward);
    EXPECT_EQ(g.view.ScrollX(), 227 - 150) << "no further than the last column's right edge";
    g.view.ScrollColumns(S::PageBack);
    EXPECT_EQ(g.view.ScrollX(), 0);
    g.view.ScrollColumns(S::To, 50);
    EXPECT_EQ(g.view.ScrollX(), 50);
    g.view.ScrollColumns(S::Last);
    EXPECT_EQ(g.view.ScrollX(), 77);
    g.view.ScrollColumns(S::First);
    EXPECT_EQ(g.view.ScrollX(), 0);
    g.view.ScrollColumns(S::To, 50);
    // Once the window is wider than all columns, Clamp sets the offset to 0 and hides the bar.
    g.view.SetClientSize(400, 100);
    g.view.Clamp();
    EXPECT_EQ(g.view.ScrollX(), 0) << "a window wide enough shows every column";
    EXPECT_FALSE(g.view.Horizontal().shown);
    EXPECT_EQ(g.view.Horizontal().page, 400);
}

// A row below the visible area becomes the last visible row (7 - 5 + 1 = 3), a row above it
// becomes the first, and -1 changes nothing.
TEST(GridView, EnsureVisibleScrollsAsLittleAsShowsTheRow) {
    Grid g(20);
    g.view.EnsureVisible(3);
    EXPECT_EQ(g.view.FirstRow(), 0) << "already on show";
    g.view.EnsureVisible(7);
    EXPECT_EQ(g.view.FirstRow(), 3) << "the row becomes the last one on show";
    g.view.EnsureVisible(1);
    EXPECT_EQ(g.view.FirstRow(), 1) << "the row becomes the first";
    g.view.EnsureVisible(-1);
    EXPECT_EQ(g.view.FirstRow(), 1);
    g.view.EnsureVisible(19);
    EXPECT_EQ(g.view.FirstRow(), 15);
}

}  // namespace
