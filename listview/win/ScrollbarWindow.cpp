/*
 * Puts a ScrollbarModel on screen as a skinned child window: messages arrive through the
 * subclassing engine and become model input, and the model calls back through the ScrollHost
 * methods for timers, repaints, enabling and cursor queries. Painting asks the model for a
 * ScrollPaint plan and hands each rectangle to ScrollbarPainter, which copies and stretches pieces
 * of twelve skin bitmaps. The host methods do nothing until Create has made the window; Destroy,
 * also run by the destructor, unsubclasses, stops the four timers and unhooks the model.
 */
#include "listview/win/ScrollbarWindow.h"

#include <windowsx.h>
// windowsx.h names a macro SubclassWindow, which is the engine's member.
#undef SubclassWindow

#include <cmath>

#include "common/win/Win32.h"
#include "listview/win/Resources.h"

namespace tavrin::listview {

namespace {

const wchar_t kClass[] = L"TavrinListScrollbar";

// std::nearbyint follows the current rounding mode, by default halves to even: (17 - 10) / 2.0 =
// 3.5 becomes 4, and 2.5 becomes 2.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The bar's messages arrive through the subclassing engine; the class procedure only
// hands everything to the default one.
LRESULT CALLBACK BarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which zSubclass_Proc treats as
// another press.
void RegisterClassOnce() { win::RegisterWindowClass({kClass, &BarProc, CS_DBLCLKS}); }

}  // namespace

// --- painter ---------------------------------------------------------------------

ScrollbarPainter::ScrollbarPainter() {
    // The order must follow the enum from BackH to ArrowVB, since pieces_ is indexed by it.
    static const wchar_t* const names[kCount] = {L"SCRBACKH", L"SCRTHUMBH", L"SCRGRIPH", L"SCRARROWH",
                                                 L"SCRARROWHL", L"SCRARROWHR", L"SCRBACKV", L"SCRTHUMBV",
                                                 L"SCRGRIPV", L"SCRARROWV", L"SCRARROWVT", L"SCRARROWVB"};
    // ok_ starts true and stays false after the first missing piece; the remaining pieces are
    // still loaded.
    for (int i = 0; i < kCount; ++i) ok_ &= LoadSkinBitmap(names[i], pieces_[static_cast<size_t>(i)]);
}

// Each state is a 2-pixel slice of the background bitmap at 2 × state: its 3-pixel ends keep their
// size, its 11-pixel middle stretches. State 1 horizontal reads source columns 2 and 3.
void ScrollbarPainter::DrawTrack(HDC dc, bool vertical, int s, const Rect& r) {
    const int32_t w = r.r - r.l, h = r.b - r.t;
    if (w <= 0 || h <= 0) return;
    if (!vertical) {
        pcMemDC& p = pieces_[BackH];
        p.StretchDraw(dc, r.l, r.t, w, 3, 2 * s, 0, 2, 3);
        p.StretchDraw(dc, r.l, r.b - 3, w, 3, 2 * s, 14, 2, 3);
        p.StretchDraw(dc, r.l, r.t + 3, w, h - 6, 2 * s, 3, 2, 11);
    } else {
        pcMemDC& p = pieces_[BackV];
        p.StretchDraw(dc, r.l, r.t, 3, h, 0, 2 * s, 3, 2);
        p.StretchDraw(dc, r.r - 3, r.t, 3, h, 14, 2 * s, 3, 2);
        p.StretchDraw(dc, r.l + 3, r.t, w - 6, h, 3, 2 * s, 11, 2);
    }
}

// Nine-slice drawing: corners copied, edges and centre stretched. A horizontal thumb's states are
// 17-pixel bands at y = 17 × state in a 15-pixel-wide piece; vertical ones are bands at x = 17 ×
// state.
void ScrollbarPainter::DrawThumb(HDC dc, bool vertical, int s, const Rect& r) {
    const int32_t w = r.r - r.l, h = r.b - r.t;
    if (w <= 0 || h <= 0) return;
    if (!vertical) {
        pcMemDC& p = pieces_[ThumbH];
        const int32_t y0 = 17 * s;
        p.Draw(dc, 0, y0, 3, 3, r.l, r.t);
        p.Draw(dc, 12, y0, 3, 3, r.r - 3, r.t);
        p.Draw(dc, 0, y0 + 14, 3, 3, r.l, r.b - 3);
        p.Draw(dc, 12, y0 + 14, 3, 3, r.r - 3, r.b - 3);
        p.StretchDraw(dc, r.l + 3, r.t, w - 6, 3, 3, y0, 9, 3);
        p.StretchDraw(dc, r.l + 3, r.b - 3, w - 6, 3, 3, y0 + 14, 9, 3);
        p.StretchDraw(dc, r.l, r.t + 3, 3, h - 6, 0, y0 + 3, 3, 11);
        p.StretchDraw(dc, r.r - 3, r.t + 3, 3, h - 6, 12, y0 + 3, 3, 11);
        p.StretchDraw(dc, r.l + 3, r.t + 3, w - 6, h - 6, 3, y0 + 3, 9, 11);
        // The grip shows only on thumbs at least 16 pixels long; a 40-wide thumb at r.l = 100 gets
        // it at x = round(15 + 100) = 115.
        if (w >= 16) pieces_[GripH].Draw(dc, 0, 9 * s, 10, 9, Round((w - 10) / 2.0 + r.l), Round((h - 9) / 2.0), true);
    } else {
        pcMemDC& p = pieces_[ThumbV];
        const int32_t x0 = 17 * s;
        p.Draw(dc, x0, 0, 3, 3, r.l, r.t);
        p.Draw(dc, x0 + 14, 0, 3, 3, r.r - 3, r.t);
        p.Draw(dc, x0, 12, 3, 3, r.l, r.b - 3);
        p.Draw(dc, x0 + 14, 12, 3, 3, r.r - 3, r.b - 3);
        p.StretchDraw(dc, r.l + 3, r.t, w - 6, 3, x0 + 3, 0, 11, 3);
        p.StretchDraw(dc, r.l + 3, r.b - 3, w - 6, 3, x0 + 3, 12, 11, 3);
        p.StretchDraw(dc, r.l, r.t + 3, 3, h - 6, x0, 3, 3, 9);
        p.StretchDraw(dc, r.r - 3, r.t + 3, 3, h - 6, x0 + 14, 3, 3, 9);
        p.StretchDraw(dc, r.l + 3, r.t + 3, w - 6, h - 6, x0 + 3, 3, 11, 9);
        if (h >= 16) pieces_[GripV].Draw(dc, 0, 10 * s, 9, 10, Round((w - 9) / 2.0), Round((h - 10) / 2.0 + r.t), true);
    }
}

// The horizontal frame is always 18 pixels wide, taken from column 18 × state, and only its middle
// rows stretch to h - 6. The glyph uses the same state offset in its own bitmap; h = 17 puts it at
// y 0.
void ScrollbarPainter::DrawArrow(HDC dc, bool vertical, int s, const Rect& r, pcMemDC& glyph) {
    const int32_t w = r.r - r.l, h = r.b - r.t;
    if (w <= 0 || h <= 0) return;
    if (!vertical) {
        pcMemDC& f = pieces_[ArrowH];
        const int32_t x0 = 18 * s;
        f.Draw(dc, x0, 0, 18, 3, r.l, r.t);
        f.Draw(dc, x0, 14, 18, 3, r.l, r.b - 3);
        f.StretchDraw(dc, r.l, r.t + 3, 18, h - 6, x0, 3, 18, 11);
        glyph.Draw(dc, x0, 0, 18, 17, r.l, Round((h - 17) / 2.0), true);
    } else {
        pcMemDC& f = pieces_[ArrowV];
        const int32_t y0 = 18 * s;
        f.Draw(dc, 0, y0, 3, 18, r.l, r.t);
        f.Draw(dc, 14, y0, 3, 18, r.r - 3, r.t);
        f.StretchDraw(dc, r.l + 3, r.t, w - 6, 18, 3, y0, 11, 18);
        glyph.Draw(dc, 0, y0, 17, 18, Round((w - 17) / 2.0), r.t, true);
    }
}

void ScrollbarPainter::DrawDecreaseArrow(HDC dc, bool vertical, int s, const Rect& r) {
    DrawArrow(dc, vertical, s, r, pieces_[vertical ? ArrowVT : ArrowHL]);
}

void ScrollbarPainter::DrawIncreaseArrow(HDC dc, bool vertical, int s, const Rect& r) {
    DrawArrow(dc, vertical, s, r, pieces_[vertical ? ArrowVB : ArrowHR]);
}

// --- window ----------------------------------------------------------------------

ScrollbarWindow::ScrollbarWindow(ScrollbarModel& model) : model_(model) {
    // An 8 x 8 checkerboard of single pixels for the filler.
    static const WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    Bitmap mono(CreateBitmap(8, 8, 1, 1, bits));
    pattern_.reset(CreatePatternBrush(mono.get()));
    // From here on the model calls back into this window; Destroy sets the host back to null.
    model_.SetHost(this);
}

ScrollbarWindow::~ScrollbarWindow() { Destroy(); }

bool ScrollbarWindow::Create(HWND parent) {
    RegisterClassOnce();
    hwnd_ = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 17, 17, parent, nullptr,
                            win::ThisModule(), nullptr);
    if (!hwnd_) return false;
    engine_.SubclassWindow(hwnd_);
    // Painting and sizing are taken before the default procedure and marked handled; the mouse,
    // timer and mode messages are seen after it.
    for (int32_t m : {WM_PAINT, WM_SIZE}) engine_.AddWindowMsg(hwnd_, m, subclass::WhenBefore);
    // The ordinary messages, plus the other buttons' presses for the MouseDown event.
    for (int32_t m : {WM_CANCELMODE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_TIMER,
                      WM_SYSCOLORCHANGE, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK})
        engine_.AddWindowMsg(hwnd_, m, subclass::WhenAfter);
    return true;
}

void ScrollbarWindow::Destroy() {
    // Unhooked first, so nothing reaches the model while the window is torn down.
    engine_.UnsubclassAll();
    if (hwnd_) {
        for (int id : {kHotTimer, kDelayTimer, kRepeatTimer, kLeaveTimer}) KillTimer(hwnd_, static_cast<UINT_PTR>(id));
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    model_.SetHost(nullptr);
}

void ScrollbarWindow::SetVisible(bool v) {
    visible_ = v;
    // SW_SHOWNA shows the bar without activating it; before Create only visible_ is recorded.
    if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

void ScrollbarWindow::Place(int32_t l, int32_t t, int32_t w, int32_t h) {
    // Negative sizes are clamped: Place(0, 0, -5, 17) sizes the window and lays the model out at 0
    // × 17.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    if (hwnd_) SetWindowPos(hwnd_, nullptr, l, t, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SIZE does this too; a window of unchanged size gets none.
    model_.Relayout(w, h);
}

void ScrollbarWindow::PaintBar(HDC dc) {
    // The skin bitmaps are loaded only at the first paint, not at construction.
    if (!painter_) painter_ = std::make_unique<ScrollbarPainter>();
    const ScrollPaint p = model_.PaintPlan();
    ScrollbarPainter& d = *painter_;
    d.DrawDecreaseArrow(dc, p.vertical, p.decState, p.dec);
    d.DrawIncreaseArrow(dc, p.vertical, p.incState, p.inc);
    if (p.thumbRoom) {
        d.DrawTrack(dc, p.vertical, p.pageBeforeState, p.pageBefore);
        d.DrawTrack(dc, p.vertical, p.pageAfterState, p.pageAfter);
        d.DrawThumb(dc, p.vertical, p.thumbState, p.thumb);
    }
    if (p.filler) {
        RECT r{p.fillerRect.l, p.fillerRect.t, p.fillerRect.r, p.fillerRect.b};
        FillRect(dc, &r, pattern_.get());
    }
}

void ScrollbarWindow::StartTimer(int id, uint32_t ms) {
    if (hwnd_) SetTimer(hwnd_, static_cast<UINT_PTR>(id), ms, nullptr);
}

void ScrollbarWindow::StopTimer(int id) {
    if (hwnd_) KillTimer(hwnd_, static_cast<UINT_PTR>(id));
}

void ScrollbarWindow::Invalidate() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ScrollbarWindow::SetWindowEnabled(bool v) {
    if (hwnd_) EnableWindow(hwnd_, v);
}

void ScrollbarWindow::CursorClient(int32_t& x, int32_t& y) {
    POINT pt{};
    GetCursorPos(&pt);
    if (hwnd_) ScreenToClient(hwnd_, &pt);
    x = pt.x;
    y = pt.y;
}

bool ScrollbarWindow::CursorOverSelf() {
    POINT pt{};
    GetCursorPos(&pt);
    // True only when the topmost window under the cursor is the bar itself; an overlapping window
    // or a hidden bar gives false.
    return hwnd_ && WindowFromPoint(pt) == hwnd_;
}

void ScrollbarWindow::zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND& hWnd, UINT& uMsg,
                                     WPARAM& wParam, LPARAM& lParam) {
    if (hWnd != hwnd_) return;
    if (bBefore) {
        if (uMsg == WM_PAINT) {
            {
                // The inner braces end the buffer and the paint scope before the message is marked
                // handled.
                PaintScope ps(hwnd_);
                RECT rc;
                GetClientRect(hwnd_, &rc);
                // Painted off screen first, so the pieces never flicker.
                DibSurface buf;
                // When the buffer can't be made nothing is drawn, yet the message is still
                // handled.
                if (buf.Create(rc.right, rc.bottom)) {
                    PaintBar(buf.dc());
                    BitBlt(ps.get(), 0, 0, rc.right, rc.bottom, buf.dc(), 0, 0, SRCCOPY);
                }
            }
            bHandled = true;
            lReturn = 0;
        } else if (uMsg == WM_SIZE) {
            // WM_SIZE carries the new client width and height in the low and high words.
            model_.Relayout(LOWORD(lParam), HIWORD(lParam));
            bHandled = true;
            lReturn = 0;
        }
        return;
    }
    // Signed unpacking keeps positions left of or above a capturing bar negative.
    const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (uMsg) {
        case WM_CANCELMODE:
            // Losing the mouse mode, for example to a dialog, ends a press as a release would.
            model_.OnLeftButtonUp();
            break;
        case WM_MOUSEMOVE:
            model_.OnMouseMove(static_cast<uint32_t>(wParam), x, y);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A double click is one more press, handled here directly.
            if (model_.onMouseDown) model_.onMouseDown();
            // Capture keeps moves and the release coming to the bar when the cursor leaves it
            // during a drag.
            SetCapture(hwnd_);
            model_.OnLeftButtonDown(static_cast<uint32_t>(wParam), x, y);
            break;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            // Other buttons only raise onMouseDown; they never scroll.
            if (model_.onMouseDown) model_.onMouseDown();
            break;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd_) ReleaseCapture();
            model_.OnLeftButtonUp();
            break;
        case WM_TIMER:
            model_.OnTimer(static_cast<int>(wParam));
            break;
        default:
            break;
    }
}

}  // namespace tavrin::listview
