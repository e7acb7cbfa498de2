// Pictures of the login window and of the main window after an
// administrator's login, taken from the screen into docs/screens/.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <map>

#include "app/HomeAbout.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/SplashFrm.h"
#include "app/tests/FrameFixture.h"
#include "core/ModuleState.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::core;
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

// Draws a window and, bottom to top, every visible window inside it into
// `dc` at its place: the picture does not depend on what else is on the
// screen (other test programs share the display).
void PrintTree(HWND w, HDC dc, POINT at) {
    if (!IsWindowVisible(w)) return;
    RECT rc;
    GetClientRect(w, &rc);
    int saved = SaveDC(dc);
    SetViewportOrgEx(dc, at.x, at.y, nullptr);
    IntersectClipRect(dc, 0, 0, rc.right, rc.bottom);
    SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    RestoreDC(dc, saved);
    for (HWND c = GetWindow(GetWindow(w, GW_CHILD), GW_HWNDLAST); c; c = GetWindow(c, GW_HWNDPREV)) {
        RECT cr;
        GetWindowRect(c, &cr);
        POINT o{cr.left, cr.top};
        ScreenToClient(w, &o);
        saved = SaveDC(dc);
        IntersectClipRect(dc, at.x, at.y, at.x + rc.right, at.y + rc.bottom);
        PrintTree(c, dc, POINT{at.x + o.x, at.y + o.y});
        RestoreDC(dc, saved);
    }
}

// Saves the window's picture as PNG. Returns the share of pixels that
// differ from the most common colour (a blank or one-colour picture scores
// near 0).
double Capture(HWND w, const std::wstring& file) {
    ct::Pump();
    RECT r;
    GetClientRect(w, &r);
    Surface shot(r.right, r.bottom);
    FillSolid(shot.dc(), r, RGB(255, 0, 255));
    if (GetWindow(w, GW_CHILD)) PrintTree(w, shot.dc(), POINT{0, 0});
    GdiFlush();
    for (int i = 0; i < r.right * r.bottom; ++i) shot.bits()[i] |= 0xFF000000u;
    EnsureGdiplus();
    Gdiplus::Bitmap image(r.right, r.bottom, r.right * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(shot.bits()));
    CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(image.Save(file.c_str(), &png, nullptr), Gdiplus::Ok);
    std::map<uint32_t, int> counts;
    int magenta = 0;
    for (int i = 0; i < r.right * r.bottom; ++i) {
        uint32_t c = shot.bits()[i] & 0xFFFFFF;
        ++counts[c];
        magenta += c == 0xFF00FF;
    }
    EXPECT_LT(magenta, r.right * r.bottom / 100) << "parts of the window were not drawn";
    int most = 0;
    for (auto& [c, n] : counts) most = std::max(most, n);
    return 1.0 - static_cast<double>(most) / (r.right * r.bottom);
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
    ASSERT_TRUE(PumpUntil([&] { return !Instance<SysFlashFrm>().Loaded(); }));
    ASSERT_TRUE(PumpUntil([&] { return Instance<SysShowAdFrm>().ShockwaveFlash1->Playing(); }));
    main.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    main.TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    RECT home = main.TavrinTab1->TabRect(0);
    ct::Click(main.TavrinTab1->Hwnd(), home.left + 8, (home.top + home.bottom) / 2);
    EXPECT_GT(Capture(main.Hwnd(), ScreensFolder() + L"main.png"), 0.2);
}

}  // namespace
