#pragma once
// CostFrm: the modal editor of one stock movement of tcost (FormSlots record
// 4), a receipt ("耗材购进", page 0) or an issue ("耗材支出", page 1) on the
// two pages of the tab strip. The material and the order are picked from
// lists; saving writes the movement and posts it to its material's stock in
// one transaction. An edited movement stays on its own page and keeps its
// material.
#include <optional>
#include <string>

#include "pages/EditorPieces.h"
#include "pages/EditorStrip.h"
#include "pages/RecordEditor.h"
#include "stock/movements/MovementStore.h"

namespace tavrin::stock {

class CostFrm : public pages::RecordEditor {
public:
    CostFrm();

    pages::EditorStrip TavrinFrmTab1;
    // On both pages.
    controls::TavrinText* txtInName = nullptr;
    controls::TavrinButton* TavrinButton1 = nullptr;  // material picker "..."
    controls::TavrinButton* BtnNewStuff = nullptr;    // a new material
    controls::TavrinText* BillNo = nullptr;
    controls::TavrinButton* TavrinButton2 = nullptr;  // order picker "..."
    controls::TavrinText* txtMemo = nullptr;
    // Page 0, the receipt.
    controls::TavrinText* txtInPrice = nullptr;
    controls::TavrinText* txtInCount = nullptr;
    controls::TavrinText* txtInSumPrice = nullptr;
    controls::TavrinText* txtInCorp = nullptr;
    controls::TavrinText* txtInMan = nullptr;
    controls::TavrinText* txtInDate = nullptr;
    controls::TavrinButton* BtnInDate = nullptr;
    // Page 1, the issue.
    controls::Label* capPrice = nullptr;     // the material's average price
    controls::TavrinText* txtOutCount = nullptr;
    controls::Label* capSumPrice = nullptr;  // the issue's amount
    controls::TavrinText* txtOutMan = nullptr;
    controls::TavrinText* txtOutDate = nullptr;
    controls::TavrinButton* BtnOutDate = nullptr;
    // Below the strip.
    controls::Label* Label11 = nullptr;
    controls::TavrinMacButton* MacButton1 = nullptr;  // 保存退出
    controls::TavrinMacButton* MacButton2 = nullptr;  // 放弃退出
    controls::TavrinCalendar* TavrinCalendar1 = nullptr;

    void txtInName_Change();
    void txtInPrice_Change();
    void txtOutCount_Change();
    void PickMaterial_Click();
    void PickOrder_Click();
    void NewMaterial_Click();
    void SaveMovement_Click();
    void BtnInDate_Click();
    void BtnOutDate_Click();

    // The movement the active page holds; a count with a fraction or beyond
    // 32 bits, or a date that is no date, gives nothing and, in `refusal`,
    // why and, in `box`, the box to put right (the save refuses it before
    // anything is written).
    std::optional<MovementEntry> PageEntry(std::wstring* refusal = nullptr,
                                           controls::TavrinText** box = nullptr) const;

protected:
    void DesignExtras() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void LoadExtras(IDataRecordset* rs) override;

private:
    controls::TavrinText& StripBox(const wchar_t* name, double left, double top, double width);
    controls::Label& StripLabel(const wchar_t* name, const wchar_t* caption, double left, double top, double width);
    controls::TavrinButton& StripButton(const wchar_t* name, double left, double top);
    pages::DateCalendar calendar_;
    // The issue loaded for editing, as stored (its price and amount also as
    // the texts it loaded with): what its count is edited from.
    std::optional<StoredIssue> storedIssue_;
    std::wstring storedPriceText_, storedAmountText_;
};

pages::EditorDef MovementEditorDef();

}  // namespace tavrin::stock
