// The settings window driven like a user over a copy of the shipped database:
// the login switch against the start-up, the paper dictionaries, the clearing
// with its questions (and one made to fail half-way), the administrator
// password against the login window, and backup and restore in a scratch
// folder with the program going on without a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/LoginFrm.h"
#include "app/Startup.h"
#include "app/WorkingFiles.h"
#include "app/settings/DatabaseBackup.h"
#include "app/settings/Setting.h"
#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "core/PageRegistry.h"
#include "core/Password.h"
#include "core/testing/PasswordTesting.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/path/PathFrm.h"
#include "pages/ListPage.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using app::Setting;
using controls::Instance;

// The folder browser hosts the list-view control.
const auto* const g_ole = ::testing::AddGlobalTestEnvironment(new dialogs::testing::OleEnvironment);

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A message box seen: its text and title; answered OK or cancel.
struct Seen {
    std::wstring text, title;
    bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) { *os << "[" << win::ToUtf8(s.title) << "] " << win::ToUtf8(s.text); }

Step Answer(std::vector<Seen>& log, bool ok) {
    return {ok ? "answer OK" : "answer cancel", MsgBoxShown(), [&log, ok] {
                core::MsgBoxFrm& box = core::MsgBoxForm();
                log.push_back({box.MessageText, core::Module().MsgBoxTitle});
                Press(ok ? *box.BtnEnter : *box.BtnCancel);
            }};
}

// A scratch folder, emptied and removed at the end.
class Scratch {
public:
    explicit Scratch(const std::wstring& name) {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        static int n = 0;
        path_ = std::wstring(tmp) + L"tavrin-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++n);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Scratch() {
        WIN32_FIND_DATAW f;
        HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &f);
        if (h != INVALID_HANDLE_VALUE) {
            do DeleteFileW((path_ + L"\\" + f.cFileName).c_str());
            while (FindNextFileW(h, &f));
            FindClose(h);
        }
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << win::ToUtf8(db.error());
        core::SetLauncher([this](const core::LaunchRequest& r) {
            launched.push_back(r);
            return DWORD{0};
        });
        if (!browser) browser = setting().ChooseFolder;
        setting().ChooseFolder = [this](const std::wstring& tip) {
            tips.push_back(tip);
            return chosen;
        };
    }
    void TearDown() override {
        if (setting().Loaded()) setting().Unload();
        if (Instance<app::SysLoginFrm>().Loaded()) Instance<app::SysLoginFrm>().Unload();
        core::SetLauncher(nullptr);
    }
    static Setting& setting() { return Instance<Setting>(); }
    std::wstring Db(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }
    void Exec(const std::wstring& sql, db::Values values = {}) {
        HRESULT hr = db::Execute(db.conn(), sql, values);
        ASSERT_EQ(hr, S_OK) << win::ToUtf8(db::ErrorText(hr));
    }

    // Opens the window and runs `act` inside its loop, then closes it with
    // "退  出"; `more` are the steps that `act` leads to.
    std::vector<std::string> WithWindow(std::function<void()> act, std::vector<Step> more = {}) {
        std::vector<Step> steps{{"act", Shown(setting()), std::move(act)}};
        steps.insert(steps.end(), more.begin(), more.end());
        steps.push_back({"leave", Shown(setting()), [] { Press(*setting().BtnEnter); }});
        return Play([] { setting().ShowModal(); }, std::move(steps));
    }

    bool LogsIn(const std::wstring& name, const std::wstring& password) {
        auto& login = Instance<app::SysLoginFrm>();
        int entered = 0;
        login.AfterLogin = [&] { ++entered; };
        login.Show();
        login.TavrinCombox1->Text(name);
        login.TavrinTBox1->Text(password);
        app::LoginOutcome outcome = app::LoginOutcome::Nothing;
        Play([&] { outcome = login.LogIn(); }, {AnswerMsgBox(nullptr, true)});
        if (login.Loaded()) login.Unload();
        return outcome == app::LoginOutcome::LoggedIn && entered == 1;
    }

    DbCopy db;
    std::vector<core::LaunchRequest> launched;
    std::vector<std::wstring> tips;
    std::wstring chosen = L"-1";
    // The window's own way to a folder: the folder browser.
    static inline std::function<std::wstring(const std::wstring&)> browser;
};

// ------------------------------------------------------------ the window

TEST_F(SettingsTest, OpensWithTheControlsOfItsDesign) {
    std::wstring title, caption;
    long rows = -1;
    bool paperType = false, saveEnabled = true, deleteEnabled = false, anyTicked = true;
    std::vector<std::wstring> boxes;
    auto missed = WithWindow([&] {
        Setting& s = setting();
        title = s.TavrinForm1->Title();
        caption = s.Caption();
        rows = s.TavrinListA1->RowCount();
        paperType = s.OptBookType[0].Value() && !s.OptBookType[1].Value();
        saveEnabled = s.TavrinButton1->Enabled();
        deleteEnabled = s.TavrinButton2->Enabled();
        for (int i = 0; i < 4; ++i) anyTicked = anyTicked && s.chkdata[i].Value() != 0;
        for (auto* b : {s.txtOldPass, s.txtNewPass, s.txtRepeatPass}) boxes.push_back(b->Text());
        EXPECT_EQ(s.chkdata[2].Caption(), L"进出料 ");
        EXPECT_EQ(s.MacButton2->Caption(), L"保  存");
        EXPECT_EQ(s.txtNewPass->textmaskchar, L'*');
        EXPECT_EQ(s.TavrinListA1->Model().ColumnCount(), 2u);
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(title, L"TavrinAccount-设置");
    EXPECT_EQ(caption, L"设置");
    EXPECT_EQ(rows, 8);  // the shipped paper kinds
    EXPECT_TRUE(paperType);
    EXPECT_FALSE(saveEnabled);
    EXPECT_TRUE(deleteEnabled);
    EXPECT_FALSE(anyTicked);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"", L"", L""}));
}

TEST(SettingsForm, RegisteredAsTheMainWindowExpects) {
    app::RegisterSettingsForm();
    const core::FormEntry* e = core::FindForm(L"Setting");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->slot, -1);
    EXPECT_EQ(e->kind, core::FormKind::Settings);
    EXPECT_TRUE(e->adminOnly);  // the main window asks for the administrator while login is on
    EXPECT_EQ(&e->instance(), &Instance<Setting>());
}

// ------------------------------------------------------------ login mode

TEST_F(SettingsTest, LoginModeShownIsWhatTheStartUpDoesAndSavingRoundTrips) {
    struct Case {
        const char* what;
        const wchar_t* stored;   // nullptr: no LogType row
        bool shownSecure;        // what the window shows
        int pick;                // option clicked before 保  存 (-1 none)
        std::wstring after;      // memo1 afterwards ("-" no row)
        std::wstring message;
    } cases[] = {
        {"on, switch off", L"1", true, 1, L"0", L"已保存!"},
        {"off, switch on", L"0", false, 0, L"1", L"已保存!"},
        {"odd value shows on", L"2", true, -1, L"1", L"已保存!"},
        {"blank value shows on", L"", true, -1, L"1", L"已保存!"},
        {"no row: shows on, nothing stored", nullptr, true, 1, L"-", L"保存失败: 数据库中缺少设置项 LogType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(L"delete from tset where keyword='LogType'");
        if (c.stored) Exec(L"insert into tset (keyword, memo1) values ('LogType', ?)", {c.stored});
        bool secure = false, quick = false;
        std::vector<Seen> seen;
        auto missed = WithWindow(
            [&] {
                secure = setting().OptLoginType[0].Value();
                quick = setting().OptLoginType[1].Value();
                if (c.pick >= 0) Press(setting().OptLoginType[c.pick]);
                Press(*setting().MacButton2);
            },
            {Answer(seen, true)});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(secure, c.shownSecure);
        EXPECT_EQ(quick, !c.shownSecure);
        EXPECT_EQ(seen, (std::vector<Seen>{{c.message, L"系统提示"}}));
        EXPECT_EQ(Db(L"select coalesce(max(memo1), '-') from tset where keyword='LogType'"), c.after);
        // The next start-up acts on what is stored.
        core::Module().CurrentUser = L"admin";
        const bool login = app::LoginRequired();
        EXPECT_EQ(login, c.after != L"0");
        EXPECT_EQ(core::Module().CurrentUser, login ? L"admin" : L"Custom");
    }
}

// ------------------------------------------------------------ dictionaries

TEST_F(SettingsTest, DictionaryEdgeCases) {
    Exec(L"update tset set memo1='铜版纸/哑粉纸/' where keyword='PaperType'");
    Exec(L"update tset set memo1='红/黄' where keyword='PaperColor'");
    auto items = [] {
        std::vector<std::wstring> v;
        for (long r = 0; r < setting().TavrinListA1->RowCount(); ++r) v.push_back(setting().TavrinListA1->CellText(r, 1));
        return v;
    };
    std::vector<std::wstring> loaded, colours, afterRemoval, emptyReload;
    bool saveAfterRemoval = true, deleteAfterRemoval = true, saveAfterClick = false;
    auto missed = WithWindow([&] {
        Setting& s = setting();
        loaded = items();
        // Stored with its names: the empty last item goes.
        s.SaveDictionary();
        // A click on a cell offers 保存; the typed item is taken when saving.
        Press(s.OptBookType[1]);
        colours = items();
        ClickCell(*s.TavrinListA1, 1, 1);
        saveAfterClick = s.TavrinButton1->Enabled();
        HWND edit = GetFocus();
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t ch : std::wstring(L"金")) SendMessageW(edit, WM_CHAR, ch, 1);
        Press(*s.TavrinButton1);
        // Removing every row disables both buttons and stores nothing.
        Press(s.OptBookType[0]);
        for (long r = 0; r < s.TavrinListA1->RowCount(); ++r) TickRow(*s.TavrinListA1, r);
        Press(*s.TavrinButton2);
        afterRemoval = items();
        saveAfterRemoval = s.TavrinButton1->Enabled();
        deleteAfterRemoval = s.TavrinButton2->Enabled();
        s.SaveDictionary();
        EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperType'"), L"铜版纸/哑粉纸");
        // One empty row is stored as the empty text, which then loads as no rows.
        Press(*s.TavrinButton3);
        Press(*s.TavrinButton1);
        Press(s.OptBookType[0]);
        emptyReload = items();
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(loaded, (std::vector<std::wstring>{L"铜版纸", L"哑粉纸", L""}));
    EXPECT_EQ(colours, (std::vector<std::wstring>{L"红", L"黄"}));
    EXPECT_TRUE(saveAfterClick);
    EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperColor'"), L"红/金");
    EXPECT_TRUE(afterRemoval.empty());
    EXPECT_FALSE(saveAfterRemoval);
    EXPECT_FALSE(deleteAfterRemoval);
    EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperType'"), L"");
    EXPECT_TRUE(emptyReload.empty());
}

TEST_F(SettingsTest, DictionarySavesIntoTheOptionSelectedWhenSaving) {
    Exec(L"update tset set memo1='A/B' where keyword='PaperType'");
    Exec(L"update tset set memo1='C' where keyword='PaperColor'");
    auto missed = WithWindow([&] {
        Setting& s = setting();
        Press(*s.TavrinButton3);  // a third kind, left empty: no name to store
        TickRow(*s.TavrinListA1, 0);
        Press(*s.TavrinButton2);  // "A" goes
        Press(*s.TavrinButton1);
        Press(s.OptBookType[1]);  // unsaved changes of the list shown before would be dropped
        Press(*s.TavrinButton3);
        Press(*s.TavrinButton1);
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperType'"), L"B");
    EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperColor'"), L"C");
}

TEST_F(SettingsTest, AnEntryWithTheSeparatorIsRefusedAndTheStoredListKept) {
    struct Case {
        std::wstring typed;
        std::wstring message;  // empty: stored
    } cases[] = {
        {L"157g/㎡铜版纸", L"字典未保存: 第 3 行名称含有 \"/\", 而 \"/\" 用于分隔各项."},
        {L"/", L"字典未保存: 第 3 行名称含有 \"/\", 而 \"/\" 用于分隔各项."},
        {L"157g／㎡铜版纸", L""},  // a full-width slash is no separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        Exec(L"update tset set memo1='铜版纸/哑粉纸' where keyword='PaperType'");
        std::vector<Seen> seen;
        std::vector<std::wstring> shown;
        bool saveOffered = false;
        std::vector<Step> more;
        if (!c.message.empty()) more.push_back(Answer(seen, true));
        more.push_back({"look", Shown(setting()), [&] {
                            for (long r = 0; r < setting().TavrinListA1->RowCount(); ++r)
                                shown.push_back(setting().TavrinListA1->CellText(r, 1));
                            saveOffered = setting().TavrinButton1->Enabled();
                        }});
        auto missed = WithWindow(
            [&] {
                Setting& s = setting();
                Press(*s.TavrinButton3);
                ClickCell(*s.TavrinListA1, 2, 1);
                HWND edit = GetFocus();
                SendMessageW(edit, EM_SETSEL, 0, -1);
                for (wchar_t ch : c.typed) SendMessageW(edit, WM_CHAR, ch, 1);
                Press(*s.TavrinButton1);
            },
            more);
        ASSERT_TRUE(missed.empty()) << missed.front();
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"铜版纸", L"哑粉纸", c.typed}));
        if (c.message.empty()) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperType'"), L"铜版纸/哑粉纸/" + c.typed);
        } else {
            EXPECT_EQ(seen, (std::vector<Seen>{{c.message, L"系统提示"}}));
            EXPECT_EQ(Db(L"select memo1 from tset where keyword='PaperType'"), L"铜版纸/哑粉纸");
            EXPECT_TRUE(saveOffered) << "the refused list can be mended and saved";
        }
    }
}

// Names typed with blanks round them, and new rows left blank, in either list: what is
// stored, and shown once saved, is the names alone, without a word.
TEST_F(SettingsTest, APaperNameIsStoredWithoutItsBlanksAndARowLeftBlankIsNoEntry) {
    struct Case {
        int list;                         // 0 纸张类型, 1 纸张颜色
        std::vector<std::wstring> typed;  // into new rows, in turn
        const wchar_t* stored;
    } const cases[] = {
        {0, {L" 铜版纸 ", L""}, L"双胶纸/哑粉纸/铜版纸"},
        {0, {L"", L"\u3000铜版纸\u3000", L"  "}, L"双胶纸/哑粉纸/铜版纸"},
        {1, {L" 金 ", L" \u3000 "}, L"红/黄/金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        Exec(L"update tset set memo1='双胶纸/哑粉纸' where keyword='PaperType'");
        Exec(L"update tset set memo1='红/黄' where keyword='PaperColor'");
        const std::wstring keyword = c.list == 0 ? L"PaperType" : L"PaperColor";
        bool told = true;
        std::vector<std::wstring> shown;
        auto missed = WithWindow(
            [&] {
                Setting& s = setting();
                if (c.list == 1) Press(s.OptBookType[1]);
                for (const std::wstring& typed : c.typed) {
                    Press(*s.TavrinButton3);
                    if (typed.empty()) continue;  // the new row is left as it came
                    ClickCell(*s.TavrinListA1, s.TavrinListA1->RowCount() - 1, 1);
                    HWND edit = GetFocus();
                    SendMessageW(edit, EM_SETSEL, 0, -1);
                    for (wchar_t ch : typed) SendMessageW(edit, WM_CHAR, ch, 1);
                }
                Press(*s.TavrinButton1);
            },
            {{"look", Shown(setting()), [&] {
                  told = core::MsgBoxForm().Loaded();
                  for (long r = 0; r < setting().TavrinListA1->RowCount(); ++r)
                      shown.push_back(setting().TavrinListA1->CellText(r, 1));
              }}});
        EXPECT_TRUE(missed.empty());
        EXPECT_FALSE(told) << "the save showed a message";
        EXPECT_EQ(Db(L"select memo1 from tset where keyword=?", {keyword}), c.stored);
        std::vector<std::wstring> names;
        for (std::wstring_view rest = c.stored;;) {
            const size_t slash = rest.find(L'/');
            names.emplace_back(rest.substr(0, slash));
            if (slash == std::wstring_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        EXPECT_EQ(shown, names);
    }
}

TEST_F(SettingsTest, AMissingDictionaryRowLoadsEmptyAndSavesSilently) {
    Exec(L"delete from tset where keyword='PaperColor'");
    long rows = -1;
    auto missed = WithWindow([&] {
        Setting& s = setting();
        Press(s.OptBookType[1]);
        rows = s.TavrinListA1->RowCount();
        Press(*s.TavrinButton3);
        Press(*s.TavrinButton1);  // no row to store into: nothing changes, no message
    });
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(Db(L"select count(*) from tset where keyword='PaperColor'"), L"0");
}

// ------------------------------------------------------------ clearing

class ClearingTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Seed();
    }
    // Two orders with their rows, two customers with totals, a material and a receipt.
    void Seed() {
        for (const wchar_t* t : {L"tbill", L"tbind", L"tprint", L"tproduct", L"tcut", L"tcustom", L"tstuff", L"tcost"})
            Exec(std::wstring(L"delete from ") + t);
        Exec(L"insert into tbill (s_no, s_corp) values ('1', '甲'), ('2', '乙')");
        for (const wchar_t* t : {L"tbind", L"tprint", L"tproduct", L"tcut"})
            Exec(std::wstring(L"insert into ") + t + L" (s_billno) values ('1')");
        Exec(L"update tAutoId set id=3 where stname='tBill'");
        Exec(L"insert into tcustom (s_name, n_billcount, n_nobillcount, f_sumprice, f_nosumprice) values "
             L"('甲', 1, 1, 100, 50), ('乙', 1, 0, 80, 0)");
        Exec(L"insert into tstuff (s_name, n_stock, f_sumprice, f_price) values ('铜版纸', 10, 25, 2.5)");
        Exec(L"insert into tcost (s_name, n_type, n_count) values ('铜版纸', 1, 10)");
    }
    // Rows of every table the clearing touches, and the figures it zeroes.
    std::map<std::wstring, std::wstring> State() {
        std::map<std::wstring, std::wstring> s;
        for (const wchar_t* t : {L"tbill", L"tbind", L"tprint", L"tproduct", L"tcut", L"tcustom", L"tstuff", L"tcost"})
            s[t] = std::to_wstring(db.Count(t));
        s[L"custom sums"] = Db(L"select coalesce(sum(n_billcount+n_nobillcount+f_sumprice+f_nosumprice), 0) from tcustom");
        s[L"stuff sums"] = Db(L"select coalesce(sum(n_stock+f_sumprice+f_price), 0) from tstuff");
        s[L"counter"] = Db(L"select id from tAutoId where stname='tBill'");
        return s;
    }
    std::vector<Seen> Clear(std::vector<int> ticks, std::vector<bool> answers) {
        std::vector<Seen> seen;
        std::vector<Step> steps;
        for (bool a : answers) steps.push_back(Answer(seen, a));
        auto missed = WithWindow(
            [&] {
                for (int i : ticks) Press(setting().chkdata[i]);
                Press(*setting().MacButton1);
            },
            steps);
        EXPECT_TRUE(missed.empty()) << (missed.empty() ? std::string() : missed.front());
        return seen;
    }
};

const Seen kSure{L"是否确定要清空以上记录？", L"重要确认"};
const Seen kZeroCustomers{L"所有订单记录已删除, 是否将基于所有订单的客户金额数据清零?", L"确认"};
const Seen kZeroStuff{L"所有进出料记录已删除, 是否将基于进出料的库存材料余额清零?", L"确认"};
const Seen kCustomersZeroed{L"已将客户记录的数量金额置0", L"系统提示"};
const Seen kStuffZeroed{L"已将库存材料记录的数量金额置零", L"系统提示"};
const Seen kDone{L"已清理完毕.", L"系统提示"};

TEST_F(ClearingTest, EachCombination) {
    struct Case {
        const char* what;
        std::vector<int> ticks;
        std::vector<bool> answers;
        std::vector<Seen> seen;
        std::map<std::wstring, std::wstring> changed;  // what differs from the starting state
    } cases[] = {
        {"customers only", {3}, {true, true}, {kSure, kDone}, {{L"tcustom", L"0"}, {L"custom sums", L"0"}}},
        {"orders and customers, zeroing OK",
         {0, 3},
         {true, true, true, true},
         {kSure, kZeroCustomers, kCustomersZeroed, kDone},
         {{L"tbill", L"0"}, {L"tbind", L"0"}, {L"tprint", L"0"}, {L"tproduct", L"0"}, {L"tcut", L"0"},
          {L"tcustom", L"0"}, {L"custom sums", L"0"}}},
        {"orders, zeroing cancelled",
         {0},
         {true, false, true},
         {kSure, kZeroCustomers, kDone},
         {{L"tbill", L"0"}, {L"tbind", L"0"}, {L"tprint", L"0"}, {L"tproduct", L"0"}, {L"tcut", L"0"}}},
        {"orders, zeroing OK",
         {0},
         {true, true, true, true},
         {kSure, kZeroCustomers, kCustomersZeroed, kDone},
         {{L"tbill", L"0"}, {L"tbind", L"0"}, {L"tprint", L"0"}, {L"tproduct", L"0"}, {L"tcut", L"0"},
          {L"custom sums", L"0"}}},
        {"stock and movements, zeroing finds no material",
         {1, 2},
         {true, true, true, true},
         {kSure, kZeroStuff, kStuffZeroed, kDone},
         {{L"tstuff", L"0"}, {L"tcost", L"0"}, {L"stuff sums", L"0"}}},
        {"movements, zeroing OK",
         {2},
         {true, true, true, true},
         {kSure, kZeroStuff, kStuffZeroed, kDone},
         {{L"tcost", L"0"}, {L"stuff sums", L"0"}}},
        {"everything, no zeroing",
         {0, 1, 2, 3},
         {true, false, false, true},
         {kSure, kZeroCustomers, kZeroStuff, kDone},
         {{L"tbill", L"0"}, {L"tbind", L"0"}, {L"tprint", L"0"}, {L"tproduct", L"0"}, {L"tcut", L"0"},
          {L"tcustom", L"0"}, {L"custom sums", L"0"}, {L"tstuff", L"0"}, {L"stuff sums", L"0"}, {L"tcost", L"0"}}},
        {"the first question cancelled", {0, 1, 2, 3}, {false}, {kSure}, {}},
        {"nothing ticked", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seed();
        std::map<std::wstring, std::wstring> expected = State();
        for (const auto& [k, v] : c.changed) expected[k] = v;
        EXPECT_EQ(Clear(c.ticks, c.answers), c.seen);
        // The order counter is never touched: the numbering goes on.
        EXPECT_EQ(State(), expected);
    }
}

TEST_F(ClearingTest, AFailureHalfWayLeavesEveryTableAsItWas) {
    // Receipts and issues cannot be deleted: the clearing fails after the orders went.
    Exec(L"create trigger keep_cost before delete on tcost begin select raise(abort, 'tcost is kept'); end");
    const auto before = State();
    const std::vector<Seen> seen = Clear({0, 1, 2, 3}, {true, true, true});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], kSure);
    EXPECT_EQ(seen[1], kZeroCustomers);
    EXPECT_EQ(seen[2].text.rfind(L"清理失败, 所有记录保持不变", 0), 0u) << win::ToUtf8(seen[2].text);
    EXPECT_NE(seen[2].text.find(L"tcost is kept"), std::wstring::npos);
    EXPECT_EQ(State(), before);
    // The connection is out of the failed transaction and takes new work.
    Exec(L"delete from tbind");
    EXPECT_EQ(db.Count(L"tbind"), 0);
}

// ------------------------------------------------------------ administrator password

TEST_F(SettingsTest, AdministratorPasswordChange) {
    struct Case {
        const char* what;
        std::wstring oldPass, newPass, repeat;
        std::wstring message;
        bool changed;
    } cases[] = {
        {"repeat differs in case", L"888888", L"Secret", L"secret", L"新口令两次输入不一致，请重新输入", false},
        {"wrong old", L"888889", L"abc", L"abc", L"旧口令不正确.", false},
        {"old with a blank", L"888888 ", L"abc", L"abc", L"旧口令不正确.", false},
        {"right old", L"888888", L" n3w pass", L" n3w pass", L"口令已成功修改.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring before = Db(L"select memo1 from tset where keyword='AdminPass'");
        std::vector<Seen> seen;
        std::vector<std::wstring> boxes;
        auto missed = WithWindow(
            [&] {
                Type(*setting().txtOldPass, c.oldPass);
                Type(*setting().txtNewPass, c.newPass);
                Type(*setting().txtRepeatPass, c.repeat);
                Press(*setting().SavePass);
            },
            {Answer(seen, true), {"read the boxes", Shown(setting()), [&] {
                                      for (auto* b : {setting().txtOldPass, setting().txtNewPass, setting().txtRepeatPass})
                                          boxes.push_back(b->Text());
                                  }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(seen, (std::vector<Seen>{{c.message, L"系统提示"}}));
        const std::wstring after = Db(L"select memo1 from tset where keyword='AdminPass'");
        if (c.changed) {
            EXPECT_TRUE(core::IsPasswordHash(after));
            EXPECT_EQ(boxes, (std::vector<std::wstring>{L"", L"", L""}));
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(boxes, (std::vector<std::wstring>{c.oldPass, c.newPass, c.repeat}));
        }
    }
    // The next login of the administrator needs the new password, exactly as typed.
    EXPECT_FALSE(LogsIn(L"admin", L"888888"));
    EXPECT_FALSE(LogsIn(L"admin", L"n3w pass"));
    EXPECT_TRUE(LogsIn(L"admin", L" n3w pass"));
}

TEST_F(SettingsTest, AnEmptyBlankOrOverlongNewAdministratorPasswordIsRefused) {
    const std::wstring tooLong(core::kMaxPasswordLength + 1, L'a');
    struct Case {
        std::wstring oldPass, newPass;
        std::wstring message;
    } cases[] = {
        {L"888888", L"", L"新口令不能为空或只有空格，请重新输入"},
        {L"888888", L" ", L"新口令不能为空或只有空格，请重新输入"},
        {L"888888", L"\u3000  ", L"新口令不能为空或只有空格，请重新输入"},
        {L"888888", tooLong, core::PasswordTooLongText()},
    };
    const std::wstring before = Db(L"select memo1 from tset where keyword='AdminPass'");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.newPass.substr(0, 8)) << ", " << c.newPass.size()
                                        << " characters");
        std::vector<Seen> seen;
        auto missed = WithWindow(
            [&] {
                Type(*setting().txtOldPass, c.oldPass);
                Type(*setting().txtNewPass, c.newPass);
                Type(*setting().txtRepeatPass, c.newPass);
                Press(*setting().SavePass);
            },
            {Answer(seen, true)});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(seen, (std::vector<Seen>{{c.message, L"系统提示"}}));
        EXPECT_EQ(Db(L"select memo1 from tset where keyword='AdminPass'"), before);
    }
    // The old password still lets the administrator in, and nothing else does.
    EXPECT_FALSE(LogsIn(L"admin", L""));
    EXPECT_FALSE(LogsIn(L"admin", L" "));
    EXPECT_TRUE(LogsIn(L"admin", L"888888"));
}

TEST_F(SettingsTest, AnOldPasswordOfAnyLengthIsCheckedAndCanBeChanged) {
    // Passwords set before new ones were limited, stored as the program made
    // their hashes then.
    auto longPassword = [](size_t n) {
        std::wstring p;
        while (p.size() < n) p += L"旧口令Old-pass 9";
        p.resize(n);
        return p;
    };
    for (const size_t length : {size_t{300}, size_t{10000}}) {
        SCOPED_TRACE(testing::Message() << length << " characters");
        const std::wstring old = longPassword(length);
        std::wstring wrong = old;
        wrong[length / 2] = L'x';
        Exec(L"update tset set memo1=? where keyword='AdminPass'", {core::test::WholeKeyHash(old, "old-salt", 100)});
        const std::wstring stored = Db(L"select memo1 from tset where keyword='AdminPass'");
        ASSERT_TRUE(LogsIn(L"admin", old));
        struct Case {
            std::wstring oldPass;
            std::wstring message;
        } cases[] = {
            {wrong, L"旧口令不正确."},
            {old.substr(0, length - 1), L"旧口令不正确."},
            {old, L"口令已成功修改."},
        };
        for (const auto& c : cases) {
            std::vector<Seen> seen;
            std::wstring held;
            auto missed = WithWindow(
                [&] {
                    // A short one typed, a very long one pasted in at once.
                    if (length <= 300) Type(*setting().txtOldPass, c.oldPass);
                    else setting().txtOldPass->Text(c.oldPass);
                    held = setting().txtOldPass->Text();
                    Type(*setting().txtNewPass, L"新口令 7");
                    Type(*setting().txtRepeatPass, L"新口令 7");
                    Press(*setting().SavePass);
                },
                {Answer(seen, true)});
            ASSERT_TRUE(missed.empty());
            EXPECT_EQ(held, c.oldPass) << "the box does not hold the old password";
            EXPECT_EQ(seen, (std::vector<Seen>{{c.message, L"系统提示"}}));
        }
        EXPECT_NE(Db(L"select memo1 from tset where keyword='AdminPass'"), stored);
        EXPECT_FALSE(LogsIn(L"admin", old));
        EXPECT_TRUE(LogsIn(L"admin", L"新口令 7"));
    }
}

TEST_F(SettingsTest, AMissingAdministratorRowIsAnUnexpectedError) {
    Exec(L"delete from tset where keyword='AdminPass'");
    std::vector<Seen> seen;
    auto missed = WithWindow(
        [&] {
            Type(*setting().txtOldPass, L"888888");
            Press(*setting().SavePass);
        },
        {Answer(seen, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(seen, (std::vector<Seen>{{L"意外错误.", L"系统提示"}}));
    EXPECT_EQ(Db(L"select count(*) from tset where keyword='AdminPass'"), L"0");
}

// ------------------------------------------------------------ backup and restore

// A list page of the customers, as a register would make one: a restore has
// to bring it to the restored rows.
pages::ListPageDef ProbeCustomers() {
    pages::ListPageDef s;
    s.formName = L"ProbeCustomers";
    s.slot = core::SlotCustomList;
    s.table = L"tcustom";
    s.columnCount = 3;
    s.captions = L"ID,单位名称,id";
    s.widths = L"30,120,0";
    s.aligns = L"2,0,0";
    s.cells = {{L"s_name"}, {L"id1"}};
    s.idColumn = 2;
    s.tools = pages::FrameToolbar(L"单位:");
    return s;
}
class ProbePage : public pages::ListPage {
public:
    ProbePage() : ListPage(ProbeCustomers()) {}
};

class BackupTest : public SettingsTest {
protected:
    void TearDown() override {
        for (const std::wstring& copy : SafetyCopies()) DeleteFileW(copy.c_str());
        SettingsTest::TearDown();
    }
    std::wstring current() { return db::FileName(db.conn()); }
    std::wstring key() { return core::kDefaultDatabaseKey; }
    // The safety copies beside the database, oldest name first.
    std::vector<std::wstring> SafetyCopies() {
        const std::wstring file = current();
        const std::wstring dir = file.substr(0, file.find_last_of(L'\\') + 1);
        std::vector<std::wstring> found;
        WIN32_FIND_DATAW f;
        HANDLE h = FindFirstFileW((file + L".before-restore*").c_str(), &f);
        if (h == INVALID_HANDLE_VALUE) return found;
        do found.push_back(dir + f.cFileName);
        while (FindNextFileW(h, &f));
        FindClose(h);
        std::sort(found.begin(), found.end());
        return found;
    }
    Scratch folder{L"backup"};
};

TEST_F(BackupTest, BackupThenRestoreRoundTripWithoutARestart) {
    db.AddCustomer(L"备份前的客户", L"张三", L"010-1");
    auto& page = Instance<ProbePage>();
    PageHost host;
    host.Embed(page);
    ASSERT_EQ(page.TavrinListA1->RowCount(), 1);

    // Backup: the success question names the file; OK opens the folder.
    chosen = folder.path();
    std::vector<Seen> seen;
    auto missed = WithWindow([&] { Press(*setting().MacButton3); }, {Answer(seen, true)});
    ASSERT_TRUE(missed.empty());
    const std::wstring backup = folder.file(L"print.sh");
    EXPECT_EQ(seen, (std::vector<Seen>{{L"已成功导出到:" + backup + L"\r\n是否打开目标文件夹？", L"系统提示"}}));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].target, folder.path());
    EXPECT_EQ(tips, std::vector<std::wstring>{L""});
    EXPECT_EQ(app::CheckDatabaseFile(backup, key()), L"");
    EXPECT_NE(FileBytes(backup).substr(0, 15), "SQLite format 3");  // encrypted like the original

    // Work goes on after the backup.
    db.AddCustomer(L"备份后的客户", L"李四", L"010-2");
    Exec(L"update tset set memo1='0' where keyword='LogType'");
    page.LoadAllRecords();
    ASSERT_EQ(page.TavrinListA1->RowCount(), 2);

    seen.clear();
    tips.clear();
    missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true), Answer(seen, true)});
    ASSERT_TRUE(missed.empty());
    // The database as it was before the restore is kept beside it, and the message says where.
    const std::vector<std::wstring> copies = SafetyCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(seen, (std::vector<Seen>{{L"导入覆盖原有文件, 是否继续？", L"系统提示"},
                                       {L"已成功导入.\r\n原有数据的安全副本: " + copies[0], L"系统提示"}}));
    EXPECT_EQ(tips, std::vector<std::wstring>{L"请选择需导入的备份数据文件 *.sh"});

    // The same connection works on the restored data; the open page shows it.
    EXPECT_EQ(Db(L"select group_concat(s_name) from tcustom"), L"备份前的客户");
    EXPECT_EQ(page.TavrinListA1->RowCount(), 1);
    EXPECT_EQ(page.TavrinListA1->CellText(0, 1), L"备份前的客户");
    EXPECT_EQ(Db(L"select memo1 from tset where keyword='LogType'"), L"1");
    Exec(L"insert into tcustom (s_name) values ('恢复后的客户')");
    EXPECT_EQ(db.Count(L"tcustom"), 2);
    EXPECT_EQ(app::CheckDatabaseFile(copies[0], key()), L"");
    page.Unload();
    host.Unload();
}

TEST_F(BackupTest, CancellingTheBrowserEndsBothWithoutAMessage) {
    for (const std::wstring& answer : {std::wstring(L"-1"), std::wstring()}) {
        chosen = answer;
        std::vector<Seen> seen;
        auto missed = WithWindow([&] { Press(*setting().MacButton3); });
        ASSERT_TRUE(missed.empty());
        missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true)});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(seen, (std::vector<Seen>{{L"导入覆盖原有文件, 是否继续？", L"系统提示"}}));
        EXPECT_TRUE(launched.empty());
    }
    // No to the restore's question: the browser is not even shown.
    tips.clear();
    auto missed = WithWindow([&] { Press(*setting().MacButton4); }, {AnswerMsgBox(nullptr, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(tips.empty());
}

TEST_F(BackupTest, TheFolderBrowserGivesTheFolders) {
    setting().ChooseFolder = browser;
    auto& path = Instance<dialogs::PathFrm>();
    // A folder the browser's tree reaches from the computer's drives.
    const std::wstring target = L"C:\\tavrin-settings-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    auto choose = [&](const std::wstring& folder) {
        path.RelocateTo(folder);
        controls::TavrinTree& tree = *path.PathTree;
        long node = -1;
        for (long n = 1; n < 20000 && node < 0; ++n)
            if (tree.Model().Exists(n) && lstrcmpiW(tree.GetNodePath(n).c_str(), folder.c_str()) == 0) node = n;
        ASSERT_GT(node, 0) << "the tree does not reach the folder";
        const RECT r = tree.NodeRect(node);
        dialogs::testing::ClickAt(tree.Hwnd(), {r.right - 30, (r.top + r.bottom) / 2});
        Press(*path.BtnEnter);
    };
    std::wstring backupTip, restoreTip;
    std::vector<Seen> seen;
    auto missed = WithWindow([&] { Press(*setting().MacButton3); },
                             {{"choose the folder", Shown(path), [&] {
                                   backupTip = path.CapTip->Caption();
                                   choose(target);
                               }},
                              Answer(seen, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(backupTip, L"提示：");
    EXPECT_EQ(seen, (std::vector<Seen>{{L"已成功导出到:" + target + L"\\print.sh\r\n是否打开目标文件夹？", L"系统提示"}}));
    EXPECT_EQ(app::CheckDatabaseFile(target + L"\\print.sh", key()), L"");
    EXPECT_TRUE(launched.empty());

    // The restore's tip; leaving the browser ends it without a word.
    seen.clear();
    missed = WithWindow([&] { Press(*setting().MacButton4); },
                        {Answer(seen, true), {"look and leave", Shown(path), [&] {
                                                  restoreTip = path.CapTip->Caption();
                                                  Press(*path.BtnCancel);
                                              }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(restoreTip, L"请选择需导入的备份数据文件 *.sh");
    EXPECT_EQ(seen, (std::vector<Seen>{{L"导入覆盖原有文件, 是否继续？", L"系统提示"}}));
    DeleteFileW((target + L"\\print.sh").c_str());
    RemoveDirectoryW(target.c_str());
}

TEST_F(BackupTest, ABackupReplacesAnOlderOneOnlyWithAProvenCopy) {
    // An older backup in the folder is replaced by the current data.
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    db.AddCustomer(L"新客户", L"王五", L"1");
    app::BackupResult r = app::BackupDatabase(db.conn(), folder.path() + L"\\", key());
    ASSERT_TRUE(r.ok) << win::ToUtf8(r.error);
    EXPECT_EQ(r.path, folder.file(L"print.sh"));
    {
        db::Ptr<IDataConnection> other = db::NewConnection(core::Builder().Get());
        ASSERT_TRUE(db::OpenDatabase(other.Get(), r.path, key(), false));
        auto rs = db::NewRecordset(core::Builder().Get());
        db::Open(rs.Get(), L"select count(*) from tcustom", other.Get(), {}, true);
        EXPECT_EQ(db::GetText(rs.Get(), 0L), L"1");
    }
    // Nothing but print.sh is left in the folder.
    WIN32_FIND_DATAW f;
    int files = 0;
    HANDLE h = FindFirstFileW(folder.file(L"*").c_str(), &f);
    do files += (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    while (FindNextFileW(h, &f));
    FindClose(h);
    EXPECT_EQ(files, 1);

    // The database's own folder is refused: the live file is never a target.
    {
        Scratch own(L"own");
        ASSERT_TRUE(CopyFileW(current().c_str(), own.file(L"print.sh").c_str(), FALSE));
        db::Ptr<IDataConnection> live = db::NewConnection(core::Builder().Get());
        ASSERT_TRUE(db::OpenDatabase(live.Get(), own.file(L"print.sh"), key()));
        const std::string bytes = FileBytes(own.file(L"print.sh"));
        app::BackupResult refused = app::BackupDatabase(live.Get(), own.path() + L"\\.", key());
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find(L"数据库文件所在的文件夹"), std::wstring::npos) << win::ToUtf8(refused.error);
        EXPECT_EQ(FileBytes(own.file(L"print.sh")), bytes);
    }
    std::vector<Seen> seen;
    // A folder that does not exist fails with the message, not with a success.
    chosen = folder.file(L"missing");
    auto missed = WithWindow([&] { Press(*setting().MacButton3); }, {Answer(seen, true)});
    ASSERT_TRUE(missed.empty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.rfind(L"导出不成功.", 0), 0u);
    EXPECT_TRUE(launched.empty());
}

// A database file made with `key` holding the tables named.
void MakeDatabase(const std::wstring& path, const std::wstring& key, const std::vector<std::wstring>& tables) {
    db::Ptr<IDataConnection> c = db::NewConnection(core::Builder().Get());
    db::detail::Bstr p(path), k(key);
    VARIANT_BOOL created = VARIANT_FALSE;
    ASSERT_EQ(c->CreateDatabase(p.get(), k.get(), &created), S_OK);
    ASSERT_TRUE(created) << win::ToUtf8(db::LastError(c.Get()));
    for (const auto& t : tables) ASSERT_EQ(db::Execute(c.Get(), L"create table " + t + L" (id1 integer primary key, s_name text)"), S_OK);
}

// A copy of the open database at `path`, then `sql` run on it.
void CopyAltered(IDataConnection* from, const std::wstring& path, const std::wstring& key, const std::wstring& sql) {
    ASSERT_TRUE(db::BackupTo(from, path));
    db::Ptr<IDataConnection> c = db::NewConnection(core::Builder().Get());
    ASSERT_TRUE(db::OpenDatabase(c.Get(), path, key));
    HRESULT hr = db::Execute(c.Get(), sql);
    ASSERT_EQ(hr, S_OK) << win::ToUtf8(db::ErrorText(hr));
}

TEST_F(BackupTest, RestoreRefusesUnfitFilesAndLeavesTheDatabaseByteForByte) {
    const std::vector<std::wstring> all = {L"tbill",   L"tcut",   L"tprint", L"tbind",     L"tproduct", L"tAutoId",
                                           L"tcustom", L"tstuff", L"tcost",  L"toperator", L"tset"};
    std::vector<std::wstring> some(all.begin(), all.begin() + 5);
    struct Case {
        const char* what;
        std::function<void(const std::wstring& file)> make;
        std::wstring says;
    } cases[] = {
        {"damaged", [](const std::wstring& f) { WriteBytes(f, std::string(8192, 'x')); },
         L"密钥打开, 或文件已损坏"},
        {"another key", [&](const std::wstring& f) { MakeDatabase(f, L"11112222", all); }, L"密钥打开, 或文件已损坏"},
        {"without the tables", [&](const std::wstring& f) { MakeDatabase(f, key(), some); }, L"缺少数据表 tAutoId"},
        {"a column dropped",
         [&](const std::wstring& f) { CopyAltered(db.conn(), f, key(), L"alter table tcost drop column n_count"); },
         L"数据文件的数据表 tcost 缺少字段 n_count"},
        {"a column renamed",
         [&](const std::wstring& f) { CopyAltered(db.conn(), f, key(), L"alter table tset rename column memo1 to memo2"); },
         L"数据文件的数据表 tset 缺少字段 memo1"},
        {"every table with two columns", [&](const std::wstring& f) { MakeDatabase(f, key(), all); },
         L"数据文件的数据表 tbill 缺少字段 s_no"},
        // Without these rows the administrator could never log in again to undo the restore.
        {"no AdminPass row",
         [&](const std::wstring& f) { CopyAltered(db.conn(), f, key(), L"delete from tset where keyword='AdminPass'"); },
         L"数据文件的数据表 tset 缺少设置项 AdminPass"},
        {"no LogType row",
         [&](const std::wstring& f) { CopyAltered(db.conn(), f, key(), L"delete from tset where keyword='LogType'"); },
         L"数据文件的数据表 tset 缺少设置项 LogType"},
        {"no print.sh", [](const std::wstring&) {}, L"所选文件夹中未找到需导入的数据文件 print.sh."},
    };
    db.AddCustomer(L"留着的客户", L"赵六", L"1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch source(L"restore");
        c.make(source.file(L"print.sh"));
        const std::string before = FileBytes(current());
        ASSERT_FALSE(before.empty());
        chosen = source.path();
        std::vector<Seen> seen;
        auto missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true), Answer(seen, true)});
        ASSERT_TRUE(missed.empty());
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[1].text.find(c.says), std::wstring::npos) << win::ToUtf8(seen[1].text);
        EXPECT_EQ(FileBytes(current()), before);
        EXPECT_TRUE(SafetyCopies().empty());
        EXPECT_EQ(Db(L"select group_concat(s_name) from tcustom"), L"留着的客户");
    }
}

TEST_F(BackupTest, PasswordsKeptInTheClearAreInstalledHashedAndStillLetTheirUsersIn) {
    Exec(L"insert into toperator (s_name, s_password) values ('zhang', ?)", {core::HashPassword(L"pw1", 1000)});
    Exec(L"insert into toperator (s_name, s_password) values ('wang', 'old9')");
    Exec(L"update tset set memo1='123456' where keyword='AdminPass'");
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    Exec(L"delete from toperator");
    Exec(L"update tset set memo1=? where keyword='AdminPass'", {core::HashPassword(L"888888", 1000)});

    app::RestoreResult r = app::RestoreDatabase(db.conn(), folder.path(), key());
    ASSERT_EQ(r.status, app::RestoreStatus::Restored) << win::ToUtf8(r.error);
    for (const wchar_t* sql : {L"select s_password from toperator where s_name='zhang'",
                               L"select s_password from toperator where s_name='wang'",
                               L"select memo1 from tset where keyword='AdminPass'"}) {
        const std::wstring stored = Db(sql);
        EXPECT_TRUE(core::IsPasswordHash(stored)) << win::ToUtf8(sql) << ": " << win::ToUtf8(stored);
    }
    EXPECT_TRUE(LogsIn(L"wang", L"old9"));
    EXPECT_TRUE(LogsIn(L"zhang", L"pw1"));
    EXPECT_TRUE(LogsIn(L"admin", L"123456"));
    EXPECT_FALSE(LogsIn(L"admin", L"888888"));
}

// Every page of an encrypted database file as the engine reads it with the
// key, free pages and the unused room of pages included: its file layer
// decrypts each whole page it is asked for, whatever the page holds.
std::string DecryptedPages(const std::wstring& file, const std::wstring& key) {
    // The engine the data library loads, reached directly for its file layer.
    HMODULE engine = LoadLibraryW((DistDir() + L"dll\\sqlite35_engine.dll").c_str());
    if (!engine) {
        ADD_FAILURE() << "the engine did not load";
        return {};
    }
    auto fn = [engine](const char* name) { return reinterpret_cast<void*>(GetProcAddress(engine, name)); };
    auto openDb = reinterpret_cast<decltype(&sqlite3_open_v2)>(fn("sqlite3_open_v2"));
    auto setKey = reinterpret_cast<decltype(&sqlite3_key_v2)>(fn("sqlite3_key_v2"));
    auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(fn("sqlite3_exec"));
    auto control = reinterpret_cast<decltype(&sqlite3_file_control)>(fn("sqlite3_file_control"));
    auto message = reinterpret_cast<decltype(&sqlite3_errmsg)>(fn("sqlite3_errmsg"));
    auto closeDb = reinterpret_cast<decltype(&sqlite3_close_v2)>(fn("sqlite3_close_v2"));
    std::string pages;
    sqlite3* db = nullptr;
    sqlite3_file* f = nullptr;
    const std::string k = win::ToUtf8(key);
    if (!openDb || !setKey || !exec || !control || !message || !closeDb) {
        ADD_FAILURE() << "the engine lacks an entry point";
    } else if (openDb(win::ToUtf8(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
               setKey(db, "main", k.data(), static_cast<int>(k.size())) != SQLITE_OK ||
               exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK ||
               control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f) {
        ADD_FAILURE() << "cannot open " << win::ToUtf8(file) << ": " << (db ? message(db) : "");
    } else {
        // The page size from the header, then the file a page at a time.
        unsigned char header[100] = {};
        sqlite3_int64 size = 0;
        if (f->pMethods->xRead(f, header, sizeof header, 0) == SQLITE_OK &&
            f->pMethods->xFileSize(f, &size) == SQLITE_OK) {
            const int pageSize = header[16] * 256 + header[17] == 1 ? 65536 : header[16] * 256 + header[17];
            std::string page(pageSize, '\0');
            for (sqlite3_int64 at = 0; at + pageSize <= size; at += pageSize) {
                if (f->pMethods->xRead(f, page.data(), pageSize, at) != SQLITE_OK) {
                    ADD_FAILURE() << "page at " << at << " of " << win::ToUtf8(file) << " did not read";
                    pages.clear();
                    break;
                }
                pages += page;
            }
        } else {
            ADD_FAILURE() << "cannot read the header of " << win::ToUtf8(file);
        }
    }
    if (db) closeDb(db);
    FreeLibrary(engine);
    return pages;
}

TEST_F(BackupTest, ARestoredFileKeepsNoEarlierClearPasswordInAnyPage) {
    // The offered file: accounts with clear passwords added and deleted
    // without secure delete, as an older program left them, beside an account
    // and an administrator password still kept in the clear.
    Scratch offered(L"offered");
    const std::wstring file = offered.file(L"print.sh");
    ASSERT_TRUE(db::BackupTo(db.conn(), file));
    std::vector<std::string> planted;
    {
        db::Ptr<IDataConnection> c = db::NewConnection(core::Builder().Get());
        ASSERT_TRUE(db::OpenDatabase(c.Get(), file, key()));
        auto exec = [&](const std::wstring& sql, db::Values values = {}) {
            HRESULT hr = db::Execute(c.Get(), sql, values);
            ASSERT_EQ(hr, S_OK) << win::ToUtf8(sql) << ": " << win::ToUtf8(db::ErrorText(hr));
        };
        exec(L"pragma secure_delete=off");
        for (int i = 0; i < 200; ++i) {
            const std::wstring password = L"gone-pw-" + std::to_wstring(1000 + i) + L"-kq";
            exec(L"insert into toperator (s_name, s_password) values (?, ?)",
                 {L"gone" + std::to_wstring(i), password});
            planted.push_back(win::ToUtf8(password));
        }
        exec(L"insert into toperator (s_name, s_password) values ('wang', 'live-pw-7391-kq')");
        exec(L"update tset set memo1='admin-pw-5528-kq' where keyword='AdminPass'");
        exec(L"delete from toperator where s_name like 'gone%'");
        planted.push_back("live-pw-7391-kq");
        planted.push_back("admin-pw-5528-kq");
    }
    auto found = [&](const std::string& pages) {
        std::vector<std::string> seen;
        for (const std::string& p : planted)
            if (pages.find(p) != std::string::npos) seen.push_back(p);
        return seen;
    };
    // The search finds them in the offered file: the two still in use, and
    // deleted ones in pages the deletes freed or rearranged.
    const std::string before = DecryptedPages(file, key());
    ASSERT_FALSE(before.empty()) << "the offered file's pages could not be read";
    const std::vector<std::string> inOffered = found(before);
    auto has = [&](const std::string& p) {
        return std::find(inOffered.begin(), inOffered.end(), p) != inOffered.end();
    };
    EXPECT_TRUE(has("live-pw-7391-kq"));
    EXPECT_TRUE(has("admin-pw-5528-kq"));
    const auto deleted = std::count_if(inOffered.begin(), inOffered.end(),
                                       [](const std::string& p) { return p.rfind("gone-pw-", 0) == 0; });
    EXPECT_GT(deleted, 0) << "no deleted password is left in the offered file";
    std::cout << "the offered file keeps " << deleted << " of 200 deleted clear passwords\n";
    // On disk the pages are encrypted: only the engine with the key reads them.
    EXPECT_EQ(FileBytes(file).find("gone-pw-"), std::string::npos);

    chosen = offered.path();
    std::vector<Seen> seen;
    auto missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true), Answer(seen, true)});
    ASSERT_TRUE(missed.empty());
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[1].text.rfind(L"已成功导入.", 0), 0u) << win::ToUtf8(seen[1].text);

    // No page of the installed file holds any of them.
    const std::string after = DecryptedPages(current(), key());
    ASSERT_FALSE(after.empty()) << "the installed file's pages could not be read";
    EXPECT_EQ(found(after), std::vector<std::string>{});
    EXPECT_EQ(Db(L"select count(*) from toperator where s_name like 'gone%'"), L"0");
    EXPECT_TRUE(LogsIn(L"wang", L"live-pw-7391-kq"));
    EXPECT_TRUE(LogsIn(L"admin", L"admin-pw-5528-kq"));
}

TEST_F(BackupTest, AFailedRestoreKeepsTheSafetyCopyOfAnEarlierOne) {
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    db.AddCustomer(L"第一次导入前的客户", L"孙八", L"1");
    chosen = folder.path();
    std::vector<Seen> seen;
    auto missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true), Answer(seen, true)});
    ASSERT_TRUE(missed.empty());
    const std::vector<std::wstring> first = SafetyCopies();
    ASSERT_EQ(first.size(), 1u);

    // The second restore cannot swap: another program holds the file open.
    db.AddCustomer(L"第二次导入前的客户", L"周九", L"2");
    const std::string before = FileBytes(current());
    HANDLE holder = CreateFileW(current().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    seen.clear();
    missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true), Answer(seen, true)});
    CloseHandle(holder);
    ASSERT_TRUE(missed.empty());
    ASSERT_EQ(seen.size(), 2u);
    // It failed before the database file changed: nothing was put back, and the user is told so.
    EXPECT_EQ(seen[1].text.rfind(L"导入不成功, 原有数据未改变. ", 0), 0u) << win::ToUtf8(seen[1].text);
    EXPECT_EQ(seen[1].text.find(L"已恢复原有数据"), std::wstring::npos) << win::ToUtf8(seen[1].text);
    EXPECT_EQ(FileBytes(current()), before);
    EXPECT_EQ(Db(L"select count(*) from tcustom where s_name='第二次导入前的客户'"), L"1");

    // Both safety copies are there: the first as it was, the second named in the message.
    const std::vector<std::wstring> now = SafetyCopies();
    ASSERT_EQ(now.size(), 2u);
    ASSERT_NE(std::find(now.begin(), now.end(), first[0]), now.end());
    EXPECT_EQ(app::CheckDatabaseFile(first[0], key()), L"");
    {
        db::Ptr<IDataConnection> old = db::NewConnection(core::Builder().Get());
        ASSERT_TRUE(db::OpenDatabase(old.Get(), first[0], key(), false));
        auto rs = db::NewRecordset(core::Builder().Get());
        db::Open(rs.Get(), L"select group_concat(s_name) from tcustom", old.Get(), {}, true);
        EXPECT_EQ(db::GetText(rs.Get(), 0L), L"第一次导入前的客户");
    }
    const std::wstring second = now[0] == first[0] ? now[1] : now[0];
    EXPECT_NE(seen[1].text.find(L"原有数据的安全副本: " + second), std::wstring::npos) << win::ToUtf8(seen[1].text);
    EXPECT_EQ(FileBytes(second), before);
}

TEST_F(BackupTest, ASwapThatCannotHappenLeavesEverythingAsItWas) {
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    db.AddCustomer(L"当前的客户", L"钱七", L"1");
    const std::string before = FileBytes(current());
    // Another program holds the database file open without letting it be replaced.
    HANDLE holder = CreateFileW(current().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    app::RestoreResult r = app::RestoreDatabase(db.conn(), folder.path(), key());
    CloseHandle(holder);
    EXPECT_EQ(r.status, app::RestoreStatus::Unchanged);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(FileBytes(current()), before);
    EXPECT_EQ(Db(L"select group_concat(s_name) from tcustom"), L"当前的客户");
    // The copy made before the swap stays, whole.
    EXPECT_EQ(SafetyCopies(), std::vector<std::wstring>{r.safetyCopy});
    EXPECT_EQ(FileBytes(r.safetyCopy), before);
}

// Links a neighbour made on the Linux side, named as a killed restore's
// leftovers, lead to files outside the database's folder: a restore removes
// none of those files, and the leftover beside them.
TEST_F(BackupTest, ARestoreRemovesNoFileThroughALink) {
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    const std::wstring database = current();
    Scratch outside(L"outside");
    const std::wstring names[] = {L".restore-999-0", L".restore-991-0-journal", L".restore-985-0-wal"};
    auto content = [](const std::wstring& name) { return "outside the database's folder: " + win::ToUtf8(name); };
    for (const std::wstring& name : names) {
        WriteBytes(outside.file(L"kept" + name), content(name));
        ASSERT_TRUE(LinkFromLinux(database + name, outside.file(L"kept" + name))) << win::ToUtf8(name);
    }
    const std::wstring leftover = database + L".restore-4294967292-0";
    WriteBytes(leftover, "left by a killed restore");

    const app::RestoreResult r = app::RestoreDatabase(db.conn(), folder.path(), key());
    EXPECT_EQ(r.status, app::RestoreStatus::Restored) << win::ToUtf8(r.error);
    for (const std::wstring& name : names) {
        EXPECT_EQ(FileBytes(outside.file(L"kept" + name)), content(name)) << win::ToUtf8(name);
        EXPECT_TRUE(Exists(database + name)) << "the link is left: " << win::ToUtf8(name);
        EXPECT_TRUE(UnlinkFromLinux(database + name)) << win::ToUtf8(name);
    }
    EXPECT_FALSE(Exists(leftover));
}

// Runs `script` with the Linux shell, as a neighbour works on the files from that side,
// and waits until it has run to its end (bounded only against a hang: the shell starts
// late on a machine whose every core is taken).
bool RunFromLinux(const std::string& script) {
    Scratch place(L"linux");
    const std::wstring file = place.file(L"script.sh"), done = place.file(L"done");
    WriteBytes(file, script + "\ntouch '" + win::UnixFileName(done) + "'\n");
    RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(file) + "\"");
    for (const ULONGLONG until = GetTickCount64() + 120000; GetTickCount64() <= until; Sleep(25)) {
        if (Exists(done)) return true;
    }
    return false;
}

// The date and time `seconds` from now as a safety copy's name gives them.
std::wstring StampIn(int seconds) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    ULARGE_INTEGER u{{f.dwLowDateTime, f.dwHighDateTime}};
    u.QuadPart += static_cast<long long>(seconds) * 10000000;
    f = {u.LowPart, u.HighPart};
    FileTimeToSystemTime(&f, &t);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return stamp;
}

// Links that lead nowhere, made on the Linux side at every name a safety copy made within
// the next minute would take first: the restore's safety copy takes a name at which
// nothing stands, and every link is left as it was.
TEST_F(BackupTest, ASafetyCopyTakesNoNameWhereALinkThatLeadsNowhereStands) {
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    const std::wstring database = current();
    Scratch nowhere(L"nowhere");
    const std::string target = win::UnixFileName(nowhere.file(L"gone"));
    ASSERT_FALSE(target.empty());
    std::vector<std::wstring> planted;
    std::string make, remove;
    for (int s = -1; s <= 60; ++s) {
        planted.push_back(database + L".before-restore-" + StampIn(s));
        const std::string link = win::UnixFileName(planted.back());
        ASSERT_FALSE(link.empty());
        make += "ln -s '" + target + "' '" + link + "'\n";
        remove += "rm -f '" + link + "'\n";
    }
    ASSERT_TRUE(RunFromLinux(make));

    const app::RestoreResult r = app::RestoreDatabase(db.conn(), folder.path(), key());
    ASSERT_EQ(r.status, app::RestoreStatus::Restored) << win::ToUtf8(r.error);
    EXPECT_EQ(std::find(planted.begin(), planted.end(), r.safetyCopy), planted.end())
        << "the safety copy took a link's name: " << win::ToUtf8(r.safetyCopy);
    EXPECT_EQ(app::CheckDatabaseFile(r.safetyCopy, key()), L"");
    for (const std::wstring& link : planted) {
        // Still a link that leads nowhere: no file shows there, and no file can be made there.
        EXPECT_FALSE(Exists(link)) << win::ToUtf8(link);
        HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "nothing stands at " << win::ToUtf8(link);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    EXPECT_FALSE(Exists(nowhere.file(L"gone"))) << "a file was made where a link leads";
    EXPECT_TRUE(RunFromLinux(remove));
}

// ------------------------------------------------------------ a restore killed half-way

// For a test run only as a process of its own: the database and the folder it is given
// in the environment variables named, the database opened as the program opens it (no
// connection when either is missing or the database does not open).
db::Ptr<IDataConnection> OpenGivenDatabase(const wchar_t* databaseVariable, const wchar_t* folderVariable,
                                           std::wstring& folder) {
    wchar_t database[MAX_PATH] = L"", given[MAX_PATH] = L"";
    GetEnvironmentVariableW(databaseVariable, database, MAX_PATH);
    GetEnvironmentVariableW(folderVariable, given, MAX_PATH);
    folder = given;
    if (!*database || folder.empty()) return {};
    UseBuildProgramFolder();
    if (!core::GetFactory()) return {};
    db::Ptr<IDataConnection> conn = db::NewConnection(core::Builder().Get());
    if (!db::OpenDatabase(conn.Get(), database, core::kDefaultDatabaseKey)) return {};
    return conn;
}

// Run only as a process of its own, which the test below (and the start-up
// tests) kill or stop half-way: a restore into the database its environment
// names, from the folder it names.
TEST(KilledRestore, DISABLED_RestoresIntoTheDatabaseItIsGiven) {
    std::wstring folder;
    db::Ptr<IDataConnection> conn = OpenGivenDatabase(L"TAVRIN_RESTORE_INTO", L"TAVRIN_RESTORE_FROM", folder);
    ASSERT_NE(conn.Get(), nullptr);
    app::RestoreDatabase(conn.Get(), folder, core::kDefaultDatabaseKey);
}

TEST_F(BackupTest, WhatARestoreKilledAfterStagingLeftIsRemovedByTheNextRestoreAndNothingElse) {
    const std::wstring database = current();
    // The file first offered: accounts with clear passwords, which the
    // restore hashes one by one inside a transaction of the staged copy.
    Scratch first(L"killed");
    ASSERT_TRUE(app::BackupDatabase(db.conn(), first.path(), key()).ok);
    {
        db::Ptr<IDataConnection> c = db::NewConnection(core::Builder().Get());
        ASSERT_TRUE(db::OpenDatabase(c.Get(), first.file(L"print.sh"), key()));
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(db::Execute(c.Get(), L"insert into toperator (s_name, s_password) values (?, ?)",
                                  {L"clerk" + std::to_wstring(i), L"clear-pw-" + std::to_wstring(i)}),
                      S_OK);
    }
    // The file offered next.
    db.AddCustomer(L"第二次导入的客户", L"吴十", L"3");
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    Exec(L"delete from tcustom");
    const std::string before = FileBytes(database);

    // The restore of the first file, in a process of its own, killed while
    // the engine has a journal of its staged copy: while it stages the copy
    // or hashes the passwords in it.
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_INTO", database.c_str());
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_FROM", first.path().c_str());
    PROCESS_INFORMATION restore = StartTestProgram({}, L"KilledRestore.*");
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_INTO", nullptr);
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_FROM", nullptr);
    ASSERT_NE(restore.hProcess, nullptr);
    const std::wstring staged = database + L".restore-" + std::to_wstring(restore.dwProcessId) + L"-0";
    const bool killed = StopWhen(restore, [&] { return WrittenFileStands(staged + L"-journal"); }) &&
                        TerminateProcess(restore.hProcess, 9);
    WaitForSingleObject(restore.hProcess, 30000);
    CloseHandle(restore.hThread);
    ASSERT_TRUE(killed) << "the restore ended before its staged copy had a journal";
    ASSERT_TRUE(Exists(staged));
    ASSERT_TRUE(Exists(staged + L"-journal"));
    EXPECT_EQ(FileBytes(database), before) << "the killed restore reached the database";

    // A process that still runs but restores nothing: the id a name carries
    // decides nothing, what no restore holds goes.
    PROCESS_INFORMATION running = StartTestProgram({}, L"NoTestAtAll", CREATE_SUSPENDED);
    ASSERT_NE(running.hProcess, nullptr);
    const std::wstring killedId = std::to_wstring(restore.dwProcessId);
    const std::wstring base = database.substr(database.find_last_of(L'\\') + 1);
    const std::wstring dir = database.substr(0, database.size() - base.size());
    struct Planted {
        std::wstring name;
        bool removed;
    } const planted[] = {
        {base + L".restore-" + killedId + L"-3-wal", true},
        {base + L".restore-" + killedId + L"-3-shm", true},
        {base + L".RESTORE-" + killedId + L"-4-JOURNAL", true},
        // This process restores nothing while it clears.
        {base + L".restore-" + std::to_wstring(GetCurrentProcessId()) + L"-7", true},
        {base + L".restore-" + std::to_wstring(running.dwProcessId) + L"-0", true},
        {base + L".restore-" + std::to_wstring(running.dwProcessId) + L"-0-journal", true},
        // The draft of a safety copy that was never finished.
        {base + L".restore-" + killedId + L"-5-safety", true},
        // Safety copies, and names the program never gives.
        {base + L".before-restore-20240101-093000", false},
        {base + L".before-restore-20240101-093000-2", false},
        {base + L".restore-notes.txt", false},
        {base + L".restore-" + killedId + L"-0.bak", false},
        {base + L".restore-" + killedId + L"-0-journal.old", false},
        {base + L".restore-" + killedId + L"-0-journalx", false},
        {base + L".restore-" + killedId + L"-5-safety-journal", false},
        {base + L".restore-" + killedId + L"-5-safetyx", false},
        {base + L".restore-0" + killedId + L"-0", false},
        {base + L".restore-" + killedId + L"-", false},
        {base + L".restore--0", false},
        {base + L".restore-4294967296-0", false},
        {L"other-" + base + L".restore-" + killedId + L"-0", false},
    };
    for (const Planted& p : planted) WriteBytes(dir + p.name, "planted: " + win::ToUtf8(p.name));
    const std::wstring aFolder = database + L".restore-" + killedId + L"-9";
    ASSERT_TRUE(CreateDirectoryW(aFolder.c_str(), nullptr));

    chosen = folder.path();
    std::vector<Seen> seen;
    auto missed = WithWindow([&] { Press(*setting().MacButton4); }, {Answer(seen, true), Answer(seen, true)});
    TerminateProcess(running.hProcess, 0);
    WaitForSingleObject(running.hProcess, 30000);
    CloseHandle(running.hThread);
    CloseHandle(running.hProcess);
    CloseHandle(restore.hProcess);
    ASSERT_TRUE(missed.empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text.rfind(L"已成功导入.", 0), 0u) << win::ToUtf8(seen[1].text);

    EXPECT_FALSE(Exists(staged)) << "the staged copy of the killed restore is left";
    EXPECT_FALSE(Exists(staged + L"-journal")) << "its journal is left";
    for (const Planted& p : planted) {
        EXPECT_EQ(Exists(dir + p.name), !p.removed) << win::ToUtf8(p.name);
        if (!p.removed) {
            EXPECT_EQ(FileBytes(dir + p.name), "planted: " + win::ToUtf8(p.name)) << win::ToUtf8(p.name);
        }
    }
    EXPECT_TRUE(Exists(aFolder));
    // The second restore's own safety copy beside the two planted ones; the
    // database as it left it.
    EXPECT_EQ(SafetyCopies().size(), 3u);
    EXPECT_EQ(Db(L"select group_concat(s_name) from tcustom"), L"第二次导入的客户");
    EXPECT_EQ(Db(L"select count(*) from toperator where s_name like 'clerk%'"), L"0");
    EXPECT_EQ(app::CheckDatabaseFile(database, key()), L"");

    for (const Planted& p : planted) DeleteFileW((dir + p.name).c_str());
    DeleteFileW(staged.c_str());
    DeleteFileW((staged + L"-journal").c_str());
    RemoveDirectoryW(aFolder.c_str());
}

// Run only as a process of its own, which the test below ends: the sweep a start and a
// restore make beside the database its environment names, over and over. It says once
// that it sweeps (the file its environment names appears), and stops by itself after
// half an hour at most.
TEST(Sweeper, DISABLED_SweepsBesideTheDatabaseItIsGiven) {
    wchar_t database[MAX_PATH] = L"", started[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TAVRIN_SWEEP_BESIDE", database, MAX_PATH);
    GetEnvironmentVariableW(L"TAVRIN_SWEEP_STARTED", started, MAX_PATH);
    ASSERT_TRUE(*database && *started);
    app::SweepWorkingFiles(database, app::WorkKind::Restore);
    WriteBytes(started, "sweeping");
    for (const ULONGLONG end = GetTickCount64() + 1800000; GetTickCount64() < end;)
        app::SweepWorkingFiles(database, app::WorkKind::Restore);
}

// Restores while another process sweeps beside the database without a pause, as every
// start and every restore sweeps: what a running restore works on (its staged copy, the
// engine's journals of it, the draft of its safety copy) is never taken, and each of ten
// restores installs the offered file.
TEST_F(BackupTest, RestoresSucceedWhileAnotherProcessSweepsBesideTheDatabase) {
    const std::wstring database = current();
    // Clear passwords: each restore hashes them in one transaction of its staged copy,
    // with a journal beside it, and then rebuilds the copy.
    db.AddCustomer(L"导入的客户", L"郑一", L"1");
    for (int i = 0; i < 30; ++i)
        Exec(L"insert into toperator (s_name, s_password) values (?, ?)",
             {L"clerk" + std::to_wstring(i), L"clear-pw-" + std::to_wstring(i)});
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    Exec(L"delete from tcustom");

    Scratch signal(L"sweeper");
    const std::wstring started = signal.file(L"started");
    SetEnvironmentVariableW(L"TAVRIN_SWEEP_BESIDE", database.c_str());
    SetEnvironmentVariableW(L"TAVRIN_SWEEP_STARTED", started.c_str());
    PROCESS_INFORMATION sweeper = StartTestProgram({}, L"Sweeper.*");
    SetEnvironmentVariableW(L"TAVRIN_SWEEP_BESIDE", nullptr);
    SetEnvironmentVariableW(L"TAVRIN_SWEEP_STARTED", nullptr);
    ASSERT_NE(sweeper.hProcess, nullptr);
    // Bounded only against a hang: a program of its own starts late on a busy machine.
    bool sweeping = false;
    for (const ULONGLONG until = GetTickCount64() + 600000; !sweeping && GetTickCount64() <= until;) {
        sweeping = Exists(started);
        if (!sweeping && WaitForSingleObject(sweeper.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    int restored = 0;
    std::vector<std::wstring> failures;
    if (sweeping) {
        for (int i = 0; i < 10; ++i) {
            const app::RestoreResult r = app::RestoreDatabase(db.conn(), folder.path(), key());
            if (r.status == app::RestoreStatus::Restored) ++restored;
            else failures.push_back(r.error);
            Exec(L"delete from tcustom");
        }
    }
    const bool sweptThroughout = WaitForSingleObject(sweeper.hProcess, 0) == WAIT_TIMEOUT;
    TerminateProcess(sweeper.hProcess, 0);
    WaitForSingleObject(sweeper.hProcess, 30000);
    CloseHandle(sweeper.hThread);
    CloseHandle(sweeper.hProcess);
    ASSERT_TRUE(sweeping) << "the sweeping process did not start";
    EXPECT_TRUE(sweptThroughout) << "the sweeping process ended before the restores did";
    EXPECT_EQ(restored, 10);
    for (const std::wstring& f : failures) ADD_FAILURE() << win::ToUtf8(f);
    app::RestoreResult last = app::RestoreDatabase(db.conn(), folder.path(), key());
    ASSERT_EQ(last.status, app::RestoreStatus::Restored) << win::ToUtf8(last.error);
    EXPECT_EQ(Db(L"select group_concat(s_name) from tcustom"), L"导入的客户");
    EXPECT_EQ(app::CheckDatabaseFile(database, key()), L"");
}

// ------------------------------------------------------------ a backup killed half-way

// Run only as a process of its own, which the test below kills half-way: a backup of the
// database its environment names into the folder it names.
TEST(KilledBackup, DISABLED_BacksUpIntoTheFolderItIsGiven) {
    std::wstring folder;
    db::Ptr<IDataConnection> conn = OpenGivenDatabase(L"TAVRIN_BACKUP_OF", L"TAVRIN_BACKUP_INTO", folder);
    ASSERT_NE(conn.Get(), nullptr);
    app::BackupDatabase(conn.Get(), folder, core::kDefaultDatabaseKey);
}

// A backup killed while the engine writes its copy (of a database of 40 MB, so that the
// copy takes a while) leaves its working files beside the older backup, which stays as
// it was until a new one is whole. The next backup into the folder removes them: then the
// folder holds print.sh alone, the new one.
TEST_F(BackupTest, WhatABackupKilledWhileItWritesLeftIsRemovedByTheNextBackup) {
    ASSERT_TRUE(app::BackupDatabase(db.conn(), folder.path(), key()).ok);
    const std::string older = FileBytes(folder.file(L"print.sh"));
    ASSERT_FALSE(older.empty());
    Exec(L"create table ballast (b blob)");
    for (int i = 0; i < 40; ++i) Exec(L"insert into ballast values (randomblob(1048576))");
    db.AddCustomer(L"新备份的客户", L"冯二", L"2");

    SetEnvironmentVariableW(L"TAVRIN_BACKUP_OF", current().c_str());
    SetEnvironmentVariableW(L"TAVRIN_BACKUP_INTO", folder.path().c_str());
    PROCESS_INFORMATION backup = StartTestProgram({}, L"KilledBackup.*");
    SetEnvironmentVariableW(L"TAVRIN_BACKUP_OF", nullptr);
    SetEnvironmentVariableW(L"TAVRIN_BACKUP_INTO", nullptr);
    ASSERT_NE(backup.hProcess, nullptr);
    const std::wstring part = folder.file(L"print.sh.part-" + std::to_wstring(backup.dwProcessId) + L"-0");
    // Killed once the engine has begun to write: the copy's journal is there, or its first pages.
    const bool killed =
        StopWhen(backup, [&] { return WrittenFileStands(part) || WrittenFileStands(part + L"-journal"); }) &&
        TerminateProcess(backup.hProcess, 9);
    WaitForSingleObject(backup.hProcess, 30000);
    CloseHandle(backup.hThread);
    CloseHandle(backup.hProcess);
    ASSERT_TRUE(killed) << "the backup ended before the engine wrote its copy";
    const std::vector<std::wstring> left = FilesIn(folder.path());
    EXPECT_GT(left.size(), 1u) << "the killed backup left nothing";
    EXPECT_EQ(FileBytes(folder.file(L"print.sh")), older) << "the older backup changed";

    const app::BackupResult r = app::BackupDatabase(db.conn(), folder.path(), key());
    ASSERT_TRUE(r.ok) << win::ToUtf8(r.error);
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::wstring>{L"print.sh"});
    EXPECT_EQ(app::CheckDatabaseFile(r.path, key()), L"");
    db::Ptr<IDataConnection> copy = db::NewConnection(core::Builder().Get());
    ASSERT_TRUE(db::OpenDatabase(copy.Get(), r.path, key(), false));
    auto rs = db::NewRecordset(core::Builder().Get());
    db::Open(rs.Get(), L"select group_concat(s_name) from tcustom", copy.Get(), {}, true);
    EXPECT_EQ(db::GetText(rs.Get(), 0L), L"新备份的客户");
}

// ------------------------------------------------------------ screenshot

TEST_F(SettingsTest, Screenshot) {
    bool saved = false;
    int ticks = 0;
    auto missed = WithWindow(
        [&] {
            Setting& s = setting();
            SetWindowPos(s.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
            Press(s.chkdata[1]);
            TickRow(*s.TavrinListA1, 1);
            Type(*s.txtOldPass, L"888888");
        },
        {{"let it paint, then shoot", [&] { return ++ticks > 20; }, [&] {
              RECT r;
              GetWindowRect(setting().Hwnd(), &r);
              std::vector<uint32_t> px;
              saved = SaveScreenshot(r, L"settings.png", &px);
              // The skin is painted: beside the controls the body is not the form's plain colour.
              const COLORREF back = setting().BackColor();
              const uint32_t plain = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
              const int w = r.right - r.left, h = r.bottom - r.top;
              if (saved) {
                  EXPECT_NE(px[(h / 2) * w + 8] & 0xFFFFFF, plain);
              }
          }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(saved);
}

}  // namespace
