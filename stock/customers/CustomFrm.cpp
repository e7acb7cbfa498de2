#include "stock/customers/CustomFrm.h"

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/OrderShares.h"

namespace tavrin::stock {

using namespace tavrin::controls;
using pages::EditorField;

pages::EditorDef CustomEditorDef() {
    pages::EditorDef s;
    s.formName = L"CustomFrm";
    s.slot = core::SlotCustomEditor;
    s.table = L"tcustom";
    s.titleSuffix = L"-客户记录";
    s.width = 5985;
    s.height = 3930;
    s.labelLeft = 150;
    s.labelWidth = 1215;
    s.fields = {
        {L"CorpName", L"单位名称：", L"s_name", 1440, 600, 3375, 300, L"home", L"*"},
        {L"Account", L"账号：", L"s_account", 1440, 960, 3375, 300, L"card", L"*"},
        {L"Address", L"地址：", L"s_address", 1440, 1320, 4095, 300, L"address", L"*"},
        {L"ContactMan", L"  联系人：", L"s_contactname", 1440, 1680, 1695, 300, L"person", L"*"},
        {L"Tel", L"电话：", L"s_tel", 1440, 2040, 2295, 300, L"tel", L"n-"},
        {L"Fax", L"传真：", L"s_fax", 1440, 2400, 2295, 300, L"", L"n-"},
        {L"Memo", L"备注：", L"s_memo", 1440, 2760, 4095, 300, L"memo", L"*"},
    };
    s.nameBox = L"CorpName";
    s.requiredMessage = L"单位名称为必填项目";
    s.focusOnRequired = false;
    s.unique = pages::UniqueCheck::NewAndRenamed;
    s.duplicateMessage = L"已存在该单位, 请重新填写.";
    s.loadBy = pages::LoadKey::Param;
    s.lockNameInEdit = true;
    s.result = pages::ResultKind::SavedIdByName;
    s.stampColumn = L"s_addtime";
    s.stampWhen = pages::StampWhen::EverySave;  // the row's only time stamp: the last save
    s.saveStatus = L"新增客户保存并退出";
    s.discardStatus = L"客户窗口放弃并退出";
    s.saveName = L"BtnSave";
    s.exitName = L"BtnExit";
    return s;
}

CustomFrm::CustomFrm() : RecordEditor(CustomEditorDef()) {}

void CustomFrm::DesignExtras() {
    CorpName = Box(L"CorpName");
    Account = Box(L"Account");
    Address = Box(L"Address");
    ContactMan = Box(L"ContactMan");
    Tel = Box(L"Tel");
    Fax = Box(L"Fax");
    Memo = Box(L"Memo");
    BtnSave = SaveButton;
    BtnExit = ExitButton;
    auto& star = Add<Label>(L"LabelStar", CorpName->Left() + CorpName->Width() + 60, 645, 240, 240);
    star.Caption(L"*");
    star.foreColor = RGB(0xD0, 0x30, 0x30);
}

pages::HookResult CustomFrm::WriteExtras(IDataRecordset* rs, bool isNew) {
    if (!isNew) return pages::HookResult::Ok();  // the totals belong to the orders once the row exists
    // Orders name their customer by the name alone: a customer added under a
    // name that orders already carry (one deleted and made again) starts from
    // their shares, so that editing or deleting them afterwards keeps it their
    // sums. Read inside the save's transaction.
    HRESULT hr = S_OK;
    std::wstring refusal;
    const auto totals = core::TotalsOfOrders(core::DbConnection().Get(), db::GetText(rs, L"s_name"), hr, &refusal);
    if (FAILED(hr)) return pages::HookResult::Refuse(L"保存失败: " + db::ErrorText(hr));
    if (!totals) return pages::HookResult::Refuse(refusal);
    hr = db::Set(rs, L"n_billcount", totals->billCount);
    if (SUCCEEDED(hr)) hr = db::Set(rs, L"n_nobillcount", totals->noBillCount);
    if (SUCCEEDED(hr)) hr = db::Set(rs, L"f_sumprice", totals->sum);
    if (SUCCEEDED(hr)) hr = db::Set(rs, L"f_nosumprice", totals->noSum);
    if (FAILED(hr)) return pages::HookResult::Refuse(L"保存失败: " + db::ErrorText(hr));
    return pages::HookResult::Ok();
}

}  // namespace tavrin::stock
