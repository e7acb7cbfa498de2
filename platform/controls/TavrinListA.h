#pragma once
// TavrinListA: the grid, with a serial column, a tick box per row (ticked
// rows are the selected rows) and in-place editing of chosen columns.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"
#include "platform/controls/core/GridModel.h"

namespace tavrin::controls {

class TavrinListA : public Control {
public:
    // Design settings.
    bool ynneednumcol = true;
    bool checkbox = true;
    bool editboxenable = false;
    std::wstring editboxcol;
    int itemheight = 16;
    bool bselearrow = true;

    void SetColumns(int16_t count, const std::wstring& captions, const std::wstring& widths,
                    const std::wstring& aligns);
    void ShowGrid();
    void ReLayout();
    void RefreshGrid();

    // Row text: the cells of every column from column 0 on, joined by ","
    // (column 0 given empty). With `after`, the row goes in after that row.
    void AddRow(const std::wstring& rowText, std::optional<long> after = std::nullopt);
    // The same with the cells as a list; values may hold ",".
    void AddRowCells(std::vector<std::wstring> cells, std::optional<long> after = std::nullopt);
    // Many rows at the end at once, as AddRowCells each.
    void AddRowsCells(std::vector<std::vector<std::wstring>> rows);
    // Without a column: the cells from column 1 on, comma-joined. With one:
    // that single cell becomes the whole text.
    void SetRow(long row, const std::wstring& text);
    void SetRow(long row, const std::wstring& text, long column);
    void SetRowCells(long row, const std::vector<std::wstring>& cellsFrom1);
    void ClearRows();
    void DeleteSelectedRows();
    std::wstring GetSelectedRows() const { return model_.GetSelectedRows(); }
    bool IsRowSelected(long row) const { return model_.IsRowSelected(row); }
    void SelectAllRows(long state);
    void EndEdit();
    bool Editing() const { return editRow_ >= 0; }
    std::wstring CellText(long row, long column) const { return model_.CellText(row, column); }
    long RowCount() const { return model_.RowCount(); }
    long GetCurrentRow() const { return model_.CurrentRow(); }
    const GridModel& Model() const { return model_; }

    std::function<void(int button, int shift, long x, long y)> GridClick;
    std::function<void(int button, int shift, long x, long y)> RowDblClick;
    std::function<void(long previousRow, long& row, long column)> RowChange;
    std::function<void(int16_t x, int16_t y, int16_t column, long row)> CellClick;

    // What the grid has done so far: scroll-bar layouts and paints. A refill,
    // however many rows it adds, costs one of each once its messages have run.
    long LayoutCount() const { return layouts_; }
    long PaintCount() const { return paints_; }

    // Geometry, client pixels (for tests and pop-ups).
    RECT CellRect(long row, long column) const;
    int HeaderHeight() const { return GridView::kHeaderHeight; }
    int RowHeight() const { return View().RowHeight(); }

protected:
    bool TabStop() const override { return true; }
    void OnCreate() override;
    void OnResize(int cx, int cy) override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;
    DWORD Style() const override { return Control::Style() | WS_VSCROLL | WS_HSCROLL; }

private:
    GridModel model_;
    // The scroll positions and the arithmetic of what shows where.
    mutable GridView view_{model_};
    HWND edit_ = nullptr;
    long editRow_ = -1, editCol_ = -1;
    bool focused_ = false;
    // The scroll bars as last set.
    GridView::Bar vert_{-1, 0, 0, false}, horz_{-1, 0, 0, false};
    bool layoutPending_ = false;
    long layouts_ = 0, paints_ = 0;
    // The view with the window's current client size and settings.
    GridView& View() const;
    // The scroll bars follow the rows and columns; done at once.
    void UpdateScroll();
    // The same, done once for everything added meanwhile: when the grid's
    // messages next run, or before anything that needs it.
    void ScheduleLayout();
    void FlushLayout();
    void BeginEdit(long row, long col);
    void CancelEdit();
    void MoveCurrent(long row, long col);
    void EnsureVisible(long row);
    static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

}  // namespace tavrin::controls
