/*
 * A control that stays hidden itself and shows a separate popup balloon for it. The popup is
 * created on the first ShowTip and reused after that. Through the PopupHandler callbacks, this
 * object paints the balloon, lets clicks pass through it, and forgets it when it is destroyed
 * elsewhere. LoadSkin reads the three colours from a skin ini, keeping the current values as
 * defaults.
 */
#include "platform/controls/TavrinToolTip.h"

#include <algorithm>

namespace tavrin::controls {

namespace {
// Height of the tail; the balloon's body starts this far down the popup.
constexpr int kTail = 8;
}

void TavrinToolTip::OnCreate() { Visible(false); }

TavrinToolTip::~TavrinToolTip() {
    if (tip_ && IsWindow(tip_)) {
        // Clears the popup's user data before destroying it.
        SetWindowLongPtrW(tip_, GWLP_USERDATA, 0);
        DestroyWindow(tip_);
    }
}

void TavrinToolTip::LoadSkin() {
    SkinIni ini = LoadSkinIni(tavrin::controls::SkinPath(path_, file_, root_));
    back_ = ini.GetColor(L"tip", L"back", back_);
    border_ = ini.GetColor(L"tip", L"border", border_);
    fore_ = ini.GetColor(L"tip", L"text", fore_);
}

bool TavrinToolTip::TipVisible() const { return tip_ && IsWindowVisible(tip_); }

void TavrinToolTip::ShowTip(const std::wstring&, const std::wstring& text, long x, long y, const std::wstring& caption) {
    text_ = text;
    // Long texts are cut: with the limit at 50, a 60-character text shows its first 50 characters
    // and an ellipsis.
    if (maxcharcount > 0 && static_cast<int>(text_.size()) > maxcharcount) text_ = text_.substr(0, maxcharcount) + L"…";
    caption_ = caption;
    // The owner given by OwnerHwnd wins over the form that owns the control. Without an owner
    // nothing is shown.
    HWND owner = ownerHwnd_ ? ownerHwnd_ : Owner().Hwnd();
    if (!owner) return;
    RegisterPopupClass(L"TavrinBalloon", false);
    if (!tip_ || !IsWindow(tip_)) tip_ = CreatePopup(L"TavrinBalloon", GetAncestor(owner, GA_ROOT), 10, 10, this);
    if (!tip_) return;
    SIZE tc{}, cc{};
    {
        WindowDC dc(tip_);
        tc = MeasureText(dc.get(), text_);
        cc = MeasureText(dc.get(), caption_, UiBoldFont());
    }
    // A text of 100x16 and a caption of 80x16 give a 120x56 balloon.
    int w = std::max(tc.cx, cc.cx) + 20, h = tc.cy + cc.cy + 16 + kTail;
    POINT at{PxX(x), PxY(y)};
    ClientToScreen(owner, &at);
    // For any direction other than 1, the balloon sits above the point.
    if (tipdirection != 1) at.y -= h;
    // Shifting left by 14 puts the tail's tip, at x=14, on the point.
    SetWindowPos(tip_, HWND_TOPMOST, at.x - 14, at.y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Rounded body with a tail toward the point.
    Region body(CreateRoundRectRgn(0, kTail, w + 1, h + 1, 10, 10));
    POINT tri[3] = {{10, kTail + 1}, {14, 0}, {22, kTail + 1}};
    Region tail(CreatePolygonRgn(tri, 3, WINDING));
    Region all(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(all.get(), body.get(), tail.get(), RGN_OR);
    // The window takes ownership of the region, so the wrapper releases it.
    SetWindowRgn(tip_, all.release(), TRUE);
    InvalidateRect(tip_, nullptr, FALSE);
}

void TavrinToolTip::HideTip() {
    if (tip_ && IsWindow(tip_)) ShowWindow(tip_, SW_HIDE);
}

void TavrinToolTip::PaintPopup(HDC dc, const RECT& rc) {
    // Filling with the border colour first leaves the tail in that colour.
    FillSolid(dc, rc, border_);
    RECT body{1, kTail + 1, rc.right - 1, rc.bottom - 1};
    FillGradient(dc, body, RGB(0xFF, 0xFF, 0xFF), back_);
    Pen pen(CreatePen(PS_SOLID, 1, border_));
    Select sp(dc, pen.get());
    Select sb(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 0, kTail, rc.right, rc.bottom, 10, 10);
    SIZE cc = MeasureText(dc, caption_, UiBoldFont());
    DrawTextIn(dc, caption_, RECT{10, kTail + 5, rc.right - 6, kTail + 5 + cc.cy}, theme::AccentDark, DT_SINGLELINE, UiBoldFont());
    DrawTextIn(dc, text_, RECT{10, kTail + 8 + cc.cy, rc.right - 6, rc.bottom - 4}, fore_, DT_SINGLELINE);
}

bool TavrinToolTip::PopupMessage(HWND, UINT m, WPARAM, LPARAM, LRESULT* result) {
    // Only hit testing is handled; every other message goes to the default handling.
    if (m != WM_NCHITTEST) return false;
    *result = HTTRANSPARENT;  // clicks go through the balloon
    return true;
}

void TavrinToolTip::PopupDestroyed(HWND w) {
    // Clearing tip_ makes the next ShowTip create a new popup.
    if (tip_ == w) tip_ = nullptr;
}

}  // namespace tavrin::controls
