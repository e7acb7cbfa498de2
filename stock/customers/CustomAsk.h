#pragma once
// CustomAsk: the customer picker. Lists every customer; "确定" or a double
// click hands the unit name of the current row back in FormSlots record 8.
// Customers can be added and edited from here through CustomFrm.
#include "platform/controls/Controls.h"

namespace tavrin::stock {

class CustomAsk : public controls::Form {
public:
    CustomAsk();

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinListA* TavrinListA1 = nullptr;
    controls::TavrinButton* TavrinButton3 = nullptr;  // 增加
    controls::TavrinButton* TavrinButton4 = nullptr;  // 修改
    controls::TavrinButton* TavrinButton2 = nullptr;  // 删除 (no work: kept out of sight)
    controls::TavrinMacButton* MacButton1 = nullptr;  // 确定
    controls::TavrinMacButton* MacButton2 = nullptr;  // 退出

    // The grid row chosen last; -1 until a row is chosen.
    long CurrentRow = -1;

    void LoadAllRecords();
    void PickCustomer_Click();
    void AddRecord_Click();
    void EditCustomerChoice_Click();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;

private:
    bool AppendCustomer(long long id);
};

}  // namespace tavrin::stock
