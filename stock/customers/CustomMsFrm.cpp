/*
 * Describes the customer register as data that the generic list page runs on. It lays out fourteen
 * grid columns over tcustom, opens CustomFrm in its own slot to add and edit, and sets up a query
 * spec and a spreadsheet export.
 */
#include "stock/customers/CustomMsFrm.h"

#include "platform/sheet/ExportName.h"
#include "stock/customers/CustomFrm.h"

namespace tavrin::stock {

pages::ListPageDef CustomListDef() {
    pages::ListPageDef s;
    s.formName = L"CustomMsFrm";
    s.slot = core::SlotCustomList;
    s.table = L"tcustom";
    s.columnCount = 14;
    // Fourteen columns: the ID column, then one for each entry of cells in order, so column 1
    // holds s_name and column 13 holds the id1 key, hidden by its width of 0.
    s.captions = L"ID,单位名称,账号,Ω订单数,Ω未完订单,￥订单金额,￥未付金额,联系人,电话,传真,地址,增加时间,备注,id";
    s.widths = L"30,120,100,60,60,80,60,60,100,100,100,120,100,0";
    s.aligns = L"2,0,0,2,2,2,2,0,0,0,0,2,0,0";
    s.cells = {{L"s_name"},       {L"s_account"}, {L"n_billcount"}, {L"n_nobillcount"}, {L"f_sumprice"},
               {L"f_nosumprice"}, {L"s_contactname"}, {L"s_tel"},   {L"s_fax"},         {L"s_address"},
               {L"s_addtime"},    {L"s_memo"},    {L"id1"}};
    s.idColumn = 13;

    s.editor = []() -> controls::Form& { return controls::Instance<CustomFrm>(); };
    s.editorSlot = core::SlotCustomEditor;
    s.addKey = L"id1";
    // The editor finds the customer by its name; the record is not reset first.
    s.resetEditorOnEdit = false;
    s.prepareEdit = [](core::FormSlot& slot, const controls::TavrinListA& grid, long row) {
        // Column 1 is s_name, so the editor's slot receives the customer's name as Param, which is
        // the key CustomFrm loads by.
        slot.Param = grid.CellText(row, 1);
    };

    s.addStatus = L"新增客户记录";
    s.editStatus = L"客户记录修改、查看";
    s.deleteStatus = L"删除所选客户记录";
    s.deleteStatusAt = pages::DeleteStatusAt::AfterOk;
    s.searchPrefix = L"查询结果:";

    s.nameColumn = L"s_name";
    s.querySpec =
        L"客户名称////s_name/=,未付款/0//0-不欠款/f_nosumprice/==,电话////s_tel/=,传真////s_fax/=,"
        L"帐号////s_account/=,联系人////s_contactname/Like";

    s.exportLayout.templateFile = std::wstring(sheet::kCustomMsTemplate);
    s.exportLayout.fileName = L"客户汇总表.xlsx";
    s.exportLayout.title = L"客户汇总表";
    s.exportLayout.lastCell = 11;
    s.exportLayout.statusPrefix = L"导出客户汇总表, 路径:";
    s.exportLayout.numberCells = {3, 4, 5, 6};

    s.framedToolbar = true;
    s.tools = pages::FrameToolbar(L"单位:");
    return s;
}

}  // namespace tavrin::stock
