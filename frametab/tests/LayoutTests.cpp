// Layout arithmetic of the strip.
#include <gtest/gtest.h>

#include "core/Layout.h"

using namespace tavrin::frametab;

namespace {

// The default skin's rectangles and navigation icons, as its skin file gives them.
SkinData DefaultSkin() {
    SkinData s;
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

TEST(LayoutTest, DefaultSkinTopBarLeftTabs) {
    SkinData skin = DefaultSkin();
    LayoutInput in;
    in.W = 300;
    in.H = 200;
    in.TabCount = 4;
    LayoutState st;
    ComputeVisibleTabs(in, skin, st);
    EXPECT_EQ(st.VisibleTabCount, 4);
    ComputeLayout(in, skin, st);
    auto eq = [](const LayoutRect& r, int l, int t, int rr, int b) {
        return r.Left == l && r.Top == t && r.Right == rr && r.Bottom == b && r.Width == rr - l && r.Height == b - t;
    };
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
    EXPECT_EQ(st.FirstVisibleTab, 1);
}

TEST(LayoutTest, NoRoomOrNoBarWidthShowsNoTab) {
    SkinData skin = DefaultSkin();
    for (int16_t bw : {int16_t(0), int16_t(-5), int16_t(20)}) {
        LayoutInput in;
        in.TabCount = 3;
        in.BarWidth = bw;
        in.W = bw == 20 ? 30 : 500;
        LayoutState st;
        ComputeVisibleTabs(in, skin, st);
        EXPECT_EQ(st.VisibleTabCount, 0) << bw;
        EXPECT_GE(st.FirstVisibleTab, 0);
    }
}

TEST(LayoutTest, ASkinWithoutNavigationIconsStillLaysOut) {
    SkinData skin;  // no icons at all: their indexes are -1
    LayoutInput in;
    in.W = 100;
    in.TabCount = 10;
    LayoutState st;
    ComputeVisibleTabs(in, skin, st);
    EXPECT_EQ(st.VisibleTabCount, 4);  // (100 - 10) / 20
}

TEST(LayoutTest, TwipsToPixels) {
    EXPECT_EQ(TwipsToPixels(4500, 15), 300);
    EXPECT_EQ(TwipsToPixels(29.5, 15), 2);  // 30 \ 15 (halves to even)
    EXPECT_EQ(TwipsToPixels(28.5, 15), 1);
}

}  // namespace
