/*
 * Shows a TreeModel as rows between a title band and a status band, which shows the selected
 * node's path. The rows shown come from model_.VisibleNodes(), and scroll_ is the index of the
 * first row drawn. Paint, NodeRect and the mouse handler all place row i at TitleH() + (i -
 * scroll_) * RowH(). Changes to nodes, expansion or scrolling go through RefreshTree, which clamps
 * scroll_ and repaints. SelectNode raises no event, while ExpandNode raises NodeExpand for the
 * program's calls as well as the user's.
 */
#include "platform/controls/TavrinTree.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

void TavrinTree::RefreshTitle() {
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

long TavrinTree::AddNode(const std::wstring& text, const std::wstring& key, long parent, bool, const std::wstring& icon,
                         long childrenFlag, const std::wstring& kindTag, const std::wstring& extra) {
    // The unnamed bool is ignored. Any nonzero childrenFlag marks the node as having children.
    return model_.AddNode(text, key, parent, icon, childrenFlag != 0, kindTag, extra);
}

void TavrinTree::SelectNode(long node) {
    // A node the model refuses to select changes nothing.
    if (!model_.Select(node)) return;
    // Open the way down to the node and scroll it into view.
    for (long p = model_.Node(node)->parent; model_.Exists(p); p = model_.Node(p)->parent) model_.SetExpanded(p, true);
    auto rows = model_.VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    if (it != rows.end()) {
        int i = static_cast<int>(it - rows.begin());
        // Scrolls as little as possible. With 10 visible rows and scroll_ at 0, a node on row 14
        // sets scroll_ to 5, so it shows as the last row.
        if (i < scroll_) scroll_ = i;
        else if (i >= scroll_ + VisibleRows()) scroll_ = i - VisibleRows() + 1;
    }
    RefreshTree();
}

void TavrinTree::ExpandNode(long node, bool expand) {
    if (!model_.Exists(node)) return;
    model_.SetExpanded(node, expand);
    if (NodeExpand) NodeExpand(expand ? 1 : 0, node);
    RefreshTree();
}

void TavrinTree::ExpandSelected(bool expand) { ExpandNode(model_.Selected(), expand); }

void TavrinTree::RemoveNode(long node) {
    model_.Remove(node);
    RefreshTree();
}

int TavrinTree::VisibleRows() const {
    // At least 1, even when the control is shorter than the title and status bands together.
    return std::max(1, (PixelHeight() - TitleH() - StatusH()) / RowH());
}

void TavrinTree::UpdateScroll() {
    if (!Hwnd()) return;
    int rows = static_cast<int>(model_.VisibleNodes().size());
    // With 25 rows and 10 visible, scroll_ is held between 0 and 15.
    scroll_ = std::clamp(scroll_, 0, std::max(0, rows - VisibleRows()));
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    // SIF_DISABLENOSCROLL keeps the bar shown, disabled, when every row fits.
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMax = std::max(0, rows - 1);
    si.nPage = static_cast<UINT>(VisibleRows());
    si.nPos = scroll_;
    SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
}

void TavrinTree::RefreshTree() {
    UpdateScroll();
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

RECT TavrinTree::NodeRect(long node) const {
    auto rows = model_.VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    // A node hidden under a collapsed parent gets an empty rectangle. A node scrolled out of view
    // gets a rectangle outside the client area.
    if (it == rows.end()) return RECT{0, 0, 0, 0};
    int y = TitleH() + static_cast<int>(it - rows.begin() - scroll_) * RowH();
    return RECT{0, y, PixelWidth(), y + RowH()};
}

void TavrinTree::Choose(long node) {
    // Selecting the node that is already selected raises nothing.
    if (!model_.Exists(node) || model_.Selected() == node) return;
    model_.Select(node);
    InvalidateRect(Hwnd(), nullptr, FALSE);
    if (NodeSelect) NodeSelect(node, 0, 0, 0);
}

void TavrinTree::Paint(HDC dc, const RECT& rc) {
    FillSolid(dc, rc, theme::White);
    auto rows = model_.VisibleNodes();
    // One extra row is drawn for the partly shown bottom row. The status band, drawn afterwards,
    // covers whatever falls under it.
    for (int i = scroll_; i < static_cast<int>(rows.size()) && i < scroll_ + VisibleRows() + 1; ++i) {
        long n = rows[i];
        const TreeNode* t = model_.Node(n);
        int y = TitleH() + (i - scroll_) * RowH();
        // Each level indents by 16 pixels.
        int x = 6 + model_.Level(n) * 16;
        if (model_.Selected() == n) FillSolid(dc, RECT{0, y, rc.right, y + RowH()}, theme::Select);
        if (model_.HasChildMark(n)) {
            RECT box{x, y + 5, x + 9, y + 14};
            RoundFrame(dc, box, 3, RGB(0x8A, 0xA1, 0xC0), theme::White, true);
            FillSolid(dc, RECT{x + 2, y + 9, x + 7, y + 10}, theme::AccentDark);
            // The vertical stroke turns the minus into a plus for a collapsed node.
            if (!t->expanded) FillSolid(dc, RECT{x + 4, y + 7, x + 5, y + 12}, theme::AccentDark);
        }
        auto icon = SkinImage(SkinPath(skinpath, L"ico_" + Lower(t->icon) + L".png"));
        int tx = x + 14;
        if (icon) {
            icon->Draw(dc, tx, y + (RowH() - icon->height()) / 2);
            tx += icon->width() + 4;
        }
        DrawTextIn(dc, t->text, RECT{tx, y, rc.right, y + RowH()}, theme::Text, DT_SINGLELINE | DT_VCENTER);
    }
    RECT title{0, 0, rc.right, TitleH()};
    FillGradient(dc, title, theme::AccentLight, theme::Accent);
    DrawTextIn(dc, title_, RECT{8, 0, rc.right, TitleH()}, theme::White, DT_SINGLELINE | DT_VCENTER, UiBoldFont());
    RECT status{0, rc.bottom - StatusH(), rc.right, rc.bottom};
    FillGradient(dc, status, theme::HeaderTop, theme::HeaderBottom);
    DrawTextIn(dc, model_.Path(model_.Selected()), RECT{6, status.top, rc.right - 4, rc.bottom}, theme::TextMuted,
               DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
    FrameRect(dc, rc, theme::Border);
}

LRESULT TavrinTree::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (m) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            ::SetFocus(Hwnd());
            // Button 2 is the right button and 1 the left. A double-click raises no TreeMouseDown.
            int button = m == WM_RBUTTONDOWN ? 2 : 1;
            if (m != WM_LBUTTONDBLCLK && TreeMouseDown) TreeMouseDown(button, 0, static_cast<float>(p.x), static_cast<float>(p.y));
            // Clicks on the status band stop here. Only a left click raises StatusBarClick, with
            // the selected node's path.
            if (p.y >= PixelHeight() - StatusH()) {
                if (m == WM_LBUTTONDOWN && StatusBarClick) StatusBarClick(model_.Path(model_.Selected()));
                return 0;
            }
            if (p.y < TitleH()) return 0;
            auto rows = model_.VisibleNodes();
            int i = scroll_ + (p.y - TitleH()) / RowH();
            if (i < 0 || i >= static_cast<int>(rows.size())) return 0;
            long n = rows[i];
            int x = 6 + model_.Level(n) * 16;
            // The expander band runs from 2 pixels left of the box to 3 pixels past it.
            bool onBox = p.x >= x - 2 && p.x < x + 12;
            // A click on the box only toggles. A double-click anywhere on the row toggles and then
            // selects.
            if (onBox || m == WM_LBUTTONDBLCLK) {
                ExpandNode(n, !model_.Node(n)->expanded);
                if (onBox) return 0;
            }
            Choose(n);
            return 0;
        }
        case WM_KEYDOWN: {
            auto rows = model_.VisibleNodes();
            auto it = std::find(rows.begin(), rows.end(), model_.Selected());
            // With nothing selected, i is -1, so Down picks the first row and Up, Left and Right
            // do nothing.
            int i = it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
            // Chosen first: selecting it first would leave Choose nothing to report.
            if (wp == VK_DOWN && i + 1 < static_cast<int>(rows.size())) Choose(rows[i + 1]), SelectNode(rows[i + 1]);
            if (wp == VK_UP && i > 0) Choose(rows[i - 1]), SelectNode(rows[i - 1]);
            if (wp == VK_RIGHT && i >= 0) ExpandNode(rows[i], true);
            if (wp == VK_LEFT && i >= 0) ExpandNode(rows[i], false);
            return 0;
        }
        case WM_VSCROLL: {
            switch (LOWORD(wp)) {
                case SB_LINEUP: --scroll_; break;
                case SB_LINEDOWN: ++scroll_; break;
                case SB_PAGEUP: scroll_ -= VisibleRows(); break;
                case SB_PAGEDOWN: scroll_ += VisibleRows(); break;
                case SB_THUMBTRACK:
                // The thumb position is 16 bits, and RefreshTree clamps any value out of range.
                case SB_THUMBPOSITION: scroll_ = HIWORD(wp); break;
                default: break;
            }
            RefreshTree();
            return 0;
        }
        case WM_MOUSEWHEEL:
            // One notch (120) moves 3 rows. A delta of -240 adds 6 to scroll_, and deltas under
            // one notch round to 0.
            scroll_ -= GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3;
            RefreshTree();
            return 0;
        case WM_SIZE:
            // Resizing changes VisibleRows, so scroll_ must be clamped again.
            RefreshTree();
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
