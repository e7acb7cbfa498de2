// The strip's answers to the mouse, the keys and the wheel, against a recording host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frametab/core/Input.h"

using namespace tavrin::frametab;

namespace {

// A recording host. Each strip event and drawing call it receives is appended to log as a short
// token, and the std::function hooks let a test rewrite the arguments the strip passes by
// reference.
class Host final : public TabModelHost, public StripInputHost {
public:
    std::vector<std::string> log;
    // Event handlers; they may change the by-reference arguments.
    std::function<void(int16_t&, int16_t&)> onTabDown;
    std::function<void(int16_t&)> onTabClose, onScroll, onTabMove;

    // Joins the recorded tokens with single spaces and empties the log, so each call returns only
    // what happened since the last one. With nothing recorded it returns an empty string.
    std::string Take() {
        std::string s;
        // The separator is added only once s holds something, so the result never starts with a
        // blank.
        for (const auto& l : log) s += (s.empty() ? "" : " ") + l;
        log.clear();
        return s;
    }

    // TabModelHost
    void ReportChange(const wchar_t*) override {}
    // Rebuild and Redraw are the only model-host calls recorded; the other overrides do nothing,
    // and Controls returns null.
    void Rebuild() override { log.push_back("Rebuild"); }
    void RedrawBar() override { log.push_back("Redraw"); }
    void PaintTabIcon(int) override {}
    void LockDrawing(bool) override {}
    ContainedControls* Controls() override { return nullptr; }
    // StripInputHost
    void FireTabMove(int16_t& i) override {
        log.push_back("TabMove(" + std::to_string(i) + ")");
        if (onTabMove) onTabMove(i);
    }
    // The token is written before the hook runs, so the log shows the index and button the strip
    // passed, not any value the handler writes back.
    void FireTabDown(int16_t& i, int16_t& b) override {
        log.push_back("TabDown(" + std::to_string(i) + "," + std::to_string(b) + ")");
        if (onTabDown) onTabDown(i, b);
    }
    void FireTabClose(int16_t& i) override {
        log.push_back("TabClose(" + std::to_string(i) + ")");
        if (onTabClose) onTabClose(i);
    }
    // Both scroll events share onScroll. The logged number is the first visible index the strip
    // proposes, which the hook may then replace.
    void FirePreTabDown(int16_t& f) override {
        log.push_back("PreTabDown(" + std::to_string(f) + ")");
        if (onScroll) onScroll(f);
    }
    void FireNextTabDown(int16_t& f) override {
        log.push_back("NextTabDown(" + std::to_string(f) + ")");
        if (onScroll) onScroll(f);
    }
    void FireDownBarDown() override { log.push_back("DownBarDown"); }
    // Logs the three arguments in order. The tests expect 1 in the second place while the pointer
    // is on that tab and 3 in the third while it is on the button; leaving the button gives 0
    // last, and leaving the bar gives 0 in both.
    void PaintCloseButton(int16_t i, uint8_t s, uint8_t l) override {
        log.push_back("Close(" + std::to_string(i) + "," + std::to_string(s) + "," + std::to_string(l) + ")");
    }
    void DrawNavButton(NavButton b, uint8_t style) override {
        // names is indexed directly by b's value, so these texts assume NavButton numbers
        // kNavLeft, kNavRight and kNavMenu as 0, 1 and 2.
        static const char* names[] = {"Left", "Right", "Menu"};
        log.push_back(std::string(names[b]) + "(" + std::to_string(style) + ")");
    }
    void DrawNavStrip() override { log.push_back("NavStrip"); }
    // Logged as Release; the tests expect it when the pointer leaves the bar's rectangle, not when
    // it only leaves every tab.
    void ReleaseMouseCapture() override { log.push_back("Release"); }
};

// The default skin's sizes: a 12 x 12 close button, 10 x 17 arrows, an 11 x 11 menu button.
SkinData Skin() {
    SkinData s;
    // The fields run Left, Top, Right, Bottom, Width, Height. Line0's width of 1 makes a close
    // button end one pixel before its slot's end, giving 25 + 20 r.
    s.Rects[RightPic0] = {206, 166, 210, 187, 5, 22};
    s.Rects[Line0] = {61, 166, 61, 187, 1, 22};
    // Appends a record carrying only a size and stores the new record's index in the given field.
    // The four calls therefore give DeleteIcon 0, LeftIcon 1, RightIcon 2 and MenuIcon 3.
    auto icon = [&](int16_t* index, int16_t w, int16_t h) {
        IconRecord r;
        r.Width = w;
        r.Height = h;
        s.Icons.push_back(r);
        *index = static_cast<int16_t>(s.Icons.size() - 1);
    };
    icon(&s.DeleteIcon, 12, 12);
    icon(&s.LeftIcon, 10, 17);
    icon(&s.RightIcon, 10, 17);
    icon(&s.MenuIcon, 11, 11);
    return s;
}

// Six tabs, four visible in a top bar {6, 0, 86, 22} of 20-pixel slots; tab 1 active.
// Close buttons: {13 + 20 r, 0, 25 + 20 r, 12}; navigation strip: left {86, 0, 96, 17},
// right {96, 0, 106, 17}, menu {108, 0, 119, 11}.
class InputTest : public ::testing::Test {
protected:
    // The bar rectangle and the visible count are set by hand, not computed, and the count is
    // given to both the layout and the model.
    void SetUp() override {
        model.PutTabCount(6);
        model.PutActiveTab(1);
        layout.HorizontalBar = true;
        layout.BarRect.Set(6, 0, 86, 22);
        layout.VisibleTabCount = 4;
        model.VisibleTabCount = 4;
        // Clears whatever the setup calls recorded, so each test starts from an empty log.
        host.log.clear();
    }
    std::string Move(int x, int y) {
        input.MouseMove(x, y);
        return host.Take();
    }
    // Moves first so the hover state a real click would find (hot tab, hot close button) is in
    // place. It then drops the move's events so only the press's events are returned.
    std::string Down(int16_t button, int x, int y) {
        input.MouseMove(x, y);
        host.log.clear();
        input.MouseDown(button, x, y);
        return host.Take();
    }

    // Declaration order matters: members are built in this order, and model and input take
    // references to the members declared above them.
    Host host;
    TabModel model{host};
    LayoutState layout;
    FrameTabProperties props;
    SkinData skin = Skin();
    StripInput input{model, host, layout, props, skin};
};

TEST_F(InputTest, PointsToHotTab) {
    struct Step {
        int x, y;
        int16_t hot;
        const char* log;
    };
    const Step steps[] = {
        {50, 18, 2, "TabMove(2)"},  // onto tab 2
        {52, 20, 2, ""},            // inside tab 2: nothing more
        {66, 18, 3, "TabMove(3)"},  // onto tab 3
        {86, 18, -1, ""},           // the bar's far edge: no tab, no event, capture kept
        {70, 18, 3, "TabMove(3)"},
        {70, 23, -1, "Release"},    // below the bar: the capture goes, no event
        {6, 0, 0, "TabMove(0)"},    // the bar's corner counts
        {5, 0, -1, "Release"},
    };
    // All steps share one fixture, so each step starts from the hover and capture state the
    // previous one left. With 20-pixel slots from x 6, tab 2 covers 46 to 65 and tab 3 starts at
    // 66.
    for (const Step& s : steps) {
        EXPECT_EQ(Move(s.x, s.y), s.log) << s.x << "," << s.y;
        EXPECT_EQ(model.HotTab, s.hot) << s.x << "," << s.y;
    }
}

TEST_F(InputTest, DisabledTabsAndGapsAreNoTab) {
    model.SetBarEnable(2, false);
    props.TabToTab = 3;
    // Clears anything SetBarEnable recorded before the moves are checked.
    host.log.clear();
    EXPECT_EQ(Move(20, 18), "TabMove(0)");
    EXPECT_EQ(Move(23, 18), "");  // slot 0 ends at 6 + 20 - 3 = 23
    EXPECT_EQ(model.HotTab, 0);
    EXPECT_EQ(Move(24, 18), "");
    EXPECT_EQ(model.HotTab, -1) << "the gap belongs to no tab";
    EXPECT_EQ(Move(50, 18), "");
    EXPECT_EQ(model.HotTab, -1) << "a disabled tab is never hot";
    // TabAt answers the same question as hovering, without changing HotTab: the disabled tab 2
    // gives -1, and tab 3 is found at x 70.
    EXPECT_EQ(input.TabAt(50, 18), -1);
    EXPECT_EQ(input.TabAt(70, 18), 3);
}

TEST_F(InputTest, CloseButtonLooks) {
    struct Step {
        int x, y;
        const char* log;
        int16_t hotClose;
    };
    const Step steps[] = {
        {60, 5, "Close(2,1,3) TabMove(2)", 2},  // into tab 2's button (53..65)
        {62, 8, "", 2},                         // still on it
        {50, 15, "Close(2,1,0)", -1},           // off the button, still on the tab
        {60, 5, "Close(2,1,3)", 2},
        {60, 40, "Release Close(2,0,0)", -1},   // off the bar
        {40, 5, "Close(1,1,3) TabMove(1)", 1},  // tab 1's button (33..45)
        {80, 5, "Close(1,0,0) Close(3,1,3) TabMove(3)", 3},  // straight to tab 3's
        {86, 5, "Close(3,0,0)", -1},            // the bar's far edge: on no tab
    };
    // The expected logs fix the order of events. Entering a button repaints it before TabMove is
    // raised, and moving straight to another button repaints the old one first.
    for (const Step& s : steps) {
        EXPECT_EQ(Move(s.x, s.y), s.log) << s.x << "," << s.y;
        EXPECT_EQ(model.HotCloseTab, s.hotClose) << s.x << "," << s.y;
    }
}

TEST_F(InputTest, ClickingTabsRaisesTabDownAndActivates) {
    // x 50 falls in tab 2's slot, and the right button, 2, is passed through as given.
    EXPECT_EQ(Down(2, 50, 18), "TabDown(2,2) Redraw") << "a right click activates too";
    EXPECT_EQ(model.ActiveTab(), 2);
    EXPECT_EQ(Down(1, 50, 18), "") << "a click on the active tab does nothing";
    // x 30 lies in tab 1's slot (26 to 45); button 4 reaches the event unchanged.
    EXPECT_EQ(Down(4, 30, 18), "TabDown(1,4) Redraw");
    EXPECT_EQ(model.ActiveTab(), 1);
    // The handler's Index decides; HotTab itself was handed over.
    host.onTabDown = [](int16_t& i, int16_t&) { i = 3; };
    // x 10 is tab 0, so the log shows 0, but the 3 the handler wrote is what gets activated and
    // left in HotTab.
    EXPECT_EQ(Down(1, 10, 18), "TabDown(0,1) Redraw");
    EXPECT_EQ(model.ActiveTab(), 3);
    EXPECT_EQ(model.HotTab, 3);
    // An Index left on a disabled tab or outside the table stops the activation.
    model.SetBarEnable(2, false);
    // 2 is disabled, -1 lies below the table and 6 equals TabCount. In each case TabDown is
    // raised, but no Redraw follows and tab 3 stays active.
    for (int16_t bad : {int16_t(2), int16_t(-1), int16_t(6)}) {
        host.onTabDown = [bad](int16_t& i, int16_t&) { i = bad; };
        EXPECT_EQ(Down(1, 10, 18), "TabDown(0,1)") << bad;
        EXPECT_EQ(model.ActiveTab(), 3) << bad;
    }
}

TEST_F(InputTest, ClickingACloseButtonClosesThatTab) {
    // (60, 5) lies inside tab 2's close button, 53 to 65 across and 0 to 12 down. Removing index 2
    // moves the later tabs down one place, so index 2 then reports Tab3.
    EXPECT_EQ(Down(1, 60, 5), "TabClose(2) Rebuild Redraw");
    EXPECT_EQ(model.TabCount(), 5);
    EXPECT_EQ(model.GetTabCaption(2), L"Tab3");
    EXPECT_EQ(model.HotCloseTab, -1);
    // The handler may name another tab.
    host.onTabClose = [](int16_t& i) { i = 4; };
    // The log still names 2, written before the handler ran, but the tab removed is the one at
    // index 4. Indexes 2 and 3 therefore keep Tab3 and Tab4.
    EXPECT_EQ(Down(1, 60, 5), "TabClose(2) Rebuild Redraw");
    EXPECT_EQ(model.TabCount(), 4);
    EXPECT_EQ(model.GetTabCaption(2), L"Tab3");
    EXPECT_EQ(model.GetTabCaption(3), L"Tab4");
}

TEST_F(InputTest, AHandlerThatRemovesTabsItselfLosesNoFurtherTab) {
    // The handler removes the tab itself; a count of 5 shows the strip removes nothing more
    // afterwards.
    host.onTabClose = [this](int16_t& i) { model.RemoveTab(i); };
    EXPECT_EQ(Down(1, 60, 5), "TabClose(2) Rebuild Redraw");
    EXPECT_EQ(model.TabCount(), 5) << "one tab closed, not two";
    EXPECT_EQ(model.GetTabCaption(2), L"Tab3");
    // Removing tabs in TabDown: the index handed out names another tab now.
    host.onTabClose = nullptr;
    host.onTabDown = [this](int16_t&, int16_t&) { model.RemoveTab(0); };
    // The Rebuild comes from the handler's removal. No Redraw follows, so the strip does not go on
    // to activate the index it had handed out.
    EXPECT_EQ(Down(1, 50, 18), "TabDown(2,1) Rebuild");
    EXPECT_EQ(model.TabCount(), 4);
    EXPECT_EQ(model.ActiveTab(), 0) << "only the removal's own activation";
}

TEST_F(InputTest, TheLastTabIsNeverClosed) {
    // With one tab only slot 0 exists, and (20, 5) lies in its close button, 13 to 25 across.
    model.PutTabCount(1);
    model.VisibleTabCount = 1;
    host.log.clear();
    EXPECT_EQ(Down(1, 20, 5), "TabClose(0) Redraw") << "raised, nothing removed";
    EXPECT_EQ(model.TabCount(), 1);
}

TEST_F(InputTest, WithoutCloseButtonsTheClickActivates) {
    props.DelButton = false;
    EXPECT_EQ(Move(60, 5), "Close(2,1,3) TabMove(2)") << "the button's place is still tracked";
    host.log.clear();
    // Calls MouseDown directly, because the Move above already set the hover state that Down would
    // have set.
    input.MouseDown(1, 60, 5);
    // A press on the button's place raises TabDown for tab 2 instead of TabClose, so nothing is
    // removed and tab 2 becomes active.
    EXPECT_EQ(host.Take(), "TabDown(2,1) Redraw");
    EXPECT_EQ(model.TabCount(), 6);
    EXPECT_EQ(model.ActiveTab(), 2);
}

TEST_F(InputTest, NavigationStrip) {
    struct Step {
        int x, y;
        int16_t firstBefore;
        const char* log;
        int16_t firstAfter;
        bool pressed;
    };
    const Step steps[] = {
        {90, 5, 0, "Left(1)", 0, false},                        // nothing hidden before: inactive
        {90, 5, 2, "Left(4) Redraw PreTabDown(1)", 1, true},
        {100, 5, 0, "Right(4) Redraw NextTabDown(1)", 1, true},
        {100, 5, 2, "Right(1)", 2, false},                      // nothing hidden after
        {112, 5, 2, "Menu(4) DownBarDown", 2, true},
        {107, 5, 1, "", 1, false},                              // between right and menu
        {112, 12, 1, "", 1, false},                             // below the menu button
    };
    // Each step resets the first visible tab and the pressed flag, so the steps are independent.
    // In the log, 1 marks an arrow with nothing hidden on its side and 4 a pressed button; a
    // scroll proposes the first visible index moved by one.
    for (const Step& s : steps) {
        model.FirstVisibleTab = s.firstBefore;
        model.NavPressed = false;
        host.log.clear();
        input.MouseDown(1, s.x, s.y);
        EXPECT_EQ(host.Take(), s.log) << s.x << "," << s.y << " first " << s.firstBefore;
        EXPECT_EQ(model.FirstVisibleTab, s.firstAfter) << s.x;
        EXPECT_EQ(model.NavPressed, s.pressed) << s.x;
        EXPECT_EQ(model.ActiveTab(), 1) << "the strip only scrolls";
    }
    // The menu press sets NavPressed, so the following release redraws the strip and clears the
    // flag; a second release has nothing to undo.
    input.MouseDown(1, 112, 5);
    host.log.clear();
    input.MouseUp();
    EXPECT_EQ(host.Take(), "NavStrip") << "released look";
    EXPECT_FALSE(model.NavPressed);
    input.MouseUp();
    EXPECT_EQ(host.Take(), "");
    props.DelButton = false;
    input.MouseDown(1, 100, 5);
    EXPECT_EQ(host.Take(), "") << "without close buttons the strip ignores clicks";
}

TEST_F(InputTest, ScrollHandlersCannotPushTheRunOutOfTheTable) {
    // The handler's 99 is cut back to 2, six tabs less four visible, which is the last start that
    // still fills the run.
    host.onScroll = [](int16_t& f) { f = 99; };
    model.FirstVisibleTab = 0;
    input.MouseDown(1, 100, 5);
    EXPECT_EQ(host.Take(), "Right(4) Redraw NextTabDown(1)");
    EXPECT_EQ(model.FirstVisibleTab, 2);
    // From 2 a left press proposes 1, and the handler's -7 is raised to 0.
    host.onScroll = [](int16_t& f) { f = -7; };
    input.MouseDown(1, 90, 5);
    EXPECT_EQ(model.FirstVisibleTab, 0);
}

TEST_F(InputTest, ArrowKeysStepWithinTheVisibleRun) {
    struct Step {
        int16_t key;
        int16_t first, active;
        const char* log;
        int16_t after;
    };
    // 39 moves right and 37 left by one, always within the run from FirstVisibleTab to
    // FirstVisibleTab + 3. TabDown carries the target with button 0 and, unlike a click, is raised
    // even when the target is already active.
    const Step steps[] = {
        {39, 0, 1, "TabDown(2,0) Redraw", 2},
        {37, 0, 1, "TabDown(0,0) Redraw", 0},
        {39, 0, 3, "TabDown(3,0) Redraw", 3},  // the last visible tab again: nothing moves
        {37, 2, 2, "TabDown(2,0) Redraw", 2},  // the first visible tab again
        {37, 2, 5, "TabDown(4,0) Redraw", 4},
        {40, 0, 1, "", 1},                     // other keys are ignored
    };
    for (const Step& s : steps) {
        model.FirstVisibleTab = s.first;
        model.PutActiveTab(s.active);
        host.log.clear();
        input.KeyDown(s.key);
        EXPECT_EQ(host.Take(), s.log) << s.key << " from " << s.active;
        EXPECT_EQ(model.ActiveTab(), s.after);
    }
}

TEST_F(InputTest, WheelStepsOneTabWhateverTheDelta) {
    struct Step {
        int16_t delta;
        int16_t active;
        int16_t after;
    };
    // Every positive delta steps to the next tab, and zero or any negative delta steps to the
    // previous one, the most negative int16_t included. At the run's ends (3 going on, 0 going
    // back) the active tab stays.
    const Step steps[] = {
        {120, 1, 2}, {360, 1, 2}, {-120, 1, 0}, {0, 1, 0}, {-32768, 2, 1}, {120, 3, 3}, {-120, 0, 0},
    };
    for (const Step& s : steps) {
        model.FirstVisibleTab = 0;
        model.PutActiveTab(s.active);
        host.log.clear();
        input.Wheel(s.delta);
        EXPECT_EQ(model.ActiveTab(), s.after) << s.delta << " from " << s.active;
        // rfind(x, 0) == 0 checks that the log begins with TabDown for the tab reached, whatever
        // follows it.
        EXPECT_EQ(host.Take().rfind("TabDown(" + std::to_string(s.after) + ",0)", 0), 0u) << s.delta;
    }
}

TEST(InputEdgeTest, KeysOnAnEmptyStripAndFromNoActiveTab) {
    Host host;
    TabModel model{host};
    LayoutState layout;
    FrameTabProperties props;
    // A bare skin and layout: no rectangles, no icons and no visible count in the layout.
    SkinData skin;
    StripInput input{model, host, layout, props, skin};
    input.KeyDown(kKeyRight);
    EXPECT_EQ(host.Take(), "TabDown(-1,0)") << "no tabs: -1 and nothing else";
    model.PutTabCount(3);
    model.VisibleTabCount = 3;
    host.log.clear();
    // After PutTabCount no tab is active yet; a left key from there goes to tab 0.
    ASSERT_EQ(model.ActiveTab(), -1);
    input.KeyDown(kKeyLeft);
    EXPECT_EQ(host.Take(), "TabDown(0,0) Redraw");
    EXPECT_EQ(model.ActiveTab(), 0);
}

}  // namespace
