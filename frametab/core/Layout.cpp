/*
 * Computes where the tab strip's parts lie, in whole pixels, from the control size, the property
 * values and the skin's rectangles and icon sizes. ComputeVisibleTabs fixes how many tabs fit and
 * clamps the first visible one. ComputeLayout uses that count to place BarRect, then the blend
 * strip and frame around it. The slot, hit-test, close-button and navigation helpers read the
 * LayoutState those two fill in, so their answers follow the last layout. On a vertical bar, x and
 * y swap roles.
 */
#include "frametab/core/Layout.h"

#include <cmath>

namespace tavrin::frametab {

namespace {

// A missing or out-of-range index counts as 0, but unlike IconW a stored width of -1 (an icon
// whose size was never read) passes through unchanged.
int32_t IconWidth(const SkinData& skin, int16_t index) {
    const IconRecord* r = skin.Icon(index);
    return r ? r->Width : 0;
}

int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Size of a skin icon; an icon whose file gave no size counts as nothing.
int32_t IconW(const IconRecord* r) { return r && r->Width > 0 ? r->Width : 0; }
int32_t IconH(const IconRecord* r) { return r && r->Height > 0 ? r->Height : 0; }

}  // namespace

int32_t RoundHalfEven(double v) { return RoundEven(v); }

// Right and Bottom count as inside, so a point on the shared edge of two touching rectangles hits
// both.
bool PointInRect(int32_t x, int32_t y, const LayoutRect& r) {
    return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom;
}

// r counts from the first visible tab. With Left 100 and barWidth 20, slot 2 starts at 140; r is
// not range-checked.
int32_t SlotStart(const LayoutState& st, int16_t barWidth, int r) {
    return (st.HorizontalBar ? st.BarRect.Left : st.BarRect.Top) + r * barWidth;
}

// With Left 100, barWidth 20 and tabToTab 3, x = 135 gives along 35 and slot 1, since the limit is
// 40 - 3 = 37. x = 138 gives along 38, past 37, so the result is -1.
int TabSlotAt(const LayoutState& st, int16_t barWidth, int16_t tabToTab, int32_t x, int32_t y) {
    if (barWidth <= 0 || !PointInRect(x, y, st.BarRect)) return -1;
    const int32_t along = st.HorizontalBar ? x - st.BarRect.Left : y - st.BarRect.Top;
    const int r = along / barWidth;
    // x on the inclusive right edge gives r equal to VisibleTabCount, which is refused here.
    if (r < 0 || r >= st.VisibleTabCount) return -1;
    // The last TabToTab pixels of a slot are the gap before the next tab.
    if (along > (r + 1) * barWidth - tabToTab) return -1;
    return r;
}

// e is the inset from the slot's far end: the right picture plus the gap when tabs have borders,
// otherwise the Line0 width. With Left 100, r 0, BarWidth 20, no adjustment, e 5 and an 8-pixel
// icon, the button spans x 107..115.
bool CloseButtonRect(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                     LayoutRect& out) {
    const IconRecord* icon = skin.Icon(skin.DeleteIcon);
    if (!icon) return false;
    const int32_t iw = icon->Width, ih = icon->Height;
    const int32_t e = p.TabBorder ? skin.Rects[RightPic0].Width + p.TabToTab : skin.Rects[Line0].Width;
    const LayoutRect& bar = st.BarRect;
    if (st.HorizontalBar) {
        const int32_t right = bar.Left + (r + 1) * p.BarWidth + p.DelBtnXJust - e;
        const int32_t top = bar.Top + p.DelBtnYJust;
        out.Set(right - iw, top, right, top + ih);
    } else {
        // Turned a quarter: the image's width runs along the bar.
        const int32_t left = bar.Right - ih + p.DelBtnXJust - 2;
        // On a vertical bar DelBtnYJust moves the button back toward the slot's start, while
        // DelBtnXJust still moves it right.
        const int32_t bottom = bar.Top + (r + 1) * p.BarWidth - p.DelBtnYJust - e;
        out.Set(left, bottom - iw, left + ih, bottom);
    }
    return true;
}

// Missing icons measure 0, so later buttons close up. For kTabRight on a horizontal bar with Left
// 300, three 16-pixel icons and NavBtnXjust 4, x0 is 246: left arrow 246..262, right arrow
// 262..278, then a 2-pixel gap and the menu at 280..296.
NavStripRects ComputeNavStrip(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin) {
    NavStripRects n;
    const IconRecord* icons[3] = {skin.Icon(skin.LeftIcon), skin.Icon(skin.RightIcon), skin.Icon(skin.MenuIcon)};
    const int32_t LW = IconW(icons[0]), LH = IconH(icons[0]);
    const int32_t RW = IconW(icons[1]), RH = IconH(icons[1]);
    const int32_t MW = IconW(icons[2]), MH = IconH(icons[2]);
    const LayoutRect& bar = st.BarRect;
    if (st.HorizontalBar) {
        const int32_t x0 = p.TabBarPos == kTabRight ? bar.Left - (RW + LW + MW + p.NavBtnXjust + 2)
                                                    : bar.Right + p.NavBtnXjust;
        const int32_t y = bar.Top + p.NavBtnYjust;
        n.Rect[kNavLeft].Set(x0, y, x0 + LW, y + LH);
        n.Rect[kNavRight].Set(x0 + LW, y, x0 + LW + RW, y + RH);
        n.Rect[kNavMenu].Set(x0 + LW + RW + 2, y, x0 + LW + RW + 2 + MW, y + MH);
    } else {
        // Below the bar (before it for TabRight); the arrows turned, so their width runs along y.
        const int32_t y0 = p.TabBarPos == kTabRight ? bar.Top - (RW + LW + MH + p.NavBtnYjust + 2)
                                                    : bar.Bottom + p.NavBtnYjust;
        const int32_t x = bar.Left + p.NavBtnXjust;
        n.Rect[kNavLeft].Set(x, y0, x + LH, y0 + LW);
        n.Rect[kNavRight].Set(x, y0 + LW, x + RH, y0 + LW + RW);
        n.Rect[kNavMenu].Set(x, y0 + LW + RW + 2, x + MW, y0 + LW + RW + 2 + MH);
        n.Direction[kNavLeft] = n.Direction[kNavRight] = 270;
    }
    // Presence follows the icon record, not its size: an icon with no size read is present with an
    // empty rectangle.
    for (int i = 0; i < 3; ++i) n.Present[i] = icons[i] != nullptr;
    return n;
}

// With firstVisible 0, 5 visible and 8 tabs, the left arrow returns 1. The right arrow has 3 tabs
// beyond it and returns 3 or 4.
uint8_t NavButtonStyle(NavButton b, bool pressed, int16_t firstVisible, int16_t visibleCount, int16_t tabCount) {
    bool active = true;
    if (b == kNavLeft) active = firstVisible >= 1;
    else if (b == kNavRight) active = tabCount - (firstVisible + visibleCount) >= 1;
    if (!active) return 1;
    return pressed ? 4 : 3;
}

// 1500 twips at 15 gives 100. The divisor is rounded first (14.5 becomes 14), and integer division
// truncates toward zero.
int32_t TwipsToPixels(double twips, double twipsPerPixel) {
    int64_t t = static_cast<int64_t>(std::nearbyint(twips));
    int64_t p = static_cast<int64_t>(std::nearbyint(twipsPerPixel));
    if (p <= 0) return 0;
    return static_cast<int32_t>(t / p);
}

// Room is the bar's length minus the navigation strip (reserved twice for a centred bar) and two
// FLeftLine widths. With W 400, three 16-pixel icons, no adjustment, a left bar and FLeftLine 3,
// room is 400 - 58 - 6 = 336, and BarWidth 80 gives 4 tabs.
void ComputeVisibleTabs(const LayoutInput& in, const SkinData& skin, LayoutState& st) {
    const bool horizontal = in.TabPos == kWindowTop || in.TabPos == kWindowBottom;
    const int32_t length = (horizontal ? in.W : in.H) - 2 * in.FrameDist;
    const int32_t adjust = horizontal ? in.NavBtnXjust : in.NavBtnYjust;
    const int32_t strip = (IconWidth(skin, skin.MenuIcon) + 2 + 8) + IconWidth(skin, skin.LeftIcon) +
                          IconWidth(skin, skin.RightIcon) + adjust;
    const int32_t f = in.TabBarPos == kTabMiddle ? 2 : 1;
    const int32_t room = length - strip * f - 2 * skin.Rects[FLeftLine].Width;
    // A bar width of zero or less leaves no slot for any tab.
    int32_t visible = in.BarWidth > 0 ? static_cast<int32_t>(std::floor(static_cast<double>(room) / in.BarWidth)) : 0;
    if (visible >= in.TabCount) visible = in.TabCount;
    if (visible < 0) visible = 0;
    st.VisibleTabCount = static_cast<int16_t>(visible);
    // The upper clamp runs first so that the lower clamp catches a count larger than the tabs.
    // With first 2, 3 visible and 3 tabs, first becomes 0.
    if (st.FirstVisibleTab + st.VisibleTabCount > in.TabCount)
        st.FirstVisibleTab = static_cast<int16_t>(in.TabCount - st.VisibleTabCount);
    if (st.FirstVisibleTab < 0) st.FirstVisibleTab = 0;
}

// VisibleTabCount must already be set, because the bar's length L is that count times BarWidth.
void ComputeLayout(const LayoutInput& in, const SkinData& skin, LayoutState& st) {
    const auto& R = skin.Rects;
    const int32_t W = in.W, H = in.H, FD = in.FrameDist, XJ = in.TabBarPosXJust, YJ = in.TabBarPosYJust;
    const int32_t BH = R[BRect].Height, TH = R[TabRect].Height, FBH = R[FBottomLine].Height;
    const int32_t L = static_cast<int32_t>(st.VisibleTabCount) * (in.BarWidth > 0 ? in.BarWidth : 0);
    st.HorizontalBar = in.TabPos == kWindowTop || in.TabPos == kWindowBottom;
    st.ControlRect.Set(0, 0, W, H);
    st.InnerRect.Set(FD, FD, W - 2 * FD, H - 2 * FD);
    LayoutRect& bar = st.BarRect;
    int32_t start;
    switch (in.TabPos) {
        case kWindowBottom:
        case kWindowTop: {
            const bool top = in.TabPos == kWindowTop;
            const int32_t t = top ? FD + YJ : H - BH + YJ;
            switch (in.TabBarPos) {
                case kTabLeft: start = XJ + (top ? R[RLeftTopPic] : R[RLeftBottom]).Width + FD; break;
                case kTabMiddle: start = RoundEven((W - L) / 2.0 + XJ + FD); break;
                case kTabRight: start = W - L - XJ - (top ? R[RRightTopPic] : R[RRightBottom]).Width; break;
                // kTabCustom and any other value keep the start BarRect already holds.
                default: start = bar.Left; break;
            }
            bar.Set(start, t, start + L, t + BH);
            break;
        }
        default: {
            const bool left = in.TabPos == kWindowLeft;
            const int32_t l = left ? FD + XJ : W - BH + XJ;
            switch (in.TabBarPos) {
                case kTabLeft: start = YJ + (left ? R[RLeftTopPic] : R[RRightTopPic]).Height; break;
                case kTabMiddle: start = RoundEven((H - L) / 2.0 + YJ); break;
                case kTabRight: start = H - L - (left ? R[RLeftBottom] : R[RRightBottom]).Height; break;
                default: start = bar.Top; break;
            }
            bar.Set(l, start, l + BH, start + L);
            break;
        }
    }
    const LayoutRect& in_ = st.InnerRect;
    switch (in.TabPos) {
        case kWindowTop:
            // The blend strip ends where the frame begins, and the frame stops FBottomLine's
            // height short of the inner bottom.
            st.BlendRect.Set(in_.Left, bar.Top, in_.Right, bar.Top + TH - 1);
            st.FrameRect.Set(in_.Left, bar.Top + TH - 1, in_.Right, in_.Bottom - FBH);
            break;
        case kWindowBottom: {
            const int32_t t = bar.Bottom - TH + 1;
            st.BlendRect.Set(in_.Left, t, in_.Right, t + BH);
            st.FrameRect.Set(in_.Left, in_.Top, in_.Right, bar.Bottom - TH);
            break;
        }
        case kWindowLeft:
            st.BlendRect.Set(bar.Left, in_.Top, in_.Top + TH - 1, in_.Height);
            st.FrameRect.Set(bar.Left + TH - 1, in_.Top, in_.Right, in_.Bottom - FBH);
            break;
        default:
            st.BlendRect.Set(bar.Right - TH + 1, in_.Top, in_.Top + TH, in_.Height);
            st.FrameRect.Set(in_.Left, in_.Top, bar.Right - TH + 1, in_.Bottom - FBH);
            break;
    }
}

}  // namespace tavrin::frametab
