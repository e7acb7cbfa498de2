#pragma once
// SysLoginFrm: asks for an operator and a password when login is switched
// on. The built-in "admin" checks against tset's AdminPass, every other
// name against its toperator row; both keep only password hashes.
#include <functional>
#include <string>

#include "platform/controls/Controls.h"

namespace tavrin::app {

enum class LoginOutcome {
    Nothing,          // empty name: no message
    UnknownName,      // a name no account has: "用户名不存在, 请重新输入", the focus back on the name
    WrongPassword,    // "口令不正确"
    LoggedIn,
};

class SysLoginFrm : public controls::Form {
public:
    SysLoginFrm();
    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinMenu* TavrinMenu1 = nullptr;
    controls::TavrinCombox* TavrinCombox1 = nullptr;
    controls::TavrinText* TavrinTBox1 = nullptr;
    controls::TavrinPngPic* PngPic1 = nullptr;
    controls::TavrinPngPic* PngPic2 = nullptr;
    controls::TavrinPngPic* PngPic3 = nullptr;
    controls::TavrinButton* TavrinButton1 = nullptr;
    controls::TavrinMacButton* MacButton1 = nullptr;
    controls::TavrinMacButton* MacButton2 = nullptr;
    controls::FormTimer* MyTimer = nullptr;

    // The "登录" button.
    LoginOutcome LogIn();
    // What a successful login opens once this window has gone: the splash
    // and the main window (replaceable for tests of the check alone).
    std::function<void()> AfterLogin;
    bool Decorated() const { return decorated_; }

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    void MyTimer_Timer();
    void MenuClick(const std::wstring& itemKey);
    void ShowSysMenu(double x, double y);
    bool decorated_ = false;
};

// Shows the login window (start-up with login on, and a re-login).
void ShowLogin();
// The splash, one round of pending messages, then the main window.
void ShowSplashAndMain();
// Help: help.chm in the program folder.
void OpenHelpFile();

}  // namespace tavrin::app
