/*
 * Builds and runs the order editor. Design adds every control in twips, each page's controls
 * shifted left by kPageOffset per page number and recorded in onStrip_, and CreateStrip then puts
 * them into a five-page tab strip. Form_Load sets new-order defaults, builds the paper menus and,
 * in edit mode, loads the stored order over the defaults. Values and ShowValues turn the controls
 * into a BillValues record and back; the save compares that record with loaded_, and edits of
 * price, count, deposit and payment recompute the total and receivable only while recalculate_ is
 * set.
 */
#include "orders/BillFrm.h"

#include <olectl.h>

#include "common/text/Trim.h"
#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/RegionFormat.h"
#include "orders/BillStore.h"
#include "orders/WorkTicketExport.h"
#include "orders/core/Amounts.h"
#include "pages/EditorPieces.h"
#include "pages/Messages.h"
#include "pages/RecordEditor.h"

namespace tavrin::orders {

using namespace tavrin::controls;
using core::FormSlots;
using core::Module;
using com::Variant;

namespace {

// A control on page p goes in at its design left less p × the strip's page pitch; page-0 controls
// keep their left.
constexpr double kPageOffset = pages::EditorStrip::kPagePitch;
constexpr const wchar_t* kStripName = L"TavrinFrmTab1";
// The first item of each paper menu; picking it writes an empty cell.
constexpr const wchar_t* kBlankItem = L"空白数据";

// The strip's background: the form's own colour, a shade lighter towards the bottom.
ComPtr<IPictureDisp> StripBackground(int w, int h) {
    // Each row gets its own brush: lift = y × 10 / h runs from 0 up to at most 9, adding lift / 2
    // to red and lift / 3 to green. In a 300-row bitmap row 150 has lift 5, so red is 0xF2 and
    // green 0xF5; the max keeps h = 0 from dividing by zero.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (int y = 0; y < h; ++y) {
        const int lift = (y * 10) / std::max(1, h);
        HBRUSH b = CreateSolidBrush(RGB(0xF0 + lift / 2, 0xF4 + lift / 3, 0xFA));
        RECT row{0, y, w, y + 1};
        FillRect(mem, &row, b);
        DeleteObject(b);
    }
    // The bitmap is selected out before the picture takes it.
    SelectObject(mem, old);
    DeleteDC(mem);
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof(pd);
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    ComPtr<IPictureDisp> pic;
    // TRUE hands the bitmap to the picture; when the picture can't be made it is deleted here and
    // an empty pointer is returned.
    if (FAILED(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid()))) DeleteObject(bmp);
    return pic;
}

// Column 0 is skipped; ShowValues puts an empty cell back in its place, so a row round-trips.
// Every row is read, blank ones included.
GridRows RowsOf(const TavrinListA& grid) {
    GridRows rows;
    const GridModel& m = grid.Model();
    const long columns = static_cast<long>(m.ColumnCount());
    for (long r = 0; r < m.RowCount(); ++r) {
        GridRow row;
        for (long c = 1; c < columns; ++c) row.push_back(m.CellText(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

BillFrm::BillFrm() : Form(L"BillFrm") {
    SetDesignSize(9450, 6000);
    showInTaskbar = false;
}

BillFrm::~BillFrm() = default;

TavrinText& BillFrm::Box(const std::wstring& name, double left, double top, double width, double height,
                         const std::wstring& ruleA, const std::wstring& icon, int page) {
    // The page shift, the first rule and the icon are applied, then ApplySettings; callers that
    // set more rules call it again.
    auto& box = Add<TavrinText>(name, left - kPageOffset * page, top, width, height);
    box.srulea = ruleA;
    box.tipicokey = icon;
    box.ApplySettings();
    onStrip_.push_back(&box);
    return box;
}

Label& BillFrm::PageLabel(const std::wstring& text, double left, double top, double width, int page, UINT align) {
    // Labels are named from the running count of onStrip_, which holds boxes and buttons too:
    // after BtnPrint and BtnExport the first page label is Label3. They sit 45 lower and are 240
    // high beside the 300-high boxes.
    auto& label = Add<Label>(L"Label" + std::to_wstring(onStrip_.size() + 1), left - kPageOffset * page, top + 45,
                             width, 240);
    label.Caption(text);
    label.alignment = align;
    onStrip_.push_back(&label);
    return label;
}

TavrinButton& BillFrm::Button(const std::wstring& name, const std::wstring& caption, double left, double top,
                              double width, int page) {
    auto& b = Add<TavrinButton>(name, left - kPageOffset * page, top, width, 300);
    // An empty caption leaves the button's own, for the picture buttons.
    if (!caption.empty()) b.Caption(caption);
    onStrip_.push_back(&b);
    return b;
}

void BillFrm::Design() {
    // Starts from empty lists and fresh state: recalculation on, nothing loaded, current row and
    // print column 0.
    onStrip_.clear();
    bindBoxes.clear();
    loaded_.reset();
    recalculate_ = true;
    CurrentRow = 0;
    PrintColumn = 0;

    TavrinForm1 = &pages::AddTitleBar(*this, L"-订单记录");

    MacButton1 = &Add<TavrinMacButton>(L"MacButton1", 6960, 5520, 1095, 345);
    MacButton1->Caption(L"保存退出");
    MacButton1->Click = [this] { SaveRecord_Click(); };
    MacButton2 = &Add<TavrinMacButton>(L"MacButton2", 8160, 5520, 1095, 345);
    MacButton2->Caption(L"放弃退出");
    MacButton2->Click = [this] { CancelEdit_Click(); };
    capMemo = &Add<Label>(L"capMemo", 360, 5640, 6360, 240);
    capMemo->Caption(L"说明：1.单号自动生成, 不能修改. 2.总价,应收账款不可修改.");
    capMemo->foreColor = RGB(0x30, 0x50, 0x90);
    TavrinMenu1 = &Add<TavrinMenu>(L"TavrinMenu1", 6960, 0, 0, 0);
    TavrinMenu1->MenuClick = [this](const std::wstring& key, const std::wstring& caption, const std::wstring&) {
        TavrinMenu1_MenuClick(key, caption);
    };
    TavrinCalendar1 = &calendar_.Add(*this);

    // The two buttons every page shows (the strip's FixOcxList keeps them in place).
    BtnPrint = &Button(L"BtnPrint", L"打印", 240, 0, 495);
    // The print button only points to the export in the status bar.
    BtnPrint->Click = [] { core::SetStatusText(Module().StatusPanelInfo, L"打印功能集成在导出Excel中"); };
    BtnExport = &Button(L"BtnExport", L"导出", 720, 0, 495);
    BtnExport->Click = [this] { ExportWorkTicket(); };

    // Page 0 "基本信息": left column boxes at 1560, right column at 4440.
    // The date boxes are as wide as the others: a full date beside the box's icon
    // needs it; their buttons follow them, overlapping the box by a pixel.
    const double L1 = 480, B1 = 1560, L2 = 3360, B2 = 4440, LW = 1050, W = 1575, DW = 1575, WW = 4455;
    PageLabel(L"  ＃单号：", L1, 600, LW);
    txtBillNo = &Box(L"txtBillNo", B1, 600, W, 300, L"n", L"card");
    PageLabel(L"客户名称：", L2, 600, LW);
    txtCorpName = &Box(L"txtCorpName", B2, 600, W, 300, L"*", L"man");
    TavrinButton1 = &Button(L"TavrinButton1", L"...", 6000, 600, 375);
    TavrinButton1->Click = [this] { PickCustomer_Click(); };
    BtnCustomAsk = &Button(L"BtnCustomAsk", L"", 6360, 600, 375);
    BtnCustomAsk->Picture(L"customer.png");
    BtnCustomAsk->Click = [this] { ViewCustomer_Click(); };
    PageLabel(L"品名：", L1, 960, LW);
    txtName = &Box(L"txtName", B1, 960, WW, 300, L"*");
    PageLabel(L"*", B1 + WW + 60, 960, 240, 0, DT_LEFT).foreColor = RGB(0xD0, 0x30, 0x30);
    PageLabel(L"下单日期：", L1, 1320, LW);
    txtBillDate = &Box(L"txtBillDate", B1, 1320, DW, 300, L"*", L"Date0");
    btnBillDate = &Button(L"btnBillDate", L"", B1 + DW - 15, 1320, 255);
    btnBillDate->Picture(L"calendar.png");
    btnBillDate->Click = [this] { DateButton_Click(*txtBillDate, *btnBillDate, true); };
    PageLabel(L"付货日期：", L2 + 45, 1320, LW - 45);
    txtOutDate = &Box(L"txtOutDate", B2, 1320, DW, 300, L"*", L"Date0");
    BtnOutDate = &Button(L"BtnOutDate", L"", B2 + DW - 15, 1320, 255);
    BtnOutDate->Picture(L"calendar.png");
    BtnOutDate->Click = [this] { DateButton_Click(*txtOutDate, *BtnOutDate, false); };

    // A money box: the first rule through Box, then two more and ApplySettings again so they take
    // effect.
    auto money = [&](const std::wstring& name, double left, double top) {
        TavrinText& b = Box(name, left, top, W, 300, L"n.");
        b.sruleb = L"n\\0";
        b.srulec = L"(.),n\\0,n\\0";
        b.ApplySettings();
        return &b;
    };
    PageLabel(L"  ￥单价：", L1, 1800, LW);
    txtPrice = money(L"txtPrice", B1, 1800);
    PageLabel(L"Ω数  量：", L2, 1800, LW);
    txtCount = &Box(L"txtCount", B2, 1800, W, 300, L"n");
    txtCount->sruleb = L"n\\0";
    txtCount->holdscount = true;
    txtCount->ApplySettings();
    PageLabel(L"∑￥总价：", L1, 2160, LW);
    txtSumPrice = money(L"txtSumPrice", B1, 2160);
    PageLabel(L"￥订  金：", L2, 2160, LW);
    txtPrePay = money(L"txtPrePay", B2, 2160);
    PageLabel(L"  ￥付款：", L1, 2520, LW);
    txtPay = money(L"txtPay", B1, 2520);
    PageLabel(L"￥应收款：", L2, 2520, LW);
    txtRecePay = money(L"txtRecePay", B2, 2520);
    // The total follows the price and the count alone: a deposit or a payment
    // changes the receivable only, so a stored total (a discount an earlier
    // version let be typed) stays until its price or count changes.
    for (TavrinText* amount : {txtPrice, txtCount}) amount->Change = [this] { RecalcAmounts(); };
    for (TavrinText* amount : {txtPrePay, txtPay}) amount->Change = [this] { RecalcReceivable(); };
    PageLabel(L"要求：", L1, 3000, LW);
    txtCondition = &Box(L"txtCondition", B1, 3000, WW, 300, L"*", L"memo");
    PageLabel(L"是否结单：", L1, 3360, LW);
    // Both options share the name optFinish as a control array; index 0 is the open state, so
    // Values reads settled as index 0 being off.
    auto& open = AddAt<TavrinOption>(L"optFinish", 0, B1, 3375, 1000, 255);
    open.Caption(L"未结单");
    auto& done = AddAt<TavrinOption>(L"optFinish", 1, 2640, 3375, 1000, 255);
    done.Caption(L"已结单");
    onStrip_.push_back(&open);
    onStrip_.push_back(&done);
    optFinish = Array<TavrinOption>(L"optFinish");
    PageLabel(L"备注：", L1, 3720, LW);
    txtBillMemo = &Box(L"txtBillMemo", B1, 3720, WW, 300, L"*", L"memo");
    PageLabel(L"增加：", L1, 4080, LW);
    // Empty for now; InitNewBill and ShowValues fill these four captions.
    capAdder = &PageLabel(L"", B1, 4080, 1800, 0, DT_LEFT);
    PageLabel(L"增加时间：", L2 + 240, 4080, LW);
    capAddTime = &PageLabel(L"", 4680, 4080, 2400, 0, DT_LEFT);
    PageLabel(L"修改：", L1, 4440, LW);
    capUpdator = &PageLabel(L"", B1, 4440, 1800, 0, DT_LEFT);
    PageLabel(L"修改时间：", L2 + 240, 4440, LW);
    capUpdateTime = &PageLabel(L"", 4680, 4440, 2400, 0, DT_LEFT);

    // Pages 1 "裁纸" and 2 "印刷": a grid, and 删除 / 增加 below it.
    auto grid = [&](const std::wstring& name, int page, const std::wstring& editable) {
        // Both grids share one rectangle; the page shift alone keeps them apart.
        auto& g = Add<TavrinListA>(name, 360 - kPageOffset * page, 600, 8415, 3855);
        g.itemheight = 16;
        g.ynneednumcol = true;
        g.checkbox = true;
        g.editboxenable = true;
        g.editboxcol = editable;
        // CurrentRow feeds AddGridRow and the paper menus' writes.
        g.RowChange = [this](long, long& row, long) { CurrentRow = row; };
        g.GridClick = [this, &g](int, int, long, long) { Grid_GridClick(g); };
        g.CellClick = [this, &g](int16_t x, int16_t y, int16_t column, long) { Grid_CellClick(g, x, y, column); };
        onStrip_.push_back(&g);
        return &g;
    };
    // The columns the in-place editor may open are given as a comma list.
    TavrinListA1 = grid(L"TavrinListA1", 1, L"2,3,4,5");
    btnCutDel = &Button(L"btnCutDel", L"删除", 7560, 4560, 615, 1);
    btnCutAdd = &Button(L"btnCutAdd", L"增加", 8160, 4560, 615, 1);
    btnCutAdd->Click = [this] { AddGridRow(*TavrinListA1); };
    btnCutDel->Click = [this] { DeleteGridRows(*TavrinListA1); };
    TavrinListA2 = grid(L"TavrinListA2", 2, L"1,4,5,6");
    btnPrintDel = &Button(L"btnPrintDel", L"删除", 7560, 4560, 615, 2);
    btnPrintAdd = &Button(L"btnPrintAdd", L"增加", 8160, 4560, 615, 2);
    btnPrintAdd->Click = [this] { AddGridRow(*TavrinListA2); };
    btnPrintDel->Click = [this] { DeleteGridRows(*TavrinListA2); };

    // Page 3 "装订": eighteen counters in two columns, then the note.
    const wchar_t* bindLabels[kBindCounterCount] = {
        L"Ω撞：",     L"  Ω钉：",   L"  Ω信封：", L"  Ω数：",   L"  Ω糊皮：", L"  Ω档案袋：",
        L"Ω套：",     L"  Ω裱：",   L"Ω手提袋：", L"Ω折页：",   L"  Ω打孔：", L"Ω拴绳：",
        L"  Ω配页：", L"Ω锁线：",   L"  Ω扣刀：", L"Ω粘页：",   L"Ω割：",     L"Ω覆膜："};
    // Even indexes fill the left column at 3240, odd ones the right at 5400, two per 360-high row:
    // i = 5 lands right at top 600 + 2 × 360 = 1320, its label 1140 to the left and 15 higher.
    for (size_t i = 0; i < kBindCounterCount; ++i) {
        const bool right = i % 2 == 1;
        const double top = 600 + 360 * static_cast<double>(i / 2);
        const double left = right ? 5400 : 3240;
        PageLabel(bindLabels[i], left - 1140, top - 15, 1110, 3);
        TavrinText& b = Box(std::wstring(kBindCounters[i].box), left, top, 975, 285, L"n", {}, 3);
        b.sruleb = L"n\\0";
        b.holdscount = true;
        b.ApplySettings();
        // bindBoxes follows kBindCounters, the index Values and ShowValues use for bind.counters.
        bindBoxes.push_back(&b);
    }
    PageLabel(L"*", 3240 + 975 + 60, 600, 240, 3, DT_LEFT).foreColor = RGB(0xD0, 0x30, 0x30);
    PageLabel(L"备注：", 3240 - 1140, 3960, 1110, 3);
    txtBindMemo = &Box(L"txtBindMemo", 3240, 3960, 5175, 300, L"*", L"memo", 3);

    // Page 4 "成品".
    // The size is stored as text; the other three are counts.
    auto product = [&](const std::wstring& name, const std::wstring& label, double top, const std::wstring& rule,
                       bool count = true, double width = 1695) {
        PageLabel(label, 3960 - 1140, top, 1110, 4);
        // Only text boxes (rule "*") get the memo icon; count boxes get the second rule, and count
        // decides holdscount, false for the size.
        TavrinText& b = Box(name, 3960, top, width, 300, rule, rule == L"*" ? L"memo" : L"", 4);
        if (rule == L"n") {
            b.sruleb = L"n\\0";
            b.holdscount = count;
            b.ApplySettings();
        }
        return &b;
    };
    txtProductSize = product(L"txtProductSize", L"  大小：", 600, L"n", false);
    PageLabel(L"*", 3960 + 1695 + 60, 600, 240, 4, DT_LEFT).foreColor = RGB(0xD0, 0x30, 0x30);
    txtProductDao = product(L"txtProductDao", L"Ω刀数：", 960, L"n");
    txtProductWorkCount = product(L"txtProductWorkCount", L"  Ω工作量：", 1320, L"n");
    txtProductCount = product(L"txtProductCount", L"Ω成品数量：", 1680, L"n");
    txtProductMemo = product(L"txtProductMemo", L"备注：", 2160, L"*", false, 4455);
}

void BillFrm::CreateStrip() {
    // The strip keeps its own default font, 宋体 9 pt with the GB2312 character set.
    auto background = StripBackground(PxX(9135), PxY(4935));
    const olehost::DesignValues design = {
        {L"TabCount", Variant(short(5))},
        {L"ActiveTab", Variant(short(0))},
        {L"TabBarPos", Variant(1)},
        {L"BarWidth", Variant(short(60))},
        {L"CaptionPos", Variant(1)},
        {L"DelButton", Variant(false)},
        {L"FixOcxList", Variant(L"btnPrint,btnExport")},
        {L"SkinPath", Variant(L"temp")},
        {L"Picture", Variant(static_cast<IDispatch*>(background.Get()))},
    };
    // Controls at a negative left are hidden; page-0 controls, the two fixed buttons among them,
    // never are.
    if (!TavrinFrmTab1.Create(*this, kStripName, {120, 480, 9135, 4935}, design)) {
        // Without the strip every page would lie on top of the other: show the first only.
        for (Control* c : onStrip_)
            if (c->Left() < 0) c->Visible(false);
        return;
    }
    // Each recorded control goes into the strip, the fixed buttons included.
    for (Control* c : onStrip_) TavrinFrmTab1.Contain(*c);
}

void BillFrm::Form_Load() {
    // The mode comes from the editor's slot, set by whoever opened it.
    const int32_t mode = FormSlots()[core::SlotBillEditor].Mode;
    // The design caption of capMemo gives way to a title for the mode; any mode besides new and
    // edit gets the viewing title.
    capMemo->Caption(mode == core::ModeNew ? L"增加订单" : mode == core::ModeEdit ? L"修改订单" : L"查看订单");
    PaperKindOpen = PaperColorOpen = false;
    TavrinForm1->SkinRoot(core::AppFolder());
    TavrinForm1->AttachForm(Hwnd());

    CreateStrip();
    const wchar_t* captions[] = {L"基本信息", L"裁纸", L"印刷", L"装订", L"成品"};
    for (int16_t i = 0; i < 5; ++i) TavrinFrmTab1.SetBarCaption(i, captions[i], true);
    // The number is generated or loaded, never typed; the total and the
    // receivable are computed, never typed, so the receivable saved is always
    // the total less deposit and payment.
    for (TavrinText* box : {txtBillNo, txtSumPrice, txtRecePay}) box->Locked(true);
    // The order matters: columns first, then the new-order defaults, the menus, and in edit mode
    // the stored order over the defaults.
    InitGrids();
    calendar_.Attach(*this);
    InitNewBill();
    InitPaperMenus();
    LoadRecord();
    // Exporting stays off for a new order.
    if (mode == core::ModeNew) BtnExport->Enabled(false);
    for (int i = 0; i < 2; ++i) {
        optFinish[i].SkinPath(core::AppFolder() + L"\\Skin\\Option");
        // Both option buttons load their skin from the program's Skin\Option folder.
        optFinish[i].LoadSkin();
    }
}

void BillFrm::Form_Resize() {
    // A minimized window is left as it is; otherwise the title bar follows the width and both
    // grids lay out again.
    if (Minimized()) return;
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
    TavrinListA1->ReLayout();
    TavrinListA2->ReLayout();
}

void BillFrm::Form_Unload(bool&) {
    // The popups are hidden and the strip released before the window goes.
    TavrinMenu1->HideAll();
    TavrinCalendar1->HideCalendar();
    TavrinFrmTab1.Release();
}

void BillFrm::InitGrids() {
    TavrinListA1->SetColumns(kCutColumnCount, std::wstring(kCutCaptions), std::wstring(kCutWidths),
                             std::wstring(kCutAligns));
    TavrinListA1->ShowGrid();
    TavrinListA1->RefreshGrid();
    TavrinListA2->SetColumns(kPrintColumnCount, std::wstring(kPrintCaptions), std::wstring(kPrintWidths),
                             std::wstring(kPrintAligns));
    TavrinListA2->ShowGrid();
    TavrinListA2->RefreshGrid();
}

void BillFrm::InitNewBill() {
    std::wstring error;
    // Only a peek: when it fails the notice shows and the number box stays empty; the save later
    // shows the number it returns.
    auto next = PeekNextBillNo(core::DbConnection().Get(), &error);
    if (!next) pages::ShowNotice(error, pages::IconRefused);
    txtBillNo->Text(next ? std::to_wstring(*next) : std::wstring());
    txtCorpName->Text(L"");
    txtName->Text(L"");
    txtBillDate->Text(pages::TodayDate());
    txtOutDate->Text(pages::TodayDate());
    // All six amount boxes start as the text 0.
    for (TavrinText* b : {txtSumPrice, txtCount, txtPrice, txtPay, txtPrePay, txtRecePay}) b->Text(L"0");
    optFinish[0].Value(true);
    optFinish[1].Value(false);
    txtBillMemo->Text(L"");
    const std::wstring now = pages::NowStamp();
    capAdder->Caption(Module().CurrentUser);
    capAddTime->Caption(now);
    capUpdator->Caption(Module().CurrentUser);
    capUpdateTime->Caption(now);
    for (TavrinText* b : {txtProductSize, txtProductDao, txtProductWorkCount, txtProductCount, txtProductMemo}) b->Text(L"");
    TavrinListA1->ClearRows();
    TavrinListA2->ClearRows();
}

void BillFrm::InitPaperMenus() {
    const std::wstring menu = Module().AppPath + L"skin\\menu\\";
    TavrinMenu1->SetIconBitmap(LoadPicture(menu + L"ico.bmp"), 15, 3);
    TavrinMenu1->SetCheckBitmap(LoadPicture(menu + L"check.bmp"), 1, 4);
    TavrinMenu1->SetBackBitmap(LoadPicture(menu + L"menubk1.bmp"));
    TavrinMenu1->SetOrigin(static_cast<int16_t>(TavrinMenu1->Left()), static_cast<int16_t>(TavrinMenu1->Top()));
    struct Dictionary {
        const wchar_t *key, *itemKey, *keyword;
    } dictionaries[] = {{L"PAPERKIND", L"paperkind", L"PaperType"}, {L"PAPERCOLOR", L"papercolor", L"PaperColor"}};
    // Each dictionary gives a popup under its key, a blank item carrying the item key, then every
    // paper entry the database lists under its keyword.
    for (const Dictionary& d : dictionaries) {
        TavrinMenuPopup& popup = TavrinMenu1->Menus().Add(d.key);
        popup.Items().Add(0, kBlankItem, 0, 0, 0, 0, 0, d.itemKey);
        for (const std::wstring& item : PaperItems(core::DbConnection().Get(), d.keyword))
            popup.Items().Add(0, item, 0, 0, 0, 0, 0, L"");
    }
}

void BillFrm::LoadRecord() {
    const core::FormSlot& slot = FormSlots()[core::SlotBillEditor];
    if (slot.Mode != core::ModeEdit) return;
    // LoadBill fills a record that starts from the defaults shown.
    BillValues v = Values();
    std::wstring error, notice;
    if (LoadBill(core::DbConnection().Get(), slot.RecordId, v, &error, &notice)) {
        ShowValues(v);
        // loaded_ is read back from the controls rather than copied from v, so the save compares
        // like with like; grid cells, for example, pass through the grids both times.
        loaded_ = Values();
        if (!notice.empty()) pages::ShowNotice(notice, pages::IconInfo);
    } else if (!error.empty()) {
        pages::ShowNotice(error, pages::IconRefused);
    }
}

BillValues BillFrm::Values() const {
    BillValues v;
    // The record id comes from the slot, not from a control.
    v.recordId = FormSlots()[core::SlotBillEditor].RecordId;
    BillHeader& h = v.header;
    h.billNo = txtBillNo->Text();
    h.corp = txtCorpName->Text();
    h.name = txtName->Text();
    h.price = txtPrice->Text();
    h.count = txtCount->Text();
    h.sumPrice = txtSumPrice->Text();
    h.prePay = txtPrePay->Text();
    h.pay = txtPay->Text();
    h.recePay = txtRecePay->Text();
    h.billDate = txtBillDate->Text();
    h.outDate = txtOutDate->Text();
    h.condition = txtCondition->Text();
    h.memo = txtBillMemo->Text();
    // Settled is the second option, read as the first being off.
    h.settled = !optFinish[0].Value();
    h.adder = capAdder->Caption();
    h.addTime = capAddTime->Caption();
    h.updator = capUpdator->Caption();
    h.updateTime = capUpdateTime->Caption();
    // bindBoxes must hold kBindCounterCount entries, as Design makes them.
    for (size_t i = 0; i < kBindCounterCount; ++i) v.bind.counters[i] = bindBoxes[i]->Text();
    v.bind.memo = txtBindMemo->Text();
    v.product = {txtProductSize->Text(), txtProductDao->Text(), txtProductWorkCount->Text(), txtProductCount->Text(),
                 txtProductMemo->Text()};
    v.cuts = RowsOf(*TavrinListA1);
    v.prints = RowsOf(*TavrinListA2);
    return v;
}

void BillFrm::ShowValues(const BillValues& v) {
    // The stored amounts are shown as stored: a total an older version let be
    // typed by hand (a discount) is not recomputed by the boxes filling up.
    const bool recalculating = recalculate_;
    // With recalculation off, RecalcAmounts and RecalcReceivable return at once while the boxes
    // fill.
    recalculate_ = false;
    const BillHeader& h = v.header;
    txtBillNo->Text(h.billNo);
    txtCorpName->Text(h.corp);
    txtName->Text(h.name);
    txtBillDate->Text(h.billDate);
    txtOutDate->Text(h.outDate);
    txtSumPrice->Text(h.sumPrice);
    txtCount->Text(h.count);
    txtPrice->Text(h.price);
    txtPay->Text(h.pay);
    txtPrePay->Text(h.prePay);
    txtRecePay->Text(h.recePay);
    optFinish[0].Value(!h.settled);
    optFinish[1].Value(h.settled);
    txtBillMemo->Text(h.memo);
    txtCondition->Text(h.condition);
    capAdder->Caption(h.adder);
    capAddTime->Caption(h.addTime);
    capUpdator->Caption(h.updator);
    capUpdateTime->Caption(h.updateTime);
    // Cells go in as a list: a value with "," stays one cell.
    for (auto [grid, rows] : {std::pair{TavrinListA1, &v.cuts}, std::pair{TavrinListA2, &v.prints}}) {
        grid->ClearRows();
        for (const GridRow& row : *rows) {
            // The leading empty cell takes column 0, which RowsOf skips.
            std::vector<std::wstring> cells{std::wstring()};
            cells.insert(cells.end(), row.begin(), row.end());
            grid->AddRowCells(std::move(cells));
        }
        grid->RefreshGrid();
    }
    txtProductSize->Text(v.product.size);
    txtProductDao->Text(v.product.dao);
    txtProductCount->Text(v.product.count);
    txtProductWorkCount->Text(v.product.workCount);
    txtProductMemo->Text(v.product.memo);
    for (size_t i = 0; i < kBindCounterCount; ++i) bindBoxes[i]->Text(v.bind.counters[i]);
    txtBindMemo->Text(v.bind.memo);
    // The setting from before returns rather than a fixed true.
    recalculate_ = recalculating;
}

void BillFrm::RecalcAmounts() {
    // Returns while the result boxes aren't made yet or while ShowValues runs.
    if (!txtSumPrice || !txtRecePay || !recalculate_) return;
    Amounts a = orders::RecalcAmounts(txtPrice->Text(), txtCount->Text(), txtPrePay->Text(), txtPay->Text(),
                                      core::UserNumberFormat());
    txtSumPrice->Text(a.sumText);
    txtRecePay->Text(a.receivableText);
}

void BillFrm::RecalcReceivable() {
    if (!txtSumPrice || !txtRecePay || !recalculate_) return;
    // The receivable comes from the total as shown, not from price × count.
    txtRecePay->Text(
        orders::RecalcReceivable(txtSumPrice->Text(), txtPrePay->Text(), txtPay->Text(), core::UserNumberFormat())
            .receivableText);
}

void BillFrm::SaveRecord_Click() {
    // Product name, then customer: the first blank one gets the focus and nothing is saved;
    // kTypedBlanks decides what counts as blank.
    if (text::Trim(txtName->Text(), text::kTypedBlanks).empty()) {
        pages::ShowNotice(L"品名为必填", pages::IconInput);
        txtName->SetFocus();
        return;
    }
    if (text::Trim(txtCorpName->Text(), text::kTypedBlanks).empty()) {
        pages::ShowNotice(L"客户名称为必填", pages::IconInput);
        txtCorpName->SetFocus();
        return;
    }
    // Ends any in-place edit so its text is in the grid before Values reads it.
    TavrinListA1->EndEdit();
    TavrinListA2->EndEdit();
    core::FormSlot& slot = FormSlots()[core::SlotBillEditor];
    const BillValues v = Values();
    // An order saved as it was loaded stays as stored, its update stamp included.
    const bool unchanged = slot.Mode == core::ModeEdit && loaded_ && v == *loaded_;
    // View mode and an unchanged order write nothing but still leave with the number in Result.
    if ((slot.Mode == core::ModeNew || slot.Mode == core::ModeEdit) && !unchanged) {
        IDataConnection* conn = core::DbConnection().Get();
        // Counts are read as typed, with the region's marks; a count that is no
        // whole number is refused by name and nothing is written.
        const NumberFormat counts = core::UserNumberFormat();
        core::StoreResult r = slot.Mode == core::ModeNew ? SaveNewBill(conn, v, Module().CurrentUser, counts)
                                                         : SaveEditedBill(conn, v, Module().CurrentUser, counts);
        if (!r.ok()) {
            // Nothing was written: the window keeps what the user typed.
            pages::ShowNotice(r.error, pages::IconRefused);
            return;
        }
        // Another copy of the program may have taken the number shown meanwhile.
        if (r.billNo != txtBillNo->Text()) txtBillNo->Text(r.billNo);
        // The order was stored; only the customer's totals weren't updated.
        if (r.unposted > 0)
            pages::ShowNotice(
                L"客户「" + CustomerName(v.header) + L"」不在客户记录中, 订单已保存, 客户的订单数和金额未变动.",
                pages::IconInfo);
    }
    // Result carries the bill number back to whoever opened the editor.
    slot.Result = txtBillNo->Text();
    core::SetStatusText(Module().StatusPanelInfo, L"订单保存并退出");
    Unload();
}

void BillFrm::CancelEdit_Click() {
    // Cancelling also hands back the number shown, stored or not.
    FormSlots()[core::SlotBillEditor].Result = txtBillNo->Text();
    core::SetStatusText(Module().StatusPanelInfo, L"订单放弃退出");
    Unload();
}

void BillFrm::ViewCustomer_Click() {
    if (text::Trim(txtCorpName->Text(), text::kTypedBlanks).empty()) return;
    core::SetStatusText(Module().StatusPanelInfo, L"客户信息查看, 不能修改");
    core::FormSlot& slot = FormSlots()[core::SlotCustomEditor];
    slot.Mode = core::ModeView;
    slot.Param = txtCorpName->Text();
    // Nothing opens when no form of that name is registered.
    if (const core::FormEntry* viewer = core::FindForm(L"CustomFrm")) viewer->instance().ShowModal();
}

void BillFrm::PickCustomer_Click() {
    core::SetStatusText(Module().StatusPanelInfo, L"选择客户名, 只能选择已存在客户, 若为新客户请新建");
    core::ResetFormSlot(core::SlotCustomPicker);
    if (const core::FormEntry* picker = core::FindForm(L"CustomAsk")) picker->instance().ShowModal();
    // The picker's slot was reset before it opened, so the box takes the reset result if it was
    // never shown.
    txtCorpName->Text(FormSlots()[core::SlotCustomPicker].Result);
}

void BillFrm::DateButton_Click(TavrinText& box, TavrinButton& button, bool firstOfYear) {
    calendar_.ShowUnder(box, button, TavrinFrmTab1, firstOfYear);
}

void BillFrm::ClosePaperMenu(bool& flag, const wchar_t* key) {
    // Only a menu recorded as open is hidden; the flag then goes off.
    if (!flag) return;
    if (TavrinMenuPopup* popup = TavrinMenu1->Menus().Item(key)) popup->HideMenu();
    flag = false;
}

void BillFrm::Grid_GridClick(TavrinListA& grid) {
    ClosePaperMenu(PaperKindOpen, L"PAPERKIND");
    // A click in the print grid closes both menus; in the cut grid, only the kind menu.
    if (&grid == TavrinListA2) ClosePaperMenu(PaperColorOpen, L"PAPERCOLOR");
}

void BillFrm::Grid_CellClick(TavrinListA& grid, int16_t x, int16_t y, int16_t column) {
    const bool printing = &grid == TavrinListA2;
    // PrintColumn tells the menu click which print column to write.
    if (printing) PrintColumn = column;
    // The cut grid closes the kind menu; the print grid closes the colour menu when open,
    // otherwise the kind menu.
    if (!printing) ClosePaperMenu(PaperKindOpen, L"PAPERKIND");
    else if (PaperColorOpen) ClosePaperMenu(PaperColorOpen, L"PAPERCOLOR");
    else ClosePaperMenu(PaperKindOpen, L"PAPERKIND");
    // Pumping messages lets the closed menu go before another opens.
    PumpMessages();
    const wchar_t* menu = nullptr;
    // Cut column 1 and print column 2 open the kind menu, print column 3 the colour menu; any
    // other column opens none.
    if ((!printing && column == 1) || (printing && column == 2)) menu = L"PAPERKIND";
    else if (printing && column == 3) menu = L"PAPERCOLOR";
    if (!menu) return;
    // Cell pixels become twips, then the grid's placed left and the strip's left are added: x =
    // 100 at 15 twips per pixel, grid at 360 and strip at 120 gives 1980.
    const double px = x * static_cast<double>(controls::TwipsPerPixelX()) + PlacedLeft(grid) + TavrinFrmTab1.Left();
    const double py = y * static_cast<double>(controls::TwipsPerPixelY()) + PlacedTop(grid) + TavrinFrmTab1.Top();
    TavrinMenu1->ShowPopup(menu, GeneralNumberText(px), GeneralNumberText(py));
    (menu == std::wstring(L"PAPERKIND") ? PaperKindOpen : PaperColorOpen) = true;
}

void BillFrm::TavrinMenu1_MenuClick(const std::wstring& menuKey, const std::wstring& caption) {
    const std::wstring value = caption == kBlankItem ? std::wstring() : caption;
    if (menuKey == L"PAPERKIND") {
        PaperKindOpen = false;
        // The cut grid is taken as the one on screen when its placed left is inside the window;
        // otherwise the kind goes into the print grid at PrintColumn.
        if (PlacedLeft(*TavrinListA1) < Width()) TavrinListA1->SetRow(CurrentRow, value, 1);
        else TavrinListA2->SetRow(CurrentRow, value, PrintColumn);
    } else if (menuKey == L"PAPERCOLOR") {
        PaperColorOpen = false;
        TavrinListA2->SetRow(CurrentRow, value, PrintColumn);
    }
}

void BillFrm::AddGridRow(TavrinListA& grid) {
    // The new row goes in at CurrentRow.
    grid.AddRow(L"", CurrentRow);
    grid.RefreshGrid();
}

void BillFrm::DeleteGridRows(TavrinListA& grid) {
    // Nothing is stored before the save: the ticked rows just leave the grid.
    grid.EndEdit();
    // Only ticked rows go; the store changes only when the order is saved.
    grid.DeleteSelectedRows();
    grid.RefreshGrid();
}

void BillFrm::ExportWorkTicket() {
    // Exports what the window shows, saved or not.
    pages::ExportOutcome out = WriteWorkTicket(Values(), Module().AppPath, core::UserNumberFormat());
    PumpMessages();
    if (!out.ok) {
        pages::ShowNotice(L"导出失败: " + out.error, pages::IconRefused);
        return;
    }
    core::SetStatusText(Module().StatusPanelInfo, L"工作票导出路径:" + out.path);
    // Only after the user agrees is the file opened, with the program folder passed without its
    // trailing backslash.
    if (pages::AskOkCancel(L"是否打开已导出文件？"))
        core::Launch({L"Open", out.path, win::WithoutTrailingBackslash(Module().AppPath), SW_SHOWNORMAL, Hwnd()});
}

}  // namespace tavrin::orders
