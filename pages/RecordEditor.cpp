/*
 * A modal editor for one table row, laid out from a list of fields. Design builds a right-aligned
 * label and a text box for each field, plus the save and discard buttons. Unless the mode is new,
 * Form_Load fills the boxes from the row that the form slot names. SaveRecord_Click checks the
 * name and the count boxes, then WriteRecord inserts or updates the row inside one transaction.
 * The slot carries Mode, RecordId and Param in and Result back out to the page that opened the
 * editor. loadedName_ keeps the name as it was read, so a save can spot a rename and can store a
 * locked name unchanged. The Extras hooks let an editor add boxes, reads, checks and writes at
 * fixed points.
 */
#include "pages/RecordEditor.h"

#include <cstdio>
#include <optional>

#include "common/text/Trim.h"
#include "core/Connection.h"
#include "core/ModuleState.h"
#include "core/Numbers.h"
#include "core/RegionFormat.h"
#include "core/Transaction.h"
#include "pages/EditorPieces.h"
#include "pages/Messages.h"

namespace tavrin::pages {

using namespace tavrin::controls;
using core::FormSlots;
using core::Module;

std::wstring NowStamp() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t buf[32];
    // Local time as "YYYY-MM-DD hh:mm:ss", 19 characters plus the terminator, well within the 32
    // of buf.
    std::swprintf(buf, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return buf;
}

namespace {

// A box's word for a message: its label without the blanks, marks and colon
// round it ("  ￠登陆次数：" is 登陆次数).
std::wstring FieldWord(std::wstring_view label) {
    std::wstring_view w = text::Trim(label, text::kTypedBlanks);
    while (!w.empty() && (w.back() == L'：' || w.back() == L':')) w.remove_suffix(1);
    // Marks such as ￠ and Ω lead some labels; words are letters, digits or Chinese.
    auto mark = [](wchar_t c) {
        const bool ascii = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
        // A mark is any character that is not an ASCII letter or digit and lies either below
        // U+3400 or in U+FF00–U+FFEF, so CJK ideographs survive while ASCII punctuation and
        // fullwidth signs such as ￠ are stripped; only leading marks go, the end loses only
        // colons.
        return !ascii && (c < 0x3400 || (c >= 0xFF00 && c <= 0xFFEF));
    };
    while (!w.empty() && mark(w.front())) w.remove_prefix(1);
    return std::wstring(w);
}

// Why a count box's text cannot be stored as typed; empty when it can.
std::wstring CountProblem(const EditorField& f, const std::wstring& typed) {
    // The count is read in the user's number format; any reading that is not whole is refused with
    // the box's word in 「」 and the text for that kind of refusal.
    const core::CountReading count = core::ReadCount(typed, core::UserNumberFormat());
    if (count.whole()) return {};
    return L"「" + FieldWord(f.label) + L"」" + core::CountRefusalText(count.kind) + L", 未保存.";
}

}  // namespace

RecordEditor::RecordEditor(EditorDef def) : Form(def.formName), def_(std::move(def)) {
    SetDesignSize(def_.width, def_.height);
    showInTaskbar = false;
}

core::FormSlot& RecordEditor::Slot() const { return FormSlots()[def_.slot]; }

void RecordEditor::Status(const std::wstring& text) const {
    if (!text.empty()) core::SetStatusText(Module().StatusPanelInfo, text);
}

void RecordEditor::Design() {
    // Cleared on each Design so a name from an earlier load never counts as loaded; it stays empty
    // when no row is found.
    loadedName_.clear();
    TavrinForm1 = &AddTitleBar(*this, def_.titleSuffix);

    int n = 0;
    for (const EditorField& f : def_.fields) {
        // Labels are named Label1, Label2 … in field order and sit 45 twips below their box's top.
        auto& label = Add<Label>(L"Label" + std::to_wstring(++n), def_.labelLeft, f.top + 45, def_.labelWidth, 240);
        label.Caption(f.label);
        label.alignment = DT_RIGHT;
        auto& box = Add<TavrinText>(f.box, f.left, f.top, f.width, f.height);
        box.tipicokey = f.tipicokey;
        box.srulea = f.srulea;
        box.sruleb = f.sruleb;
        box.textmaskchar = f.mask;
        box.holdscount = f.kind == FieldKind::Count;
        box.ApplySettings();
    }
    // Both buttons sit 570 twips above the bottom edge: save 2520 twips from the right, discard
    // 1320, each 1095 wide.
    const double top = Height() - 570;
    SaveButton = &Add<TavrinMacButton>(def_.saveName, Width() - 2520, top, 1095, 345);
    SaveButton->Caption(L"保存退出");
    SaveButton->Click = [this] { SaveRecord_Click(); };
    ExitButton = &Add<TavrinMacButton>(def_.exitName, Width() - 1320, top, 1095, 345);
    ExitButton->Caption(L"放弃退出");
    ExitButton->Click = [this] { CancelEdit_Click(); };
    DesignExtras();
}

void RecordEditor::Form_Load() {
    TavrinForm1->SkinRoot(core::AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    // A box the save never writes takes no typing: what was typed would be
    // dropped without a word.
    for (const EditorField& f : def_.fields)
        if (TavrinText* box = f.kind == FieldKind::Shown ? Box(f.box) : nullptr) box->Locked(true);
    // View mode disables save, which SaveRecord_Click checks again; new mode reads no row at all.
    const int32_t mode = Slot().Mode;
    if (mode == core::ModeView) SaveButton->Enabled(false);
    if (mode != core::ModeNew) {
        // A row gone meanwhile leaves the name open: there is nothing it must stay.
        if (LoadRecord() && mode == core::ModeEdit && def_.lockNameInEdit)
            if (TavrinText* name = Box(def_.nameBox)) name->Locked(true);
    }
}

void RecordEditor::Form_Resize() {
    if (Minimized()) return;
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
}

bool RecordEditor::LoadRecord() {
    auto rs = db::NewRecordset(core::Builder().Get());
    HRESULT hr = def_.loadBy == LoadKey::Param
                     ? db::Open(rs.Get(), L"select * from " + def_.table + L" where " + def_.nameColumn + L"=?",
                                core::DbConnection().Get(), {Slot().Param}, true)
                     : db::Open(rs.Get(), L"select * from " + def_.table + L" where id1=?", core::DbConnection().Get(),
                                {static_cast<long>(Slot().RecordId)}, true);
    if (FAILED(hr)) {
        ShowNotice(L"读取记录失败: " + db::ErrorText(hr), IconRefused);
        return false;
    }
    // A missing row is no failure: no message is shown, the load just answers false.
    if (db::Eof(rs.Get())) return false;  // gone meanwhile: the boxes keep their new-mode contents
    for (const EditorField& f : def_.fields) {
        const std::wstring value = db::GetText(rs.Get(), f.column);
        // loadedName_ takes the row's raw text for the name column even when the editor has no
        // such box.
        if (f.box == def_.nameBox) loadedName_ = value;
        if (TavrinText* box = Box(f.box)) box->Text(value);
    }
    LoadExtras(rs.Get());
    return true;
}

bool RecordEditor::NameTaken(const std::wstring& name, db::Ptr<IDataRecordset>& rs, HRESULT& hr) {
    rs = db::NewRecordset(core::Builder().Get());
    hr = db::Open(rs.Get(), L"select * from " + def_.table + L" where " + def_.nameColumn + L"=?",
                  core::DbConnection().Get(), {name});
    // A failed open also answers false, so callers must look at hr to tell "free" from "could not
    // check".
    return SUCCEEDED(hr) && !db::Eof(rs.Get());
}

void RecordEditor::SaveRecord_Click() {
    const int32_t mode = Slot().Mode;
    // The Enabled test also stops a save that an editor disabled for reasons of its own.
    if (mode == core::ModeView || !SaveButton->Enabled()) return;
    TavrinText* nameBox = Box(def_.nameBox);
    // A locked name is the row's key as other rows hold it (a customer's
    // orders): stored back byte for byte, blanks another tool left included.
    const bool keepLoaded = mode == core::ModeEdit && nameBox && nameBox->Locked();
    const std::wstring typed = keepLoaded ? loadedName_ : nameBox ? nameBox->Text() : std::wstring();
    // trimName off keeps the text exactly as typed; nameTrim lets an editor trim its own way;
    // otherwise typed blanks are cut, so a name of blanks only counts as empty.
    const std::wstring name = keepLoaded || !def_.trimName ? typed
                              : def_.nameTrim              ? def_.nameTrim(typed)
                                                           : std::wstring(text::Trim(typed, text::kTypedBlanks));
    if (name.empty()) {
        if (!def_.requiredMessage.empty()) ShowNotice(def_.requiredMessage, IconInput);
        if (def_.focusOnRequired && nameBox) nameBox->SetFocus();
        return;
    }
    if (HookResult check = CheckExtras(name); !check.ok()) {
        // A refusal without a reason stops the save without a message.
        if (!check.reason().empty()) ShowNotice(check.reason(), IconInput);
        return;
    }
    // A count is stored whole or not at all, never rounded or as its fallback.
    for (const EditorField& f : def_.fields) {
        TavrinText* box = f.kind == FieldKind::Count ? Box(f.box) : nullptr;
        if (!box) continue;
        // The first count that fails gets the focus, and the save stops before any transaction
        // begins.
        if (const std::wstring problem = CountProblem(f, box->Text()); !problem.empty()) {
            ShowNotice(problem, IconInput);
            box->SetFocus();
            return;
        }
    }

    const bool isNew = mode == core::ModeNew;
    // rowId goes in as the edited id and comes back from WriteRecord as the new id after an
    // insert.
    long long rowId = isNew ? 0 : Slot().RecordId;
    std::optional<Refusal> refused;
    {
        // The name check, the row and what belongs with it: all or nothing.
        // Messages wait until the transaction is over.
        core::Transaction tx;
        if (FAILED(tx.began())) {
            refused = Refusal{L"保存失败: " + db::ErrorText(tx.began())};
        } else if (refused = WriteRecord(isNew, name, typed, rowId); !refused) {
            if (HRESULT hr = tx.Commit(); FAILED(hr)) refused = Refusal{L"保存失败, 记录未写入: " + db::ErrorText(hr)};
        }
    }
    if (refused) {
        // A refusal with empty text, such as an empty duplicateMessage, shows nothing but can
        // still put the focus on the name.
        if (!refused->text.empty()) ShowNotice(refused->text, refused->icon);
        if (refused->focusName && nameBox) nameBox->SetFocus();
        return;
    }

    switch (def_.result) {
        case ResultKind::SavedIdByName: {
            db::Ptr<IDataRecordset> saved;
            HRESULT rhr = S_OK;
            // The row is re-read by name after the commit; "-1" when it is not found or the read
            // fails.
            Slot().Result = NameTaken(name, saved, rhr) ? db::GetText(saved.Get(), L"id1") : L"-1";
            break;
        }
        case ResultKind::NewRowId:
            // In edit mode Result is left as the slot already held it.
            if (isNew) Slot().Result = std::to_wstring(rowId);
            break;
        case ResultKind::NameAsTyped: Slot().Result = typed; break;
        // Follows storeNameTrimmed just as the written name column does, so Result matches what
        // was stored.
        case ResultKind::StoredName: Slot().Result = def_.storeNameTrimmed ? name : typed; break;
    }
    Status(def_.saveStatus);
    // Only a save that went through closes the editor; every refusal returns earlier with what was
    // typed still in the boxes.
    Unload();
}

std::optional<RecordEditor::Refusal> RecordEditor::WriteRecord(bool isNew, const std::wstring& name,
                                                               const std::wstring& typed, long long& rowId) {
    auto fail = [](const std::wstring& what, HRESULT hr) { return Refusal{what + db::ErrorText(hr)}; };
    // The third member asks the caller to put the focus on the name box.
    const Refusal duplicate{def_.duplicateMessage, IconInput, true};
    db::Ptr<IDataRecordset> rs;
    HRESULT hr = S_OK;
    if (isNew) {
        if (def_.unique != UniqueCheck::Never) {
            if (NameTaken(name, rs, hr)) return duplicate;
        } else {
            // No value bound to the placeholder: an empty result to add to.
            rs = db::NewRecordset(core::Builder().Get());
            hr = db::Open(rs.Get(), L"select * from " + def_.table + L" where id1=?", core::DbConnection().Get());
        }
        if (FAILED(hr)) return fail(L"保存失败: ", hr);
        hr = db::AddNew(rs.Get());
        if (FAILED(hr)) return fail(L"保存失败: ", hr);
    } else {
        // Only a name that differs from the loaded one is checked, so an unchanged or locked name
        // never collides with its own row.
        if (def_.unique == UniqueCheck::NewAndRenamed && name != loadedName_) {
            db::Ptr<IDataRecordset> other;
            if (NameTaken(name, other, hr)) return duplicate;
            if (FAILED(hr)) return fail(L"保存失败: ", hr);
        }
        rs = db::NewRecordset(core::Builder().Get());
        hr = db::Open(rs.Get(), L"select * from " + def_.table + L" where id1=?", core::DbConnection().Get(),
                      {static_cast<long long>(rowId)});
        if (FAILED(hr)) return fail(L"保存失败: ", hr);
        // A row gone meanwhile: nothing is written, and the user is told so
        // rather than shown a save that did not happen.
        if (db::Eof(rs.Get())) return Refusal{kRecordGone};
    }

    for (const EditorField& f : def_.fields) {
        TavrinText* box = Box(f.box);
        if (!box || f.kind == FieldKind::Shown) continue;
        if (f.kind == FieldKind::Count) {
            // Judged whole before the transaction began (CountProblem).
            hr = db::Set(rs.Get(), f.column, static_cast<long>(core::ReadCount(box->Text(), core::UserNumberFormat()).value));
        } else if (f.box == def_.nameBox) {
            // For a locked name, typed is loadedName_ and name equals it, so the stored text is
            // unchanged either way.
            hr = db::Set(rs.Get(), f.column, def_.storeNameTrimmed ? name : typed);
        } else {
            hr = db::Set(rs.Get(), f.column, box->Text());
        }
        if (FAILED(hr)) return fail(L"保存失败: ", hr);
    }
    // EverySave stamps both inserts and edits; Insert stamps new rows only.
    if (!def_.stampColumn.empty() &&
        (def_.stampWhen == StampWhen::EverySave || (def_.stampWhen == StampWhen::Insert && isNew)))
        db::Set(rs.Get(), def_.stampColumn, NowStamp());
    if (isNew && !def_.creatorColumn.empty()) db::Set(rs.Get(), def_.creatorColumn, Module().CurrentUser);
    // WriteExtras runs before Update, so it can still set columns on the pending row; its reason
    // goes to the user as it is, even when empty.
    if (HookResult extras = WriteExtras(rs.Get(), isNew); !extras.ok()) return Refusal{extras.reason()};
    hr = db::Update(rs.Get());
    if (FAILED(hr)) return fail(L"保存失败, 记录未写入: ", hr);
    // Taken at once: what SaveExtras writes has ids of its own.
    if (isNew) rowId = db::LastInsertId(core::DbConnection().Get());
    if (HookResult extras = SaveExtras(rs.Get(), isNew, rowId); !extras.ok())
        return Refusal{extras.reason().empty() ? std::wstring(L"保存失败, 记录未写入.") : extras.reason()};
    return std::nullopt;
}

void RecordEditor::CancelEdit_Click() {
    // Discarding leaves the slot's Result as it was and writes only the discard status.
    Status(def_.discardStatus);
    Unload();
}

}  // namespace tavrin::pages
