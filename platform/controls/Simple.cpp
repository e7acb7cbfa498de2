/*
 * Paints and routes input for the simple controls: a skinned frame, a link, a PNG picture, a label
 * and an image box. Each setter stores its value and, once the window exists, invalidates the
 * whole client area without erasing, so the next Paint draws the new state. Paint first lays down
 * the parent's background or a solid colour, then the content. Clicks reach the owner through
 * optional std::function callbacks, which are checked for emptiness before they are called.
 */
#include "platform/controls/Simple.h"

namespace tavrin::controls {

void TavrinFrame::Paint(HDC dc, const RECT& rc) {
    // The skin image is looked up on every paint, as frame.png under skinpath in the default skin
    // root; when it cannot be loaded the frame falls back to a gradient fill with a rounded
    // border.
    auto skin = SkinImage(SkinPath(skinpath, L"frame.png"));
    PaintParentBackground(dc, rc);
    if (skin) skin->DrawNine(dc, rc, 0, 0, skin->width(), skin->height(), 6);
    else {
        FillGradient(dc, rc, RGB(0xF7, 0xF9, 0xFC), RGB(0xE6, 0xEC, 0xF4));
        RoundFrame(dc, rc, 8, theme::Border, 0, false);
    }
}

void TavrinLink::Caption(const std::wstring& c) {
    caption_ = c;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinLink::BackColor(COLORREF c) {
    back_ = c;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinLink::Paint(HDC dc, const RECT& rc) {
    // CLR_INVALID, the default, means transparent: the parent's background shows through instead
    // of a fill.
    if (back_ == CLR_INVALID) PaintParentBackground(dc, rc);
    else FillSolid(dc, rc, back_);
    // The underlined font is built once, on the first paint, and reused for the program's life; it
    // is used only while hot_ is true.
    static Font underline(MakeFont(L"宋体", 12, false, true));
    DrawTextIn(dc, caption_, rc, hot_ ? RGB(0xD0, 0x5A, 0x1E) : theme::Accent, DT_SINGLELINE | DT_VCENTER,
               hot_ ? underline.get() : UiFont());
}

LRESULT TavrinLink::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_SETCURSOR:
            // Returning TRUE keeps the default handler from resetting the cursor, so the hand
            // stays over the link.
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        case WM_LBUTTONUP:
            if (Click) Click();
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

bool TavrinPngPic::DrawPng(const std::wstring& file, HDC dc, HDC picture, long x, long y) {
    // png_ is overwritten before the check, so a failed load also clears the picture that the next
    // Paint would draw.
    png_ = Image::Load(file);
    if (!png_) return false;
    if (dc) png_->Draw(dc, x, y);
    // Skipping picture when it is the same context as dc avoids drawing the image twice onto one
    // surface.
    if (picture && picture != dc) png_->Draw(picture, x, y);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
    return true;
}

void TavrinPngPic::Paint(HDC dc, const RECT& rc) {
    PaintParentBackground(dc, rc);
    if (png_) png_->Draw(dc, 0, 0);
}

void Label::Caption(const std::wstring& c) {
    caption_ = c;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void Label::Paint(HDC dc, const RECT& rc) {
    if (backColor == CLR_INVALID) PaintParentBackground(dc, rc);
    else FillSolid(dc, rc, backColor);
    // A disabled label ignores foreColor and uses the muted theme colour; word wrap drops the
    // vertical centring because DT_VCENTER works only with DT_SINGLELINE.
    DrawTextIn(dc, caption_, rc, IsWindowEnabled(Hwnd()) ? foreColor : theme::TextMuted,
               alignment | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER), bold ? UiBoldFont() : UiFont());
}

LRESULT Label::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_LBUTTONDBLCLK) {
        if (DblClick) DblClick();
        return 0;
    }
    if (m == WM_LBUTTONUP) {
        if (Click) Click();
        return 0;
    }
    return Control::OnMessage(m, wp, lp);
}

void ImageBox::SetPicture(const Picture& p) {
    picture_ = p;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ImageBox::Paint(HDC dc, const RECT& rc) {
    PaintParentBackground(dc, rc);
    if (!picture_) return;
    // The client area starts at 0,0, so rc.right and rc.bottom serve as the target width and
    // height when the whole source image is stretched.
    if (stretch) picture_->Draw(dc, 0, 0, rc.right, rc.bottom, 0, 0, picture_->width(), picture_->height());
    else picture_->Draw(dc, 0, 0);
}

LRESULT ImageBox::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_LBUTTONDBLCLK) {
        if (DblClick) DblClick();
        return 0;
    }
    return Control::OnMessage(m, wp, lp);
}

}  // namespace tavrin::controls
