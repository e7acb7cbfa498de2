/*
 * Turns a tab's index, visual state and the strip's layout into skin copies and pixel positions.
 * TabVisualState picks the state, and PiecesOf maps it to the skin rectangles that PaintTabBody
 * and the caption and icon helpers all measure from. Each of these helpers takes its slot origin
 * from SlotStart, so the body, caption and icon of tab r line up. FitCaption works in twips and
 * stands apart from the pixel helpers, and the two slot helpers only compute indices into a
 * six-image cache.
 */
#include "frametab/core/TabPaint.h"

#include <cmath>
#include <cstdlib>

namespace tavrin::frametab {

namespace {

// Rounds toward minus infinity, unlike integer division: -3 gives -2, where -3 / 2 gives -1.
int32_t FloorDiv2(int32_t v) { return static_cast<int32_t>(std::floor(v / 2.0)); }

// Rounds to the nearest integer in the current rounding mode, then clamps to the int16 range, so a
// huge twip width becomes 32767 rather than wrapping.
int16_t ToInt16(double v) {
    const double r = std::nearbyint(v);
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int16_t>(r);
}

}  // namespace

uint8_t TabVisualState(int16_t index, int16_t activeTab, int16_t hotTab) {
    // The active check comes first, so a hovered active tab still paints as active.
    if (index == activeTab) return kTabActive;
    if (index == hotTab) return kTabHot;
    return kTabNormal;
}

TabPieces PiecesOf(const SkinData& skin, uint8_t state) {
    // States above 2 fall back to the active pieces; each kind's piece is read at FillPic0,
    // LeftPic0, RightPic0 or Line0 plus the state.
    const int s = state > 2 ? 2 : state;
    const auto& R = skin.Rects;
    return {R[FillPic0 + s], R[LeftPic0 + s], R[RightPic0 + s], R[Line0 + s]};
}

void PaintTabBody(SkinBlitter& out, const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                  int visibleCount, uint8_t state) {
    const TabPieces k = PiecesOf(skin, state);
    const SkinRect &F = k.F, &L = k.L, &R = k.R, &N = k.N;
    const auto& S = skin.Rects;
    const int32_t BW = p.BarWidth, gap = p.TabToTab;
    const bool first = r == 0;
    const bool last = r == visibleCount - 1;

    if (st.HorizontalBar) {
        // Slot start along the bar; a bottom bar draws every piece turned by 180 degrees.
        const int32_t P = SlotStart(st, p.BarWidth, r);
        const int32_t T = st.BarRect.Top;
        const bool top = p.TabPos == kWindowTop;
        auto fill = [&](int32_t x, int32_t y, int32_t w) {
            if (top) out.StretchDraw(x, y, w, F.Height, F.Left, F.Top, F.Width, F.Height);
            else out.Stretch180Draw(x, y, w, F.Height, F.Left, F.Top, F.Width, F.Height);
        };
        auto piece = [&](const SkinRect& s, int32_t x, int32_t y, bool mask) {
            if (top) out.Draw(s.Left, s.Top, s.Width, s.Height, x, y, mask);
            else out.Plg180Draw(s.Left, s.Top, s.Width, s.Height, x, y, mask);
        };
        if (p.TabBorder) {
            // On a top bar every piece ends on the base line of the active piece of its kind.
            fill(P + L.Width, top ? T + S[FillPic2].Height - F.Height : T, BW - gap - R.Width - L.Width);
            piece(L, P, top ? T + S[LeftPic2].Height - L.Height : T, true);
            piece(R, P + BW - gap - R.Width, top ? T + S[RightPic2].Height - R.Height : T, true);
            return;
        }
        // Without TabBorder, neighbours butt together: each tab after the first draws the
        // separator N in the last N.Width pixels of the slot before it, which the first and middle
        // fills leave free. A single visible tab takes this first branch.
        if (first) {
            fill(P + L.Width, T, BW - L.Width - N.Width);
            piece(L, P, T, true);
        } else if (last) {
            fill(P, T, BW - R.Width);
            piece(R, P + BW - R.Width, T, true);
            piece(N, P - N.Width, T, false);
        } else {
            fill(P, T, BW - N.Width);
            piece(N, P - N.Width, T, false);
        }
        return;
    }

    // Vertical bars follow the same plan along y: the fill's height becomes the bar's thickness,
    // and the pieces are turned by 90 degrees on a left bar and by 270 degrees on a right one.
    const int32_t Q = SlotStart(st, p.BarWidth, r);
    const int32_t X = st.BarRect.Left;
    const bool left = p.TabPos == kWindowLeft;
    auto fill = [&](int32_t x, int32_t y, int32_t len) {
        if (left) out.Stretch90Draw(x, y, F.Height, len, F.Left, F.Top, F.Width, F.Height);
        else out.Stretch270Draw(x, y, F.Height, len, F.Left, F.Top, F.Width, F.Height);
    };
    auto piece = [&](const SkinRect& s, int32_t x, int32_t y, bool mask) {
        if (left) out.Plg90Draw(s.Left, s.Top, s.Width, s.Height, x, y, mask);
        else out.Plg270Draw(s.Left, s.Top, s.Width, s.Height, x, y, mask);
    };
    if (p.TabBorder) {
        // Across a left bar every piece takes the fill's place, aligned by the active fill.
        const int32_t x = left ? X + S[FillPic2].Height - F.Height : X;
        fill(x, Q + L.Width, BW - gap - L.Width - R.Width);
        piece(L, x, Q, true);
        piece(R, x, Q + BW - R.Width - gap, true);
        return;
    }
    if (first) {
        fill(X, Q + L.Width, BW - L.Width - N.Width);
        piece(L, X, Q, true);
    } else if (last) {
        fill(X, Q, BW - R.Width);
        piece(R, X, Q + BW - R.Width, true);
        piece(N, X, Q - N.Width, false);
    } else {
        fill(X, Q, BW - N.Width);
        piece(N, X, Q - N.Width, false);
    }
}

int32_t CaptionRoomPixels(const FrameTabProperties& p, const SkinData& skin, uint8_t state) {
    const TabPieces k = PiecesOf(skin, state);
    // For example, BarWidth 80 with edges of 4 and TabToTab 2 leaves 70 pixels.
    return p.BarWidth - k.L.Width - p.TabToTab - k.R.Width;
}

LayoutRect HorizontalCaptionRect(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                                 uint8_t state, int32_t halfLine) {
    const TabPieces k = PiecesOf(skin, state);
    const int32_t T = st.BarRect.Top, H = st.BarRect.Bottom - st.BarRect.Top;
    const int32_t P = SlotStart(st, p.BarWidth, r);
    // Centres a text line: a bar 21 high at top 0 with halfLine 8 gives 10 - 8 = 2; a line taller
    // than the bar is pinned to the bar's top.
    int32_t top = FloorDiv2(H) + T - halfLine;
    if (top < T) top = T;
    LayoutRect out;
    // The right end and the height come from the normal state's pieces, whatever the state.
    out.Set(P + k.L.Width + p.CaptionXjust, top + p.CaptionYjust,
            P + p.BarWidth - skin.Rects[RightPic0].Width - p.TabToTab, top + skin.Rects[FillPic0].Height);
    return out;
}

namespace {
// Where a turned caption's room ends along the bar: before the tab's right piece.
int32_t VerticalCaptionEnd(const LayoutState& st, const FrameTabProperties& p, const TabPieces& k, int r) {
    return SlotStart(st, p.BarWidth, r) + p.BarWidth - k.R.Width - p.TabToTab;
}
}  // namespace

CaptionRun VerticalCaptionBeforeButton(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                                       uint8_t state) {
    const TabPieces k = PiecesOf(skin, state);
    CaptionRun run;
    run.end = VerticalCaptionEnd(st, p, k, r);
    run.length = CaptionRoomPixels(p, skin, state);
    LayoutRect button;
    // With end 100, length 70 and a button top at 84, the run shrinks to 54 and ends at 84; a
    // button past the end changes nothing.
    if (p.DelButton && CloseButtonRect(st, p, skin, r, button) && button.Top < run.end) {
        run.length -= run.end - button.Top;
        run.end = button.Top;
    }
    return run;
}

PointI VerticalCaptionOrigin(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                             uint8_t state, int32_t textBytes) {
    const TabPieces k = PiecesOf(skin, state);
    const int32_t X = st.BarRect.Left, W = st.BarRect.Right - st.BarRect.Left;
    const int32_t h = kVerticalFontHeight;
    PointI o;
    // On a left bar the fill sits against the bar's far side, so the font is centred inside that
    // band.
    if (p.TabPos == kWindowLeft) o.x = X + (W - k.F.Height) + ((k.F.Height - h) / 2 + p.CaptionXjust);
    else o.x = X + (FloorDiv2(k.F.Height - h) + p.CaptionXjust);
    const int32_t yEnd = VerticalCaptionEnd(st, p, k, r);
    // Both sizes are cut to 16 bits; the caption's length is estimated at 6 pixels per byte.
    const int32_t len = static_cast<int16_t>(CaptionRoomPixels(p, skin, state));
    const int32_t est = static_cast<int16_t>(6 * textBytes);
    // The spare room sets the start. With room 70 and 5 bytes (estimate 30), position 0 starts at
    // yEnd - 40, so the text rising 30 pixels ends at the room's far end. Position 1 starts at
    // yEnd - 20, which centres it. Any other value starts at yEnd.
    switch (p.CaptionPos) {
        case 0: o.y = yEnd - std::abs(len - est); break;
        case 1: o.y = yEnd - RoundHalfEven(std::fabs((len - est) / 2.0)); break;
        default: o.y = yEnd; break;
    }
    o.y += p.CaptionYjust;
    return o;
}

PointI IconOrigin(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r, uint8_t state,
                  int32_t w, int32_t h) {
    const TabPieces k = PiecesOf(skin, state);
    const auto& S = skin.Rects;
    PointI o;
    if (st.HorizontalBar) {
        o.x = SlotStart(st, p.BarWidth, r) + k.L.Width + p.IcoXjust;
        o.y = st.BarRect.Top + FloorDiv2(S[FillPic0].Height - h);
        // On a top bar, a state whose fill is lower than the active fill moves its icon down by
        // the difference, keeping icons on a shared base line.
        if (p.TabPos == kWindowTop) o.y += S[FillPic2].Height - k.F.Height;
    } else {
        o.y = SlotStart(st, p.BarWidth, r) + k.L.Width + p.IcoYjust;
        o.x = st.BarRect.Left + (FloorDiv2(k.F.Height - w) + p.IcoXjust);
        // On a left bar the icon moves into the band against the bar's far side, as the fill does.
        if (p.TabPos == kWindowLeft) o.x += (st.BarRect.Right - st.BarRect.Left) - k.F.Height;
    }
    return o;
}

// Slots run from 0 to 5: a hot enabled icon takes 1 * 2 + 1 = 3.
int IconStateSlot(uint8_t state, bool enabled) { return (state > 2 ? 2 : state) * 2 + (enabled ? 1 : 0); }

int CloseButtonSlot(uint8_t state, uint8_t look) { return (state > 2 ? 2 : state) * 2 + (look == 3 ? 1 : 0); }

std::wstring FitCaption(const std::wstring& caption, int16_t width, double unitTwips, double ellipsisTwips,
                        const std::function<bool(wchar_t)>& isDoubleByte, double measuredTwips) {
    // Both are rounded and clamped to int16 before any comparison.
    const int32_t unit = ToInt16(unitTwips);
    const int32_t dots = ToInt16(width - ellipsisTwips);
    if (caption.empty()) return std::wstring();
    // A measured width that fits wins over the estimate.
    if (measuredTwips >= 0 && measuredTwips <= width) return caption;
    auto weight = [&](size_t i) { return isDoubleByte(caption[i]) ? 2 * unit : unit; };
    const int32_t first = weight(0);
    if (width < first) return std::wstring();
    if (width < 3 * unit + first) {
        // Narrow room: a few characters, no "...".
        int32_t sum = 0;
        for (size_t i = 0; i < 4 && i < caption.size(); ++i) {
            sum += weight(i);
            // The character that overflows is kept: unit 100 and width 250 give sums of 200 then
            // 300, so two characters are returned.
            if (unit + sum > width) return caption.substr(0, i + 1);
        }
        return caption;
    }
    int32_t total = 0;
    for (size_t i = 0; i < caption.size(); ++i) total += weight(i);
    // The whole estimate fits, so the caption is kept whole.
    if (total <= width) return caption;
    int32_t sum = 0;
    for (size_t i = 0; i < caption.size(); ++i) {
        sum += weight(i);
        // The cut comes where unit plus the running estimate passes width minus the ellipsis. With
        // unit 100, width 1000 and ellipsis 300, dots is 700, and a 12-character caption becomes 7
        // characters plus "...".
        if (unit + sum > dots) return caption.substr(0, i + 1) + L"...";
    }
    return caption;
}

}  // namespace tavrin::frametab
