/*
 * Shares painting and input handling between the check box and the option button. ChoiceBase draws
 * a 16-pixel indicator followed by the caption, and turns a mouse press or Space into the
 * subclass's UserToggle, a repaint and then Click. The indicator comes from a skin strip of four
 * equal-width frames, loaded on first paint and indexed by on-state and hover; without a usable
 * skin a rounded box is drawn instead. TavrinCheck flips between 0 and 1, while TavrinOption turns
 * itself on and clears the other options in its container.
 */
#include "platform/controls/Choice.h"

namespace tavrin::controls {

void ChoiceBase::Caption(const std::wstring& c) {
    caption_ = c;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ChoiceBase::LoadSkin() {
    // A folder set through SkinPath replaces the default root plus DefaultFolder.
    std::wstring folder = folder_.empty() ? JoinPath(DefaultSkinRoot(), DefaultFolder()) : folder_;
    skin_ = SkinImage(JoinPath(folder, FileName()));
    // loaded_ is set even when the image is missing, so Paint does not retry the load; only a
    // later LoadSkin call does.
    loaded_ = true;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ChoiceBase::BackColor(COLORREF c) {
    back_ = c;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ChoiceBase::Paint(HDC dc, const RECT& rc) {
    // CLR_INVALID, the initial value, means the parent's background shows through.
    if (back_ == CLR_INVALID) PaintParentBackground(dc, rc);
    else FillSolid(dc, rc, back_);
    if (!loaded_) LoadSkin();
    bool enabled = IsWindowEnabled(Hwnd()) != FALSE;
    // Frames go off, off-hot, on, on-hot, so a checked box under the mouse uses frame 3. Hover is
    // ignored while the control is disabled.
    int frame = (IsOn() ? 2 : 0) + (hot_ && enabled ? 1 : 0);
    int s = 16;
    int y = (rc.bottom - s) / 2;
    // The strip must be at least 64 pixels wide. Each frame is a quarter of the width, scaled to
    // 16×16 and centred vertically.
    if (skin_ && skin_->width() >= 4 * s) {
        skin_->Draw(dc, 0, y, s, s, frame * (skin_->width() / 4), 0, skin_->width() / 4, skin_->height());
    } else {
        RECT box{1, y + 1, 1 + s - 2, y + s - 1};
        // The option skin name selects a round indicator, and anything else gets a square one.
        bool round = std::wstring(FileName()) == L"option.png";
        RoundFrame(dc, box, round ? 14 : 4, hot_ ? theme::Accent : theme::Border, theme::White, true);
        if (IsOn()) {
            RECT in{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
            RoundFrame(dc, in, round ? 8 : 2, theme::Accent, theme::Accent, true);
        }
    }
    RECT tr{s + 4, 0, rc.right, rc.bottom};
    DrawTextIn(dc, caption_, tr, enabled ? theme::Text : theme::TextMuted, DT_SINGLELINE | DT_VCENTER);
    if (focused_) {
        SIZE ts = MeasureText(dc, caption_);
        // The focus rectangle hugs the measured caption text, one pixel larger on every side.
        RECT f{tr.left - 1, (rc.bottom - ts.cy) / 2 - 1, tr.left + ts.cx + 1, (rc.bottom + ts.cy) / 2 + 1};
        SetTextColor(dc, theme::Text);
        SetBkColor(dc, theme::White);
        DrawFocusRect(dc, &f);
    }
}

LRESULT ChoiceBase::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ::SetFocus(Hwnd());
            // The toggle happens on button-down rather than on release, and Click runs after the
            // new state is set.
            UserToggle();
            InvalidateRect(Hwnd(), nullptr, FALSE);
            if (Click) Click();
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE) {
                UserToggle();
                InvalidateRect(Hwnd(), nullptr, FALSE);
                if (Click) Click();
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focused_ = m == WM_SETFOCUS;
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

void TavrinCheck::Value(long v) {
    // Any nonzero value is stored as 1, so Value(5) reads back as 1.
    value_ = v != 0 ? 1 : 0;
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinCheck::UserToggle() { value_ = value_ ? 0 : 1; }

void TavrinOption::Value(bool v) {
    value_ = v;
    // Other options are cleared only once the window exists, so setting several options before
    // creation can leave more than one on.
    if (v && Hwnd()) {
        // The other options of the same container leave the group's choice.
        for (Control* c : Owner().AllControls()) {
            auto* o = dynamic_cast<TavrinOption*>(c);
            if (o && o != this && o->Container() == Container() && o->value_) {
                // The other options are cleared through value_ directly rather than Value(false),
                // so clearing does not recurse and fires no Click.
                o->value_ = false;
                if (o->Hwnd()) InvalidateRect(o->Hwnd(), nullptr, FALSE);
            }
        }
    }
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

// Clicking an option that is already on keeps it on, so the user cannot clear a group.
void TavrinOption::UserToggle() { Value(true); }

}  // namespace tavrin::controls
