/*
 * Shows the notice dialog: a fixed-size skinned frame, a heading, two links and an exit button.
 * Form_Load attaches the skin and starts a timer, and that timer's handler draws the logo a single
 * time. One link launches the agreement file from the application folder and the other opens the
 * website named by its caption. Every way of closing resets the notice entry in FormSlots by
 * setting its Kind to 0, first in Close and again in Form_Unload.
 */
#include "app/NoticeFrm.h"

#include "app/AppInfo.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"

namespace tavrin::app {

using namespace core;

using namespace controls;

namespace {
constexpr COLORREF kLinkBack = RGB(231, 239, 239);
}

SysRegFrm::SysRegFrm() : Form(L"SysRegFrm") {
    // Design size is 6885 by 4080 twips; the frame below disables maximising and resizing, so this
    // size holds.
    SetDesignSize(6885, 4080);
    showInTaskbar = false;
    autoRedraw = true;
    Caption(kNoticeTitle);
}

void SysRegFrm::Design() {
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 435);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = kNoticeTitle;
    TavrinForm1->titleh = 29;
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"";
    // Closing from the frame goes through Close, which clears the notice slot before unloading.
    TavrinForm1->CloseClick = [this] { Close(); };

    PngPic1 = &Add<TavrinPngPic>(L"PngPic1", 360, 780, 720, 720);
    Label4 = &Add<Label>(L"Label4", 1320, 780, 5200, 360);
    Label4->Caption(L"开源免费软件");
    Label4->bold = true;
    Label4->foreColor = RGB(0xC0, 0x39, 0x2B);
    Label5 = &Add<Label>(L"Label5", 1320, 1200, 5200, 300);
    Label5->Caption(std::wstring(L"感谢使用 ") + kProductName + L", 使用前请阅读:");
    TavrinLink2 = &Add<TavrinLink>(L"TavrinLink2", 1320, 1680, 3600, 300);
    TavrinLink2->Caption(L"《软件使用协议》");
    TavrinLink2->Click = [] {
        // The agreement opens from the application folder, with that folder as the working
        // directory.
        Launch({L"Open", Module().AppPath + kAgreementFile, Module().AppPath, SW_SHOWNORMAL});
    };
    Label& web = Add<Label>(L"Label6", 1320, 2220, 1000, 300);
    web.Caption(L"官方网站:");
    TavrinLink1 = &Add<TavrinLink>(L"TavrinLink1", 2340, 2220, 4000, 300);
    TavrinLink1->Caption(kMakerWeb);
    // The site link launches whatever text its caption shows, in a minimised window.
    TavrinLink1->Click = [this] { Launch({L"open", TavrinLink1->Caption(), {}, SW_SHOWMINIMIZED}); };
    BtnEnter = &Add<TavrinButton>(L"BtnEnter", 5550, 3615, 1095, 345);
    BtnEnter->Caption(L"退  出");
    BtnEnter->Click = [this] { Close(); };
}

void SysRegFrm::Form_Load() {
    TavrinForm1->SkinRoot(AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    TavrinLink1->BackColor(kLinkBack);
    TavrinLink2->BackColor(kLinkBack);
    PaintDialogSkin(*this, TavrinForm1->Height());
    MyTimer = &NewTimer(10, true);
    // The handler disables the timer on its first tick, so the logo is drawn once, after loading.
    MyTimer->Timer = [this] { MyTimer_Timer(); };
}

void SysRegFrm::Form_Resize() {
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
}

void SysRegFrm::MyTimer_Timer() {
    MyTimer->Enabled(false);
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // The picture's position is converted from twips to pixels for drawing; a Left of 360 at 15
    // twips per pixel gives 24.
    PngPic1->DrawPng(Module().AppPath + L"skin\\logo1.png", hDC(), Picture(), static_cast<long>(PngPic1->Left() / tx),
                     static_cast<long>(PngPic1->Top() / ty));
    PngPic1->Visible(true);
}

void SysRegFrm::Close() {
    FormSlots()[SlotNotice].Kind = 0;
    Unload();
}

void SysRegFrm::Form_Unload(bool&) {
    FormSlots()[SlotNotice].Kind = 0;  // closed any way at all
    // The guard covers an unload before Form_Load has created the timer; clearing the pointer
    // stops a second release.
    if (MyTimer) ReleaseTimer(*MyTimer);
    MyTimer = nullptr;
}

}  // namespace tavrin::app
