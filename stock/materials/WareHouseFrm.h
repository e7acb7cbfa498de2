#pragma once
// WareHouseFrm: the modal editor of one material of tstuff (FormSlots record
// 13): its name, paper size or type and memo. Stock, stock value and average price
// are shown read-only; only receipts and issues move them, and a new material
// starts from those that already carry its name. The name is fixed once the
// material exists: movements refer to a material by its name.
#include "pages/RecordEditor.h"

namespace tavrin::stock {

class WareHouseFrm : public pages::RecordEditor {
public:
    WareHouseFrm();

    controls::TavrinText* Stuffname = nullptr;
    controls::TavrinText* StuffType = nullptr;
    controls::TavrinText* StuffMemo = nullptr;
    controls::Label* capStuffTip = nullptr;
    controls::Label* StuffStock = nullptr;
    controls::Label* StuffPrice = nullptr;
    controls::Label* StuffSumPrice = nullptr;
    controls::TavrinMacButton* Save = nullptr;
    controls::TavrinMacButton* Exit = nullptr;

protected:
    void DesignExtras() override;
    void LoadExtras(IDataRecordset* rs) override;
    pages::HookResult WriteExtras(IDataRecordset* rs, bool isNew) override;
};

pages::EditorDef MaterialEditorDef();

}  // namespace tavrin::stock
