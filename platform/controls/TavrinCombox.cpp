/*
 * Implements an editable combo: a child EDIT control holds the text, while the drop-down list is a
 * pop-up owned by the root window and painted and driven through the PopupHandler methods. AddItem
 * only appends to items_; the list reads them when shown, and ChooseItem copies the chosen text
 * into the edit and closes the list. hot_ is shared: in the list it is the hovered row, and Paint
 * also reads it to pick the frame state.
 */
#include "platform/controls/TavrinCombox.h"

#include <windowsx.h>

#include <algorithm>

#include "common/win/Win32.h"

namespace tavrin::controls {

namespace {
constexpr int kRow = 22;
}

TavrinCombox::~TavrinCombox() {
    if (list_ && IsWindow(list_)) {
        SetWindowLongPtrW(list_, GWLP_USERDATA, 0);
        DestroyWindow(list_);
    }
}

void TavrinCombox::OnCreate() {
    // The edit gets the UI font here and, through WM_CTLCOLOREDIT, the white_ brush created below.
    edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, Hwnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
    white_.reset(CreateSolidBrush(theme::White));
    // The window got its size before the edit existed: place the edit now.
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    OnResize(rc.right, rc.bottom);
}

void TavrinCombox::OnResize(int cx, int cy) {
    // The edit is 16 pixels high, centred vertically, and leaves 30 pixels on the right for the
    // arrow button; a 120x24 control places it at (6, 4) with width 90.
    if (edit_) MoveWindow(edit_, 6, std::max(1, (cy - 16) / 2), std::max(0, cx - 30), 16, TRUE);
}

std::wstring TavrinCombox::Text() const {
    // Before OnCreate there is no edit, so the text reads as empty.
    if (!edit_) return {};
    return win::GetWindowString(edit_);
}

void TavrinCombox::Text(const std::wstring& t) {
    win::SetWindowString(edit_, t);
}

void TavrinCombox::AddItem(const std::wstring& text, const std::wstring& data) { items_.push_back({text, data}); }

void TavrinCombox::ynDispFocus(bool on) {
    dispFocus_ = on;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

bool TavrinCombox::DroppedDown() const { return list_ && IsWindowVisible(list_); }

void TavrinCombox::DropDown(bool open) {
    if (!open) {
        if (list_ && IsWindow(list_)) ShowWindow(list_, SW_HIDE);
        return;
    }
    RegisterPopupClass(L"TavrinComboList", true);
    if (!list_ || !IsWindow(list_)) list_ = CreatePopup(L"TavrinComboList", GetAncestor(Hwnd(), GA_ROOT), 10, 10, this);
    RECT r;
    GetWindowRect(Hwnd(), &r);
    // The list shows one to eight rows of 22 pixels plus a 2-pixel border: 3 items give 68, an
    // empty list 24, and 20 items 178.
    int h = static_cast<int>(std::min<size_t>(std::max<size_t>(items_.size(), 1), 8)) * kRow + 2;
    // Resetting hot_ clears any hover left over from the last time the list was open.
    hot_ = -1;
    // The list sits 1 pixel below the control at the same width, topmost, and is shown without
    // activation so the edit keeps focus.
    SetWindowPos(list_, HWND_TOPMOST, r.left, r.bottom + 1, r.right - r.left, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(list_, nullptr, FALSE);
}

void TavrinCombox::ChooseItem(size_t index) {
    // Out-of-range indexes, such as a click below the last row, are ignored.
    if (index >= items_.size()) return;
    Text(items_[index].text);
    DropDown(false);
    if (edit_) {
        ::SetFocus(edit_);
        // After a choice, focus returns to the edit with all of its text selected.
        SendMessageW(edit_, EM_SETSEL, 0, -1);
    }
}

void TavrinCombox::Paint(HDC dc, const RECT& rc) {
    PaintParentBackground(dc, rc);
    // The focus frame shows only when ynDispFocus is on and the edit has keyboard focus.
    bool focus = dispFocus_ && edit_ && GetFocus() == edit_;
    auto skin = SkinImage(SkinPath(skinpath, L"combox.png"));
    // Skin frame states: 2 when focused, 1 when hot_ is a row index or -2, otherwise 0.
    if (skin) skin->DrawFrame(dc, rc, focus ? 2 : hot_ >= 0 || hot_ == -2 ? 1 : 0, 4, true, 4);
    else {
        RECT in{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        FillSolid(dc, in, theme::White);
        RoundFrame(dc, rc, 4, focus ? theme::Accent : theme::Border, 0, false);
    }
    // The arrow button takes the right 22 pixels, a gradient with a filled downward triangle at
    // its centre.
    RECT btn{rc.right - 22, rc.top + 2, rc.right - 2, rc.bottom - 2};
    FillGradient(dc, btn, RGB(0xF3, 0xF7, 0xFC), RGB(0xD8, 0xE4, 0xF2));
    int cx = (btn.left + btn.right) / 2, cy = (btn.top + btn.bottom) / 2;
    POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
    Brush b(CreateSolidBrush(theme::AccentDark));
    Select sb(dc, b.get());
    Select sp(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
}

LRESULT TavrinCombox::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_LBUTTONDOWN:
            // A click in the right 24 pixels toggles the list; any other click focuses the edit.
            if (GET_X_LPARAM(lp) >= PixelWidth() - 24) DropDown(!DroppedDown());
            else if (edit_) ::SetFocus(edit_);
            return 0;
        case WM_COMMAND:
            // Focus changes in the edit repaint the frame for the focus state; losing focus also
            // closes the list.
            if (reinterpret_cast<HWND>(lp) == edit_ && (HIWORD(wp) == EN_SETFOCUS || HIWORD(wp) == EN_KILLFOCUS)) {
                if (HIWORD(wp) == EN_KILLFOCUS) DropDown(false);
                InvalidateRect(Hwnd(), nullptr, FALSE);
            }
            return 0;
        case WM_CTLCOLOREDIT:
            SetBkColor(reinterpret_cast<HDC>(wp), theme::White);
            SetTextColor(reinterpret_cast<HDC>(wp), theme::Text);
            // The returned brush paints the edit's background, so white_ must live as long as the
            // edit.
            return reinterpret_cast<LRESULT>(white_.get());
        case WM_SETFOCUS:
            // Focus given to the control is passed on to the edit.
            if (edit_) ::SetFocus(edit_);
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

void TavrinCombox::PaintPopup(HDC dc, const RECT& rc) {
    FillSolid(dc, rc, theme::White);
    for (size_t i = 0; i < items_.size(); ++i) {
        // Rows start below a 1-pixel border; row i spans y = 1 + 22*i to 1 + 22*(i + 1).
        RECT r{1, 1 + static_cast<int>(i) * kRow, rc.right - 1, 1 + static_cast<int>(i + 1) * kRow};
        if (static_cast<int>(i) == hot_) FillSolid(dc, r, theme::Select);
        DrawTextIn(dc, items_[i].text, RECT{r.left + 6, r.top, r.right, r.bottom}, theme::Text, DT_SINGLELINE | DT_VCENTER);
    }
    FrameRect(dc, rc, theme::Accent);
}

void TavrinCombox::PopupDestroyed(HWND w) {
    if (list_ == w) list_ = nullptr;
}

bool TavrinCombox::PopupMessage(HWND w, UINT m, WPARAM, LPARAM lp, LRESULT* result) {
    switch (m) {
        case WM_MOUSEMOVE: {
            // The row comes from inverting that layout: y = 50 gives (50 - 1) / 22 = 2.
            int i = (GET_Y_LPARAM(lp) - 1) / kRow;
            if (i != hot_) {
                hot_ = i;
                InvalidateRect(w, nullptr, FALSE);
            }
            *result = 0;
            return true;
        }
        case WM_LBUTTONUP: {
            int i = (GET_Y_LPARAM(lp) - 1) / kRow;
            // Negative rows are skipped, and ChooseItem rejects rows past the last item.
            if (i >= 0) ChooseItem(static_cast<size_t>(i));
            *result = 0;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tavrin::controls
