/*
 * Implements a draggable splitter bar. When `direct` is 1, the bar moves horizontally and shows a
 * west–east cursor; otherwise it moves vertically. A press records the start point in screen
 * coordinates and the bar's position in its parent. A move of 3 or more pixels starts a drag, and
 * the position is clamped to min_ and max_. Release or a lost capture ends the drag and reports
 * the new position through `MoveEnd`; a press released without a drag raises `BarClick`.
 */
#include "platform/controls/TavrinSpliter.h"

#include <windowsx.h>

#include <algorithm>

namespace tavrin::controls {

// min_ is copied from minx at creation and again on `Start`, so later changes to minx need one of
// these to take effect.
void TavrinSpliter::OnCreate() { min_ = minx; }

void TavrinSpliter::Start() {
    min_ = minx;
    Redraw();
}

void TavrinSpliter::Redraw() {
    // RDW_UPDATENOW paints immediately instead of waiting for the next WM_PAINT.
    if (Hwnd()) RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TavrinSpliter::Paint(HDC dc, const RECT& rc) {
    bool vertical = direct == 1;
    auto back = SkinImage(SkinPath(L"skin\\spliter", vertical ? L"back_v.png" : L"back_h.png"));
    auto grip = SkinImage(SkinPath(L"skin\\spliter", vertical ? L"grip_v.png" : L"grip_h.png"));
    if (back) back->Draw(dc, 0, 0, rc.right, rc.bottom, 0, 0, back->width(), back->height());
    else FillGradient(dc, rc, RGB(0xE9, 0xEF, 0xF6), RGB(0xD2, 0xDC, 0xE9), !vertical);
    COLORREF mark = hot_ || down_ ? theme::Accent : RGB(0x8A, 0xA1, 0xC0);
    if (grip) {
        grip->Draw(dc, (rc.right - grip->width()) / 2, (rc.bottom - grip->height()) / 2);
    } else {
        int cx = rc.right / 2, cy = rc.bottom / 2;
        // Without a grip image, five 2×2 dots are drawn 5 pixels apart around the centre, along
        // the bar's length.
        for (int i = -2; i <= 2; ++i) {
            RECT d = vertical ? RECT{cx - 1, cy + i * 5 - 1, cx + 1, cy + i * 5 + 1} : RECT{cx + i * 5 - 1, cy - 1, cx + i * 5 + 1, cy + 1};
            FillSolid(dc, d, mark);
        }
    }
    if (hot_ || down_) FrameRect(dc, rc, Mix(mark, theme::White, 0.4));
}

LRESULT TavrinSpliter::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    bool vertical = direct == 1;
    switch (m) {
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, vertical ? IDC_SIZEWE : IDC_SIZENS));
            // Returning TRUE keeps the default handler from resetting the cursor.
            return TRUE;
        case WM_LBUTTONDOWN: {
            down_ = true;
            dragging_ = false;
            // The short casts sign-extend, so a point left of or above the client area stays
            // negative. The point is kept in screen coordinates because the window itself moves
            // during the drag.
            start_ = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            ClientToScreen(Hwnd(), &start_);
            RECT r;
            GetWindowRect(Hwnd(), &r);
            // The window rect is converted from screen to parent client coordinates as two points,
            // which gives the coordinate `SetWindowPos` uses.
            MapWindowPoints(nullptr, GetParent(Hwnd()), reinterpret_cast<POINT*>(&r), 2);
            startPos_ = vertical ? r.left : r.top;
            SetCapture(Hwnd());
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        }
        case WM_MOUSEMOVE: {
            Control::OnMessage(m, wp, lp);
            if (!down_) return 0;
            POINT now{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            ClientToScreen(Hwnd(), &now);
            int delta = vertical ? now.x - start_.x : now.y - start_.y;
            // Movement under 3 pixels before a drag has begun is treated as the start of a click.
            if (!dragging_ && std::abs(delta) < 3) return 0;
            dragging_ = true;
            // The upper limit is raised to min_ when max_ is smaller, so `std::clamp` always gets
            // a valid range.
            int pos = std::clamp<int>(startPos_ + delta, min_, std::max<int>(min_, max_));
            RECT r;
            GetWindowRect(Hwnd(), &r);
            MapWindowPoints(nullptr, GetParent(Hwnd()), reinterpret_cast<POINT*>(&r), 2);
            SetWindowPos(Hwnd(), nullptr, vertical ? pos : r.left, vertical ? r.top : pos, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The parent repaints at once, so the area the bar left does not lag behind the bar.
            UpdateWindow(GetParent(Hwnd()));
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!down_) return 0;
            // The drag flag is saved before it is cleared, because it decides between `MoveEnd`
            // and `BarClick`.
            bool dragged = dragging_;
            down_ = dragging_ = false;
            ReleaseCapture();
            InvalidateRect(Hwnd(), nullptr, FALSE);
            if (dragged) {
                SyncFromWindow();
                if (MoveEnd) MoveEnd(1, 0, static_cast<long>(vertical ? Left() : Top()));
            } else if (BarClick) {
                BarClick(1);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // lp is the window gaining capture; this window's own `SetCapture` is ignored.
            if (reinterpret_cast<HWND>(lp) == Hwnd()) return 0;
            if (down_ && dragging_) {
                // Capture taken away mid-drag: the bar stays where it was dragged to.
                SyncFromWindow();
                down_ = dragging_ = false;
                if (MoveEnd) MoveEnd(1, 0, static_cast<long>(direct == 1 ? Left() : Top()));
            }
            // A press that loses capture before dragging is dropped without a `BarClick`.
            down_ = dragging_ = false;
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
