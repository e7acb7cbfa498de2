// The window frame, calendar, splitter, tree, left menu, combo box and check
// box, each driven by clicks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
using namespace tavrin::controls::test;

namespace {

// Each test gets a fresh, shown host form, and TearDown unloads it.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildSkins();
        form = std::make_unique<Form>(L"Host");
        form->Show();
    }
    void TearDown() override { form->Unload(); }
    std::unique_ptr<Form> form;
};

TEST_F(ControlsTest, FrameReportsTitleButtonsCloseBoxAndSystemArea) {
    auto& frame = form->Add<TavrinForm>(L"TavrinForm1", 0, 0, form->Width(), 870);
    frame.toolbarbtns = L"3,4,5";
    frame.SkinRoot(DistDir());
    for (const wchar_t* key : {L"bill", L"warehouse", L"stuff"}) frame.AddToolBarButton(key, true, key);
    frame.AttachForm(form->Hwnd());
    frame.Title(L"订单记录");
    struct Press {
        int index, item;
        double x, y;
    };
    std::vector<Press> presses;
    int closes = 0;
    double sysX = -1, sysY = -1;
    // The handlers record every press with the x and y the frame reports, plus the close and
    // system-menu clicks.
    frame.ToolBarButtonClick = [&](int i, int item, double& x, double& y) { presses.push_back({i, item, x, y}); };
    frame.CloseClick = [&] { ++closes; };
    frame.SysMenuClick = [&](double& x, double& y) { sysX = x, sysY = y; };
    // Clicks the centre of every tool, close and system-menu rectangle, in the order Buttons lists
    // them.
    for (const auto& b : frame.Buttons()) {
        int cx = (b.rc.left + b.rc.right) / 2, cy = (b.rc.top + b.rc.bottom) / 2;
        if (b.kind == TavrinForm::Hit::Tool || b.kind == TavrinForm::Hit::Close || b.kind == TavrinForm::Hit::Sys)
            Click(frame.Hwnd(), cx, cy);
    }
    // Six tool presses are expected although three buttons are added here; the checked presses
    // show each index equals its position in the list.
    ASSERT_EQ(presses.size(), 6u);
    EXPECT_EQ(presses[1].index, 1);
    EXPECT_EQ(presses[1].item, 1);
    EXPECT_EQ(presses[3].index, 3);
    EXPECT_EQ(presses[5].index, 5);
    RECT r1{};
    for (const auto& b : frame.Buttons())
        if (b.kind == TavrinForm::Hit::Tool && b.index == 3) r1 = b.rc;
    // The rectangle comes back in pixels as "left,top,right,bottom".
    EXPECT_EQ(frame.GetToolBarButtonRect(3), std::to_wstring(r1.left) + L"," + std::to_wstring(r1.top) + L"," +
                                                 std::to_wstring(r1.right) + L"," + std::to_wstring(r1.bottom));
    // The reported point is the button's bottom-left corner in twips, pixels times 15: a left edge
    // of 40 px reads 600.
    EXPECT_DOUBLE_EQ(presses[3].x, r1.left * 15.0);
    EXPECT_DOUBLE_EQ(presses[3].y, r1.bottom * 15.0);
    EXPECT_EQ(closes, 1);
    EXPECT_GE(sysX, 0);
    // An index with no button gives an all-zero rectangle.
    EXPECT_EQ(frame.GetToolBarButtonRect(9), L"0,0,0,0");
}

TEST_F(ControlsTest, CalendarPickWritesTheDateIntoTheBoxNamedByItsTag) {
    auto& box = form->Add<TavrinText>(L"StartDate", 300, 300, 1335, 300);
    auto& cal = form->Add<TavrinCalendar>(L"TavrinCalendar1", 0, 0, 300, 300);
    cal.OwnerHwnd(form->Hwnd());
    cal.SkinPath(DistDir() + L"\\skin\\calendar");
    cal.SkinFile(L"skin.ini");
    cal.DateSelect = [&](const std::wstring& y, const std::wstring& m, const std::wstring& d) {
        // The handler writes into the control named by the calendar's Tag, so the Tag must be set
        // before a day is clicked; the parts are not padded, giving 2010-5-3.
        form->Controls(cal.Tag())->Text(y + L"-" + m + L"-" + d);
    };
    cal.Tag(L"StartDate");
    cal.SetYearRange(2010, 2050);
    cal.ShowCalendar(300, 600, 2010, 6, 9);
    ASSERT_TRUE(cal.IsOpen());
    // Control 1 steps back a month: June 9 becomes May 9.
    RECT back = cal.NavRect(1);
    Click(cal.PopupHwnd(), (back.left + back.right) / 2, (back.top + back.bottom) / 2);
    EXPECT_EQ(cal.Shown(), (SimpleDate{2010, 5, 9}));
    RECT day = cal.DayCellRect(1, 1);  // 3 May 2010, the Monday of the second row
    Click(cal.PopupHwnd(), (day.left + day.right) / 2, (day.top + day.bottom) / 2);
    // Picking a day closes the popup.
    EXPECT_FALSE(cal.IsOpen());
    EXPECT_EQ(box.Text(), L"2010-5-3");
    cal.ShowCalendar(0, 0, 2010, 1, 15);
    RECT yearBack = cal.NavRect(0);
    Click(cal.PopupHwnd(), (yearBack.left + yearBack.right) / 2, (yearBack.top + yearBack.bottom) / 2);
    // Going back a year from January 2010 would leave the 2010 to 2050 range, so the year stays.
    EXPECT_EQ(cal.Shown().year, 2010);  // the range holds
    cal.HideCalendar();
}

TEST_F(ControlsTest, SplitterDragsWithinItsLimitsAndClicksWithoutMoving) {
    // Position and size are in twips: a left of 2700 is 180 px.
    auto& split = form->Add<TavrinSpliter>(L"LeftLine", 2700, 600, 90, 3000);
    split.Start();
    split.MaxPos(250);
    std::vector<long> ends;
    int clicks = 0;
    split.MoveEnd = [&](long, long, long) { ends.push_back(static_cast<long>(split.Left())); };
    split.BarClick = [&](long) { ++clicks; };
    // Pressing at x 3 and releasing at x 403 drags 400 px, well past MaxPos 250, so the end is
    // held at 250 px, reported as 3750 twips.
    SendMessageW(split.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 50));
    SendMessageW(split.Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(403, 50));
    SendMessageW(split.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(403, 50));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], 250 * 15);  // held at MaxPos
    Click(split.Hwnd(), 3, 50);
    EXPECT_EQ(clicks, 1);
    // The lower limit equals the starting left, 2700 / 15 = 180 px.
    EXPECT_EQ(split.MinPos(), 180);
}

TEST_F(ControlsTest, TreeNumbersNodesAndExpandsSynchronously) {
    auto& tree = form->Add<TavrinTree>(L"PathTree", 0, 0, 4000, 5000);
    std::vector<std::wstring> log;
    // Children load on demand: while field 13 reads "True" the handler clears it and adds child
    // "a" inside the expand call.
    tree.NodeExpand = [&](long flag, long node) {
        log.push_back(std::to_wstring(flag) + L":" + std::to_wstring(node));
        if (flag && tree.GetNodeData(node, 13) == L"True") {
            tree.SetNodeData(node, L"0", 13);
            tree.AddNode(L"a", L"a", node, false, 0L, 1, L"1");
        }
    };
    tree.TitleCaption(L"目录选择框");
    tree.RefreshTitle();
    long home = tree.AddNode(L"Home", L"", 0, false, L"home");
    long pc = tree.AddNode(L"我的电脑", L"", home, false, L"Computer");
    long c = tree.AddNode(L"系统盘 (C:)", L"C:", pc, false, 4L, -1);
    tree.RefreshTree();
    // Home, pc and c are expanded in turn, each logged with flag 1, giving "1:1", "1:2" and "1:3";
    // ExpandNode without a second argument reports flag 1 too.
    tree.ExpandNode(home, true);
    tree.SelectNode(pc);
    EXPECT_EQ(tree.GetSelectedNode(), pc);
    tree.ExpandNode(pc);
    tree.ExpandNode(c);
    // One child right after ExpandNode shows the handler ran before the call returned.
    ASSERT_EQ(tree.GetNodeData(c, 9), L"1");  // loaded inside ExpandNode
    long a = std::stol(tree.GetNodeData(c, 4));
    // Keyless ancestors drop out of the path, leaving C:\a.
    EXPECT_EQ(tree.GetNodePath(a, false), L"C:\\a");
    RECT row = tree.NodeRect(a);
    // A click at x 120 on the node's row selects it.
    Click(tree.Hwnd(), 120, (row.top + row.bottom) / 2);
    EXPECT_EQ(tree.GetSelectedNode(), a);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"1:1", L"1:2", L"1:3"}));
    tree.RemoveNode(c);
    // Removing pc's only child leaves its first-child link at -1.
    EXPECT_EQ(tree.GetNodeData(pc, 4), L"-1");
}

TEST_F(ControlsTest, LeftMenuItemsReportTheirKeys) {
    auto& menu = form->Add<TavrinScrollMenu>(L"TavrinLFMenu1", 30, 600, 2600, 5000);
    menu.SkinPath(DistDir() + L"\\skin\\leftmenu\\");
    menu.SkinFile(L"skin.ini");
    menu.LoadSkin();
    auto& bill = menu.CreateGroup(L"Bill", L"订单", L"Bills");
    bill.AddItem(bill.CreateItem(L"Bill_1", L"1.新增订单", L"1", false, true));
    bill.AddItem(bill.CreateItem(L"Bill_2", L"2.订单管理", L"", false, true));
    menu.AddGroup(bill);
    auto& sys = menu.CreateGroup(L"System", L"系统", L"Flag");
    sys.AddItem(sys.CreateItem(L"System_3", L"3.关于软件", L"About", false, true));
    menu.AddGroup(sys);
    // With Bill open, item 1 is Bill_2.
    menu.ShowGroup(L"Bill");
    std::vector<std::wstring> keys;
    menu.ItemClick = [&](TavrinMenuGroupItem& item) { keys.push_back(item.Key()); };
    RECT i1 = menu.ItemRect(1);
    Click(menu.Hwnd(), (i1.left + i1.right) / 2, (i1.top + i1.bottom) / 2);
    // Clicking group 1 opens System, so item 0 becomes System_3.
    RECT g = menu.GroupRect(1);
    Click(menu.Hwnd(), (g.left + g.right) / 2, (g.top + g.bottom) / 2);
    EXPECT_EQ(menu.OpenGroupIndex(), 1);
    RECT i0 = menu.ItemRect(0);
    Click(menu.Hwnd(), (i0.left + i0.right) / 2, (i0.top + i0.bottom) / 2);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Bill_2", L"System_3"}));
}

TEST_F(ControlsTest, ComboListPicksAndCheckBoxToggles) {
    auto& combo = form->Add<TavrinCombox>(L"TavrinCombox1", 300, 300, 2400, 330);
    combo.AddItem(L"张三", L"张三");
    combo.AddItem(L"李四", L"李四");
    combo.ynDispFocus(true);
    // A click 8 px inside the right edge drops the list.
    Click(combo.Hwnd(), combo.PixelWidth() - 8, 10);
    ASSERT_TRUE(combo.DroppedDown());
    // A release at y 32 in the list picks the second entry, 李四, and closes the list.
    SendMessageW(combo.ListHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, 22 + 10));
    EXPECT_FALSE(combo.DroppedDown());
    EXPECT_EQ(combo.Text(), L"李四");
    auto& check = form->Add<TavrinCheck>(L"TavrinCheck1", 300, 900, 955, 255);
    check.Caption(L"全选");
    check.SkinPath(DistDir() + L"\\skin\\checkbox\\");
    check.LoadSkin();
    std::vector<long> values;
    // Click reads Value after the toggle, so two clicks give 1 and then 0.
    check.Click = [&] { values.push_back(check.Value()); };
    Click(check.Hwnd(), 5, 5);
    Click(check.Hwnd(), 5, 5);
    EXPECT_EQ(values, (std::vector<long>{1, 0}));
}

}  // namespace
