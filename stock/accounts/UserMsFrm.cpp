/*
 * Describes the account list page of toperator as a ListPageDef that the ListPage base runs: nine
 * grid columns fed by eight record columns, UserFrm as the editor, the search fields and the
 * export layout. Editing passes the selected row's account name to the editor, which hands the
 * saved name back so the row can be read again.
 */
#include "stock/accounts/UserMsFrm.h"

#include "platform/sheet/ExportName.h"
#include "stock/accounts/UserFrm.h"

namespace tavrin::stock {

pages::ListPageDef AccountListDef() {
    pages::ListPageDef s;
    s.formName = L"UserMsFrm";
    s.slot = core::SlotUserList;
    s.table = L"toperator";
    s.columnCount = 9;
    s.captions = L"ID,用户名,姓名,性别,电话,登陆次数,增加时间,备注,id";
    s.widths = L"30,80,60,60,100,80,120,100,0";
    s.aligns = L"2,0,0,0,0,2,2,0,0";
    s.cells = {{L"s_name"},     {L"s_realname"}, {L"s_gendar"}, {L"s_tel"},
               {L"n_logcount"}, {L"s_addtime"},  {L"s_memo"},   {L"id1"}};
    // Column 8, the zero-width last column, carries the record id from id1.
    s.idColumn = 8;

    s.editor = []() -> controls::Form& { return controls::Instance<UserFrm>(); };
    s.editorSlot = core::SlotUserEditor;
    // The editor hands back the account's name; the row is read again by it.
    s.addKey = L"s_name";
    s.editRereadsByResult = true;
    s.resetEditorOnEdit = true;
    s.prepareEdit = [](core::FormSlot& slot, const controls::TavrinListA& grid, long row) {
        // Grid column 1 is the account-name column, and its text goes to the editor as the slot's
        // Param.
        slot.Param = grid.CellText(row, 1);
    };

    s.addStatus = L"新增帐户记录";
    s.editStatus = L"帐户记录修改、查看";
    s.deleteStatus = L"删除所选帐户记录";
    s.deleteStatusAt = pages::DeleteStatusAt::AfterOk;
    s.searchPrefix = L"查询结果:";

    s.nameColumn = L"s_realname";
    s.querySpec = L"帐户名称////s_name/Like,姓名////s_realname/Like,电话////s_tel/=,性别/男///s_gendar/=";

    s.exportLayout.templateFile = std::wstring(sheet::kUserMsTemplate);
    s.exportLayout.fileName = L"帐户汇总表.xlsx";
    s.exportLayout.title = L"帐号汇总表";
    s.exportLayout.lastCell = 8;
    s.exportLayout.statusPrefix = L"导出帐户汇总表, 路径:";
    // Column 5, the login count, is exported as a number.
    s.exportLayout.numberCells = {5};

    s.framedToolbar = true;
    s.tools = pages::FrameToolbar(L"姓名:");
    return s;
}

}  // namespace tavrin::stock
