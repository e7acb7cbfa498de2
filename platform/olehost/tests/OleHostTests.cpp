// A test form hosts the tab strip through the container, with plain child windows on
// three of its pages, and drives it the way the editors do.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/com/Dispatch.h"
#include "common/win/Win32.h"
#include "platform/olehost/OleHost.h"

using namespace tavrin;
using namespace tavrin::olehost;
using com::Variant;

namespace {

// Widens each byte as it is and turns '/' into '\', so it suits only ASCII paths such as the
// build-time folder macro.
std::wstring Widen(const char* s) {
    std::wstring w;
    for (; *s; ++s) w.push_back(*s == '/' ? L'\\' : wchar_t(*s));
    return w;
}

// A copy of the library in a folder of its own: the strip writes its default skin
// beside the library, and other test programs may be using the program folder.
std::wstring PrivateOcx() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::wstring dir = std::wstring(tmp) + L"tavrin_olehost_tests";
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring path = dir + L"\\TavrinFrmTab.ocx";
    // With FALSE the copy overwrites an existing file, so each call refreshes the private copy.
    // GetTempPathW's result already ends in a backslash, which is why the folder name is appended
    // directly.
    CopyFileW(Widen(TAVRIN_DIST_DIR "/TavrinFrmTab.ocx").c_str(), path.c_str(), FALSE);
    return path;
}

// Registered once for the whole program, so OLE is initialised before the first test creates a
// control and uninitialised after the last one; gtest owns and deletes the object.
class Ole : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Ole);

HWND MakeForm() {
    tavrin::win::RegisterWindowClass({L"OleHostTestForm", DefWindowProcW, 0, nullptr, GetSysColorBrush(COLOR_BTNFACE)});
    // Kept hidden: closing a shown top-level window costs seconds on a display without a window manager.
    HWND f = CreateWindowW(L"OleHostTestForm", L"form", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           800, 600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return f;
}

HWND MakeChild(HWND form, const wchar_t* text) {
    // A visible, bordered 10 by 10 static window; its real size and place come from the rectangle
    // given to AddWindow.
    return CreateWindowW(L"STATIC", text, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10, form, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Drains what is already queued without waiting, so messages the control posted while being
// created or moved are handled before a test checks positions.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Top-left corner of h in its parent's client coordinates, which for contained windows means the
// strip, not the form.
POINT PosInParent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(h), &p);
    return p;
}

class HostedStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = MakeForm();
        ASSERT_NE(form, nullptr);
        host = std::make_unique<OleHost>(form);
        // Each event is logged as "control.event". Arguments arrive last-first, so for the
        // two-argument DISPID 5 (TabDown) rgvarg[0] is Button and rgvarg[1] is Index. Both are
        // passed by reference, which lets the handler rewrite Index.
        host->SetEventHandler([this](const std::wstring& ctl, const std::wstring& ev, DISPID id, DISPPARAMS* p) {
            events.push_back(ctl + L"." + ev);
            if (id == 5 && p && p->cArgs == 2) lastButton = *V_I2REF(&p->rgvarg[0]);
            if (id == 5 && p && p->cArgs == 2 && redirectTo >= 0) {
                // TabDown(Index, Button): arguments arrive last-first.
                *V_I2REF(&p->rgvarg[1]) = static_cast<short>(redirectTo);
            }
        });
        // The rectangle is in the host's units; the client size checked later shows 15 units per
        // pixel, so 9000 by 6000 gives 600 by 400 pixels. FixOcxList names the one window the
        // strip must not move between pages.
        strip = host->CreateControl(L"TavrinFrmTab1", PrivateOcx(), {150, 150, 9000, 6000},
                                    {{L"TabCount", Variant(short(3))},
                                     {L"ActiveTab", Variant(short(0))},
                                     {L"FixOcxList", Variant(L"fixed")}});
        ASSERT_NE(strip, nullptr);
        const wchar_t* names[] = {L"page0", L"page1", L"page2", L"fixed"};
        // Each page sits 10000 units further left than the one before, so with tab 0 active only
        // page0 lies inside the strip.
        const double lefts[] = {600, 600 - 10000, 600 - 20000, 1500};
        for (int i = 0; i < 4; ++i) {
            HWND c = MakeChild(form, names[i]);
            kids[i] = host->AddWindow(names[i], c, {lefts[i], 300, 1500, 450}, L"TavrinFrmTab1");
            ASSERT_NE(kids[i], nullptr);
        }
        // Lets the strip finish the layout queued by its creation and the four AddWindow calls.
        Pump();
    }
    void TearDown() override {
        // The host is released while the form still exists, so its controls go before their parent
        // window.
        host.reset();
        DestroyWindow(form);
    }
    void PutActive(short k) {
        ASSERT_EQ(CallByName(strip->Control(), L"ActiveTab", DISPATCH_PROPERTYPUT, {Variant(k)}), S_OK);
    }
    short Active() {
        Variant v;
        EXPECT_EQ(CallByName(strip->Control(), L"ActiveTab", DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
        return static_cast<short>(v.ToLong(-99));
    }

    HWND form = nullptr;
    std::unique_ptr<OleHost> host;
    HostedItem* strip = nullptr;
    HostedItem* kids[4] = {};
    std::vector<std::wstring> events;
    int redirectTo = -1;
    short lastButton = -1;
};

TEST_F(HostedStripTest, ContainedWindowsLiveInsideTheStrip) {
    HWND s = strip->Window();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GetParent(s), form);
    EXPECT_TRUE(GetWindowLongW(s, GWL_STYLE) & WS_CLIPCHILDREN) << "the strip clips what it contains";
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.bottom, 400);
    EXPECT_EQ(host->Contained(strip).size(), 4u);
    for (auto* k : kids) EXPECT_EQ(GetParent(k->Window()), s);
    // 600 / 15 = 40 pixels, and -9400 / 15 = -626.7, which the host rounds to -627.
    EXPECT_EQ(PosInParent(kids[0]->Window()).x, 40);
    EXPECT_EQ(PosInParent(kids[1]->Window()).x, -627);
}

TEST_F(HostedStripTest, SwitchingActiveTabMovesThePages) {
    PutActive(2);
    EXPECT_EQ(Active(), 2);
    // Going from tab 0 to tab 2 shifts every page by 20000 units: page0 moves from 600 to 20600
    // and page2 from -19400 to 600.
    EXPECT_EQ(kids[0]->Left(), 20600);
    EXPECT_EQ(kids[1]->Left(), 10600);
    EXPECT_EQ(kids[2]->Left(), 600);
    EXPECT_EQ(kids[3]->Left(), 1500) << "the fixed control stays";
    EXPECT_EQ(PosInParent(kids[2]->Window()).x, 40);
    // 20600 / 15 = 1373.3 gives 1373 pixels; the fixed window is 1500 / 15 = 100 and the top is
    // 300 / 15 = 20.
    EXPECT_EQ(PosInParent(kids[0]->Window()).x, 1373);
    EXPECT_EQ(PosInParent(kids[3]->Window()).x, 100);
    EXPECT_EQ(PosInParent(kids[2]->Window()).y, 20) << "vertical positions are never touched";
    PutActive(1);
    EXPECT_EQ(kids[1]->Left(), 600);
    EXPECT_EQ(kids[2]->Left(), -9400);
}

TEST_F(HostedStripTest, HundredSwitchesReturnExactly) {
    // After 100 round trips the logical Left must be exactly the starting value, so no rounding
    // through pixels may build up.
    for (int i = 0; i < 100; ++i) {
        PutActive(static_cast<short>(1 + i % 2));
        PutActive(0);
    }
    EXPECT_EQ(kids[0]->Left(), 600);
    EXPECT_EQ(kids[1]->Left(), -9400);
    EXPECT_EQ(kids[2]->Left(), -19400);
    EXPECT_EQ(kids[3]->Left(), 1500);
    EXPECT_EQ(PosInParent(kids[0]->Window()).x, 40);
}

TEST_F(HostedStripTest, EditorsSetCaptionsAndDisableTheOtherPage) {
    IDispatch* d = strip->Control();
    for (short i = 0; i < 3; ++i) {
        const std::wstring caption = L"页" + std::to_wstring(i);
        ASSERT_EQ(CallByName(d, L"SetBarCaption", DISPATCH_METHOD, {Variant(i), Variant(caption), Variant(true)}),
                  S_OK);
    }
    Variant cap;
    ASSERT_EQ(CallByName(d, L"GetTabCaption", DISPATCH_METHOD, {Variant(short(2))}, cap.put()), S_OK);
    EXPECT_EQ(cap.ToString(), L"页2");
    PutActive(1);
    // Tab 0 is disabled while tab 1 is active, so the request to activate it is refused and the
    // pages stay where tab 1 put them.
    ASSERT_EQ(CallByName(d, L"SetBarEnable", DISPATCH_METHOD, {Variant(short(0)), Variant(false)}), S_OK);
    PutActive(0);
    EXPECT_EQ(Active(), 1) << "a disabled tab is not activated";
    EXPECT_EQ(kids[1]->Left(), 600);
}

TEST_F(HostedStripTest, KeysRaiseTabDownAndTheHandlerDecides) {
    HWND s = strip->Window();
    SendMessageW(s, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Active(), 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), L"TavrinFrmTab1.TabDown");
    SendMessageW(s, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(Active(), 0);
    // From here the handler overwrites Index with 2, so a right arrow that would land on tab 1
    // activates tab 2 instead.
    redirectTo = 2;
    SendMessageW(s, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Active(), 2) << "the control goes on with the Index the handler left";
    EXPECT_EQ(kids[2]->Left(), 600);
}

TEST_F(HostedStripTest, TheWheelStepsTabsAtRunTime) {
    HWND s = strip->Window();
    SendMessageW(s, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(Active(), 1);
    SendMessageW(s, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Active(), 0);
    SendMessageW(s, WM_MOUSEWHEEL, 0, 0);
    EXPECT_EQ(Active(), 0) << "a zero delta steps back, and tab 0 is the first";
}

TEST_F(HostedStripTest, ExtenderAnswersPlacementAndForwardsTheRest) {
    IDispatch* ext = strip->ExtenderDispatch();
    Variant v;
    ASSERT_EQ(CallByName(ext, L"Name", DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    EXPECT_EQ(v.ToString(), L"TavrinFrmTab1");
    ASSERT_EQ(CallByName(ext, L"Width", DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    EXPECT_EQ(v.ToDouble(), 9000);
    ASSERT_EQ(CallByName(ext, L"TabCount", DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    EXPECT_EQ(v.ToLong(), 3);
    // The extender applies Visible and Left to the window itself, while names it does not know,
    // such as TabCount, reach the control.
    ASSERT_EQ(CallByName(kids[0]->ExtenderDispatch(), L"Visible", DISPATCH_PROPERTYPUT, {Variant(false)}), S_OK);
    EXPECT_FALSE(GetWindowLongW(kids[0]->Window(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(kids[0]->Visible());
    // The string "750" is converted to a number: 750 / 15 = 50 pixels from the strip's left edge.
    ASSERT_EQ(CallByName(kids[0]->ExtenderDispatch(), L"Left", DISPATCH_PROPERTYPUT, {Variant(L"750")}), S_OK);
    EXPECT_EQ(kids[0]->Left(), 750);
    EXPECT_EQ(PosInParent(kids[0]->Window()).x, 50);
}

TEST_F(HostedStripTest, FocusAndOrderlyTeardown) {
    ASSERT_TRUE(host->Focus(L"TavrinFrmTab1"));
    EXPECT_EQ(GetFocus(), strip->Window());
    EXPECT_EQ(host->FocusedItem(), strip);
    HWND s = strip->Window();
    // Destroy removes every hosted item and its window but leaves the form.
    host->Destroy();
    EXPECT_FALSE(IsWindow(s)) << "the control's window goes with it";
    EXPECT_EQ(host->Find(L"TavrinFrmTab1"), nullptr);
    EXPECT_TRUE(IsWindow(form));
}

TEST_F(HostedStripTest, ClickingATabActivatesIt) {
    HWND s = strip->Window();
    // Default skin, top bar, tabs of 20 pixels from x = 6: tab 2 spans x 46..66, y 0..22.
    SendMessageW(s, WM_MOUSEMOVE, 0, MAKELPARAM(50, 10));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), L"TavrinFrmTab1.TabMove");
    const size_t moves = events.size();
    SendMessageW(s, WM_MOUSEMOVE, 0, MAKELPARAM(52, 12));
    EXPECT_EQ(events.size(), moves) << "moving inside the same tab raises nothing";
    // The right button reports Button 2; the left click later reports 1.
    SendMessageW(s, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 10));
    EXPECT_EQ(events.back(), L"TavrinFrmTab1.TabDown");
    EXPECT_EQ(lastButton, 2);
    EXPECT_EQ(Active(), 2);
    EXPECT_EQ(kids[2]->Left(), 600);
    const size_t before = events.size();
    SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    EXPECT_EQ(events.size(), before) << "a click on the active tab does nothing";
    // y = 200 is below the 22-pixel bar, while x = 10 falls in tab 0, which spans 6..26.
    SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 200));
    EXPECT_EQ(Active(), 2) << "a click below the bar hits no tab";
    SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(lastButton, 1);
}

TEST(OleHostTest, DesignModeDoesNotTakeTheWheelAndBadLibrariesFail) {
    HWND form = MakeForm();
    {
        OleHost host(form);
        // In design mode the strip ignores the wheel.
        host.SetUserMode(false);
        EXPECT_EQ(host.CreateControl(L"x", L"C:\\no\\such.ocx", {0, 0, 100, 100}, {}), nullptr);
        HostedItem* s = host.CreateControl(L"s", PrivateOcx(), {0, 0, 4500, 3000},
                                           {{L"TabCount", Variant(short(2))}, {L"ActiveTab", Variant(short(0))}});
        ASSERT_NE(s, nullptr);
        SendMessageW(s->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
        Variant v;
        CallByName(s->Control(), L"ActiveTab", DISPATCH_PROPERTYGET, {}, v.put());
        EXPECT_EQ(v.ToLong(), 0);
        // "S" clashes with "s", so names are compared without regard to case.
        EXPECT_EQ(host.CreateControl(L"S", PrivateOcx(), {0, 0, 10, 10}, {}), nullptr) << "names are unique";
        EXPECT_EQ(host.AddWindow(L"k", MakeChild(form, L"k"), {0, 0, 10, 10}, L"nosuch"), nullptr);
    }
    DestroyWindow(form);
}

}  // namespace
