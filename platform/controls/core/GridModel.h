#pragma once
// Rows, columns and ticks of the grid control. Rows are lists of cells, so a
// cell value may hold ","; the comma-joined row text is only a convenience.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::controls {

struct GridColumn {
    std::wstring caption;
    int width = 80;  // pixels
    int align = 0;   // 0 left, 1 right, 2 centre
};

class GridModel {
public:
    // The captions give the columns; `count` is recorded as the caller passed
    // it (one window passes 10 for two columns) and does not add columns.
    void SetColumns(int count, std::wstring_view captions, std::wstring_view widths, std::wstring_view aligns);
    int RequestedColumnCount() const { return requested_; }
    size_t ColumnCount() const { return columns_.size(); }
    const GridColumn& Column(size_t i) const { return columns_[i]; }
    GridColumn& Column(size_t i) { return columns_[i]; }

    void SetEditableColumns(std::wstring_view list);  // "1,4,5,6"
    bool IsEditable(long col) const;
    const std::vector<long>& EditableColumns() const { return editable_; }

    bool numberColumn = true;  // column 0 shows the serial number

    long RowCount() const { return static_cast<long>(rows_.size()); }
    // Appends a row, or inserts it after row `after` when that row exists.
    // Returns the index of the new row.
    long AddRow(std::vector<std::wstring> cells, std::optional<long> after = std::nullopt);
    // Rows appended at the end, room made for all of them at once.
    void AddRows(std::vector<std::vector<std::wstring>> rows);
    // Row text: every column from 0 on joined by ",", column 0 given empty.
    long AddRowText(std::wstring_view text, std::optional<long> after = std::nullopt);
    // Replaces the cells from column 1 on.
    bool SetRow(long row, const std::vector<std::wstring>& cellsFrom1);
    bool SetRowText(long row, std::wstring_view textFrom1);
    // Sets one cell; the value is kept whole.
    bool SetCell(long row, long col, std::wstring value);
    std::wstring CellText(long row, long col) const;
    std::vector<std::wstring> RowCells(long row) const;

    void ClearRows();
    void DeleteSelectedRows();
    bool RemoveRow(long row);

    bool IsRowSelected(long row) const;
    void SelectRow(long row, bool ticked);
    void ToggleRow(long row);
    void SelectAllRows(long state);
    std::vector<long> SelectedRowList() const;
    std::wstring GetSelectedRows() const;

    long CurrentRow() const { return current_; }
    // True when the current row changed.
    bool SetCurrentRow(long row);

private:
    struct Row {
        std::vector<std::wstring> cells;
        bool ticked = false;
    };
    std::vector<GridColumn> columns_;
    std::vector<long> editable_;
    std::vector<Row> rows_;
    long current_ = -1;
    int requested_ = 0;
    bool Valid(long row) const { return row >= 0 && row < RowCount(); }
};

// The grid as shown, in client pixels: the header, the rows below it scrolled by whole
// rows, the columns scrolled by pixels; where each cell lies, what a point hits, and
// where the keys, the scroll bars and the wheel move. Only the arithmetic: the window
// gives it its client size and settings and draws what it answers.
class GridView {
public:
    static constexpr int kHeaderHeight = 24;
    static constexpr int kTick = 13;  // the tick box's side
    static constexpr int kWheelDelta = 120;

    explicit GridView(const GridModel& model) : model_(model) {}

    // Settings of the window, and its client size.
    bool checkbox = true;
    int itemHeight = 16;
    void SetClientSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    int RowHeight() const;
    // Column 0 also carries the tick box when there is one.
    int ColumnWidth(size_t col) const;
    int TotalWidth() const;
    // Rows that fit below the header; at least one.
    int VisibleRows() const;

    long FirstRow() const { return firstRow_; }
    int ScrollX() const { return scrollX_; }
    // The rows to paint: from FirstRow() up to this one, not included.
    long PaintEnd() const;

    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Rect CellRect(long row, long col) const;
    struct Hit {
        long row = -1;     // a row under the point (also beside the last column)
        long col = -1;     // -1 unless the point is on a cell
        bool onTick = false;
    };
    Hit HitTest(int x, int y) const;

    // Scroll bar ranges, as the window's scroll bars take them.
    struct Bar {
        int max = 0, page = 1, pos = 0;
        bool shown = true;
        bool operator==(const Bar&) const = default;
    };
    Bar Vertical() const;
    Bar Horizontal() const;

    // Keeps both scroll positions inside what the rows and columns allow.
    void Clamp();
    // Scrolls as little as shows `row`.
    void EnsureVisible(long row);

    enum class Key { Up, Down, PageUp, PageDown, Home, End };
    // The row a key makes current, from `current` (-1: none yet); -1 when there are no rows.
    long KeyTarget(Key key, long current) const;

    enum class Scroll { LineBack, LineForward, PageBack, PageForward, To, First, Last };
    // The scroll bars' commands (`to` is the thumb's position); the result is clamped.
    void ScrollRows(Scroll s, int to = 0);
    void ScrollColumns(Scroll s, int to = 0);
    // A wheel turn: three rows a notch, towards the top for a positive delta.
    void Wheel(int delta);
    void ScrollToTop() { firstRow_ = 0; }

private:
    const GridModel& model_;
    int width_ = 0, height_ = 0;
    long firstRow_ = 0;
    int scrollX_ = 0;
};

}  // namespace tavrin::controls
