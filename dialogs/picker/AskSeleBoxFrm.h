#pragma once
// AskSeleBoxFrm: the item picker. A caller puts one of the program's pick lists
// into FormSlots record 1 (the statement in Param, the columns in ColumnSpec, the
// picture numbers of the rows and of the chosen row in RecordId and Extra), shows
// the picker modally and reads the chosen row's first column from Result ("" when
// nothing was chosen). PickItem does all of that in one call.
#include <cstdint>
#include <map>
#include <string>

#include "dialogs/common/HostedListView.h"
#include "dialogs/picker/PickerCore.h"
#include "platform/controls/Controls.h"

namespace tavrin::dialogs {

class AskSeleBoxFrm : public controls::Form {
public:
    AskSeleBoxFrm();

    controls::TavrinForm* TavrinForm1 = nullptr;
    HostedListView* TavrinListView1 = nullptr;
    controls::Label* Label1 = nullptr;
    controls::TavrinButton* btnMore = nullptr;
    controls::TavrinMenu* MenuSys = nullptr;
    controls::TavrinMacButton* BtnEnter = nullptr;  // 确定
    controls::TavrinMacButton* BtnCancel = nullptr;  // 退出

    // Position of the list item clicked last or reached by the keyboard (the one the
    // list shows selected), -1 when none.
    long LastClickedPos = -1;
    // Number of columns the caller asked for, minus 1.
    int LastColumnIndex = -1;

    void InitPickerList();
    void LoadPickerRows();
    void ArrangePicker();

    // The first column of the row listed at a position ("" for none).
    std::wstring ChosenValue(long position);

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;

private:
    void AttachPickerFrame();
    void InitViewMenu();
    void List_Click(long id);
    void List_DblClick(long id);
    void List_KeyDown();
    void Enter_Click();
    void Cancel_Click();
    void Close_Click();
    void More_Click();
    void Menu_Click(const std::wstring& itemKey);
    void Finish(const std::wstring& result, bool clearList);

    // The first column of each listed row, by position: a value holding "," is handed
    // back whole, although the list shows it split.
    std::map<long, std::wstring> firstValues_;
};

// Fills record 1 with a pick list, shows the picker and returns what was chosen ("" for nothing).
std::wstring PickItem(const PickList& list);

}  // namespace tavrin::dialogs
