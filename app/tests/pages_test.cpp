// The page area: list pages embedded as child windows, one tab per page,
// IsOpen, reloading from the left menu, closing tabs, resizing, and tab
// strip calls that raise no tab events.
#include <gtest/gtest.h>

#include "app/HomeAbout.h"
#include "app/MainFrm.h"
#include "app/tests/FrameFixture.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::core;
using namespace tavrin::app::test;
using namespace tavrin::controls;
namespace ct = tavrin::controls::test;

namespace {

// A list page as later parts build them: a search box and a grid, laid out
// on resize; it counts its loads.
class ProbePage : public Form {
public:
    explicit ProbePage(std::wstring name) : Form(std::move(name)) {
        SetDesignSize(9000, 6000);
        showInTaskbar = false;
    }
    TavrinText* txtSearch = nullptr;
    TavrinListA* TavrinListA1 = nullptr;
    int loads = 0;

protected:
    void Design() override {
        txtSearch = &Add<TavrinText>(L"txtSearch", 120, 120, 2400, 330);
        TavrinListA1 = &Add<TavrinListA>(L"TavrinListA1", 120, 570, 8700, 5000);
        TavrinListA1->SetColumns(3, L"ID,名称,id", L"30,120,0", L"2,0,0");
        TavrinListA1->ShowGrid();
    }
    void Form_Load() override { ++loads; }
    void Form_Resize() override {
        if (TavrinListA1) TavrinListA1->Move(120, 570, std::max(0.0, Width() - 240), std::max(0.0, Height() - 690));
    }
};

ProbePage& Probe(const wchar_t* name) {
    static std::map<std::wstring, std::unique_ptr<ProbePage>> pages;
    auto& p = pages[name];
    if (!p) p = std::make_unique<ProbePage>(name);
    return *p;
}

class PagesTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Registered as the registers will: the order page first, customers fourth.
        RegisterForm({L"BillMsFrm", SlotBillList, L"订单管理", 0, false, FormKind::ListPage,
                      []() -> Form& { return Probe(L"BillMsFrm"); }});
        RegisterForm({L"CustomMsFrm", SlotCustomList, L"客户管理", 3, false, FormKind::ListPage,
                      []() -> Form& { return Probe(L"CustomMsFrm"); }});
        Main().Show();
    }
    static MainFrm& Main() { return MainWindow(); }
    static ProbePage& Bill() { return Probe(L"BillMsFrm"); }
    static ProbePage& Custom() { return Probe(L"CustomMsFrm"); }

    // Exactly this page is on show (the home page's key is "tavrin"), with
    // the flags to match; other loaded pages are hidden.
    void ExpectOnShow(const std::wstring& key) {
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_EQ(Main().HomePageShown, key == L"tavrin");
        EXPECT_EQ(Instance<SysShowAdFrm>().Visible(), key == L"tavrin");
        const std::pair<const wchar_t*, int16_t> pages[] = {{L"BillMsFrm", SlotBillList}, {L"CustomMsFrm", SlotCustomList},
                                                             {L"CostMsFrm", SlotCostList}};
        for (auto [name, slot] : pages) {
            EXPECT_EQ(FormSlots()[slot].IsOpen, key == name ? -1 : 0) << testing::PrintToString(std::wstring(name));
            EXPECT_EQ(ListPageForm(name).Visible(), key == name) << testing::PrintToString(std::wstring(name));
        }
    }
    std::vector<std::wstring> Tabs() {
        std::vector<std::wstring> keys;
        int n = std::stoi(Main().TavrinTab1->GetTabInfo(L"count"));
        for (int i = 0; i <= n; ++i) {
            std::wstring k = Main().TavrinTab1->GetTabInfo(L"key", static_cast<int16_t>(i));
            if (!k.empty()) keys.push_back(k);
        }
        return keys;
    }
    RECT PageRect(Form& page) {
        RECT r;
        GetWindowRect(page.Hwnd(), &r);
        MapWindowPoints(nullptr, Main().Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void ExpectOverPageArea(Form& page) {
        RECT r = PageRect(page);
        EXPECT_EQ(GetParent(page.Hwnd()), Main().Hwnd());
        EXPECT_EQ(r.left, Main().PageLeft / 15);
        EXPECT_EQ(r.top, Main().PageTop / 15);
        EXPECT_EQ(r.right - r.left, Main().PageWidth / 15);
        EXPECT_EQ(r.bottom - r.top, Main().PageHeight / 15);
    }
    void ClickTab(const std::wstring& key, bool closeBox = false) {
        int i = Main().TavrinTab1->GetTabIndex(key);
        ASSERT_GE(i, 0);
        RECT r = closeBox ? Main().TavrinTab1->CloseRect(i) : Main().TavrinTab1->TabRect(i);
        int x = closeBox ? (r.left + r.right) / 2 : r.left + 8;
        ct::Click(Main().TavrinTab1->Hwnd(), x, (r.top + r.bottom) / 2);
    }
};

TEST_F(PagesTest, TheHomePageIsTheFirstTab) {
    EXPECT_EQ(Tabs(), std::vector<std::wstring>{L"tavrin"});
    EXPECT_EQ(Main().TavrinTab1->GetTabInfo(L"caption", 0), L"tavrin");
    ExpectOnShow(L"tavrin");
    ExpectOverPageArea(Instance<SysShowAdFrm>());
}

TEST_F(PagesTest, OpenReopenAndReloadKeepOneTabPerPage) {
    MainFrm& m = Main();
    int billLoads = Bill().loads;

    m.TavrinLFMenu1_ItemClick(L"Bill_2");  // first open: embedded, tab added
    ExpectOnShow(L"BillMsFrm");
    EXPECT_EQ(Tabs(), (std::vector<std::wstring>{L"tavrin", L"BillMsFrm"}));
    EXPECT_EQ(m.TavrinTab1->GetTabInfo(L"caption", 1), L"订单管理");
    EXPECT_EQ(Bill().loads, billLoads + 1);
    ExpectOverPageArea(Bill());
    Bill().txtSearch->Text(L"华印");

    m.TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    ExpectOnShow(L"CustomMsFrm");
    EXPECT_EQ(Tabs(), (std::vector<std::wstring>{L"tavrin", L"BillMsFrm", L"CustomMsFrm"}));
    EXPECT_TRUE(Bill().Loaded());  // hidden, not closed

    m.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");  // the menu bar brings it forward
    ExpectOnShow(L"BillMsFrm");
    EXPECT_EQ(Bill().loads, billLoads + 1);
    EXPECT_EQ(Bill().txtSearch->Text(), L"华印");
    EXPECT_EQ(m.TavrinTab1->Model().Active(), 1);

    m.TavrinLFMenu1_ItemClick(L"Bill_2");  // the left menu loads it anew under the same tab
    ExpectOnShow(L"BillMsFrm");
    EXPECT_EQ(Bill().loads, billLoads + 2);
    EXPECT_EQ(Bill().txtSearch->Text(), L"");
    EXPECT_EQ(Tabs().size(), 3u);
    ExpectOverPageArea(Bill());

    // A page nobody has built yet still opens, empty, under its caption.
    m.TavrinLFMenu1_ItemClick(L"Cost_2");
    ExpectOnShow(L"CostMsFrm");
    EXPECT_EQ(ListPageForm(L"CostMsFrm").Caption(), L"耗材进出管理");
    EXPECT_EQ(m.TavrinTab1->GetTabInfo(L"caption", 3), L"耗材进出管理");
}

TEST_F(PagesTest, TabClicksAndClosing) {
    MainFrm& m = Main();
    m.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    m.TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    ExpectOnShow(L"CustomMsFrm");

    ClickTab(L"BillMsFrm");  // a user's click on a tab
    ExpectOnShow(L"BillMsFrm");
    ClickTab(L"tavrin");
    ExpectOnShow(L"tavrin");
    ClickTab(L"BillMsFrm");
    ExpectOnShow(L"BillMsFrm");

    // The click handler alone, on the home tab, shows the home page without
    // hiding the list page on show.
    RECT home = m.TavrinTab1->TabRect(0);
    SendMessageW(m.TavrinTab1->Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(home.left + 8, (home.top + home.bottom) / 2));
    ASSERT_EQ(m.TavrinTab1->GetTabInfo(L"hotkey"), L"tavrin");
    m.TavrinTab1_TabClick();
    EXPECT_TRUE(m.HomePageShown);
    EXPECT_TRUE(Instance<SysShowAdFrm>().Visible());
    EXPECT_EQ(FormSlots()[SlotBillList].IsOpen, -1);
    EXPECT_TRUE(Bill().Visible());

    ClickTab(L"BillMsFrm");
    ExpectOnShow(L"BillMsFrm");
    // Closing a hidden page's tab unloads it; the page on show stays.
    ClickTab(L"CustomMsFrm", true);
    EXPECT_FALSE(Custom().Loaded());
    ExpectOnShow(L"BillMsFrm");
    EXPECT_EQ(m.TavrinStatusBar1->GetPanelText(2).Text, L"     关闭[客户管理]");
    EXPECT_EQ(Tabs(), (std::vector<std::wstring>{L"tavrin", L"BillMsFrm"}));

    // Closing the tab of the page on show leaves no page on show.
    ClickTab(L"BillMsFrm", true);
    EXPECT_FALSE(Bill().Loaded());
    ExpectOnShow(L"");
    EXPECT_EQ(m.TavrinStatusBar1->GetPanelText(2).Text, L"     关闭[订单管理]");

    // The home tab's close box unloads the home page for good.
    ClickTab(L"tavrin", true);
    EXPECT_FALSE(Instance<SysShowAdFrm>().Loaded());
    EXPECT_TRUE(Tabs().empty());
    EXPECT_EQ(m.TavrinStatusBar1->GetPanelText(2).Text, L"     关闭[tavrin]");
    m.TavrinTab1_TabClose(L"NoSuchFrm");  // an unknown key still gets its status text
    EXPECT_EQ(m.TavrinStatusBar1->GetPanelText(2).Text, L"     关闭[]");
}

TEST_F(PagesTest, ProgramCallsOnTheTabStripRaiseNoTabEvents) {
    MainFrm& m = Main();
    int clicks = 0, activations = 0;
    auto click = m.TavrinTab1->TabClick;
    auto activate = m.TavrinTab1->TabActivate;
    m.TavrinTab1->TabClick = [&](long i) {
        ++clicks;
        click(i);
    };
    m.TavrinTab1->TabActivate = [&](std::wstring& k, long i) {
        ++activations;
        activate(k, i);
    };
    m.TavrinLFMenu1_ItemClick(L"Bill_2");
    m.TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    m.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    m.TavrinLFMenu1_ItemClick(L"Bill_2");
    m.TavrinLFMenu1_ItemClick(L"Custom_2");
    m.HideAllPages();
    m.ArrangePages();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(activations, 0);
    ClickTab(L"BillMsFrm");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(activations, 1);
    ExpectOnShow(L"BillMsFrm");
}

TEST_F(PagesTest, OnlyThePageOnShowFollowsAResizeAtOnce) {
    MainFrm& m = Main();
    m.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    m.TavrinMenu1_MenuClick(L"CUSTOM", L"客户管理", L"CustomMs");
    RECT billBefore = PageRect(Bill());
    m.Move(m.Left(), m.Top(), m.Width() + 1500, m.Height() + 900);
    ExpectOverPageArea(Custom());
    RECT billHidden = PageRect(Bill());
    EXPECT_EQ(billHidden.right - billHidden.left, billBefore.right - billBefore.left);
    EXPECT_EQ(billHidden.bottom - billHidden.top, billBefore.bottom - billBefore.top);
    // Shown again by any command it takes the page area as it is now.
    m.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    ExpectOverPageArea(Bill());
    ClickTab(L"CustomMsFrm");
    ExpectOverPageArea(Custom());
    // The grid of the page on show was laid out for the new size.
    EXPECT_NEAR(Custom().TavrinListA1->Width(), Custom().Width() - 240, 15);
}

TEST_F(PagesTest, ThePageAreaFollowsTheSplitter) {
    MainFrm& m = Main();
    m.TavrinMenu1_MenuClick(L"BILLS", L"订单管理", L"BillsMs");
    ct::Click(m.LeftLine->Hwnd(), 3, 60);  // collapse the left menu
    EXPECT_EQ(m.PageLeft, 90 + 30 + 30);
    ExpectOverPageArea(Bill());
    ct::Click(m.LeftLine->Hwnd(), 3, 60);
    EXPECT_EQ(m.PageLeft, 90 + 2700 + 30);
    ExpectOverPageArea(Bill());
}

}  // namespace
