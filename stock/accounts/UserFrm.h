#pragma once
// UserFrm: the modal editor of one operator account, a row of toperator
// (FormSlots record 10). The accounts it writes are the ones the login
// window admits; "admin" is built in and cannot be made here.
//
// Passwords are kept only as hashes: the password box never shows what is
// stored. In edit mode it starts empty and an empty box keeps the stored
// password; whatever is typed replaces it. Name and password are trimmed as
// the login trims them, so an account always logs in with what was typed.
#include <optional>
#include <string>

#include "pages/RecordEditor.h"

namespace tavrin::stock {

class UserFrm : public pages::RecordEditor {
public:
    UserFrm();

    controls::TavrinText* AccountName = nullptr;
    controls::TavrinText* Password = nullptr;
    controls::TavrinText* RealName = nullptr;
    controls::TavrinText* Tel = nullptr;
    controls::TavrinText* LogCount = nullptr;
    controls::TavrinText* AddTime = nullptr;
    controls::TavrinText* Memo = nullptr;
    controls::ControlArray<controls::TavrinOption> optGendar;
    controls::Label* PasswordHint = nullptr;
    controls::TavrinMacButton* BtnSave = nullptr;
    controls::TavrinMacButton* BtnExit = nullptr;

protected:
    void DesignExtras() override;
    void Form_Load() override;
    void LoadExtras(IDataRecordset* rs) override;
    pages::HookResult CheckExtras(const std::wstring& name) override;
    pages::HookResult WriteExtras(IDataRecordset* rs, bool isNew) override;

private:
    void InitOptionSkin();
    // The hash to store with this save; none keeps the stored password.
    std::optional<std::wstring> newPassword_;
};

pages::EditorDef AccountEditorDef();

}  // namespace tavrin::stock
