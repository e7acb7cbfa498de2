/*
 * Keeps the tabs in a TabModel and lays them out left to right from x=8, sizing each tab from its
 * caption. Paint and the mouse handler both go through TabRect and CloseRect, so the hit tests
 * match the drawing. hot_ and hotClose_ carry the tab and the close box under the mouse from
 * WM_MOUSEMOVE to Paint. Calls from the program (AddTab, ActivateTab) only repaint. TabClose,
 * TabActivate and TabClick are raised only from WM_LBUTTONDOWN.
 */
#include "platform/controls/TavrinTab.h"

#include <windowsx.h>

#include <algorithm>

namespace tavrin::controls {

void TavrinTab::AddTab(const std::wstring& caption, const std::wstring& key) {
    model_.Add(caption, key);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

std::wstring TavrinTab::GetTabInfo(const std::wstring& field, int16_t index) const {
    // Hands the model the tab under the mouse along with the index; the model decides how field
    // and index are read.
    return model_.Info(field, index, hot_);
}

void TavrinTab::ActivateTab(int16_t index) {
    // Repaints only when the model reports that the active tab changed.
    if (model_.Activate(index) && Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

int16_t TavrinTab::GetTabIndex(const std::wstring& key) const { return static_cast<int16_t>(model_.IndexOf(key)); }

void TavrinTab::ReLayout() {
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

int TavrinTab::TabWidth(int index) const {
    const TabEntry* t = model_.At(index);
    // Measuring needs a window DC, so a tab with no window yet has width 0.
    if (!t || !Hwnd()) return 0;
    WindowDC dc(Hwnd());
    // The 44 pixels leave room for padding and the close box.
    int w = MeasureText(dc.get(), t->caption).cx + 44;
    int n = std::max(1, model_.Count());
    int room = (PixelWidth() - 12) / n;
    // Each tab gets its caption width, capped by an even share of the strip, and always falls
    // between 70 and 220 pixels. A 60-pixel caption gives w=104. On a 400-pixel strip with 3 tabs,
    // room is 129, so the tab is 104. With 10 tabs, room is 38, which is raised to 70, so the tab
    // is 70.
    return std::clamp(std::min(w, std::max(room, 70)), 70, 220);
}

RECT TavrinTab::TabRect(int index) const {
    int x = 8;
    for (int i = 0; i < model_.Count(); ++i) {
        int w = TabWidth(i);
        // Tabs are 2 pixels apart and run from ctlbartop to the bottom of the control. An index
        // out of range gives an empty rectangle.
        if (i == index) return RECT{x, ctlbartop, x + w, PixelHeight()};
        x += w + 2;
    }
    return RECT{0, 0, 0, 0};
}

RECT TavrinTab::CloseRect(int index) const {
    RECT t = TabRect(index);
    int cy = (t.top + t.bottom) / 2;
    // The close box is 14x14 pixels, 6 pixels in from the tab's right edge and centred vertically.
    return RECT{t.right - 20, cy - 7, t.right - 6, cy + 7};
}

void TavrinTab::Paint(HDC dc, const RECT& rc) {
    FillGradient(dc, rc, RGB(0xE4, 0xEB, 0xF4), RGB(0xD3, 0xDE, 0xEC));
    FillSolid(dc, RECT{0, rc.bottom - 2, rc.right, rc.bottom}, theme::Accent);
    auto skin = SkinImage(SkinPath(skinpath, L"tab.png"));
    for (int i = 0; i < model_.Count(); ++i) {
        RECT r = TabRect(i);
        bool active = i == model_.Active();
        // The state is 2 for the active tab, 1 for the tab under the mouse, and 0 for any other.
        int state = active ? 2 : i == hot_ ? 1 : 0;
        if (skin) skin->DrawFrame(dc, r, state, 3, true, 5);
        else {
            // The frame reaches 6 pixels below the client area, so only its top corners show
            // rounded.
            RECT b{r.left, r.top, r.right, r.bottom + 6};
            RoundFrame(dc, b, 8, theme::Border, active ? theme::Accent : state ? theme::Hot : theme::Panel, true);
        }
        COLORREF fg = active ? theme::White : theme::Text;
        // The caption stops 22 pixels short of the right edge to keep clear of the close box.
        DrawTextIn(dc, model_.At(i)->caption, RECT{r.left + 10, r.top, r.right - 22, r.bottom}, fg,
                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, active ? UiBoldFont() : UiFont());
        // The cross appears only on the active tab and the hovered tab. It turns red behind when
        // the mouse is over the hovered tab's close box.
        if (active || i == hot_) {
            RECT c = CloseRect(i);
            if (i == hot_ && hotClose_) RoundFrame(dc, c, 4, RGB(0xC8, 0x40, 0x40), RGB(0xE0, 0x4B, 0x4B), true);
            Pen pen(CreatePen(PS_SOLID, 1, active || hotClose_ ? theme::White : theme::TextMuted));
            Select sp(dc, pen.get());
            int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
            MoveToEx(dc, cx - 3, cy - 3, nullptr);
            LineTo(dc, cx + 4, cy + 4);
            MoveToEx(dc, cx + 3, cy - 3, nullptr);
            LineTo(dc, cx - 4, cy + 4);
        }
    }
}

LRESULT TavrinTab::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (m) {
        case WM_MOUSEMOVE: {
            // The base control sees the move before the hover is worked out.
            Control::OnMessage(m, wp, lp);
            int hot = -1;
            bool onClose = false;
            for (int i = 0; i < model_.Count(); ++i) {
                RECT r = TabRect(i);
                if (PtInRect(&r, p)) {
                    hot = i;
                    RECT c = CloseRect(i);
                    onClose = PtInRect(&c, p) != FALSE;
                }
            }
            // Repaints only when the hovered tab or the close-box state changes, not on every
            // move.
            if (hot != hot_ || onClose != hotClose_) {
                hot_ = hot;
                hotClose_ = onClose;
                InvalidateRect(Hwnd(), nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            hot_ = -1;
            hotClose_ = false;
            return Control::OnMessage(m, wp, lp);
        case WM_LBUTTONDOWN: {
            int index = -1;
            for (int i = 0; i < model_.Count(); ++i) {
                RECT r = TabRect(i);
                if (PtInRect(&r, p)) index = i;
            }
            // Clicks between tabs or past the last tab do nothing.
            if (index < 0) return 0;
            hot_ = index;
            RECT c = CloseRect(index);
            if (PtInRect(&c, p)) {
                // The window still sees the tab (and its caption) while it handles the close.
                const std::wstring closing = model_.At(index)->key;
                // The handler gets its own copy of the key, so a change it makes cannot alter
                // which tab is removed.
                std::wstring key = closing;
                if (TabClose) TabClose(key);
                // The tab is looked up again by key because the handler may have added or removed
                // tabs. It is removed only if it still exists.
                int now = model_.IndexOf(closing);
                if (now >= 0) model_.Remove(now);
                hot_ = -1;
                if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
                return 0;
            }
            // TabActivate fires only when the click changes the active tab, but TabClick fires on
            // every click on a tab body.
            if (model_.Activate(index)) {
                InvalidateRect(Hwnd(), nullptr, FALSE);
                std::wstring key = model_.At(index)->key;
                if (TabActivate) TabActivate(key, index);
            }
            if (TabClick && Hwnd()) TabClick(index);
            return 0;
        }
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
