#pragma once
// Where the bar, the blend strip and the frame lie in the control. Portable.
#include <cstdint>

#include "frametab/core/Properties.h"
#include "frametab/core/Skin.h"

namespace tavrin::frametab {

struct LayoutRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 0;
    void Set(int32_t l, int32_t t, int32_t r, int32_t b) {
        Left = l; Top = t; Right = r; Bottom = b; Width = r - l; Height = b - t;
    }
};

enum TabPosValue : int16_t { kWindowLeft = 0, kWindowRight = 1, kWindowTop = 2, kWindowBottom = 3 };
enum TabBarPosValue : int16_t { kTabLeft = 0, kTabMiddle = 1, kTabRight = 2, kTabCustom = -1 };

struct LayoutInput {
    int32_t W = 0, H = 0;  // control size in pixels
    int32_t TabPos = kWindowTop;
    int32_t TabBarPos = kTabLeft;
    int16_t BarWidth = 20;
    int16_t FrameDist = 0;
    int16_t TabBarPosXJust = 0, TabBarPosYJust = 0;
    int16_t NavBtnXjust = 0, NavBtnYjust = 0;
    int16_t TabCount = 0;
};

struct LayoutState {
    bool HorizontalBar = true;
    int16_t VisibleTabCount = 0;
    int16_t FirstVisibleTab = 0;
    LayoutRect ControlRect, InnerRect, BarRect, BlendRect, FrameRect;
};

void ComputeVisibleTabs(const LayoutInput& in, const SkinData& skin, LayoutState& st);
void ComputeLayout(const LayoutInput& in, const SkinData& skin, LayoutState& st);

// Twips to whole pixels: both values rounded (halves to even), then integer division.
int32_t TwipsToPixels(double twips, double twipsPerPixel);

// Rounding to the nearest whole number, halves to the even one.
int32_t RoundHalfEven(double v);

// Hit tests include both edges of a rectangle.
bool PointInRect(int32_t x, int32_t y, const LayoutRect& r);

// Start of the visible tab at relative slot r along the bar: P on a horizontal bar,
// Q on a vertical one.
int32_t SlotStart(const LayoutState& st, int16_t barWidth, int r);

// Relative slot of the tab under a point, -1 for none: the point must lie in BarRect,
// in a slot that holds a visible tab, and not in the TabToTab gap at the slot's end.
int TabSlotAt(const LayoutState& st, int16_t barWidth, int16_t tabToTab, int32_t x, int32_t y);

// The close button of the visible tab at relative slot r, as drawn {x, y, x + w, y + h}
// (turned on a vertical bar). False when the skin has no close-button image.
bool CloseButtonRect(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                     LayoutRect& out);

enum NavButton { kNavLeft = 0, kNavRight = 1, kNavMenu = 2 };

// The three buttons of the navigation strip, where they are drawn. The same rectangles
// answer the clicks, so what the user sees is what the user hits. A button whose image
// the skin lacks has none.
struct NavStripRects {
    bool Present[3] = {false, false, false};
    LayoutRect Rect[3];
    // The arrows lie turned on a vertical bar; the menu button never does.
    int16_t Direction[3] = {0, 0, 0};
};
NavStripRects ComputeNavStrip(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin);

// Drawing style of a navigation button (the PNG decoder's styles): 4 pressed, 3 released,
// 1 when an arrow has nothing to scroll to. The menu button is never inactive.
uint8_t NavButtonStyle(NavButton b, bool pressed, int16_t firstVisible, int16_t visibleCount, int16_t tabCount);

}  // namespace tavrin::frametab
