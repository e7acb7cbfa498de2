// The main window's arithmetic and tables, without a window: layout, the
// left menu's collapse, pop-up points, and which command each key runs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/MainLayout.h"
#include "app/MainMenus.h"

using namespace tavrin::app;

namespace {

TEST(MainLayout, PlacesEveryPartFromTheWindowSize) {
    struct Case {
        MainLayoutInput in;
        MainLayout want;
    } cases[] = {
        // 960 x 680 pixels, splitter at its start (180 px), 6-pixel splitter.
        {{14400, 10200, 810, 450, 375, 2700, 1290, 90, 15},
         {14400, 810, 10200 - 375 - 75 - 1290, 180, 14400 / 15 - 100, 15, 10200 - 375 - 45, 14400 - 45,
          30, 1290, 2640, 8460 + 30, 2820, 1290, 14400 - 30 - 2820, 8460}},
        // Collapsed: the splitter at 30 twips leaves the menu no width.
        {{6000, 6000, 810, 450, 375, 30, 1290, 90, 15},
         {6000, 810, 6000 - 375 - 75 - 1290, 180, 6000 / 15 - 100, 15, 6000 - 375 - 45, 6000 - 45,
          30, 1290, 0, 4260 + 30, 150, 1290, 6000 - 30 - 150, 4260}},
        // Fractions of a twip go to the nearest whole twip in the page area.
        {{9001.6, 7000.4, 810, 450, 375, 2700.4, 1290.6, 90, 15},
         {9001.6, 810, 7000.4 - 375 - 75 - 1290.6, 180, 500, 15, 7000.4 - 375 - 45, 9001.6 - 45,
          30, 1290.6, 2640.4, 7000.4 - 375 - 75 - 1290.6 + 30, 2820, 1291, 6152, 5260}},
    };
    // SCOPED_TRACE labels each failure with the case's size.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.width << "x" << c.in.height);
        MainLayout got = ArrangeMainLayout(c.in);
        // Fields held as doubles use EXPECT_DOUBLE_EQ, while the splitter limits and the page
        // rectangle are whole numbers compared exactly.
        EXPECT_DOUBLE_EQ(got.tabWidth, c.want.tabWidth);
        EXPECT_DOUBLE_EQ(got.tabTop, c.want.tabTop);
        EXPECT_DOUBLE_EQ(got.splitHeight, c.want.splitHeight);
        EXPECT_EQ(got.splitMinPos, c.want.splitMinPos);
        EXPECT_EQ(got.splitMaxPos, c.want.splitMaxPos);
        EXPECT_DOUBLE_EQ(got.statusLeft, c.want.statusLeft);
        EXPECT_DOUBLE_EQ(got.statusTop, c.want.statusTop);
        EXPECT_DOUBLE_EQ(got.statusWidth, c.want.statusWidth);
        EXPECT_DOUBLE_EQ(got.menuLeft, c.want.menuLeft);
        EXPECT_DOUBLE_EQ(got.menuTop, c.want.menuTop);
        EXPECT_DOUBLE_EQ(got.menuWidth, c.want.menuWidth);
        EXPECT_DOUBLE_EQ(got.menuHeight, c.want.menuHeight);
        EXPECT_EQ(got.pageLeft, c.want.pageLeft);
        EXPECT_EQ(got.pageTop, c.want.pageTop);
        EXPECT_EQ(got.pageWidth, c.want.pageWidth);
        EXPECT_EQ(got.pageHeight, c.want.pageHeight);
    }
}

// ClampMainSide raises any side below 6000 twips to 6000 and keeps larger sides. TwipsToPixels
// divides and truncates toward zero: 2834 / 15 = 188.9 gives 188, and -29 / 15 = -1.93 gives -1.
TEST(MainLayout, MinimumSideAndPixelConversion) {
    const double sides[][2] = {{3000, 6000}, {5999, 6000}, {6000, 6000}, {6001, 6001}, {20000, 20000}};
    for (const auto& s : sides) EXPECT_DOUBLE_EQ(ClampMainSide(s[0]), s[1]) << s[0];
    EXPECT_EQ(TwipsToPixels(2820, 15), 188);
    EXPECT_EQ(TwipsToPixels(2834, 15), 188);  // dropped toward zero, not rounded
    EXPECT_EQ(TwipsToPixels(2820, 12), 235);
    EXPECT_EQ(TwipsToPixels(-29, 15), -1);
}

// An empty or 0 tag means the menu is showing, so toggling collapses it to left 30 with tag 1 and
// hides the menu. Any other tag restores the given home position with tag 0 and shows the menu.
TEST(MainLayout, LeftMenuCollapsesAndComesBackToTheRememberedPlace) {
    struct Case {
        const wchar_t* tag;
        int16_t home;
        double left;
        const wchar_t* newTag;
        bool visible;
    } cases[] = {
        {L"", 2700, 30, L"1", false},
        {L"0", 2700, 30, L"1", false},
        {L"1", 4125, 4125, L"0", true},
        {L"1", 2700, 2700, L"0", true},
        {L"yes", 3000, 3000, L"0", true},  // anything but "" and "0" counts as collapsed
    };
    for (const auto& c : cases) {
        SplitterToggle t = ToggleLeftMenu(c.tag, c.home);
        EXPECT_DOUBLE_EQ(t.left, c.left) << c.tag;
        EXPECT_EQ(t.tag, c.newTag) << c.tag;
        EXPECT_EQ(t.menuVisible, c.visible) << c.tag;
    }
}

// ButtonPopupPoint reads comma-separated whole numbers, with blanks allowed around them, and
// returns the first and fourth values. Extra values are ignored. Fewer than four values, an empty
// field, letters or a fraction give no point.
TEST(MainLayout, PopupPointFromAButtonRectangle) {
    struct Case {
        const wchar_t* text;
        bool ok;
        long x, y;
    } cases[] = {
        {L"50,3,72,25", true, 50, 25},
        {L" 176 , 3 , 198 , 25 ", true, 176, 25},
        {L"-4,0,10,-2", true, -4, -2},
        {L"1,2,3,4,5", true, 1, 4},
        {L"1,2,3", false, 0, 0},
        {L"", false, 0, 0},
        {L"1,,3,4", false, 0, 0},
        {L"a,b,c,d", false, 0, 0},
        {L"1.5,2,3,4", false, 0, 0},
    };
    for (const auto& c : cases) {
        auto p = ButtonPopupPoint(c.text);
        EXPECT_EQ(p.has_value(), c.ok) << c.text;
        // The optional is read only when both sides expect a point, so an unexpected empty result
        // is never dereferenced.
        if (p && c.ok) {
            EXPECT_EQ(p->x, c.x) << c.text;
            EXPECT_EQ(p->y, c.y) << c.text;
        }
    }
    // Whole numbers are written without a decimal point, and a fraction keeps its digits, e.g.
    // 12.5.
    EXPECT_EQ(DecimalText(750), L"750");
    EXPECT_EQ(DecimalText(-15), L"-15");
    EXPECT_EQ(DecimalText(12.5), L"12.5");
}

// The five left-menu groups come in a fixed order, and only the Set group is admin-only.
TEST(MainMenus, LeftMenuGroupsAndTheirCommands) {
    const auto& groups = LeftMenuGroups();
    ASSERT_EQ(groups.size(), 5u);
    const wchar_t* keys[] = {L"Bill", L"Cost", L"Custom", L"Set", L"System"};
    const wchar_t* captions[] = {L"订单", L"库存 | 耗材", L"客户", L"设置", L"系统"};
    const wchar_t* icons[] = {L"Bills", L"warehouse", L"User", L"Para", L"Flag"};
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].key, keys[i]);
        EXPECT_EQ(groups[i].caption, captions[i]);
        EXPECT_EQ(groups[i].icon, icons[i]);
        EXPECT_EQ(groups[i].adminOnly, groups[i].key == L"Set");
    }
    using C = Command;
    // List pages are loaded anew; editors and the settings window just open.
    struct Row {
        const wchar_t* key;
        Dispatch dispatch;
    } rows[] = {
        {L"Bill_1", Open(L"BillFrm")},           {L"Bill_2", Reload(L"BillMsFrm")},
        {L"WareHouse_1", Open(L"WareHouseFrm")}, {L"WareHouse_2", Reload(L"WareHouseMsFrm")},
        {L"Cost_1", Open(L"CostFrm")},           {L"Cost_2", Reload(L"CostMsFrm")},
        {L"Custom_1", Open(L"CustomFrm")},       {L"Custom_2", Reload(L"CustomMsFrm")},
        {L"Set_1", Open(L"UserFrm")},            {L"Set_2", Reload(L"UserMsFrm")},
        {L"Set_3", Open(L"Setting")},            {L"System_1", {C::Help}},
        {L"System_2", {C::Notice}},              {L"System_3", {C::About}},
        {L"System_4", {C::Exit}},
    };
    // Each row's key must be present and the counts must match. Since the row keys differ, the
    // menu holds exactly these fifteen keys.
    std::set<std::wstring> seen;
    for (const auto& g : groups)
        for (const auto& i : g.items) seen.insert(i.key);
    EXPECT_EQ(seen.size(), std::size(rows));
    for (const auto& r : rows) {
        EXPECT_EQ(LeftMenuDispatch(r.key), r.dispatch) << r.key;
        EXPECT_TRUE(seen.count(r.key)) << r.key;
    }
    // Keys match case-sensitively and need a known numbered suffix. bill_1, Bill_3, the bare group
    // key Bill and the empty key all give the empty Dispatch.
    for (const wchar_t* unknown : {L"", L"bill_1", L"Bill_3", L"Bill"})
        EXPECT_EQ(LeftMenuDispatch(unknown), Dispatch{}) << unknown;
    // Spot checks by position: the first item of the second group and the first item of the fourth
    // group.
    EXPECT_EQ(groups[1].items[0].caption, L"1.新增库存");
    EXPECT_EQ(groups[3].items[0].icon, L"man");
}

// Every form key here maps to Open and none to Reload. StuffMs and Book are second keys for the
// same forms as CostMs and Setting.
TEST(MainMenus, MenuBarItemsDispatchOnTheirKeyAlone) {
    using C = Command;
    struct Row {
        const wchar_t* key;
        Dispatch dispatch;
    } rows[] = {
        {L"NewBills", Open(L"BillFrm")},         {L"BillsMs", Open(L"BillMsFrm")},
        {L"NewWareHouse", Open(L"WareHouseFrm")}, {L"WareHouseMs", Open(L"WareHouseMsFrm")},
        {L"NewCost", Open(L"CostFrm")},           {L"CostMs", Open(L"CostMsFrm")},
        {L"NewCustom", Open(L"CustomFrm")},       {L"CustomMs", Open(L"CustomMsFrm")},
        {L"User", Open(L"UserMsFrm")},            {L"Setting", Open(L"Setting")},
        {L"About", {C::About}},                   {L"Help", {C::Help}},
        {L"Reg", {C::Notice}},                    {L"Close", {C::Exit}},
        {L"StuffMs", Open(L"CostMsFrm")},         {L"Book", Open(L"Setting")},
    };
    // The menu bar only brings an open page forward: nothing is loaded anew.
    for (const auto& r : rows) EXPECT_EQ(TopMenuDispatch(r.key), r.dispatch) << r.key;
    // Matching is case-sensitive, so newbills finds nothing, and neither does the empty key.
    EXPECT_EQ(TopMenuDispatch(L"newbills"), Dispatch{});
    EXPECT_EQ(TopMenuDispatch(L""), Dispatch{});
    // Every item of every pop-up leads somewhere; separators carry no key.
    size_t items = 0;
    // Separators are left out of the count and must have neither key nor caption. Every other item
    // must map to a command other than None.
    for (const auto& p : TopMenuPopups())
        for (const auto& i : p.items) {
            if (i.separator) {
                EXPECT_TRUE(i.key.empty() && i.caption.empty()) << p.key;
                continue;
            }
            ++items;
            EXPECT_NE(TopMenuDispatch(i.key).command, C::None) << p.key << " " << i.key;
        }
    EXPECT_EQ(items, 26u);  // 4 + 3 + 4 + 2 + 4 + 2 + 4 + 3
    // The third of the six menu bar entries opens the pop-up keyed STUFF.
    ASSERT_EQ(MenuBarEntries().size(), 6u);
    EXPECT_EQ(MenuBarEntries()[2].caption, L"耗材管理");
    EXPECT_EQ(MenuBarEntries()[2].menuKey, L"STUFF");
}

// For button 1, the item index picks one of the four editors or the export folder, and items 5 and
// -1 give nothing. Buttons 0, 2 and 6 give nothing. Buttons 3, 4 and 5 map to SysMenu, MoreMenu
// and Relogin, with button 4 checked only for item 7.
TEST(MainMenus, TitleButtonsAndTheAdministrator) {
    using C = Command;
    struct Row {
        int index, item;
        Dispatch dispatch;
    } rows[] = {
        {1, 0, Open(L"BillFrm")}, {1, 1, Open(L"WareHouseFrm")}, {1, 2, Open(L"CostFrm")},
        {1, 3, Open(L"CustomFrm")}, {1, 4, {C::ExportFolder}},    {1, 5, {}},
        {1, -1, {}},               {2, 0, {}},                     {3, 0, {C::SysMenu}},
        {4, 7, {C::MoreMenu}},     {5, 0, {C::Relogin}},           {6, 0, {}},
        {0, 0, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TitleButtonDispatch(r.index, r.item), r.dispatch) << r.index << "/" << r.item;

    // IsAdministrator compares the whole name with admin ignoring case and does no trimming, so a
    // leading blank or an extra letter fails.
    for (const wchar_t* yes : {L"admin", L"ADMIN", L"Admin", L"aDmIn"}) EXPECT_TRUE(IsAdministrator(yes)) << yes;
    for (const wchar_t* no : {L"", L"Custom", L" admin", L"admins", L"zhang"}) EXPECT_FALSE(IsAdministrator(no)) << no;
    // IsAdministratorLogin trims spaces only, so a tab, an inner blank or an all-blank name fails.
    for (const wchar_t* yes : {L"  Admin  ", L"admin", L" ADMIN"}) EXPECT_TRUE(IsAdministratorLogin(yes)) << yes;
    for (const wchar_t* no : {L"\tadmin", L"ad min", L"", L"   "}) EXPECT_FALSE(IsAdministratorLogin(no)) << no;
    // TrimBlanks removes spaces at both ends but keeps tabs, so a leading tab stays.
    EXPECT_EQ(TrimBlanks(L"  pw 1  "), L"pw 1");
    EXPECT_EQ(TrimBlanks(L"\tpw "), L"\tpw");
    EXPECT_EQ(TrimBlanks(L"   "), L"");
}

}  // namespace
