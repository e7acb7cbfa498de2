// The login window: who gets in with what, the messages, what stays in the
// password box, the account list, the legacy plain passwords, and its other
// commands.
#include <gtest/gtest.h>

#include "app/HomeAbout.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/tests/FrameFixture.h"
#include "core/ModuleState.h"
#include "core/Password.h"
#include "core/testing/PasswordTesting.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::core;
using tavrin::core::test::WholeKeyHash;
using namespace tavrin::app::test;
using namespace tavrin::controls;
namespace ct = tavrin::controls::test;

namespace {

class LoginTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        Exec(L"insert into toperator (s_name, s_password, s_realname) values ('zhang', ?, '张三')", {HashPassword(L"pw1", 1000)});
        Exec(L"insert into toperator (s_name, s_password, s_realname) values ('li', ?, '李四')", {HashPassword(L"Pw 2", 1000)});
        Exec(L"insert into toperator (s_name, s_password, s_realname) values ('wang', 'old9', '王五')");
        Module().CurrentUser.clear();
    }
    SysLoginFrm& Login() {
        SysLoginFrm& f = Instance<SysLoginFrm>();
        if (!f.Loaded()) {
            f.AfterLogin = [this] { ++logins; };
            f.Show();
            EXPECT_TRUE(PumpUntil([&] { return f.Decorated(); }));
        }
        return f;
    }
    // Types the password as keys, picks or types the name, presses "登录".
    std::vector<ModalSeen> Attempt(const std::wstring& name, const std::wstring& password) {
        SysLoginFrm& f = Login();
        f.TavrinCombox1->Text(name);
        f.TavrinTBox1->Text(L"");
        ct::TypeText(f.TavrinTBox1->EditHwnd(), password);
        return RunModal([&] { ct::Click(f.MacButton1->Hwnd(), 10, 10); });
    }
    int logins = 0;
};

TEST_F(LoginTest, WhoGetsInAndWhatStaysInTheBox) {
    const wchar_t* const kWrong = L"口令不正确";
    const wchar_t* const kUnknown = L"用户名不存在, 请重新输入";
    struct Case {
        const wchar_t* name;
        const wchar_t* password;
        const wchar_t* user;      // CurrentUser after, empty: nobody logged in
        const wchar_t* message;   // the message shown, null: none
        const wchar_t* boxAfter;  // the password box when the window stays
    } cases[] = {
        {L"  Admin  ", L"888888", L"admin", nullptr, nullptr},
        {L"admin", L"888888 ", L"", kWrong, L"888888 "},  // the administrator's password counts as typed
        {L"ADMIN", L" 888888", L"", kWrong, L" 888888"},
        {L"admin", L"88888", L"", kWrong, L"88888"},
        {L" zhang ", L"  pw1  ", L"zhang", nullptr, nullptr},  // an account's password is trimmed
        {L"li", L" Pw 2 ", L"li", nullptr, nullptr},           // blanks inside stay
        {L"zhang", L"PW1", L"", kWrong, L""},                  // case counts; a wrong one empties the box
        {L"zhang", L"bad", L"", kWrong, L""},
        {L"Zhang", L"pw1", L"", kUnknown, L"pw1"},  // no such account: said, the password stays
        {L"nobody", L"pw1", L"", kUnknown, L"pw1"},
        {L"", L"888888", L"", nullptr, L"888888"},  // no name: nothing happens
        {L"   ", L"pw1", L"", nullptr, L"pw1"},     // blanks alone are no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "name '" << testing::PrintToString(std::wstring(c.name)) << "' password '"
                                        << testing::PrintToString(std::wstring(c.password)) << "'");
        Module().CurrentUser.clear();
        int before = logins;
        auto seen = Attempt(c.name, c.password);
        SysLoginFrm& f = Instance<SysLoginFrm>();
        EXPECT_EQ(Module().CurrentUser, c.user);
        bool in = *c.user != 0;
        EXPECT_EQ(logins, before + (in ? 1 : 0));
        EXPECT_EQ(f.Loaded(), !in);
        ASSERT_EQ(seen.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(seen[0].text, c.message);
            EXPECT_EQ(seen[0].title, L"系统提示");
            EXPECT_EQ(seen[0].icon, 4);
            EXPECT_EQ(seen[0].style, 0);
        }
        if (!in) {
            EXPECT_EQ(f.TavrinTBox1->Text(), c.boxAfter);
        }
        if (c.message == kUnknown) {
            // The name is where the user goes on.
            HWND focus = GetFocus();
            EXPECT_TRUE(focus && (focus == f.TavrinCombox1->Hwnd() || IsChild(f.TavrinCombox1->Hwnd(), focus)));
        }
    }
}

TEST_F(LoginTest, EnterPressesLogInAsADefaultButton) {
    // Enter in the password box logs in.
    SysLoginFrm& f = Login();
    f.TavrinCombox1->Text(L"zhang");
    f.TavrinTBox1->SetFocus();
    ct::TypeText(f.TavrinTBox1->EditHwnd(), L"pw1");
    ASSERT_EQ(GetFocus(), f.TavrinTBox1->EditHwnd());
    auto seen = RunModal([&] { ct::PressKey(GetFocus(), VK_RETURN); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Module().CurrentUser, L"zhang");
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(f.Loaded());

    // Enter in the name box tries the same login: a wrong password gets its message.
    Module().CurrentUser.clear();
    Login();
    f.TavrinCombox1->Text(L"admin");
    ct::TypeText(f.TavrinTBox1->EditHwnd(), L"wrong");
    f.TavrinCombox1->SetFocus();
    ASSERT_NE(GetFocus(), nullptr);
    seen = RunModal([&] { ct::PressKey(GetFocus(), VK_RETURN); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"口令不正确");
    EXPECT_TRUE(f.Loaded());
    EXPECT_EQ(logins, 1);

    // A focused button takes Enter itself: "退出" closes without logging in.
    f.TavrinTBox1->Text(L"888888");
    f.MacButton2->SetFocus();
    seen = RunModal([&] { ct::PressKey(GetFocus(), VK_RETURN); });
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(Module().CurrentUser.empty());
}

TEST_F(LoginTest, NewestAccountFirstAndAdminIsTyped) {
    SysLoginFrm& f = Login();
    ASSERT_EQ(f.TavrinCombox1->ListCount(), 3u);
    EXPECT_EQ(f.TavrinCombox1->List(0), L"wang");
    EXPECT_EQ(f.TavrinCombox1->List(1), L"li");
    EXPECT_EQ(f.TavrinCombox1->List(2), L"zhang");
    // Choosing from the list fills the name, as typing does.
    f.TavrinCombox1->ChooseItem(1);
    EXPECT_EQ(f.TavrinCombox1->Text(), L"li");
    ct::TypeText(f.TavrinTBox1->EditHwnd(), L"Pw 2");
    RunModal([&] { ct::Click(f.MacButton1->Hwnd(), 10, 10); });
    EXPECT_EQ(Module().CurrentUser, L"li");
}

TEST_F(LoginTest, PlainPasswordsLetInOnceAndAreStoredHashed) {
    Exec(L"update tset set memo1='letmein' where keyword='AdminPass'");
    struct Case {
        const wchar_t* name;
        const wchar_t* password;
        const wchar_t* user;
        std::wstring query;
    } cases[] = {
        {L"wang", L" old9 ", L"wang", L"select s_password as v from toperator where s_name='wang'"},
        {L"admin", L"letmein", L"admin", L"select memo1 as v from tset where keyword='AdminPass'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_TRUE(Attempt(c.name, c.password).empty());
        EXPECT_EQ(Module().CurrentUser, c.user);
        std::wstring stored = Text(c.query, L"v");
        EXPECT_TRUE(IsPasswordHash(stored)) << testing::PrintToString(stored);
        EXPECT_EQ(VerifyPassword(TrimBlanks(c.password), stored), PasswordCheck::Match);
    }
    // The stored hash now decides: the same plain text still works, another does not.
    EXPECT_TRUE(Attempt(L"wang", L"old9").empty());
    EXPECT_EQ(Module().CurrentUser, L"wang");
    EXPECT_EQ(Attempt(L"wang", L"old").size(), 1u);
}

// A password of `n` characters, not all alike.
std::wstring LongPassword(size_t n) {
    const std::wstring pattern = L"密码Pass-123 口令";
    std::wstring p;
    while (p.size() < n) p += pattern;
    p.resize(n);
    p.back() = L'z';  // an account's password is taken without the blanks round it
    return p;
}

TEST_F(LoginTest, PasswordsOfAnyLengthAreCheckedAgainstTheirStoredHash) {
    // Hashes stored from passwords longer than a new password may be, as the
    // program made them before it had that limit (or from a restored file's
    // clear passwords): the whole password the key.
    const std::wstring of300 = LongPassword(300), of10000 = LongPassword(10000);
    Exec(L"update tset set memo1=? where keyword='AdminPass'", {WholeKeyHash(of10000, "admin-salt", 100)});
    Exec(L"update toperator set s_password=? where s_name='zhang'", {WholeKeyHash(of300, "zhang-salt", 100)});
    const std::wstring adminBefore = Text(L"select memo1 as v from tset where keyword='AdminPass'", L"v");
    const std::wstring zhangBefore = Text(L"select s_password as v from toperator where s_name='zhang'", L"v");
    auto changedAt = [](std::wstring p, size_t at) {
        p[at] = p[at] == L'x' ? L'y' : L'x';
        return p;
    };
    struct Case {
        const wchar_t* name;
        std::wstring password;
        bool typed;  // as keys; else put in the box at once
        bool in;
    } cases[] = {
        {L"zhang", of300, true, true},
        {L"zhang", of300.substr(0, 299), true, false},
        {L"zhang", changedAt(of300, 150), true, false},
        {L"zhang", of300 + L"z", false, false},
        {L"admin", of10000, false, true},
        {L"admin", of10000.substr(0, 9999), false, false},
        {L"admin", changedAt(of10000, 5000), false, false},
        {L"admin", of10000 + L"z", false, false},
        {L"admin", of300, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.name)) << ", " << c.password.size()
                                        << " characters" << (c.in ? "" : ", wrong"));
        Module().CurrentUser.clear();
        SysLoginFrm& f = Login();
        f.TavrinCombox1->Text(c.name);
        f.TavrinTBox1->Text(L"");
        if (c.typed) ct::TypeText(f.TavrinTBox1->EditHwnd(), c.password);
        else f.TavrinTBox1->Text(c.password);
        ASSERT_EQ(f.TavrinTBox1->Text(), c.password) << "the box does not hold the password";
        const int before = logins;
        auto seen = RunModal([&] { ct::Click(f.MacButton1->Hwnd(), 10, 10); });
        EXPECT_EQ(logins, before + (c.in ? 1 : 0));
        EXPECT_EQ(Module().CurrentUser, c.in ? std::wstring(c.name) : std::wstring());
        if (c.in) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].text, L"口令不正确");
            EXPECT_EQ(seen[0].icon, 4);
        }
    }
    // Checked, never rewritten.
    EXPECT_EQ(Text(L"select memo1 as v from tset where keyword='AdminPass'", L"v"), adminBefore);
    EXPECT_EQ(Text(L"select s_password as v from toperator where s_name='zhang'", L"v"), zhangBefore);
}

TEST_F(LoginTest, NameAndPasswordAreBoundNotSpliced) {
    // Quotes and SQL in the name are an account name like any other.
    Exec(L"insert into toperator (s_name, s_password) values (?, ?)", {L"o'neil", HashPassword(L"x", 1000)});
    EXPECT_TRUE(Attempt(L"o'neil", L"x").empty());
    EXPECT_EQ(Module().CurrentUser, L"o'neil");
    Module().CurrentUser.clear();
    // No account has that name, so it is told as an unknown one.
    auto seen = Attempt(L"x' or '1'='1", L"x");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"用户名不存在, 请重新输入");
    EXPECT_EQ(Module().CurrentUser, L"");
    EXPECT_EQ(Text(L"select count(*) as n from toperator", L"n"), L"4");
}

TEST_F(LoginTest, ExitHelpAboutAndTheSystemMenu) {
    SysLoginFrm& f = Login();
    ct::Click(f.TavrinButton1->Hwnd(), 10, 10);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].verb, L"Open");
    EXPECT_EQ(launched[0].target, DistFolder() + L"help.chm");
    EXPECT_EQ(launched[0].directory, DistFolder());
    EXPECT_EQ(launched[0].show, SW_SHOWNORMAL);

    // Title-bar button 3 opens the system menu under itself.
    TavrinForm::Hit three{};
    for (const auto& h : f.TavrinForm1->Buttons())
        if (h.kind == TavrinForm::Hit::Tool && h.index == 3) three = h;
    ASSERT_EQ(three.index, 3);
    ct::Click(f.TavrinForm1->Hwnd(), (three.rc.left + three.rc.right) / 2, (three.rc.top + three.rc.bottom) / 2);
    TavrinMenuPopup* sys = f.TavrinMenu1->Menus().Item(L"MenuSys");
    ASSERT_NE(sys, nullptr);
    ASSERT_TRUE(sys->IsOpen());
    RECT pr, fr;
    GetWindowRect(sys->Hwnd(), &pr);
    GetWindowRect(f.Hwnd(), &fr);
    EXPECT_EQ(pr.left - fr.left, three.rc.left);
    EXPECT_EQ(pr.top - fr.top, three.rc.bottom);
    ASSERT_EQ(sys->Items().Count(), 4u);
    EXPECT_EQ(sys->Items()[0].caption, L"关于...");
    EXPECT_EQ(sys->Items()[3].key, L"Close");

    // "About" from the menu shows the about box modally.
    auto seen = RunModal([&] {
        RECT about = sys->ItemRect(0);
        SendMessageW(sys->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, (about.top + about.bottom) / 2));
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].form, L"SysAboutFrm");
    EXPECT_TRUE(f.Loaded());

    // "退出" closes the window; nobody logged in.
    ct::Click(f.MacButton2->Hwnd(), 10, 10);
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(logins, 0);
    Login();
    f.TavrinMenu1->MenuClick(L"MenuSys", L"退出", L"Close");
    EXPECT_FALSE(f.Loaded());
}

TEST_F(LoginTest, SuccessOpensTheSplashAndTheMainWindow) {
    SysLoginFrm& f = Login();
    f.AfterLogin = nullptr;  // the real next step
    f.TavrinCombox1->Text(L"admin");
    ct::TypeText(f.TavrinTBox1->EditHwnd(), L"888888");
    ct::Click(f.MacButton1->Hwnd(), 10, 10);
    EXPECT_FALSE(f.Loaded());
    EXPECT_TRUE(MainWindow().Visible());
    bool splash = false;
    for (Form* w : LoadedForms()) splash = splash || w->Name() == L"SysFlashFrm";
    EXPECT_TRUE(splash);
    EXPECT_EQ(MainWindow().TavrinStatusBar1->GetPanelText(0).Text, L"     admin");
}

}  // namespace
