/*
 * Implements the login window and the steps around it. Form_Load attaches the skin and a hidden
 * menu that holds only the system popup, then starts a 10 ms timer. That timer draws the PNG
 * pictures and fills the name box from tOperator just after the window appears, and then sets
 * decorated_. LogIn trims the name, asks CheckLogin and answers each outcome. On success it
 * records the user in Module(), unloads this window and runs AfterLogin, or by default the splash
 * followed by the main window.
 */
#include "app/LoginFrm.h"

#include "app/AppInfo.h"
#include "app/HomeAbout.h"
#include "app/MainFrm.h"
#include "app/MainLayout.h"
#include "app/MainMenus.h"
#include "app/SplashFrm.h"
#include "app/Startup.h"
#include "core/Launcher.h"
#include "core/LoginCheck.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "core/Password.h"

namespace tavrin::app {

using namespace core;

using namespace controls;

namespace {

void WrongPasswordMessage() { ShowMsgBox(L"口令不正确", L"系统提示", 300, 130, 0, nullptr, 4, 0.4f); }
void UnknownNameMessage() { ShowMsgBox(L"用户名不存在, 请重新输入", L"系统提示", 300, 130, 0, nullptr, 4, 0.4f); }
}  // namespace

void OpenHelpFile() {
    Launch({L"Open", Module().AppPath + L"help.chm", Module().AppPath, SW_SHOWNORMAL});
}

void ShowLogin() { Instance<SysLoginFrm>().Show(); }

// The splash window goes up first. The pending messages are handled once, so it can paint before
// the main window's load work begins.
void ShowSplashAndMain() {
    Instance<SysFlashFrm>().Show();
    PumpMessages();
    Instance<MainFrm>().Show();
}

SysLoginFrm::SysLoginFrm() : Form(L"SysLoginFrm") {
    SetDesignSize(5385, 3375);
    autoRedraw = true;
    Caption(kLoginTitle);
}

void SysLoginFrm::Design() {
    // Decoration is redone on every design, so Decorated() stays false until the timer has run
    // again.
    decorated_ = false;
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 435);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = kLoginTitle;
    TavrinForm1->titleh = 29;
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"3";
    TavrinForm1->CloseClick = [this] { Unload(); };
    TavrinForm1->SysMenuClick = [this](double& x, double& y) { ShowSysMenu(x, y); };
    // Title button 3 opens the system menu under the button. ButtonPopupPoint gives a pixel point,
    // which is converted to twips. When the button's rectangle gives no point, nothing opens.
    TavrinForm1->ToolBarButtonClick = [this](int index, int, double&, double&) {
        if (index != 3) return;
        if (auto at = ButtonPopupPoint(TavrinForm1->GetToolBarButtonRect(3)))
            ShowSysMenu(static_cast<double>(at->x) * TwipsPerPixelX(), static_cast<double>(at->y) * TwipsPerPixelY());
    };

    // Holds the system menu's pop-up; it has no bar of its own.
    TavrinMenu1 = &Add<TavrinMenu>(L"TavrinMenu1", 0, 435, 15, 15);
    // The menu control is never shown itself; only its popup appears, through ShowSysMenu.
    TavrinMenu1->Visible(false);
    TavrinMenu1->MenuClick = [this](const std::wstring&, const std::wstring&, const std::wstring& key) { MenuClick(key); };

    PngPic3 = &Add<TavrinPngPic>(L"PngPic3", 180, 540, 5025, 840);
    PngPic1 = &Add<TavrinPngPic>(L"PngPic1", 600, 1605, 360, 360);
    PngPic2 = &Add<TavrinPngPic>(L"PngPic2", 600, 2145, 360, 360);

    TavrinCombox1 = &Add<TavrinCombox>(L"TavrinCombox1", 1080, 1590, 3600, 390);
    TavrinCombox1->skinpath = L"Skin\\Combox";
    TavrinTBox1 = &Add<TavrinText>(L"TavrinTBox1", 1080, 2130, 3600, 390);
    TavrinTBox1->skinpath = L"Skin\\Text\\";
    // The password is shown as asterisks.
    TavrinTBox1->textmaskchar = L'*';
    TavrinTBox1->tipicokey = L"key";
    // Settings take effect only after the skin path, mask character and icon key have all been
    // set.
    TavrinTBox1->ApplySettings();

    TavrinButton1 = &Add<TavrinButton>(L"TavrinButton1", 180, 2835, 960, 360);
    TavrinButton1->Caption(L"Help");
    TavrinButton1->Click = [] { OpenHelpFile(); };
    MacButton1 = &Add<TavrinMacButton>(L"MacButton1", 2520, 2775, 1320, 420);
    MacButton1->Caption(L"登录");
    MacButton1->Click = [this] { LogIn(); };
    // Enter in the name or password box logs in.
    DefaultButton = MacButton1;
    MacButton2 = &Add<TavrinMacButton>(L"MacButton2", 3930, 2775, 1275, 420);
    MacButton2->Caption(L"退出");
    MacButton2->Click = [this] { Unload(); };
}

void SysLoginFrm::Form_Load() {
    const std::wstring& app = Module().AppPath;
    TavrinForm1->SkinRoot(AppFolder());
    TavrinForm1->AttachForm(Hwnd());

    // Only the MenuSys popup of the shared top menu list is copied in. Every other popup is
    // skipped, because this window has no menu bar.
    TavrinMenu1->SetIconBitmap(LoadPicture(app + L"skin\\menu\\ico.bmp"), 9, 3);
    TavrinMenu1->SetCheckBitmap(LoadPicture(app + L"skin\\menu\\check.bmp"), 1, 4);
    TavrinMenu1->SetBackBitmap(LoadPicture(app + L"skin\\menu\\menubk.bmp"));
    // The origin is the control's own position in twips, (0, 435), narrowed to 16 bits.
    TavrinMenu1->SetOrigin(static_cast<int16_t>(TavrinMenu1->Left()), static_cast<int16_t>(TavrinMenu1->Top()));
    for (const auto& popup : TopMenuPopups()) {
        if (popup.key != L"MenuSys") continue;
        auto& items = TavrinMenu1->Menus().Add(popup.key).Items();
        for (const auto& i : popup.items) items.Add(i.icon, i.caption, 0, 0, 0, 0, i.separator ? 1 : 0, i.key);
    }

    // The dialog is painted after AttachForm, using the frame's height as the title band.
    PaintDialogSkin(*this, TavrinForm1->Height());
    // Drawing the pictures and reading the operators are put off until the window is up.
    MyTimer = &NewTimer(10, true);
    MyTimer->Timer = [this] { MyTimer_Timer(); };
}

void SysLoginFrm::Form_Resize() {
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
}

void SysLoginFrm::MyTimer_Timer() {
    MyTimer->Enabled(false);
    const std::wstring& app = Module().AppPath;
    struct Deco {
        TavrinPngPic* pic;
        const wchar_t* file;
    } decos[] = {{PngPic1, L"skin\\login\\man.png"}, {PngPic2, L"skin\\login\\key.png"}, {PngPic3, L"skin\\banner\\login.png"}};
    for (const Deco& d : decos) {
        // Each picture is drawn on the form's device context at its position converted from twips
        // to pixels. PngPic1, at (600, 1605) twips, lands at pixel (40, 107) at 15 twips per
        // pixel.
        d.pic->DrawPng(app + d.file, hDC(), Picture(), static_cast<long>(d.pic->Left() / TwipsPerPixelX()),
                       static_cast<long>(d.pic->Top() / TwipsPerPixelY()));
        d.pic->Visible(true);
    }

    // Operator names are listed by descending id1. When the query fails the box stays empty, but a
    // name can still be typed.
    auto rs = db::NewRecordset(Builder().Get());
    if (SUCCEEDED(db::Open(rs.Get(), L"select * from tOperator  order by id1 desc", DbConnection().Get(), {}, true))) {
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
            std::wstring name = db::GetText(rs.Get(), L"s_name");
            TavrinCombox1->AddItem(name, name);
        }
    }
    TavrinCombox1->ynDispFocus(true);
    // Tests read this flag through Decorated() to know that the deferred drawing has finished.
    decorated_ = true;
}

LoginOutcome SysLoginFrm::LogIn() {
    const std::wstring name = TavrinCombox1->Text();
    // Blanks alone are no name typed: no account is asked for.
    if (TrimBlanks(name).empty()) return LoginOutcome::Nothing;
    // CheckLogin gets the name exactly as typed, untrimmed, together with the password box's text.
    const core::LoginAnswer answer = core::CheckLogin(name, TavrinTBox1->Text());
    if (answer.check == core::LoginCheck::UnknownName) {
        // Without a word the user cannot tell that anything happened.
        UnknownNameMessage();
        // Focus moves only while the window is loaded, so a call made while the window is closed
        // does not touch controls that are not there.
        if (Loaded()) TavrinCombox1->SetFocus();
        return LoginOutcome::UnknownName;
    }
    if (answer.check == core::LoginCheck::WrongPassword) {
        WrongPasswordMessage();
        // An account's wrong password is taken out of the box; the administrator's stays.
        if (!answer.administrator && Loaded()) {
            TavrinTBox1->Text(L"");
            TavrinTBox1->SetFocus();
        }
        return LoginOutcome::WrongPassword;
    }
    // The user is recorded before anything opens, so the main window's left menu and status bar
    // read the new name when they load.
    Module().CurrentUser = answer.user;

    // The follow-up is copied into a local before Unload, so the choice of what opens next is made
    // while the window still exists.
    std::function<void()> next = AfterLogin ? AfterLogin : ShowSplashAndMain;
    // The login window goes first, so the splash and main window open only after it has gone.
    Unload();
    next();
    return LoginOutcome::LoggedIn;
}

void SysLoginFrm::ShowSysMenu(double x, double y) {
    // The popup takes its coordinates as text, in twips, with surrounding blanks trimmed.
    TavrinMenu1->ShowPopup(L"MenuSys", TrimBlanks(DecimalText(x)), TrimBlanks(DecimalText(y)));
}

void SysLoginFrm::MenuClick(const std::wstring& key) {
    // Any other menu key is ignored.
    if (key == L"About") Instance<SysAboutFrm>().ShowModal();
    else if (key == L"Help") OpenHelpFile();
    else if (key == L"Close") Unload();
}

void SysLoginFrm::Form_Unload(bool&) {
    if (MyTimer) ReleaseTimer(*MyTimer);
    MyTimer = nullptr;
    // A later load decorates the window again, so Decorated() goes back to false here.
    decorated_ = false;
}

}  // namespace tavrin::app
