#include "stock/movements/CostFrm.h"

#include "core/Connection.h"
#include "core/Dates.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/Numbers.h"
#include "core/RegionFormat.h"
#include "dialogs/picker/AskSeleBoxFrm.h"
#include "pages/EditorPieces.h"
#include "pages/Messages.h"
#include "pages/PageLogic.h"
#include "stock/core/MovementAmounts.h"
#include "stock/materials/WareHouseFrm.h"

namespace tavrin::stock {

using namespace tavrin::controls;
using com::Variant;

namespace {

// The pitch between the strip's pages: a control of page 1 is designed this
// far left of its place.
constexpr double kPage = pages::EditorStrip::kPagePitch;
constexpr double kLabelLeft = 120, kLabelWidth = 1380;     // left column labels, right-aligned
constexpr double kRightLabelLeft = 3180, kRightLabelWidth = 1230;
constexpr double kBoxLeft = 1560, kRightBoxLeft = 4440, kBoxWidth = 1575;
constexpr const wchar_t* kDateRuleB = L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1";

}  // namespace

pages::EditorDef MovementEditorDef() {
    pages::EditorDef s;
    s.formName = L"CostFrm";
    s.slot = core::SlotCostEditor;
    s.table = L"tcost";
    s.titleSuffix = L"-耗材进出记录";
    s.width = 9000;
    s.height = 4935;
    s.loadBy = pages::LoadKey::RecordId;
    s.result = pages::ResultKind::NewRowId;
    s.saveName = L"MacButton1";
    s.exitName = L"MacButton2";
    return s;
}

CostFrm::CostFrm() : RecordEditor(MovementEditorDef()) {}

TavrinText& CostFrm::StripBox(const wchar_t* name, double left, double top, double width) {
    auto& box = Add<TavrinText>(name, left, top, width, 300);
    box.srulea = L"*";
    box.ApplySettings();
    TavrinFrmTab1.Contain(box);
    return box;
}

Label& CostFrm::StripLabel(const wchar_t* name, const wchar_t* caption, double left, double top, double width) {
    auto& label = Add<Label>(name, left, top + 45, width, 240);
    label.Caption(caption);
    label.alignment = DT_RIGHT;
    TavrinFrmTab1.Contain(label);
    return label;
}

TavrinButton& CostFrm::StripButton(const wchar_t* name, double left, double top) {
    auto& b = Add<TavrinButton>(name, left, top, 375, 300);
    TavrinFrmTab1.Contain(b);
    return b;
}

void CostFrm::DesignExtras() {
    MacButton1 = SaveButton;
    MacButton2 = ExitButton;
    SaveButton->Click = [this] { SaveMovement_Click(); };

    TavrinFrmTab1.Create(
        *this, L"TavrinFrmTab1", {120, 480, 8760, 3660},
        {{L"TabCount", Variant(short(2))},
         {L"ActiveTab", Variant(short(0))},
         {L"TabBarPos", Variant(1)},
         {L"BarWidth", Variant(short(80))},
         {L"CaptionPos", Variant(1)},
         {L"CaptionColor0", Variant(static_cast<long>(RGB(128, 128, 128)))},
         {L"DelButton", Variant(false)},
         {L"SkinPath", Variant(L"Temp")},
         // The controls that stay in place on both pages.
         {L"FixOcxList", Variant(L"txtMemo,label23,label1,txtinname,tavrinbutton1,btnnewstuff,label4,billno,tavrinbutton2")}});

    // Both pages: the material, the order and the memo.
    StripLabel(L"Label1", L"耗材名称：", kLabelLeft, 600, kLabelWidth);
    txtInName = &StripBox(L"txtInName", kBoxLeft, 600, 2535);
    TavrinButton1 = &StripButton(L"TavrinButton1", 4140, 600);
    TavrinButton1->Caption(L"...");
    TavrinButton1->Click = [this] { PickMaterial_Click(); };
    BtnNewStuff = &StripButton(L"BtnNewStuff", 4560, 600);
    BtnNewStuff->Picture(L"newstuff.png");
    BtnNewStuff->Click = [this] { NewMaterial_Click(); };

    // Page 0, the receipt.
    StripLabel(L"Label5", L"  ￥单价：", kLabelLeft, 1080, kLabelWidth);
    txtInPrice = &StripBox(L"txtInPrice", kBoxLeft, 1080, kBoxWidth);
    StripLabel(L"Label6", L"  Ω数量：", kRightLabelLeft, 1080, kRightLabelWidth);
    txtInCount = &StripBox(L"txtInCount", kRightBoxLeft, 1080, kBoxWidth);
    StripLabel(L"Label7", L"  ￥总价：", kLabelLeft, 1440, kLabelWidth);
    txtInSumPrice = &StripBox(L"txtInSumPrice", kBoxLeft, 1440, kBoxWidth);
    StripLabel(L"Label8", L"进货单位：", kRightLabelLeft, 1440, kRightLabelWidth);
    txtInCorp = &StripBox(L"txtInCorp", kRightBoxLeft, 1440, kBoxWidth);
    StripLabel(L"Label9", L"  进货人：", kLabelLeft, 1800, kLabelWidth);
    txtInMan = &StripBox(L"txtInMan", kBoxLeft, 1800, kBoxWidth);
    StripLabel(L"Label10", L"进货时间：", kRightLabelLeft, 1800, kRightLabelWidth);
    txtInDate = &StripBox(L"txtInDate", kRightBoxLeft, 1800, kBoxWidth);
    BtnInDate = &StripButton(L"BtnInDate", kRightBoxLeft + kBoxWidth + 45, 1800);
    for (TavrinText* money : {txtInPrice, txtInSumPrice}) {
        money->srulea = L"n.";
        money->sruleb = L"n\\0";
        money->srulec = L"(.),n\\0,n\\0";
    }
    txtInCount->srulea = L"n";
    txtInCount->sruleb = L"n\\0";
    txtInCount->holdscount = true;

    // Page 1, the issue, designed one page pitch to the left.
    StripLabel(L"Label12", L"  ￥存货单价：", kLabelLeft - kPage, 1080, kLabelWidth);
    capPrice = &Add<Label>(L"capPrice", kBoxLeft - kPage, 1125, kBoxWidth, 240);
    capPrice->Caption(L"0.00");
    TavrinFrmTab1.Contain(*capPrice);
    StripLabel(L"Label13", L"  Ω支出数量：", kRightLabelLeft - kPage, 1080, kRightLabelWidth);
    txtOutCount = &StripBox(L"txtOutCount", kRightBoxLeft - kPage, 1080, kBoxWidth);
    txtOutCount->srulea = L"n";
    txtOutCount->sruleb = L"n\\0";
    txtOutCount->numbergroup = true;
    txtOutCount->holdscount = true;
    StripLabel(L"Label14", L"  ￥总价：", kLabelLeft - kPage, 1440, kLabelWidth);
    capSumPrice = &Add<Label>(L"capSumPrice", kBoxLeft - kPage, 1485, kBoxWidth, 240);
    capSumPrice->Caption(L"0");
    TavrinFrmTab1.Contain(*capSumPrice);
    StripLabel(L"Label15", L"  支出人：", kRightLabelLeft - kPage, 1440, kRightLabelWidth);
    txtOutMan = &StripBox(L"txtOutMan", kRightBoxLeft - kPage, 1440, kBoxWidth);
    txtOutMan->tipicokey = L"person";
    StripLabel(L"Label16", L"支出时间：", kLabelLeft - kPage, 1800, kLabelWidth);
    txtOutDate = &StripBox(L"txtOutDate", kBoxLeft - kPage, 1800, kBoxWidth);
    txtOutDate->textmaxcount = 11;
    BtnOutDate = &StripButton(L"BtnOutDate", kBoxLeft - kPage + kBoxWidth + 45, 1800);
    for (TavrinText* date : {txtInDate, txtOutDate}) {
        date->tipicokey = L"Date0";
        date->srulea = L"n";
        date->sruleb = kDateRuleB;
    }
    for (TavrinButton* b : {BtnInDate, BtnOutDate}) b->Picture(L"calendar.png");
    BtnInDate->Click = [this] { BtnInDate_Click(); };
    BtnOutDate->Click = [this] { BtnOutDate_Click(); };

    StripLabel(L"Label4", L"＃订单号：", kLabelLeft, 2400, kLabelWidth);
    BillNo = &StripBox(L"BillNo", kBoxLeft, 2400, kBoxWidth);
    BillNo->tipicokey = L"card";
    BillNo->srulea = L"n";
    BillNo->sruleb = L"n\\1";
    TavrinButton2 = &StripButton(L"TavrinButton2", kBoxLeft + kBoxWidth + 45, 2400);
    TavrinButton2->Caption(L"...");
    TavrinButton2->Click = [this] { PickOrder_Click(); };
    StripLabel(L"Label23", L"备注：", kLabelLeft, 2880, kLabelWidth);
    txtMemo = &StripBox(L"txtMemo", kBoxLeft, 2880, 4455);
    for (TavrinText* box : {txtInPrice, txtInCount, txtInSumPrice, txtInDate, txtOutCount, txtOutMan, txtOutDate, BillNo})
        box->ApplySettings();

    txtInName->Change = [this] { txtInName_Change(); };
    txtInPrice->Change = [this] { txtInPrice_Change(); };
    txtInCount->Change = [this] { txtInPrice_Change(); };
    txtOutCount->Change = [this] { txtOutCount_Change(); };

    TavrinFrmTab1.SetBarCaption(0, L"耗材购进", true);
    TavrinFrmTab1.SetBarCaption(1, L"耗材支出", true);

    Label11 = &Add<Label>(L"Label11", 240, Height() - 510, 4500, 240);
    Label11->Caption(L"修改状态, 耗材名不可修改. 不可切换Tab");
    Label11->foreColor = RGB(0x80, 0x80, 0x80);

    TavrinCalendar1 = &calendar_.Add(*this);
    calendar_.Attach(*this);
    txtInDate->Text(pages::TodayDate());
}

void CostFrm::Form_Load() {
    storedIssue_.reset();
    RecordEditor::Form_Load();
    if (Slot().Mode == core::ModeNew) return;
    // An edited movement stays on the page of its kind; the other cannot be opened.
    const bool issue = Slot().Kind == 0;
    TavrinFrmTab1.ActiveTab(issue ? 1 : 0);
    PumpMessages();
    TavrinFrmTab1.SetBarEnable(issue ? 0 : 1, false);
}

void CostFrm::Form_Unload(bool&) { TavrinFrmTab1.Release(); }

void CostFrm::LoadExtras(IDataRecordset* rs) {
    // The material of a saved movement cannot be changed.
    TavrinButton1->Enabled(false);
    txtInName->Text(db::GetText(rs, L"s_name"));
    txtInName->Locked(true);
    txtMemo->Text(db::GetText(rs, L"s_memo"));
    BillNo->Text(db::GetText(rs, L"s_billno"));
    if (Slot().Kind != 0) {
        // The stored amount comes last: the price and count boxes recompute it as they fill.
        txtInPrice->Text(db::GetText(rs, L"f_price"));
        txtInCount->Text(db::GetText(rs, L"n_count"));
        txtInSumPrice->Text(db::GetText(rs, L"f_sumprice"));
        txtInCorp->Text(db::GetText(rs, L"s_supplier"));
        txtInDate->Text(db::GetText(rs, L"s_date"));
        txtInMan->Text(db::GetText(rs, L"s_man"));
    } else {
        // An issue keeps the price and amount it was saved at, whatever its
        // material's average is now, until its count is changed.
        storedIssue_ =
            StoredIssue{db::GetInt(rs, L"n_count"), db::GetReal(rs, L"f_price"), db::GetReal(rs, L"f_sumprice")};
        storedPriceText_ = db::GetText(rs, L"f_price");
        storedAmountText_ = db::GetText(rs, L"f_sumprice");
        txtOutCount->Text(db::GetText(rs, L"n_count"));
        txtOutMan->Text(db::GetText(rs, L"s_man"));
        capPrice->Caption(db::GetText(rs, L"f_price"));
        capSumPrice->Caption(db::GetText(rs, L"f_sumprice"));
        txtOutDate->Text(db::GetText(rs, L"s_date"));
    }
}

void CostFrm::txtInPrice_Change() {
    txtInSumPrice->Text(MovementAmountText(txtInPrice->Text(), txtInCount->Text(), core::UserNumberFormat()));
}

void CostFrm::txtInName_Change() {
    // The issue is priced at the average price of the material the box names,
    // however the name came there (typed, pasted or picked), found as the
    // posting finds it: by the exact text. A name that is no material prices
    // it at 0, as no stock moves for it. An edited issue keeps its material
    // and is priced from what it stored.
    if (storedIssue_) return txtOutCount_Change();
    const std::wstring name = txtInName->Text();
    std::optional<MaterialRow> m;
    if (!name.empty()) m = FindMaterial(core::DbConnection().Get(), name);
    capPrice->Caption(m ? db::Var(m->figures.price).Text() : std::wstring(L"0.00"));
    txtOutCount_Change();
}

void CostFrm::txtOutCount_Change() {
    // The amount saved with the issue is the one shown: it follows every
    // change of the count, to 0 for an empty box or a count the save refuses,
    // so the stock and its value always move together.
    if (storedIssue_) {
        // An edited issue shows what the save will store (SaveMovementEdit
        // prices it the same way, from the material's figures at the save).
        const core::CountReading count = core::ReadCount(txtOutCount->Text(), core::UserNumberFormat());
        const int64_t n = count.whole() ? count.value : 0;
        if (n == storedIssue_->count) {
            capPrice->Caption(storedPriceText_);
            capSumPrice->Caption(storedAmountText_);
            return;
        }
        const std::optional<MaterialRow> m = FindMaterial(core::DbConnection().Get(), txtInName->Text());
        const IssuePricing priced = EditedIssue(*storedIssue_, n, m ? &m->figures : nullptr);
        capPrice->Caption(MoneyText(priced.price));
        capSumPrice->Caption(MoneyText(priced.amount));
        return;
    }
    capSumPrice->Caption(MovementAmountText(capPrice->Caption(), txtOutCount->Text(), core::UserNumberFormat()));
}

void CostFrm::PickMaterial_Click() {
    Status(L"耗材名称选取, 若为新耗材请先在库存材料中新增");
    core::ResetFormSlot(core::SlotItemPicker);
    // The box's change prices the issue; a cancelled pick empties the box.
    txtInName->Text(dialogs::PickItem(dialogs::kMaterialPick));
}

void CostFrm::PickOrder_Click() { BillNo->Text(dialogs::PickItem(dialogs::kOrderPick)); }

void CostFrm::NewMaterial_Click() {
    core::ResetFormSlot(core::SlotStuffEditor);
    core::FormSlots()[core::SlotStuffEditor].Mode = core::ModeNew;
    Instance<WareHouseFrm>().ShowModal();
    // The name in the box may be the material just made; the name of a saved
    // movement cannot change, and neither does its price.
    if (!txtInName->Locked()) txtInName_Change();
}

std::optional<MovementEntry> CostFrm::PageEntry(std::wstring* refusal, TavrinText** box) const {
    const bool receipt = TavrinFrmTab1.ActiveTab() == 0;
    const MovementType type = receipt ? MovementType::Receipt : MovementType::Issue;
    auto refuse = [&](std::wstring why, TavrinText* where) -> std::optional<MovementEntry> {
        if (refusal) *refusal = std::move(why);
        if (box) *box = where;
        return std::nullopt;
    };
    // The count as typed, read with the region's marks: stored whole or not at all.
    TavrinText* countBox = receipt ? txtInCount : txtOutCount;
    const core::CountReading count = core::ReadCount(countBox->Text(), core::UserNumberFormat());
    if (!count.whole()) return refuse(L"数量" + core::CountRefusalText(count.kind) + L", 未保存.", countBox);
    // The box puts its dashes in at fixed places: keys of a one-digit month
    // give "2024-59", which no date range would ever find.
    TavrinText* dateBox = receipt ? txtInDate : txtOutDate;
    if (!core::StoredDate(dateBox->Text())) return refuse(DateRefusalMessage(type), dateBox);
    // A receipt's price and amount as the boxes hold them: a number, or refused
    // naming the box (a pasted "abc" is no price of 0, "1,5" no price of 15).
    core::AmountReading price, amount;
    if (receipt) {
        const core::NumberFormat boxes = core::AmountBoxFormat(core::UserNumberFormat());
        price = core::ReadAmount(txtInPrice->Text(), boxes);
        if (!price.ok()) return refuse(L"「单价」" + core::AmountRefusalText(price.kind) + L", 未保存.", txtInPrice);
        amount = core::ReadAmount(txtInSumPrice->Text(), boxes);
        if (!amount.ok())
            return refuse(L"「总价」" + core::AmountRefusalText(amount.kind) + L", 未保存.", txtInSumPrice);
    }
    MovementEntry e;
    e.type = type;
    e.billNo = BillNo->Text();
    e.name = txtInName->Text();
    e.memo = txtMemo->Text();
    e.count = count.value;
    if (receipt) {
        e.price = price.value;
        e.amount = amount.value;
        e.supplier = txtInCorp->Text();
        e.man = txtInMan->Text();
        e.date = txtInDate->Text();
    } else {
        e.price = core::ParseDouble(capPrice->Caption());
        e.amount = core::ParseDouble(capSumPrice->Caption());
        e.man = txtOutMan->Text();
        e.date = txtOutDate->Text();
    }
    return e;
}

void CostFrm::SaveMovement_Click() {
    if (!MacButton1->Enabled()) return;
    const bool receipt = TavrinFrmTab1.ActiveTab() == 0;
    std::wstring refusal;
    TavrinText* wrong = nullptr;
    const std::optional<MovementEntry> entry = PageEntry(&refusal, &wrong);
    if (!entry) {
        pages::ShowNotice(refusal, pages::IconInput);
        if (wrong) wrong->SetFocus();
        return;
    }
    core::FormSlot& slot = Slot();
    const bool isNew = slot.Mode == core::ModeNew;
    IDataConnection* conn = core::DbConnection().Get();
    const core::StoreResult out = isNew ? SaveNewMovement(conn, *entry, core::Module().CurrentUser, pages::NowStamp())
                                        : SaveMovementEdit(conn, slot.RecordId, *entry);
    if (out.status == core::StoreResult::Refused || out.status == core::StoreResult::Failed) {
        pages::ShowNotice(out.error, pages::IconRefused);
        return;  // nothing was written; what the user typed stays
    }
    if (out.status == core::StoreResult::Gone) {
        pages::ShowNotice(pages::kRecordGone, pages::IconRefused);
        return;
    }
    if (isNew) slot.Result = std::to_wstring(out.id);
    if (out.unposted > 0)
        pages::ShowNotice(L"材料「" + entry->name + L"」不在库存材料中, 记录已保存, 库存未变动.", pages::IconInfo);
    Status(receipt ? (isNew ? L"耗材进料保存并退出" : L"耗材进料修改并退出")
                   : (isNew ? L"耗材出料保存并退出" : L"耗材出料修改并退出"));
    Unload();
}

void CostFrm::BtnInDate_Click() { calendar_.ShowUnder(*txtInDate, *BtnInDate, TavrinFrmTab1); }
void CostFrm::BtnOutDate_Click() { calendar_.ShowUnder(*txtOutDate, *BtnOutDate, TavrinFrmTab1); }

}  // namespace tavrin::stock
