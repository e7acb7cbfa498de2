/*
 * Paints and drives a push button with an optional drop-down arrow strip in its rightmost 16
 * pixels. Mouse, keyboard and focus messages update the down_, inside_, keyDown_ and focused_
 * flags and invalidate the window. Paint reads those flags, together with hot_, to choose one of
 * four states: 0 normal, 1 hot, 2 pressed, 3 disabled. It draws the state from a four-frame
 * vertical skin strip, or a gradient when no skin loads. A mouse release inside, a Space release
 * and Enter each activate through PerformClick, while a press in the arrow strip calls DropDown
 * instead.
 */
#include "platform/controls/Buttons.h"

#include <windowsx.h>

namespace tavrin::controls {

void TavrinButton::Caption(const std::wstring& c) {
    // Before the window exists the caption is only stored, and the first paint shows it.
    caption_ = c;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinButton::Picture(const std::wstring& file) {
    // A bare file name such as "ok.png" is looked for under skin\button, while a name containing
    // either slash is loaded as given. A failed load leaves picture_ empty, and Paint then draws
    // no picture.
    picture_ = file.find(L'\\') == std::wstring::npos && file.find(L'/') == std::wstring::npos
                   ? SkinImage(SkinPath(L"skin\\button", file))
                   : SkinImage(file);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinButton::PerformClick() {
    // The enabled check applies to every path into a click, including keys, so a disabled button
    // ignores Enter and Space too.
    if (Enabled() && Click) Click();
}

// x is a client pixel coordinate; with an 80-pixel-wide button, presses at x >= 64 hit the arrow.
bool TavrinButton::OnArrow(int x) const { return dropdown && x >= PixelWidth() - 16; }

void TavrinButton::Paint(HDC dc, const RECT& rc) {
    PaintParentBackground(dc, rc);
    bool enabled = IsWindowEnabled(Hwnd()) != FALSE;
    // Disabled wins over everything, then pressed (mouse held down inside, or Space held), then
    // hot. Dragging out while the mouse is held falls back to hot or normal, showing that a
    // release would not click.
    int state = !enabled ? 3 : (down_ && inside_) || keyDown_ ? 2 : hot_ ? 1 : 0;
    auto skin = SkinImage(SkinPath(L"skin\\button", SkinFile()));
    if (skin) {
        // The skin's frames are stacked vertically in the order of state and drawn nine-slice, so
        // corners of CornerMargin pixels keep their shape at any size.
        skin->DrawFrame(dc, rc, state, 4, true, CornerMargin());
    } else {
        COLORREF top = state == 2 ? RGB(0xC9, 0xDB, 0xF1) : state == 1 ? RGB(0xFF, 0xFF, 0xFF) : RGB(0xF7, 0xFA, 0xFD);
        COLORREF bottom = state == 2 ? RGB(0xDD, 0xE8, 0xF6) : RGB(0xDE, 0xE7, 0xF2);
        RECT in{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        FillGradient(dc, in, top, bottom);
        RoundFrame(dc, rc, 5, state == 1 ? theme::Accent : theme::Border, 0, false);
    }
    RECT content = rc;
    if (dropdown) {
        // The caption area loses the 16-pixel strip; a separator is drawn at its left edge and a
        // small triangle is centred 8 pixels to its right.
        content.right -= 16;
        Pen pen(CreatePen(PS_SOLID, 1, theme::Border));
        Select sp(dc, pen.get());
        MoveToEx(dc, content.right, rc.top + 4, nullptr);
        LineTo(dc, content.right, rc.bottom - 4);
        int cx = content.right + 8, cy = (rc.top + rc.bottom) / 2;
        POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        Brush b(CreateSolidBrush(enabled ? theme::Text : theme::TextMuted));
        Select sb(dc, b.get());
        // The null pen leaves the triangle filled by the brush alone, with no outline.
        Select sp2(dc, GetStockObject(NULL_PEN));
        Polygon(dc, tri, 3);
    }
    int shift = state == 2 ? 1 : 0;
    // While pressed, the content is drawn one pixel right and down so it looks pushed in.
    OffsetRect(&content, shift, shift);
    // The large dialog skin is drawn with white text, and every other skin uses the normal text
    // colour.
    COLORREF fg = !enabled ? theme::TextMuted : SkinFile() == std::wstring(L"macbutton.png") ? theme::White : theme::Text;
    SIZE ts = caption_.empty() ? SIZE{0, 0} : MeasureText(dc, caption_, CaptionFont());
    int pw = picture_ ? picture_->width() : 0;
    int gap = picture_ && !caption_.empty() ? 4 : 0;
    int total = pw + gap + ts.cx;
    // The picture and caption are centred as one block. With content 100 wide, a 16-pixel picture
    // and a 40-pixel caption, total is 60 and x = left + 20.
    int x = content.left + (content.right - content.left - total) / 2;
    if (picture_) {
        picture_->Draw(dc, x, content.top + (content.bottom - content.top - picture_->height()) / 2);
        x += pw + gap;
    }
    if (!caption_.empty())
        DrawTextIn(dc, caption_, RECT{x, content.top, content.right, content.bottom}, fg,
                   DT_SINGLELINE | DT_VCENTER | DT_LEFT, CaptionFont());
    if (focused_ && enabled) {
        // The focus rectangle sits 3 pixels inside the edge and leaves out the arrow strip.
        RECT f{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
        if (dropdown) f.right -= 16;
        SetTextColor(dc, theme::Text);
        SetBkColor(dc, theme::White);
        DrawFocusRect(dc, &f);
    }
}

LRESULT TavrinButton::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            ::SetFocus(Hwnd());
            if (OnArrow(x)) {
                // The arrow fires immediately on button-down, with button 1, shift 0 and the point
                // converted from pixels to twips. It takes no capture and never reaches Click.
                if (DropDown) DropDown(1, 0, static_cast<float>(x * TwipsPerPixelX()), static_cast<float>(y * TwipsPerPixelY()));
                return 0;
            }
            down_ = inside_ = true;
            // Capture makes the button-up arrive even when the mouse is released outside the
            // window.
            SetCapture(Hwnd());
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        }
        case WM_MOUSEMOVE: {
            Control::OnMessage(m, wp, lp);
            if (down_) {
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                RECT r;
                GetClientRect(Hwnd(), &r);
                bool in = PtInRect(&r, p) != FALSE;
                // The window repaints only when the pointer crosses the edge, not on every move.
                if (in != inside_) {
                    inside_ = in;
                    InvalidateRect(Hwnd(), nullptr, FALSE);
                }
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            // An up with no matching down, such as one after capture was lost, does nothing.
            if (!down_) return 0;
            // Whether to fire is decided before the state is reset, and the click runs last, so a
            // Click handler that opens a window finds the button already drawn unpressed.
            bool fire = inside_;
            down_ = false;
            ReleaseCapture();
            InvalidateRect(Hwnd(), nullptr, FALSE);
            if (fire) PerformClick();
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing capture to another window cancels the press without a click.
            down_ = false;
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        case WM_KEYDOWN:
            // Space clicks on release, giving the same chance to cancel as the mouse; Enter clicks
            // at once on key-down.
            if (wp == VK_SPACE) {
                keyDown_ = true;
                InvalidateRect(Hwnd(), nullptr, FALSE);
            } else if (wp == VK_RETURN) {
                PerformClick();
            }
            return 0;
        case WM_KEYUP:
            if (wp == VK_SPACE && keyDown_) {
                keyDown_ = false;
                InvalidateRect(Hwnd(), nullptr, FALSE);
                PerformClick();
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focused_ = m == WM_SETFOCUS;
            // Losing focus while Space is held cancels that pending click.
            if (!focused_) keyDown_ = false;
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            // The dialog code asks for key input, so Space and Enter reach this handler.
            return DLGC_BUTTON | DLGC_WANTCHARS;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
