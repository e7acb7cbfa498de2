// The form runtime: load and unload, modal show, global instances, twips,
// the control collection, control arrays, timers and tab order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
using namespace tavrin::controls::test;

namespace {

// Event order shared by the dialog's handlers and the tests; SetUp clears it so each test sees
// only its own entries.
std::vector<std::string> g_log;

class OwnerFrm : public Form {
public:
    OwnerFrm() : Form(L"OwnerFrm") { SetDesignSize(6000, 4000); }
};

class DialogFrm : public Form {
public:
    DialogFrm() : Form(L"DialogFrm") {
        SetDesignSize(4500, 3000);
        ++constructed;
    }
    // Counts constructor runs for the whole process; because Instance keeps one global DialogFrm
    // across tests, later tests still expect 1.
    static int constructed;
    TavrinButton* BtnOk = nullptr;
    TavrinText* txtName = nullptr;
    TavrinText* txtMemo = nullptr;
    ControlArray<TavrinOption> optFinish;
    std::vector<int> optionClicks;

protected:
    // Builds the controls; the reload test expects them back with their design values after each
    // Load.
    void Design() override {
        BtnOk = &Add<TavrinButton>(L"BtnOk", 3000, 2400, 975, 300);
        BtnOk->Caption(L"确 定");
        // The handler unloads its own form and then keeps running: the log shows "unload" raised
        // inside Unload, before "after unload".
        BtnOk->Click = [this] {
            g_log.push_back("click");
            Unload();
            g_log.push_back("after unload");
        };
        txtName = &Add<TavrinText>(L"txtName", 300, 300, 1575, 300);
        txtMemo = &Add<TavrinText>(L"txtMemo", 300, 800, 1575, 300);
        AddAt<TavrinOption>(L"optFinish", 0, 300, 1400, 1000, 300).Caption(L"未结单");
        AddAt<TavrinOption>(L"optFinish", 1, 1400, 1400, 1000, 300).Caption(L"已结单");
        // Taken after both AddAt calls so the array holds indices 0 and 1.
        optFinish = Array<TavrinOption>(L"optFinish");
        // Binds Click on every element at once; the handler receives the element's index.
        optFinish.On(&TavrinOption::Click, [this](int index) { optionClicks.push_back(index); });
    }
    void Form_Load() override { g_log.push_back("load"); }
    void Form_Unload(bool&) override { g_log.push_back("unload"); }
};
int DialogFrm::constructed = 0;

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildSkins();
        g_log.clear();
    }
};

TEST_F(RuntimeTest, ModalShowDisablesTheOwnerAndReturnsOnlyAfterUnload) {
    OwnerFrm owner;
    owner.Show();
    SetActiveWindow(owner.Hwnd());
    DialogFrm& dlg = Instance<DialogFrm>();
    bool ownerDisabledWhileUp = false, visibleWhileUp = false;
    // Runs ShowModal, polls until the dialog is visible and then clicks OK; the third callback
    // unloads the dialog directly.
    DriveModal([&] { dlg.ShowModal(); g_log.push_back("returned"); },
               [&] {
                   if (!dlg.Visible()) return false;
                   visibleWhileUp = true;
                   // Sampled while the modal loop is still running, which is the only moment the
                   // owner should be disabled.
                   ownerDisabledWhileUp = !IsWindowEnabled(owner.Hwnd());
                   Click(dlg.BtnOk->Hwnd(), 10, 10);
                   return true;
               },
               [&] { dlg.Unload(); });
    EXPECT_TRUE(visibleWhileUp);
    EXPECT_TRUE(ownerDisabledWhileUp);
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
    // "returned" comes last: ShowModal returns only after Unload has finished.
    EXPECT_EQ(g_log, (std::vector<std::string>{"load", "click", "unload", "after unload", "returned"}));
    owner.Unload();
}

TEST_F(RuntimeTest, OneGlobalInstanceMadeOnFirstUseAndLoadedAgainFresh) {
    DialogFrm& a = Instance<DialogFrm>();
    DialogFrm& b = Instance<DialogFrm>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(DialogFrm::constructed, 1);
    a.Load();
    a.txtName->Text(L"旧值");
    a.Unload();
    a.Load();
    EXPECT_EQ(a.txtName->Text(), L"");  // controls come back with their design values
    EXPECT_EQ(DialogFrm::constructed, 1);
    a.Unload();
}

TEST_F(RuntimeTest, TwipsGeometryCollectionByNameAndArrays) {
    DialogFrm& f = Instance<DialogFrm>();
    f.Load();
    RECT r;
    GetWindowRect(f.txtMemo->Hwnd(), &r);
    // Maps the screen rectangle into form client pixels; at 15 twips per pixel, 300, 800 and 1575
    // twips become 20, 53 (800 / 15 = 53.3, truncated) and 105.
    MapWindowPoints(nullptr, f.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 53);
    EXPECT_EQ(r.right - r.left, 105);
    EXPECT_DOUBLE_EQ(f.txtMemo->Top(), 800);
    // Setting Left moves the window at once: 1500 / 15 = 100 pixels.
    f.txtMemo->Left(1500.0);
    GetWindowRect(f.txtMemo->Hwnd(), &r);
    MapWindowPoints(nullptr, f.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 100);
    // Lookup by name ignores case, and an unknown name gives nullptr.
    EXPECT_EQ(f.Controls(L"TXTNAME"), f.txtName);
    f.Controls(L"txtName")->Text(L"2010-5-3");
    EXPECT_EQ(f.txtName->Text(), L"2010-5-3");
    EXPECT_EQ(f.Controls(L"nothing"), nullptr);
    EXPECT_EQ(f.optFinish.size(), 2u);
    // Index 1 is clicked first, then index 0; only the last one clicked stays set.
    Click(f.optFinish[1].Hwnd(), 5, 5);
    Click(f.optFinish[0].Hwnd(), 5, 5);
    EXPECT_EQ(f.optionClicks, (std::vector<int>{1, 0}));
    EXPECT_TRUE(f.optFinish[0].Value());
    EXPECT_FALSE(f.optFinish[1].Value());
    f.Unload();
}

TEST_F(RuntimeTest, TabMovesTheFocusAlongTheTabStops) {
    DialogFrm& f = Instance<DialogFrm>();
    f.Show();
    SetForegroundWindow(f.Hwnd());
    f.txtName->SetFocus();
    f.txtMemo->Text(L"备注12");
    // Caret placed at 1 with nothing selected, so the check after Tab shows the selection was
    // widened, not kept.
    SendMessageW(f.txtMemo->EditHwnd(), EM_SETSEL, 1, 1);
    MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // A Tab keydown routed through PreTranslateFormMessage is handled there and moves the focus
    // from txtName to the next stop.
    ASSERT_TRUE(PreTranslateFormMessage(m));
    EXPECT_EQ(GetFocus(), f.txtMemo->EditHwnd());
    // A box reached by Tab holds all it has selected, so typing replaces it.
    DWORD from = 9, to = 9;
    SendMessageW(f.txtMemo->EditHwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    // "备注12" is 4 characters, so 0 to 4 selects the whole text.
    EXPECT_EQ(to, 4u);
    TypeText(f.txtMemo->EditHwnd(), L"新");
    EXPECT_EQ(f.txtMemo->Text(), L"新");
    // Reaims the same Tab message at the new focus; the stop after txtMemo is optFinish[0].
    m.hwnd = GetFocus();
    PreTranslateFormMessage(m);
    EXPECT_EQ(GetFocus(), f.optFinish[0].Hwnd());
    f.Unload();
}

class TimerFrm : public Form {
public:
    TimerFrm() : Form(L"TimerFrm") {}
    int fired = 0;

protected:
    void Form_Load() override {
        // A 10 ms timer, enabled from the start and tagged Flash.
        FormTimer& t = NewTimer(10, true, L"Flash");
        t.Timer = [this, &t] {
            if (t.Tag() != L"Flash") return;
            // Disabled before the form is unloaded, so the timer fires exactly once.
            t.Enabled(false);
            ++fired;
            Unload();  // the handler may unload the form that owns the timer
        };
    }
};

TEST_F(RuntimeTest, AOneShotTimerRunsInsideTheModalLoopAndMayUnloadItsForm) {
    TimerFrm f;
    DriveModal([&] { f.ShowModal(); }, [] { return false; }, [&] { f.Unload(); });
    EXPECT_EQ(f.fired, 1);
    EXPECT_FALSE(f.Loaded());
}

// Counts the timers made and passes each request on to NewWindowTimer.
class CountingFactory : public ITimerFactory {
public:
    int made = 0;
    std::unique_ptr<FormTimer> NewTimer(long ms, bool enabled, const std::wstring& tag) override {
        ++made;
        return NewWindowTimer(ms, enabled, tag);
    }
};

TEST_F(RuntimeTest, FormsMakeTheirTimersThroughTheInstalledFactory) {
    auto factory = std::make_shared<CountingFactory>();
    // Installed before the form is made so its Form_Load timer goes through it; it is cleared
    // afterwards so later tests do not count through it.
    SetTimerFactory(factory);
    TimerFrm f;
    DriveModal([&] { f.ShowModal(); }, [] { return false; }, [&] { f.Unload(); });
    SetTimerFactory(nullptr);
    // TimerFrm makes one timer per load, and the form was loaded once.
    EXPECT_EQ(factory->made, 1);
    EXPECT_EQ(f.fired, 1);
}

}  // namespace
