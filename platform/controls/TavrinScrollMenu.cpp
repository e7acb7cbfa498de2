/*
 * Implements a vertical group menu. Groups and their items are created and owned by factory calls,
 * and they appear only once added. Layout: headers up to and including the open group stack from
 * the top, later headers stack up from the bottom, and the open group's items fill the gap. That
 * gap is offset by a pixel scroll that the mouse wheel changes. Icons and the background colour
 * come from a skin folder and its ini file. Painting and hit tests derive every rectangle from
 * `GroupRect` and `ItemRect`, so they stay in agreement.
 */
#include "platform/controls/TavrinScrollMenu.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

TavrinMenuGroupItem& TavrinMenuGroup::CreateItem(const std::wstring& key, const std::wstring& caption,
                                                 const std::wstring& iconKey, bool, bool) {
    auto item = std::make_unique<TavrinMenuGroupItem>();
    item->key = key;
    item->caption = caption;
    item->iconKey = iconKey;
    made_.push_back(std::move(item));
    return *made_.back();
}

void TavrinMenuGroup::AddItem(TavrinMenuGroupItem& item) { items.push_back(&item); }

void TavrinScrollMenu::LoadSkin() {
    // Paths are relative to skinpath, or to the default skin's leftmenu folder when skinpath is
    // empty. The same rule is repeated in `Icon` and `Paint`.
    ini_ = LoadSkinIni(JoinPath(skinpath.empty() ? JoinPath(DefaultSkinRoot(), L"skin\\leftmenu") : skinpath, skinfile_));
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

TavrinMenuGroup& TavrinScrollMenu::CreateGroup(const std::wstring& key, const std::wstring& caption,
                                               const std::wstring& iconKey) {
    auto g = std::make_unique<TavrinMenuGroup>();
    g->key = key;
    g->caption = caption;
    g->iconKey = iconKey;
    made_.push_back(std::move(g));
    return *made_.back();
}

void TavrinScrollMenu::AddGroup(TavrinMenuGroup& group) {
    groups_.push_back(&group);
    // The first group added becomes the open one.
    if (open_ < 0) open_ = 0;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinScrollMenu::ShowGroup(const std::wstring& key) {
    // With duplicate keys, the last match wins. An unknown key leaves the open group unchanged,
    // and the control still repaints.
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->key == key) {
            open_ = static_cast<int>(i);
            scroll_ = 0;
        }
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

Picture TavrinScrollMenu::Icon(const std::wstring& key) const {
    if (key.empty()) return nullptr;
    std::wstring folder = skinpath.empty() ? JoinPath(DefaultSkinRoot(), L"skin\\leftmenu") : skinpath;
    // The file name comes from the [icons] section of the ini. Otherwise it defaults to "ico_"
    // plus the lower-cased key plus ".png".
    std::wstring file = ini_.Get(L"icons", key, L"ico_" + Lower(key) + L".png");
    return SkinImage(JoinPath(folder, file));
}

RECT TavrinScrollMenu::GroupRect(size_t i) const {
    int H = PixelHeight(), W = PixelWidth();
    int n = static_cast<int>(groups_.size());
    int hh = HeaderH();
    int idx = static_cast<int>(i);
    // With H = 400, border 1, n = 4 and open_ = 1: groups 0 and 1 span 1–31 and 31–61. Group 2 is
    // 2 headers from the bottom, 339–369, and group 3 is 369–399.
    if (idx <= open_) return RECT{border, border + idx * hh, W - border, border + (idx + 1) * hh};
    int fromBottom = n - idx;
    return RECT{border, H - border - fromBottom * hh, W - border, H - border - (fromBottom - 1) * hh};
}

RECT TavrinScrollMenu::ItemRect(size_t i) const {
    if (open_ < 0) return RECT{0, 0, 0, 0};
    RECT top = GroupRect(open_);
    // Items start 4 pixels below the open header and move up by scroll_. With the default 32 pixel
    // icons, ItemH is 42, so item 2 at scroll 0 under a header ending at 61 starts at 61+4+84 =
    // 149.
    int y = top.bottom + 4 - scroll_ + static_cast<int>(i) * ItemH();
    return RECT{border + 4, y, PixelWidth() - border - 4, y + ItemH()};
}

void TavrinScrollMenu::Paint(HDC dc, const RECT& rc) {
    COLORREF area = ini_.GetColor(L"menu", L"back", RGB(0xF5, 0xF8, 0xFC));
    FillSolid(dc, rc, area);
    auto header = SkinImage(JoinPath(skinpath.empty() ? JoinPath(DefaultSkinRoot(), L"skin\\leftmenu") : skinpath, L"group.png"));
    // Items of the open group, clipped to the room between the headers.
    if (open_ >= 0 && open_ < static_cast<int>(groups_.size())) {
        RECT top = GroupRect(open_);
        // The last group has no header below it, so its items run down to the bottom border.
        int bottom = open_ + 1 < static_cast<int>(groups_.size()) ? GroupRect(open_ + 1).top : rc.bottom - border;
        // Saving the DC lets `RestoreDC` undo the clip before the headers are drawn over the whole
        // client area.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, 0, top.bottom, rc.right, bottom);
        const auto& items = groups_[open_]->items;
        for (size_t i = 0; i < items.size(); ++i) {
            RECT r = ItemRect(i);
            if (static_cast<int>(i) == hotItem_) RoundFrame(dc, r, 8, RGB(0xA8, 0xC8, 0xEE), theme::Hot, true);
            auto icon = Icon(items[i]->iconKey);
            int s = itembtnicosize;
            if (icon) icon->Draw(dc, r.left + 6, r.top + itembtnicotop + 2, s, s, 0, 0, icon->width(), icon->height());
            else FillSolid(dc, RECT{r.left + 6 + s / 2 - 3, r.top + ItemH() / 2 - 3, r.left + 6 + s / 2 + 3, r.top + ItemH() / 2 + 3}, theme::AccentLight);
            DrawTextIn(dc, items[i]->caption, RECT{r.left + s + 14, r.top, r.right - 4, r.bottom}, theme::Text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
        RestoreDC(dc, saved);
    }
    for (size_t i = 0; i < groups_.size(); ++i) {
        RECT r = GroupRect(i);
        // Header states: 2 marks the open group, 1 a hovered header and 0 any other.
        int state = static_cast<int>(i) == open_ ? 2 : static_cast<int>(i) == hotGroup_ ? 1 : 0;
        if (header) header->DrawFrame(dc, r, state, 3, true, 4);
        else FillGradient(dc, r, state ? theme::AccentLight : RGB(0xEE, 0xF3, 0xFA), state ? theme::Accent : RGB(0xD6, 0xE1, 0xEE));
        auto icon = Icon(groups_[i]->iconKey);
        int x = r.left + 8;
        if (icon) {
            // Group icons are always drawn at 20×20, centred vertically, and the caption then
            // starts 26 pixels further right.
            icon->Draw(dc, x, r.top + (r.bottom - r.top - 20) / 2, 20, 20, 0, 0, icon->width(), icon->height());
            x += 26;
        }
        DrawTextIn(dc, groups_[i]->caption, RECT{x, r.top, r.right - 6, r.bottom}, state == 2 ? theme::White : theme::Text,
                   DT_SINGLELINE | DT_VCENTER, UiBoldFont());
    }
    if (border > 0) FrameRect(dc, rc, bordercolor);
}

LRESULT TavrinScrollMenu::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    // The point is unpacked for every message but only the mouse cases read it.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (m) {
        case WM_MOUSEMOVE: {
            Control::OnMessage(m, wp, lp);
            int hg = -1, hi = -1;
            for (size_t i = 0; i < groups_.size(); ++i) {
                RECT r = GroupRect(i);
                if (PtInRect(&r, p)) hg = static_cast<int>(i);
            }
            // Headers are tested before items, so an item scrolled under a header is not hot
            // there.
            if (hg < 0 && open_ >= 0)
                for (size_t i = 0; i < groups_[open_]->items.size(); ++i) {
                    RECT r = ItemRect(i);
                    if (PtInRect(&r, p)) hi = static_cast<int>(i);
                }
            if (hg != hotGroup_ || hi != hotItem_) {
                hotGroup_ = hg;
                hotItem_ = hi;
                InvalidateRect(Hwnd(), nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            hotGroup_ = hotItem_ = -1;
            return Control::OnMessage(m, wp, lp);
        case WM_LBUTTONDOWN: {
            for (size_t i = 0; i < groups_.size(); ++i) {
                RECT r = GroupRect(i);
                if (PtInRect(&r, p)) {
                    // Clicking any header, including the open one, opens it and scrolls back to
                    // the top.
                    open_ = static_cast<int>(i);
                    scroll_ = 0;
                    InvalidateRect(Hwnd(), nullptr, FALSE);
                    return 0;
                }
            }
            if (open_ >= 0)
                for (size_t i = 0; i < groups_[open_]->items.size(); ++i) {
                    RECT r = ItemRect(i);
                    if (PtInRect(&r, p)) {
                        if (ItemClick) ItemClick(*groups_[open_]->items[i]);
                        return 0;
                    }
                }
            return 0;
        }
        case WM_MOUSEWHEEL:
            if (open_ >= 0) {
                int room = static_cast<int>(groups_[open_]->items.size()) * ItemH();
                // One notch of 120 scrolls one item, and smaller partial deltas truncate to 0.
                // Scrolling is limited so that the last item can reach the top; 5 items of 42
                // pixels allow 0 to 168.
                scroll_ = std::clamp(scroll_ - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * ItemH(), 0, std::max(0, room - ItemH()));
                InvalidateRect(Hwnd(), nullptr, FALSE);
            }
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
