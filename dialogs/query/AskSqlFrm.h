#pragma once
// AskSqlFrm: the compound query builder. A list page puts its query spec into
// FormSlots record 0 and shows the builder modally; the user ticks rows and types
// their values; "确定" hands the ticked rows back in record 0's Result (see
// EncodeSelection), "退出" and the close box hand back "-1".
#include <string>
#include <vector>

#include "dialogs/query/QueryCore.h"
#include "platform/controls/Controls.h"

namespace tavrin::dialogs {

class AskSqlFrm : public controls::Form {
public:
    AskSqlFrm();

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinListA* TavrinListA1 = nullptr;
    controls::Label* Label1 = nullptr;
    controls::TavrinMacButton* MacButton1 = nullptr;  // 确定
    controls::TavrinMacButton* MacButton2 = nullptr;  // 退出

    void InitQueryGrid();
    void LoadQuerySpec();
    // The ticked rows in the grid's selection order, as the slot carries them.
    std::wstring BuildQueryFragment();
    void PickQueryValue();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;

private:
    void Finish(const std::wstring& result);
};

}  // namespace tavrin::dialogs
