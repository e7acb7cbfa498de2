// The main window: its menus for each kind of user, every menu key and
// title-bar button reaching its command, access to the administrator's
// windows, the status bar, the splitter, the minimum size, the tool-tip,
// re-login and exit.
#include <gtest/gtest.h>

#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/Startup.h"
#include "app/tests/FrameFixture.h"
#include "core/ModuleState.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::core;
using namespace tavrin::app::test;
using namespace tavrin::controls;
namespace ct = tavrin::controls::test;

namespace {

// Each test starts with the main window shown. The helpers read tabs, status panels, embedded
// forms and title-bar buttons from it.
class MainTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        Main().Show();
    }
    static MainFrm& Main() { return MainWindow(); }
    // GetTabIndex returns a negative index when no tab has that key.
    bool HasTab(const std::wstring& key) { return Main().TavrinTab1->GetTabIndex(key) >= 0; }
    // Panel text carries the bar's five leading spaces, which the expected values repeat.
    std::wstring Panel(int16_t p) { return Main().TavrinStatusBar1->GetPanelText(p).Text; }
    // The first loaded form with that name decides. It counts as shown only when visible and
    // parented directly by the main window, that is, embedded as a page.
    static bool Shown(const std::wstring& form) {
        for (Form* f : LoadedForms())
            if (f->Name() == form) return f->Visible() && GetParent(f->Hwnd()) == Main().Hwnd();
        return false;
    }
    // The fallback is a value-initialized Hit with index 0, so callers that need a button check
    // its index.
    TavrinForm::Hit Button(int index, int item = 0) {
        for (const auto& h : Main().TavrinForm1->Buttons())
            if (h.kind == TavrinForm::Hit::Tool && h.index == index && h.item == item) return h;
        return {};
    }
};

// What a command is expected to lead to.
struct Want {
    const wchar_t* modal = nullptr;     // a modal window of that name
    const wchar_t* page = nullptr;      // a list page embedded and on show
    const wchar_t* launched = nullptr;  // the end of the target handed to the shell
    const wchar_t* status = nullptr;    // panel 1 afterwards
};

// Unset fields tighten the check. With no modal expected, nothing may be recorded, and with no
// launch expected, nothing may be launched. Page and status are checked only when given.
void Check(const std::vector<ModalSeen>& seen, const Want& w, const std::vector<LaunchRequest>& launched,
           const std::wstring& panel1, bool pageShown, bool tab) {
    if (w.modal) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].form, w.modal);
    } else {
        // On failure, the first recorded form and its text are printed.
        EXPECT_TRUE(seen.empty()) << (seen.empty() ? std::wstring() : seen[0].form + L" " + seen[0].text);
    }
    if (w.page) {
        EXPECT_TRUE(pageShown);
        EXPECT_TRUE(tab);
    }
    if (w.launched) {
        ASSERT_EQ(launched.size(), 1u);
        const std::wstring& target = launched[0].target;
        std::wstring end = w.launched;
        // The target need only end with the expected text. For example, a target ending in
        // "\help.chm" matches when w.launched is "\\help.chm".
        EXPECT_TRUE(target.size() >= end.size() && target.compare(target.size() - end.size(), end.size(), end) == 0)
            << testing::PrintToString(target);
    } else {
        EXPECT_TRUE(launched.empty());
    }
    if (w.status) {
        EXPECT_EQ(panel1, std::wstring(L"     ") + w.status);
    }
}

TEST_F(MainTest, LeftMenuHasTheSettingsGroupForTheAdministratorOnly) {
    struct Case {
        const wchar_t* user;
        size_t groups;
    } cases[] = {{L"admin", 5}, {L"ADMIN", 5}, {L"zhang", 4}, {L"Custom", 4}, {L"administrator", 4}};
    for (const auto& c : cases) {
        // Unloading and showing again rebuilds the left menu for the new user.
        Main().Unload();
        Module().CurrentUser = c.user;
        Main().Show();
        EXPECT_EQ(Main().TavrinLFMenu1->GroupCount(), c.groups) << c.user;
        // The first group is the one open after each rebuild.
        EXPECT_EQ(Main().TavrinLFMenu1->OpenGroupIndex(), 0) << c.user;
        EXPECT_EQ(Panel(0), std::wstring(L"     ") + c.user);
    }
}

TEST_F(MainTest, EveryLeftMenuKeyReachesItsCommand) {
    struct Row {
        const wchar_t* key;
        Want want;
    } rows[] = {
        {L"Bill_1", {L"BillFrm", nullptr, nullptr, L"订单记录"}},
        {L"Bill_2", {nullptr, L"BillMsFrm", nullptr, L"订单管理"}},
        {L"WareHouse_1", {L"WareHouseFrm", nullptr, nullptr, L"库存耗材记录"}},
        {L"WareHouse_2", {nullptr, L"WareHouseMsFrm", nullptr, L"库存耗材管理"}},
        {L"Cost_1", {L"CostFrm", nullptr, nullptr, L"耗材进出记录"}},
        {L"Cost_2", {nullptr, L"CostMsFrm", nullptr, L"耗材进出管理"}},
        {L"Custom_1", {L"CustomFrm", nullptr, nullptr, L"客户记录"}},
        {L"Custom_2", {nullptr, L"CustomMsFrm", nullptr, L"客户管理"}},
        {L"Set_1", {L"UserFrm", nullptr, nullptr, L"帐户记录"}},
        {L"Set_2", {nullptr, L"UserMsFrm", nullptr, L"帐户管理"}},
        {L"Set_3", {L"Setting"}},
        {L"System_1", {nullptr, nullptr, L"\\help.chm", L"帮助查看"}},
        {L"System_2", {L"SysRegFrm"}},
        {L"System_3", {L"SysAboutFrm", nullptr, nullptr, L"查看关于信息"}},
        {L"Bill_9", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.key)));
        launched.clear();
        // The handler is called directly with the key, bypassing the mouse, so every key including
        // the unknown "Bill_9" is reached.
        auto seen = RunModal([&] { Main().TavrinLFMenu1_ItemClick(r.key); });
        // The && short-circuits, so Shown and HasTab are called only for rows that expect a page.
        Check(seen, r.want, launched, Panel(1), r.want.page && Shown(r.want.page), r.want.page && HasTab(r.want.page));
    }
    // After all the rows, the bill editor's slot is left in new mode.
    EXPECT_EQ(FormSlots()[SlotBillEditor].Mode, ModeNew);
}

TEST_F(MainTest, EveryMenuBarKeyReachesItsCommand) {
    struct Row {
        const wchar_t* key;
        Want want;
    } rows[] = {
        {L"NewBills", {L"BillFrm", nullptr, nullptr, L"订单记录"}},
        {L"BillsMs", {nullptr, L"BillMsFrm", nullptr, L"订单管理"}},
        {L"NewWareHouse", {L"WareHouseFrm", nullptr, nullptr, L"库存耗材记录"}},
        {L"WareHouseMs", {nullptr, L"WareHouseMsFrm"}},
        {L"NewCost", {L"CostFrm"}},
        {L"CostMs", {nullptr, L"CostMsFrm", nullptr, L"耗材进出管理"}},
        {L"StuffMs", {nullptr, L"CostMsFrm"}},
        {L"NewCustom", {L"CustomFrm"}},
        {L"CustomMs", {nullptr, L"CustomMsFrm"}},
        {L"User", {nullptr, L"UserMsFrm", nullptr, L"帐户管理"}},
        {L"Setting", {L"Setting"}},
        {L"Book", {L"Setting"}},
        {L"About", {L"SysAboutFrm", nullptr, nullptr, L"查看关于信息"}},
        {L"Help", {nullptr, nullptr, L"\\help.chm", L"帮助查看"}},
        {L"Reg", {L"SysRegFrm"}},
        {L"nothing", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.key)));
        launched.clear();
        // Every row passes the same group and an empty caption, so only the key differs between
        // rows. "StuffMs" leads to the CostMsFrm page, and "Book" to Setting as "Setting" does.
        auto seen = RunModal([&] { Main().TavrinMenu1_MenuClick(L"RUN", L"", r.key); });
        Check(seen, r.want, launched, Panel(1), r.want.page && Shown(r.want.page), r.want.page && HasTab(r.want.page));
    }
}

TEST_F(MainTest, TitleBarButtonsReachTheirCommands) {
    struct Row {
        int index, item;
        Want want;
        const wchar_t* popup;
    } rows[] = {
        {1, 0, {L"BillFrm"}, nullptr},         {1, 1, {L"WareHouseFrm"}, nullptr}, {1, 2, {L"CostFrm"}, nullptr},
        {1, 3, {L"CustomFrm"}, nullptr},       {1, 4, {nullptr, nullptr, L"\\Export"}, nullptr},
        {1, 9, {}, nullptr},                   {2, 0, {}, nullptr},                {3, 0, {}, L"MenuSys"},
        {4, 0, {}, L"MenuMore"},               {6, 0, {}, nullptr},                {0, 0, {}, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "button " << r.index << " item " << r.item);
        launched.clear();
        // Hiding every popup first means OpenPopup reports only what this button opened.
        Main().TavrinMenu1->HideAll();
        // x and y start at -1 and are filled in by the event, so the popup rows can check that
        // they were set.
        double x = -1, y = -1;
        auto seen = RunModal([&] { Main().TavrinForm1_ToolBarButtonClick(r.index, r.item, x, y); });
        Check(seen, r.want, launched, Panel(1), false, false);
        TavrinMenuPopup* open = Main().TavrinMenu1->OpenPopup();
        EXPECT_EQ(open ? open->Key() : std::wstring(), r.popup ? r.popup : L"");
        if (r.index == 1 && r.item == 4) {
            // This launch uses lower-case "open", unlike the other launches.
            EXPECT_EQ(launched[0].verb, L"open");
            EXPECT_EQ(launched[0].target, DistFolder() + L"Export");
        }
        if (r.popup) {
            // Opened under the button's lower-left corner, which the event hands back in twips.
            TavrinForm::Hit h = Button(r.index);
            // The event reports pixels times 15. For example, a button whose left edge is at 200
            // pixels gives x = 3000.
            EXPECT_EQ(x, h.rc.left * 15.0);
            EXPECT_EQ(y, h.rc.bottom * 15.0);
            RECT pr, mr;
            GetWindowRect(open->Hwnd(), &pr);
            GetWindowRect(Main().Hwnd(), &mr);
            // In pixels, the popup's top-left is the button's lower-left corner, measured from the
            // window's top-left.
            EXPECT_EQ(pr.left - mr.left, h.rc.left);
            EXPECT_EQ(pr.top - mr.top, h.rc.bottom);
        }
    }
    Main().TavrinMenu1->HideAll();
    // The buttons answer real clicks too.
    launched.clear();
    TavrinForm::Hit folder = Button(1, 4);
    // The click lands at the centre of item 4's rectangle on the title form.
    ct::Click(Main().TavrinForm1->Hwnd(), (folder.rc.left + folder.rc.right) / 2, (folder.rc.top + folder.rc.bottom) / 2);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].target, DistFolder() + L"Export");
}

TEST_F(MainTest, RealClicksOnTheLeftMenuAndTheMenuBar) {
    TavrinScrollMenu& left = *Main().TavrinLFMenu1;
    // Item 1 of the group that is open when the window starts.
    RECT item = left.ItemRect(1);  // "2.订单管理" of the open group
    ct::Click(left.Hwnd(), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    EXPECT_TRUE(Shown(L"BillMsFrm"));

    TavrinMenu& bar = *Main().TavrinMenu1;
    // Bar item 5 opens the popup keyed "HELP".
    RECT help = bar.BarItemRect(5);
    ct::Click(bar.Hwnd(), (help.left + help.right) / 2, (help.top + help.bottom) / 2);
    TavrinMenuPopup* popup = bar.Menus().Item(L"HELP");
    ASSERT_TRUE(popup && popup->IsOpen());
    EXPECT_EQ(popup->Items()[2].caption, L"使用协议");
    auto seen = RunModal([&] {
        RECT reg = popup->ItemRect(2);
        // The button-up is sent at x 40 and the item's vertical middle, and it is sent
        // synchronously, so the notice it opens runs inside RunModal and is recorded.
        SendMessageW(popup->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, (reg.top + reg.bottom) / 2));
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].form, L"SysRegFrm");
}

TEST_F(MainTest, SettingsAndAccountsAreTheAdministratorsWhileLoginIsOn) {
    struct Case {
        const wchar_t* logType;
        const wchar_t* user;
        bool allowed;
    } cases[] = {
        {L"1", L"admin", true}, {L"1", L"zhang", false}, {L"1", L"Custom", false},
        {L"0", L"Custom", true}, {L"0", L"zhang", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LogType " << c.logType << " user " << testing::PrintToString(std::wstring(c.user)));
        // The setting is changed before the window is reloaded, so the new Show sees it. "1"
        // limits these commands to the administrator, and "0" opens them to every user.
        Exec(L"update tset set memo1=? where keyword='LogType'", {c.logType});
        Main().Unload();
        Module().CurrentUser = c.user;
        Main().Show();
        struct Try {
            std::function<void()> command;
            const wchar_t* modal;
            const wchar_t* page;
        } tries[] = {
            {[] { Main().TavrinMenu1_MenuClick(L"SET", L"帐号管理", L"User"); }, nullptr, L"UserMsFrm"},
            {[] { Main().TavrinMenu1_MenuClick(L"SET", L"综合设置", L"Setting"); }, L"Setting", nullptr},
            {[] { Main().TavrinMenu1_MenuClick(L"SET", L"字典预设", L"Book"); }, L"Setting", nullptr},
            {[] { Main().TavrinLFMenu1_ItemClick(L"Set_1"); }, L"UserFrm", nullptr},
        };
        for (auto& t : tries) {
            auto seen = RunModal(t.command);
            // An allowed page command shows nothing modal, and an allowed modal command shows that
            // window. A refused command shows exactly one message box.
            ASSERT_EQ(seen.size(), c.allowed && !t.modal ? 0u : 1u);
            if (c.allowed) {
                if (t.modal) {
                    EXPECT_EQ(seen[0].form, t.modal);
                }
            } else {
                EXPECT_EQ(seen[0].form, L"MsgBoxFrm");
                EXPECT_EQ(seen[0].icon, 3);
                EXPECT_EQ(seen[0].title, L"系统提示");
            }
        }
        // A refused account list neither opens nor gets a tab.
        EXPECT_EQ(HasTab(L"UserMsFrm"), c.allowed);
        // IsOpen is -1 when the account list was opened and 0 when it was refused.
        EXPECT_EQ(FormSlots()[SlotUserList].IsOpen, c.allowed ? -1 : 0);
    }
}

TEST_F(MainTest, StatusBarPanelsAndTheirClicks) {
    EXPECT_EQ(Panel(0), L"     admin");
    EXPECT_EQ(Panel(1), L"     http://www.tavrin.example/");
    wchar_t date[80] = {};
    // The expected date is today's, in the user's short date format.
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 80, nullptr);
    EXPECT_EQ(Panel(2), std::wstring(L"     ") + date);
    EXPECT_EQ(Module().StatusPanelUser, 0);
    EXPECT_EQ(Module().StatusPanelPage, 1);
    EXPECT_EQ(Module().StatusPanelInfo, 2);

    TavrinStatusBar& bar = *Main().TavrinStatusBar1;
    // Each click lands at the middle of the panel's rectangle and runs inside RunModal, so a
    // message box it opens is recorded.
    auto click = [&](int p) {
        RECT r = bar.PanelRect(p);
        return RunModal([&] { ct::Click(bar.Hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2); });
    };
    // While panel 1 holds the address, a click launches it and shows no box.
    EXPECT_TRUE(click(1).empty());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].target, L"http://www.tavrin.example/");

    // Opening the bill list replaces panel 1's text with that page's caption.
    Main().TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    auto seen = click(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"     订单管理");
    EXPECT_EQ(seen[0].title, L"信息查看");
    EXPECT_EQ(seen[0].icon, 0);
    // Panel 1 now shows its text in a box and launches nothing, so the count stays at the earlier
    // one.
    EXPECT_EQ(launched.size(), 1u);
    seen = click(0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"     admin");

    // Any window's status text reaches the bar; none once the window has gone.
    SetStatusText(Module().StatusPanelInfo, L"订单保存并退出");
    EXPECT_EQ(Panel(2), L"     订单保存并退出");
    Main().Unload();
    // With the main window unloaded, the call has no bar to write to and is only expected to
    // return.
    SetStatusText(Module().StatusPanelInfo, L"无处可写");
}

TEST_F(MainTest, SplitterCollapsesExpandsAndRemembersADrag) {
    MainFrm& m = Main();
    TavrinSpliter& split = *m.LeftLine;
    // 180 pixels times 15 gives 2700, which is also HomePos.
    EXPECT_DOUBLE_EQ(split.Left(), 180 * 15.0);
    EXPECT_EQ(split.HomePos(), 2700);
    // The left menu is 60 narrower than the splitter position.
    EXPECT_DOUBLE_EQ(m.TavrinLFMenu1->Width(), 2700 - 60);
    // PageLeft is 90 plus the splitter position plus 30: 90 + 2700 + 30 = 2820.
    EXPECT_EQ(m.PageLeft, 90 + 2700 + 30);

    // A click at (3, 60) lands inside the thin bar and toggles it between collapsed and expanded.
    auto click = [&] { ct::Click(split.Hwnd(), 3, 60); };
    click();
    EXPECT_DOUBLE_EQ(split.Left(), 30);
    EXPECT_EQ(split.Tag(), L"1");
    EXPECT_FALSE(m.TavrinLFMenu1->Visible());
    EXPECT_DOUBLE_EQ(m.TavrinLFMenu1->Width(), 0);  // left of 60 twips: no width
    // Collapsed, the splitter is at 30, so PageLeft is 90 + 30 + 30 = 150.
    EXPECT_EQ(m.PageLeft, 90 + 30 + 30);
    click();
    EXPECT_DOUBLE_EQ(split.Left(), 2700);  // no drag yet: the start position
    EXPECT_EQ(split.Tag(), L"0");
    EXPECT_TRUE(m.TavrinLFMenu1->Visible());

    // A drag of 60 pixels to the right.
    // The bar follows the pointer, so the pointer stays at the same place on it.
    SendMessageW(split.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 60));
    // Moving from x 3 to x 63 drags the bar 60 pixels, from 180 to 240 pixels.
    SendMessageW(split.Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(63, 60));
    // The button comes up at x 3 again because the bar has moved under the pointer.
    SendMessageW(split.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 60));
    EXPECT_DOUBLE_EQ(split.Left(), 240 * 15.0);
    // The drop becomes the new home: 240 pixels times 15 gives 3600.
    EXPECT_EQ(split.HomePos(), 3600);
    EXPECT_DOUBLE_EQ(m.TavrinLFMenu1->Width(), 3600 - 60);
    EXPECT_EQ(m.PageLeft, 90 + 3600 + 30);
    // Collapsing and expanding again now returns to the dragged 3600, not to 2700.
    click();
    click();
    EXPECT_DOUBLE_EQ(split.Left(), 3600);
    EXPECT_EQ(split.MinPos(), 180);
    // The limits are in pixels: at least 180, and at most the window's width in pixels less 100.
    EXPECT_EQ(split.MaxPos(), static_cast<int>(m.Width() / 15) - 100);
}

TEST_F(MainTest, NeverSmallerThan6000TwipsAndMinimizingKeepsTheLayout) {
    MainFrm& m = Main();
    struct Case {
        double w, h, wantW, wantH;
    } cases[] = {{3000, 9000, 6000, 9000}, {9000, 2000, 9000, 6000}, {5999, 5999, 6000, 6000}, {12000, 8100, 12000, 8100}};
    for (const auto& c : cases) {
        m.Move(m.Left(), m.Top(), c.w, c.h);
        EXPECT_DOUBLE_EQ(m.Width(), c.wantW) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(m.Height(), c.wantH) << c.w << "x" << c.h;
        // With the splitter at its start, PageLeft is 2820, so a 12000-wide window gives a
        // PageWidth of 12000 - 30 - 2820 = 9150.
        EXPECT_EQ(m.PageWidth, static_cast<int32_t>(c.wantW - 30 - m.PageLeft));
        EXPECT_DOUBLE_EQ(m.TavrinTab1->Width(), c.wantW);
    }
    int32_t width = m.PageWidth, height = m.PageHeight;
    // Minimizing must leave the page size computed for the restored window untouched.
    ShowWindow(m.Hwnd(), SW_MINIMIZE);
    EXPECT_EQ(m.PageWidth, width);
    EXPECT_EQ(m.PageHeight, height);
    ShowWindow(m.Hwnd(), SW_RESTORE);
}

TEST_F(MainTest, TitleButtonToolTips) {
    MainFrm& m = Main();
    TavrinForm::Hit bill = Button(1, 0);
    // Moving 5 pixels inside the bill button must show its tip at once.
    SendMessageW(m.TavrinForm1->Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(bill.rc.left + 5, bill.rc.top + 5));
    EXPECT_TRUE(m.TavrinTip1->TipVisible());
    EXPECT_EQ(m.TavrinTip1->TipText(), L" 订单记录");
    RECT tip, win;
    GetWindowRect(m.TavrinTip1->TipHwnd(), &tip);
    GetWindowRect(m.Hwnd(), &win);
    EXPECT_EQ(tip.top - win.top, bill.rc.top + 30);  // y x 15 + 450 twips
    TavrinForm::Hit folder = Button(1, 4);
    SendMessageW(m.TavrinForm1->Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(folder.rc.left + 5, folder.rc.top + 5));
    EXPECT_EQ(m.TavrinTip1->TipText(), L" 打开导出文件夹");
    // Leaving the title form hides the balloon.
    SendMessageW(m.TavrinForm1->Hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(m.TavrinTip1->TipVisible());
    // The buttons without a tip text (the menu's », re-login) show no balloon,
    // whether the pointer comes from outside or from a button that had one.
    for (int index : {3, 5}) {
        // Each tip-less button is approached twice: from outside, and straight from the bill
        // button whose tip is showing.
        for (bool fromTip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "button " << index << (fromTip ? " after a tip" : ""));
            if (fromTip) {
                SendMessageW(m.TavrinForm1->Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(bill.rc.left + 5, bill.rc.top + 5));
                ASSERT_TRUE(m.TavrinTip1->TipVisible());
            }
            TavrinForm::Hit plain = Button(index);
            ASSERT_EQ(plain.index, index);
            SendMessageW(m.TavrinForm1->Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(plain.rc.left + 5, plain.rc.top + 5));
            // The balloon shown for the bill button must also go when the pointer moves onto a
            // button without tip text.
            EXPECT_FALSE(m.TavrinTip1->TipVisible());
            SendMessageW(m.TavrinForm1->Hwnd(), WM_MOUSELEAVE, 0, 0);
        }
    }
}

TEST_F(MainTest, AnEditorAlreadyOpenIsNotOpenedAgain) {
    FormSlot& cost = FormSlots()[SlotCostEditor];
    // Mode, Kind and Param are preset, so the checks afterwards can tell what the command changes
    // and what it leaves alone.
    cost.Mode = ModeEdit;
    cost.Kind = -1;
    cost.Param = L"kept";
    int nested = 0;
    auto seen = RunModal([&] { Main().TavrinLFMenu1_ItemClick(L"Cost_1"); }, false, [&](Form& f) {
        // While the editor is open, the same command (and the title-bar one) returns at once.
        Main().OpenNewEditor(L"CostFrm");
        double x = 0, y = 0;
        Main().TavrinForm1_ToolBarButtonClick(1, 2, x, y);
        ++nested;
        // Returning true for CostFrm ends the wait once the editor is up.
        return f.Name() == L"CostFrm";
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].form, L"CostFrm");
    EXPECT_EQ(nested, 1);
    // New mode, nothing else of the record touched.
    EXPECT_EQ(cost.Mode, ModeNew);
    EXPECT_EQ(cost.Kind, -1);
    EXPECT_EQ(cost.Param, L"kept");
}

TEST_F(MainTest, ReloginAsksThenLeavesOnlyTheHomeTab) {
    Main().TavrinLFMenu1_ItemClick(L"Bill_2");
    Main().TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    // The home tab plus the two list pages make three.
    ASSERT_EQ(Main().TavrinTab1->GetTabInfo(L"count"), L"3");

    double x = 0, y = 0;
    // The false answer cancels the re-login question.
    auto seen = RunModal([&] { Main().TavrinForm1_ToolBarButtonClick(5, 0, x, y); }, false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"是否重新登陆系统？");
    EXPECT_EQ(seen[0].icon, 2);
    EXPECT_EQ(seen[0].style, 1);
    EXPECT_TRUE(Main().Visible());  // cancelled: nothing changed
    EXPECT_EQ(Main().TavrinTab1->GetTabInfo(L"count"), L"3");

    // Answered true, the main window is unloaded and the login window takes its place.
    seen = RunModal([&] { Main().TavrinForm1_ToolBarButtonClick(5, 0, x, y); }, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(Main().Loaded());
    SysLoginFrm& login = Instance<SysLoginFrm>();
    EXPECT_TRUE(login.Visible());
    std::vector<std::wstring> loaded;
    for (Form* f : LoadedForms()) loaded.push_back(f->Name());
    // The login window is the only form still loaded.
    EXPECT_EQ(loaded, std::vector<std::wstring>{L"SysLoginFrm"});
    for (int16_t s : {SlotBillList, SlotCostList, SlotCustomList, SlotUserList, SlotStuffList})
        EXPECT_EQ(FormSlots()[s].IsOpen, 0);
    EXPECT_EQ(FormSlots()[SlotBillList].Caption, L"订单管理");  // captions stay

    ASSERT_TRUE(PumpUntil([&] { return login.Decorated(); }));
    login.TavrinCombox1->Text(L"admin");
    // The password is put into the box directly rather than typed as keys.
    login.TavrinTBox1->Text(L"888888");
    ct::Click(login.MacButton1->Hwnd(), 10, 10);
    ASSERT_TRUE(Main().Visible());
    EXPECT_EQ(Main().TavrinTab1->GetTabInfo(L"count"), L"1");
    // Only the home tab, keyed "tavrin", is left after logging in again, and the earlier list
    // pages stay unloaded.
    EXPECT_EQ(Main().TavrinTab1->GetTabInfo(L"key", 0), L"tavrin");
    EXPECT_TRUE(Main().HomePageShown);
    EXPECT_FALSE(ListPageForm(L"BillMsFrm").Loaded());
    EXPECT_FALSE(ListPageForm(L"CustomMsFrm").Loaded());
}

TEST_F(MainTest, ExitEmptiesTheRecordsAndClosesEverything) {
    struct Way {
        const char* what;
        std::function<void()> act;
    } ways[] = {
        {"left menu", [] { Main().TavrinLFMenu1_ItemClick(L"System_4"); }},
        {"menu bar", [] { Main().TavrinMenu1_MenuClick(L"HELP", L"退出", L"Close"); }},
        {"close box", [] { Main().TavrinForm1->CloseClick(); }},
        {"window closed", [] { SendMessageW(Main().Hwnd(), WM_CLOSE, 0, 0); }},
    };
    for (auto& w : ways) {
        SCOPED_TRACE(w.what);
        // Each way of exiting drops the connection, so it is reopened with the default key before
        // the next way is tried.
        if (!DbConnection()) {
            auto conn = db::NewConnection(Builder().Get());
            ASSERT_EQ(OpenDatabase(conn.Get(), dbFile, kDefaultDatabaseKey), L"");
            DbConnection() = conn;
        }
        // The captions are restored because the previous exit emptied them.
        SetFormSlotCaptions(FormSlots());
        Main().Show();
        Main().TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
        // A non-zero Kind makes it visible that the exit clears it.
        FormSlots()[SlotNotice].Kind = 3;
        w.act();
        EXPECT_TRUE(LoadedForms().empty());
        EXPECT_FALSE(DbConnection());
        for (const auto& s : FormSlots()) {
            EXPECT_TRUE(s.Caption.empty() && s.Param.empty() && s.Result.empty() && s.ColumnSpec.empty());
            // The OR of the numeric fields is zero only when every one of them is zero.
            EXPECT_EQ(s.Mode | s.RecordId | s.Extra | s.Kind | s.IsOpen, 0);
        }
    }
}

}  // namespace
