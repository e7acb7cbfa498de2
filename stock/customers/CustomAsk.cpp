/*
 * The customer picker form: Design builds a titled frame, a grid and the buttons, and Form_Load
 * sets the grid's eight columns and fills it with one row per tcustom record through PickerCells.
 * Choosing a row only records CurrentRow. Confirming or double-clicking writes that row's unit
 * name into the custom-picker form slot and closes the form. Adding or editing opens CustomFrm
 * modally through the custom-editor slot, which is reset and filled before ShowModal. After an
 * add, the id the editor leaves in the slot is used to append just that record to the grid.
 */
#include "stock/customers/CustomAsk.h"

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "pages/Messages.h"
#include "pages/PageLogic.h"
#include "stock/customers/CustomFrm.h"

namespace tavrin::stock {

using namespace tavrin::controls;
using core::FormSlots;

namespace {

// One grid row: an empty cell under the ID column, then the seven fields in column order, so the
// unit name lands in column 1 and id1 in column 7, matching the eight columns set in Form_Load.
std::vector<std::wstring> PickerCells(IDataRecordset* rs) {
    std::vector<std::wstring> cells{std::wstring()};
    for (const wchar_t* field : {L"s_name", L"s_account", L"s_contactname", L"s_tel", L"s_fax", L"s_address", L"id1"})
        cells.push_back(db::GetText(rs, field));
    return cells;
}

}  // namespace

CustomAsk::CustomAsk() : Form(L"CustomAsk") {
    SetDesignSize(7380, 4230);
    showInTaskbar = false;
}

void CustomAsk::Design() {
    // -1 means no row is chosen, so confirming before any selection writes nothing back.
    CurrentRow = -1;
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, 5385, 390);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = std::wstring(core::kProgramTitle) + L"-客户记录列表";
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"";
    TavrinForm1->CloseClick = [this] { Unload(); };

    TavrinListA1 = &Add<TavrinListA>(L"TavrinListA1", 120, 600, 7095, 3015);
    TavrinListA1->itemheight = 16;
    // The row passed by reference is kept as the current row; both picking and editing read it.
    TavrinListA1->RowChange = [this](long, long& row, long) { CurrentRow = row; };
    TavrinListA1->RowDblClick = [this](int, int, long, long) { PickCustomer_Click(); };

    TavrinButton3 = &Add<TavrinButton>(L"TavrinButton3", 120, 3720, 615, 315);
    TavrinButton3->Caption(L"增加");
    TavrinButton3->Click = [this] { AddRecord_Click(); };
    TavrinButton4 = &Add<TavrinButton>(L"TavrinButton4", 720, 3720, 615, 315);
    TavrinButton4->Caption(L"修改");
    TavrinButton4->Click = [this] { EditCustomerChoice_Click(); };
    TavrinButton2 = &Add<TavrinButton>(L"TavrinButton2", 1320, 3720, 615, 315);
    TavrinButton2->Caption(L"删除");
    TavrinButton2->Visible(false);  // deleting belongs to the customer register, not to a picker

    MacButton1 = &Add<TavrinMacButton>(L"MacButton1", 5400, 3720, 855, 345);
    MacButton1->Caption(L"确定");
    MacButton1->Click = [this] { PickCustomer_Click(); };
    MacButton2 = &Add<TavrinMacButton>(L"MacButton2", 6360, 3720, 855, 345);
    MacButton2->Caption(L"退出");
    MacButton2->Click = [this] { Unload(); };
}

void CustomAsk::Form_Load() {
    CurrentRow = -1;
    TavrinForm1->SkinRoot(core::AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    // The last column is 0 wide, so id1 is held but hidden; PickerCells must keep this column
    // order.
    TavrinListA1->SetColumns(8, L"ID,单位名称,账号,联系人,电话,传真,地址,id", L"40,120,120,60,100,100,140,0",
                             L"2,0,0,0,2,2,0,0");
    TavrinListA1->ShowGrid();
    LoadAllRecords();
}

void CustomAsk::Form_Resize() {
    if (Minimized()) return;
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
}

void CustomAsk::LoadAllRecords() {
    auto rs = db::NewRecordset(core::Builder().Get());
    // When the query fails or the table is empty, the grid is left empty and RefreshGrid is not
    // called.
    if (FAILED(db::Open(rs.Get(), L"select * from tcustom", core::DbConnection().Get(), {}, true)) || db::Eof(rs.Get()))
        return;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) TavrinListA1->AddRowCells(PickerCells(rs.Get()));
    TavrinListA1->RefreshGrid();
}

bool CustomAsk::AppendCustomer(long long id) {
    auto rs = db::NewRecordset(core::Builder().Get());
    // Fetches only the record with this id1; returns false and leaves the grid unchanged when it
    // is not found.
    if (FAILED(db::Open(rs.Get(), L"select * from tcustom where id1=?", core::DbConnection().Get(), {id}, true)) ||
        db::Eof(rs.Get()))
        return false;
    TavrinListA1->AddRowCells(PickerCells(rs.Get()));
    TavrinListA1->RefreshGrid();
    return true;
}

void CustomAsk::PickCustomer_Click() {
    TavrinListA1->EndEdit();
    // With no valid row, the slot's Result is not written, and the form still closes.
    if (CurrentRow > -1 && CurrentRow < TavrinListA1->RowCount())
        FormSlots()[core::SlotCustomPicker].Result = TavrinListA1->CellText(CurrentRow, 1);
    Unload();
}

void CustomAsk::AddRecord_Click() {
    // The slot is reset before Mode is set, so nothing from an earlier add or edit carries into
    // this one.
    core::ResetFormSlot(core::SlotCustomEditor);
    core::FormSlot& slot = FormSlots()[core::SlotCustomEditor];
    slot.Mode = core::ModeNew;
    // After the editor closes, its slot Result is read as the new record's id; if that yields no
    // id, no row is appended.
    Instance<CustomFrm>().ShowModal();
    // The full id: a customer past 32767 is still found, not another one.
    if (auto id = pages::RowIdOf(slot.Result)) AppendCustomer(*id);
}

void CustomAsk::EditCustomerChoice_Click() {
    // Without a valid current row, the button does nothing.
    if (CurrentRow < 0 || CurrentRow >= TavrinListA1->RowCount()) return;
    // Column 7 is the hidden id1 cell, so the editor opens the record by its stored id and not by
    // its grid position.
    const std::wstring cell = TavrinListA1->CellText(CurrentRow, 7);
    auto id = pages::RecordIdOf(cell);
    if (!id) {
        // The editor's record holds 32-bit ids; a larger one would save into another row.
        pages::ShowNotice(L"记录编号 " + cell + L" 超出范围, 不能打开.", pages::IconRefused);
        return;
    }
    core::ResetFormSlot(core::SlotCustomEditor);
    core::FormSlot& slot = FormSlots()[core::SlotCustomEditor];
    slot.RecordId = *id;
    slot.Param = TavrinListA1->CellText(CurrentRow, 1);
    slot.Mode = core::ModeEdit;
    Instance<CustomFrm>().ShowModal();
}

}  // namespace tavrin::stock
