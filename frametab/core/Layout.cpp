#include "Layout.h"

#include <cmath>

namespace tavrin::frametab {

namespace {

int32_t IconWidth(const SkinData& skin, int16_t index) {
    const IconRecord* r = skin.Icon(index);
    return r ? r->Width : 0;
}

int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

int32_t TwipsToPixels(double twips, double twipsPerPixel) {
    int64_t t = static_cast<int64_t>(std::nearbyint(twips));
    int64_t p = static_cast<int64_t>(std::nearbyint(twipsPerPixel));
    if (p <= 0) return 0;
    return static_cast<int32_t>(t / p);
}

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
    if (st.FirstVisibleTab + st.VisibleTabCount > in.TabCount)
        st.FirstVisibleTab = static_cast<int16_t>(in.TabCount - st.VisibleTabCount);
    if (st.FirstVisibleTab < 0) st.FirstVisibleTab = 0;
}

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
