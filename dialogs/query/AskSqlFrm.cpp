/*
 * Runs the compound query builder dialog. On load it lists the items of the query spec found in
 * the query-builder form slot's Param as grid rows. The user ticks rows and edits their value
 * cells, or fills the value from the item picker for a customer row. On leaving, it writes the
 * outcome to that slot's Result and unloads. 确定 writes the ticked rows encoded by
 * query::EncodeSelection; 退出 and the close box write query::kCancelled. Parsing, encoding and the
 * grid's column constants come from QueryCore, so the column indexes used here must match
 * kGridCaptions.
 */
#include "dialogs/query/AskSqlFrm.h"

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "dialogs/common/DialogFrame.h"
#include "dialogs/picker/AskSeleBoxFrm.h"
#include "dialogs/query/QueryCore.h"

namespace tavrin::dialogs {

using namespace tavrin::controls;
using core::FormSlots;

namespace {
constexpr const wchar_t* kHelp =
    L"注: 比较栏 “=” 代表字符相等, “==”表示数字相等, “>=”与数学含义相等, “Like”表示模糊查找";
}

AskSqlFrm::AskSqlFrm() : Form(L"AskSqlFrm") {
    SetDesignSize(7590, 4470);
    showInTaskbar = false;
}

void AskSqlFrm::Design() {
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 390);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = std::wstring(core::kProgramTitle) + L"-复合查询器";
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"";
    // The close box is treated as a cancel, so the caller sees the same kCancelled text as for 退出.
    TavrinForm1->CloseClick = [this] { Finish(std::wstring(query::kCancelled)); };

    TavrinListA1 = &Add<TavrinListA>(L"TavrinListA1", 120, 510, 7350, 2790);
    TavrinListA1->checkbox = true;
    TavrinListA1->ynneednumcol = false;  // column 0 shows each item's place in the query spec
    TavrinListA1->editboxenable = true;
    // Only the value column takes in-place edits; kValueColumn is also the cell BuildQueryFragment
    // reads the typed value from.
    TavrinListA1->editboxcol = std::to_wstring(query::kValueColumn);
    TavrinListA1->itemheight = 16;
    TavrinListA1->RowDblClick = [this](int, int, long, long) { PickQueryValue(); };

    Label1 = &Add<Label>(L"Label1", 120, 3390, 7350, 420);
    Label1->wordWrap = true;
    Label1->foreColor = RGB(0x6A, 0x78, 0x8C);
    Label1->Caption(kHelp);

    MacButton1 = &Add<TavrinMacButton>(L"MacButton1", 5160, 3930, 1095, 345);
    MacButton1->Caption(L"确定");
    MacButton1->Click = [this] { Finish(BuildQueryFragment()); };
    MacButton2 = &Add<TavrinMacButton>(L"MacButton2", 6375, 3930, 1095, 345);
    MacButton2->Caption(L"退出");
    MacButton2->Click = [this] { Finish(std::wstring(query::kCancelled)); };
}

void AskSqlFrm::Form_Load() {
    AttachDialogFrame(*TavrinForm1, *this);
    InitQueryGrid();
    LoadQuerySpec();
}

void AskSqlFrm::Form_Resize() {
    if (Minimized()) return;
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
}

void AskSqlFrm::InitQueryGrid() {
    TavrinListA1->SetColumns(query::kGridColumnCount, std::wstring(query::kGridCaptions), std::wstring(query::kGridWidths),
                             std::wstring(query::kGridAligns));
    TavrinListA1->ShowGrid();
}

void AskSqlFrm::LoadQuerySpec() {
    // Each listed item fills the seven grid columns in kGridCaptions order. Position is the item's
    // index in the spec with skipped items still counted, so the ID cells can have gaps such as 0
    // then 4.
    for (const query::QueryItem& item : query::ParseQuerySpec(FormSlots()[core::SlotQueryBuilder].Param)) {
        TavrinListA1->AddRowCells({std::to_wstring(item.position), item.label, item.defaultValue,
                                   item.hasPickList ? std::wstring(query::kPickMark) : std::wstring(), item.remark,
                                   item.column, item.op});
    }
    TavrinListA1->RefreshGrid();
}

std::wstring AskSqlFrm::BuildQueryFragment() {
    // Ends any open cell edit first, so a value still being typed is in the grid before its cells
    // are read.
    TavrinListA1->EndEdit();
    std::vector<query::SelectedRow> rows;
    // Rows follow the order GetSelectedRows reports, and indexes at or past RowCount are dropped.
    // With nothing ticked the result is the empty text, which differs from kCancelled.
    for (int32_t r : query::ParseSelection(TavrinListA1->GetSelectedRows())) {
        if (r >= TavrinListA1->RowCount()) continue;
        rows.push_back({TavrinListA1->CellText(r, query::kValueColumn), TavrinListA1->CellText(r, query::kColumnNameColumn),
                        TavrinListA1->CellText(r, query::kOperatorColumn)});
    }
    return query::EncodeSelection(rows);
}

void AskSqlFrm::PickQueryValue() {
    const long row = TavrinListA1->GetCurrentRow();
    if (row < 0 || row >= TavrinListA1->RowCount()) return;
    // Only rows whose 选择 cell holds the pick mark open a picker, that is, items whose third spec
    // field was exactly "yes".
    if (TavrinListA1->CellText(row, query::kPickColumn) != query::kPickMark) return;
    const std::wstring column = TavrinListA1->CellText(row, query::kColumnNameColumn);
    // Only the customer name has a list to pick from; other columns offer none.
    if (column != L"s_corp") return;

    // The row is checked against RowCount again before writing back. The picked text replaces the
    // value even when it is empty, so a cancelled pick clears the cell.
    const std::wstring picked = PickItem(kCustomerPick);
    if (row < TavrinListA1->RowCount()) TavrinListA1->SetRow(row, picked, query::kValueColumn);
}

void AskSqlFrm::Finish(const std::wstring& result) {
    // Result is written before Unload, so the page that showed the builder can read it from the
    // slot once the dialog has closed.
    FormSlots()[core::SlotQueryBuilder].Result = result;
    Unload();
}

}  // namespace tavrin::dialogs
