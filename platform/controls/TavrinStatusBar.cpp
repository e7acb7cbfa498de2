/*
 * Draws a row of panels across the control, each with an optional icon looked up by key and a
 * single line of text, over a background and dividers cut from a skin strip when the cut records
 * fit the strip, or a gradient and plain lines otherwise. Paint and the click handler both get
 * each panel's box from PanelRect, so what is drawn and what a click hits agree. The constructor
 * makes panel 0; AddPanel fills the panels after the last one with a width, and SetPanelIcon may
 * grow the list ahead of them.
 */
#include "platform/controls/TavrinStatusBar.h"

#include <windowsx.h>

#include <algorithm>

namespace tavrin::controls {

// Panel 0 is 160 pixels wide with no weight, so AddPanel never writes to it.
TavrinStatusBar::TavrinStatusBar() {
    StatusPanel first;
    first.Width = 160;
    panels_.push_back(first);
}

void TavrinStatusBar::SkinPicture(const Picture& strip) {
    strip_ = strip;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinStatusBar::SetSkinRects(const std::array<StatusSkinRect, 15>& rects) { rects_ = rects; }

void TavrinStatusBar::AddIcon(const Picture& icon, const std::wstring& key) { icons_[key] = icon; }

void TavrinStatusBar::SetPanelIcon(int16_t panel, const std::wstring& key, long, long) {
    // Panels named before they are added get their icon when they come.
    if (panel < 0 || panel > 64) return;
    // Grows the list with zero-width panels up to the index: panel 3 on a one-panel bar gives four
    // panels, and AddPanel then treats panels 1 to 3 as free.
    if (panel >= PanelCount()) panels_.resize(static_cast<size_t>(panel) + 1);
    panels_[panel].IconKey = key;
}

void TavrinStatusBar::AddPanel(int16_t width, const std::wstring& text, bool, bool, long, long weight) {
    // The first AddPanel fills panel 1 even when SetPanelIcon already named it.
    int used = 1;
    for (int i = 1; i < PanelCount(); ++i)
        if (panels_[i].Width > 0) used = i + 1;
    if (used >= PanelCount()) panels_.emplace_back();
    StatusPanel& p = panels_[used];
    // Negative widths and weights are stored as 0.
    p.Width = std::max<int16_t>(width, 0);
    p.Text = text;
    p.Weight = std::max(0L, weight);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinStatusBar::SetPanelText(int16_t panel, long, const std::wstring& text) {
    if (panel < 0 || panel >= PanelCount()) return;
    panels_[panel].Text = text;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

StatusPanel TavrinStatusBar::GetPanelText(int16_t panel) const {
    // An index out of range gives an empty default panel.
    return panel >= 0 && panel < PanelCount() ? panels_[panel] : StatusPanel{};
}

RECT TavrinStatusBar::PanelRect(int panel) const {
    int W = PixelWidth(), H = PixelHeight();
    int fixed = 0;
    long weights = 0;
    for (const auto& p : panels_) {
        fixed += std::max<int>(p.Width, 0);
        weights += p.Weight;
    }
    // Spare room is the width left after all fixed widths and a 3-pixel margin on each side, never
    // below 0.
    int spare = std::max(0, W - fixed - 6);
    int x = 3;
    for (int i = 0; i < PanelCount(); ++i) {
        int w = std::max<int>(panels_[i].Width, 0);
        // Shares are computed in 64 bits so spare times weight cannot overflow. With no weights
        // the last panel takes all of the spare room: W=500 and widths 160 and 100 give {3..163}
        // and {163..497}.
        if (weights > 0) w += static_cast<int>(static_cast<long long>(spare) * panels_[i].Weight / weights);
        else if (i == PanelCount() - 1) w += spare;
        // The right edge is clipped to 3 pixels inside the bar.
        if (i == panel) return RECT{x, 2, std::min(x + w, W - 3), H - 2};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

void TavrinStatusBar::Paint(HDC dc, const RECT& rc) {
    const StatusSkinRect& bg = rects_[0];
    const StatusSkinRect& div = rects_[1];
    // Record 0 of the strip is stretched over the whole client area, but only when its range lies
    // inside the strip.
    if (strip_ && bg.to > bg.from && bg.to <= strip_->width())
        strip_->Draw(dc, 0, 0, rc.right, rc.bottom, bg.from, 0, bg.to - bg.from, strip_->height());
    else
        FillGradient(dc, rc, RGB(0xF2, 0xF5, 0xF9), RGB(0xD9, 0xE2, 0xEE));
    FillSolid(dc, RECT{0, 0, rc.right, 1}, theme::Border);
    for (int i = 0; i < PanelCount(); ++i) {
        RECT r = PanelRect(i);
        // Panels clipped down to nothing are not drawn.
        if (r.right <= r.left) continue;
        int x = r.left + 4;
        auto it = icons_.find(panels_[i].IconKey);
        if (it != icons_.end() && it->second) {
            it->second->Draw(dc, x, r.top + (r.bottom - r.top - it->second->height()) / 2);
            x += it->second->width() + 4;
        }
        DrawTextIn(dc, panels_[i].Text, RECT{x, r.top, r.right - 6, r.bottom}, theme::Text,
                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        // A divider is drawn at the right edge of each panel except the last, as wide as record
        // 1's range.
        if (i + 1 < PanelCount()) {
            if (strip_ && div.to > div.from && div.to <= strip_->width())
                strip_->Draw(dc, r.right - (div.to - div.from), 0, div.to - div.from, rc.bottom, div.from, 0, div.to - div.from, strip_->height());
            else
                FillSolid(dc, RECT{r.right - 1, 4, r.right, rc.bottom - 4}, theme::Border);
        }
    }
}

LRESULT TavrinStatusBar::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    // A left click reports the 0-based index of the first panel that contains the point. The click
    // is consumed even when it hits no panel.
    if (m == WM_LBUTTONDOWN) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        for (int i = 0; i < PanelCount(); ++i) {
            RECT r = PanelRect(i);
            if (PtInRect(&r, p)) {
                if (PanelClick) PanelClick(i);
                break;
            }
        }
        return 0;
    }
    return Control::OnMessage(m, wp, lp);
}

}  // namespace tavrin::controls
