// The tab table and page switching against a fake container.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frametab/core/TabModel.h"

using namespace tavrin::frametab;

namespace {

struct Ctl {
    std::wstring name;
    double left;
};

// Serves as both the model's host and its control list. It records each ReportChange name and
// counts rebuilds, bar redraws, icon paints and locks. lockDepth rises on lock and falls on
// unlock. With trackLock set, any SetLeft made while lockDepth is 0 sets movedWhileUnlocked, so
// tests can check that controls move only inside a drawing lock.
class FakeHost : public TabModelHost, public ContainedControls {
public:
    std::vector<Ctl> ctls;
    std::vector<std::wstring> changes;
    int rebuilds = 0, redraws = 0, icons = 0, lockDepth = 0, locks = 0;
    bool movedWhileUnlocked = false;
    bool trackLock = false;

    void ReportChange(const wchar_t* p) override { changes.push_back(p); }
    void Rebuild() override { ++rebuilds; }
    void RedrawBar() override { ++redraws; }
    void PaintTabIcon(int) override { ++icons; }
    void LockDrawing(bool lock) override {
        lockDepth += lock ? 1 : -1;
        if (lock) ++locks;
    }
    ContainedControls* Controls() override { return this; }
    int Count() override { return static_cast<int>(ctls.size()); }
    std::wstring Name(int i) override { return ctls[i].name; }
    double Left(int i) override { return ctls[i].left; }
    void SetLeft(int i, double l) override {
        if (trackLock && lockDepth == 0) movedWhileUnlocked = true;
        ctls[i].left = l;
    }
    double LeftOf(const std::wstring& n) const {
        for (auto& c : ctls)
            if (c.name == n) return c.left;
        // A value far from any real Left marks a name that isn't in the list.
        return -1e300;
    }
};

class TabModelTest : public ::testing::Test {
protected:
    FakeHost host;
    TabModel m{host};
    // Three pages designed with tab 0 shown: page p sits p * 10000 to the left of home.
    void ThreePages() {
        // a1 at -9500 is page 1 and a2 at -19500 page 2. btnPrint, BTNEXPORT and edge0 lie on page
        // 0, edge0 exactly at Left 0, so without a fixed list they move with page 0.
        host.ctls = {{L"a0", 500}, {L"a1", 500 - 10000}, {L"a2", 500 - 20000},
                     {L"btnPrint", 3000}, {L"BTNEXPORT", 4000}, {L"edge0", 0}};
        m.PutTabCount(3);
        m.PutActiveTab(0);
    }
};

TEST_F(TabModelTest, TabCountCreatesGeneratedCaptionsAndKeepsOnShrink) {
    m.PutTabCount(3);
    EXPECT_EQ(m.ActiveTab(), -1);
    ASSERT_EQ(m.TabCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.GetTabCaption(i), L"Tab" + std::to_wstring(i));
        EXPECT_TRUE(m.GetTabEnable(i));
        EXPECT_EQ(m.GetTabIco(i), L"");
    }
    // Growing keeps existing captions and adds Tab<n> ones. Shrinking drops the tail, and each
    // accepted count gives one TabCount report and one rebuild.
    m.PutTabCount(5);
    EXPECT_EQ(m.GetTabCaption(3), L"Tab3");
    EXPECT_EQ(m.GetTabCaption(4), L"Tab4");
    m.PutTabCount(2);
    EXPECT_EQ(m.TabCount(), 2);
    EXPECT_EQ(m.GetTabCaption(1), L"Tab1");
    EXPECT_EQ(host.changes, (std::vector<std::wstring>{L"TabCount", L"TabCount", L"TabCount"}));
    EXPECT_EQ(host.rebuilds, 3);
    host.changes.clear();
    m.PutTabCount(0);
    m.PutTabCount(2);
    m.PutTabCount(-4);
    EXPECT_TRUE(host.changes.empty()) << "0, negative and the current count are ignored";
}

// Losing the active tab shows the new last one as a switch would; later switches then
// start from the page really shown.
TEST_F(TabModelTest, ShrinkingBelowTheActiveTabSwitchesToTheNewLastTab) {
    // Five pages, then the count is cut to 3 while tab 4 is shown. Page 2 must come home and page
    // 4 be parked, so every later switch finds exactly one page at 500, pages 3 and 4 included in
    // the check.
    host.ctls = {{L"a0", 500},         {L"a1", 500 - 10000}, {L"a2", 500 - 20000},
                 {L"a3", 500 - 30000}, {L"a4", 500 - 40000}, {L"btnPrint", 3000}};
    m.FixOcxList = L"btnPrint";
    m.PutTabCount(5);
    m.PutActiveTab(0);
    m.PutActiveTab(4);
    ASSERT_EQ(host.LeftOf(L"a4"), 500);
    m.PutTabCount(3);
    EXPECT_EQ(m.ActiveTab(), 2);
    EXPECT_EQ(host.LeftOf(L"a2"), 500) << "the new last tab's page is in view";
    for (int16_t k : {int16_t(0), int16_t(1), int16_t(2), int16_t(0)}) {
        m.PutActiveTab(k);
        for (int p = 0; p < 5; ++p) {
            const std::wstring name = L"a" + std::to_wstring(p);
            if (p == k) EXPECT_EQ(host.LeftOf(name), 500) << "page " << p << " shown after switching to " << k;
            else EXPECT_NE(host.LeftOf(name), 500) << "page " << p << " parked after switching to " << k;
        }
    }
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000) << "fixed controls stay";
}

TEST_F(TabModelTest, RefusedActivationsChangeNothing) {
    m.PutTabCount(3);
    m.PutActiveTab(0);
    m.SetBarEnable(2, false);
    host.changes.clear();
    host.redraws = 0;
    // A disabled tab, a negative index, the count itself and far beyond are all refused, with no
    // change report and no redraw.
    for (int16_t k : {int16_t(2), int16_t(-1), int16_t(3), int16_t(100)}) {
        m.PutActiveTab(k);
        EXPECT_EQ(m.ActiveTab(), 0) << k;
    }
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(host.redraws, 0);
}

TEST_F(TabModelTest, SwitchMovesEveryControlButTheFixedOnes) {
    ThreePages();
    m.FixOcxList = L"btnPrint,btnExport";
    // Switching 0 to 2 adds 2 * 10000 to every Left that isn't fixed: a0 500 to 20500, a1 -9500 to
    // 10500, a2 -19500 to 500.
    m.PutActiveTab(2);
    EXPECT_EQ(host.LeftOf(L"a0"), 20500);
    EXPECT_EQ(host.LeftOf(L"a1"), 10500);
    EXPECT_EQ(host.LeftOf(L"a2"), 500) << "page 2 stands at home";
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000);
    EXPECT_EQ(host.LeftOf(L"BTNEXPORT"), 4000) << "names compare case-blind";
    EXPECT_EQ(host.changes.back(), L"ActiveTab");
}

TEST_F(TabModelTest, ListItemsAreNotTrimmedAndABlankListKeepsTheOldOne) {
    ThreePages();
    // Items are split on commas but not trimmed, so BTNEXPORT is not fixed and moves with page 0
    // to page 1's offset: 4000 + 10000 = 14000.
    m.FixOcxList = L"btnPrint, btnExport";
    m.PutActiveTab(1);
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000);
    EXPECT_EQ(host.LeftOf(L"BTNEXPORT"), 14000) << "\" btnExport\" names no control";
    // A list of only blanks leaves the previous switch's list in effect, so both controls return
    // home.
    m.FixOcxList = L"   ";
    m.PutActiveTab(0);
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000) << "the list of the previous switch stays in force";
    EXPECT_EQ(host.LeftOf(L"BTNEXPORT"), 4000);
}

TEST_F(TabModelTest, AControlNamedTwiceStaysPut) {
    ThreePages();
    m.FixOcxList = L"btnPrint,BTNPRINT";
    m.PutActiveTab(2);
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000);
}

TEST_F(TabModelTest, HundredSwitchesReturnToTheExactStart) {
    ThreePages();
    host.ctls.push_back({L"frac", 1234.5});
    m.FixOcxList = L"btnPrint";
    const auto start = host.ctls;
    for (int i = 0; i < 100; ++i) {
        m.PutActiveTab(static_cast<int16_t>(i % 2 == 0 ? 2 : 1));
        m.PutActiveTab(0);
    }
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(host.ctls[i].left, start[i].left) << i;
}

TEST_F(TabModelTest, PageOfAControl) {
    struct Case { double left; int shown; int page; };
    // Rows are (left, shown tab, expected page) with pages 10000 wide. With tab 0 shown, 0 and
    // 9999 are page 0, -1 and -10000 page 1, and -10001 page 2. 10000 and above gives -1, and -0.5
    // still counts as page 0 while -1.5 counts as page 1. With tab 2 shown, 500 is page 2 and
    // 20500 page 0.
    const Case cases[] = {
        {500, 0, 0},     {9999, 0, 0},     {0, 0, 0},         {-1, 0, 1},    {-9500, 0, 1},
        {-10000, 0, 1},  {-10001, 0, 2},   {-20000, 0, 2},    {10000, 0, -1}, {500, 2, 2},
        {-9500, 2, 3},   {20500, 2, 0},    {-0.5, 0, 0},      {-1.5, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(TabModel::PageOf(c.left, c.shown, 10000), c.page) << c.left << "@" << c.shown;
}

TEST_F(TabModelTest, InsertAfterFirstOfTwoShowsTheNewEmptyPage) {
    host.ctls = {{L"p0", 500}, {L"p1", -9500}, {L"edge", 0}};
    m.PutTabCount(2);
    m.PutActiveTab(0);
    host.trackLock = true;
    std::wstring caption = L"New";
    // Inserting after tab 0 opens an empty page 1 and shows it, so p0 parks and p1 becomes page 2.
    // All moves must happen under a drawing lock that is fully released; the new tab's icon reads
    // "-1".
    m.InsertTab(0, caption);
    EXPECT_FALSE(host.movedWhileUnlocked);
    EXPECT_EQ(host.lockDepth, 0) << "the lock is released";
    EXPECT_EQ(m.TabCount(), 3);
    EXPECT_EQ(m.ActiveTab(), 1);
    EXPECT_EQ(m.GetTabCaption(1), L"New");
    EXPECT_EQ(m.GetTabIco(1), L"-1");
    EXPECT_EQ(m.GetTabCaption(2), L"Tab1");
    m.PutActiveTab(2);
    EXPECT_EQ(host.LeftOf(L"p1"), 500) << "the old page 1 is now page 2";
    m.PutActiveTab(0);
    EXPECT_EQ(host.LeftOf(L"p0"), 500);
    EXPECT_EQ(host.LeftOf(L"edge"), 0) << "a control at Left 0 belongs to page 0";
}

TEST_F(TabModelTest, InsertWithBlankCaptionWritesTheGeneratedOneBack) {
    m.PutTabCount(2);
    std::wstring caption = L"  ";
    // A blank caption is replaced by Tab<counter> and written back through the reference. Inserts
    // at -1 and at 3, with three tabs, are rejected and leave the counter at 3.
    m.InsertTab(1, caption);
    EXPECT_EQ(caption, L"Tab2");
    EXPECT_EQ(m.GetTabCaption(2), L"Tab2");
    std::wstring next;
    m.InsertTab(-1, next);
    m.InsertTab(3, next);
    EXPECT_EQ(m.TabCount(), 3) << "out-of-range positions are ignored";
    EXPECT_EQ(m.CaptionCounter(), 3);
}

TEST_F(TabModelTest, RemoveParksThePageAndRenumbersTheRest) {
    ThreePages();
    m.FixOcxList = L"btnPrint,btnExport";
    host.trackLock = true;
    // The removed page is parked at -9500 + 3 * 10000 = 20500, right of every page. a2 keeps its
    // Left and is now counted as page 1.
    m.RemoveTab(1);
    EXPECT_FALSE(host.movedWhileUnlocked);
    EXPECT_EQ(host.lockDepth, 0);
    EXPECT_EQ(m.TabCount(), 2);
    EXPECT_EQ(m.ActiveTab(), 0);
    EXPECT_EQ(host.LeftOf(L"a1"), -9500 + 3 * 10000) << "parked right of every page";
    EXPECT_EQ(host.LeftOf(L"a2"), -9500) << "page 2 became page 1";
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000);
    m.PutActiveTab(1);
    EXPECT_EQ(host.LeftOf(L"a2"), 500);
    EXPECT_GE(host.LeftOf(L"a1"), 10000) << "never shown again";
}

TEST_F(TabModelTest, RemovingTabZeroKeepsFixedControlsHome) {
    ThreePages();
    m.FixOcxList = L"btnPrint,btnExport";
    // Removing the shown tab 0 brings the next page home while fixed controls keep their places.
    m.RemoveTab(0);
    EXPECT_EQ(host.LeftOf(L"btnPrint"), 3000);
    EXPECT_EQ(host.LeftOf(L"a1"), 500);
    EXPECT_GE(host.LeftOf(L"a0"), 10000);
}

TEST_F(TabModelTest, TheLastTabIsNeverRemoved) {
    // One tab is the minimum; removes at an index equal to the count or at -1 are ignored.
    m.PutTabCount(1);
    m.RemoveTab(0);
    EXPECT_EQ(m.TabCount(), 1);
    m.PutTabCount(2);
    m.RemoveTab(2);
    m.RemoveTab(-1);
    EXPECT_EQ(m.TabCount(), 2);
}

TEST_F(TabModelTest, GettersOutOfRange) {
    m.PutTabCount(2);
    // Out-of-range reads answer the text "-1" and, for enable, false.
    EXPECT_EQ(m.GetTabCaption(-1), L"-1");
    EXPECT_EQ(m.GetTabCaption(2), L"-1");
    EXPECT_EQ(m.GetTabIco(2), L"-1");
    EXPECT_FALSE(m.GetTabEnable(2));
}

TEST_F(TabModelTest, SettersAndTheirRepaints) {
    m.PutTabCount(3);
    m.VisibleTabCount = 3;
    host.redraws = 0;
    // Icon names are stored upper-cased and each set paints one tab icon. SetBarCaption redraws
    // only when its flag is true and the index is valid. Disabling a tab clears HotTab and redraws
    // the bar.
    m.SetBarIco(1, L"sun");
    EXPECT_EQ(m.GetTabIco(1), L"SUN");
    EXPECT_EQ(host.icons, 1);
    m.SetBarCaption(0, L"订单", false);
    EXPECT_EQ(m.GetTabCaption(0), L"订单");
    EXPECT_EQ(host.redraws, 0);
    m.SetBarCaption(0, L"x", true);
    EXPECT_EQ(host.redraws, 1);
    m.SetBarCaption(5, L"y", true);
    EXPECT_EQ(host.redraws, 1);
    m.HotTab = 2;
    m.SetBarEnable(2, false);
    EXPECT_EQ(m.HotTab, -1);
    EXPECT_EQ(host.redraws, 2);
}

TEST_F(TabModelTest, DisablingTheActiveTabKeepsItsPageAndLaterSwitchesStayExact) {
    ThreePages();
    m.PutActiveTab(1);
    // Disabling the shown tab keeps it active and in place. Switching to it while it is disabled
    // is refused, and after re-enabling it comes home exactly.
    m.SetBarEnable(1, false);
    EXPECT_EQ(m.ActiveTab(), 1);
    EXPECT_EQ(host.LeftOf(L"a1"), 500);
    m.PutActiveTab(2);
    EXPECT_EQ(host.LeftOf(L"a2"), 500) << "page 2 comes home";
    m.PutActiveTab(1);
    EXPECT_EQ(m.ActiveTab(), 2) << "a disabled tab is not activated";
    m.SetBarEnable(1, true);
    m.PutActiveTab(1);
    EXPECT_EQ(host.LeftOf(L"a1"), 500);
}

TEST_F(TabModelTest, FirstActivationWithoutAnActiveTabMeasuresFromPageZero) {
    host.ctls = {{L"a0", 500}, {L"a1", -9500}};
    m.PutTabCount(2);
    // PutActiveTab(0) while no tab is active must take the designed positions as page 0's and move
    // nothing; Activate(1) then brings a1 home.
    m.PutActiveTab(0);
    EXPECT_EQ(host.LeftOf(L"a0"), 500) << "the designed positions are page 0's";
    m.Activate(1);
    EXPECT_EQ(host.LeftOf(L"a1"), 500);
}

TEST_F(TabModelTest, LoadGivesGeneratedCaptionsAndMovesNothing) {
    host.ctls = {{L"a", 777}};
    // Load sets count and active tab without moving controls. An active index of 7 is kept even
    // beyond the count, and a negative count gives no tabs.
    m.Load(5, 0);
    EXPECT_EQ(m.TabCount(), 5);
    EXPECT_EQ(m.ActiveTab(), 0);
    EXPECT_EQ(m.GetTabCaption(4), L"Tab4");
    EXPECT_EQ(host.ctls[0].left, 777);
    m.Load(3, 7);
    EXPECT_EQ(m.ActiveTab(), 7) << "a loaded index stays as loaded";
    m.Load(-2, 0);
    EXPECT_EQ(m.TabCount(), 0) << "a damaged count means no tabs";
}

TEST_F(TabModelTest, PagesAreFoundFromTheShownTabWhenTabZeroIsDisabled) {
    ThreePages();
    // With tab 0 disabled, page positions must be measured from the tab actually shown through
    // insert, switches and remove, leaving the lock depth at 0.
    m.PutActiveTab(1);
    m.SetBarEnable(0, false);
    std::wstring caption = L"x";
    m.InsertTab(1, caption);  // new tab 2; the old page 2 becomes page 3
    EXPECT_EQ(m.ActiveTab(), 2);
    m.PutActiveTab(3);
    EXPECT_EQ(host.LeftOf(L"a2"), 500);
    m.PutActiveTab(1);
    EXPECT_EQ(host.LeftOf(L"a1"), 500);
    m.RemoveTab(2);  // the new, empty page goes; the first enabled tab is shown
    EXPECT_EQ(m.ActiveTab(), 1);
    EXPECT_EQ(host.LeftOf(L"a1"), 500);
    m.PutActiveTab(2);
    EXPECT_EQ(host.LeftOf(L"a2"), 500);
    EXPECT_EQ(host.lockDepth, 0);
}

}  // namespace
