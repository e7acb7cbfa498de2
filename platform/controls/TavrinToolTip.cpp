#include "TavrinToolTip.h"

#include <algorithm>

namespace tavrin::controls {

namespace {
constexpr int kTail = 8;
}

void TavrinToolTip::OnCreate() { Visible(false); }

TavrinToolTip::~TavrinToolTip() {
    if (tip_ && IsWindow(tip_)) {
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
    if (maxcharcount > 0 && static_cast<int>(text_.size()) > maxcharcount) text_ = text_.substr(0, maxcharcount) + L"…";
    caption_ = caption;
    HWND owner = ownerHwnd_ ? ownerHwnd_ : Owner().Hwnd();
    if (!owner) return;
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TipProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"TavrinBalloon";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    if (!tip_ || !IsWindow(tip_))
        tip_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"TavrinBalloon", L"", WS_POPUP, 0, 0, 10, 10,
                               GetAncestor(owner, GA_ROOT), nullptr, GetModuleHandleW(nullptr), this);
    if (!tip_) return;
    SIZE tc{}, cc{};
    {
        WindowDC dc(tip_);
        tc = MeasureText(dc.get(), text_);
        cc = MeasureText(dc.get(), caption_, UiBoldFont());
    }
    int w = std::max(tc.cx, cc.cx) + 20, h = tc.cy + cc.cy + 16 + kTail;
    POINT at{PxX(x), PxY(y)};
    ClientToScreen(owner, &at);
    if (tipdirection != 1) at.y -= h;
    SetWindowPos(tip_, HWND_TOPMOST, at.x - 14, at.y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Rounded body with a tail toward the point.
    Region body(CreateRoundRectRgn(0, kTail, w + 1, h + 1, 10, 10));
    POINT tri[3] = {{10, kTail + 1}, {14, 0}, {22, kTail + 1}};
    Region tail(CreatePolygonRgn(tri, 3, WINDING));
    Region all(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(all.get(), body.get(), tail.get(), RGN_OR);
    SetWindowRgn(tip_, all.release(), TRUE);
    InvalidateRect(tip_, nullptr, FALSE);
}

void TavrinToolTip::HideTip() {
    if (tip_ && IsWindow(tip_)) ShowWindow(tip_, SW_HIDE);
}

void TavrinToolTip::PaintTip(HDC dc, const RECT& rc) {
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

LRESULT CALLBACK TavrinToolTip::TipProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE)
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<TavrinToolTip*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!self) return DefWindowProcW(w, m, wp, lp);
    switch (m) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope ps(w);
            RECT rc;
            GetClientRect(w, &rc);
            Surface buf(rc.right, rc.bottom, true);
            self->PaintTip(buf.dc(), rc);
            BitBlt(ps.get(), 0, 0, rc.right, rc.bottom, buf.dc(), 0, 0, SRCCOPY);
            return 0;
        }
        case WM_NCDESTROY:
            if (self->tip_ == w) self->tip_ = nullptr;
            SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(w, m, wp, lp);
}

}  // namespace tavrin::controls
