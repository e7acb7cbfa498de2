#pragma once
// Where the bar, the blend strip and the frame lie in the control. Portable.
#include <cstdint>

#include "Skin.h"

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

}  // namespace tavrin::frametab
