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

}  // namespace tavrin::controls
