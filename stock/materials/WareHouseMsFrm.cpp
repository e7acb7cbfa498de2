/*
 * Describes the material register as data that the generic list page runs on. It lays out ten
 * columns over tstuff with price, stock and value, and opens WareHouseFrm as the editor. After an
 * add or an edit, the page rereads the row by the name the editor returns. The toolbar lies loose
 * rather than framed.
 */
#include "stock/materials/WareHouseMsFrm.h"

#include "platform/sheet/ExportName.h"
#include "stock/materials/WareHouseFrm.h"

namespace tavrin::stock {

using pages::PageOp;
using pages::ToolKind;

pages::ListPageDef MaterialListDef() {
    pages::ListPageDef s;
    s.formName = L"WareHouseMsFrm";
    s.slot = core::SlotStuffList;
    s.table = L"tstuff";
    s.columnCount = 10;
    s.captions = L"ID,材料名称,规格,￥平均单价,Ω库存量,￥库存金额,备注,添加人,添加时间,id";
    s.widths = L"30,120,80,60,60,60,120,60,120,0";
    s.aligns = L"2,0,1,2,2,2,0,0,0,0";
    s.cells = {{L"s_name"}, {L"s_type"}, {L"f_price"}, {L"n_stock"}, {L"f_sumprice"},
               {L"s_memo"}, {L"s_adder"}, {L"s_addtime"}, {L"id1"}};
    // Column 9 is the id1 key, hidden by its width of 0; the columns after the ID column follow
    // cells in order.
    s.idColumn = 9;

    s.editor = []() -> controls::Form& { return controls::Instance<WareHouseFrm>(); };
    s.editorSlot = core::SlotStuffEditor;
    // The editor hands back the material's name, after an add and after an edit.
    s.addKey = L"s_name";
    s.editRereadsByResult = true;

    s.addStatus = L"新增耗材名称, 所有材料均需先在此新增";
    s.editStatus = L"库存材料修改、查看";
    s.deleteStatus = L"库存耗材删除";
    s.deleteStatusAt = pages::DeleteStatusAt::AfterRemoved;
    s.searchPrefix = L"库存材料名称过滤, 结果:";
    s.nameColumn = L"s_name";

    s.exportLayout.templateFile = std::wstring(sheet::kWareHouseMsTemplate);
    s.exportLayout.fileName = L"库存耗材汇总表.xlsx";
    s.exportLayout.title = L"库存材料汇总表";
    s.exportLayout.lastCell = 6;
    s.exportLayout.statusPrefix = L"库存耗材导出路径:";
    s.exportLayout.numberCells = {3, 4, 5};

    // The toolbar lies loose along the bottom edge: 增加 删除 导出 [    ] 名查询 全选.
    s.framedToolbar = false;
    s.frameHeight = 315;
    // Each of the first five tools starts 15 units inside the right edge of the one before it (600
    // against 615), so their edges overlap. The check box stands 105 units clear of the last
    // button.
    s.tools = {
        {L"TavrinButton2", ToolKind::Button, L"增加", 0, 0, 615, 315, PageOp::Add},
        {L"TavrinButton1", ToolKind::Button, L"删除", 600, 0, 615, 315, PageOp::Delete},
        {L"TavrinButton3", ToolKind::Button, L"导出", 1200, 0, 735, 315, PageOp::Export},
        {L"AskTxt", ToolKind::SearchBox, L"", 1920, 0, 1215, 315},
        {L"TavrinButton4", ToolKind::Button, L"名查询", 3120, 0, 735, 315, PageOp::Search},
        {L"TavrinCheck1", ToolKind::Check, L"全选", 3960, 0, 955, 255, PageOp::CheckAll},
    };
    return s;
}

}  // namespace tavrin::stock
