/*
 * Turns the item store into what the control shows. From the sizes given to SetSize it works out
 * how many cells fit, and it keeps two scrollbar models whose callbacks move topPos_, the first
 * item drawn, or originX_. Mouse, key and wheel input become selection changes in the store and
 * drawing calls on ui_. Style 0 lays items row by row in cells and scrolls vertically, style 1
 * fills 22-pixel rows down 200-pixel columns and scrolls sideways, and style 2 shows 20-pixel rows
 * under column headers. Start must follow any size or content change, and Display repaints.
 */
#include "listview/core/ListModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/text/Trim.h"

namespace tavrin::listview {

namespace {

// Rounds toward minus infinity, unlike C++ division: -7 / 2 gives -4, not -3; a zero divisor gives
// 0.
int32_t FloorDiv(int64_t a, int64_t b) {
    if (b == 0) return 0;
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int32_t>(q);
}

// Rounds up when both operands have the same sign: 7 / 2 gives 4 and 8 / 2 gives 4.
int64_t CeilDiv(int64_t a, int64_t b) {
    if (b == 0) return 0;
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) == (b < 0))) ++q;
    return q;
}

// Divisors that a tiny window or an odd cell size can bring to 0 or below.
int32_t AtLeast1(int32_t v) { return v < 1 ? 1 : v; }

int32_t Whole(double v) { return static_cast<int32_t>(std::floor(v)); }

}  // namespace

ListModel::ListModel(ListUi& ui, std::wstring defaultTitle)
    : ui_(ui), store_(defaultTitle), titleText_(std::move(defaultTitle)) {
    bottom_.SetOrientation(1);
    bottom_.SetSmallChange(10);
    // onChange and onScroll of each bar share one handler, so either event moves the view the same
    // way.
    left_.onChange = left_.onScroll = [this] { OnLeftChange(); };
    bottom_.onChange = bottom_.onScroll = [this] { OnBottomChange(); };
    left_.onMouseDown = bottom_.onMouseDown = [this] { HandleScrollPressed(); };
}

// Only stores the sizes; the layout uses them at the next Start.
void ListModel::SetSize(int32_t sw, int32_t sh, int32_t wo, int32_t ho) {
    sw_ = sw;
    sh_ = sh;
    wo_ = wo;
    ho_ = ho;
}

// ---------------------------------------------------------------------------------
// Layout

void ListModel::ComputeCapacity() {
    const int32_t tip = tipVisible_ ? 20 : 0;
    const int32_t tipOr1 = tipVisible_ ? 20 : 1;
    // Details rows are 20 pixels high: with sh_ 300, a 22-pixel title, no tip and a bottom bar
    // size of 0, (300 - 22) / 20 gives 13 rows.
    detailRows_ = FloorDiv(sh_ - titleHeight_ - tip - BarSize(Bar::Bottom), 20);
    cellsPerRow_ = FloorDiv(sw_ - 2 - BarSize(Bar::Left), AtLeast1(cellW_));
    // The + 1 counts a partly shown row: with sh_ 300, a title of 22 and cellH_ 60, 277 / 60 gives
    // 4, so there are 5 rows.
    visibleRows_ = FloorDiv(sh_ - titleHeight_ - tipOr1, AtLeast1(cellH_)) + 1;
    rowsPerColumn_ = FloorDiv(sh_ - titleHeight_ - tipOr1 - BarSize(Bar::Bottom), 22);
    visibleColumns_ = FloorDiv(sw_ - 2, 200);
}

void ListModel::UpdateScrollbarVisibility() {
    ui_.SetScrollVisible(Bar::Left, false);
    ui_.SetScrollVisible(Bar::Bottom, false);
    const int64_t n = store_.GetItemCount();
    switch (viewStyle_) {
        // A bar shows only when the items outnumber what fits, for example 20 details rows against
        // room for 13.
        case 0: if (static_cast<int64_t>(visibleRows_) * cellsPerRow_ < n) ui_.SetScrollVisible(Bar::Left, true); break;
        case 1: if (static_cast<int64_t>(rowsPerColumn_) * visibleColumns_ < n) ui_.SetScrollVisible(Bar::Bottom, true); break;
        default: if (detailRows_ < n) ui_.SetScrollVisible(Bar::Left, true); break;
    }
    // A shown bar takes room from the items, so the capacities are computed again.
    ComputeCapacity();
}

void ListModel::LayoutScrollbars() {
    const int32_t t = titleVisible_ ? 22 : 1;
    const int32_t b = tipVisible_ ? 20 : 1;
    // Bar::Left is placed at the right edge, between the title and the tip line.
    ui_.PlaceScroll(Bar::Left, sw_ - kBarThickness - 1, t, kBarThickness, sh_ - t - b - BarSize(Bar::Bottom));
    ui_.PlaceScroll(Bar::Bottom, 1, sh_ - b - kBarThickness,
                    sw_ - 1 - (ui_.ScrollVisible(Bar::Left) ? kBarThickness : 2), kBarThickness);
    const int64_t n = store_.GetItemCount();
    auto rounded = [](double v) { return static_cast<int32_t>(std::clamp(RoundHalfEven(v), int64_t{INT32_MIN}, int64_t{INT32_MAX})); };
    if (viewStyle_ == 0 && ui_.ScrollVisible(Bar::Left)) {
        // Style 0's range is the rows needed, plus 2, minus the rows shown: 100 items at 6 per row
        // with 5 rows give 16.67 + 2 - 5 = 13.67, which rounds to 14.
        left_.SetMax(rounded(static_cast<double>(n) / AtLeast1(cellsPerRow_) + 2 - visibleRows_));
    } else if (viewStyle_ == 1 && ui_.ScrollVisible(Bar::Bottom)) {
        bottom_.SetMax(rounded(static_cast<double>(n) / AtLeast1(rowsPerColumn_) + 1 - visibleColumns_));
    }
    if (viewStyle_ == 2) {
        // Details allow n - detailRows_ + 3 as the top value: 20 items against 13 rows give 10.
        left_.SetMax(static_cast<int32_t>(std::min<int64_t>(n - detailRows_ + 3, INT32_MAX)));
        if (store_.TotalColumnWidth() > sw_ - 2) {
            ui_.SetScrollVisible(Bar::Bottom, true);
            // OnBottomChange turns a value v into originX_ = -v, so -10 shifts the columns 10
            // pixels right, and at the maximum the last column ends 10 pixels inside the right
            // edge.
            bottom_.SetMin(-10);
            bottom_.SetMax(store_.TotalColumnWidth() - sw_ + 10);
        }
    } else if (bottom_.Min() != 0) {
        // The details range starts at -10; in the other styles a value below 0 would
        // scroll to no item at all.
        bottom_.SetMin(0);
    }
    left_.SetLargeChange(left_.Max() < 10 ? 1 : 10);
    bottom_.SetLargeChange(bottom_.Max() < 10 ? 1 : 50);
}

void ListModel::Start() {
    ComputeCapacity();
    UpdateScrollbarVisibility();
    LayoutScrollbars();
    ResetHiddenBars();
}

void ListModel::ResetHiddenBars() {
    // A list scrolled while its bar showed would keep starting mid-list once a resize or a
    // delete hides the bar, and nothing could reach the items before it again.
    const Bar itemBar = viewStyle_ == 1 ? Bar::Bottom : Bar::Left;
    for (const Bar b : {Bar::Left, Bar::Bottom}) {
        if (ui_.ScrollVisible(b)) continue;
        Scroll(b).SetValue(0);
        // The item bar decides the first drawn item, so only its reset moves topPos_ back to the
        // first item.
        if (b == itemBar) topPos_ = FirstPosOrOne();
    }
}

// Position 1 stands for an empty list, as DeleteAll also sets.
int32_t ListModel::FirstPosOrOne() const { return store_.GetFirstPos() > 0 ? store_.GetFirstPos() : 1; }

void ListModel::UpdateToolbarState() {
    if (store_.GetItemCount() > 0) {
        // Edit and delete keep their state here; the selection code sets them.
        allowed_[kBtnList] = allowed_[kBtnNew] = allowed_[kBtnSearch] = true;
    } else {
        allowed_.fill(false);
        allowed_[kBtnNew] = true;
    }
    RecomputeActive();
}

void ListModel::RecomputeActive() {
    for (size_t i = 0; i < 5; ++i) active_[i] = enabled_[i] && allowed_[i];
}

void ListModel::ComputeToolbarAllowed() {
    // Select-all mode keeps the selection list empty, so it counts as a selection here.
    const bool a = !store_.Selection().empty() || store_.SelectAllMode();
    allowed_[kBtnEdit] = allowed_[kBtnDelete] = a;
    if (store_.GetItemCount() > 0 && store_.SelectAllMode()) allowed_[kBtnDelete] = true;
    active_[kBtnEdit] = enabled_[kBtnEdit] && allowed_[kBtnEdit];
    active_[kBtnDelete] = enabled_[kBtnDelete] && allowed_[kBtnDelete];
}

void ListModel::DrawToolbar() {
    if (!ToolbarShown()) return;
    ComputeToolbarAllowed();
    ui_.PaintToolbar();
}

void ListModel::Display() {
    UpdateToolbarState();
    if (ToolbarShown()) ComputeToolbarAllowed();
    ui_.Repaint();
}

void ListModel::SetHeader(const std::wstring& title, bool visible) {
    // CodePageBytes measures the title; past 20, the title keeps its first 20 wide characters.
    titleText_ = CodePageBytes(title, metrics_) > 20 ? title.substr(0, 20) : title;
    titleVisible_ = visible;
    // A hidden title still takes one pixel, which every layout formula subtracts through
    // titleHeight_.
    titleHeight_ = visible ? 22 : 1;
    Start();
    Display();
}

void ListModel::SetToolBar(int32_t index, bool value) {
    // An index outside 0 to 4 changes nothing but still refreshes the toolbar.
    if (index >= 0 && index <= 4) enabled_[static_cast<size_t>(index)] = value;
    UpdateToolbarState();
    DrawToolbar();
}

bool ListModel::GetFuncStyle(int32_t i) const {
    if (i < 0 || i > 4) return false;
    return allowed_[static_cast<size_t>(i)] && enabled_[static_cast<size_t>(i)];
}

void ListModel::ChangeStyle(int32_t style) {
    if (style < 0 || style > 2) return;
    viewStyle_ = style;
    left_.SetValue(0);
    bottom_.SetValue(0);
    // Value 0 means the first item in every style; a bar whose value was already 0
    // raised no Change, so the first drawn item is set here as well.
    topPos_ = FirstPosOrOne();
    if (!store_.Selection().empty()) {
        Start();  // the new style's ranges, so the selection can be centred in them
        GoToPos(store_.Selection().back());
    }
    Start();
    Display();
}

void ListModel::SetCellSize(int32_t cellW, int32_t cellH, int32_t icoW, int32_t icoH) {
    // A cell must leave more than 3 pixels beside the icon and more than 17 below it, where
    // EditItem puts its 20-pixel box at icoH_ + 6; a 64 × 64 cell with a 32 × 50 icon leaves 14
    // below and is refused.
    if (!(cellH > 15 && cellW > 15 && icoW > 7 && icoH > 7 && cellW - icoW > 3 && cellH - icoH > 17)) return;
    cellW_ = cellW;
    cellH_ = cellH;
    icoW_ = icoW;
    icoH_ = icoH;
    Start();
    Display();
}

void ListModel::SetBarBackHotHeight(int32_t h) {
    // Heights outside 1 to cellH_ are ignored.
    if (h > 0 && h <= cellH_) hotBarHeight_ = h;
}

void ListModel::SetTipVisible(bool v) {
    if (v == tipVisible_) return;
    tipVisible_ = v;
    Start();
    Display();
}

void ListModel::GoToPos(int32_t p) {
    if (!store_.IsValidPos(p)) return;
    const int64_t k = store_.PlaceOf(p);
    const int64_t n = store_.GetItemCount();
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    switch (viewStyle_) {
        case 0:
            // The bars move only when the list fills the view, and their value changes drive
            // topPos_ through the handlers set in the constructor.
            if (n >= static_cast<int64_t>(visibleRows_) * cellsPerRow_)
                left_.SetValue(clamp32(CeilDiv(k, AtLeast1(cellsPerRow_)) - visibleRows_ / 2));
            break;
        case 1:
            if (n >= static_cast<int64_t>(visibleColumns_) * rowsPerColumn_)
                bottom_.SetValue(clamp32(CeilDiv(k, AtLeast1(rowsPerColumn_)) - visibleColumns_ / 2 - 1));
            break;
        default:
            // With 13 details rows, place 50 gives a value of 44, so places 45 to 57 show and 50
            // is the sixth row.
            if (n >= detailRows_) left_.SetValue(clamp32(k - detailRows_ / 2));
            break;
    }
}

void ListModel::OnLeftChange() {
    const int64_t v = left_.Value();
    // Value v counts whole rows scrolled: with 6 cells per row, v = 3 starts at place 19.
    if (viewStyle_ == 0) topPos_ = store_.ItemAtPlace(v * AtLeast1(cellsPerRow_) + 1);
    else if (viewStyle_ == 2) topPos_ = store_.ItemAtPlace(v + 1);
    Display();
}

void ListModel::OnBottomChange() {
    const int64_t v = bottom_.Value();
    // In details the bottom bar scrolls by pixels; in style 1 it scrolls by whole columns.
    if (viewStyle_ == 2) originX_ = static_cast<int32_t>(-v);
    else topPos_ = store_.ItemAtPlace(v * AtLeast1(rowsPerColumn_) + 1);
    Display();
}

// ---------------------------------------------------------------------------------
// Cell arithmetic

int32_t ListModel::PlaceOfPos(int32_t p) const {
    // Both places come from the store's order index, so the result is the 1-based place counted
    // from the first drawn item, and -1 for items above it or not listed.
    const int32_t top = store_.PlaceOf(topPos_);
    const int32_t at = store_.PlaceOf(p);
    if (top < 1 || at < top) return -1;
    return at - top + 1;
}

int32_t ListModel::PosOfPlace(int64_t k) const {
    if (k <= 0) return -1;
    const int32_t top = store_.PlaceOf(topPos_);
    if (top < 1) return -1;
    // Places past the end of the list give -1.
    const int32_t p = store_.ItemAtPlace(top + k - 1);
    return p > 0 ? p : -1;
}

int32_t ListModel::RowOfPlace(int64_t k) const {
    switch (viewStyle_) {
        // With 6 cells per row, place 8 is row 2 and, in ColOfPlace, column 2; in style 1 with 5
        // rows per column, place 8 is row 3 of column 2.
        case 0: return static_cast<int32_t>(CeilDiv(k, AtLeast1(cellsPerRow_)));
        case 1: {
            const int32_t rpc = AtLeast1(rowsPerColumn_);
            const int32_t r = static_cast<int32_t>(k % rpc);
            return r == 0 ? rpc : r;
        }
        default: return static_cast<int32_t>(k);
    }
}

int32_t ListModel::ColOfPlace(int64_t k) const {
    switch (viewStyle_) {
        case 0: {
            const int32_t cpr = AtLeast1(cellsPerRow_);
            const int32_t c = static_cast<int32_t>(k % cpr);
            return c == 0 ? cpr : c;
        }
        case 1: return static_cast<int32_t>(CeilDiv(k, AtLeast1(rowsPerColumn_)));
        default: return 1;
    }
}

int64_t ListModel::PlaceOfCell(int32_t row, int32_t col) const {
    // Returns -1 when exactly one of row and col is negative.
    if (static_cast<int64_t>(row) * col < 0) return -1;
    switch (viewStyle_) {
        // Style 0 counts across rows, so row 2, column 3 at 6 per row is place 9; style 1 counts
        // down the columns.
        case 0: return static_cast<int64_t>(row - 1) * AtLeast1(cellsPerRow_) + col;
        case 1: return row + static_cast<int64_t>(col - 1) * AtLeast1(rowsPerColumn_);
        default: return row;
    }
}

int32_t ListModel::RowAtY(float y) const {
    switch (viewStyle_) {
        case 0: return Whole((y - titleHeight_) / AtLeast1(cellH_)) + 1;
        case 1: {
            const int32_t r = Whole((y - titleHeight_) / 22.0) + 1;
            // A point below the last full row of a column answers -1, so it hits no item of the
            // next column.
            return r > rowsPerColumn_ ? -1 : r;
        }
        // Details subtract the 20-pixel column header below the title; CellAtPoint subtracts 22
        // instead.
        default: return Whole((y - titleHeight_ - 20) / 20.0) + 1;
    }
}

int32_t ListModel::ColAtX(float x) const {
    switch (viewStyle_) {
        case 0:
            // Points to the right of the last cell answer -1, so a click in the margin hits
            // nothing.
            if (originX_ <= x && x <= originX_ + static_cast<double>(cellW_) * cellsPerRow_)
                return Whole((x - originX_) / AtLeast1(cellW_)) + 1;
            return -1;
        case 1: return Whole((x - originX_) / 200.0) + 1;
        default: return 1;
    }
}

Cell ListModel::CellAtPoint(float x, float y) const {
    switch (viewStyle_) {
        case 0: return {Whole((y - titleHeight_) / AtLeast1(cellH_)) + 1, Whole((x - originX_) / AtLeast1(cellW_)) + 1};
        case 1: return {Whole((y - titleHeight_) / 22.0) + 1, Whole((x - originX_) / 200.0) + 1};
        default: return {Whole((y - titleHeight_ - 22) / 20.0) + 1, 0};
    }
}

bool ListModel::CellShown(int32_t row, int32_t col) const {
    if (row < 1) return false;
    switch (viewStyle_) {
        case 0: return col >= 1 && row <= visibleRows_ && col <= cellsPerRow_;
        // Style 1 counts one partly shown column beyond visibleColumns_, as CellsToDraw does.
        case 1: return col >= 1 && row <= rowsPerColumn_ && col <= visibleColumns_ + 1;
        default: return row <= detailRows_;
    }
}

std::vector<CellRef> ListModel::CellsToDraw() const {
    std::vector<CellRef> out;
    if (store_.GetItemCount() == 0 || topPos_ < 1 || !store_.IsValidPos(topPos_)) return out;
    // The walk follows the store's next links from topPos_ and stops at the end of the chain, so a
    // short list fills only part of the view.
    int32_t p = topPos_;
    auto next = [&] { p = store_.Item(p).next; };
    switch (viewStyle_) {
        case 0:
            for (int32_t r = 0; r < visibleRows_ && p > 0; ++r)
                for (int32_t c = 0; c < cellsPerRow_ && p > 0; ++c) { out.push_back({p, r, c}); next(); }
            break;
        case 1:
            for (int32_t c = 0; c <= visibleColumns_ && p > 0; ++c)
                for (int32_t r = 0; r < rowsPerColumn_ && p > 0; ++r) { out.push_back({p, r, c}); next(); }
            break;
        default: {
            CellRef lastSelected{0, 0, 0};
            for (int32_t r = 0; r < detailRows_ && p > 0; ++r) {
                out.push_back({p, r, 0});
                if (store_.Item(p).selected) lastSelected = {p, r, 0};
                next();
            }
            // The last selected row in view is listed once more at the end, so it is drawn after
            // all the others.
            if (lastSelected.pos > 0) out.push_back(lastSelected);
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------
// Items and selection

void ListModel::DrawIfShown(int32_t p) {
    // Only items at or after the top and inside the shown cells are redrawn.
    const int32_t k = PlaceOfPos(p);
    if (k < 1) return;
    const int32_t row = RowOfPlace(k), col = ColOfPlace(k);
    if (CellShown(row, col)) ui_.DrawCell(p, row - 1, viewStyle_ == 2 ? 0 : col - 1);
}

void ListModel::ClearSelection() {
    allowed_[kBtnEdit] = allowed_[kBtnDelete] = false;
    std::vector<int32_t> was;
    // The store's selection is emptied before any cell is redrawn, and each old entry is unmarked
    // on its own.
    was.swap(store_.Selection());
    for (int32_t p : was) {
        store_.Mark(p, false);
        DrawIfShown(p);
    }
    // Select-all marks every item without listing it, so all marks are cleared and the whole list
    // is repainted.
    if (store_.SelectAllMode()) {
        store_.SetSelectAllMode(false);
        store_.MarkAll(false);
        Display();
    }
}

void ListModel::SelectOnly(int32_t p) {
    ClearSelection();
    store_.Selection().push_back(p);
    store_.Mark(p, true);
}

int16_t ListModel::SetItemData(int32_t p, bool refresh, const std::wstring& text, const std::wstring& pic0,
                               const std::wstring& pic1, int32_t nSelect) {
    const int16_t r = store_.SetItemData(p, text, pic0, pic1, nSelect);
    // A refused call (-1) repaints nothing.
    if (r == 0 && refresh) Display();
    return r;
}

Fault ListModel::DeleteItem(int32_t p) {
    bool removed = false;
    const Fault f = store_.DeleteItem(p, removed);
    if (f != Fault::None || !removed) return f;
    // A deleted top item would leave CellsToDraw with nothing to draw, and a stale editPos_ would
    // let EndItemEdit write into a record that was handed out again.
    if (p == topPos_) topPos_ = FirstPosOrOne();
    if (p == editPos_) editPos_ = -1;
    Start();
    Display();
    return Fault::None;
}

void ListModel::DeleteAll() {
    ClearSelection();
    ui_.ClearSurface();
    store_.DeleteAll();
    // 1 is what FirstPosOrOne gives for the empty list.
    topPos_ = 1;
    editPos_ = -1;
    Start();
    Display();
}

Fault ListModel::SetHotItem(int32_t& index, const std::wstring& key) {
    // With a key the range check is skipped: index is replaced by FindByKey's result, written back
    // to the caller, and it is 0 when no item matches.
    if (key.empty() && (index < 0 || index > store_.Capacity())) return Fault::Subscript;
    ClearSelection();
    if (!key.empty()) index = store_.FindByKey(key);
    store_.Mark(index, true);
    store_.Selection().push_back(index);
    DrawIfShown(index);
    return Fault::None;
}

// ---------------------------------------------------------------------------------
// In-place edit and find

void ListModel::EditItem() {
    // An open editor is committed first: opening it cleared the selection and the edit
    // button's permission, so the toggle would otherwise never be reached.
    if (ui_.BoxVisible(Box::Edit)) {
        EndItemEdit();
        return;
    }
    // In select-all mode the first item becomes the one edited.
    if (store_.SelectAllMode() && store_.GetFirstPos() > 0) store_.Selection().push_back(store_.GetFirstPos());
    active_[kBtnEdit] = enabled_[kBtnEdit] && allowed_[kBtnEdit];
    if (!active_[kBtnEdit] || store_.Selection().empty()) return;
    // The last selected item is edited; GoToPos first scrolls it toward the middle when the list
    // fills the view.
    const int32_t p = store_.Selection().back();
    GoToPos(p);
    editPos_ = p;
    const int32_t k = PlaceOfPos(p);
    const int32_t row = RowOfPlace(k), col = ColOfPlace(k);
    ClearSelection();
    switch (viewStyle_) {
        case 0:
            ui_.SetBoxText(Box::Edit, store_.FirstField(p));
            // The box sits under the icon, at icoH_ + 6 within the cell, and is one cell wide.
            ui_.ShowBox(Box::Edit, originX_ + cellW_ * (col - 1), titleHeight_ + cellH_ * (row - 1) + icoH_ + 6, cellW_, 20);
            break;
        case 1:
            ui_.SetBoxText(Box::Edit, store_.FirstField(p));
            ui_.ShowBox(Box::Edit, originX_ + 200 * (col - 1) + 18, titleHeight_ + 22 * (row - 1) + 2, 180, 20);
            break;
        default:
            ui_.SetBoxText(Box::Edit, store_.FirstField(p));
            ui_.ShowBox(Box::Edit, originX_ + 18, titleHeight_ + 20 * (row - 1) + 20, 190, 20);
            break;
    }
}

void ListModel::EndItemEdit() {
    ui_.HideBox(Box::Edit);
    const std::wstring s(text::Trim(ui_.BoxText(Box::Edit), text::kSpace));
    // An empty edit keeps the old text, and so does an item deleted while the box was open,
    // because DeleteItem resets editPos_.
    if (s.empty() || !store_.IsValidPos(editPos_)) return;
    const int32_t p = editPos_;
    store_.ReplaceFirstField(p, s);
    editPos_ = -1;
    store_.Selection().push_back(p);
    store_.Mark(p, true);
    DrawIfShown(p);
}

void ListModel::SearchDo() {
    if (!active_[kBtnSearch]) return;
    if (ui_.BoxVisible(Box::Find)) {
        ui_.HideBox(Box::Find);
        ui_.SetBoxText(Box::Find, L"");
    } else {
        // The find box sits 85 pixels from the right edge when the vertical bar shows and 70
        // otherwise, just under the title.
        ui_.ShowBox(Box::Find, ui_.ScrollVisible(Bar::Left) ? sw_ - 85 : sw_ - 70, 23, 65, 20);
    }
}

void ListModel::HandleFindEnter() {
    const int32_t p = store_.FindByName(ui_.BoxText(Box::Find));
    // Only an exact match of the first field selects; blank text gives -1 and no match gives 0,
    // and both are ignored.
    if (p <= 0) return;
    SelectOnly(p);
    GoToPos(p);
    DrawIfShown(p);
    ui_.DrawTip(p);
}

// ---------------------------------------------------------------------------------
// Pointer

void ListModel::HandleLeftDown(int16_t shift, float x, float y) {
    // While buttonPressed_ is 1, HandleMouseMove stops hover and splitter tracking until
    // HandleMouseUp sets it to 3.
    if (hotButton_ >= 0) buttonPressed_ = 1;
    EndItemEdit();
    if (hotButton_ >= 0 && hotButton_ <= 4 && active_[static_cast<size_t>(hotButton_)]) {
        // The pressed button is the rounded offset from the toolbar's left divided by 24 and
        // clamped to 0..4: an offset of 53 is button 2.
        const int32_t e = std::clamp(static_cast<int32_t>(RoundHalfEven(x - ToolbarLeft())) / 24, 0, 4);
        ui_.DrawButtonFrame(e, true);
    }
    // The item area lies between the title and the tip line, inside the one-pixel border and left
    // of the vertical bar.
    const bool inItems = y > titleHeight_ && y < sh_ - (tipVisible_ ? 20 : 0) - BarSize(Bar::Bottom) && x > 1 &&
                         x < sw_ - 1 - BarSize(Bar::Left);
    if (store_.GetItemCount() > 0 && topPos_ >= 1 && inItems) {
        marqueeStart_ = CellAtPoint(x, y);
        dragStart_ = {x, y};
        ui_.SetMarquee(true, dragStart_, dragStart_);
        // Shift value 2 keeps the current selection and adds to it; any other value clears it
        // first.
        if (shift != 2) ClearSelection();
        const int32_t row = RowAtY(y), col = ColAtX(x);
        // A point past the last item maps to a place beyond the list, so p is -1 and only the tip
        // is updated.
        const int32_t p = PosOfPlace(PlaceOfCell(row, col));
        if (p > 0) {
            allowed_[kBtnEdit] = allowed_[kBtnDelete] = true;
            store_.Selection().push_back(p);
            store_.Mark(p, true);
            if (row >= 1 && col >= 1) ui_.DrawCell(p, row - 1, viewStyle_ == 2 ? 0 : col - 1);
        }
        ui_.DrawTip(p);
    }
    DrawToolbar();
    ui_.DrawBorderLines();
}

void ListModel::HandleMouseMove(int16_t button, float x, float y) {
    lastMouseY_ = y;
    // A marquee starts only with button 1 held and the pointer more than 20 pixels from the press
    // on both axes.
    if (button == 1 && y < sh_ - 20 - BarSize(Bar::Bottom) && marqueeStart_.row > 0 &&
        std::fabs(x - dragStart_.x) > 20 && std::fabs(y - dragStart_.y) > 20) {
        marqueeEnd_ = CellAtPoint(x, y);
        ui_.SetMarquee(true, dragStart_, {x, y});
    }
    if (buttonPressed_ == 1) return;
    if (viewStyle_ == 2 && titleHeight_ < y && y < titleHeight_ + 22) {
        ui_.HideSplitter();
        // Column borders lie at originX_ + 4 plus the widths so far: with widths 150 and 110 and
        // originX_ 0 they are at 154 and 264, and x = 263 picks column 2 within ±2 pixels.
        double b = originX_ + 4;
        const auto& cols = store_.Columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            b += cols[i].width;
            if (b - 2 <= x && x <= b + 2) {
                ui_.ShowSplitter(static_cast<int32_t>(b), titleHeight_, sh_ - titleHeight_ - 20 - BarSize(Bar::Bottom));
                // resizeColumn_ is 1-based, as HandleSplitterRelease expects.
                resizeColumn_ = static_cast<int32_t>(i) + 1;
                return;
            }
        }
    }
    const int64_t r = RoundHalfEven(x - ToolbarLeft());
    // Toolbar hover needs y from 5 to 19 and a rounded offset from 1 to 114, so r / 24 stays
    // within 0..4.
    if (y > 4 && y < 20 && r > 0 && r < 115) {
        const int32_t i = static_cast<int32_t>(r / 24);
        if (i != hotButton_ && ToolbarShown()) {
            if (active_[static_cast<size_t>(i)]) ui_.DrawButtonFrame(i, false);
            if (hotButton_ >= 0 && active_[static_cast<size_t>(hotButton_)]) ui_.RestoreButton(hotButton_);
            hotButton_ = i;
        }
    } else if (hotButton_ >= 0) {
        if (active_[static_cast<size_t>(hotButton_)]) ui_.RestoreButton(hotButton_);
        hotButton_ = -1;
    }
}

void ListModel::HandleMouseUp(int16_t button, float x, float y) {
    buttonPressed_ = 3;
    if (button == 1 && ynTypeToolBar_ && hotButton_ >= 0 && hotButton_ <= 4 && active_[static_cast<size_t>(hotButton_)])
        ui_.FireToolBarUp(static_cast<int16_t>(hotButton_), x, y);
    ui_.SetMarquee(false, {}, {});
    // Uses the same 20-pixel rule as the drag in HandleMouseMove, so a plain click never selects
    // by marquee.
    if (std::fabs(x - dragStart_.x) > 20 && marqueeStart_.row > 0 && std::fabs(y - dragStart_.y) > 20) SelectMarquee();
    marqueeStart_ = marqueeEnd_ = Cell{};
}

void ListModel::SelectMarquee() {
    Cell s = marqueeStart_, e = marqueeEnd_;
    if (viewStyle_ == 0) {
        const int32_t cpr = AtLeast1(cellsPerRow_);
        // A drag past the grid's edge is clamped to the last column in style 0, or to the last row
        // in style 1, so the far corner still maps to cells.
        s.col = std::clamp(s.col, 1, cpr);
        e.col = std::clamp(e.col, 1, cpr);
    } else if (viewStyle_ == 1) {
        const int32_t rpc = AtLeast1(rowsPerColumn_);
        s.row = std::clamp(s.row, 1, rpc);
        e.row = std::clamp(e.row, 1, rpc);
    }
    ClearSelection();
    // Rows above the first start at 1; cells past the end of the list give no position and are
    // skipped.
    const int32_t r0 = std::max(std::min(s.row, e.row), 1);
    const int32_t r1 = std::max(s.row, e.row);
    for (int32_t row = r0; row <= r1; ++row) {
        for (int32_t col = std::min(s.col, e.col); col <= std::max(s.col, e.col); ++col) {
            const int32_t p = PosOfPlace(PlaceOfCell(row, col));
            if (!store_.IsValidPos(p)) continue;
            store_.Mark(p, true);
            // Details rows are drawn even where CellShown would reject them, always at column 0.
            if (CellShown(row, col) || viewStyle_ == 2) ui_.DrawCell(p, row - 1, std::max(col - 1, 0));
            store_.Selection().push_back(p);
        }
    }
    ui_.DrawTip(store_.Selection().empty() ? 0 : store_.Selection().back());
    ui_.DrawBorderLines();
    if (!store_.Selection().empty()) {
        allowed_[kBtnEdit] = allowed_[kBtnDelete] = true;
        DrawToolbar();
    }
}

void ListModel::HandleSplitterRelease(double left) {
    const auto& cols = store_.Columns();
    if (resizeColumn_ < 1 || static_cast<size_t>(resizeColumn_) > cols.size()) {
        ui_.HideSplitter();
        return;
    }
    double before = 0;
    for (int32_t i = 0; i + 1 < resizeColumn_; ++i) before += cols[static_cast<size_t>(i)].width;
    // The new width is the released x less the same originX_ + 4 start as in HandleMouseMove and
    // the columns before it: left 300 after a 150 column gives 146.
    store_.ResizeColumn(static_cast<size_t>(resizeColumn_ - 1), left - originX_ - 4 - before);
    // The total width changed, so the horizontal range is laid out again.
    LayoutScrollbars();
    Display();
    ui_.HideSplitter();
}

// ---------------------------------------------------------------------------------
// Keys and wheel

int32_t ListModel::Walk(int32_t from, int32_t steps, bool forward) const {
    int32_t p = from;
    for (int32_t i = 0; i < steps; ++i) {
        p = forward ? store_.Item(p).next : store_.Item(p).prev;
        // Running off either end of the chain answers 0.
        if (p < 1) return 0;
    }
    return p;
}

bool ListModel::MoveSelection(int32_t key) {
    // Codes 37 to 40 are the arrow keys; in details, left and right scroll the columns by 10
    // pixels.
    if (viewStyle_ == 2 && (key == 37 || key == 39)) {
        if (ui_.ScrollVisible(Bar::Bottom)) bottom_.SetValue(bottom_.Value() + (key == 37 ? -10 : 10));
        return true;
    }
    if (store_.Selection().empty()) return false;
    const int32_t last = store_.Selection().back();
    if (!store_.IsValidPos(last)) return false;
    const bool back = key == 37 || key == 38;
    int32_t steps = 1;
    // In style 0 up and down jump a whole row of cells; in style 1 left and right jump a whole
    // column.
    if (viewStyle_ == 0 && (key == 38 || key == 40)) steps = AtLeast1(cellsPerRow_);
    if (viewStyle_ == 1 && (key == 37 || key == 39)) steps = AtLeast1(rowsPerColumn_);
    const int32_t p = Walk(last, steps, !back);
    if (p < 1) return false;
    SelectOnly(p);
    const int32_t k = PlaceOfPos(p);
    const int32_t row = RowOfPlace(k), col = ColOfPlace(k);
    ScrollbarModel* bar = nullptr;
    int32_t delta = 0;
    switch (viewStyle_) {
        case 0:
            if (key == 37 && (row < 1 || col < 1)) { bar = &left_; delta = -1; }
            if (key == 38 && row < 1) { bar = &left_; delta = -1; }
            // Moving onto the last shown row scrolls by one row instead of drawing the cell; rows
            // before the top have no place, so they scroll back.
            if ((key == 39 || key == 40) && row == visibleRows_) { bar = &left_; delta = 1; }
            break;
        case 1:
            if ((key == 37 || key == 38) && col < 1) { bar = &bottom_; delta = -1; }
            if (key == 39 && col == visibleColumns_ + 1) { bar = &bottom_; delta = 1; }
            if (key == 40 && col > visibleColumns_ + 1) { bar = &bottom_; delta = 1; }
            break;
        default:
            if (key == 38 && row < 1) { bar = &left_; delta = -1; }
            if (key == 40 && row > detailRows_) { bar = &left_; delta = 1; }
            break;
    }
    // The bar's change handler repaints, so only the case without scrolling draws the cell itself.
    if (bar) bar->SetValue(bar->Value() + delta);
    else if (k >= 1 && CellShown(row, col)) ui_.DrawCell(p, row - 1, viewStyle_ == 2 ? 0 : col - 1);
    return true;
}

bool ListModel::HandleKeyDown(int16_t keyCode, int16_t shift) {
    auto page = [&](int sign) {
        switch (viewStyle_) {
            case 0:
                // Style 0 and details keep one row of the previous view when paging: 13 details
                // rows page by 12.
                if (ui_.ScrollVisible(Bar::Left)) left_.SetValue(left_.Value() + sign * (visibleRows_ - 1));
                break;
            case 1:
                if (ui_.ScrollVisible(Bar::Bottom)) bottom_.SetValue(bottom_.Value() + sign * (visibleColumns_ + 1));
                break;
            default:
                if (ui_.ScrollVisible(Bar::Left)) left_.SetValue(left_.Value() + sign * (detailRows_ - 1));
                break;
        }
    };
    switch (keyCode) {
        // 33 and 34 are Page Up and Page Down, and 35 and 36 are End and Home, which move every
        // shown bar to its maximum or to 0.
        case 33: page(-1); break;
        case 34: page(1); break;
        case 35:
        case 36:
            ClearSelection();
            for (Bar b : {Bar::Left, Bar::Bottom}) {
                if (ui_.ScrollVisible(b)) Scroll(b).SetValue(keyCode == 35 ? Scroll(b).Max() : 0);
            }
            break;
        case 37: case 38: case 39: case 40:
            MoveSelection(keyCode);
            break;
        case 46:
            // Delete, code 46, acts like releasing toolbar button 3, but only while the delete
            // button is active.
            if (active_[kBtnDelete]) ui_.FireToolBarUp(3, 0, 0);
            break;
        case 65:
            if (shift != 2) break;
            // Code 65 with shift value 2 turns select-all mode on once; pressed again, it answers
            // false.
            if (store_.SelectAllMode()) return false;
            store_.Selection().clear();
            store_.SetSelectAllMode(true);
            store_.MarkAll(true);
            if (store_.GetItemCount() > 0) allowed_[kBtnEdit] = true;
            Display();
            break;
        default:
            break;
    }
    return true;
}

void ListModel::HandleWheel(int32_t wParamLow) {
    // Values below 1 raise the bar's value by one step and others lower it; details move three
    // rows at a time.
    const int sign = wParamLow < 1 ? 1 : -1;
    switch (viewStyle_) {
        case 0: if (ui_.ScrollVisible(Bar::Left)) left_.SetValue(left_.Value() + sign); break;
        case 1: if (ui_.ScrollVisible(Bar::Bottom)) bottom_.SetValue(bottom_.Value() + sign); break;
        default: if (ui_.ScrollVisible(Bar::Left)) left_.SetValue(left_.Value() + 3 * sign); break;
    }
}

}  // namespace tavrin::listview
