#pragma once
// The editor template: a modal window over one row of a table, opened through
// its FormSlots record in new (0), edit (1) or view (2) mode. Load fills the
// boxes from the stored row; "保存退出" checks the required name and its
// uniqueness, inserts or updates the row, hands the result back in the record,
// writes the status text and closes; "放弃退出" writes its status text and
// closes; the close box just closes. An editor is an EditorDef of data; the
// editors with more to do override the hooks at the end of RecordEditor.
//
// A save is one transaction: the row, whatever SaveExtras writes beside it
// (an order's counter, child rows and customer totals; a movement's stock
// posting) and nothing else. A hook that refuses gives one message, the
// transaction is rolled back and the editor stays open with what was typed.
//
//   EditorDef s;
//   s.formName = L"CustomFrm";  s.slot = core::SlotCustomEditor;  s.table = L"tcustom";
//   s.titleSuffix = L"-客户记录";  s.width = 5985;  s.height = 4200;
//   s.fields = {{L"CorpName", L"单位名称：", L"s_name", 1320, 600, 2895, 300, L"home"}, ...};
//   s.nameBox = L"CorpName";  s.requiredMessage = L"单位名称为必填项目";
//   s.duplicateMessage = L"已存在该单位, 请重新填写.";  s.unique = UniqueCheck::NewAndRenamed;
//   s.loadBy = LoadKey::Param;  s.result = ResultKind::SavedIdByName;  ...
//   class CustomFrm : public pages::RecordEditor { public: CustomFrm() : RecordEditor(Def()) {} };
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/FormSlots.h"
#include "pages/Messages.h"
#include "pages/PageLogic.h"
#include "platform/controls/Controls.h"
#include "platform/datalib/db.h"

namespace tavrin::pages {

enum class FieldKind {
    Text,   // written as typed
    Count,  // a whole 32-bit number as core::ReadCount reads it; anything else refuses the save
    Shown,  // loaded and shown, never written
};

struct EditorField {
    EditorField(std::wstring b, std::wstring l, std::wstring c, double x, double y, double w, double h,
                std::wstring icon = {}, std::wstring ruleA = L"*", std::wstring ruleB = {}, FieldKind k = FieldKind::Text,
                wchar_t m = 0)
        : box(std::move(b)), label(std::move(l)), column(std::move(c)), left(x), top(y), width(w), height(h),
          tipicokey(std::move(icon)), srulea(std::move(ruleA)), sruleb(std::move(ruleB)), kind(k), mask(m) {}
    std::wstring box;        // control name
    std::wstring label;      // caption left of the box
    std::wstring column;     // column of the table
    double left = 0, top = 0, width = 0, height = 300;  // the box, twips
    std::wstring tipicokey;
    std::wstring srulea = L"*";
    std::wstring sruleb;
    FieldKind kind = FieldKind::Text;
    wchar_t mask = 0;
};

enum class LoadKey { RecordId, Param };              // id1 = RecordId, or s_name = Param
enum class UniqueCheck { Never, NewOnly, NewAndRenamed };
enum class ResultKind { SavedIdByName, NewRowId, NameAsTyped, StoredName };
enum class StampWhen { Never, Insert, EverySave };

struct EditorDef {
    std::wstring formName;
    int16_t slot = -1;
    std::wstring table;
    std::wstring titleSuffix;           // after the program's short name
    double width = 5985, height = 4170; // client area, twips
    double labelLeft = 240, labelWidth = 1440;

    std::vector<EditorField> fields;
    std::wstring nameBox;               // the box holding the row's name (required, unique)
    std::wstring nameColumn = L"s_name";
    bool trimName = true;               // the name is tested without surrounding blanks
    bool storeNameTrimmed = true;       // ... and stored so
    // How the name is trimmed; null: blanks, tabs and ideographic spaces. An
    // editor whose names are compared elsewhere (the login) trims as they are.
    std::wstring (*nameTrim)(std::wstring_view) = nullptr;
    std::wstring requiredMessage;       // empty: an empty name just stops the save
    bool focusOnRequired = true;
    UniqueCheck unique = UniqueCheck::Never;
    std::wstring duplicateMessage;

    LoadKey loadBy = LoadKey::RecordId;
    bool lockNameInEdit = false;
    ResultKind result = ResultKind::NameAsTyped;
    std::wstring stampColumn;           // "yyyy-mm-dd hh:mm:ss" of the save
    StampWhen stampWhen = StampWhen::Never;
    std::wstring creatorColumn;         // CurrentUser, written on insert

    std::wstring saveStatus, discardStatus;
    std::wstring saveName = L"BtnSave", exitName = L"BtnExit";
};

class RecordEditor : public controls::Form {
public:
    explicit RecordEditor(EditorDef def);
    const EditorDef& Def() const { return def_; }

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinMacButton* SaveButton = nullptr;
    controls::TavrinMacButton* ExitButton = nullptr;
    controls::TavrinText* Box(std::wstring_view name) const { return Find<controls::TavrinText>(name); }

    // The stored name of the loaded row, as stored (empty when nothing was loaded).
    const std::wstring& LoadedName() const { return loadedName_; }

    // False when the row is not there (or could not be read).
    bool LoadRecord();
    void SaveRecord_Click();
    void CancelEdit_Click();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;

    // Controls beyond the boxes (option buttons, figures); runs at every load.
    virtual void DesignExtras() {}
    // After the boxes were filled from the stored row.
    virtual void LoadExtras(IDataRecordset* /*rs*/) {}
    // A refusal of the editor's own after the required name, before anything
    // is written (shown with the input icon).
    virtual HookResult CheckExtras(const std::wstring& /*name*/) { return HookResult::Ok(); }
    // Columns beyond the boxes, written before the row's Update.
    virtual HookResult WriteExtras(IDataRecordset* /*rs*/, bool /*isNew*/) { return HookResult::Ok(); }
    // Runs after the row is written, inside the same transaction, on the
    // program's connection: what belongs with the row. rowId is the row's id1
    // (the new one after an insert); rs still holds the row as written.
    virtual HookResult SaveExtras(IDataRecordset* /*rs*/, bool /*isNew*/, long long /*rowId*/) {
        return HookResult::Ok();
    }

    core::FormSlot& Slot() const;
    void Status(const std::wstring& text) const;

private:
    // Why a save stopped: the one message shown (none for a silent stop) once
    // the transaction is rolled back.
    struct Refusal {
        std::wstring text;
        int16_t icon = IconRefused;
        bool focusName = false;  // the name box takes the focus afterwards
    };
    bool NameTaken(const std::wstring& name, db::Ptr<IDataRecordset>& rs, HRESULT& hr);
    // Writes the row and its extras inside the save's transaction; nothing when it was written.
    std::optional<Refusal> WriteRecord(bool isNew, const std::wstring& name, const std::wstring& typed,
                                       long long& rowId);
    EditorDef def_;
    std::wstring loadedName_;
};

// The current local time as "yyyy-mm-dd hh:mm:ss".
std::wstring NowStamp();

}  // namespace tavrin::pages
