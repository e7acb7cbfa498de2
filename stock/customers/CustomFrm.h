#pragma once
// CustomFrm: the modal editor of one customer row of tcustom (FormSlots record 6).
// New and edit from the customer list and the customer picker, view from the
// order editor. In edit mode the name is read-only: orders refer to a customer
// by its name. The order totals belong to the orders: a new customer starts
// from those of the orders that already carry its name.
#include "pages/RecordEditor.h"

namespace tavrin::stock {

class CustomFrm : public pages::RecordEditor {
public:
    CustomFrm();

    controls::TavrinText* CorpName = nullptr;
    controls::TavrinText* Account = nullptr;
    controls::TavrinText* Address = nullptr;
    controls::TavrinText* ContactMan = nullptr;
    controls::TavrinText* Tel = nullptr;
    controls::TavrinText* Fax = nullptr;
    controls::TavrinText* Memo = nullptr;
    controls::TavrinMacButton* BtnSave = nullptr;
    controls::TavrinMacButton* BtnExit = nullptr;

protected:
    void DesignExtras() override;
    pages::HookResult WriteExtras(IDataRecordset* rs, bool isNew) override;
};

pages::EditorDef CustomEditorDef();

}  // namespace tavrin::stock
