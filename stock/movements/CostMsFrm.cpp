/*
 * Builds the movement list page and handles its deletes. MovementListDef fills a ListPageDef with
 * tcost's columns, captions, search fields, export layout and the CostFrm editor to open.
 * DeleteRows passes the chosen ids to DeleteMovementsIn inside the page's own transaction and
 * keeps how many had no material to reverse from. AfterDelete then reports that count and clears
 * it.
 */
#include "stock/movements/CostMsFrm.h"

#include "pages/Messages.h"
#include "platform/sheet/ExportName.h"
#include "stock/movements/CostFrm.h"
#include "stock/movements/MovementStore.h"

namespace tavrin::stock {

namespace {

// Column 3: the kind of the movement.
std::wstring KindCell(const db::Var& v) {
    // Only a value that TypeOfStored reads as a receipt shows 进. Every other stored n_type shows
    // 出.
    return TypeOfStored(v.ToInt64()) == MovementType::Receipt ? L"进" : L"出";
}

}  // namespace

pages::ListPageDef MovementListDef() {
    pages::ListPageDef s;
    s.formName = L"CostMsFrm";
    s.slot = core::SlotCostList;
    s.table = L"tcost";
    s.columnCount = 11;
    s.captions = L"ID,#单号,材料名称,♀进/出,￥单价,Ω数量,￥总价,进货单位,经办人,操作时间,id";
    s.widths = L"30,50,80,50,60,60,60,100,60,120,0";
    s.aligns = L"2,2,0,1,2,2,2,0,0,2,0";
    // Every row shows the handler and the movement's date, however it came
    // into the grid (load, add, edit or search).
    s.cells = {{L"s_billno"}, {L"s_name"},   {L"n_type", L"", KindCell}, {L"f_price"}, {L"n_count"},
               {L"f_sumprice"}, {L"s_supplier"}, {L"s_man"},          {L"s_date"},  {L"id1"}};
    // The ten cells fill grid columns 1 to 10 in order. So id1, the last one and 0 wide, is column
    // 10.
    s.idColumn = 10;

    s.editor = []() -> controls::Form& { return controls::Instance<CostFrm>(); };
    s.editorSlot = core::SlotCostEditor;
    s.addKey = L"id1";
    // The editor opens on the page of the movement's kind.
    s.prepareEdit = [](core::FormSlot& slot, const controls::TavrinListA& grid, long row) {
        // Column 3 holds KindCell's text, so a row showing 出 sets Kind 0 and any other row sets
        // -1.
        slot.Kind = grid.CellText(row, 3) == L"出" ? 0 : -1;
    };

    s.addStatus = L"新增耗材进出料记录";
    s.editStatus = L"耗材进出料记录修改、查看";
    s.deleteStatus = L"删除耗材进出料记录, 注意:将回影响库存耗材数量、金额、单价";
    s.deleteStatusAt = pages::DeleteStatusAt::AfterOk;
    s.searchPrefix = L"查询结果:";

    s.dateColumn = L"s_date";
    s.nameColumn = L"s_name";
    s.querySpec = L"订单号////s_billno/=,类型/0//0-出货  1-进货/n_type/=,经办人////s_man/Like";
    s.compoundDateColumn = L"s_date";

    s.exportLayout.templateFile = std::wstring(sheet::kCostMsTemplate);
    s.exportLayout.fileName = L"耗材收支汇总表.xlsx";
    s.exportLayout.title = L"耗料收支记录";
    s.exportLayout.lastCell = 9;
    s.exportLayout.statusPrefix = L"导出耗材进出料记录, 路径:";
    // The price, count and amount cells are exported as numbers.
    s.exportLayout.numberCells = {4, 5, 6};

    s.framedToolbar = true;
    s.tools = pages::FrameToolbar(L"品名:", true);
    return s;
}

pages::HookResult CostMsFrm::DeleteRows(IDataConnection* conn, const std::vector<int32_t>& ids,
                                        const std::vector<long>&) {
    // Cleared first, so a refused or failed delete leaves nothing for AfterDelete to report.
    withoutMaterial_ = 0;
    const core::StoreResult out = DeleteMovementsIn(conn, std::vector<int64_t>(ids.begin(), ids.end()));
    if (!out.ok()) return pages::HookResult::Refuse(out.error);
    withoutMaterial_ = out.unposted;
    return pages::HookResult::Ok();
}

void CostMsFrm::AfterDelete() {
    if (withoutMaterial_ > 0)
        pages::ShowNotice(std::to_wstring(withoutMaterial_) + L" 条记录的材料已不在库存材料中, 记录已删除, 库存未变动.",
                          pages::IconInfo);
    // Reset after reporting, so the next delete starts from zero.
    withoutMaterial_ = 0;
}

}  // namespace tavrin::stock
