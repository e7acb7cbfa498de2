#pragma once
// The list-page template: one grid of a table's rows with a toolbar along the
// bottom, and the operations every list page offers (add and edit through the
// page's modal editor, delete after a question, a simple search, a compound
// search through the query builder, select all, export of the selected rows).
// A page is a ListPageDef of data; the few pages with extra work override the
// hooks at the end of ListPage.
//
//   ListPageDef CustomersDef() {
//       ListPageDef s;
//       s.formName = L"CustomMsFrm";  s.slot = core::SlotCustomList;  s.table = L"tcustom";
//       s.columnCount = 14;  s.captions = L"ID,单位名称,...,id";  s.widths = L"30,120,...,0";  s.aligns = L"2,0,...,0";
//       s.cells = {{L"s_name"}, {L"s_account"}, ..., {L"id1"}};  s.idColumn = 13;
//       s.editor = []() -> controls::Form& { return controls::Instance<CustomFrm>(); };
//       s.editorSlot = core::SlotCustomEditor;  s.addKey = L"id1";
//       s.addStatus = L"新增客户记录";  ...
//       s.nameColumn = L"s_name";  s.querySpec = L"客户名称////s_name/=,...";
//       s.exportLayout.templateFile = L"CustomMs.xlsx";  s.exportLayout.lastCell = 11;  ...
//       s.tools = FrameToolbar(L"单位:");   // 增加 删除 打印 导出 全选 单位:[    ] 查询 ▾
//       return s;
//   }
//   class CustomMsFrm : public pages::ListPage { public: CustomMsFrm() : ListPage(CustomersDef()) {} };
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/FormSlots.h"
#include "core/Sql.h"
#include "pages/EditorPieces.h"
#include "pages/ListExport.h"
#include "pages/PageLogic.h"
#include "platform/controls/Controls.h"
#include "platform/datalib/db.h"

namespace tavrin::pages {

enum class PageOp { None, Add, Delete, Search, Export, Query, CheckAll, StartCalendar, EndCalendar };
enum class ToolKind { Button, Check, Label, SearchBox, DateBox };

// One control of the toolbar. Positions are twips, relative to the toolbar
// frame on frame pages; on loose pages the left is the page's and the top
// follows the page's height.
struct ToolItem {
    ToolItem(std::wstring n, ToolKind k, std::wstring c, double l, double t, double w, double h,
             PageOp o = PageOp::None, std::wstring pic = {})
        : name(std::move(n)), kind(k), caption(std::move(c)), left(l), top(t), width(w), height(h), op(o),
          picture(std::move(pic)) {}
    std::wstring name;
    ToolKind kind = ToolKind::Button;
    std::wstring caption;
    double left = 0, top = 0, width = 0, height = 0;
    PageOp op = PageOp::None;
    std::wstring picture;  // skin\button\ picture of a button without caption
};

// The toolbar of the frame pages (customers, accounts): 增加 删除 打印 导出, the
// select-all box, the search box with its label, 查询 and the compound-query
// arrow. `dateRange` adds the two date boxes with their calendar buttons in
// front (movements).
std::vector<ToolItem> FrameToolbar(const std::wstring& searchLabel, bool dateRange = false);

// One grid cell of a row, taken from a column of the page's table.
struct CellSource {
    CellSource(std::wstring f) : field(std::move(f)) {}  // NOLINT: a plain column reads best unwrapped
    CellSource(std::wstring f, std::wstring load, std::function<std::wstring(const db::Var&)> fmt = nullptr)
        : field(std::move(f)), loadField(std::move(load)), format(std::move(fmt)) {}
    std::wstring field;
    std::wstring loadField;  // what the page load shows here instead, when it differs
    std::function<std::wstring(const db::Var&)> format;  // null: the value's plain text
};

enum class DeleteStatusAt { BeforeQuestion, AfterOk, AfterRemoved };

struct ListPageDef {
    std::wstring formName;
    int16_t slot = -1;                 // the page's own FormSlots record
    double designWidth = 10500, designHeight = 6000;

    // Grid and load.
    std::wstring table;
    std::wstring loadOrder;            // "s_billtime desc", or empty for table order
    int16_t columnCount = 0;
    std::wstring captions, widths, aligns;
    std::vector<CellSource> cells;     // grid columns 1 to the last, the id column included
    int idColumn = 0;

    // Editor.
    std::function<controls::Form&()> editor;
    int16_t editorSlot = -1;
    std::wstring addKey = L"id1";      // the column the editor's Result names after an add
    bool editRereadsByResult = false;  // re-read an edited row by s_name = Result, not by its id
    bool resetEditorOnEdit = true;
    // Writes what a page puts into the editor's record besides Mode and RecordId.
    std::function<void(core::FormSlot& slot, const controls::TavrinListA& grid, long row)> prepareEdit;

    // Status texts.
    std::wstring addStatus, editStatus, deleteStatus, searchPrefix;
    DeleteStatusAt deleteStatusAt = DeleteStatusAt::AfterOk;

    // Searches.
    std::wstring nameColumn;           // simple search: contains the text of AskTxt
    std::wstring dateColumn;           // simple search: the date range (AskTxt, if any, narrows it)
    std::wstring querySpec;            // compound search offered when not empty
    std::wstring compoundDateColumn;   // date range added to the compound search
    std::wstring compoundStatusPrefix; // empty: the compound search writes no status

    ExportLayout exportLayout;

    // Toolbar.
    bool framedToolbar = true;         // in TavrinFrame1, or loose on the page
    double frameHeight = 615;
    std::vector<ToolItem> tools;
};

class ListPage : public controls::Form {
public:
    explicit ListPage(ListPageDef def);
    const ListPageDef& Def() const { return def_; }

    controls::TavrinListA* TavrinListA1 = nullptr;
    controls::TavrinFrame* TavrinFrame1 = nullptr;  // frame pages only
    controls::TavrinCheck* TavrinCheck1 = nullptr;
    controls::TavrinText* AskTxt = nullptr;
    controls::TavrinText* StartDate = nullptr;
    controls::TavrinText* EndDate = nullptr;
    controls::TavrinCalendar* TavrinCalendar1 = nullptr;
    controls::TavrinButton* Button(std::wstring_view name) const { return Find<controls::TavrinButton>(name); }

    // The grid row last reported by the grid (0 until the first report).
    long CurrentRow = 0;

    // The operations, as the toolbar and the grid run them.
    void AddRecord_Click();
    void EditRecord_DblClick();
    void DeleteRecords_Click();
    void SearchRecords_Click();
    void QueryRecords_Click();
    void ExportRecords_Click();
    void CheckAll_Click();
    void ShowCalendarFor(controls::TavrinText* box);

    void LoadAllRecords();
    // Clears the grid and fills it from one SELECT; false (grid unchanged) when it cannot run.
    bool FillListBySql(const sql::SqlText& select);
    // The cells of the current row of a recordset, grid columns 1 onwards.
    std::vector<std::wstring> RowCells(IDataRecordset* rs, bool loading) const;
    // The grid rows (column 0 empty) of every row of the recordset from its current one on.
    HRESULT ReadRows(IDataRecordset* rs, bool loading, std::vector<std::vector<std::wstring>>& rows) const;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;

    // Places the grid above the toolbar.
    virtual void ArrangeList();
    // Loose toolbars: every control on one row along the bottom edge.
    virtual void ArrangeToolbar();
    // Deletes the records of the selected rows inside the delete's transaction
    // (at least one row selected; `ids` from their id cells): the page's table by
    // id1, unless a page deletes more with them and reads what it needs first
    // (an order's rows and its customer's share). A refusal undoes it all.
    virtual HookResult DeleteRows(IDataConnection* conn, const std::vector<int32_t>& ids,
                                  const std::vector<long>& rows);
    // Runs inside the delete's transaction after the page's rows are deleted,
    // for a selection of at least one row; the selected rows are still in the
    // grid. A refusal (with its reason) undoes it all.
    virtual HookResult DeleteExtras(IDataConnection* /*conn*/, const std::vector<long>& /*rows*/) {
        return HookResult::Ok();
    }
    virtual void AfterAdd() {}
    virtual void AfterEdit(bool /*found*/) {}
    // After a delete was committed and its rows left the grid.
    virtual void AfterDelete() {}

private:
    void Run(PageOp op);
    // Replaces the grid's rows with those of one SELECT; the grid is left as it was when it fails.
    HRESULT FillGrid(const std::wstring& sql, const db::ValueList& values, bool loading);
    std::optional<std::vector<std::wstring>> ReadRow(const std::wstring& keyColumn, const std::wstring& key);
    // The stored numbers the export's number cells of the grid rows `rows`
    // show, by grid row, in the order of numberCells: none for a cell whose
    // column the table lacks or whose stored value is no number or is not the
    // one the cell shows. Rows without an id cell, or gone meanwhile, have none.
    using StoredCells = std::unordered_map<long, std::vector<std::optional<double>>>;
    HRESULT ReadStoredNumbers(const std::vector<long>& rows, StoredCells& stored) const;
    void Status(const std::wstring& text) const;
    // The date condition of the page's date boxes on `column` (none without
    // them); nothing, once the box that holds no date is named to the user and
    // given the focus, when one of them cannot be read.
    std::optional<sql::SqlText> DateBoxesCondition(const std::wstring& column, sql::DateRange kind);
    ListPageDef def_;
    DateCalendar calendar_;
};

// The page area's pixel rounding: twips of n screen pixels.
double PixelsX(int n);
double PixelsY(int n);

}  // namespace tavrin::pages
