/*
 * Provides a menu bar with drop-down pop-up menus. Open pop-ups are tracked in a process-wide
 * list, which the hooks, the owners and the pop-ups all share. While that list is non-empty,
 * thread-local mouse and keyboard hooks are installed. A button press outside every pop-up closes
 * them all, and Escape, the arrow keys and Enter go to the newest pop-up. The bar's `OnMessage` or
 * `ShowPopup` computes a screen point and calls `Open`. The pop-up window then forwards paint and
 * mouse messages back to the `TavrinMenuPopup`. `Choose` closes every menu before raising the
 * owner's `MenuClick`.
 */
#include "platform/controls/TavrinMenu.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

namespace tavrin::controls {

namespace {
// Layout in pixels: each normal row is kItemH tall, each separator is kSepH, and kGutter is the
// left strip that holds the icon or check mark.
constexpr int kItemH = 24, kSepH = 7, kGutter = 28;
const wchar_t kPopupClass[] = L"TavrinMenuPopup";

// Pop-ups currently shown, oldest first; the keyboard hook sends keys to the last entry, so a
// later `Open` becomes the keyboard target.
std::vector<TavrinMenuPopup*>& OpenPopups() {
    static std::vector<TavrinMenuPopup*> v;
    return v;
}
// Handles stay null whenever no pop-up is open; `UpdateHooks` is the only place that sets or
// clears them.
HHOOK& MouseHook() {
    static HHOOK h = nullptr;
    return h;
}
HHOOK& KeyHook() {
    static HHOOK h = nullptr;
    return h;
}

bool InsideAnyPopup(HWND w) {
    for (auto* p : OpenPopups())
        if (p->Hwnd() == w) return true;
    return false;
}

void CloseAll() {
    // Iterates a copy, because `HideMenu` erases entries from the shared list and would invalidate
    // a live iteration.
    auto open = OpenPopups();
    for (auto* p : open) p->HideMenu();
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lp);
        bool press = wp == WM_LBUTTONDOWN || wp == WM_RBUTTONDOWN || wp == WM_MBUTTONDOWN || wp == WM_NCLBUTTONDOWN ||
                     wp == WM_NCRBUTTONDOWN;
        // The hook only closes menus; it does not swallow the click. A press on the owning bar
        // therefore also reaches the bar after its pop-ups have closed.
        if (press && !InsideAnyPopup(info->hwnd)) CloseAll();  // the click itself goes on
    }
    return CallNextHookEx(MouseHook(), code, wp, lp);
}

LRESULT CALLBACK KeyHookProc(int code, WPARAM wp, LPARAM lp) {
    // Bit 31 of lp is the key's transition state, so key releases and all keys while nothing is
    // open pass straight through.
    if (code == HC_ACTION && !OpenPopups().empty() && !(lp & 0x80000000)) {
        TavrinMenuPopup* top = OpenPopups().back();
        switch (wp) {
            // Returning 1 consumes the key, so the focused window never sees Escape, the arrow
            // keys or Enter while a menu is open. Up and Down become `Step(-1)` and `Step(1)`
            // through WM_APP + 1, and Enter chooses the hot row through WM_APP + 2.
            case VK_ESCAPE: top->HideMenu(); return 1;
            case VK_UP: SendMessageW(top->Hwnd(), WM_APP + 1, static_cast<WPARAM>(-1), 0); return 1;
            case VK_DOWN: SendMessageW(top->Hwnd(), WM_APP + 1, 1, 0); return 1;
            case VK_RETURN: SendMessageW(top->Hwnd(), WM_APP + 2, 0, 0); return 1;
            default: break;
        }
    }
    return CallNextHookEx(KeyHook(), code, wp, lp);
}

// Must run after every change to the open list. Hooks are installed for the current thread on the
// first open pop-up and removed once the list is empty.
void UpdateHooks() {
    if (!OpenPopups().empty()) {
        if (!MouseHook()) MouseHook() = SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
        if (!KeyHook()) KeyHook() = SetWindowsHookExW(WH_KEYBOARD, KeyHookProc, nullptr, GetCurrentThreadId());
    } else {
        if (MouseHook()) UnhookWindowsHookEx(MouseHook());
        if (KeyHook()) UnhookWindowsHookEx(KeyHook());
        MouseHook() = KeyHook() = nullptr;
    }
}
}  // namespace

// ------------------------------------------------------------ items

TavrinMenuItem& TavrinMenuItems::Add(int icon, const std::wstring& caption, long greyed, long checkable, long checked,
                                     long, long separator, const std::wstring& key) {
    auto item = std::make_unique<TavrinMenuItem>();
    item->icon = icon;
    item->caption = caption;
    item->greyed = greyed != 0;
    item->checkable = checkable != 0;
    item->Checked(checked != 0);
    item->separator = separator != 0;
    item->key = key;
    items_.push_back(std::move(item));
    return *items_.back();
}

// Separators are skipped, so an empty key never matches one; the first item with the key wins when
// keys repeat.
TavrinMenuItem* TavrinMenuItems::Item(const std::wstring& key) {
    for (auto& i : items_)
        if (!i->separator && i->key == key) return i.get();
    return nullptr;
}

// Adding an existing key returns the existing pop-up and its items unchanged, instead of making a
// duplicate.
TavrinMenuPopup& TavrinMenuCollection::Add(const std::wstring& key) {
    if (auto* existing = Item(key)) return *existing;
    popups_.push_back(std::make_unique<TavrinMenuPopup>(owner_, key));
    return *popups_.back();
}

TavrinMenuPopup* TavrinMenuCollection::Item(const std::wstring& key) {
    for (auto& p : popups_)
        if (Form::EqualName(p->Key(), key)) return p.get();
    return nullptr;
}

// ------------------------------------------------------------ pop-ups

TavrinMenuPopup::~TavrinMenuPopup() {
    HideMenu();
    if (hwnd_ && IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

bool TavrinMenuPopup::IsOpen() const { return hwnd_ && IsWindowVisible(hwnd_); }

void TavrinMenuPopup::HideMenu() {
    auto& open = OpenPopups();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    UpdateHooks();
    if (hwnd_ && IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
    hot_ = -1;
}

RECT TavrinMenuPopup::ItemRect(size_t index) const {
    // Rows stack from y = 3. For the items [item, separator, item], index 2 spans 3+24+7 = 34 to
    // 58. An index past the end gives an empty rect, which `PtInRect` never hits.
    int y = 3;
    for (size_t i = 0; i < items_.Count(); ++i) {
        // `const_cast` is needed because `TavrinMenuItems` has only a non-const `operator[]`; the
        // item is only read here.
        auto& it = const_cast<TavrinMenuItems&>(items_)[i];
        int h = it.separator ? kSepH : kItemH;
        if (i == index) return RECT{3, y, width_ - 3, y + h};
        y += h;
    }
    return RECT{0, 0, 0, 0};
}

// Returns the first row whose rect contains the client point, or -1 in the margins or outside the
// window.
int TavrinMenuPopup::ItemAt(POINT p) const {
    for (size_t i = 0; i < items_.Count(); ++i) {
        RECT r = ItemRect(i);
        if (PtInRect(&r, p)) return static_cast<int>(i);
    }
    return -1;
}

void TavrinMenuPopup::Open(POINT screen) {
    RegisterPopupClass(kPopupClass, true);
    // The window is created once, at a placeholder size, and reused; it is recreated only after
    // `PopupDestroyed` clears hwnd_ or the handle dies.
    if (!hwnd_ || !IsWindow(hwnd_)) hwnd_ = CreatePopup(kPopupClass, owner_.Owner().Hwnd(), 10, 10, this);
    if (!hwnd_) return;
    // Height starts at 6 for 3 pixels of padding above and below the rows. The text width is at
    // least 60, and separators add height but no width.
    int textW = 60, height = 6;
    {
        WindowDC dc(hwnd_);
        for (size_t i = 0; i < items_.Count(); ++i) {
            auto& it = items_[i];
            height += it.separator ? kSepH : kItemH;
            if (!it.separator) textW = std::max<int>(textW, MeasureText(dc.get(), it.caption).cx);
        }
    }
    // The 40 pixels leave room right of the text. A 100 pixel caption gives 28+100+40 = 168.
    width_ = kGutter + textW + 40;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The x value is pulled left so the right edge stays inside the work area. If the menu would
    // overflow the bottom, it opens upward instead, but never above work.top. With bottom 1040, y
    // 900 and height 200, y becomes 700.
    int x = std::min<int>(screen.x, work.right - width_), y = screen.y;
    if (y + height > work.bottom) y = std::max<int>(work.top, y - height);
    hot_ = -1;
    // The window is shown topmost but not activated, so the owner keeps focus; that is why keys
    // reach the menu only through the hook.
    SetWindowPos(hwnd_, HWND_TOPMOST, x, y, width_, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd_, nullptr, FALSE);
    auto& open = OpenPopups();
    if (std::find(open.begin(), open.end(), this) == open.end()) open.push_back(this);
    UpdateHooks();
}

void TavrinMenuPopup::Step(int delta) {
    // Moves the hot row by delta, wrapping around and skipping separators and greyed rows. With
    // hot_ = -1 and Down, i = (-1+1+n)%n = 0. If no row qualifies after n tries, hot_ lands on a
    // row that `Choose` refuses.
    int n = static_cast<int>(items_.Count());
    if (!n) return;
    int i = hot_;
    for (int k = 0; k < n; ++k) {
        i = (i + delta + n) % n;
        if (!items_[i].separator && !items_[i].greyed) break;
    }
    hot_ = i;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void TavrinMenuPopup::Choose(size_t index) {
    // Out-of-range indexes, separators and greyed rows are ignored, so a stray click or Enter does
    // nothing.
    if (index >= items_.Count()) return;
    TavrinMenuItem& it = items_[index];
    if (it.separator || it.greyed) return;
    // The menu closes before anything the choice starts (often a modal window).
    CloseAll();
    // The check state flips before the callback, so the handler sees the new value.
    if (it.checkable) it.Checked(!it.Checked());
    // These values are copied so the callback receives stable strings even if it edits or removes
    // this menu's items.
    std::wstring menuKey = key_, caption = it.caption, itemKey = it.key;
    BusyScope busy(owner_);
    if (owner_.MenuClick) owner_.MenuClick(menuKey, caption, itemKey);
}

void TavrinMenuPopup::PaintPopup(HDC dc, const RECT& rc) {
    FillSolid(dc, rc, theme::White);
    // The gutter uses at most the left kGutter pixels of the back bitmap, stretched to the popup's
    // height; without a bitmap, a vertical gradient is drawn.
    if (owner_.back_) {
        owner_.back_->Draw(dc, 0, 0, kGutter, rc.bottom, 0, 0, std::min(owner_.back_->width(), kGutter), owner_.back_->height());
    } else {
        FillGradient(dc, RECT{0, 0, kGutter, rc.bottom}, RGB(0xEE, 0xF3, 0xFA), RGB(0xDD, 0xE7, 0xF4), false);
    }
    for (size_t i = 0; i < items_.Count(); ++i) {
        TavrinMenuItem& it = items_[i];
        RECT r = ItemRect(i);
        if (it.separator) {
            FillSolid(dc, RECT{kGutter + 4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1}, RGB(0xD5, 0xDE, 0xEA));
            continue;
        }
        // Greyed rows never paint as hot, even when the mouse is over them.
        bool hot = static_cast<int>(i) == hot_ && !it.greyed;
        if (hot) {
            RECT h{r.left, r.top + 1, r.right, r.bottom - 1};
            RoundFrame(dc, h, 6, theme::AccentDark, theme::Accent, true);
        }
        int iconSize = owner_.icons_ ? owner_.icons_->height() : 0;
        if (it.checkable && it.Checked()) {
            if (owner_.check_) {
                // The check bitmap is a horizontal strip of checkFrames_ frames, and the frame
                // index is clamped into range. A strip 48 pixels wide with 3 frames and
                // checkFrame_ = 1 draws the 16-pixel slice at x = 16.
                int fw = owner_.check_->width() / std::max(1, owner_.checkFrames_);
                owner_.check_->Draw(dc, 6, r.top + (kItemH - owner_.check_->height()) / 2, fw, owner_.check_->height(),
                                    fw * std::clamp(owner_.checkFrame_, 0, owner_.checkFrames_ - 1), 0, fw, owner_.check_->height());
            } else {
                DrawTextIn(dc, L"✓", RECT{4, r.top, kGutter, r.bottom}, hot ? theme::White : theme::Accent, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        } else if (it.icon > 0 && iconSize > 0 && it.icon <= owner_.iconCount_) {
            owner_.icons_->Draw(dc, 6, r.top + (kItemH - iconSize) / 2, iconSize, iconSize, (it.icon - 1) * iconSize, 0, iconSize, iconSize);
        }
        // Greyed text takes precedence over the hot colour.
        COLORREF fg = it.greyed ? theme::TextMuted : hot ? owner_.menuitemhotcolor : theme::Text;
        DrawTextIn(dc, it.caption, RECT{kGutter + 8, r.top, r.right - 8, r.bottom}, fg, DT_SINGLELINE | DT_VCENTER);
    }
    FrameRect(dc, rc, RGB(0x8E, 0xA6, 0xC6));
}

Retirable* TavrinMenuPopup::PopupBusy() { return &owner_; }

bool TavrinMenuPopup::PopupMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (m) {
        case WM_MOUSEMOVE: {
            int i = ItemAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            if (i != hot_) {
                hot_ = i;
                InvalidateRect(w, nullptr, FALSE);
            }
            break;
        }
        case WM_LBUTTONUP: {
            int i = ItemAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            // The choice fires on button release; a release over a margin or a separator does
            // nothing.
            if (i >= 0) Choose(static_cast<size_t>(i));
            break;
        }
        case WM_APP + 1:
            Step(static_cast<int>(wp));
            break;
        case WM_APP + 2:
            if (hot_ >= 0) Choose(static_cast<size_t>(hot_));
            break;
        default:
            return false;
    }
    *result = 0;
    return true;
}

void TavrinMenuPopup::PopupDestroyed(HWND w) {
    // Messages about some other window leave this pop-up untouched. Clearing hwnd_ makes the next
    // `Open` create a fresh window.
    if (hwnd_ != w) return;
    auto& open = OpenPopups();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    UpdateHooks();
    hwnd_ = nullptr;
}

// ------------------------------------------------------------ the control

TavrinMenu::~TavrinMenu() {
    for (auto* p : OpenPopups())
        if (&p->owner_ == this) p->HideMenu();
}

void TavrinMenu::SetIconBitmap(const Picture& strip, int count, int) {
    icons_ = strip;
    // The icon count is the number of square cells in the strip, capped by count when count is
    // positive. A 160×16 strip with count 0 gives min(999, 10) = 10. The spacing argument is
    // ignored.
    iconCount_ = strip && strip->height() > 0 ? std::min(count > 0 ? count : 999, strip->width() / strip->height()) : 0;
}

void TavrinMenu::SetCheckBitmap(const Picture& marks, int frame, int frames) {
    check_ = marks;
    checkFrame_ = frame;
    // The frame count is forced to at least 1, so the division in `PaintPopup` cannot divide by
    // zero.
    checkFrames_ = std::max(1, frames);
}

void TavrinMenu::SetBackBitmap(const Picture& back) { back_ = back; }

void TavrinMenu::SetOrigin(int16_t left, int16_t top) {
    originLeft_ = left;
    originTop_ = top;
}

void TavrinMenu::AddBarMenu(const std::wstring& caption, const std::wstring& key) {
    bar_.push_back({caption, key});
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinMenu::ShowPopup(const std::wstring& key, double x, double y) {
    TavrinMenuPopup* p = menus_.Item(key);
    if (!p || !Owner().Hwnd()) return;
    // Closing every pop-up first, including other menus', leaves only this one open.
    CloseAll();
    // The header documents x and y as twips; PxX and PxY turn them into pixels relative to the
    // form's client area, which are then made screen coordinates.
    POINT pt{PxX(x), PxY(y)};
    ClientToScreen(Owner().Hwnd(), &pt);
    p->Open(pt);
}

void TavrinMenu::ShowPopup(const std::wstring& key, const std::wstring& x, const std::wstring& y) {
    // Text that does not start with a number parses as 0, which opens the menu at the form's left
    // or top edge.
    ShowPopup(key, std::wcstod(x.c_str(), nullptr), std::wcstod(y.c_str(), nullptr));
}

void TavrinMenu::HideAll() {
    for (auto* p : OpenPopups())
        if (&p->owner_ == this) p->HideMenu();
}

TavrinMenuPopup* TavrinMenu::OpenPopup() const {
    // Returns the oldest open pop-up that belongs to this menu, or null if none is open.
    for (auto* p : OpenPopups())
        if (&p->owner_ == this) return p;
    return nullptr;
}

RECT TavrinMenu::BarItemRect(size_t index) const {
    // Entries are laid left to right from x = 2, each 20 pixels wider than its caption. If "File"
    // measures 22 pixels, entry 0 spans 2 to 44. The text is measured on every call, so the width
    // follows the current font.
    int x = 2;
    WindowDC dc(Hwnd());
    for (size_t i = 0; i < bar_.size(); ++i) {
        int w = MeasureText(dc.get(), bar_[i].caption).cx + 20;
        if (i == index) return RECT{x, 1, x + w, PixelHeight() - 1};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

void TavrinMenu::Paint(HDC dc, const RECT& rc) {
    PaintParentBackground(dc, rc);
    for (size_t i = 0; i < bar_.size(); ++i) {
        RECT r = BarItemRect(i);
        bool open = false;
        if (auto* p = menus_.Item(bar_[i].key)) open = p->IsOpen();
        // An entry is highlighted while hovered or while its pop-up is showing; the open state
        // uses a darker fill.
        if (static_cast<int>(i) == hotBar_ || open) {
            RECT h{r.left, r.top + 1, r.right, r.bottom - 1};
            RoundFrame(dc, h, 6, RGB(0x9D, 0xC3, 0xEE), open ? RGB(0x24, 0x58, 0x92) : RGB(0x4A, 0x86, 0xCB), true);
        }
        DrawTextIn(dc, bar_[i].caption, r, titletxtcolor, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

LRESULT TavrinMenu::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_MOUSEMOVE: {
            // The base class runs first so its own mouse handling still happens before hot
            // tracking.
            Control::OnMessage(m, wp, lp);
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            int hot = -1;
            for (size_t i = 0; i < bar_.size(); ++i) {
                RECT r = BarItemRect(i);
                if (PtInRect(&r, p)) hot = static_cast<int>(i);
            }
            if (hot != hotBar_) {
                hotBar_ = hot;
                InvalidateRect(Hwnd(), nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            hotBar_ = -1;
            return Control::OnMessage(m, wp, lp);
        case WM_LBUTTONDOWN: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            for (size_t i = 0; i < bar_.size(); ++i) {
                RECT r = BarItemRect(i);
                if (!PtInRect(&r, p)) continue;
                TavrinMenuPopup* popup = menus_.Item(bar_[i].key);
                if (!popup) return 0;
                // The open state is read before `CloseAll`. The pop-up is then opened under the
                // entry's bottom-left corner only if it was not already showing.
                bool wasOpen = popup->IsOpen();
                CloseAll();
                if (!wasOpen) {
                    POINT at{r.left, r.bottom};
                    ClientToScreen(Hwnd(), &at);
                    popup->Open(at);
                }
                InvalidateRect(Hwnd(), nullptr, FALSE);
                return 0;
            }
            return 0;
        }
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
