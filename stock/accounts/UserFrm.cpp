#include "stock/accounts/UserFrm.h"

#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/Password.h"
#include "pages/Messages.h"

namespace tavrin::stock {

using namespace tavrin::controls;
using pages::EditorField;
using pages::FieldKind;

namespace {
const wchar_t kDateRule[] = L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1";
}

pages::EditorDef AccountEditorDef() {
    pages::EditorDef s;
    s.formName = L"UserFrm";
    s.slot = core::SlotUserEditor;
    s.table = L"toperator";
    s.titleSuffix = L"-帐户记录";
    s.width = 5985;
    s.height = 4170;
    // Room for the longest caption, "  ￠登陆次数：", right-aligned up to the boxes.
    s.labelLeft = 60;
    s.labelWidth = 1620;
    // The password box and the gender pair are the editor's own (DesignExtras).
    s.fields = {
        {L"AccountName", L"帐号名称：", L"s_name", 1800, 600, 1335, 300, L"card", L"*"},
        {L"RealName", L"真实姓名：", L"s_realname", 1800, 1320, 1335, 300, L"person", L"*"},
        {L"Tel", L"电话：", L"s_tel", 1800, 2040, 2295, 300, L"tel", L"n-"},
        {L"LogCount", L"  ￠登陆次数：", L"n_logcount", 1800, 2400, 955, 300, L"", L"n", L"n\\0", FieldKind::Count},
        {L"AddTime", L"  ￠增加时间：", L"s_addtime", 1800, 2760, 1455, 300, L"date0", L"n-", kDateRule,
         FieldKind::Shown},
        {L"Memo", L"备注：", L"s_memo", 1800, 3120, 3615, 300, L"memo", L"*"},
    };
    s.nameBox = L"AccountName";
    s.requiredMessage = L"帐号为必填项目";
    s.focusOnRequired = true;
    s.unique = pages::UniqueCheck::NewAndRenamed;
    s.duplicateMessage = L"已存在该帐号, 请重新填写.";
    s.loadBy = pages::LoadKey::RecordId;
    s.lockNameInEdit = false;
    // Names are stored and handed back as the login compares them: without
    // the blanks round them. The list page reads the row again by that name.
    s.nameTrim = core::TrimBlanks;
    s.storeNameTrimmed = true;
    s.result = pages::ResultKind::StoredName;
    s.stampColumn = L"s_addtime";
    s.stampWhen = pages::StampWhen::Insert;
    s.saveStatus = L"新增帐户保存并退出";
    s.discardStatus = L"帐户窗口放弃并退出";
    s.saveName = L"BtnSave";
    s.exitName = L"BtnExit";
    return s;
}

UserFrm::UserFrm() : RecordEditor(AccountEditorDef()) {}

void UserFrm::DesignExtras() {
    newPassword_.reset();
    AccountName = Box(L"AccountName");
    RealName = Box(L"RealName");
    Tel = Box(L"Tel");
    LogCount = Box(L"LogCount");
    AddTime = Box(L"AddTime");
    Memo = Box(L"Memo");
    BtnSave = SaveButton;
    BtnExit = ExitButton;
    const pages::EditorDef& d = Def();

    auto label = [&](const wchar_t* name, const wchar_t* caption, double top) {
        auto& l = Add<Label>(name, d.labelLeft, top + 45, d.labelWidth, 240);
        l.Caption(caption);
        l.alignment = DT_RIGHT;
    };
    label(L"LabelPassword", L"口令：", 960);
    Password = &Add<TavrinText>(L"Password", 1800, 960, 1335, 300);
    Password->tipicokey = L"key";
    Password->srulea = L"*";
    Password->textmaskchar = L'*';
    Password->ApplySettings();
    Password->TabIndex = AccountName->TabIndex;
    PasswordHint = &Add<Label>(L"PasswordHint", 3195, 1005, 2400, 240);
    PasswordHint->Caption(L"留空则保留原口令");
    PasswordHint->foreColor = theme::TextMuted;
    PasswordHint->Visible(false);

    label(L"LabelGendar", L"性别：", 1680);
    AddAt<TavrinOption>(L"optGendar", 0, 1800, 1680, 615, 255).Caption(L"男");
    AddAt<TavrinOption>(L"optGendar", 1, 2520, 1680, 615, 255).Caption(L"女");
    optGendar = Array<TavrinOption>(L"optGendar");
    for (TavrinOption* o : optGendar.items()) o->TabIndex = RealName->TabIndex;
    optGendar[0].Value(true);
}

void UserFrm::Form_Load() {
    RecordEditor::Form_Load();
    // A stored password is never shown; in edit mode the box only takes a new one.
    PasswordHint->Visible(Slot().Mode != core::ModeNew);
    InitOptionSkin();
}

void UserFrm::InitOptionSkin() {
    for (int i = 0; i <= 1; ++i) {
        optGendar[i].SkinPath(core::AppFolder() + L"\\Skin\\Option");
        optGendar[i].LoadSkin();
    }
}

void UserFrm::LoadExtras(IDataRecordset* rs) {
    const bool male = db::GetText(rs, L"s_gendar") == L"男";
    optGendar[0].Value(male);
    optGendar[1].Value(!male);
}

pages::HookResult UserFrm::CheckExtras(const std::wstring& name) {
    if (core::IsAdministrator(name)) {
        // A refusal of its own kind: shown here, so that the template shows nothing more.
        pages::ShowNotice(L"帐号名不能为admin, 请重新填写.", pages::IconRefused);
        AccountName->SetFocus();
        return pages::HookResult::Refuse({});
    }
    newPassword_.reset();
    if (core::PasswordTooLong(Password->Text())) {
        // Shown here, like the name's refusal, so that the box to shorten has the focus after it.
        pages::ShowNotice(core::PasswordTooLongText(), pages::IconInput);
        Password->SetFocus();
        return pages::HookResult::Refuse({});
    }
    const std::wstring typed = core::TrimBlanks(Password->Text());
    if (Slot().Mode == core::ModeNew || !typed.empty()) {
        std::wstring hash = core::HashPassword(typed);
        if (hash.empty()) return pages::HookResult::Refuse(L"口令无法加密, 帐户未保存.");
        newPassword_ = std::move(hash);
    }
    return pages::HookResult::Ok();
}

pages::HookResult UserFrm::WriteExtras(IDataRecordset* rs, bool /*isNew*/) {
    HRESULT hr = db::Set(rs, L"s_gendar", optGendar[0].Value() ? L"男" : L"女");
    if (SUCCEEDED(hr) && newPassword_) hr = db::Set(rs, L"s_password", *newPassword_);
    if (FAILED(hr)) return pages::HookResult::Refuse(L"保存失败: " + db::ErrorText(hr));
    return pages::HookResult::Ok();
}

}  // namespace tavrin::stock
