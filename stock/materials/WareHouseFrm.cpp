#include "stock/materials/WareHouseFrm.h"

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "stock/movements/MovementStore.h"

namespace tavrin::stock {

using namespace tavrin::controls;

pages::EditorDef MaterialEditorDef() {
    pages::EditorDef s;
    s.formName = L"WareHouseFrm";
    s.slot = core::SlotStuffEditor;
    s.table = L"tstuff";
    s.titleSuffix = L"-库存材料记录";
    s.width = 5985;
    s.height = 3090;
    s.labelLeft = 150;
    s.labelWidth = 1215;
    s.fields = {
        {L"Stuffname", L"材料名称：", L"s_name", 1440, 600, 3375, 300, L"", L"*"},
        {L"StuffType", L"规格：", L"s_type", 1440, 960, 3375, 300, L"", L"*"},
        {L"StuffMemo", L"备注：", L"s_memo", 1440, 1320, 4095, 300, L"memo", L"*"},
    };
    // The name is tested and stored exactly as typed: movements find their
    // material by this very text, blanks included.
    s.nameBox = L"Stuffname";
    s.trimName = false;
    s.storeNameTrimmed = false;
    s.focusOnRequired = false;
    s.unique = pages::UniqueCheck::NewOnly;
    s.duplicateMessage = L"已存在, 请重新填写材料名称!";
    s.loadBy = pages::LoadKey::RecordId;
    s.lockNameInEdit = true;
    s.result = pages::ResultKind::NameAsTyped;
    s.stampColumn = L"s_addtime";
    s.stampWhen = pages::StampWhen::Insert;
    s.creatorColumn = L"s_adder";
    s.saveStatus = L"库存耗材窗口保存并退出";
    s.discardStatus = L"库存耗材窗口放弃并退出";
    s.saveName = L"Save";
    s.exitName = L"Exit";
    return s;
}

WareHouseFrm::WareHouseFrm() : RecordEditor(MaterialEditorDef()) {}

void WareHouseFrm::DesignExtras() {
    Stuffname = Box(L"Stuffname");
    StuffType = Box(L"StuffType");
    StuffMemo = Box(L"StuffMemo");
    Save = SaveButton;
    Exit = ExitButton;
    capStuffTip = &Add<Label>(L"capStuffTip", Stuffname->Left() + Stuffname->Width() + 60, 645, 240, 240);
    capStuffTip->foreColor = RGB(0xD0, 0x30, 0x30);

    // The three figures on one line under the boxes, each after its label.
    struct Figure {
        const wchar_t* label;
        const wchar_t* caption;
        Label** target;
        const wchar_t* name;
        double left, width;
    } figures[] = {
        {L"LabelStock", L"库存", &StuffStock, L"StuffStock", 300, 1200},
        {L"LabelPrice", L"单价", &StuffPrice, L"StuffPrice", 2280, 1080},
        {L"LabelSumPrice", L"库存金额", &StuffSumPrice, L"StuffSumPrice", 4020, 1200},
    };
    const double top = 1800;
    for (const Figure& f : figures) {
        auto& label = Add<Label>(f.label, f.left, top, 8 + 180.0 * wcslen(f.caption), 240);
        label.Caption(f.caption);
        auto& value = Add<Label>(f.name, f.left + label.Width() + 60, top, f.width, 240);
        value.foreColor = RGB(0x1F, 0x4E, 0x8C);
        value.bold = true;
        *f.target = &value;
    }
}

void WareHouseFrm::LoadExtras(IDataRecordset* rs) {
    StuffPrice->Caption(db::GetText(rs, L"f_price"));
    StuffSumPrice->Caption(db::GetText(rs, L"f_sumprice"));
    StuffStock->Caption(db::GetText(rs, L"n_stock"));
    capStuffTip->Caption(L"￠");
}

pages::HookResult WareHouseFrm::WriteExtras(IDataRecordset* rs, bool isNew) {
    if (!isNew) return pages::HookResult::Ok();  // stock, value and price belong to the postings once the row exists
    // Movements name their material by the name alone: a material added under
    // a name that movements already carry (one deleted and made again) starts
    // from their postings, so that editing or deleting them afterwards keeps
    // it their sums. Read inside the save's transaction.
    const std::wstring name = db::GetText(rs, L"s_name");
    HRESULT hr = S_OK;
    const Posted posted = PostedMovementsOf(core::DbConnection().Get(), name, &hr);
    if (FAILED(hr)) return pages::HookResult::Refuse(L"保存失败: " + db::ErrorText(hr));
    if (!posted.ok()) return pages::HookResult::Refuse(MaterialRangeText(name, posted.check) + L", 未保存.");
    const StockFigures& f = posted.figures;
    hr = db::Set(rs, L"n_stock", static_cast<long long>(f.stock));
    if (SUCCEEDED(hr)) hr = db::Set(rs, L"f_price", f.price);
    if (SUCCEEDED(hr)) hr = db::Set(rs, L"f_sumprice", f.value);
    if (FAILED(hr)) return pages::HookResult::Refuse(L"保存失败: " + db::ErrorText(hr));
    return pages::HookResult::Ok();
}

}  // namespace tavrin::stock
