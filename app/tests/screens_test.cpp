// Pictures of the login window and of the main window after an
// administrator's login, taken from the screen into docs/screens/.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include "FrameFixture.h"
#include "HomeAbout.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "Module.h"
#include "SplashFrm.h"
#include "TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::app::test;
using namespace tavrin::controls;
namespace ct = tavrin::controls::test;

namespace {

std::wstring ScreensFolder() {
    std::wstring out = L"Z:";
    for (char c : std::string(TAVRIN_SOURCE_DIR)) out += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    CreateDirectoryW((out + L"\\docs").c_str(), nullptr);
    CreateDirectoryW((out + L"\\docs\\screens").c_str(), nullptr);
    return out + L"\\docs\\screens\\";
}

// The window's rectangle as the screen shows it, saved as PNG. Returns the
// share of pixels that differ from the most common colour (a blank or
// one-colour picture scores near 0).
double Capture(HWND w, const std::wstring& file) {
    for (int i = 0; i < 5; ++i) {
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ct::Pump();
    }
    RECT r;
    GetWindowRect(w, &r);
    int cw = r.right - r.left, ch = r.bottom - r.top;
    Surface shot(cw, ch);
    HDC screen = GetDC(nullptr);
    BitBlt(shot.dc(), 0, 0, cw, ch, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    EnsureGdiplus();
    Gdiplus::Bitmap image(shot.bitmap(), nullptr);
    CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(image.Save(file.c_str(), &png, nullptr), Gdiplus::Ok);
    std::map<uint32_t, int> counts;
    for (int i = 0; i < cw * ch; ++i) ++counts[shot.bits()[i] & 0xFFFFFF];
    int most = 0;
    for (auto& [c, n] : counts) most = std::max(most, n);
    return 1.0 - static_cast<double>(most) / (cw * ch);
}

class ScreensTest : public FrameTest {};

TEST_F(ScreensTest, LoginAndMainWindow) {
    SysLoginFrm& login = Instance<SysLoginFrm>();
    login.Show();
    ASSERT_TRUE(PumpUntil([&] { return login.Decorated(); }));
    login.TavrinCombox1->Text(L"admin");
    ct::TypeText(login.TavrinTBox1->EditHwnd(), L"888888");
    EXPECT_GT(Capture(login.Hwnd(), ScreensFolder() + L"login.png"), 0.2);

    ct::Click(login.MacButton1->Hwnd(), 10, 10);
    MainFrm& main = MainWindow();
    ASSERT_TRUE(main.Visible());
    SetWindowPos(main.Hwnd(), HWND_TOP, 60, 40, 0, 0, SWP_NOSIZE);
    ASSERT_TRUE(PumpUntil([&] { return !Instance<SysFlashFrm>().Loaded(); }));
    ASSERT_TRUE(PumpUntil([&] { return Instance<SysShowAdFrm>().ShockwaveFlash1->Playing(); }));
    main.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    main.TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    RECT home = main.TavrinTab1->TabRect(0);
    ct::Click(main.TavrinTab1->Hwnd(), home.left + 8, (home.top + home.bottom) / 2);
    RECT stuff = main.TavrinMenu1->BarItemRect(2);
    ct::Click(main.TavrinMenu1->Hwnd(), (stuff.left + stuff.right) / 2, (stuff.top + stuff.bottom) / 2);
    EXPECT_GT(Capture(main.Hwnd(), ScreensFolder() + L"main.png"), 0.2);
    main.TavrinMenu1->HideAll();
}

}  // namespace
