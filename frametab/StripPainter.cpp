/*
 * Draws the strip into the off-screen surface_ from three sources: the skin bitmap (skinDC_), the
 * container picture (pictureDC_) and decoded PNG icons. It then marks the changed areas of the
 * window for repaint. Rebuild is the full pass: background, frame lines, corners and the bar with
 * each visible tab, then a snapshot into underNav_ before the navigation buttons go on top. A tab
 * is painted body first, then caption, icon and close button. Icon and close-button images are
 * kept in kept_ per state slot and are made over the bare body. painted_ records the last body
 * state of each tab, so a close button redrawn alone picks the matching kept image.
 */
#include "frametab/StripPainter.h"

#include <olectl.h>

#include <algorithm>
#include <cmath>

#include "common/win/Win32.h"
#include "frametab/SkinIO.h"
#include "frametab/png/LoadPNG.h"

namespace tavrin::frametab {

namespace {

// Keeps a coordinate within the 16-bit range that pcMemDC takes: 40000 becomes 32767, and -40000
// becomes -32768.
int32_t Clamp16(int32_t v) { return std::clamp<int32_t>(v, -32768, 32767); }

// The skin bitmap's pieces onto the control surface. Coordinates go to the drawing calls
// as 16-bit numbers; an empty or inverted size draws nothing (pcMemDC would take a
// size of 0 for its whole bitmap).
class MemDCBlitter final : public SkinBlitter {
public:
    MemDCBlitter(pcMemDC& src, HDC dst) : src_(src), dst_(dst) {}
    void StretchDraw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                     int32_t hs) override {
        if (Ok(w, h, ws, hs)) src_.StretchDraw(dst_, C(x), C(y), C(w), C(h), C(xs), C(ys), C(ws), C(hs));
    }
    void Stretch90Draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                       int32_t hs) override {
        if (Ok(w, h, ws, hs)) src_.Stretch90Draw(dst_, C(x), C(y), C(w), C(h), C(xs), C(ys), C(ws), C(hs));
    }
    void Stretch180Draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                        int32_t hs) override {
        if (Ok(w, h, ws, hs)) src_.Stretch180Draw(dst_, C(x), C(y), C(w), C(h), C(xs), C(ys), C(ws), C(hs));
    }
    void Stretch270Draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                        int32_t hs) override {
        if (Ok(w, h, ws, hs)) src_.Stretch270Draw(dst_, C(x), C(y), C(w), C(h), C(xs), C(ys), C(ws), C(hs));
    }
    void Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool mask) override {
        if (Ok(ws, hs, 1, 1)) src_.Draw(dst_, C(xs), C(ys), C(ws), C(hs), C(x), C(y), mask);
    }
    void Plg90Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool mask) override {
        if (Ok(ws, hs, 1, 1)) src_.Plg90Draw(dst_, C(xs), C(ys), C(ws), C(hs), C(x), C(y), mask);
    }
    void Plg180Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool mask) override {
        if (Ok(ws, hs, 1, 1)) src_.Plg180Draw(dst_, C(xs), C(ys), C(ws), C(hs), C(x), C(y), mask);
    }
    void Plg270Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool mask) override {
        if (Ok(ws, hs, 1, 1)) src_.Plg270Draw(dst_, C(xs), C(ys), C(ws), C(hs), C(x), C(y), mask);
    }

private:
    // Both DCs must exist and every size must be positive. The Draw-style calls have no target
    // size, so they pass 1, 1 in its place.
    bool Ok(int32_t w, int32_t h, int32_t ws, int32_t hs) const {
        return src_.hdc() && dst_ && w > 0 && h > 0 && ws > 0 && hs > 0;
    }
    static int32_t C(int32_t v) { return Clamp16(v); }
    pcMemDC& src_;
    HDC dst_;
};

using Selected = gdi::SelectScope;

COLORREF ColorOf(uint32_t ole) {
    COLORREF c = 0;
    // OleTranslateColor also resolves system-colour values. A value it cannot translate paints
    // black (0).
    if (FAILED(OleTranslateColor(static_cast<OLE_COLOR>(ole), nullptr, &c))) c = 0;
    return c;
}

}  // namespace

void StripPainter::SetFont(const LOGFONTW& lf) {
    // Setting a font drops both cached handles, so the next CaptionFont call rebuilds them from
    // the new description.
    font_ = lf;
    haveFont_ = true;
    regular_.reset();
    bold_.reset();
}

HFONT StripPainter::CaptionFont(bool bold) {
    // Before any SetFont there is no caption font, and nullptr is returned. Each weight is created
    // once on first use and reused until the font changes. The bold font is the same description
    // with lfWeight set to FW_BOLD.
    if (!haveFont_) return nullptr;
    FontHandle& f = bold ? bold_ : regular_;
    if (!f.get()) {
        LOGFONTW lf = font_;
        if (bold) lf.lfWeight = FW_BOLD;
        f.reset(CreateFontIndirectW(&lf));
    }
    return f.get();
}

void StripPainter::ReleaseIconBitmaps() { kept_.ReleaseAll(); }

void StripPainter::ReleaseDeleteIconBitmaps() { kept_.Release(skin_.DeleteIcon); }

void StripPainter::Invalidate(const RECT* r) {
    if (HWND w = site_.PaintWindow()) InvalidateRect(w, r, TRUE);
}

int StripPainter::RelativeSlot(int16_t index) const {
    // Gives the tab's position among the visible tabs, or -1 when it is off the bar or past the
    // tab count. With FirstVisibleTab 3 and VisibleTabCount 4, index 5 gives 2 and index 7 gives
    // -1.
    const int r = index - model_.FirstVisibleTab;
    return r >= 0 && r < model_.VisibleTabCount && index < model_.TabCount() ? r : -1;
}

uint8_t StripPainter::PaintedState(int16_t index) const {
    // Returns the recorded body state when there is one. For a tab not recorded (painted_ empty or
    // too short), it returns the state the model gives the tab now.
    if (index >= 0 && static_cast<size_t>(index) < painted_.size()) return painted_[static_cast<size_t>(index)];
    return TabVisualState(index, model_.ActiveTab(), model_.HotTab);
}

void StripPainter::ReadPngSize(const std::wstring& path) {
    // Fills skin_.PngWidth and skin_.PngHeight for path; callers read those two fields right
    // after.
    WinSkinFiles files(win::ThisModule(), LibraryFolder());
    frametab::ReadPngSize(skin_, files, path);
}

// --- the full repaint ---

void StripPainter::Rebuild(int32_t W, int32_t H) {
    // The surface takes the new size first; without a DC nothing else can be drawn. painted_ is
    // cleared so that states from an earlier tab list are not used before RedrawBar records new
    // ones.
    surface_.width(W);
    surface_.height(H);
    HDC dc = surface_.hdc();
    if (!dc) return;
    painted_.clear();
    RECT all{0, 0, W, H};
    const SkinRect& back = skin_.Rects[FBackPic];
    // The background is one skin pixel at the corner of FBackPic, stretched over the whole
    // surface. Without a skin bitmap, the system button-face colour fills it instead.
    if (skinDC_.hdc() && W > 0 && H > 0) skinDC_.StretchDraw(dc, 0, 0, W, H, back.Left, back.Top, 1, 1);
    else FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawFrameLines();
    DrawFrameCorners();
    RedrawBar();
    // underNav_ copies the surface after the bar but before the navigation strip. DrawNavButton
    // uses it to put back what lay under each button.
    underNav_.width(W);
    underNav_.height(H);
    if (underNav_.hdc()) BitBlt(underNav_.hdc(), 0, 0, W, H, dc, 0, 0, SRCCOPY);
    DrawNavStrip();
    Invalidate(nullptr);
}

void StripPainter::DrawFrameLines() {
    HDC dc = surface_.hdc();
    if (!dc) return;
    MemDCBlitter out(skinDC_, dc);
    const auto& R = skin_.Rects;
    const LayoutRect& f = layout_.FrameRect;
    auto line = [&](const SkinRect& s, int32_t x, int32_t y, int32_t w, int32_t h) {
        out.StretchDraw(x, y, w, h, s.Left, s.Top, s.Width, s.Height);
    };
    // The left and right lines run the frame's height, and the top and bottom lines run its width,
    // each at its skin piece's own thickness. The bottom line starts at f.Bottom, below the frame
    // rectangle.
    line(R[FLeftLine], f.Left, f.Top, R[FLeftLine].Width, f.Height);
    line(R[FRightLine], f.Right - R[FRightLine].Width, f.Top, R[FRightLine].Width, f.Height);
    line(R[FTopLine], f.Left, f.Top, f.Width, R[FTopLine].Height);
    line(R[FBottomLine], f.Left, f.Bottom, f.Width, R[FBottomLine].Height);
}

void StripPainter::CopyPicture(int32_t x, int32_t y, int32_t w, int32_t h) {
    HDC dc = surface_.hdc();
    if (!dc || w <= 0 || h <= 0) return;
    if (!pictureDC_.hdc()) {
        // No picture behind the control: these areas keep the control's background
        // colour, so nothing drawn there before (a line end, an earlier tab) shows.
        const SkinRect& back = skin_.Rects[FBackPic];
        if (skinDC_.hdc()) skinDC_.StretchDraw(dc, x, y, w, h, back.Left, back.Top, 1, 1);
        return;
    }
    // The picture is what lies behind the control on its container: each area comes
    // from the container's place under it, so the control blends into the picture.
    const POINT off = site_.ContainerOffset();
    // pictureDC_ is read at the control's offset. With the control at (30, 40) on its container,
    // surface point (5, 5) takes picture point (35, 45).
    pictureDC_.Draw(dc, x + off.x, y + off.y, w, h, x, y, false);
}

void StripPainter::DrawFrameCorners() {
    HDC dc = surface_.hdc();
    if (!dc) return;
    const auto& R = skin_.Rects;
    const LayoutRect& f = layout_.FrameRect;
    // The bottom corners end where the bottom line ends, FBH below f.Bottom.
    const int32_t FBH = R[FBottomLine].Height;
    struct Corner {
        const SkinRect& s;
        int32_t x, y;
    };
    const Corner corners[4] = {
        {R[RLeftTopPic], f.Left, f.Top},
        {R[RRightTopPic], f.Right - R[RRightTopPic].Width, f.Top},
        {R[RLeftBottom], f.Left, f.Bottom + FBH - R[RLeftBottom].Height},
        {R[RRightBottom], f.Right - R[RRightBottom].Width, f.Bottom + FBH - R[RRightBottom].Height},
    };
    // Corners are drawn in two passes: first what lies behind each one, then the masked corner
    // piece over it. This way, the transparent parts of a corner show the picture or background,
    // not earlier strokes.
    for (const Corner& c : corners) CopyPicture(c.x, c.y, c.s.Width, c.s.Height);
    MemDCBlitter out(skinDC_, dc);
    for (const Corner& c : corners) out.Draw(c.s.Left, c.s.Top, c.s.Width, c.s.Height, c.x, c.y, true);
    LayoutRect blend = layout_.BlendRect;
    // On a right bar the strip beside the frame runs from the frame's right edge to the
    // inner edge of the control.
    if (props_.TabPos == kWindowRight && blend.Width <= 0) blend.Set(blend.Left, blend.Top, layout_.InnerRect.Right, blend.Bottom);
    CopyPicture(blend.Left, blend.Top, blend.Width, blend.Height);
}

void StripPainter::RedrawBar() {
    HDC dc = surface_.hdc();
    if (!dc) return;
    const LayoutRect& bar = layout_.BarRect;
    switch (props_.TabPos) {
        // Clears the bar area except for one pixel line. That line is the bottom row for a top
        // bar, the top row for a bottom bar and the right column for a left bar (the area is
        // shifted one pixel left). For a right bar it is the left column.
        case kWindowTop: CopyPicture(bar.Left, bar.Top, bar.Width, bar.Height - 1); break;
        case kWindowBottom: CopyPicture(bar.Left, bar.Top + 1, bar.Width, bar.Height - 1); break;
        case kWindowLeft: CopyPicture(bar.Left - 1, bar.Top, bar.Width, bar.Height); break;
        default: CopyPicture(bar.Left + 1, bar.Top, bar.Width - 1, bar.Height); break;
    }
    // With no tabs, painted_ stays as it was, and the cleared bar is not marked for repaint here.
    if (model_.TabCount() < 1) return;
    // Every tab starts as kTabNormal. PaintTab overwrites the visible ones as it draws them.
    painted_.assign(static_cast<size_t>(model_.TabCount()), kTabNormal);
    for (int r = 0; r < model_.VisibleTabCount; ++r) {
        const int i = model_.FirstVisibleTab + r;
        // Stops at the first slot past the last tab, so a VisibleTabCount larger than the tabs
        // left draws nothing extra.
        if (i < 0 || i >= model_.TabCount()) break;
        const auto index = static_cast<int16_t>(i);
        PaintTab(index, TabVisualState(index, model_.ActiveTab(), model_.HotTab));
    }
    RECT r{bar.Left, bar.Top, bar.Right, bar.Bottom};
    Invalidate(&r);
}

// --- one tab ---

void StripPainter::PaintTab(int16_t index, uint8_t state) {
    const int r = RelativeSlot(index);
    HDC dc = surface_.hdc();
    // Only visible tabs are drawn. The state is recorded before the close button is made, because
    // DrawCloseButton looks it up through PaintedState.
    if (r < 0 || !dc) return;
    if (static_cast<size_t>(index) < painted_.size()) painted_[static_cast<size_t>(index)] = state;
    MemDCBlitter out(skinDC_, dc);
    PaintTabBody(out, layout_, props_, skin_, r, model_.VisibleTabCount, state);
    // Kept images hold what lay under them when they were made: make them over the bare
    // body, before the caption, so no caption of that moment stays inside them. What is
    // drawn here is painted over by the steps below.
    if (props_.DelButton && skin_.Icon(skin_.DeleteIcon)) {
        // Close-button looks 3 and 0 are both kept for this body state while only the body is on
        // the surface. The steps that follow paint over each image made here.
        for (uint8_t look : {uint8_t(3), uint8_t(0)})
            if (!kept_.Get(skin_.DeleteIcon, CloseButtonSlot(state, look))) DrawCloseButton(index, 0, look);
    }
    const int16_t icon = skin_.FindIcon(model_.Tabs()[static_cast<size_t>(index)].BarIco);
    if (icon >= 0) {
        const bool enabled = model_.Tabs()[static_cast<size_t>(index)].BarEnable;
        // The icon's kept image is made the same way over the bare body. The PaintTabIcon call
        // below then finds it and only copies it.
        if (!kept_.Get(icon, IconStateSlot(state, enabled))) PaintTabIcon(index, state);
    }
    // Final order is caption, icon, then close button in look 0, so the icon and the button sit
    // above the text.
    PaintTabCaption(index, state);
    PaintTabIcon(index, state);
    DrawCloseButton(index, 0, 0);
}

void StripPainter::RepaintTab(int16_t index) {
    const int r = RelativeSlot(index);
    if (r < 0) return;
    PaintTab(index, TabVisualState(index, model_.ActiveTab(), model_.HotTab));
    // Marks the tab's slot for repaint across the whole bar: x runs from start for a horizontal
    // bar and y runs from start otherwise, BarWidth long.
    const int32_t start = SlotStart(layout_, props_.BarWidth, r);
    const LayoutRect& bar = layout_.BarRect;
    RECT rc = layout_.HorizontalBar ? RECT{start, bar.Top, start + props_.BarWidth, bar.Bottom}
                                    : RECT{bar.Left, start, bar.Right, start + props_.BarWidth};
    Invalidate(&rc);
}

void StripPainter::PaintTabCaption(int16_t index, uint8_t state) {
    const int r = RelativeSlot(index);
    HDC dc = surface_.hdc();
    if (r < 0 || !dc) return;
    const TabRecord& tab = model_.Tabs()[static_cast<size_t>(index)];
    // Emphasis needs both the active index and an enabled tab. It picks the colour and the bold
    // font below.
    const bool emphasis = tab.BarEnable && index == model_.ActiveTab();
    SetBkMode(dc, TRANSPARENT);
    Selected font(dc, CaptionFont(false));
    SIZE a{}, dots{};
    // Measures "A", "..." and the whole caption in the regular font. FitCaption takes these widths
    // converted to twips.
    GetTextExtentPoint32A(dc, "A", 1, &a);
    GetTextExtentPoint32A(dc, "...", 3, &dots);
    const std::string whole = win::ToAnsi(tab.BarCaption);
    SIZE measured{};
    GetTextExtentPoint32A(dc, whole.data(), static_cast<int>(whole.size()), &measured);
    const auto fit = [&](int32_t roomPixels) {
        // fit converts the room from pixels to twips, clamped to 16 bits. For example, 100 pixels
        // at 15 twips per pixel gives 1500, and the caption is cut to fit that.
        const double room = roomPixels * twipsX_;
        const auto width = static_cast<int16_t>(std::clamp(std::nearbyint(room), -32768.0, 32767.0));
        return win::ToAnsi(FitCaption(tab.BarCaption, width, a.cx * twipsX_, dots.cx * twipsX_, win::IsDoubleByte,
                                      measured.cx * twipsX_));
    };
    std::string text = fit(CaptionRoomPixels(props_, skin_, state));
    // A caption cut to nothing draws nothing, not even the colour change.
    if (text.empty()) return;
    // The enabled active tab stands out; every other caption, disabled ones included,
    // keeps the ordinary colour and the font's own weight.
    SetTextColor(dc, ColorOf(emphasis ? props_.CaptionColor1 : props_.CaptionColor0));
    if (layout_.HorizontalBar) {
        const double lineTwips = a.cy * twipsY_;
        // Half the text height in pixels, computed through twips. With a.cy 12 at 15 twips per
        // pixel, 180 / 15 gives 12, and halving gives 6.
        const int32_t half = static_cast<int32_t>(std::nearbyint(lineTwips) / std::max(1.0, std::nearbyint(twipsY_))) / 2;
        const LayoutRect lr = HorizontalCaptionRect(layout_, props_, skin_, r, state, half);
        RECT rc{lr.Left, lr.Top, lr.Right, lr.Bottom};
        // A caption is plain text on one line: "&" is no mnemonic and CR/LF break nothing.
        const UINT format = (props_.CaptionPos == 1   ? DT_CENTER
                             : props_.CaptionPos == 2 ? DT_RIGHT
                                                      : DT_LEFT) |
                            DT_NOPREFIX | DT_SINGLELINE;
        Selected heavy(dc, emphasis ? CaptionFont(true) : nullptr);
        DrawTextA(dc, text.data(), static_cast<int>(text.size()), &rc, format);
        return;
    }
    // Vertical bars draw with TextOutA at a computed origin, using a font built for this call
    // alone.
    PointI o = VerticalCaptionOrigin(layout_, props_, skin_, r, state, static_cast<int32_t>(text.size()));
    const CaptionRun before = VerticalCaptionBeforeButton(layout_, props_, skin_, r, state);
    if (o.y > before.end) {
        // Started there, the caption would run under the close button: it starts just
        // before the button instead, cut to the room left there.
        text = fit(before.length);
        if (text.empty()) return;
        o.y = before.end;
    }
    // The turned font asks for the default character set: with the ANSI set a double-byte
    // caption would find no font that has its characters.
    LOGFONTA lf{};
    lf.lfHeight = kVerticalFontHeight;
    // lfEscapement is in tenths of a degree, so 900 turns the text 90 degrees. The weight, 1000 or
    // 400, follows the active index alone, whether or not the tab is enabled.
    lf.lfEscapement = 900;
    lf.lfWeight = index == model_.ActiveTab() ? 1000 : 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The turned font is freed when turned goes out of scope. This happens after sel, declared
    // later, has put back the previous font.
    FontHandle turned(CreateFontIndirectA(&lf));
    Selected sel(dc, turned.get());
    TextOutA(dc, o.x, o.y, text.data(), static_cast<int>(text.size()));
}

void StripPainter::CopyKept(HBITMAP bmp, int32_t x, int32_t y) {
    // The kept image is copied at its own size: icons need not be 20 x 20.
    BITMAP bm{};
    HDC dc = surface_.hdc();
    // The size comes from the bitmap itself. A handle that GetObjectW cannot read draws nothing.
    if (!dc || !GetObjectW(bmp, sizeof bm, &bm)) return;
    gdi::MemoryDC src(dc);
    if (!src) return;
    const HGDIOBJ old = SelectObject(src.get(), bmp);
    if (!old) return;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src.get(), 0, 0, SRCCOPY);
    // The old object goes back into the memory DC, so bmp is free to be selected elsewhere; a
    // bitmap can be in only one DC at a time.
    SelectObject(src.get(), old);
}

void StripPainter::PaintTabIcon(int16_t index, uint8_t state) {
    const int r = RelativeSlot(index);
    if (r < 0 || !surface_.hdc()) return;
    const TabRecord& tab = model_.Tabs()[static_cast<size_t>(index)];
    const int16_t icon = skin_.FindIcon(tab.BarIco);
    if (icon < 0) return;
    IconRecord& rec = skin_.Icons[static_cast<size_t>(icon)];
    const int slot = IconStateSlot(state, tab.BarEnable);
    PointI at;
    // If an image is kept for this icon and state slot, it is copied at the icon's recorded size.
    // Otherwise the PNG is decoded over the surface, drawn and kept, and its size is recorded for
    // next time.
    if (HBITMAP kept = kept_.Get(icon, slot)) {
        at = IconOrigin(layout_, props_, skin_, r, state, rec.Width, rec.Height);
        CopyKept(kept, at.x, at.y);
    } else {
        ReadPngSize(rec.Path);
        at = IconOrigin(layout_, props_, skin_, r, state, skin_.PngWidth, skin_.PngHeight);
        // Style 3 draws the icon's own colours, style 0 a grey look for a disabled tab.
        gdi::Bitmap bmp = DrawPngIcon(rec.Path, at.x, at.y, tab.BarEnable ? 3 : 0, layout_.HorizontalBar ? 0 : 90);
        if (!bmp) return;  // nothing decoded: the next painting tries again
        kept_.Keep(icon, slot, std::move(bmp));
        rec.Width = skin_.PngWidth;
        rec.Height = skin_.PngHeight;
    }
    // On vertical bars the icon is drawn turned 90 degrees, so its width and height swap for the
    // rectangle marked for repaint.
    const int32_t w = layout_.HorizontalBar ? rec.Width : rec.Height;
    const int32_t h = layout_.HorizontalBar ? rec.Height : rec.Width;
    RECT rc{at.x, at.y, at.x + w, at.y + h};
    Invalidate(&rc);
}

// --- close buttons and the navigation strip ---

void StripPainter::DrawCloseButton(int16_t index, uint8_t, uint8_t look) {
    if (!props_.DelButton || !skin_.Icon(skin_.DeleteIcon) || !surface_.hdc()) return;
    const int r = RelativeSlot(index);
    LayoutRect rc;
    if (r < 0 || !CloseButtonRect(layout_, props_, skin_, r, rc)) return;
    IconRecord& rec = skin_.Icons[static_cast<size_t>(skin_.DeleteIcon)];
    // The kept image holds the tab body it was blended over, so it is kept per body look.
    const int slot = CloseButtonSlot(PaintedState(index), look);
    if (HBITMAP kept = kept_.Get(skin_.DeleteIcon, slot)) {
        CopyKept(kept, rc.Left, rc.Top);
    } else {
        ReadPngSize(rec.Path);
        kept_.Keep(skin_.DeleteIcon, slot,
                   DrawPngIcon(rec.Path, rc.Left, rc.Top, look, layout_.HorizontalBar ? 0 : 90));
    }
    RECT inv{rc.Left, rc.Top, rc.Right, rc.Bottom};
    Invalidate(&inv);
}

void StripPainter::DrawNavStrip() {
    if (!props_.DelButton) return;
    // Each button gets its style for the not-pressed case from the range of tabs shown and the tab
    // count.
    for (NavButton b : {kNavLeft, kNavRight, kNavMenu})
        DrawNavButton(b, NavButtonStyle(b, false, model_.FirstVisibleTab, model_.VisibleTabCount, model_.TabCount()));
}

void StripPainter::DrawNavButton(NavButton b, uint8_t style) {
    const NavStripRects nav = ComputeNavStrip(layout_, props_, skin_);
    const int16_t which[3] = {skin_.LeftIcon, skin_.RightIcon, skin_.MenuIcon};
    // An absent button or a missing surface draws nothing.
    if (!nav.Present[b] || !surface_.hdc()) return;
    IconRecord& rec = skin_.Icons[static_cast<size_t>(which[b])];
    ReadPngSize(rec.Path);
    const LayoutRect& at = nav.Rect[b];
    // Blended over what lay there before the strip, so a half-transparent edge does not
    // darken with every press.
    if (underNav_.hdc() && at.Width > 0 && at.Height > 0)
        BitBlt(surface_.hdc(), at.Left, at.Top, at.Width, at.Height, underNav_.hdc(), at.Left, at.Top, SRCCOPY);
    // A decoded image is kept in slot 0 for its icon, and its size is recorded. A failed decode
    // leaves both as they were.
    if (gdi::Bitmap bmp = DrawPngIcon(rec.Path, at.Left, at.Top, style, nav.Direction[b])) {
        kept_.Keep(which[b], 0, std::move(bmp));
        rec.Width = skin_.PngWidth;
        rec.Height = skin_.PngHeight;
    }
}

gdi::Bitmap StripPainter::DrawPngIcon(const std::wstring& path, int32_t x, int32_t y, uint8_t style,
                                     int16_t direction) {
    HDC dc = surface_.hdc();
    if (!dc) return {};
    png::DrawnPng drawn = png::DrawPngFile(dc, path, x, y, style, direction);
    // Only an image that decoded marks its area for repaint.
    if (drawn.bitmap) {
        RECT r{x, y, x + drawn.width, y + drawn.height};
        Invalidate(&r);
    }
    return std::move(drawn.bitmap);
}

}  // namespace tavrin::frametab
