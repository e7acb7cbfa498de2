/*
 * Implements a grid list page driven entirely by a ListPageDef. The constructor checks the column
 * lists, Design builds the grid and the toolbar items listed in def_.tools, and Form_Load fills
 * the grid from the table. Toolbar buttons route through Run to the add, delete, search, query,
 * export and calendar handlers. Every bulk read goes through FillGrid, which reads the whole
 * result before it replaces the grid's rows. After an editor closes, the page reads the edited or
 * added row back from the table. A delete runs in one transaction, and an export first fetches the
 * stored numbers behind the selected rows.
 */
#include "pages/ListPage.h"

#include <algorithm>
#include <stdexcept>

#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/Dates.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "core/SqlBind.h"
#include "core/Transaction.h"
#include "dialogs/query/AskSqlFrm.h"
#include "pages/Messages.h"

namespace tavrin::pages {

using namespace tavrin::controls;
using core::FormSlots;
using core::Module;

void ShowNotice(const std::wstring& text, int16_t icon) {
    core::ShowMsgBox(text, kMessageTitle, 300, 130, 0, nullptr, icon, 0.4f);
}

// True only when the message box returns 1, which the page takes as OK.
bool AskOkCancel(const std::wstring& text) {
    return core::ShowMsgBox(text, kMessageTitle, 300, 130, 1, nullptr, IconQuestion, 0.4f) == 1;
}

// Converts a pixel count to twips with the screen's factor, so the resize margins stay a fixed
// number of pixels.
double PixelsX(int n) { return static_cast<double>(n) * controls::TwipsPerPixelX(); }
double PixelsY(int n) { return static_cast<double>(n) * controls::TwipsPerPixelY(); }

// Lays out the toolbar in twips: four fixed buttons, then, with dateRange, two date boxes with
// calendar buttons, then the select-all check, the search label, the search box and two buttons.
// With dateRange that tail shifts right by 3420 twips, so the check moves from x 3120 to 6540.
std::vector<ToolItem> FrameToolbar(const std::wstring& searchLabel, bool dateRange) {
    std::vector<ToolItem> t = {
        {L"TavrinButton1", ToolKind::Button, L"增加", 120, 120, 735, 315, PageOp::Add},
        {L"TavrinButton2", ToolKind::Button, L"删除", 840, 120, 735, 315, PageOp::Delete},
        {L"TavrinButton4", ToolKind::Button, L"打印", 1560, 120, 735, 315, PageOp::None},
        {L"TavrinButton5", ToolKind::Button, L"导出", 2280, 120, 735, 315, PageOp::Export},
    };
    double x = 3120;
    if (dateRange) {
        t.push_back({L"StartDate", ToolKind::DateBox, L"", x, 120, 1335, 300});
        t.push_back({L"btnStart", ToolKind::Button, L"", x + 1320, 120, 255, 300, PageOp::StartCalendar, L"calendar.png"});
        t.push_back({L"Label1", ToolKind::Label, L"-", x + 1620, 180, 90, 180});
        t.push_back({L"EndDate", ToolKind::DateBox, L"", x + 1740, 120, 1335, 300});
        t.push_back({L"BtnEnd", ToolKind::Button, L"", x + 3060, 120, 255, 300, PageOp::EndCalendar, L"calendar.png"});
        x += 3420;
    }
    t.push_back({L"TavrinCheck1", ToolKind::Check, L"全选", x, 180, 955, 255, PageOp::CheckAll});
    t.push_back({L"Label2", ToolKind::Label, searchLabel, x + 960, 180, 450, 180});
    t.push_back({L"AskTxt", ToolKind::SearchBox, L"", x + 1440, 120, 975, 300});
    t.push_back({L"TavrinButton3", ToolKind::Button, L"查询", x + 2400, 120, 495, 300, PageOp::Search});
    t.push_back({L"TavrinButton6", ToolKind::Button, L"", x + 2880, 120, 255, 300, PageOp::Query, L"arrowdown.png"});
    return t;
}

// The Form base is built from def.formName before def_ takes def by move, since bases are
// initialised before members; def is still whole at that point.
ListPage::ListPage(ListPageDef def) : Form(def.formName), def_(std::move(def)) {
    // The grid's columns are parallel lists in the definition: a page whose lists
    // disagree would show cells under the wrong captions, so it is never built.
    const std::wstring problem =
        ColumnListsProblem(def_.columnCount, def_.captions, def_.widths, def_.aligns, def_.cells.size(), def_.idColumn);
    if (!problem.empty()) throw std::invalid_argument(win::ToUtf8(def_.formName + L": " + problem));
    SetDesignSize(def_.designWidth, def_.designHeight);
    showInTaskbar = false;
    centerOnScreen = false;
    resizable = true;
}

// Pointers to the optional controls start null; later code tests them to learn which tools this
// page actually has.
void ListPage::Design() {
    TavrinFrame1 = nullptr;
    TavrinCheck1 = nullptr;
    AskTxt = StartDate = EndDate = nullptr;
    TavrinCalendar1 = nullptr;
    CurrentRow = 0;

    // The grid fills the form above a toolbar area frameHeight twips high.
    TavrinListA1 = &Add<TavrinListA>(L"TavrinListA1", 0, 0, Width(), Height() - def_.frameHeight);
    TavrinListA1->itemheight = 16;
    TavrinListA1->RowDblClick = [this](int, int, long, long) { EditRecord_DblClick(); };
    // RowChange keeps CurrentRow up to date for the double-click handler, which ignores its own
    // arguments.
    TavrinListA1->RowChange = [this](long, long& row, long) { CurrentRow = row; };

    Control* holder = nullptr;
    // With a framed toolbar the tools are children of the frame and their places are relative to
    // it; otherwise they are added with no holder.
    if (def_.framedToolbar) {
        TavrinFrame1 = &Add<TavrinFrame>(L"TavrinFrame1", 0, Height() - def_.frameHeight, Width(), def_.frameHeight);
        holder = TavrinFrame1;
    }
    for (const ToolItem& item : def_.tools) {
        switch (item.kind) {
            case ToolKind::Button: {
                auto& b = Add<TavrinButton>(item.name, item.left, item.top, item.width, item.height, holder);
                if (!item.caption.empty()) b.Caption(item.caption);
                if (!item.picture.empty()) b.Picture(item.picture);
                // op is copied into the lambda so that each button keeps its own operation.
                PageOp op = item.op;
                b.Click = [this, op] { Run(op); };
                break;
            }
            case ToolKind::Check: {
                TavrinCheck1 = &Add<TavrinCheck>(item.name, item.left, item.top, item.width, item.height, holder);
                TavrinCheck1->Caption(item.caption);
                TavrinCheck1->Click = [this] { CheckAll_Click(); };
                break;
            }
            case ToolKind::Label:
                Add<Label>(item.name, item.left, item.top, item.width, item.height, holder).Caption(item.caption);
                break;
            case ToolKind::SearchBox: {
                AskTxt = &Add<TavrinText>(item.name, item.left, item.top, item.width, item.height, holder);
                AskTxt->srulea = L"*";
                AskTxt->ApplySettings();
                break;
            }
            case ToolKind::DateBox: {
                auto& box = Add<TavrinText>(item.name, item.left, item.top, item.width, item.height, holder);
                // A date is typed as the editors read it: "2026/1/1", "2026-3-31" or
                // "20260331". A layout of fixed places would take the digit after a
                // one-digit month into the month ("2026/1/1" would read "2026-11").
                box.srulea = L"n-/";
                box.textmaxcount = 11;
                box.tipicokey = L"Date0";
                box.ApplySettings();
                (item.name == L"StartDate" ? StartDate : EndDate) = &box;
                break;
            }
        }
    }
    // The calendar is made only when the page has a start date box; Form_Load and ShowCalendarFor
    // test TavrinCalendar1 to find out.
    if (StartDate) {
        TavrinCalendar1 = &calendar_.Add(*this);
    }
}

void ListPage::Run(PageOp op) {
    switch (op) {
        case PageOp::Add: AddRecord_Click(); break;
        case PageOp::Delete: DeleteRecords_Click(); break;
        case PageOp::Search: SearchRecords_Click(); break;
        case PageOp::Export: ExportRecords_Click(); break;
        case PageOp::Query: QueryRecords_Click(); break;
        case PageOp::CheckAll: CheckAll_Click(); break;
        case PageOp::StartCalendar: ShowCalendarFor(StartDate); break;
        case PageOp::EndCalendar: ShowCalendarFor(EndDate); break;
        case PageOp::None: break;  // the print button has no work
    }
}

// Columns are set before the rows are loaded. The calendar is attached here because it needs the
// form's DC and window handle.
void ListPage::Form_Load() {
    TavrinListA1->SetColumns(def_.columnCount, def_.captions, def_.widths, def_.aligns);
    TavrinListA1->ShowGrid();
    LoadAllRecords();
    if (TavrinCalendar1) calendar_.Attach(*this);
    if (TavrinCheck1) {
        TavrinCheck1->SkinPath(core::AppFolder() + L"\\skin\\checkbox\\");
        TavrinCheck1->LoadSkin();
    }
}

void ListPage::Form_Resize() {
    // Nothing is arranged while the form is minimised.
    if (Minimized()) return;
    // Framed: the list is sized from the frame's height, then the frame is pinned 3 pixels above
    // the bottom edge. Unframed: the tools move first, then the list.
    if (def_.framedToolbar) {
        ArrangeList();
        TavrinFrame1->Top(Height() - TavrinFrame1->Height() - PixelsY(3));
        TavrinFrame1->Width(Width() - PixelsX(2));
    } else {
        ArrangeToolbar();
        ArrangeList();
    }
}

void ListPage::ArrangeList() {
    // The space kept under the list is the frame plus 5 pixels, or frameHeight plus 100 twips
    // without a frame. The list's height is clamped at zero, so a tiny window gives no negative
    // size.
    double below = def_.framedToolbar ? TavrinFrame1->Height() + PixelsY(5) : def_.frameHeight + 100;
    TavrinListA1->Move(0, 0, Width(), std::max(0.0, Height() - below));
    TavrinListA1->ShowGrid();
    TavrinListA1->ReLayout();
}

// Puts every tool on one row 50 twips above the bottom edge, using TavrinButton1's height when
// that tool exists. Checks sit 30 twips lower. For example, a form 6000 twips high with a 315-twip
// button puts the tools at top 5635.
void ListPage::ArrangeToolbar() {
    double height = def_.frameHeight;
    for (const ToolItem& item : def_.tools)
        if (item.name == L"TavrinButton1") height = item.height;
    const double top = Height() - height - 50;
    for (const ToolItem& item : def_.tools)
        if (Control* c = Controls(item.name)) c->Top(top + (item.kind == ToolKind::Check ? 30 : 0));
}

void ListPage::Status(const std::wstring& text) const { core::SetStatusText(Module().StatusPanelInfo, text); }

namespace {

// Only while loading the grid may a cell read its loadField; searches and single-row reads always
// use field.
const std::wstring& FieldOf(const CellSource& c, bool loading) {
    return loading && !c.loadField.empty() ? c.loadField : c.field;
}

// A cell's format callback, when set, turns the stored value into the shown text.
std::wstring CellText(const CellSource& c, const db::Var& v) { return c.format ? c.format(v) : v.Text(); }

// Rows handed over by one call of the data library when a page fills its grid.
constexpr long kRowsPerRead = 2000;

}  // namespace

// Reads one record by name, cell by cell, in def_.cells order, with no leading empty cell;
// AddRecord_Click inserts that cell itself.
std::vector<std::wstring> ListPage::RowCells(IDataRecordset* rs, bool loading) const {
    std::vector<std::wstring> cells;
    cells.reserve(def_.cells.size());
    for (const CellSource& c : def_.cells) cells.push_back(CellText(c, db::Get(rs, FieldOf(c, loading))));
    return cells;
}

HRESULT ListPage::ReadRows(IDataRecordset* rs, bool loading, std::vector<std::vector<std::wstring>>& rows) const {
    // Whole slices of rows in one call each: at tens of thousands of rows a
    // call per cell would cost more than the statement itself. A column the
    // table lacks shows empty cells, as a read by name gives them.
    const size_t width = def_.cells.size();
    // at[c] is cell c's place within one handed-over row, or -1 when the table lacks its column.
    // Cells reading a, a missing column, and b give names "a,b" and at {0, -1, 1}.
    std::vector<long> at(width, -1);  // where each cell sits in a handed-over row
    std::wstring names;
    long present = 0;
    for (size_t c = 0; c < width; ++c) {
        const std::wstring& field = FieldOf(def_.cells[c], loading);
        if (!db::HasColumn(rs, field)) continue;
        names += (present ? L"," : L"") + field;
        at[c] = present++;
    }
    const db::Var none;
    auto addRow = [&](const db::Var* values) {
        std::vector<std::wstring> cells;
        cells.reserve(width + 1);
        // Grid cell 0 is left empty; the data cells follow from index 1, matching def_.cells[cell
        // - 1] elsewhere.
        cells.emplace_back();
        for (size_t c = 0; c < width; ++c) cells.push_back(CellText(def_.cells[c], at[c] < 0 ? none : values[at[c]]));
        rows.push_back(std::move(cells));
    };
    // With no present column there is nothing to fetch, so records are stepped through one by one
    // and each row is built from the empty value.
    if (!present) {
        for (; !db::Eof(rs); db::Next(rs)) addRow(nullptr);
        return S_OK;
    }
    std::vector<db::Var> values;
    HRESULT hr;
    // GetRows hands over values flattened row after row, present values per row. An empty batch
    // ends the loop, and a trailing partial row is skipped. The last HRESULT is returned, so a
    // failed batch fails the whole read.
    while (SUCCEEDED(hr = db::GetRows(rs, names, kRowsPerRead, values)) && !values.empty())
        for (size_t r = 0; r + static_cast<size_t>(present) <= values.size(); r += static_cast<size_t>(present))
            addRow(values.data() + r);
    return hr;
}

HRESULT ListPage::FillGrid(const std::wstring& sql, const db::ValueList& values, bool loading) {
    // Read once, front to back: the rows come from the engine as they are
    // handed over, none of them held by the recordset.
    auto rs = db::NewRecordset(core::Builder().Get());
    HRESULT hr = db::OpenForward(rs.Get(), sql, core::DbConnection().Get(), values);
    std::vector<std::vector<std::wstring>> rows;
    if (SUCCEEDED(hr)) hr = ReadRows(rs.Get(), loading, rows);
    // On a failed open or read the grid keeps its old rows.
    if (FAILED(hr)) return hr;
    rs = nullptr;  // the read ends before the grid takes the rows
    TavrinListA1->ClearRows();
    TavrinListA1->AddRowsCells(std::move(rows));
    TavrinListA1->RefreshGrid();
    return S_OK;
}

// Loads the whole table, in loadOrder when one is given. On failure the grid is emptied, so it
// shows no stale rows.
void ListPage::LoadAllRecords() {
    std::wstring sql = L"select * from " + def_.table;
    if (!def_.loadOrder.empty()) sql += L" order by " + def_.loadOrder;
    if (HRESULT hr = FillGrid(sql, {}, true); FAILED(hr)) {
        const std::wstring why = db::ErrorText(hr);
        TavrinListA1->ClearRows();
        ShowNotice(L"读取数据失败: " + why, IconRefused);
    }
}

// Unlike LoadAllRecords, a failed search leaves the grid's previous rows in place.
bool ListPage::FillListBySql(const sql::SqlText& select) {
    if (HRESULT hr = FillGrid(select.text, sql::ToValueList(select.values), false); FAILED(hr)) {
        ShowNotice(L"查询失败: " + db::ErrorText(hr), IconRefused);
        return false;
    }
    return true;
}

// An id1 key must parse as a row id and is bound as a 64-bit integer; any other key column is
// bound as text. An empty or unparsable key, a failed open or no match gives nothing.
std::optional<std::vector<std::wstring>> ListPage::ReadRow(const std::wstring& keyColumn, const std::wstring& key) {
    if (key.empty()) return std::nullopt;
    db::ValueList values;
    if (keyColumn == L"id1") {
        auto id = RowIdOf(key);
        if (!id) return std::nullopt;
        values.emplace_back(static_cast<long long>(*id));
    } else {
        values.emplace_back(key);
    }
    auto rs = db::NewRecordset(core::Builder().Get());
    HRESULT hr = db::Open(rs.Get(), L"select * from " + def_.table + L" where " + keyColumn + L"=?",
                          core::DbConnection().Get(), values, true);
    if (FAILED(hr) || db::Eof(rs.Get())) return std::nullopt;
    return RowCells(rs.Get(), false);
}

void ListPage::AddRecord_Click() {
    Status(def_.addStatus);
    // The slot is reset before Mode is set, so a Result left from an earlier use cannot be taken
    // as this editor's key.
    core::ResetFormSlot(def_.editorSlot);
    core::FormSlot& slot = FormSlots()[def_.editorSlot];
    slot.Mode = core::ModeNew;
    def_.editor().ShowModal();
    // The editor reports the new record's key in slot.Result. An empty Result adds no row, but
    // AfterAdd still runs.
    if (auto cells = ReadRow(def_.addKey, slot.Result)) {
        cells->insert(cells->begin(), std::wstring());
        TavrinListA1->AddRowCells(std::move(*cells));
        TavrinListA1->RefreshGrid();
    }
    AfterAdd();
}

void ListPage::EditRecord_DblClick() {
    const long row = CurrentRow;
    // Works on CurrentRow as RowChange last reported it; a row outside the grid does nothing.
    if (row < 0 || row >= TavrinListA1->RowCount()) return;
    const std::wstring cell = TavrinListA1->CellText(row, def_.idColumn);
    auto id = RecordIdOf(cell);
    if (!id) {
        // The editors' records hold 32-bit ids; a larger one would name another row.
        if (RowIdOf(cell)) ShowNotice(L"记录编号 " + cell + L" 超出范围, 不能打开.", IconRefused);
        return;
    }
    Status(def_.editStatus);
    core::FormSlot& slot = FormSlots()[def_.editorSlot];
    if (def_.resetEditorOnEdit) core::ResetFormSlot(slot);
    slot.Mode = core::ModeEdit;
    slot.RecordId = *id;
    // prepareEdit can fill more of the slot from the grid row before the editor opens.
    if (def_.prepareEdit) def_.prepareEdit(slot, *TavrinListA1, row);
    def_.editor().ShowModal();
    // With editRereadsByResult the row is read back by s_name from the editor's Result, otherwise
    // by its id. The grid row is replaced only if the reread found a row and the row still exists;
    // AfterEdit is told whether a row was found.
    auto cells = def_.editRereadsByResult ? ReadRow(L"s_name", slot.Result) : ReadRow(L"id1", std::to_wstring(*id));
    if (cells && row < TavrinListA1->RowCount()) TavrinListA1->SetRowCells(row, *cells);
    AfterEdit(cells.has_value());
}

void ListPage::DeleteRecords_Click() {
    std::vector<long> rows;
    // The selection is read before the question; the ids are checked before any database work, so
    // one bad id refuses the whole delete.
    for (int32_t r : query::ParseSelection(TavrinListA1->GetSelectedRows())) rows.push_back(r);
    if (def_.deleteStatusAt == DeleteStatusAt::BeforeQuestion) Status(def_.deleteStatus);
    if (!AskOkCancel(L"是否确定删除？")) return;

    std::vector<std::wstring> idCells;
    for (long r : rows) idCells.push_back(TavrinListA1->CellText(r, def_.idColumn));
    IdList ids = CollectIds(idCells);
    if (!ids.refused.empty()) {
        ShowNotice(L"记录编号 " + ids.refused.front() + L" 无效或超出范围, 未删除任何记录.", IconRefused);
        return;
    }
    // deleteStatusAt chooses when the status shows: before the question, after OK once the ids are
    // valid, or after the grid rows are gone.
    if (def_.deleteStatusAt == DeleteStatusAt::AfterOk) Status(def_.deleteStatus);

    // Nothing selected: nothing to delete, and nothing the page's extras could follow.
    if (!rows.empty()) {
        std::optional<std::wstring> failure;
        {
            // The page's rows and whatever they carry with them go together or
            // not at all; the message waits until the transaction is over.
            core::Transaction tx;
            // The else-if chain stops at the first failing step and keeps its reason in failure.
            HRESULT hr = tx.began();
            if (FAILED(hr)) {
                failure = db::ErrorText(hr);
            } else if (HookResult deleted = DeleteRows(tx.connection(), ids.ids, rows); !deleted.ok()) {
                failure = deleted.reason();
            } else if (HookResult extras = DeleteExtras(tx.connection(), rows); !extras.ok()) {
                failure = extras.reason();
            } else if (hr = tx.Commit(); FAILED(hr)) {
                failure = db::ErrorText(hr);
            }
        }
        if (failure) {
            ShowNotice(L"删除失败, 未删除任何记录: " + *failure, IconRefused);
            return;
        }
    }
    // The grid rows are removed only after the deletes were committed, or when nothing was
    // selected.
    TavrinListA1->DeleteSelectedRows();
    if (def_.deleteStatusAt == DeleteStatusAt::AfterRemoved) Status(def_.deleteStatus);
    AfterDelete();
}

// Deletes every listed id from def_.table in one call; the grid rows argument is not used here.
HookResult ListPage::DeleteRows(IDataConnection* conn, const std::vector<int32_t>& ids, const std::vector<long>&) {
    db::ValueList values;
    for (int32_t id : ids) values.emplace_back(static_cast<long>(id));
    HRESULT hr = sql::DeleteWhereIn(conn, def_.table, L"id1", values);
    return FAILED(hr) ? HookResult::Refuse(db::ErrorText(hr)) : HookResult::Ok();
}

std::optional<sql::SqlText> ListPage::DateBoxesCondition(const std::wstring& column, sql::DateRange kind) {
    // With no date column or no date boxes the condition is empty, so the search is not narrowed
    // by date.
    if (column.empty() || !StartDate || !EndDate) return sql::SqlText();
    std::wstring bounds[2];
    const std::pair<TavrinText*, const wchar_t*> boxes[2] = {{StartDate, L"「起始日期」"}, {EndDate, L"「终止日期」"}};
    for (int i = 0; i < 2; ++i) {
        std::optional<std::wstring> bound = DateBound(boxes[i].first->Text());
        if (!bound) {
            // A search without the box, or on another day, would list rows the user did not ask for.
            ShowNotice(boxes[i].second + core::DateRefusalText() + L", 未查询.", IconRefused);
            boxes[i].first->SetFocus();
            return std::nullopt;
        }
        bounds[i] = std::move(*bound);
    }
    // Both bounds were accepted; the kind decides how the range is compared.
    return sql::DateCondition(column, bounds[0], bounds[1], kind);
}

void ListPage::SearchRecords_Click() {
    std::optional<sql::SqlText> dates = DateBoxesCondition(def_.dateColumn, sql::DateRange::Search);
    if (!dates) return;
    sql::SqlText conditions = std::move(*dates);
    const std::wstring typed = AskTxt ? AskTxt->Text() : std::wstring();
    // An empty box matches every row, those without a name included.
    if (!def_.nameColumn.empty() && !typed.empty()) conditions.Append(sql::ContainsCondition(def_.nameColumn, typed));
    // The row count goes to the status only after a successful fill.
    if (FillListBySql(sql::SelectWhere(def_.table, conditions)))
        Status(def_.searchPrefix + std::to_wstring(TavrinListA1->RowCount()));
}

void ListPage::QueryRecords_Click() {
    if (def_.querySpec.empty()) return;
    // The boxes are read before the builder asks anything: a refused date costs no conditions ticked.
    std::optional<sql::SqlText> dates = DateBoxesCondition(def_.compoundDateColumn, sql::DateRange::Compound);
    if (!dates) return;
    core::FormSlot& q = FormSlots()[core::SlotQueryBuilder];
    core::ResetFormSlot(q);
    q.Param = def_.querySpec;
    Instance<dialogs::AskSqlFrm>().ShowModal();
    // A cancelled builder or an undecodable result runs no query.
    if (q.Result == query::kCancelled) return;
    auto rows = query::DecodeSelection(q.Result);
    if (!rows) {
        ShowNotice(L"查询条件无效, 未执行查询.", IconRefused);
        return;
    }
    auto built = query::BuildConditionForSpec(*rows, query::ParseQuerySpec(def_.querySpec));
    if (!built.ok) {
        ShowNotice(built.error, IconRefused);
        return;
    }
    sql::SqlText conditions = std::move(*dates);
    conditions.Append(built.condition);
    if (FillListBySql(sql::SelectWhere(def_.table, conditions)) && !def_.compoundStatusPrefix.empty())
        Status(def_.compoundStatusPrefix + std::to_wstring(TavrinListA1->RowCount()));
}

// For each selected row whose id is read back, stored[row] gets one entry per numberCells entry,
// in that order. Rows with no parsable id get no entry.
HRESULT ListPage::ReadStoredNumbers(const std::vector<long>& rows, StoredCells& stored) const {
    const std::vector<int>& numbers = def_.exportLayout.numberCells;
    if (numbers.empty()) return S_OK;
    // The grid rows of each id: a row is read once, whatever number of cells it has.
    std::unordered_map<int64_t, std::vector<long>> rowsOf;
    db::ValueList ids;
    for (long r : rows) {
        const auto id = RowIdOf(TavrinListA1->CellText(r, def_.idColumn));
        if (!id) continue;
        std::vector<long>& same = rowsOf[*id];
        // An id shared by several grid rows is bound once; each of those rows still receives the
        // values.
        if (same.empty()) ids.emplace_back(static_cast<long long>(*id));
        same.push_back(r);
    }
    // The stored value a grid cell shows, as a number; nothing for another value (one
    // changed since the grid was filled) or a value that is no number.
    auto shown = [&](long row, int cell, const db::Var& value) -> std::optional<double> {
        // A value counts only when formatting it gives exactly the grid's text, so a changed or
        // differently shown value falls back to the text.
        if (CellText(def_.cells[static_cast<size_t>(cell) - 1], value) != TavrinListA1->CellText(row, cell))
            return std::nullopt;
        // Only integer and floating variant types count as numbers; text, dates, nulls and other
        // types give nothing.
        switch (value.vt()) {
            case VT_I2:
            case VT_I4:
            case VT_I8:
            case VT_R4:
            case VT_R8: return value.ToDouble();
            default: return std::nullopt;
        }
    };
    // Ids are bound in slices of sql::kInSlice, each read by its own statement. With 250 ids and a
    // slice of 100, the reads hold 100, 100 and 50 ids.
    for (size_t at = 0; at < ids.size(); at += sql::kInSlice) {
        const size_t n = std::min(sql::kInSlice, ids.size() - at);
        const db::ValueList slice(ids.begin() + static_cast<ptrdiff_t>(at),
                                  ids.begin() + static_cast<ptrdiff_t>(at + n));
        auto rs = db::NewRecordset(core::Builder().Get());
        HRESULT hr =
            db::OpenForward(rs.Get(), sql::SelectWhereInText(def_.table, L"id1", n), core::DbConnection().Get(), slice);
        if (FAILED(hr)) return hr;
        // The id first, then each number cell's column the table has.
        std::wstring names = L"id1";
        // Column 0 of each handed-over row is the id. place[k] is number cell k's column, or -1
        // when the cell is out of range or its column is missing.
        std::vector<long> place(numbers.size(), -1);
        long present = 1;
        for (size_t k = 0; k < numbers.size(); ++k) {
            const size_t cell = static_cast<size_t>(numbers[k]);
            if (cell < 1 || cell > def_.cells.size() || !db::HasColumn(rs.Get(), def_.cells[cell - 1].field)) continue;
            names += L"," + def_.cells[cell - 1].field;
            place[k] = present++;
        }
        std::vector<db::Var> values;
        while (SUCCEEDED(hr = db::GetRows(rs.Get(), names, kRowsPerRead, values)) && !values.empty()) {
            for (size_t r = 0; r + static_cast<size_t>(present) <= values.size(); r += static_cast<size_t>(present)) {
                const auto found = rowsOf.find(values[r].ToInt64());
                if (found == rowsOf.end()) continue;
                for (long row : found->second) {
                    std::vector<std::optional<double>>& cells = stored[row];
                    // Each matched row gets a fresh vector, so numbers from missing columns stay
                    // empty.
                    cells.assign(numbers.size(), std::nullopt);
                    for (size_t k = 0; k < numbers.size(); ++k)
                        if (place[k] > 0) cells[k] = shown(row, numbers[k], values[r + static_cast<size_t>(place[k])]);
                }
            }
        }
        // A failed read ends the lookup with that error, and the export reports it.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void ListPage::ExportRecords_Click() {
    // With nothing selected the export is refused before any read.
    if (TavrinListA1->GetSelectedRows().empty()) {
        ShowNotice(L"未选定任何记录, 不能导出.", IconRefused);
        return;
    }
    // The grid shows a number to 15 digits; the export writes the stored one.
    StoredCells stored;
    if (HRESULT hr = ReadStoredNumbers(TavrinListA1->Model().SelectedRowList(), stored); FAILED(hr)) {
        ShowNotice(L"导出失败: " + db::ErrorText(hr), IconRefused);
        return;
    }
    const std::vector<int>& numbers = def_.exportLayout.numberCells;
    // Finds a cell's stored number by the cell's position in numberCells; rows or cells that were
    // not read give nothing, so the export falls back to the text.
    auto storedNumber = [&](long row, int cell) -> std::optional<double> {
        const auto found = stored.find(row);
        const auto k = std::find(numbers.begin(), numbers.end(), cell);
        if (found == stored.end() || k == numbers.end()) return std::nullopt;
        return found->second[static_cast<size_t>(k - numbers.begin())];
    };
    ExportOutcome out = ExportSelectedRows(def_.exportLayout, Module().AppPath, TavrinListA1->Model(), storedNumber);
    PumpMessages();
    if (!out.ok) {
        ShowNotice(L"导出失败: " + out.error, IconRefused);
        return;
    }
    Status(def_.exportLayout.statusPrefix + out.path);
    if (AskOkCancel(L"是否打开已导出文件？")) core::Launch({L"open", out.path, Module().AppPath, SW_SHOWNORMAL, Hwnd()});
}

// Selects or clears every row, as the check box's value says.
void ListPage::CheckAll_Click() {
    if (TavrinCheck1) TavrinListA1->SelectAllRows(TavrinCheck1->Value());
}

// The box's place is made form-relative by adding its holder's. The calendar then opens 2900 twips
// left of the box's right edge and 3400 twips above its top.
void ListPage::ShowCalendarFor(TavrinText* box) {
    if (!box || !TavrinCalendar1) return;
    double left = box->Left(), top = box->Top();
    if (Control* holder = box->Container()) {
        left += holder->Left();
        top += holder->Top();
    }
    calendar_.ShowAt(*box, left + box->Width() - 2900, top - 3400);
}

}  // namespace tavrin::pages
