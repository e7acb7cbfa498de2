/*
 * Implements the grid control on top of a GridModel, which holds the columns, the cells, the
 * ticked rows and the current row. A GridView works out from the client size where rows and
 * columns show and what the scroll bars hold. Calls that add rows only post a layout message, and
 * FlushLayout runs that deferred scroll-bar update before painting, before input and when the
 * message arrives. In-place editing uses a subclassed EDIT child. EndEdit writes its text back to
 * the model and CancelEdit throws it away, so every call that changes rows first ends or cancels
 * an edit.
 */
#include "platform/controls/TavrinListA.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "common/win/Win32.h"

namespace tavrin::controls {

namespace {
// The tick box side in pixels, the same value GridView uses.
constexpr int kTick = GridView::kTick;
// Posted to itself: the scroll bars catch up with the rows added meanwhile.
constexpr UINT kLayoutMessage = WM_APP + 0x4C41;
}

// The design fields are copied into the model here and again in SetColumns and ShowGrid, so
// setting those fields later takes effect only through one of these calls.
void TavrinListA::OnCreate() {
    model_.numberColumn = ynneednumcol;
    model_.SetEditableColumns(editboxcol);
    UpdateScroll();
}

void TavrinListA::SetColumns(int16_t count, const std::wstring& captions, const std::wstring& widths,
                             const std::wstring& aligns) {
    // The open edit is committed while its row and column still refer to the old layout.
    EndEdit();
    model_.SetColumns(count, captions, widths, aligns);
    model_.numberColumn = ynneednumcol;
    model_.SetEditableColumns(editboxcol);
    RefreshGrid();
}

void TavrinListA::ShowGrid() {
    model_.numberColumn = ynneednumcol;
    model_.SetEditableColumns(editboxcol);
    RefreshGrid();
}

void TavrinListA::ReLayout() {
    EndEdit();
    RefreshGrid();
}

// The scroll bars are deferred, not set now. Invalidation skips erasing because Paint fills the
// whole client area itself.
void TavrinListA::RefreshGrid() {
    ScheduleLayout();
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinListA::AddRow(const std::wstring& text, std::optional<long> after) {
    // Ending the edit first stops its row index from pointing at a different row once a row is
    // inserted.
    EndEdit();
    model_.AddRowText(text, after);
    ScheduleLayout();
}

void TavrinListA::AddRowCells(std::vector<std::wstring> cells, std::optional<long> after) {
    EndEdit();
    model_.AddRow(std::move(cells), after);
    ScheduleLayout();
}

void TavrinListA::AddRowsCells(std::vector<std::vector<std::wstring>> rows) {
    EndEdit();
    model_.AddRows(std::move(rows));
    ScheduleLayout();
}

void TavrinListA::SetRow(long row, const std::wstring& text) {
    // The edit is cancelled rather than ended: EndEdit would write the box's text over the text
    // set here.
    if (editRow_ == row) CancelEdit();
    model_.SetRowText(row, text);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinListA::SetRow(long row, const std::wstring& text, long column) {
    // Only an edit of this exact cell is dropped. An edit of another cell in the same row stays
    // open.
    if (editRow_ == row && editCol_ == column) CancelEdit();
    model_.SetCell(row, column, text);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinListA::SetRowCells(long row, const std::vector<std::wstring>& cells) {
    if (editRow_ == row) CancelEdit();
    model_.SetRow(row, cells);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinListA::ClearRows() {
    CancelEdit();
    model_.ClearRows();
    // Scrolling to the top keeps the view from sitting past the end of an empty list.
    view_.ScrollToTop();
    RefreshGrid();
}

void TavrinListA::DeleteSelectedRows() {
    CancelEdit();
    model_.DeleteSelectedRows();
    // Clamp pulls the scroll position back within the smaller row count.
    View().Clamp();
    RefreshGrid();
}

void TavrinListA::SelectAllRows(long state) {
    model_.SelectAllRows(state);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

// The view is const-callable because view_ is mutable. Each call first pushes in the current
// client size, checkbox and itemheight, so callers never see stale settings. Before the window
// exists the size is 0 by 0.
GridView& TavrinListA::View() const {
    RECT rc{};
    if (Hwnd()) GetClientRect(Hwnd(), &rc);
    view_.SetClientSize(rc.right, rc.bottom);
    view_.checkbox = checkbox;
    view_.itemHeight = itemheight;
    return view_;
}

void TavrinListA::UpdateScroll() {
    if (!Hwnd()) return;
    // Clearing the flag here lets the next added row post a fresh layout message.
    layoutPending_ = false;
    ++layouts_;
    GridView& v = View();
    v.Clamp();
    const GridView::Bar vert = v.Vertical();
    const GridView::Bar horz = v.Horizontal();
    // Under Wine a scroll bar set with a redraw paints itself there and then,
    // a few dozen milliseconds on a grid on show: bars are set only when they
    // change, and their frame is painted once, with the next paint.
    bool changed = false;
    if (!(vert == vert_)) {
        // SIF_DISABLENOSCROLL keeps the vertical bar on show, greyed, when all rows fit. The
        // horizontal bar is shown or hidden by ShowScrollBar below instead.
        SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, 0, vert.max, static_cast<UINT>(vert.page), vert.pos, 0};
        SetScrollInfo(Hwnd(), SB_VERT, &si, FALSE);
        changed = true;
    }
    if (!(horz == horz_)) {
        SCROLLINFO sh{sizeof(sh), SIF_ALL, 0, horz.max, static_cast<UINT>(horz.page), horz.pos, 0};
        SetScrollInfo(Hwnd(), SB_HORZ, &sh, FALSE);
        changed = true;
    }
    // Showing or hiding a bar re-lays the window out: only when it changes.
    if (horz.shown != horz_.shown || layouts_ == 1) ShowScrollBar(Hwnd(), SB_HORZ, horz.shown);
    vert_ = vert;
    horz_ = horz;
    // The bars were set with redraw FALSE, so the non-client frame is invalidated here to paint
    // them with the next paint.
    if (changed) RedrawWindow(Hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE);
}

void TavrinListA::ScheduleLayout() {
    // Each added row used to set the scroll bars, which on a grid on show
    // repaints them at once: a refill of thousands of rows took minutes.
    if (layoutPending_ || !Hwnd()) return;
    // One message is posted per burst. For 5,000 AddRow calls, the first posts and the rest return
    // at the flag until UpdateScroll clears it.
    layoutPending_ = true;
    PostMessageW(Hwnd(), kLayoutMessage, 0, 0);
}

// Whichever runs first does the work: paint, input, or the posted message. The later ones find the
// flag cleared and return at once.
void TavrinListA::FlushLayout() {
    if (!layoutPending_) return;
    UpdateScroll();
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

RECT TavrinListA::CellRect(long row, long col) const {
    const GridView::Rect r = View().CellRect(row, col);
    return RECT{r.left, r.top, r.right, r.bottom};
}

void TavrinListA::OnResize(int, int) {
    // The edit box sits over the old cell position, so it is committed before the geometry
    // changes.
    if (editRow_ >= 0) EndEdit();
    UpdateScroll();
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinListA::Paint(HDC dc, const RECT& rc) {
    // Flushing first makes the rows painted agree with the scroll bars.
    FlushLayout();
    ++paints_;
    FillSolid(dc, rc, theme::White);
    auto header = SkinImage(SkinPath(L"skin\\grid", L"header.png"));
    auto tick = SkinImage(SkinPath(L"skin\\grid", L"tick.png"));
    const GridView& v = View();
    int hh = HeaderHeight(), rh = v.RowHeight();
    COLORREF line = RGB(0xE2, 0xE8, 0xF0);
    // Rows.
    long first = v.FirstRow(), last = v.PaintEnd();
    for (long r = first; r < last; ++r) {
        int y = hh + static_cast<int>(r - first) * rh;
        RECT rr{0, y, rc.right, y + rh};
        bool current = r == model_.CurrentRow();
        bool ticked = model_.IsRowSelected(r);
        // A ticked row takes the selection colour, otherwise odd rows take RowAlt. The current row
        // overrides both, with a lighter blue if it is ticked or Hot if not.
        COLORREF bg = ticked ? theme::Select : (r % 2 ? theme::RowAlt : theme::White);
        if (current) bg = ticked ? RGB(0xB9, 0xD5, 0xF5) : theme::Hot;
        FillSolid(dc, rr, bg);
        if (current && bselearrow) FillSolid(dc, RECT{0, y, 3, y + rh}, theme::Accent);
        // Columns start at minus the horizontal scroll, so scrolled-off columns lie left of the
        // client area. Columns of zero or negative width are skipped altogether.
        int x = -v.ScrollX();
        for (size_t c = 0; c < model_.ColumnCount(); ++c) {
            int w = v.ColumnWidth(c);
            if (w <= 0) continue;
            RECT cell{x, y, x + w, y + rh};
            RECT textRc{cell.left + 4, cell.top, cell.right - 4, cell.bottom};
            if (c == 0 && checkbox) {
                int ty = y + (rh - kTick) / 2;
                RECT box{x + 4, ty, x + 4 + kTick, ty + kTick};
                // The tick picture holds two kTick-wide frames side by side: unticked at x 0 and
                // ticked at x kTick. If it is missing or narrower than 2 * kTick, a rounded box
                // with a filled square is drawn instead.
                if (tick && tick->width() >= 2 * kTick) tick->Draw(dc, box.left, box.top, kTick, kTick, ticked ? kTick : 0, 0, kTick, kTick);
                else {
                    RoundFrame(dc, box, 3, theme::Border, theme::White, true);
                    if (ticked) FillSolid(dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, theme::Accent);
                }
                textRc.left = box.right + 2;
            }
            // An align of 1 is right, 2 is centre, and any other value is left.
            UINT align = model_.Column(c).align == 1 ? DT_RIGHT : model_.Column(c).align == 2 ? DT_CENTER : DT_LEFT;
            std::wstring text = model_.CellText(r, static_cast<long>(c));
            DrawTextIn(dc, text, textRc, c == 0 ? theme::TextMuted : theme::Text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            FillSolid(dc, RECT{cell.right - 1, y, cell.right, y + rh}, line);
            x += w;
        }
        FillSolid(dc, RECT{0, y + rh - 1, rc.right, y + rh}, line);
    }
    // Header.
    RECT hr{0, 0, rc.right, hh};
    // The header is drawn after the rows, over the top hh pixels, from the skin picture when it
    // loaded or from a gradient otherwise.
    if (header) header->DrawFrame(dc, hr, 0, 2, true, 2);
    else FillGradient(dc, hr, theme::HeaderTop, theme::HeaderBottom);
    int x = -v.ScrollX();
    for (size_t c = 0; c < model_.ColumnCount(); ++c) {
        int w = v.ColumnWidth(c);
        if (w <= 0) continue;
        RECT cell{x, 0, x + w, hh};
        if (header) header->DrawFrame(dc, RECT{cell.right - 2, 0, cell.right, hh}, 1, 2, true, 0);
        else FillSolid(dc, RECT{cell.right - 1, 4, cell.right, hh - 4}, theme::Border);
        DrawTextIn(dc, model_.Column(c).caption, RECT{cell.left + 4, 0, cell.right - 4, hh}, RGB(0x2A, 0x3A, 0x52),
                   DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, UiBoldFont());
        x += w;
    }
    FillSolid(dc, RECT{0, hh - 1, rc.right, hh}, theme::Border);
    // The border takes the light accent colour while the grid has focus.
    FrameRect(dc, rc, focused_ ? theme::AccentLight : theme::Border);
}

void TavrinListA::EnsureVisible(long row) {
    View().EnsureVisible(row);
    UpdateScroll();
}

void TavrinListA::MoveCurrent(long row, long col) {
    long previous = model_.CurrentRow();
    // If the model refuses the row, nothing scrolls, repaints or fires. previous is read before
    // the change so RowChange gets the old row.
    if (!model_.SetCurrentRow(row)) return;
    EnsureVisible(row);
    InvalidateRect(Hwnd(), nullptr, FALSE);
    // The whole row number: a grid holds far more than 32,767 rows.
    long r = row;
    if (RowChange) RowChange(previous, r, col);
}

void TavrinListA::BeginEdit(long row, long col) {
    // Any open edit is committed first. The row is scrolled into view before the cell rectangle is
    // read, so the box lands on the cell as shown.
    EndEdit();
    if (!Hwnd()) return;
    EnsureVisible(row);
    RECT cell = CellRect(row, col);
    edit_ = CreateWindowExW(0, L"EDIT", model_.CellText(row, col).c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                            cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, Hwnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // If the EDIT cannot be created, no edit state is recorded.
    if (!edit_) return;
    editRow_ = row;
    editCol_ = col;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
    // Subclass id 2 carries this pointer, which EditProc reads back as its data.
    SetWindowSubclass(edit_, EditProc, 2, reinterpret_cast<DWORD_PTR>(this));
    SendMessageW(edit_, EM_SETSEL, 0, -1);
    ::SetFocus(edit_);
}

void TavrinListA::EndEdit() {
    if (!edit_) return;
    HWND e = edit_;
    // edit_ is cleared before the text is read or the window destroyed. Destroying the focused box
    // sends it WM_KILLFOCUS, and EditProc calls EndEdit only while edit_ still equals that box, so
    // the commit does not run twice.
    edit_ = nullptr;
    std::wstring text = win::GetWindowString(e);
    model_.SetCell(editRow_, editCol_, text);
    editRow_ = editCol_ = -1;
    // Focus is checked before DestroyWindow, because afterwards the box no longer exists to
    // compare with.
    bool hadFocus = GetFocus() == e;
    DestroyWindow(e);
    if (hadFocus && Hwnd()) ::SetFocus(Hwnd());
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

// The box's text is thrown away. Focus and repainting are left to the caller.
void TavrinListA::CancelEdit() {
    if (!edit_) return;
    HWND e = edit_;
    edit_ = nullptr;
    editRow_ = editCol_ = -1;
    DestroyWindow(e);
}

LRESULT CALLBACK TavrinListA::EditProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TavrinListA*>(data);
    switch (m) {
        case WM_GETDLGCODE:
            // The edit asks for every key, so a dialog does not take Enter, Escape or Tab away
            // from it.
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wp == VK_RETURN) {
                self->EndEdit();
                return 0;
            }
            if (wp == VK_ESCAPE) {
                self->CancelEdit();
                ::SetFocus(self->Hwnd());
                return 0;
            }
            break;
        case WM_CHAR:
            // The character message that follows an Enter or Escape already handled on key-down is
            // swallowed.
            if (wp == VK_RETURN || wp == VK_ESCAPE) return 0;
            break;
        case WM_KILLFOCUS:
            // Only the edit still current commits. After EndEdit or CancelEdit, edit_ no longer
            // matches, so nothing runs twice.
            if (self->edit_ == w) self->EndEdit();
            return 0;
        case WM_NCDESTROY:
            RemoveWindowSubclass(w, EditProc, 2);
            break;
        default:
            break;
    }
    return DefSubclassProc(w, m, wp, lp);
}

LRESULT TavrinListA::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    // Input acts on the grid as it is shown: the scroll bars first catch up.
    if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_VSCROLL ||
        m == WM_HSCROLL)
        FlushLayout();
    switch (m) {
        case kLayoutMessage:
            FlushLayout();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // A click commits any edit and takes focus before the hit test.
            EndEdit();
            ::SetFocus(Hwnd());
            const GridView::Hit at = View().HitTest(p.x, p.y);
            const long row = at.row, col = at.col;
            const bool onTick = at.onTick, hit = col >= 0;
            int button = m == WM_LBUTTONDOWN ? 1 : 2;
            if (hit) {
                // Only a left click on the tick toggles it. A right click there just moves the
                // current row.
                if (onTick && button == 1) {
                    model_.ToggleRow(row);
                    InvalidateRect(Hwnd(), nullptr, FALSE);
                }
                MoveCurrent(row, col);
            }
            if (GridClick) GridClick(button, 0, p.x, p.y);
            // The click coordinates and column are narrowed to int16_t for CellClick, while the
            // row stays long. A single left click opens the editor when editing is on and the
            // column is editable.
            if (hit && !onTick) {
                if (CellClick) CellClick(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(col), row);
                if (button == 1 && editboxenable && model_.IsEditable(col) && Hwnd()) BeginEdit(row, col);
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const GridView::Hit at = View().HitTest(p.x, p.y);
            const long row = at.row, col = at.col;
            if (col >= 0) {
                // On a double click, a tick only toggles. An editable cell opens the editor, and
                // any other cell raises RowDblClick with button 1.
                if (at.onTick) {
                    model_.ToggleRow(row);
                    InvalidateRect(Hwnd(), nullptr, FALSE);
                    return 0;
                }
                MoveCurrent(row, col);
                if (editboxenable && model_.IsEditable(col)) {
                    BeginEdit(row, col);
                    return 0;
                }
                if (RowDblClick) RowDblClick(1, 0, p.x, p.y);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            long cur = model_.CurrentRow();
            // An empty grid ignores keys. Movement keys ask the view for the target row from the
            // current one, always with column 0.
            if (model_.RowCount() == 0) return 0;
            const auto move = [&](GridView::Key k) { MoveCurrent(View().KeyTarget(k, cur), 0); };
            switch (wp) {
                case VK_UP: move(GridView::Key::Up); break;
                case VK_DOWN: move(GridView::Key::Down); break;
                case VK_PRIOR: move(GridView::Key::PageUp); break;
                case VK_NEXT: move(GridView::Key::PageDown); break;
                case VK_HOME: move(GridView::Key::Home); break;
                case VK_END: move(GridView::Key::End); break;
                case VK_SPACE:
                    if (cur >= 0 && checkbox) {
                        model_.ToggleRow(cur);
                        InvalidateRect(Hwnd(), nullptr, FALSE);
                    }
                    break;
                case VK_RETURN:
                    // Enter raises RowDblClick with button 0 and zero coordinates.
                    if (cur >= 0 && RowDblClick) RowDblClick(0, 0, 0, 0);
                    break;
                case VK_F2:
                    // F2 edits the first column in the editable list.
                    if (cur >= 0 && editboxenable && !model_.EditableColumns().empty())
                        BeginEdit(cur, model_.EditableColumns().front());
                    break;
                default: break;
            }
            return 0;
        }
        case WM_VSCROLL:
        case WM_HSCROLL: {
            const bool rows = m == WM_VSCROLL;
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_ALL;
            // nTrackPos gives the thumb position used by S::To.
            GetScrollInfo(Hwnd(), rows ? SB_VERT : SB_HORZ, &si);
            using S = GridView::Scroll;
            std::optional<S> s;
            switch (LOWORD(wp)) {
                case SB_LINEUP: s = S::LineBack; break;  // SB_LINELEFT too
                case SB_LINEDOWN: s = S::LineForward; break;
                case SB_PAGEUP: s = S::PageBack; break;
                case SB_PAGEDOWN: s = S::PageForward; break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: s = S::To; break;
                // Only the rows have a first and a last stop.
                case SB_TOP: if (rows) s = S::First; break;
                case SB_BOTTOM: if (rows) s = S::Last; break;
                default: break;
            }
            // The edit is committed because its box would not move with the scroll.
            EndEdit();
            GridView& v = View();
            // Codes with no mapping, such as SB_ENDSCROLL, leave s empty. The bars are still
            // updated.
            if (s && rows) v.ScrollRows(*s, si.nTrackPos);
            else if (s) v.ScrollColumns(*s, si.nTrackPos);
            UpdateScroll();
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        }
        case WM_MOUSEWHEEL:
            EndEdit();
            // The raw wheel delta is passed on, in multiples of 120 per notch.
            View().Wheel(GET_WHEEL_DELTA_WPARAM(wp));
            UpdateScroll();
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Focus changes only repaint, so the border colour follows the focus.
            focused_ = m == WM_SETFOCUS;
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            // Enter opens the current row rather than pressing a form's default button.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (wp == VK_RETURN ? DLGC_WANTMESSAGE : 0);
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
