#include "app/settings/Setting.h"

#include "app/settings/DatabaseBackup.h"
#include "common/text/Trim.h"
#include "core/Connection.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "core/PageRegistry.h"
#include "core/Password.h"
#include "core/Transaction.h"
#include "dialogs/path/PathFrm.h"
#include "pages/ListPage.h"

namespace tavrin::app {

using namespace core;
using namespace controls;

namespace {

constexpr COLORREF kChoiceBack = RGB(231, 239, 239);
constexpr int16_t kIconInfo = 0, kIconQuestion = 2, kIconRefused = 3, kIconInput = 4;

void Notice(const std::wstring& text, int16_t icon, int16_t width = 300, int16_t height = 130) {
    ShowMsgBox(text, L"系统提示", width, height, 0, nullptr, icon, 0.4f);
}

// The window's questions pass style 2, which the box shows as OK and cancel.
bool Ask(const std::wstring& text, const std::wstring& title = L"系统提示") {
    return ShowMsgBox(text, title, 300, 130, 2, nullptr, kIconQuestion, 0.4f) == 1;
}

template <class B>
B& PlaceButton(Form& form, const wchar_t* name, const wchar_t* caption, TwipsRect at, std::function<void()> click) {
    B& b = form.Add<B>(name, at.left, at.top, at.width, at.height);
    b.Caption(caption);
    b.Click = std::move(click);
    return b;
}

// memo1 of a tset row; none when the row is missing or unreadable.
std::optional<std::wstring> SettingValue(const wchar_t* keyword) {
    auto rs = db::NewRecordset(Builder().Get());
    if (FAILED(db::Open(rs.Get(), L"select * from tset where keyword=?", DbConnection().Get(), {keyword}, true)) ||
        db::Eof(rs.Get()))
        return std::nullopt;
    return db::GetText(rs.Get(), L"memo1");
}

// Writes memo1 of an existing tset row: the statement's failure, else empty;
// `changed` tells whether the row was there.
std::wstring StoreSetting(const wchar_t* keyword, const std::wstring& value, bool* changed = nullptr) {
    long rows = 0;
    HRESULT hr = db::Execute(DbConnection().Get(), L"update tset set memo1=? where keyword=?", {value, keyword}, &rows);
    if (changed) *changed = SUCCEEDED(hr) && rows > 0;
    return FAILED(hr) ? db::ErrorText(hr) : std::wstring();
}

// Every list page on show reads its table again: after a restore their rows
// name records of another file.
void ReloadOpenPages() {
    for (Form* f : LoadedForms())
        if (auto* page = dynamic_cast<pages::ListPage*>(f)) page->LoadAllRecords();
}

}  // namespace

Setting::Setting() : Form(L"Setting") {
    SetDesignSize(5760, 7485);
    showInTaskbar = false;
    autoRedraw = true;
    Caption(L"设置");
    ChooseFolder = [](const std::wstring& tip) { return dialogs::ChooseFolder(tip); };
}

void Setting::Design() {
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 390);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = std::wstring(kProgramTitle) + L"-设置";
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"";
    TavrinForm1->CloseClick = [this] { Unload(); };

    auto heading = [&](const wchar_t* name, const wchar_t* caption, double top) {
        Label& l = Add<Label>(name, 360, top, 1800, 240);
        l.Caption(caption);
        l.bold = true;
    };
    heading(L"Label4", L"数据文件备份/导入", 600);
    MacButton3 = &PlaceButton<TavrinMacButton>(*this, L"MacButton3", L"数据备份", {3000, 940, 1095, 405},
                                               [this] { Backup_Click(); });
    MacButton4 = &PlaceButton<TavrinMacButton>(*this, L"MacButton4", L"数据导入", {4320, 940, 1095, 405},
                                               [this] { Restore_Click(); });

    heading(L"Label3", L"登陆方式", 1320);
    // Each option pair is a group of its own: a plain holder keeps them apart.
    Label& loginGroup = Add<Label>(L"LoginTypeGroup", 600, 1680, 2535, 255);
    AddAt<TavrinOption>(L"OptLoginType", 0, 0, 0, 1095, 255, &loginGroup).Caption(L"安全登录");
    AddAt<TavrinOption>(L"OptLoginType", 1, 1440, 0, 1095, 255, &loginGroup).Caption(L"快速登陆");
    OptLoginType = Array<TavrinOption>(L"OptLoginType");
    MacButton2 = &PlaceButton<TavrinMacButton>(*this, L"MacButton2", L"保  存", {4320, 1560, 1095, 405},
                                               [this] { SaveLoginType_Click(); });

    heading(L"Label2", L"数据清理", 2040);
    const struct {
        const wchar_t* caption;
        double left, width;
    } checks[] = {{L"订单  ", 600, 735}, {L"库存  ", 1440, 735}, {L"进出料 ", 2280, 955}, {L"客户  ", 3240, 735}};
    for (int i = 0; i < 4; ++i)
        AddAt<TavrinCheck>(L"chkdata", i, checks[i].left, 2280, checks[i].width, 255).Caption(checks[i].caption);
    chkdata = Array<TavrinCheck>(L"chkdata");
    MacButton1 = &PlaceButton<TavrinMacButton>(*this, L"MacButton1", L"开始清理", {4320, 2400, 1095, 405},
                                               [this] { ClearRecords_Click(); });

    heading(L"Label1", L"数据字典", 2880);
    TavrinListA1 = &Add<TavrinListA>(L"TavrinListA1", 360, 3240, 5055, 2175);
    TavrinListA1->ynneednumcol = true;
    TavrinListA1->checkbox = true;
    TavrinListA1->editboxenable = true;
    TavrinListA1->editboxcol = L"1";
    TavrinListA1->itemheight = 16;
    TavrinListA1->CellClick = [this](int16_t, int16_t, int16_t, long) {
        if (!TavrinButton1->Enabled()) TavrinButton1->Enabled(true);
    };
    Label& bookGroup = Add<Label>(L"BookTypeGroup", 360, 5520, 2295, 255);
    AddAt<TavrinOption>(L"OptBookType", 0, 0, 0, 1095, 255, &bookGroup).Caption(L"纸张类型");
    AddAt<TavrinOption>(L"OptBookType", 1, 1200, 0, 1095, 255, &bookGroup).Caption(L"纸张颜色");
    OptBookType = Array<TavrinOption>(L"OptBookType");
    OptBookType.On(&TavrinOption::Click, [this](int index) { LoadDictionary(index); });
    TavrinButton3 = &PlaceButton<TavrinButton>(*this, L"TavrinButton3", L"新增", {3600, 5520, 615, 300},
                                               [this] { AddDictionaryRow_Click(); });
    TavrinButton2 = &PlaceButton<TavrinButton>(*this, L"TavrinButton2", L"删除", {4200, 5520, 615, 300},
                                               [this] { DeleteDictionaryRows_Click(); });
    TavrinButton1 = &PlaceButton<TavrinButton>(*this, L"TavrinButton1", L"保存", {4800, 5520, 615, 300},
                                               [this] { SaveDictionary_Click(); });

    auto passLabel = [&](const wchar_t* name, const wchar_t* caption, double left, double top) {
        Add<Label>(name, left, top + 45, 1680 - left, 240).Caption(caption);
    };
    auto passBox = [&](const wchar_t* name, double top, const wchar_t* icon) {
        auto& box = Add<TavrinText>(name, 1680, top, 1695, 300);
        box.srulea = L"*";
        box.textmaskchar = L'*';
        box.tipicokey = icon;
        box.ApplySettings();
        return &box;
    };
    passLabel(L"Label5", L"管理员原口令：", 360, 5880);
    txtOldPass = passBox(L"txtOldPass", 5880, L"lock");
    passLabel(L"Label6", L"  新口令：", 720, 6240);
    txtNewPass = passBox(L"txtNewPass", 6240, L"key");
    passLabel(L"Label7", L"  重复新口令：", 360, 6600);
    txtRepeatPass = passBox(L"txtRepeatPass", 6600, L"key");
    SavePass = &PlaceButton<TavrinMacButton>(*this, L"SavePass", L"保存口令", {3600, 6120, 1335, 375},
                                             [this] { SavePass_Click(); });

    BtnEnter = &PlaceButton<TavrinButton>(*this, L"BtnEnter", L"退  出", {4440, 7080, 975, 300}, [this] { Unload(); });

    OptBookType[0].Value(true);
    TavrinButton2->Enabled(false);
    TavrinButton1->Enabled(false);
}

void Setting::Form_Load() {
    TavrinForm1->SkinRoot(AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    for (TavrinOption* o : OptBookType.items()) o->BackColor(kChoiceBack);
    for (TavrinOption* o : OptLoginType.items()) o->BackColor(kChoiceBack);
    for (TavrinCheck* c : chkdata.items()) c->BackColor(kChoiceBack);
    TavrinListA1->SetColumns(10, L"ID,名称", L"30,120", L"2,1");
    TavrinListA1->ShowGrid();
    LoadDictionary(0);
    LoadLoginType();
    TavrinButton1->Enabled(false);
    PaintBackground();
    LoadChoiceSkins();
}

void Setting::Form_Resize() {
    if (Minimized()) return;
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
}

void Setting::PaintBackground() {
    // This window's background is laid out at 15 twips a pixel, whatever the screen.
    const int w = static_cast<int>(Width()) / 15, h = static_cast<int>(Height()) / 15;
    PaintDialogSkin(hDC(), w, h, static_cast<int>(TavrinForm1->Height()) / 15, Module().AppPath);
    // Under each section heading a rule, white and grey at the same height.
    const struct { double from, y; } rules[] = {{1920, 720}, {1080, 1440}, {1080, 2160}, {1080, 3000}};
    HDC dc = hDC();
    for (const auto& r : rules) {
        const int y = PxY(r.y);
        for (COLORREF c : {RGB(255, 255, 255), RGB(192, 192, 192)}) {
            RECT line{PxX(r.from), y, PxX(5400), y + 1};
            SetBkColor(dc, c);
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
        }
    }
    Refresh();
}

void Setting::LoadChoiceSkins() {
    const std::wstring root = AppFolder();
    for (auto* options : {&OptLoginType, &OptBookType})
        for (TavrinOption* o : options->items()) {
            o->SkinPath(root + L"\\Skin\\Option");
            o->LoadSkin();
        }
    for (TavrinCheck* c : chkdata.items()) {
        c->SkinPath(root + L"\\Skin\\CheckBox");
        c->LoadSkin();
    }
}

// ------------------------------------------------------------ login mode

void Setting::LoadLoginType() {
    // The option shown is the one the next start-up acts on.
    const bool on = LoginSwitchedOn();
    OptLoginType[0].Value(on);
    OptLoginType[1].Value(!on);
}

void Setting::SaveLoginType_Click() {
    bool changed = false;
    std::wstring problem = StoreSetting(L"LogType", OptLoginType[0].Value() ? kLoginOn : kLoginOff, &changed);
    // "已保存!" only for a mode that was stored.
    if (problem.empty() && !changed) problem = L"数据库中缺少设置项 LogType";
    if (problem.empty())
        Notice(L"已保存!", kIconInfo);
    else
        Notice(L"保存失败: " + problem, kIconRefused);
}

// ------------------------------------------------------------ dictionaries

void Setting::EnableDictionaryButtons() {
    const bool rows = TavrinListA1->RowCount() > 0;
    TavrinButton1->Enabled(rows);
    TavrinButton2->Enabled(rows);
}

void Setting::LoadDictionary(int kind) {
    TavrinListA1->ClearRows();
    const std::optional<std::wstring> memo = SettingValue(DictionaryKeyword(kind));
    const std::vector<std::wstring> items = memo ? DictionaryItems(*memo) : std::vector<std::wstring>{};
    if (items.empty()) {
        TavrinListA1->RefreshGrid();
        return;  // the buttons keep their state
    }
    for (const std::wstring& item : items) TavrinListA1->AddRowCells({L"", item});
    TavrinListA1->RefreshGrid();
    EnableDictionaryButtons();
}

void Setting::AddDictionaryRow_Click() {
    TavrinListA1->AddRowCells({L"", L""});
    TavrinListA1->RefreshGrid();
    TavrinButton1->Enabled(true);
    TavrinButton2->Enabled(true);
}

void Setting::DeleteDictionaryRows_Click() {
    if (TavrinListA1->GetSelectedRows().empty()) return;
    TavrinListA1->DeleteSelectedRows();
    TavrinListA1->RefreshGrid();
    EnableDictionaryButtons();
}

void Setting::SaveDictionary_Click() {
    TavrinListA1->EndEdit();
    TavrinButton1->Enabled(false);
    SaveDictionary();
}

void Setting::SaveDictionary() {
    std::vector<std::wstring> items;
    for (long r = 0; r < TavrinListA1->RowCount(); ++r) items.push_back(TavrinListA1->CellText(r, 1));
    // Refused as typed, stored as before: the rows stay for the user to mend and save.
    if (const std::wstring problem = DictionaryProblem(items); !problem.empty()) {
        TavrinButton1->Enabled(true);
        Notice(L"字典未保存: " + problem + L".", kIconRefused);
        return;
    }
    const std::optional<std::wstring> text = DictionaryText(items);
    if (!text) return;
    // A missing row stores nothing and, as the save announces nothing, says nothing.
    const int kind = OptBookType[0].Value() ? 0 : 1;
    bool changed = false;
    const std::wstring problem = StoreSetting(DictionaryKeyword(kind), *text, &changed);
    if (!problem.empty()) Notice(L"字典未保存: " + problem, kIconRefused);
    // The grid shows the names as they are stored now: no blank row, no blanks round a name.
    if (changed) LoadDictionary(kind);
}

// ------------------------------------------------------------ clearing

void Setting::ClearRecords_Click() {
    ClearingChoice choice;
    choice.orders = chkdata[0].Value() == 1;
    choice.stock = chkdata[1].Value() == 1;
    choice.movements = chkdata[2].Value() == 1;
    choice.customers = chkdata[3].Value() == 1;
    if (!choice.Any()) return;
    if (!Ask(L"是否确定要清空以上记录？", L"重要确认")) return;

    // Every statement of the clearing is kept, or none: a failure half-way
    // leaves all tables as they were.
    IDataConnection* conn = DbConnection().Get();
    std::vector<std::wstring> notes;
    std::wstring failure;
    {
        core::Transaction tx(conn);
        HRESULT hr = tx.began();
        for (const ClearingStep& step : ClearingSteps(choice)) {
            for (const std::wstring& sql : step.statements)
                if (SUCCEEDED(hr)) hr = db::Execute(conn, sql);
            if (SUCCEEDED(hr) && !step.question.empty() && Ask(step.question, L"确认")) {
                hr = db::Execute(conn, step.onYes);
                notes.push_back(step.doneNote);
            }
            if (FAILED(hr)) break;
        }
        if (SUCCEEDED(hr)) hr = tx.Commit();
        if (FAILED(hr)) failure = db::ErrorText(hr);
    }
    if (!failure.empty()) {
        Notice(L"清理失败, 所有记录保持不变: " + failure, kIconRefused);
        return;
    }
    for (const std::wstring& note : notes) Notice(note, kIconInfo);
    Notice(L"已清理完毕.", kIconInfo);
}

// ------------------------------------------------------------ backup and restore

void Setting::Backup_Click() {
    const std::wstring folder = ChooseFolder ? ChooseFolder(L"") : L"-1";
    if (folder.empty() || folder == L"-1") return;
    BackupResult r = BackupDatabase(DbConnection().Get(), folder, DatabaseKey(Module().AppPath));
    if (!r.ok) {
        Notice(L"导出不成功. " + r.error, kIconInput);
        return;
    }
    if (Ask(L"已成功导出到:" + r.path + L"\r\n是否打开目标文件夹？"))
        Launch({L"open", FullPath(folder), {}, SW_SHOWNORMAL, Hwnd()});
}

void Setting::Restore_Click() {
    if (!Ask(L"导入覆盖原有文件, 是否继续？")) return;
    const std::wstring folder = ChooseFolder ? ChooseFolder(L"请选择需导入的备份数据文件 *.sh") : L"-1";
    if (folder.empty() || folder == L"-1") return;
    const RestoreResult r = RestoreDatabase(DbConnection().Get(), folder, DatabaseKey(Module().AppPath));
    const std::wstring message = RestoreMessage(r);
    // Past the checks of the chosen file the message may name the safety copy, where the
    // data as it was before is kept for the user to find it again: a path needs a wider
    // box than the usual one.
    if (r.status == RestoreStatus::NotFound || r.status == RestoreStatus::Refused) {
        Notice(message, kIconInput);
        return;
    }
    if (r.status != RestoreStatus::Restored) {
        Notice(message, kIconInput, 480, 180);
        return;
    }
    // The program goes on with the restored data: pages and this window read it again.
    ReloadOpenPages();
    LoadLoginType();
    LoadDictionary(OptBookType[0].Value() ? 0 : 1);
    Notice(message, kIconInfo, 480, 180);
}

// ------------------------------------------------------------ administrator password

void Setting::SavePass_Click() {
    // The limit is for the password being set: the old one is checked against
    // its stored hash whatever its length, as the login checks it.
    for (TavrinText* box : {txtNewPass, txtRepeatPass}) {
        if (PasswordTooLong(box->Text())) {
            Notice(PasswordTooLongText(), kIconInput);
            return;
        }
    }
    if (txtRepeatPass->Text() != txtNewPass->Text()) {
        Notice(L"新口令两次输入不一致，请重新输入", kIconInput);
        return;
    }
    const std::optional<std::wstring> stored = SettingValue(L"AdminPass");
    if (!stored) {
        Notice(L"意外错误.", kIconInput);
        return;
    }
    // As the login compares it: exactly as typed.
    if (VerifyPassword(txtOldPass->Text(), *stored) == PasswordCheck::Wrong) {
        Notice(L"旧口令不正确.", kIconInput);
        return;
    }
    // No password, or blanks only, would open the administrator's account to
    // anyone at the login window.
    if (text::Trim(txtNewPass->Text(), text::kTypedBlanks).empty()) {
        Notice(L"新口令不能为空或只有空格，请重新输入", kIconInput);
        return;
    }
    const std::wstring hash = HashPassword(txtNewPass->Text());
    bool changed = false;
    std::wstring problem = hash.empty() ? std::wstring(L"口令无法加密") : StoreSetting(L"AdminPass", hash, &changed);
    if (problem.empty() && !changed) problem = L"数据库中缺少设置项 AdminPass";
    if (!problem.empty()) {
        Notice(L"口令未修改: " + problem, kIconRefused);
        return;
    }
    txtOldPass->Text(L"");
    txtNewPass->Text(L"");
    txtRepeatPass->Text(L"");
    Notice(L"口令已成功修改.", kIconInfo);
}

void RegisterSettingsForm() {
    RegisterForm({L"Setting", -1, L"综合设置", 0, true, FormKind::Settings, []() -> Form& { return Instance<Setting>(); }});
}

}  // namespace tavrin::app
