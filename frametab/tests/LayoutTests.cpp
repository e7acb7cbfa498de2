// Layout arithmetic of the strip.
#include <gtest/gtest.h>

#include <string>

#include "frametab/core/Layout.h"

using namespace tavrin::frametab;

namespace {

// The default skin's rectangles and navigation icons, as its skin file gives them.
SkinData DefaultSkin() {
    SkinData s;
    // Takes the coordinates in the skin file's order (left, right, top, bottom) and fills width
    // and height inclusively. So set(BRect, 13, 0, 0, 21) gives width -12 and height 22.
    auto set = [&](int i, int l, int r, int t, int b) {
        s.Rects[i] = {l, t, r, b, r - l + 1, b - t + 1};
    };
    set(TabRect, 0, 213, 0, 10);
    set(BRect, 13, 0, 0, 21);
    set(RLeftTopPic, 0, 5, 10, 15);
    set(RRightTopPic, 208, 213, 10, 15);
    set(RLeftBottom, 0, 5, 150, 155);
    set(RRightBottom, 208, 213, 150, 155);
    set(FBottomLine, 50, 50, 155, 155);
    set(FLeftLine, 0, 0, 60, 60);
    // Appends records for the two arrows and the menu only, giving LeftIcon 0, RightIcon 1 and
    // MenuIcon 2; DeleteIcon is left unset.
    auto icon = [&](int16_t* index, int16_t w, int16_t h) {
        IconRecord r;
        r.Width = w;
        r.Height = h;
        s.Icons.push_back(r);
        *index = static_cast<int16_t>(s.Icons.size() - 1);
    };
    icon(&s.LeftIcon, 10, 17);
    icon(&s.RightIcon, 10, 17);
    icon(&s.MenuIcon, 11, 11);
    return s;
}

// Set takes left, top, right, bottom and fills Width and Height as right minus left and bottom
// minus top, as the default-skin test checks.
LayoutRect R(int l, int t, int r, int b) {
    LayoutRect x;
    x.Set(l, t, r, b);
    return x;
}

// Prints all six fields, so a wrong derived width or height also fails and the failure message
// shows the whole rectangle.
std::string Show(const LayoutRect& r) {
    return "{" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + " w" + std::to_string(r.Width) + " h" + std::to_string(r.Height) + "}";
}

// Every bar side with every placement along it, with a frame distance and both bar
// adjustments set so that a term applied on the wrong side shows. Default skin: the bar
// is 22 thick, the blend 11 deep, the corners 6 x 6, the bottom line 1 high. W 300,
// H 200, FrameDist 2, XJ 3, YJ 4, four tabs of 20 (L = 80).
TEST(LayoutTest, EveryBarSideAndPlacement) {
    struct Case {
        TabPosValue pos;
        TabBarPosValue place;
        LayoutRect bar, blend, frame;
    };
    // For example, the top bar placed left starts at x 11, which equals FrameDist 2 plus the
    // 6-pixel corner plus XJ 3. It runs 80 along and 22 across to (91, 28). Custom placement keeps
    // the fresh state's start of 0.
    const Case cases[] = {
        {kWindowTop, kTabLeft, R(11, 6, 91, 28), R(2, 6, 296, 16), R(2, 16, 296, 195)},
        {kWindowTop, kTabMiddle, R(115, 6, 195, 28), R(2, 6, 296, 16), R(2, 16, 296, 195)},
        {kWindowTop, kTabRight, R(211, 6, 291, 28), R(2, 6, 296, 16), R(2, 16, 296, 195)},
        {kWindowTop, kTabCustom, R(0, 6, 80, 28), R(2, 6, 296, 16), R(2, 16, 296, 195)},
        {kWindowBottom, kTabLeft, R(11, 182, 91, 204), R(2, 194, 296, 216), R(2, 2, 296, 193)},
        {kWindowBottom, kTabMiddle, R(115, 182, 195, 204), R(2, 194, 296, 216), R(2, 2, 296, 193)},
        {kWindowBottom, kTabRight, R(211, 182, 291, 204), R(2, 194, 296, 216), R(2, 2, 296, 193)},
        {kWindowBottom, kTabCustom, R(0, 182, 80, 204), R(2, 194, 296, 216), R(2, 2, 296, 193)},
        {kWindowLeft, kTabLeft, R(5, 10, 27, 90), R(5, 2, 12, 194), R(15, 2, 296, 195)},
        {kWindowLeft, kTabMiddle, R(5, 64, 27, 144), R(5, 2, 12, 194), R(15, 2, 296, 195)},
        {kWindowLeft, kTabRight, R(5, 114, 27, 194), R(5, 2, 12, 194), R(15, 2, 296, 195)},
        {kWindowLeft, kTabCustom, R(5, 0, 27, 80), R(5, 2, 12, 194), R(15, 2, 296, 195)},
        {kWindowRight, kTabLeft, R(281, 10, 303, 90), R(293, 2, 13, 194), R(2, 2, 293, 195)},
        {kWindowRight, kTabMiddle, R(281, 64, 303, 144), R(293, 2, 13, 194), R(2, 2, 293, 195)},
        {kWindowRight, kTabRight, R(281, 114, 303, 194), R(293, 2, 13, 194), R(2, 2, 293, 195)},
        {kWindowRight, kTabCustom, R(281, 0, 303, 80), R(293, 2, 13, 194), R(2, 2, 293, 195)},
    };
    const SkinData skin = DefaultSkin();
    for (const Case& c : cases) {
        LayoutInput in;
        in.W = 300;
        in.H = 200;
        in.FrameDist = 2;
        in.TabBarPosXJust = 3;
        in.TabBarPosYJust = 4;
        in.TabCount = 4;
        in.TabPos = c.pos;
        in.TabBarPos = c.place;
        LayoutState st;
        st.VisibleTabCount = 4;
        // Only the visible count is set in the state before ComputeLayout, and the bar's length
        // follows it: 4 x 20 = 80 in every case.
        ComputeLayout(in, skin, st);
        const std::string where = "TabPos " + std::to_string(c.pos) + " TabBarPos " + std::to_string(c.place);
        // The control and inner rectangles are expected to be the same whatever the side and
        // placement.
        EXPECT_EQ(Show(st.ControlRect), Show(R(0, 0, 300, 200))) << where;
        EXPECT_EQ(Show(st.InnerRect), Show(R(2, 2, 296, 196))) << where;
        EXPECT_EQ(Show(st.BarRect), Show(c.bar)) << where;
        EXPECT_EQ(Show(st.BlendRect), Show(c.blend)) << where;
        EXPECT_EQ(Show(st.FrameRect), Show(c.frame)) << where;
        EXPECT_EQ(st.HorizontalBar, c.pos == kWindowTop || c.pos == kWindowBottom) << where;
    }
}

TEST(LayoutTest, CustomPlacementKeepsTheBarsEarlierStart) {
    const SkinData skin = DefaultSkin();
    for (TabPosValue pos : {kWindowTop, kWindowLeft}) {
        LayoutInput in;
        in.W = 300;
        in.H = 200;
        in.TabCount = 2;
        in.TabPos = pos;
        in.TabBarPos = kTabCustom;
        LayoutState st;
        st.VisibleTabCount = 2;
        // Only the start along the bar is kept: a top bar keeps Left 37 and a left bar keeps Top
        // 41. The cross coordinate is computed afresh, and two tabs of 20 give the length 40.
        st.BarRect.Set(37, 41, 0, 0);
        ComputeLayout(in, skin, st);
        if (pos == kWindowTop) EXPECT_EQ(Show(st.BarRect), Show(R(37, 0, 77, 22)));
        else EXPECT_EQ(Show(st.BarRect), Show(R(0, 41, 22, 81)));
    }
}

TEST(LayoutTest, VerticalMiddleRoundsHalvesToEven) {
    const SkinData skin = DefaultSkin();
    struct Case { int H; int top; };
    // (H - 80) / 2 + YJ 0: 22.5 goes to 22, 23.5 to 24.
    for (const Case c : {Case{125, 22}, Case{127, 24}}) {
        LayoutInput in;
        in.W = 300;
        in.H = c.H;
        in.TabCount = 4;
        // A right-side bar with middle placement, so the bar is centred along the height.
        in.TabPos = kWindowRight;
        in.TabBarPos = kTabMiddle;
        LayoutState st;
        st.VisibleTabCount = 4;
        ComputeLayout(in, skin, st);
        EXPECT_EQ(st.BarRect.Top, c.top) << c.H;
    }
}

TEST(LayoutTest, VisibleTabsAlongEachBar) {
    // The navigation strip takes 11 + 2 + 8 + 10 + 10 = 41 plus the side's adjustment,
    // twice for a centred bar; the frame's side lines take 2 x 1.
    struct Case {
        TabPosValue pos;
        TabBarPosValue place;
        int16_t navX, navY;
        int16_t visible;
    };
    const Case cases[] = {
        {kWindowTop, kTabLeft, 0, 0, 12},       // (296 - 41 - 2) / 20 = 12.65
        {kWindowTop, kTabMiddle, 0, 0, 10},     // (296 - 82 - 2) / 20 = 10.6
        {kWindowBottom, kTabRight, 20, 99, 11},  // (296 - 61 - 2) / 20 = 11.65; the y adjustment is not used
        {kWindowLeft, kTabLeft, 99, 5, 7},      // (196 - 46 - 2) / 20 = 7.4; the x adjustment is not used
        {kWindowRight, kTabMiddle, 0, 5, 5},    // (196 - 92 - 2) / 20 = 5.1
    };
    const SkinData skin = DefaultSkin();
    for (const Case& c : cases) {
        LayoutInput in;
        in.W = 300;
        in.H = 200;
        in.FrameDist = 2;
        // Twenty tabs make sure the room, not the tab count, limits each result. The divisions in
        // the table use 20 while BarWidth is left at LayoutInput's default.
        in.TabCount = 20;
        in.TabPos = c.pos;
        in.TabBarPos = c.place;
        in.NavBtnXjust = c.navX;
        in.NavBtnYjust = c.navY;
        LayoutState st;
        ComputeVisibleTabs(in, skin, st);
        EXPECT_EQ(st.VisibleTabCount, c.visible) << c.pos << "/" << c.place;
    }
}

// Slot under a point: both edges of the bar count, the slot's TabToTab tail does not,
// and the bar's far edge belongs to no tab.
TEST(LayoutTest, TabSlotAtPoints) {
    struct Case {
        bool horizontal;
        int16_t gap;
        int x, y, slot;
    };
    const Case cases[] = {
        {true, 0, 6, 0, 0},   {true, 0, 25, 10, 0}, {true, 0, 26, 10, 1},  {true, 0, 85, 22, 3},
        {true, 0, 86, 10, -1}, {true, 0, 5, 10, -1}, {true, 0, 50, 23, -1}, {true, 3, 23, 5, 0},
        {true, 3, 24, 5, -1}, {true, 3, 26, 5, 1},  {false, 0, 10, 6, 0},  {false, 0, 10, 45, 1},
        {false, 0, 23, 45, -1}, {false, 2, 0, 44, 1}, {false, 2, 0, 45, -1},
    };
    // Slot i covers 20 pixels from the bar's start, less the gap. On the vertical bar with gap 2,
    // slot 1 runs from 26 to 26 + 20 - 2 = 44, so 45 belongs to no tab.
    for (const Case& c : cases) {
        LayoutState st;
        st.HorizontalBar = c.horizontal;
        st.VisibleTabCount = 4;
        // Across the bar, y 22 (the horizontal bar's bottom) still hits, while x 23 lies past the
        // vertical bar's right edge of 22.
        st.BarRect = c.horizontal ? R(6, 0, 86, 22) : R(0, 6, 22, 86);
        EXPECT_EQ(TabSlotAt(st, 20, c.gap, c.x, c.y), c.slot) << c.x << "," << c.y << " gap " << c.gap;
    }
    LayoutState st;
    st.BarRect = R(6, 0, 86, 22);
    st.VisibleTabCount = 4;
    EXPECT_EQ(TabSlotAt(st, 0, 0, 10, 10), -1) << "no bar width, no slot";
}

// Adds the close-button pieces: edge allowances RightPic0, 5 wide, and Line0, 1 wide, and a 12 x
// 12 delete icon appended after the three navigation icons, so DeleteIcon becomes 3.
SkinData WithDeleteButton(SkinData s) {
    s.Rects[RightPic0] = {206, 166, 210, 187, 5, 22};
    s.Rects[Line0] = {61, 166, 61, 187, 1, 22};
    IconRecord r;
    r.Width = 12;
    r.Height = 12;
    s.Icons.push_back(r);
    s.DeleteIcon = static_cast<int16_t>(s.Icons.size() - 1);
    return s;
}

TEST(LayoutTest, CloseButtonRectangles) {
    struct Case {
        bool horizontal;
        bool border;
        int16_t gap, dx, dy;
        int slot;
        LayoutRect expected;
    };
    // The second case traced: slot 1 ends at 6 + 40 = 46. Subtracting RightPic0's 5 and TabToTab 3
    // gives 38, adding DelBtnXJust 2 gives the right edge 40, and 40 - 12 = 28 is the left edge.
    // The top is 0 + DelBtnYJust 1.
    const Case cases[] = {
        // Right edge 6 + 20 - Line0 = 25: drawn at (13, 0).
        {true, false, 0, 0, 0, 0, R(13, 0, 25, 12)},
        // With borders the edge allowance is RightPic0 (5) + TabToTab.
        {true, true, 3, 2, 1, 1, R(28, 1, 40, 13)},
        // Turned a quarter on a vertical bar: 12 across, 12 along, ending Line0 before the slot's end.
        {false, false, 0, 0, 0, 0, R(8, 13, 20, 25)},
        {false, true, 3, 1, 2, 2, R(9, 44, 21, 56)},
    };
    const SkinData skin = WithDeleteButton(DefaultSkin());
    for (const Case& c : cases) {
        LayoutState st;
        st.HorizontalBar = c.horizontal;
        st.BarRect = c.horizontal ? R(6, 0, 86, 22) : R(0, 6, 22, 86);
        FrameTabProperties p;
        p.TabBorder = c.border;
        p.TabToTab = c.gap;
        p.DelBtnXJust = c.dx;
        p.DelBtnYJust = c.dy;
        LayoutRect out;
        ASSERT_TRUE(CloseButtonRect(st, p, skin, c.slot, out));
        EXPECT_EQ(Show(out), Show(c.expected)) << c.horizontal << c.border << " slot " << c.slot;
    }
    LayoutState st;
    LayoutRect out;
    // The default skin alone has no delete icon, so no rectangle is produced.
    EXPECT_FALSE(CloseButtonRect(st, FrameTabProperties(), DefaultSkin(), 0, out)) << "no image, no button";
}

TEST(LayoutTest, NavigationStripIsWhereItIsDrawn) {
    struct Case {
        bool horizontal;
        TabBarPosValue place;
        LayoutRect bar;
        int16_t dx, dy;
        LayoutRect left, right, menu;
    };
    // The middle case traced: the left arrow starts at the bar's end, 190, plus NavBtnXjust 3, and
    // at 4 + 2 down. Each arrow is 10 wide, and the menu follows after a 2-pixel gap at 213 + 2 =
    // 215. Placed right, the strip is 10 + 10 + 2 + 11 = 33 long, so it starts at 197 - 33 = 164.
    const Case cases[] = {
        // After the bar: left at (86, 0), right at (96, 0), menu at (108, 0).
        {true, kTabLeft, R(6, 0, 86, 22), 0, 0, R(86, 0, 96, 17), R(96, 0, 106, 17), R(108, 0, 119, 11)},
        {true, kTabMiddle, R(110, 4, 190, 26), 3, 2, R(193, 6, 203, 23), R(203, 6, 213, 23), R(215, 6, 226, 17)},
        // Before a bar placed right: the strip ends NavBtnXjust before the bar.
        {true, kTabRight, R(200, 5, 280, 27), 3, 2, R(164, 7, 174, 24), R(174, 7, 184, 24), R(186, 7, 197, 18)},
        // Below a vertical bar, the arrows turned (17 across, 10 along), the menu not.
        {false, kTabLeft, R(0, 6, 22, 86), 1, 2, R(1, 88, 18, 98), R(1, 98, 18, 108), R(1, 110, 12, 121)},
        // Above a vertical bar placed at its end.
        {false, kTabRight, R(0, 114, 22, 194), 0, 0, R(0, 81, 17, 91), R(0, 91, 17, 101), R(0, 103, 11, 114)},
    };
    const SkinData skin = DefaultSkin();
    for (const Case& c : cases) {
        LayoutState st;
        st.HorizontalBar = c.horizontal;
        st.BarRect = c.bar;
        FrameTabProperties p;
        p.TabBarPos = c.place;
        p.NavBtnXjust = c.dx;
        p.NavBtnYjust = c.dy;
        const NavStripRects n = ComputeNavStrip(st, p, skin);
        EXPECT_TRUE(n.Present[kNavLeft] && n.Present[kNavRight] && n.Present[kNavMenu]);
        EXPECT_EQ(Show(n.Rect[kNavLeft]), Show(c.left)) << c.horizontal << "/" << c.place;
        EXPECT_EQ(Show(n.Rect[kNavRight]), Show(c.right)) << c.horizontal << "/" << c.place;
        EXPECT_EQ(Show(n.Rect[kNavMenu]), Show(c.menu)) << c.horizontal << "/" << c.place;
        // The arrows are turned 270 on a vertical bar and not at all on a horizontal one; the menu
        // icon is never turned.
        EXPECT_EQ(n.Direction[kNavLeft], c.horizontal ? 0 : 270);
        EXPECT_EQ(n.Direction[kNavMenu], 0);
    }
    SkinData noMenu = DefaultSkin();
    noMenu.MenuIcon = -1;
    LayoutState st;
    // A default state and default properties suffice, since only presence is checked here.
    const NavStripRects n = ComputeNavStrip(st, FrameTabProperties(), noMenu);
    EXPECT_TRUE(n.Present[kNavLeft]);
    EXPECT_FALSE(n.Present[kNavMenu]) << "a button whose image the skin lacks has no place";
}

TEST(LayoutTest, NavigationButtonStyles) {
    struct Case {
        NavButton b;
        bool pressed;
        int16_t first, visible, count;
        uint8_t style;
    };
    // The table follows one rule. Style 1 means nothing lies hidden on the button's side: first 0
    // for the left arrow, or first plus visible reaching count for the right. Otherwise the style
    // is 4 when pressed and 3 when not. The menu never takes 1, even with no tabs.
    const Case cases[] = {
        {kNavLeft, true, 0, 4, 6, 1},  {kNavLeft, false, 0, 4, 6, 1}, {kNavLeft, true, 1, 4, 6, 4},
        {kNavLeft, false, 2, 4, 6, 3}, {kNavRight, true, 2, 4, 6, 1}, {kNavRight, true, 1, 4, 6, 4},
        {kNavRight, false, 0, 4, 6, 3}, {kNavRight, false, 0, 4, 4, 1}, {kNavMenu, true, 0, 4, 4, 4},
        {kNavMenu, false, 0, 0, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavButtonStyle(c.b, c.pressed, c.first, c.visible, c.count), c.style)
            << c.b << " pressed " << c.pressed << " first " << c.first;
}

TEST(LayoutTest, DefaultSkinTopBarLeftTabs) {
    SkinData skin = DefaultSkin();
    LayoutInput in;
    in.W = 300;
    in.H = 200;
    in.TabCount = 4;
    LayoutState st;
    // The count is computed before ComputeLayout, because the other tests feed the bar length to
    // ComputeLayout through VisibleTabCount.
    ComputeVisibleTabs(in, skin, st);
    EXPECT_EQ(st.VisibleTabCount, 4);
    ComputeLayout(in, skin, st);
    // Checks Width and Height as right minus left and bottom minus top: layout rectangles measure
    // their sizes exclusively, unlike the skin's inclusive sizes.
    auto eq = [](const LayoutRect& r, int l, int t, int rr, int b) {
        return r.Left == l && r.Top == t && r.Right == rr && r.Bottom == b && r.Width == rr - l && r.Height == b - t;
    };
    // With no frame distance or adjustments the bar starts 6 in, equal to the default corners'
    // width, and is 4 x 20 long.
    EXPECT_TRUE(eq(st.BarRect, 6, 0, 86, 22));
    EXPECT_TRUE(eq(st.BlendRect, 0, 0, 300, 10));
    EXPECT_TRUE(eq(st.FrameRect, 0, 10, 300, 199));
    EXPECT_TRUE(st.HorizontalBar);
}

TEST(LayoutTest, MiddleStartRoundsHalvesToEven) {
    SkinData skin = DefaultSkin();
    struct Case { int W; int start; };
    // Four tabs of 20 take 80 pixels: W - L of 45 and 47.
    for (const Case c : {Case{125, 22}, Case{127, 24}}) {
        LayoutInput in;
        in.W = c.W;
        in.H = 100;
        in.TabCount = 4;
        in.TabBarPos = kTabMiddle;
        LayoutState st;
        st.VisibleTabCount = 4;
        ComputeLayout(in, skin, st);
        EXPECT_EQ(st.BarRect.Left, c.start) << c.W;
    }
}

TEST(LayoutTest, VisibleCountLimitsTheFirstVisibleTab) {
    SkinData skin = DefaultSkin();
    LayoutInput in;
    in.TabCount = 3;
    in.BarWidth = 20;
    in.W = 41 + 2 + 40 + 5;  // room for two tabs
    LayoutState st;
    st.FirstVisibleTab = 2;
    ComputeVisibleTabs(in, skin, st);
    EXPECT_EQ(st.VisibleTabCount, 2);
    // Three tabs with two visible allow a first visible tab of at most 3 - 2 = 1, so the stored 2
    // is pulled back.
    EXPECT_EQ(st.FirstVisibleTab, 1);
}

TEST(LayoutTest, NoRoomOrNoBarWidthShowsNoTab) {
    SkinData skin = DefaultSkin();
    for (int16_t bw : {int16_t(0), int16_t(-5), int16_t(20)}) {
        LayoutInput in;
        in.TabCount = 3;
        in.BarWidth = bw;
        // Widths 0 and -5 show nothing even in a 500-wide control. With a width of 20, a 30-wide
        // control is narrower than the 41-pixel navigation strip alone.
        in.W = bw == 20 ? 30 : 500;
        LayoutState st;
        ComputeVisibleTabs(in, skin, st);
        EXPECT_EQ(st.VisibleTabCount, 0) << bw;
        // The first visible index stays non-negative even when nothing is shown.
        EXPECT_GE(st.FirstVisibleTab, 0);
    }
}

TEST(LayoutTest, ASkinWithoutNavigationIconsStillLaysOut) {
    SkinData skin;  // no icons at all: their indexes are -1
    LayoutInput in;
    in.W = 100;
    in.TabCount = 10;
    LayoutState st;
    // Reserving a 41-pixel strip out of the 90 would leave room for only two tabs, so no strip
    // space is taken here.
    ComputeVisibleTabs(in, skin, st);
    EXPECT_EQ(st.VisibleTabCount, 4);  // (100 - 10) / 20
}

TEST(LayoutTest, TwipsToPixels) {
    EXPECT_EQ(TwipsToPixels(4500, 15), 300);
    EXPECT_EQ(TwipsToPixels(29.5, 15), 2);  // 30 \ 15 (halves to even)
    EXPECT_EQ(TwipsToPixels(28.5, 15), 1);
}

}  // namespace
