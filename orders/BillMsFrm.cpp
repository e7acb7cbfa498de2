/*
 * Defines the order list page (table tbill) and the hooks that go with it. BillListDef gives the
 * columns, the search and export settings, and the toolbar. It also names BillFrm as the editor
 * for adding and changing orders. ArrangeToolbar moves the toolbar to the bottom edge after the
 * page is laid out. DeleteRows passes the ticked ids and their order numbers to DeleteBillsIn.
 * RestoreMenuIcons puts the icon bitmap back on the main window's menu.
 */
#include "orders/BillMsFrm.h"

#include "core/Connection.h"
#include "core/ModuleState.h"
#include "orders/BillFrm.h"
#include "orders/BillStore.h"
#include "orders/core/SavePlan.h"
#include "pages/Messages.h"

namespace tavrin::orders {

using namespace tavrin::controls;
using pages::PageOp;
using pages::ToolItem;
using pages::ToolKind;

pages::ListPageDef BillListDef() {
    pages::ListPageDef s;
    s.formName = L"BillMsFrm";
    s.slot = core::SlotBillList;
    s.table = L"tbill";
    s.loadOrder = L"s_billtime desc";
    s.columnCount = 14;
    s.captions = L"ID,#订单号,单位,品名,￥单价,Ω数量,￥总价,￥订金,￥已付,￥应收,付货日期,下单日期,♀结单否,id";
    s.widths = L"30,50,120,80,50,60,50,50,50,50,120,120,50,0";
    s.aligns = L"2,2,0,0,2,2,2,2,2,2,2,1,1,1";
    // Only 結单否 is converted, by SettledMark on n_ynfinish as a 64-bit integer; every other cell
    // shows its column as stored.
    s.cells = {{L"s_no"},      {L"s_corp"},    {L"s_cargoname"}, {L"f_price"},  {L"n_count"},
               {L"f_sumprice"}, {L"f_precash"}, {L"f_pay"},       {L"f_recepay"}, {L"s_outtime"},
               {L"s_billtime"},
               {L"n_ynfinish", L"", [](const db::Var& v) { return SettledMark(v.ToInt64()); }},
               {L"id1"}};
    // Index 13 is the last caption, "id", whose width is 0, so the record id sits in a hidden
    // column.
    s.idColumn = 13;

    // The page gets its editor through Instance<BillFrm>() each time it asks, and opens it in the
    // SlotBillEditor slot.
    s.editor = []() -> Form& { return Instance<BillFrm>(); };
    s.editorSlot = core::SlotBillEditor;
    s.addKey = L"s_no";

    s.addStatus = L"增加订单";
    s.editStatus = L"订单修改、查看";
    s.deleteStatus = L"删除所选订单";
    s.deleteStatusAt = pages::DeleteStatusAt::BeforeQuestion;
    s.searchPrefix = L"简单查询, 结果:";

    s.dateColumn = L"s_billtime";
    s.querySpec = L"订单号////s_no/=,单位//yes//s_corp/Like,品名////s_cargoname/Like,"
                  L"完成否/0//0-否  1-是/n_ynfinish/==,欠款/0///f_recepay/>,不欠款/0//不需修改/f_recepay/==";
    s.compoundDateColumn = L"s_billtime";
    s.compoundStatusPrefix = L"复合查询, 结果:";

    s.exportLayout.templateFile = L"BillMs.xlsx";
    s.exportLayout.fileName = L"订单汇总表.xlsx";
    s.exportLayout.title = L"订单汇总表";
    s.exportLayout.lastCell = 12;
    s.exportLayout.statusPrefix = L"导出路径:";
    s.exportLayout.footerSuffix = L"          单位：元";
    // Counting the captions from 0, cells 4 to 9 run from ￥单价 to ￥应收.
    s.exportLayout.numberCells = {4, 5, 6, 7, 8, 9};

    // The toolbar lies loose along the bottom edge; ArrangeToolbar sets the tops.
    s.framedToolbar = false;
    s.frameHeight = 315;
    // The lefts and tops here are only starting values; ArrangeToolbar resets every top and moves
    // the check box and the date group.
    s.tools = {
        {L"TavrinButton1", ToolKind::Button, L"增加", 0, 0, 615, 315, PageOp::Add},
        {L"TavrinButton2", ToolKind::Button, L"删除", 600, 0, 615, 315, PageOp::Delete},
        {L"TavrinButton4", ToolKind::Button, L"打印", 1200, 0, 615, 315, PageOp::None},
        {L"TavrinButton5", ToolKind::Button, L"导出", 1800, 0, 735, 315, PageOp::Export},
        {L"TavrinButton3", ToolKind::Button, L"查询", 2520, 0, 615, 315, PageOp::Search},
        {L"TavrinButton6", ToolKind::Button, L"", 3120, 0, 255, 315, PageOp::Query, L"arrowdown.png"},
        {L"TavrinCheck1", ToolKind::Check, L"全选", 3390, 0, 855, 255, PageOp::CheckAll},
        // The date boxes are wide enough for a full date beside their icon.
        {L"StartDate", ToolKind::DateBox, L"", 6000, 0, 1575, 315},
        {L"btnStart", ToolKind::Button, L"", 7320, 0, 255, 315, PageOp::StartCalendar, L"calendar.png"},
        {L"Label1", ToolKind::Label, L"-", 7740, 0, 90, 180},
        {L"EndDate", ToolKind::DateBox, L"", 7860, 0, 1575, 315},
        {L"BtnEnd", ToolKind::Button, L"", 9180, 0, 255, 315, PageOp::EndCalendar, L"calendar.png"},
    };
    return s;
}

void BillMsFrm::ArrangeToolbar() {
    auto* b1 = Button(L"TavrinButton1");
    auto* b6 = Button(L"TavrinButton6");
    auto* btnStart = Button(L"btnStart");
    auto* btnEnd = Button(L"BtnEnd");
    Control* label = Controls(L"Label1");
    // If any of these controls is missing, the whole layout is left as it was and nothing moves.
    if (!b1 || !b6 || !btnStart || !btnEnd || !label || !StartDate || !EndDate || !TavrinCheck1) return;
    // For example, a height of 6000 with a 315-high button gives a top of 5635.
    const double top = Height() - b1->Height() - 50;
    b1->Top(top);
    for (const wchar_t* name : {L"TavrinButton2", L"TavrinButton3", L"TavrinButton4", L"TavrinButton5", L"TavrinButton6"})
        if (auto* b = Button(name)) b->Top(top);
    TavrinCheck1->Top(top);
    TavrinCheck1->Left(b6->Left() + b6->Width() + pages::PixelsX(2));
    StartDate->Top(top);
    btnEnd->Top(top);
    // The date group is placed right to left from BtnEnd, so it stays against the right edge at
    // any width. Each part takes its left from the part placed just before it.
    btnEnd->Left(Width() - btnEnd->Width() - pages::PixelsX(3));
    EndDate->Top(top);
    EndDate->Left(btnEnd->Left() - EndDate->Width() + pages::PixelsX(1));
    btnStart->Top(top);
    btnStart->Left(EndDate->Left() - pages::PixelsX(10) - btnStart->Width());
    StartDate->Left(btnStart->Left() - StartDate->Width() + pages::PixelsX(1));
    label->Left(EndDate->Left() - label->Width() - pages::PixelsX(2));
    // The dash is 2 pixels left of EndDate and 3 pixels lower than it.
    label->Top(EndDate->Top() + pages::PixelsY(3));
}

pages::HookResult BillMsFrm::DeleteRows(IDataConnection* conn, const std::vector<int32_t>& ids,
                                        const std::vector<long>& rows) {
    // The ids are widened to 64 bits for DeleteBillsIn. The order numbers come from column 1
    // (#订单号) of each given row, in the order the rows are listed.
    std::vector<int64_t> wide(ids.begin(), ids.end());
    std::vector<std::wstring> numbers;
    for (long row : rows) numbers.push_back(TavrinListA1->CellText(row, 1));
    core::StoreResult r = DeleteBillsIn(conn, wide, numbers);
    // A failed delete refuses the operation and carries the store's error text back to the page.
    return r.ok() ? pages::HookResult::Ok() : pages::HookResult::Refuse(r.error);
}

void BillMsFrm::RestoreMenuIcons() {
    // The main window is found by its name, as the forms find each other's controls.
    for (Form* form : LoadedForms()) {
        // Every loaded form whose name matches MainFrm under EqualName is handled, not just the
        // first one.
        if (!Form::EqualName(form->Name(), L"MainFrm")) continue;
        if (auto* menu = form->Find<TavrinMenu>(L"TavrinMenu1"))
            menu->SetIconBitmap(LoadPicture(core::Module().AppPath + L"skin\\menu\\ico.bmp"), 9, 3);
    }
}

}  // namespace tavrin::orders
