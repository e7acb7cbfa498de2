// The item picker in a real window with the real list-view control, over a copy of the
// shipped database: what each way out hands back through record 1, the pictures and
// columns the control receives, the view menu, and statements it refuses or cannot run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/FormSlots.h"
#include "core/MsgBox.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/picker/AskSeleBoxFrm.h"
#include "platform/controls/tests/TestSupport.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using namespace tavrin::dialogs::testing;
using controls::Instance;
using dialogs::AskSeleBoxFrm;

// The OLE environment is registered once at start-up, ahead of every test, so the hosted list-view
// control can be created.
const auto* const g_ole = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

class PickerTest : public ::testing::Test {
protected:
    // The three customers tell the position map apart from text splitting: one has a comma in its
    // first column, one in a later column. The tests count on exactly these three rows.
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        db.AddCustomer(L"华印包装", L"张三", L"01062345678");
        db.AddCustomer(L"大,小纸品", L"赵六", L"02088881");     // a "," in the first column
        db.AddCustomer(L"光明日报社", L"张伟", L"020,8888");    // a "," in a later column
    }
    // Every test uses the one shared picker instance, so each showing must start from a reset
    // state.
    static AskSeleBoxFrm& picker() { return Instance<AskSeleBoxFrm>(); }
    static core::FormSlot& slot() { return core::FormSlots()[core::SlotItemPicker]; }
    // Fills the record as PickItem does for kCustomerPick; Result starts as "before" so each test
    // sees it overwritten.
    static void FillCustomers() {
        core::ResetFormSlot(slot());
        slot().Param = L"select s_name,s_tel from tcustom";
        slot().ColumnSpec = L"单位名/100,电话/100";
        slot().Mode = 4;
        slot().RecordId = 1;
        slot().Extra = 2;
        slot().Result = L"before";
    }
    static Pixels Picture(const wchar_t* name) { return ReadBitmapFile(DistDir() + L"Skin\\ask\\" + name); }
    // Where the list shows items with this picture, in item order.
    static std::vector<POINT> Items(const wchar_t* picture) {
        return Find(RenderControl(*picker().TavrinListView1), Picture(picture));
    }
    static HWND List() { return picker().TavrinListView1->ControlWindow(); }
    // Pictures are 24 by 24 in the icon view, so 12 pixels in reaches the middle.
    static POINT Centre(POINT icon) { return {icon.x + 12, icon.y + 12}; }
    DbCopy db;
};

// Each case clicks in the list, reads the label, then leaves one way; only a chosen row followed
// by 确定, or a double click, hands back a value.
TEST_F(PickerTest, EachWayOutHandsBackTheFirstColumnOrNothing) {
    using ItemList = const std::vector<POINT>&;
    auto none = [](ItemList) {};
    auto ok = [] { Press(*picker().BtnEnter); };
    struct Case {
        const char* how;
        std::function<void(ItemList)> clicks;
        std::wstring label;  // what the label shows after the clicks
        std::function<void()> leave;
        std::wstring result;
    } cases[] = {
        {"the third row, 确定", [](ItemList it) { ClickAt(List(), Centre(it[2])); }, L"光明日报社,020,8888", ok,
         L"光明日报社"},
        {"the second row, 确定", [](ItemList it) { ClickAt(List(), Centre(it[1])); }, L"大,小纸品,02088881", ok,
         L"大,小纸品"},
        {"double click on the first row", none, L"", [] { DoubleClickAt(List(), Centre(Items(L"map0.bmp").at(0))); },
         L"华印包装"},
        {"确定 with nothing clicked", none, L"", ok, L""},
        {"a row, then empty space, 确定",
         [](ItemList it) {
             ClickAt(List(), Centre(it[0]));
             // A point away from the three icons: the click reports -1 and drops the earlier
             // choice.
             ClickAt(List(), {300, 200});
         },
         L"", ok, L""},
        {"a row, then 退出", [](ItemList it) { ClickAt(List(), Centre(it[0])); }, L"华印包装,01062345678",
         [] { Press(*picker().BtnCancel); }, L""},
        {"a row, then the close box", [](ItemList it) { ClickAt(List(), Centre(it[1])); }, L"大,小纸品,02088881",
         [] { PressCloseBox(*picker().TavrinForm1); }, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        FillCustomers();
        std::wstring label = L"unread", labelAtStart = L"unread";
        size_t listed = 0;
        // Play runs the modal loop and runs the step once the picker is shown; missed lists steps
        // that never ran.
        auto missed = Play([] { picker().ShowModal(); },
                           {{c.how, Shown(picker()), [&] {
                                 const std::vector<POINT> items = Items(L"map0.bmp");
                                 listed = items.size();
                                 labelAtStart = picker().Label1->Caption();
                                 // Clicks run only when all three rows were found, so a short list
                                 // fails the count check instead of indexing past the end.
                                 if (listed == 3) c.clicks(items);
                                 label = picker().Label1->Caption();
                                 c.leave();
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(listed, 3u);
        // The dialog must have unloaded by each way out.
        EXPECT_FALSE(picker().Loaded());
        // Each showing starts with a blank label, even after an earlier case left a row in it.
        EXPECT_EQ(labelAtStart, L"");
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(slot().Result, c.result);
        // The picker writes nothing else of its record.
        EXPECT_EQ(slot().Param, L"select s_name,s_tel from tcustom");
        EXPECT_EQ(slot().ColumnSpec, L"单位名/100,电话/100");
        EXPECT_EQ(slot().Mode, 4);
        EXPECT_EQ(slot().RecordId, 1);
        EXPECT_EQ(slot().Extra, 2);
    }
}

// The highlight moved by the arrow keys is the choice: 确定 and Enter hand back the
// highlighted row and the label shows it; Esc and the close box hand back nothing.
TEST_F(PickerTest, TheKeyboardMovesTheChoiceAndEnterOrEscEndsIt) {
    // Makes a step that presses one key in the list window.
    auto key = [](UINT vk) { return [vk] { controls::test::PressKey(List(), vk); }; };
    struct Case {
        const char* how;
        size_t clicked;               // the row clicked first
        std::vector<UINT> arrows;     // then these keys in the list
        std::wstring label;           // what the label shows after them
        std::function<void()> leave;
        std::wstring result;
    } cases[] = {
        {"right, 确定", 0, {VK_RIGHT}, L"大,小纸品,02088881", [] { Press(*picker().BtnEnter); }, L"大,小纸品"},
        {"right right, Enter", 0, {VK_RIGHT, VK_RIGHT}, L"光明日报社,020,8888", key(VK_RETURN), L"光明日报社"},
        {"left, Enter", 2, {VK_LEFT}, L"大,小纸品,02088881", key(VK_RETURN), L"大,小纸品"},
        {"right, Esc", 0, {VK_RIGHT}, L"大,小纸品,02088881", key(VK_ESCAPE), L""},
        {"left, the close box", 1, {VK_LEFT}, L"华印包装,01062345678", [] { PressCloseBox(*picker().TavrinForm1); },
         L""},
        {"Esc with nothing chosen", 0, {}, L"华印包装,01062345678", key(VK_ESCAPE), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        FillCustomers();
        std::wstring label = L"unread";
        size_t listed = 0;
        long selected = -2, chosen = -3;
        auto missed = Play([] { picker().ShowModal(); },
                           {{c.how, Shown(picker()), [&] {
                                 const std::vector<POINT> items = Items(L"map0.bmp");
                                 listed = items.size();
                                 // The click sets the start; the arrows then move the highlight,
                                 // so right from the first row reaches the second.
                                 if (listed == 3) ClickAt(List(), Centre(items[c.clicked]));
                                 for (UINT vk : c.arrows) controls::test::PressKey(List(), vk);
                                 label = picker().Label1->Caption();
                                 selected = picker().TavrinListView1->SelectedItem();
                                 chosen = picker().LastClickedPos;
                                 c.leave();
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(listed, 3u);
        EXPECT_FALSE(picker().Loaded());  // each key ended the dialog
        EXPECT_EQ(label, c.label);
        // LastClickedPos must match the control's own selection after the keys, which List_KeyDown
        // keeps true.
        EXPECT_EQ(chosen, selected);  // the choice is the row the list shows selected
        EXPECT_EQ(slot().Result, c.result);
    }
}

// The record's picture numbers pick the row and chosen-row pictures, its columns set the detail
// view's widths, and each menu item changes the style.
TEST_F(PickerTest, PictureNumbersColumnsAndTheViewMenuReachTheControl) {
    FillCustomers();
    // Other picture numbers than the callers' own: rows person0, the chosen row person1.
    slot().RecordId = 7;
    slot().Extra = 8;
    // A third column the statement does not fill: the list shows it empty.
    slot().ColumnSpec = L"单位名/60,电话/150,备注/40";
    // The start values differ from the expected ones, so a step that never ran cannot pass.
    size_t rowsBefore = 0, chosenBefore = 9, rowsAfter = 0, chosenAfter = 0, mapRows = 9;
    int chosenX = -1, clickedX = -2;
    Pixels details, list;
    // Opens the view popup from btnMore and clicks item 0, 1 or 2: 图标查看, 列表查看 and 详细查看, in the
    // order InitViewMenu adds them.
    auto chooseView = [](size_t index) {
        Press(*picker().btnMore);
        controls::TavrinMenuPopup* popup = picker().MenuSys->OpenPopup();
        ASSERT_NE(popup, nullptr);
        RECT r = popup->ItemRect(index);
        ClickAt(popup->Hwnd(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    auto missed = Play([] { picker().ShowModal(); },
                       {{"pictures, then the views", Shown(picker()), [&] {
                             rowsBefore = Items(L"person0.bmp").size();
                             chosenBefore = Items(L"person1.bmp").size();
                             // No row may show map0: the pictures come from the record's numbers,
                             // 7 and 8, not the defaults.
                             mapRows = Items(L"map0.bmp").size();
                             const POINT second = Items(L"person0.bmp").at(1);
                             clickedX = second.x;
                             // Clicking the second row swaps its picture for person1 at the same
                             // place, leaving two person0 rows.
                             ClickAt(List(), Centre(second));
                             rowsAfter = Items(L"person0.bmp").size();
                             auto chosen = Items(L"person1.bmp");
                             chosenAfter = chosen.size();
                             if (!chosen.empty()) chosenX = chosen[0].x;
                             chooseView(2);  // 详细查看
                             // Each view is rendered right after switching, so its pixels can be
                             // checked after the modal loop.
                             details = RenderControl(*picker().TavrinListView1);
                             chooseView(1);  // 列表查看
                             list = RenderControl(*picker().TavrinListView1);
                             chooseView(0);  // 图标查看
                             Press(*picker().BtnCancel);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(rowsBefore, 3u);
    EXPECT_EQ(chosenBefore, 0u);
    EXPECT_EQ(mapRows, 0u);
    EXPECT_EQ(rowsAfter, 2u);
    EXPECT_EQ(chosenAfter, 1u);
    EXPECT_EQ(chosenX, clickedX);
    // Details: the column boundaries stand where the widths put them (a grid line down
    // the rows after the first 60 and the next 150 pixels), nowhere else.
    ASSERT_GT(details.w, 0);
    // A column line is an x where every pixel in the middle third of the height matches the one at
    // the top of that band and is not white.
    auto columnLine = [&](const Pixels& p, int x) {
        int same = 0;
        for (int y = p.h / 3; y < p.h * 2 / 3; ++y) same += p.At(x, y) == p.At(x, p.h / 3) && p.At(x, y) != 0xFFFFFF;
        return same == p.h * 2 / 3 - p.h / 3;
    };
    std::vector<int> lines;
    // The last 20 pixels are left out of the scan.
    for (int x = 1; x < details.w - 20; ++x)
        if (columnLine(details, x)) lines.push_back(x);
    ASSERT_EQ(lines.size(), 2u) << "column lines found";
    // The gap between the lines is the 150 of 电话; the first line falls within 20 pixels after the
    // 60 of 单位名.
    EXPECT_EQ(lines[1] - lines[0], 150);
    EXPECT_GE(lines[0], 60);
    EXPECT_LT(lines[0], 60 + 20);
    // List style: small pictures, none of the icon style's 24 x 24 ones, no column lines.
    EXPECT_TRUE(Find(list, Picture(L"person0.bmp")).empty());
    int listLines = 0;
    for (int x = 1; x < list.w - 20; ++x) listLines += columnLine(list, x);
    EXPECT_EQ(listLines, 0);
    // 退出 hands back nothing.
    EXPECT_EQ(slot().Result, L"");
}

// Refused statements give one message, and a statement that fails on the database gives another;
// either way the list is empty, 确定 gives nothing and no customer row is deleted.
TEST_F(PickerTest, AStatementNotOfTheProgramIsRefusedAndAFailingOneListsNothing) {
    struct Case {
        const char* what;
        std::wstring param;
        const wchar_t* prepare;  // run on the database copy first
        std::wstring message;    // the start of what the message box says
    } cases[] = {
        {"foreign statement", L"delete from tcustom", nullptr, L"项目列表的查询语句不是本程序提供的"},
        {"two statements", L"select s_name,s_tel from tcustom;delete from tcustom", nullptr,
         L"项目列表的查询语句不是本程序提供的"},
        {"a table that is gone", L"select s_name,s_type,n_stock from tstuff", L"drop table tstuff", L"项目列表读取失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillCustomers();
        slot().Param = c.param;
        if (c.prepare) {
            // Dropping the table on the copy makes the program's own statement fail when opened.
            ASSERT_TRUE(SUCCEEDED(db::Execute(db.conn(), c.prepare)));
        }
        std::wstring message;
        long items = -1;
        auto missed = Play([] { picker().ShowModal(); },
                           {AnswerMsgBox(&message, true),
                            {"the list", Shown(picker()), [&] {
                                 items = picker().TavrinListView1->GetItemCount();
                                 // 确定 is pressed with nothing clicked, so Result must come back
                                 // empty.
                                 Press(*picker().BtnEnter);
                             }}});
        ASSERT_TRUE(missed.empty());
        // Only the start of the message is compared; the failure text goes on with the database
        // error.
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(items, 0);
        EXPECT_EQ(slot().Result, L"");
        // All three customers remain, so neither delete statement ran.
        EXPECT_EQ(db.Count(L"tcustom"), 3);
    }
}

// A blank Param takes the IsEmptyPick path: nothing runs and no message box opens.
TEST_F(PickerTest, AnEmptyStatementListsNothingWithoutAMessage) {
    FillCustomers();
    slot().Param = L"   ";
    long items = -1;
    bool messageShown = true;
    auto missed = Play([] { picker().ShowModal(); }, {{"the list", Shown(picker()), [&] {
                                                           // The message form is checked while the picker is
                                                           // up, since a message would have been shown during
                                                           // loading.
                                                           messageShown = core::MsgBoxForm().Loaded();
                                                           items = picker().TavrinListView1->GetItemCount();
                                                           Press(*picker().BtnEnter);
                                                       }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(messageShown);
    EXPECT_EQ(items, 0);
    EXPECT_EQ(slot().Result, L"");
}

// PickItem must leave the record exactly as FillCustomers sets it, and it returns the third row's
// first column on 确定.
TEST_F(PickerTest, PickItemFillsTheRecordLikeTheCallersAndScreenshot) {
    core::ResetFormSlot(slot());
    std::wstring got = L"unset";
    auto missed = Play([&] { got = dialogs::PickItem(dialogs::kCustomerPick); },
                       {{"shot", Shown(picker()), [&] {
                             ClickAt(List(), Centre(Items(L"map0.bmp").at(2)));
                             // The screenshot is taken with the third row chosen, before 确定 closes
                             // the picker.
                             EXPECT_TRUE(SaveScreenshot(picker(), L"item-picker.png"));
                             Press(*picker().BtnEnter);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(got, L"光明日报社");
    EXPECT_EQ(slot().Param, L"select s_name,s_tel from tcustom");
    EXPECT_EQ(slot().ColumnSpec, L"单位名/100,电话/100");
    EXPECT_EQ(slot().Mode, 4);
    EXPECT_EQ(slot().RecordId, 1);
    EXPECT_EQ(slot().Extra, 2);
}

}  // namespace
