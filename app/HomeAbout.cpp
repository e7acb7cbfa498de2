/*
 * Holds the home page and the about box, which both play the logo movie. Each window starts a 10
 * ms timer on load. The first tick disables the timer, writes the movie files through
 * WriteMovieFiles and starts the player, so the files are written only after the window has come
 * up. Unloading releases the timer and clears the pointer. The about box also builds a skinned
 * title frame, a column of maker details with a web link, and lays out the movie and detail panes
 * in pixels on resize.
 */
#include "app/HomeAbout.h"

#include <algorithm>

#include "app/AppInfo.h"
#include "common/win/Win32.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"

namespace tavrin::app {

using namespace core;

using namespace controls;

namespace {
}  // namespace

// Both files are written on each call, before the path is returned, so the player never gets a
// path whose files have not been written yet.
std::wstring WriteMovieFiles() {
    const std::wstring& app = Module().AppPath;
    ExtractResFile(1230, L"SWF", app + L"BoxEngine.swf");
    ExtractResFile(1301, L"SWF", app + L"Logo.swf");
    return win::WithoutTrailingBackslash(app) + L"/logo.swf";
}

// ------------------------------------------------------------ home page

SysShowAdFrm::SysShowAdFrm() : Form(L"SysShowAdFrm") {
    SetDesignSize(9000, 6000);
    showInTaskbar = false;
    BackColor(RGB(0xFF, 0xFF, 0xFF));
}

void SysShowAdFrm::Design() {
    ShockwaveFlash1 = &Add<MoviePlayer>(L"ShockwaveFlash1", 0, 0, Width(), Height());
}

void SysShowAdFrm::Form_Load() {
    // The short timer moves the movie loading out of Form_Load to just after the window has
    // appeared.
    MyTimer = &NewTimer(10, true);
    MyTimer->Timer = [this] { MyTimer_Timer(); };
}

void SysShowAdFrm::Form_Resize() { ShockwaveFlash1->Move(0, 0, Width(), Height()); }

void SysShowAdFrm::MyTimer_Timer() {
    // The timer is disabled first, so the tick runs only once even though the timer stays alive
    // until unload.
    MyTimer->Enabled(false);
    ShockwaveFlash1->Movie(WriteMovieFiles());
    ShockwaveFlash1->Playing(true);
}

void SysShowAdFrm::Form_Unload(bool&) {
    // After the release the pointer is cleared, so a second unload does not release the same timer
    // again.
    if (MyTimer) ReleaseTimer(*MyTimer);
    MyTimer = nullptr;
}

// ------------------------------------------------------------ about box

SysAboutFrm::SysAboutFrm() : Form(L"SysAboutFrm") {
    SetDesignSize(8820, 5805);
    showInTaskbar = false;
    Caption(L"关于软件");
}

void SysAboutFrm::Design() {
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 435);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = L"关于软件";
    TavrinForm1->titleh = 29;
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    // Button 3 is the only toolbar button. Clicking it shows a message box with the product name,
    // version, maker and web address.
    TavrinForm1->toolbarbtns = L"3";
    TavrinForm1->CloseClick = [this] { Unload(); };
    TavrinForm1->ToolBarButtonClick = [](int index, int, double&, double&) {
        if (index == 3)
            ShowMsgBox(std::wstring(kProductName) + L" " + kProductVersion + L"\r\n" + kMakerName + L" " + kMakerWeb,
                       L"系统提示", 300, 130, 0, nullptr, 0, 0.4f);
    };

    PicBk = &Add<ImageBox>(L"PicBk", 45, 465, 5655, 5265);
    // The player is a child of PicBk, so it moves with that box; Form_Resize then sizes it to fill
    // the box.
    ShockwaveFlash1 = &Add<MoviePlayer>(L"ShockwaveFlash1", 0, 0, 5655, 5265, PicBk);

    Frame1 = &Add<TavrinFrame>(L"Frame1", 5775, 465, 3000, 5265);
    struct Line {
        const wchar_t* name;
        std::wstring text;
        bool bold;
    } lines[] = {
        {L"Label1", kMakerName, true},
        {L"Label2", std::wstring(L"产品: ") + kProductName, false},
        {L"Label3", std::wstring(L"版本: ") + kProductVersion, false},
        {L"Label4", std::wstring(L"电话: ") + kMakerPhone, false},
        {L"Label5", std::wstring(L"传真: ") + kMakerFax, false},
        {L"Label6", kMakerMessenger, false},
        {L"Label7", std::wstring(L"地址: ") + kMakerAddress, false},
        {L"Label8", std::wstring(L"邮件: ") + kMakerMail, false},
        {L"Label9", L"网址:", false},
    };
    // Bold lines step down 480 twips and the others 390. Label1 sits at 240, Label2 at 720 and
    // Label9 at 3450, which puts the link at 3840.
    double top = 240;
    for (const Line& l : lines) {
        Label& label = Add<Label>(l.name, 180, top, 2700, 300, Frame1);
        label.Caption(l.text);
        label.bold = l.bold;
        top += l.bold ? 480 : 390;
    }
    TavrinLink1 = &Add<TavrinLink>(L"TavrinLink1", 180, top, 2700, 300, Frame1);
    TavrinLink1->Caption(kMakerWeb);
    TavrinLink1->Click = [this] {
        // The link opens its own caption, the maker's web address, with the program folder as the
        // working folder.
        Launch({L"Open", TavrinLink1->Caption(), Module().AppPath, SW_SHOWNORMAL});
    };
}

void SysAboutFrm::Form_Load() {
    TavrinForm1->SkinRoot(AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    MyTimer = &NewTimer(10, true, L"dd");
    MyTimer->Timer = [this] { MyTimer_Timer(); };
}

void SysAboutFrm::Form_Resize() {
    // While the window is minimized its size is not meaningful, so no layout is done.
    if (Minimized()) return;
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
    // Layout is worked in whole pixels. At 15 twips per pixel the design size gives W=588 and
    // H=387, with T=29 and frameW=200. Then picW=378 and picH=353, so PicBk starts at pixel (3,31)
    // and the frame at pixel x 385, ending 3 pixels short of the right edge. When the window is
    // too small, std::max keeps both sizes at zero.
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    int W = static_cast<int>(Width() / tx), H = static_cast<int>(Height() / ty);
    int T = static_cast<int>(TavrinForm1->Height() / ty);
    int frameW = static_cast<int>(Frame1->Width() / tx);
    int picW = W - frameW - 10, picH = H - T - 5;
    PicBk->Move(3.0 * tx, (T + 2.0) * ty, std::max(0, picW) * static_cast<double>(tx), std::max(0, picH) * static_cast<double>(ty));
    Frame1->Move((3.0 + picW + 4) * tx, (T + 2.0) * ty, Frame1->Width(), std::max(0, picH) * static_cast<double>(ty));
    ShockwaveFlash1->Move(0, 0, PicBk->Width(), PicBk->Height());
}

void SysAboutFrm::MyTimer_Timer() {
    MyTimer->Enabled(false);
    ShockwaveFlash1->Movie(WriteMovieFiles());
    ShockwaveFlash1->Playing(true);
}

void SysAboutFrm::Form_Unload(bool&) {
    if (MyTimer) ReleaseTimer(*MyTimer);
    MyTimer = nullptr;
}

}  // namespace tavrin::app
