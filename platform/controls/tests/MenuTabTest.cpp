// Menus, page tabs and the status bar, driven by clicks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
using namespace tavrin::controls::test;

namespace {

// Fixture that gives each test a fresh, shown form named MenuHost and unloads it in TearDown, so
// controls added by one test never meet those of another.
class MenuTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildSkins();
        form = std::make_unique<Form>(L"MenuHost");
        form->Show();
    }
    void TearDown() override { form->Unload(); }
    std::unique_ptr<Form> form;
};

// One recorded MenuClick: the popup key, the item caption and key, and whether the Hide item
// reported itself checked at the moment the handler ran.
struct Chosen {
    std::wstring menu, caption, key;
    bool checkedAtEvent = false;
};

TEST_F(MenuTabTest, PopupItemsRaiseMenuClickWithTheirKeys) {
    auto& menu = form->Add<TavrinMenu>(L"TavrinMenu1", 720, 0, 5295, 375);
    menu.SetIconBitmap(LoadPicture(SkinPath(L"skin\\menu", L"ico.bmp")), 9, 3);
    menu.SetCheckBitmap(LoadPicture(SkinPath(L"skin\\menu", L"check.bmp")), 1, 4);
    auto& items = menu.Menus().Add(L"MenuSys").Items();
    items.Add(9, L"关于...", 0, 0, 0, 0, 0, L"About");
    items.Add(7, L"窗口帮助", 0, 0, 0, 0, 0, L"Help");
    // An empty caption with the seventh argument set to 1 makes the separator at index 2, which
    // the clicks below must treat as inert.
    items.Add(0, L"", 0, 0, 0, 0, 1, L"");
    // Hide starts with its mark set: the handler later sees Checked() false, because the mark
    // toggles before MenuClick is raised.
    items.Add(0, L"显示隐藏文件", 0, 1, 1, 0, 0, L"Hide");
    std::vector<Chosen> chosen;
    menu.MenuClick = [&](const std::wstring& m, const std::wstring& c, const std::wstring& k) {
        // Reads Hide's state from inside the handler rather than afterwards, so the recorded flag
        // reveals whether the toggle happens before or after the event.
        TavrinMenuItem* hide = menu.Menus().Item(L"MenuSys")->Items().Item(L"Hide");
        chosen.push_back({m, c, k, hide->Checked()});
    };
    // String positions are twips: at 15 twips per pixel, 1500 and 600 put the popup 100 and 40
    // pixels from the form's client origin, which the checks below measure.
    menu.ShowPopup(L"MenuSys", L"1500", L"600");
    TavrinMenuPopup* popup = menu.Menus().Item(L"MenuSys");
    ASSERT_TRUE(popup->IsOpen());
    RECT wr;
    GetWindowRect(popup->Hwnd(), &wr);
    POINT origin{0, 0};
    // Turns the form's client origin into screen coordinates so the popup's screen rectangle can
    // be compared in client pixels.
    ClientToScreen(form->Hwnd(), &origin);
    EXPECT_EQ(wr.left - origin.x, 100);
    EXPECT_EQ(wr.top - origin.y, 40);
    RECT sep = popup->ItemRect(2);
    // A release on the separator's vertical middle must neither raise MenuClick nor close the
    // popup.
    SendMessageW(popup->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, (sep.top + sep.bottom) / 2));
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(popup->IsOpen());
    RECT help = popup->ItemRect(1);
    // Choosing Help closes the popup and records the first event.
    SendMessageW(popup->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, (help.top + help.bottom) / 2));
    EXPECT_FALSE(popup->IsOpen());
    // The popup was closed by the last choice, so it is reopened before ItemRect is read again for
    // the Hide row.
    menu.ShowPopup(L"MenuSys", 0, 0);
    RECT hide = popup->ItemRect(3);
    SendMessageW(popup->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, (hide.top + hide.bottom) / 2));
    // Only Help and Hide were recorded; the separator click added nothing.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].menu, L"MenuSys");
    EXPECT_EQ(chosen[0].caption, L"窗口帮助");
    EXPECT_EQ(chosen[0].key, L"Help");
    EXPECT_EQ(chosen[1].key, L"Hide");
    EXPECT_FALSE(chosen[1].checkedAtEvent);  // the mark toggles before the event
}

TEST_F(MenuTabTest, BarEntriesOpenTheirPopupAndHideMenuClosesIt) {
    auto& menu = form->Add<TavrinMenu>(L"TavrinMenu1", 720, 0, 5295, 375);
    menu.Menus().Add(L"RUN").Items().Add(1, L"新订单", 0, 0, 0, 0, 0, L"NewBills");
    menu.Menus().Add(L"HELP").Items().Add(9, L"关于...", 0, 0, 0, 0, 0, L"About");
    menu.AddBarMenu(L"操作", L"RUN");
    menu.AddBarMenu(L"帮助", L"HELP");
    std::wstring key;
    menu.MenuClick = [&](const std::wstring&, const std::wstring&, const std::wstring& k) { key = k; };
    // Bar entry 1 is the second one added, bound to HELP; clicking its middle at y = 5 must open
    // that popup and leave RUN closed.
    RECT second = menu.BarItemRect(1);
    Click(menu.Hwnd(), (second.left + second.right) / 2, 5);
    TavrinMenuPopup* help = menu.Menus().Item(L"HELP");
    EXPECT_TRUE(help->IsOpen());
    EXPECT_FALSE(menu.Menus().Item(L"RUN")->IsOpen());
    // HideMenu closes the popup from code without choosing anything, so key stays empty here.
    help->HideMenu();
    EXPECT_FALSE(help->IsOpen());
    RECT first = menu.BarItemRect(0);
    Click(menu.Hwnd(), (first.left + first.right) / 2, 5);
    TavrinMenuPopup* run = menu.Menus().Item(L"RUN");
    ASSERT_TRUE(run->IsOpen());
    RECT item = run->ItemRect(0);
    // An item in a popup opened from the bar reports through the same MenuClick handler as one
    // opened by ShowPopup.
    SendMessageW(run->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, (item.top + item.bottom) / 2));
    EXPECT_EQ(key, L"NewBills");
}

TEST_F(MenuTabTest, TabsRaiseEventsOnlyForTheUserAndCloseAfterTabClose) {
    auto& tabs = form->Add<TavrinTab>(L"TavrinTab1", 0, 0, 9000, 480);
    std::vector<std::wstring> events;
    std::wstring captionDuringClose;
    tabs.TabClick = [&](long i) { events.push_back(L"click" + std::to_wstring(i)); };
    tabs.TabActivate = [&](std::wstring& k, long) { events.push_back(L"activate " + k); };
    tabs.TabClose = [&](std::wstring& k) {
        events.push_back(L"close " + k);
        // Looks the tab up by key inside the handler; the caption check below shows the tab still
        // exists while TabClose runs and is removed only afterwards.
        captionDuringClose = tabs.GetTabInfo(L"caption", tabs.GetTabIndex(k));
    };
    tabs.AddTab(L"tavrin", L"tavrin");
    tabs.AddTab(L"订单管理", L"BillMsFrm");
    tabs.AddTab(L"客户管理", L"CustomMsFrm");
    // Activating from code raises no event, as the empty check below proves.
    tabs.ActivateTab(0);
    EXPECT_EQ(tabs.GetTabIndex(L"CustomMsFrm"), 2);
    EXPECT_EQ(tabs.GetTabInfo(L"count"), L"3");
    EXPECT_TRUE(events.empty());
    RECT t1 = tabs.TabRect(1);
    // Clicking a tab that is not current raises TabActivate and then TabClick, in the order the
    // expected list gives.
    Click(tabs.Hwnd(), t1.left + 12, (t1.top + t1.bottom) / 2);
    EXPECT_EQ(tabs.Model().Active(), 1);
    // Called without an index, "hotkey" gives the active tab's key.
    EXPECT_EQ(tabs.GetTabInfo(L"hotkey"), L"BillMsFrm");
    Click(tabs.Hwnd(), t1.left + 12, (t1.top + t1.bottom) / 2);  // already current: a click only
    RECT close = tabs.CloseRect(1);
    // The close box raises only TabClose; the second "click1" in the list comes from the click on
    // the already current tab.
    Click(tabs.Hwnd(), (close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"activate BillMsFrm", L"click1", L"click1", L"close BillMsFrm"}));
    EXPECT_EQ(captionDuringClose, L"订单管理");
    EXPECT_EQ(tabs.GetTabIndex(L"BillMsFrm"), -1);
    EXPECT_EQ(tabs.GetTabInfo(L"count"), L"2");
}

TEST_F(MenuTabTest, StatusPanelsKeepTheirTextsAndReportClicks) {
    auto& bar = form->Add<TavrinStatusBar>(L"TavrinStatusBar1", 15, 5000, 8900, 360);
    bar.SkinPicture(LoadPicture(SkinPath(L"skin\\statusbar", L"bar.bmp")));
    // Fifteen skin rectangles, with only the first two filled and the rest left zero.
    std::array<StatusSkinRect, 15> rects{};
    rects[0] = {0, 1, 0, 0};
    rects[1] = {368, 376, 0, 0};
    bar.SetSkinRects(rects);
    bar.AddIcon(LoadPicture(SkinPath(L"skin\\statusbar", L"tip.bmp")), L"Tip");
    // Icons go on panels 0 to 2 before two AddPanel calls bring the count to 3, so the bar already
    // holds one panel when it is created.
    for (int16_t p = 0; p < 3; ++p) bar.SetPanelIcon(p, L"Tip", 1, 10);
    // Panel 2 is added with 120 against panel 1's 80, and the last check expects it to be the
    // wider one.
    bar.AddPanel(80, L"", true, true, 10, 5);
    bar.AddPanel(120, L"", true, true, 10, 35);
    ASSERT_EQ(bar.PanelCount(), 3);
    const wchar_t* texts[] = {L"     admin", L"     订单管理", L"     关闭[客户管理]"};
    for (int16_t p = 0; p < 3; ++p) bar.SetPanelText(p, 3, texts[p]);
    for (int16_t p = 0; p < 3; ++p) EXPECT_EQ(bar.GetPanelText(p).Text, texts[p]);
    // An index past the last panel gives empty text rather than failing.
    EXPECT_EQ(bar.GetPanelText(7).Text, L"");
    std::vector<long> clicked;
    bar.PanelClick = [&](long p) { clicked.push_back(p); };
    // Clicks go out of order so the reported index must follow the hit panel, not the click count.
    for (int p : {2, 0, 1}) {
        RECT r = bar.PanelRect(p);
        Click(bar.Hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    EXPECT_EQ(clicked, (std::vector<long>{2, 0, 1}));
    EXPECT_GT(bar.PanelRect(2).right - bar.PanelRect(2).left, bar.PanelRect(1).right - bar.PanelRect(1).left);
}

}  // namespace
