/*
 * Keeps the grid's columns, rows, ticks and current row (GridModel), and answers the geometry of
 * showing them (GridView). GridView holds a const reference to the model, so the model must
 * outlive it. Its row offset and pixel offset are pulled back through Clamp after every scroll
 * change, and it reads row and column counts live from the model.
 */
#include "platform/controls/core/GridModel.h"

#include <algorithm>

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

// The caption list alone decides the column count. A width or alignment that is missing or
// unparsed keeps the default (80 pixels, left); others are clamped to 0..4000 and 0..2. Existing
// rows are cut or padded with empty cells to the new count.
void GridModel::SetColumns(int count, std::wstring_view captions, std::wstring_view widths,
                           std::wstring_view aligns) {
    requested_ = count;
    columns_.clear();
    auto caps = Split(captions, L',');
    auto ws = Split(widths, L',');
    auto as = Split(aligns, L',');
    for (size_t i = 0; i < caps.size(); ++i) {
        GridColumn c;
        c.caption = caps[i];
        long long v = 0;
        if (i < ws.size() && ParseInt(ws[i], v)) c.width = static_cast<int>(std::clamp<long long>(v, 0, 4000));
        if (i < as.size() && ParseInt(as[i], v)) c.align = static_cast<int>(std::clamp<long long>(v, 0, 2));
        columns_.push_back(c);
    }
    for (auto& r : rows_) r.cells.resize(columns_.size());
}

// Only positive numbers are kept, so column 0 can never be editable. Duplicates are kept as given.
void GridModel::SetEditableColumns(std::wstring_view list) {
    editable_.clear();
    for (const auto& p : Split(list, L',')) {
        long long v = 0;
        if (ParseInt(p, v) && v > 0) editable_.push_back(static_cast<long>(v));
    }
}

bool GridModel::IsEditable(long col) const {
    // The list is checked against the column count at query time, so it may be set before the
    // columns.
    return col > 0 && static_cast<size_t>(col) < columns_.size() &&
           std::find(editable_.begin(), editable_.end(), col) != editable_.end();
}

long GridModel::AddRow(std::vector<std::wstring> cells, std::optional<long> after) {
    Row r;
    r.cells = std::move(cells);
    // Every row holds one cell per column, and at least one cell when there are no columns yet.
    r.cells.resize(std::max<size_t>(columns_.size(), 1));
    long at = RowCount();
    if (after && Valid(*after)) at = *after + 1;
    rows_.insert(rows_.begin() + at, std::move(r));
    // Keeps the same row current. For example, with current 3, inserting after row 1 puts the new
    // row at 2 and moves current to 4.
    if (current_ >= at) ++current_;
    return at;
}

void GridModel::AddRows(std::vector<std::vector<std::wstring>> rows) {
    rows_.reserve(rows_.size() + rows.size());
    for (auto& cells : rows) AddRow(std::move(cells));
}

long GridModel::AddRowText(std::wstring_view text, std::optional<long> after) {
    return AddRow(Split(text, L','), after);
}

bool GridModel::SetRow(long row, const std::vector<std::wstring>& cellsFrom1) {
    if (!Valid(row)) return false;
    auto& cells = rows_[row].cells;
    // Given cell 0 lands in column 1. Extra values past the last column are dropped, and columns
    // not given keep their old text.
    for (size_t i = 0; i < cellsFrom1.size() && i + 1 < cells.size(); ++i) cells[i + 1] = cellsFrom1[i];
    return true;
}

bool GridModel::SetRowText(long row, std::wstring_view textFrom1) { return SetRow(row, Split(textFrom1, L',')); }

bool GridModel::SetCell(long row, long col, std::wstring value) {
    if (!Valid(row) || col < 0 || static_cast<size_t>(col) >= rows_[row].cells.size()) return false;
    rows_[row].cells[col] = std::move(value);
    return true;
}

std::wstring GridModel::CellText(long row, long col) const {
    if (!Valid(row) || col < 0) return {};
    // Column 0 shows the 1-based row number instead of its stored cell when numberColumn is set.
    if (col == 0 && numberColumn) return std::to_wstring(row + 1);
    const auto& cells = rows_[row].cells;
    return static_cast<size_t>(col) < cells.size() ? cells[col] : std::wstring();
}

std::vector<std::wstring> GridModel::RowCells(long row) const {
    return Valid(row) ? rows_[row].cells : std::vector<std::wstring>{};
}

void GridModel::ClearRows() {
    rows_.clear();
    current_ = -1;
}

void GridModel::DeleteSelectedRows() {
    long cur = current_;
    long removedBefore = 0;
    bool currentGone = false;
    // Counted before erasing, while the indices still refer to the old rows.
    for (long i = 0; i < RowCount(); ++i) {
        if (rows_[i].ticked) {
            if (i < cur) ++removedBefore;
            if (i == cur) currentGone = true;
        }
    }
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.ticked; }), rows_.end());
    if (cur >= 0) {
        cur -= removedBefore;
        // For example, with rows 0..4, rows 1 and 3 ticked and current 3: cur becomes 2, the old
        // row 4. If the current row was the last and is removed, the row above it becomes current.
        // If nothing is left, the current row is -1.
        if (currentGone) cur = std::min(cur, RowCount() - 1);
        current_ = RowCount() ? std::clamp(cur, 0L, RowCount() - 1) : -1;
    }
}

bool GridModel::RemoveRow(long row) {
    if (!Valid(row)) return false;
    rows_.erase(rows_.begin() + row);
    // When the current row itself is removed, the next row takes its index. It steps back only
    // when the last row is removed.
    if (current_ > row || current_ >= RowCount()) --current_;
    return true;
}

bool GridModel::IsRowSelected(long row) const { return Valid(row) && rows_[row].ticked; }
void GridModel::SelectRow(long row, bool ticked) {
    if (Valid(row)) rows_[row].ticked = ticked;
}
void GridModel::ToggleRow(long row) {
    if (Valid(row)) rows_[row].ticked = !rows_[row].ticked;
}
void GridModel::SelectAllRows(long state) {
    for (auto& r : rows_) r.ticked = state != 0;
}

std::vector<long> GridModel::SelectedRowList() const {
    std::vector<long> out;
    for (long i = 0; i < RowCount(); ++i)
        if (rows_[i].ticked) out.push_back(i);
    return out;
}

std::wstring GridModel::GetSelectedRows() const {
    std::wstring out;
    for (long i : SelectedRowList()) {
        if (!out.empty()) out += L',';
        out += std::to_wstring(i);
    }
    return out;
}

bool GridModel::SetCurrentRow(long row) {
    // False both for an invalid row and for no change. The current row cannot be cleared to -1
    // here.
    if (!Valid(row) || row == current_) return false;
    current_ = row;
    return true;
}

// --- the grid as shown ---

int GridView::RowHeight() const { return std::max(itemHeight, 14) + 6; }

int GridView::ColumnWidth(size_t col) const {
    if (col >= model_.ColumnCount()) return 0;
    int w = model_.Column(col).width;
    // The tick box adds kTick+4 = 17 pixels to column 0.
    if (col == 0 && checkbox) w += kTick + 4;
    return w;
}

int GridView::TotalWidth() const {
    int w = 0;
    for (size_t c = 0; c < model_.ColumnCount(); ++c) w += ColumnWidth(c);
    return w;
}

// With the default item height, rows are 22 pixels; a 200-pixel client then shows (200-24)/22 = 8
// rows.
int GridView::VisibleRows() const { return std::max(1, (height_ - kHeaderHeight) / RowHeight()); }

// One row past the fully visible ones is included so a partly shown row at the bottom is painted
// too.
long GridView::PaintEnd() const { return std::min<long>(model_.RowCount(), firstRow_ + VisibleRows() + 1); }

GridView::Rect GridView::CellRect(long row, long col) const {
    int x = -scrollX_;
    for (long c = 0; c < col && c < static_cast<long>(model_.ColumnCount()); ++c) x += ColumnWidth(static_cast<size_t>(c));
    // Rows outside the view give positions above the header or below the client area.
    const int y = kHeaderHeight + static_cast<int>(row - firstRow_) * RowHeight();
    return {x, y, x + ColumnWidth(static_cast<size_t>(col)), y + RowHeight()};
}

GridView::Hit GridView::HitTest(int x, int y) const {
    Hit hit;
    if (y < kHeaderHeight) return hit;
    // The row is set even when x lies beyond the last column; zero-width columns can never be hit.
    const long r = firstRow_ + (y - kHeaderHeight) / RowHeight();
    if (r < 0 || r >= model_.RowCount()) return hit;
    hit.row = r;
    int left = -scrollX_;
    for (size_t c = 0; c < model_.ColumnCount(); ++c) {
        const int w = ColumnWidth(c);
        if (w > 0 && x >= left && x < left + w) {
            hit.col = static_cast<long>(c);
            // The tick area is kTick+6 = 19 pixels from the column's left edge.
            hit.onTick = c == 0 && checkbox && x < left + kTick + 6;
            return hit;
        }
        left += w;
    }
    return hit;
}

GridView::Bar GridView::Vertical() const {
    // The vertical bar is always shown, even with no rows.
    return {static_cast<int>(std::max(0L, model_.RowCount() - 1)), VisibleRows(), static_cast<int>(firstRow_), true};
}

GridView::Bar GridView::Horizontal() const {
    const int total = TotalWidth();
    return {std::max(0, total - 1), std::max(1, width_), scrollX_, total > width_};
}

void GridView::Clamp() {
    // The top row can go no further than RowCount - VisibleRows, so the last page is a full one.
    firstRow_ = std::clamp(firstRow_, 0L, std::max(0L, model_.RowCount() - VisibleRows()));
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, TotalWidth() - width_));
}

void GridView::EnsureVisible(long row) {
    if (row < 0) return;
    if (row < firstRow_) firstRow_ = row;
    else if (row >= firstRow_ + VisibleRows()) firstRow_ = row - VisibleRows() + 1;
    Clamp();
}

long GridView::KeyTarget(Key key, long current) const {
    const long n = model_.RowCount();
    if (n == 0) return -1;
    switch (key) {
        // From -1, both Up and Down give row 0.
        case Key::Up: return std::max(0L, current - 1);
        case Key::Down: return std::min(n - 1, current + 1);
        case Key::PageUp: return std::max(0L, current - VisibleRows());
        case Key::PageDown: return std::min(n - 1, current + VisibleRows());
        case Key::Home: return 0;
        case Key::End: return n - 1;
    }
    return current;
}

void GridView::ScrollRows(Scroll s, int to) {
    switch (s) {
        case Scroll::LineBack: --firstRow_; break;
        case Scroll::LineForward: ++firstRow_; break;
        case Scroll::PageBack: firstRow_ -= VisibleRows(); break;
        case Scroll::PageForward: firstRow_ += VisibleRows(); break;
        case Scroll::To: firstRow_ = to; break;
        case Scroll::First: firstRow_ = 0; break;
        // Overshoots on purpose; Clamp then settles on the last full page.
        case Scroll::Last: firstRow_ = model_.RowCount(); break;
    }
    Clamp();
}

void GridView::ScrollColumns(Scroll s, int to) {
    const int page = Horizontal().page;
    switch (s) {
        case Scroll::LineBack: scrollX_ -= 20; break;
        case Scroll::LineForward: scrollX_ += 20; break;
        case Scroll::PageBack: scrollX_ -= page; break;
        case Scroll::PageForward: scrollX_ += page; break;
        case Scroll::To: scrollX_ = to; break;
        case Scroll::First: scrollX_ = 0; break;
        // Overshoots on purpose; Clamp then settles on the rightmost scroll position.
        case Scroll::Last: scrollX_ = TotalWidth(); break;
    }
    Clamp();
}

void GridView::Wheel(int delta) {
    // Integer division: a delta under 120 moves nothing, and -240 moves six rows down.
    firstRow_ -= delta / kWheelDelta * 3;
    Clamp();
}

}  // namespace tavrin::controls
