/*
 * Builds a single-line text box from two windows: a frame of its own class, painted grey with a
 * lighter label band and clipped to a rounded region, and an EDIT child that ArrangeTextBox places
 * inside it. The frame finds its TextBox through GWLP_USERDATA, and the edit's key messages pass
 * first through the subclassing engine, where the host's handlers may change or swallow them.
 */
#include "listview/win/TextBox.h"

#include "common/com/Guard.h"
#include "common/win/Win32.h"
#include "listview/core/TextBoxModel.h"
#include "listview/win/Resources.h"

namespace tavrin::listview {

namespace {

const wchar_t kClass[] = L"TavrinListTBox";

}  // namespace

// GetKeyState is negative while a key is down; Shift with Ctrl held gives 3.
int16_t ShiftState() {
    int16_t s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= 1;
    if (GetKeyState(VK_CONTROL) < 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

TextBox::~TextBox() { Destroy(); }

bool TextBox::Create(HWND parent, HFONT font) {
    HINSTANCE inst = win::ThisModule();
    win::RegisterWindowClass({kClass, &FrameProc, 0, IDC_IBEAM});
    // The brushes exist before the windows, so the first paint and WM_CTLCOLOREDIT find them.
    backBrush_.reset(CreateSolidBrush(back_));
    labelBrush_.reset(CreateSolidBrush(RGB(0xE0, 0xE0, 0xE0)));
    frameBrush_.reset(CreateSolidBrush(RGB(0x80, 0x80, 0x80)));
    // this goes in as the creation parameter; FrameProc stores it at WM_NCCREATE.
    hwnd_ = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 65, 20, parent,
                            nullptr, inst, this);
    if (!hwnd_) return false;
    edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 10, 10, hwnd_,
                            nullptr, inst, nullptr);
    if (!edit_) return false;
    // WM_SETFONT doesn't take the font over; the caller keeps it alive while the box exists.
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    engine_.SubclassWindow(edit_);
    for (int32_t m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) engine_.AddWindowMsg(edit_, m, subclass::WhenBefore);
    Arrange();
    return true;
}

void TextBox::Destroy() {
    engine_.UnsubclassAll();
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = edit_ = nullptr;
}

void TextBox::Show(int32_t l, int32_t t, int32_t w, int32_t h) {
    if (!hwnd_) return;
    // HWND_TOP lifts the box over its siblings; it then takes the keyboard focus.
    SetWindowPos(hwnd_, HWND_TOP, l, t, w, h, SWP_NOACTIVATE);
    Arrange();
    ShowWindow(hwnd_, SW_SHOWNA);
    SetFocus(edit_);
}

void TextBox::Hide() {
    if (!Visible()) return;
    const bool hadFocus = GetFocus() == edit_;
    ShowWindow(hwnd_, SW_HIDE);
    // Focus goes back to the parent only when the edit held it; otherwise it stays where it is.
    if (hadFocus) SetFocus(GetParent(hwnd_));
}

std::wstring TextBox::Text() const {
    return win::GetWindowString(edit_);
}

void TextBox::SetText(const std::wstring& s) {
    win::SetWindowString(edit_, s);
}

void TextBox::SetBackColor(COLORREF c) {
    back_ = c;
    backBrush_.reset(CreateSolidBrush(c));
    // Repainting the edit makes it ask WM_CTLCOLOREDIT again and get the new brush.
    if (edit_) InvalidateRect(edit_, nullptr, TRUE);
}

void TextBox::Arrange() {
    if (!hwnd_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const TextBoxLayout l = ArrangeTextBox(rc.right, rc.bottom, border_);
    if (edit_)
        SetWindowPos(edit_, nullptr, l.text.l, l.text.t, l.text.r - l.text.l, l.text.b - l.text.t,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // The window takes ownership of the region.
    HRGN rgn = CreateRoundRectRgn(l.region.l, l.region.t, l.region.r, l.region.b, 2, 2);
    // Only a region SetWindowRgn refused is deleted here.
    if (rgn && !SetWindowRgn(hwnd_, rgn, TRUE)) DeleteObject(rgn);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT CALLBACK TextBox::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<TextBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT r = 0;
    // A handler that threw leaves the message to the default procedure.
    if (self && self->hwnd_ == hwnd && com::Completed([&] { r = self->OnFrameMessage(msg, wp, lp); })) return r;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TextBox::OnFrameMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            // Nonzero tells Windows the background is done; WM_PAINT covers the whole client area
            // itself.
            return 1;
        case WM_PAINT: {
            PaintScope ps(hwnd_);
            HDC dc = ps.get();
            RECT rc;
            GetClientRect(hwnd_, &rc);
            FillRect(dc, &rc, frameBrush_.get());
            const TextBoxLayout l = ArrangeTextBox(rc.right, rc.bottom, border_);
            RECT label{l.label.l, l.label.t, l.label.r, l.label.b};
            FillRect(dc, &label, labelBrush_.get());
            return 0;
        }
        case WM_SIZE:
        case WM_SHOWWINDOW:
            // WM_SHOWWINDOW rearranges only when the box is being shown (wp nonzero).
            if (msg == WM_SIZE || wp) Arrange();
            break;
        case WM_CTLCOLOREDIT: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetBkColor(dc, back_);
            return reinterpret_cast<LRESULT>(backBrush_.get());
        }
        case WM_COMMAND:
            // The edit sends its change notice as WM_COMMAND with EN_CHANGE in the high word.
            if (HIWORD(wp) == EN_CHANGE && onChange) onChange();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

void TextBox::zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND& hWnd, UINT& uMsg,
                             WPARAM& wParam, LPARAM&) {
    if (!bBefore || hWnd != edit_) return;
    switch (uMsg) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            int16_t key = static_cast<int16_t>(wParam), shift = ShiftState();
            auto& handler = uMsg == WM_KEYDOWN ? onKeyDown : onKeyUp;
            if (handler) handler(key, shift);
            // A handler that sets the key to 0 swallows it; any other value goes on to the edit in
            // place of the original.
            if (key == 0) {
                bHandled = true;
                lReturn = 0;
            } else {
                wParam = static_cast<WPARAM>(static_cast<uint16_t>(key));
            }
            break;
        }
        case WM_CHAR: {
            // The number filter runs before the host's handler, which sees and may change the
            // filtered character.
            int16_t ascii = FilterKeyAscii(number_, static_cast<int16_t>(wParam));
            if (onKeyPress) onKeyPress(ascii);
            // Enter and Escape mean nothing to a one-line field; it would only beep.
            if (ascii == 0 || ascii == 13 || ascii == 27) {
                bHandled = true;
                lReturn = 0;
            } else {
                wParam = static_cast<WPARAM>(static_cast<uint16_t>(ascii));
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace tavrin::listview
