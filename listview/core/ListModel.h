#pragma once
// The list view without its window: item store, layout arithmetic, selection and the
// decisions of pointer, keys, wheel, find box and in-place editor. Portable: no
// Windows headers. Whatever must be drawn or shown goes through ListUi.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "listview/core/ItemStore.h"
#include "listview/core/ScrollbarModel.h"
#include "listview/core/TextFit.h"

namespace tavrin::listview {

enum class Bar { Left, Bottom };      // LeftScroll (vertical), BottomScroll (horizontal)
enum class Box { Find, Edit };        // the find box and the in-place editor

struct Cell {
    int32_t row = 0, col = 0;
    bool operator==(const Cell&) const = default;
};
struct PointF {
    float x = 0, y = 0;
};
// One item cell to draw: view row and column from 0 at the top-left drawn cell.
struct CellRef {
    int32_t pos = 0, row0 = 0, col0 = 0;
    bool operator==(const CellRef&) const = default;
};

enum ToolButton { kBtnList = 0, kBtnNew = 1, kBtnEdit = 2, kBtnDelete = 3, kBtnSearch = 4 };

class ListUi {
public:
    virtual ~ListUi() = default;
    virtual void Repaint() = 0;                                     // the whole control
    virtual void DrawCell(int32_t pos, int32_t row0, int32_t col0) = 0;  // by the item's mark
    virtual void DrawTip(int32_t pos) = 0;                          // status bar, empty for pos <= 0
    virtual void PaintToolbar() = 0;                                // the five buttons
    virtual void DrawButtonFrame(int button, bool pressed) = 0;
    virtual void RestoreButton(int button) = 0;
    virtual void DrawBorderLines() = 0;
    virtual void ClearSurface() = 0;
    virtual bool ScrollVisible(Bar b) const = 0;
    virtual void SetScrollVisible(Bar b, bool v) = 0;
    virtual void PlaceScroll(Bar b, int32_t l, int32_t t, int32_t w, int32_t h) = 0;
    virtual void SetMarquee(bool visible, PointF from, PointF to) = 0;
    virtual bool BoxVisible(Box b) const = 0;
    virtual void ShowBox(Box b, int32_t l, int32_t t, int32_t w, int32_t h) = 0;  // shown and focused
    virtual void HideBox(Box b) = 0;
    virtual std::wstring BoxText(Box b) const = 0;
    virtual void SetBoxText(Box b, const std::wstring& s) = 0;
    virtual void ShowSplitter(int32_t x, int32_t top, int32_t h) = 0;
    virtual void HideSplitter() = 0;
    virtual void FireToolBarUp(int16_t index, float x, float y) = 0;
};

class ListModel {
public:
    static constexpr int32_t kBarThickness = 17;

    explicit ListModel(ListUi& ui, std::wstring defaultTitle = L"TavrinListView");
    ListModel(const ListModel&) = delete;
    ListModel& operator=(const ListModel&) = delete;

    ItemStore& Store() { return store_; }
    const ItemStore& Store() const { return store_; }
    ScrollbarModel& Scroll(Bar b) { return b == Bar::Left ? left_ : bottom_; }
    TextMetrics& Metrics() { return metrics_; }
    const TextMetrics& Metrics() const { return metrics_; }

    // --- size --------------------------------------------------------------------
    // Client size, and the control's outer size (equal without a border).
    void SetSize(int32_t sw, int32_t sh, int32_t wo, int32_t ho);
    int32_t SW() const { return sw_; }
    int32_t SH() const { return sh_; }
    int32_t Wo() const { return wo_; }
    int32_t Ho() const { return ho_; }

    // --- public members -----------------------------------------------------------
    void Display();
    void Start();
    void SetHeader(const std::wstring& title, bool visible);
    void SetToolBar(int32_t index, bool value);
    bool GetFuncStyle(int32_t i) const;
    void ChangeStyle(int32_t style);
    void SetCellSize(int32_t cellW, int32_t cellH, int32_t icoW, int32_t icoH);
    void SetBarBackHotHeight(int32_t h);
    void SetTipVisible(bool v);
    void GoToPos(int32_t p);
    int16_t SetItemData(int32_t p, bool refresh, const std::wstring& text, const std::wstring& pic0,
                        const std::wstring& pic1, int32_t nSelect);
    Fault DeleteItem(int32_t p);
    void DeleteAll();
    void ClearSelection();
    Fault SetHotItem(int32_t& index, const std::wstring& key);
    int32_t ImageCount() const { return imageCount_; }
    void SetImageCount(int32_t n) { imageCount_ = n; }
    void EditItem();      // EditItemA: begin, or commit when open
    void EndItemEdit();
    void SearchDo();

    // --- input ---------------------------------------------------------------------
    // Mouse buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
    void HandleLeftDown(int16_t shift, float x, float y);
    void HandleMouseMove(int16_t button, float x, float y);
    void HandleMouseUp(int16_t button, float x, float y);
    // True when the host's KeyDown event is to be raised.
    bool HandleKeyDown(int16_t keyCode, int16_t shift);
    void HandleWheel(int32_t wParamLow);
    void HandleFindEnter();
    void HandleScrollPressed() { EndItemEdit(); }
    void HandleSplitterRelease(double left);
    int32_t ClickId() const { return store_.LastSelected(); }
    bool DblClickApplies() const { return titleHeight_ < lastMouseY_ && lastMouseY_ < sh_ - 20; }

    // --- layout read-outs -------------------------------------------------------------
    int32_t ViewStyle() const { return viewStyle_; }
    int32_t OriginX() const { return originX_; }
    int32_t TitleHeight() const { return titleHeight_; }
    const std::wstring& TitleText() const { return titleText_; }
    bool TitleVisible() const { return titleVisible_; }
    bool TipVisible() const { return tipVisible_; }
    bool ToolbarShown() const { return ynTypeToolBar_ && titleVisible_; }
    bool TypeToolBar() const { return ynTypeToolBar_; }
    void SetTypeToolBar(bool v) { ynTypeToolBar_ = v; }
    int32_t CellW() const { return cellW_; }
    int32_t CellH() const { return cellH_; }
    int32_t IcoW() const { return icoW_; }
    int32_t IcoH() const { return icoH_; }
    int32_t HotBarHeight() const { return hotBarHeight_; }
    int32_t CellsPerRow() const { return cellsPerRow_; }
    int32_t VisibleRows() const { return visibleRows_; }
    int32_t RowsPerColumn() const { return rowsPerColumn_; }
    int32_t VisibleColumns() const { return visibleColumns_; }
    int32_t DetailRows() const { return detailRows_; }
    int32_t TopPos() const { return topPos_; }
    bool ButtonEnabled(int i) const { return enabled_[static_cast<size_t>(i)]; }
    bool ButtonAllowed(int i) const { return allowed_[static_cast<size_t>(i)]; }
    bool ButtonActive(int i) const { return active_[static_cast<size_t>(i)]; }
    int32_t HotButton() const { return hotButton_; }
    int32_t ButtonPressed() const { return buttonPressed_; }
    Cell MarqueeStart() const { return marqueeStart_; }
    Cell MarqueeEnd() const { return marqueeEnd_; }
    int32_t EditPos() const { return editPos_; }
    int32_t ResizeColumnIndex() const { return resizeColumn_; }
    float LastMouseY() const { return lastMouseY_; }

    // --- cell arithmetic (places counted from TopPos, 1-based) ------------------------
    int32_t PlaceOfPos(int32_t p) const;
    int32_t PosOfPlace(int64_t k) const;
    int32_t RowOfPlace(int64_t k) const;
    int32_t ColOfPlace(int64_t k) const;
    int64_t PlaceOfCell(int32_t row, int32_t col) const;
    int32_t RowAtY(float y) const;
    int32_t ColAtX(float x) const;
    Cell CellAtPoint(float x, float y) const;
    // The items the current style draws, in drawing order (details: the last selected
    // item met is repeated at the end).
    std::vector<CellRef> CellsToDraw() const;
    // Whether a view cell (1-based) lies among the drawn cells.
    bool CellShown(int32_t row, int32_t col) const;
    // The toolbar's button origin.
    int32_t ToolbarLeft() const { return wo_ - 120; }

private:
    void ComputeCapacity();
    void UpdateScrollbarVisibility();
    void LayoutScrollbars();
    void ResetHiddenBars();
    int32_t FirstPosOrOne() const;
    void UpdateToolbarState();
    void ComputeToolbarAllowed();
    void DrawToolbar();
    void RecomputeActive();
    void DrawIfShown(int32_t p);
    void SelectOnly(int32_t p);
    void SelectMarquee();
    void OnLeftChange();
    void OnBottomChange();
    int32_t BarSize(Bar b) const { return ui_.ScrollVisible(b) ? kBarThickness : 0; }
    int32_t Walk(int32_t from, int32_t steps, bool forward) const;
    bool MoveSelection(int32_t key);

    ListUi& ui_;
    ItemStore store_;
    ScrollbarModel left_, bottom_;
    TextMetrics metrics_;

    int32_t sw_ = 100, sh_ = 100, wo_ = 100, ho_ = 100;
    int32_t viewStyle_ = 0;
    int32_t originX_ = 10;
    int32_t titleHeight_ = 22;
    std::wstring titleText_;
    bool titleVisible_ = true;
    bool tipVisible_ = true;
    int32_t cellW_ = 68, cellH_ = 68, icoW_ = 32, icoH_ = 32;
    int32_t hotBarHeight_ = 37;
    int32_t cellsPerRow_ = 1, visibleRows_ = 1, rowsPerColumn_ = 1, visibleColumns_ = 0, detailRows_ = 0;
    int32_t topPos_ = 1;
    std::array<bool, 5> enabled_{}, allowed_{}, active_{};
    int32_t hotButton_ = -1;
    bool ynTypeToolBar_ = true;
    int32_t buttonPressed_ = 3;
    Cell marqueeStart_, marqueeEnd_;
    PointF dragStart_;
    float lastMouseY_ = 1000;
    int32_t editPos_ = -1;
    int32_t resizeColumn_ = 0;
    int32_t imageCount_ = 1;
};

}  // namespace tavrin::listview
