#pragma once
// Setting: the administrator's modal settings window. Switches the login on
// or off, keeps the two paper dictionaries of the order editor, clears groups
// of records, backs the database up into a folder and restores it from one,
// and changes the password of the built-in "admin".
#include <functional>
#include <string>

#include "platform/controls/Controls.h"
#include "app/settings/SettingsRules.h"

namespace tavrin::app {

class Setting : public controls::Form {
public:
    Setting();

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinMacButton* MacButton1 = nullptr;              // 开始清理
    controls::TavrinMacButton* MacButton2 = nullptr;              // 保  存 (login mode)
    controls::TavrinMacButton* MacButton3 = nullptr;              // 数据备份
    controls::TavrinMacButton* MacButton4 = nullptr;              // 数据导入
    controls::ControlArray<controls::TavrinOption> OptLoginType;  // 安全登录, 快速登陆
    controls::ControlArray<controls::TavrinOption> OptBookType;   // 纸张类型, 纸张颜色
    controls::ControlArray<controls::TavrinCheck> chkdata;        // 订单, 库存, 进出料, 客户
    controls::TavrinListA* TavrinListA1 = nullptr;                // the dictionary
    controls::TavrinButton* TavrinButton1 = nullptr;              // 保存
    controls::TavrinButton* TavrinButton2 = nullptr;              // 删除
    controls::TavrinButton* TavrinButton3 = nullptr;              // 新增
    controls::TavrinText* txtOldPass = nullptr;
    controls::TavrinText* txtNewPass = nullptr;
    controls::TavrinText* txtRepeatPass = nullptr;
    controls::TavrinMacButton* SavePass = nullptr;
    controls::TavrinButton* BtnEnter = nullptr;  // 退  出

    // Where backup and restore take their folder from: the folder browser
    // (PathFrm), with `tip` in its tip label. Empty or "-1" when the user
    // gave none.
    std::function<std::wstring(const std::wstring& tip)> ChooseFolder;

    void LoadLoginType();
    void SaveLoginType_Click();
    void LoadDictionary(int kind);
    void AddDictionaryRow_Click();
    void DeleteDictionaryRows_Click();
    void SaveDictionary_Click();
    void SaveDictionary();
    void ClearRecords_Click();
    void Backup_Click();
    void Restore_Click();
    void SavePass_Click();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;

private:
    void PaintBackground();
    void LoadChoiceSkins();
    void EnableDictionaryButtons();
};

// Makes the window known to the main window as "Setting".
void RegisterSettingsForm();

}  // namespace tavrin::app
