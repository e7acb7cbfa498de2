// The operator accounts driven like a user: the list page embedded in a host
// window over a copy of the shipped database, the account editor driven from
// inside its modal loop, the login's check admitting what the editor stored,
// and the export read back from the file.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/FormSlots.h"
#include "core/LoginCheck.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/Password.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/query/AskSqlFrm.h"
#include "pages/testing/PageChecks.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"
#include "stock/accounts/AccountForms.h"
#include "stock/accounts/UserFrm.h"
#include "stock/accounts/UserMsFrm.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages::testing;
using controls::Instance;
using stock::UserFrm;
using stock::UserMsFrm;

// Each test starts from a database copy with three accounts added. The page's first load lists
// them as rows 0 to 2, and ids holds their id1 in that order.
class AccountsTest : public ListPageTest<UserMsFrm> {
protected:
    void SetUp() override {
        ListPageTest::SetUp();
        // A failed base setup leaves no database or page to add rows to, so setup stops there.
        if (HasFatalFailure()) return;
        ids.push_back(Add(L"zhang", L"pw1", L"张三", L"男", L"13800001111", 5, L"2024-05-03 09:30:00", L"早班"));
        ids.push_back(Add(L"li", L"pw2", L"李四", L"女", L"021-5555", 0, L"2024-05-04 10:00:00", L""));
        ids.push_back(Add(L"wang", L"pw3", L"王小明", L"", L"0755-1234", 12, L"2024-05-05 11:00:00", L"夜班,周末"));
        // Embedded only after the inserts, so the page's load already sees the three rows.
        Embed();
    }
    long long Add(const std::wstring& name, const std::wstring& password, const std::wstring& real,
                  const std::wstring& gendar, const std::wstring& tel, long logs, const std::wstring& added,
                  const std::wstring& memo) {
        // Written as a stored row would be, with the password hashed by core::HashPassword so the
        // login check can verify it.
        db::Execute(db.conn(),
                    L"insert into toperator (s_name, s_password, s_realname, s_gendar, s_tel, n_logcount, s_addtime, "
                    L"s_memo) values (?,?,?,?,?,?,?,?)",
                    {name, core::HashPassword(password, 1000), real, gendar, tel, logs, added, memo});
        return db::LastInsertId(db.conn());
    }
    // The same editor object on every call, so steps inside the modal loop and checks after it
    // look at one instance.
    static UserFrm& editor() { return Instance<UserFrm>(); }

    // What the login window decides for a name and a password as typed.
    static bool LogsIn(const std::wstring& name, const std::wstring& password) {
        // The text goes to core::CheckLogin exactly as passed, blanks included.
        return core::CheckLogin(name, password).check == core::LoginCheck::Admitted;
    }

    std::vector<long long> ids;
};

// Rows come in insertion order with every column filled from the fixture. The hidden column 8
// holds each row's id1.
TEST_F(AccountsTest, LoadListsEveryAccountInTableOrderWithItsHiddenId) {
    ASSERT_EQ(grid().RowCount(), 3);
    // Nine columns: the ID column, seven shown fields and the hidden id.
    EXPECT_EQ(grid().Model().ColumnCount(), 9u);
    EXPECT_EQ(Column(grid(), 1), (std::vector<std::wstring>{L"zhang", L"li", L"wang"}));
    EXPECT_EQ(grid().CellText(0, 2), L"张三");
    EXPECT_EQ(grid().CellText(1, 3), L"女");
    EXPECT_EQ(grid().CellText(0, 4), L"13800001111");
    EXPECT_EQ(grid().CellText(2, 5), L"12");
    EXPECT_EQ(grid().CellText(0, 6), L"2024-05-03 09:30:00");
    EXPECT_EQ(grid().CellText(2, 7), L"夜班,周末");  // a "," stays inside its cell
    EXPECT_EQ(grid().CellText(2, 8), std::to_wstring(ids[2]));
    // No password, hash or otherwise, reaches the grid.
    for (long c = 1; c < 9; ++c) EXPECT_EQ(grid().CellText(0, c).find(L"pbkdf2"), std::wstring::npos);
    EXPECT_EQ(button(L"TavrinButton1").Caption(), L"增加");
    EXPECT_EQ(page().Find<controls::Label>(L"Label2")->Caption(), L"姓名:");
}

// Play starts the add, then runs each step once its condition holds while the modal editor is up.
// An empty result means no step was missed.
TEST_F(AccountsTest, NewAccountIsStoredTrimmedWithAHashAndLogsIn) {
    // Starts true, so the check below fails unless the step read the hint as hidden.
    bool hintShown = true;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"fill and save", Shown(editor()), [&] {
                             hintShown = editor().PasswordHint->Visible();
                             // A new account opens with the first gender button, 男, chosen.
                             EXPECT_TRUE(editor().optGendar[0].Value());
                             Type(*editor().AccountName, L"  zhao  ");
                             Type(*editor().Password, L" s3cret ");
                             Type(*editor().RealName, L"赵六");
                             // Chooses 女, as the stored s_gendar below shows.
                             Press(editor().optGendar[1]);
                             Type(*editor().Tel, L"010-8888");
                             Type(*editor().LogCount, L"7");
                             Type(*editor().AddTime, L"1999-01-01");  // shown only, never stored
                             Type(*editor().Memo, L"新来的");
                             Press(*editor().BtnSave);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(hintShown);
    // A successful save closes the editor.
    EXPECT_FALSE(editor().Loaded());

    // The name typed with blanks is found by its trimmed text.
    const std::wstring id = Db(L"select id1 from toperator where s_name=?", {L"zhao"});
    ASSERT_FALSE(id.empty());
    const long long row = std::stoll(id);
    const std::wstring stored = Db(L"select s_password from toperator where id1=?", {row});
    EXPECT_TRUE(core::IsPasswordHash(stored));
    // The password typed with blanks verifies in its trimmed form.
    EXPECT_EQ(core::VerifyPassword(L"s3cret", stored), core::PasswordCheck::Match);
    EXPECT_EQ(Db(L"select s_gendar||'|'||s_realname||'|'||n_logcount||'|'||s_memo from toperator where id1=?", {row}),
              L"女|赵六|7|新来的");
    const std::wstring added = Db(L"select s_addtime from toperator where id1=?", {row});
    // The added time is a timestamp the save makes, not the 1999 typed into the box.
    EXPECT_TRUE(std::regex_match(added, std::wregex(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_NE(added.substr(0, 4), L"1999");

    // The slot carries the saved name back to the page, which appends the new row with its id.
    EXPECT_EQ(core::FormSlots()[core::SlotUserEditor].Result, L"zhao");
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().CellText(3, 1), L"zhao");
    EXPECT_EQ(grid().CellText(3, 8), id);
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增帐户记录", L"新增帐户保存并退出"}));

    // The login trims name and password the way the editor stored them.
    EXPECT_TRUE(LogsIn(L" zhao ", L"s3cret  "));
    EXPECT_EQ(core::CheckLogin(L"zhao", L"s3cret").user, L"zhao");
    // Password comparison keeps case.
    EXPECT_FALSE(LogsIn(L"zhao", L"S3CRET"));
}

// Each case types a name the editor must refuse. After the message the editor is still open with
// the focus on the name box, and nothing is stored, added to the grid or returned in the slot.
TEST_F(AccountsTest, SaveRefusals) {
    struct Case {
        const char* what;
        std::wstring name;
        std::wstring message;
    } cases[] = {
        {"blanks only", L"   ", L"帐号为必填项目"},
        {"admin", L"admin", L"帐号名不能为admin, 请重新填写."},
        {"Admin in blanks", L"  Admin ", L"帐号名不能为admin, 请重新填写."},
        {"ADMIN", L"ADMIN", L"帐号名不能为admin, 请重新填写."},
        {"taken, with blanks", L" li ", L"已存在该帐号, 请重新填写."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so each case expects only its own add and discard entries.
        StatusLog().clear();
        std::wstring message;
        bool open = false, focused = false;
        auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                           {{"save", Shown(editor()), [&] {
                                 Type(*editor().AccountName, c.name);
                                 Type(*editor().Password, L"x");
                                 Press(*editor().BtnSave);
                             }},
                            AnswerMsgBox(&message, true),
                            {"look, then discard", Shown(editor()), [&] {
                                 // Read after the message box was answered: the refusal left the
                                 // editor up.
                                 open = editor().Loaded();
                                 focused = GetFocus() == editor().AccountName->EditHwnd();
                                 Press(*editor().BtnExit);
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(open);
        EXPECT_TRUE(focused);
        // Still the three fixture rows.
        EXPECT_EQ(db.Count(L"toperator"), 3);
        EXPECT_EQ(grid().RowCount(), 3);
        EXPECT_EQ(core::FormSlots()[core::SlotUserEditor].Result, L"");
        EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增帐户记录", L"帐户窗口放弃并退出"}));
    }
}

// A password of kMaxPasswordLength characters is the longest accepted. One more is refused with
// the focus on the password box, then the longest is saved in the same editor and logs in.
TEST_F(AccountsTest, APasswordLongerThanTheBoxTakesIsRefusedAndTheLongestAllowedLogsIn) {
    const std::wstring longest(core::kMaxPasswordLength, L'密');
    std::wstring message;
    bool open = false, focused = false;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); }, {{"a password one too long", Shown(editor()),
                                                                   [&] {
                                                                       Type(*editor().AccountName, L"zhao");
                                                                       Type(*editor().Password, longest + L"x");
                                                                       Press(*editor().BtnSave);
                                                                   }},
                                                                  AnswerMsgBox(&message, true),
                                                                  {"the longest one", Shown(editor()), [&] {
                                                                       open = editor().Loaded();
                                                                       focused =
                                                                           GetFocus() == editor().Password->EditHwnd();
                                                                       // Checked between the refusal and the retry: the
                                                                       // refused save wrote no row.
                                                                       EXPECT_EQ(db.Count(L"toperator"), 3);
                                                                       Type(*editor().Password, longest);
                                                                       Press(*editor().BtnSave);
                                                                   }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(message, core::PasswordTooLongText());
    EXPECT_TRUE(open);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(editor().Loaded());
    EXPECT_EQ(db.Count(L"toperator"), 4);
    EXPECT_TRUE(LogsIn(L"zhao", longest));
    // Dropping the first character fails, so the full password is what matches.
    EXPECT_FALSE(LogsIn(L"zhao", longest.substr(1)));
}

// Editing shows an empty password box and the hint. Saving with the box still empty keeps the
// stored hash.
TEST_F(AccountsTest, EditShowsNoPasswordAndAnEmptyBoxKeepsTheStoredOne) {
    const std::wstring before = Db(L"select s_password from toperator where id1=?", {ids[2]});
    std::wstring shownName, shownPassword, shownCount, shownAdded;
    bool female = false, hintShown = false;
    auto missed = Play([&] { DoubleClickCell(grid(), 2, 2); },
                       {{"change the phone, save", Shown(editor()), [&] {
                             shownName = editor().AccountName->Text();
                             shownPassword = editor().Password->Text();
                             shownCount = editor().LogCount->Text();
                             shownAdded = editor().AddTime->Text();
                             female = editor().optGendar[1].Value() && !editor().optGendar[0].Value();
                             hintShown = editor().PasswordHint->Visible();
                             Type(*editor().Tel, L"0755-9999");
                             // Text that is no number. The row below shows the count stored as 0.
                             Type(*editor().LogCount, L"abc");
                             Type(*editor().AddTime, L"2000-01-01 00:00:00");
                             Press(*editor().BtnSave);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(shownName, L"wang");
    EXPECT_EQ(shownPassword, L"");
    EXPECT_EQ(shownCount, L"12");
    EXPECT_EQ(shownAdded, L"2024-05-05 11:00:00");
    EXPECT_TRUE(female);  // a gender other than "男", the empty one too, opens as "女"
    EXPECT_TRUE(hintShown);
    // The unchanged name is not a duplicate of itself; the row is rewritten in place.
    EXPECT_EQ(Db(L"select s_password from toperator where id1=?", {ids[2]}), before);
    // The empty stored gender is written back as 女, the choice the editor opened with.
    EXPECT_EQ(Db(L"select s_tel||'|'||n_logcount||'|'||s_gendar||'|'||s_addtime from toperator where id1=?", {ids[2]}),
              L"0755-9999|0|女|2024-05-05 11:00:00");
    EXPECT_EQ(grid().CellText(2, 4), L"0755-9999");
    EXPECT_EQ(grid().CellText(2, 3), L"女");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"帐户记录修改、查看", L"新增帐户保存并退出"}));
    // The old password still admits the account.
    EXPECT_TRUE(LogsIn(L"wang", L"pw3"));
}

// A box reached by Tab holds all it has selected, as in any Windows dialog,
// the password box included: what is typed replaces what it held.
TEST_F(AccountsTest, APasswordOrNameReachedByTabIsReplacedByWhatIsTyped) {
    std::wstring real;
    std::string why;
    bool keyed = false;
    auto missed =
        Play([&] { Press(button(L"TavrinButton1")); },
             {{"fill; from the name, Tab to the password, pw2, Tab to the real name, Q; save", Shown(editor()), [&] {
                   Type(*editor().AccountName, L"zhaxy");
                   Type(*editor().Password, L"pw9");
                   Type(*editor().RealName, L"ZhaXY");
                   // Real key events into the name box. Tab moves to the password box, where pw2
                   // replaces pw9, and the next Tab moves to the real name, where Q replaces
                   // ZhaXY. If the keys could not be sent, why gets the reason.
                   keyed = PressXKeys(editor().AccountName->EditHwnd(), "Tab p w 2 Tab Q", &why);
                   real = editor().RealName->Text();
                   Press(*editor().BtnSave);
               }}});
    // A failed key send ends the test with its reason before anything else is checked.
    ASSERT_TRUE(keyed) << why;
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(real, L"Q");
    EXPECT_EQ(Db(L"select s_realname from toperator where s_name='zhaxy'"), L"Q");
    const std::wstring stored = Db(L"select s_password from toperator where s_name='zhaxy'");
    // The stored hash matches pw2, so the typed keys replaced pw9 rather than adding to it.
    EXPECT_EQ(core::VerifyPassword(L"pw2", stored), core::PasswordCheck::Match);
    EXPECT_TRUE(LogsIn(L"zhaxy", L"pw2"));
}

// 增加时间 is shown, never written: it takes no typing, so nothing typed
// there is dropped without a word.
TEST_F(AccountsTest, TheAddedTimeTakesNoTyping) {
    std::wstring shown;
    bool locked = false;
    std::string why;
    bool keyed = false;
    auto missed =
        Play([&] { DoubleClickCell(grid(), 0, 2); },
             {{"keys into the added time, then save", Shown(editor()), [&] {
                   // The box is locked. The keys select its text and type over it, and a paste
                   // follows, yet neither what it shows nor what the save writes changes.
                   locked = editor().AddTime->Locked();
                   // End, then shift+Home to select all, then 2000, BackSpace and Delete: each
                   // would change an editable box.
                   keyed = PressXKeys(editor().AddTime->EditHwnd(), "End shift+Home 2 0 0 0 BackSpace Delete", &why);
                   controls::test::PasteText(editor().AddTime->EditHwnd(), L"2000-01-01");
                   shown = editor().AddTime->Text();
                   Press(*editor().BtnSave);
               }}});
    ASSERT_TRUE(keyed) << why;
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(locked);
    EXPECT_EQ(shown, L"2024-05-03 09:30:00");
    EXPECT_EQ(Db(L"select s_addtime from toperator where id1=?", {ids[0]}), L"2024-05-03 09:30:00");
}

// A count that is no whole 32-bit number, typed or already stored, is refused with its own
// message. The box keeps its text and takes the focus, and neither the count nor the phone changed
// alongside it is written.
TEST_F(AccountsTest, ALoginCountThatIsNotAWhole32BitNumberIsRefusedNeverStoredAsAnother) {
    const struct {
        const char* what;
        const wchar_t* stored;  // n_logcount as the row holds it
        const wchar_t* typed;   // null: the loaded text stays
        const wchar_t* message;
        const wchar_t* shown = nullptr;  // what the box shows, where not what was typed
    } cases[] = {
        {"typed beyond 32 bits", L"12", L"99999999999", L"「登陆次数」超出范围 (-2147483648 至 2147483647), 未保存."},
        {"a fraction a hand-edited file holds", L"2.5", nullptr, L"「登陆次数」须为整数, 未保存."},
        // The box keeps the point for the save to read: never 105.
        {"typed with a fraction", L"12", L"10.5", L"「登陆次数」须为整数, 未保存."},
        {"typed with a Chinese input method's full stop", L"12", L"10。5", L"「登陆次数」须为整数, 未保存.", L"10.5"},
        {"a trailing point", L"12", L"10.", L"「登陆次数」须为整数, 未保存."},
        // Never stored as 0.
        {"a word a hand-edited file holds", L"三次", nullptr, L"「登陆次数」不是有效的数字, 未保存."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is written as text, so a fraction or a word lands in n_logcount the way a
        // hand-edited file would hold it.
        ASSERT_EQ(db::Execute(db.conn(), L"update toperator set n_logcount=? where id1=?", {std::wstring(c.stored), ids[2]}),
                  S_OK);
        // Snapshot of count and phone, compared after the discard.
        const std::wstring before = Db(L"select n_logcount||'|'||s_tel from toperator where id1=?", {ids[2]});
        std::wstring message, kept;
        bool focused = false;
        auto missed = Play([&] { DoubleClickCell(grid(), 2, 2); },
                           {{"change the phone and the count, save", Shown(editor()), [&] {
                                 Type(*editor().Tel, L"0755-9999");
                                 // When typed is null, the loaded text stays, so the stored value
                                 // itself is what the save reads.
                                 if (c.typed) Type(*editor().LogCount, c.typed);
                                 Press(*editor().BtnSave);
                             }},
                            AnswerMsgBox(&message, true),
                            {"look, then discard", Shown(editor()), [&] {
                                 focused = GetFocus() == editor().LogCount->EditHwnd();
                                 kept = editor().LogCount->Text();
                                 Press(*editor().BtnExit);
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(focused);
        // The box shows the case's shown text where one is given, else what was typed, else the
        // stored value.
        EXPECT_EQ(kept, c.shown ? c.shown : c.typed ? c.typed : c.stored);
        // The refused save wrote nothing, not even the phone change.
        EXPECT_EQ(Db(L"select n_logcount||'|'||s_tel from toperator where id1=?", {ids[2]}), before);
    }
}

// Renaming onto an existing account is refused and the editor stays open. The second try renames
// with blanks and sets a new password and gender, and the row keeps its id1.
TEST_F(AccountsTest, EditWithANewPasswordAndNameReplacesBoth) {
    std::wstring duplicate;
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 1); },
                       {{"rename onto another account", Shown(editor()), [&] {
                             // The slot's Param holds the name of the account being edited.
                             EXPECT_EQ(core::FormSlots()[core::SlotUserEditor].Param, L"zhang");
                             Type(*editor().AccountName, L"li");
                             Press(*editor().BtnSave);
                         }},
                        AnswerMsgBox(&duplicate, true),
                        {"rename, new password, save", Shown(editor()), [&] {
                             Type(*editor().AccountName, L" zhang3 ");
                             Type(*editor().Password, L"newpw");
                             Press(editor().optGendar[0]);
                             Press(*editor().BtnSave);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(duplicate, L"已存在该帐号, 请重新填写.");
    // Stored trimmed under the same id1: the row was rewritten, not added.
    EXPECT_EQ(Db(L"select s_name from toperator where id1=?", {ids[0]}), L"zhang3");
    EXPECT_EQ(core::FormSlots()[core::SlotUserEditor].Result, L"zhang3");
    EXPECT_EQ(grid().CellText(0, 1), L"zhang3");
    EXPECT_EQ(grid().CellText(0, 8), std::to_wstring(ids[0]));
    EXPECT_EQ(db.Count(L"toperator"), 3);
    // Only the new name with the new password admits.
    EXPECT_TRUE(LogsIn(L"zhang3", L"newpw"));
    EXPECT_FALSE(LogsIn(L"zhang3", L"pw1"));
    EXPECT_FALSE(LogsIn(L"zhang", L"pw1"));  // the old name is gone
}

// A row deleted while the editor is open is not saved. The save reports it gone and leaves the
// editor open, and the close box closes it afterwards.
TEST_F(AccountsTest, ARowDeletedMeanwhileIsNotSavedAndTheEditorStaysOpen) {
    std::wstring gone;
    bool stillOpen = false;
    auto missed = Play([&] { DoubleClickCell(grid(), 1, 1); },
                       {{"save after the row went", Shown(editor()), [&] {
                             // Deleted directly on the connection while the editor holds the row.
                             db::Execute(db.conn(), L"delete from toperator where id1=?", {ids[1]});
                             Type(*editor().Memo, L"迟到的修改");
                             Press(*editor().BtnSave);
                             // Read after Press returns, once the save's message was answered.
                             stillOpen = editor().Loaded();
                             PressCloseBox(*editor().TavrinForm1);
                         }},
                        AnswerMsgBox(&gone, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(gone, L"该记录已不存在 (可能已被删除), 未保存.");
    EXPECT_TRUE(stillOpen);
    // Only the deleted row is missing, and no row took the late memo.
    EXPECT_EQ(db.Count(L"toperator"), 2);
    EXPECT_EQ(Db(L"select count(*) from toperator where s_memo=?", {L"迟到的修改"}), L"0");
    EXPECT_EQ(grid().CellText(1, 1), L"li");  // nothing to read back: the row stays as shown
    // Only the edit's status: neither a save nor a discard was logged when the close box closed
    // the editor.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"帐户记录修改、查看"}));
}

TEST_F(AccountsTest, DiscardLeavesTheRecordAndTheRowAsTheyWere) {
    // Set beforehand, so the check below shows that opening the edit reset it and a discard left
    // it empty.
    core::FormSlots()[core::SlotUserEditor].Result = L"left by the caller";
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 1); },
                       {{"type, discard", Shown(editor()), [&] {
                             Type(*editor().AccountName, L"changed");
                             Press(*editor().BtnExit);
                         }}});
    ASSERT_TRUE(missed.empty());
    // The page reset the record before the edit; a discard writes nothing into it.
    EXPECT_EQ(core::FormSlots()[core::SlotUserEditor].Result, L"");
    EXPECT_EQ(grid().CellText(0, 1), L"zhang");
    // Neither the row nor the grid takes the typed name.
    EXPECT_EQ(Db(L"select s_name from toperator where id1=?", {ids[0]}), L"zhang");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"帐户记录修改、查看", L"帐户窗口放弃并退出"}));
}

// The slot is filled by hand and the editor shown directly. Save is disabled, pressing it writes
// nothing, and Result stays empty.
TEST_F(AccountsTest, ViewModeSavesNothing) {
    // Reset first, so fields set by an earlier test do not carry into this one.
    core::ResetFormSlot(core::SlotUserEditor);
    core::FormSlot& slot = core::FormSlots()[core::SlotUserEditor];
    slot.Mode = core::ModeView;
    slot.RecordId = static_cast<int32_t>(ids[0]);
    bool saveEnabled = true;
    std::wstring name;
    auto missed = Play([&] { editor().ShowModal(); }, {{"look, try to save", Shown(editor()), [&] {
                                                           saveEnabled = editor().BtnSave->Enabled();
                                                           name = editor().AccountName->Text();
                                                           Type(*editor().Memo, L"看看");
                                                           Press(*editor().BtnSave);
                                                           PressCloseBox(*editor().TavrinForm1);
                                                       }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(saveEnabled);
    EXPECT_EQ(name, L"zhang");
    EXPECT_EQ(Db(L"select s_memo from toperator where id1=?", {ids[0]}), L"早班");
    EXPECT_EQ(slot.Result, L"");
}

// Search by real name matches text literally: % finds only the row that holds it, the
// quote-and-comment text finds none, and an empty search lists every account.
TEST_F(AccountsTest, SearchByPartOfTheRealNameLiterally) {
    // A real name holding % and _, which would be wildcards in a LIKE pattern.
    db::Execute(db.conn(), L"insert into toperator (s_name, s_realname) values ('x', '50%_折扣')");
    ExpectNameSearches({
        {L"张", {L"zhang"}},
        {L"小", {L"wang"}},
        {L"%", {L"x"}},
        {L"' or 1=1 --", {}},
        {L"", {L"zhang", L"li", L"wang", L"x"}},
    });
}

TEST_F(AccountsTest, DeleteRemovesOnlyTheSelectedAccounts) {
    // Rows that name an account as their creator stay.
    db::Execute(db.conn(), L"insert into tbill (s_no, s_adder, s_updator) values ('900', 'zhang', 'wang')");
    TickRow(grid(), 0);
    TickRow(grid(), 2);
    std::wstring question;
    // Answering no to the confirmation deletes nothing and logs no status.
    auto missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(&question, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(question, L"是否确定删除？");
    EXPECT_EQ(db.Count(L"toperator"), 3);
    EXPECT_TRUE(StatusLog().empty());

    // Answering yes deletes the two ticked accounts, rows 0 and 2.
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(Db(L"select group_concat(s_name) from toperator"), L"li");
    EXPECT_EQ(Column(grid(), 1), std::vector<std::wstring>{L"li"});
    EXPECT_EQ(db.Count(L"tbill"), 1);
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"删除所选帐户记录"});
    EXPECT_FALSE(LogsIn(L"zhang", L"pw1"));
}

// The compound search dialog lists the four searchable fields, with 性别 preset to 男. Ticking only
// that filters the grid to zhang, the one account stored as 男.
TEST_F(AccountsTest, CompoundSearchOffersTheFourItemsWithMalePreset) {
    auto& builder = Instance<dialogs::AskSqlFrm>();
    std::vector<std::wstring> labels;
    std::wstring preset;
    auto missed = Play([&] { Press(button(L"TavrinButton6")); },
                       {{"tick 性别 and confirm", Shown(builder), [&] {
                             labels = Column(*builder.TavrinListA1, 1);
                             preset = builder.TavrinListA1->CellText(3, 2);
                             // Row 3 is 性别.
                             TickRow(*builder.TavrinListA1, 3);
                             Press(*builder.MacButton1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"帐户名称", L"姓名", L"电话", L"性别"}));
    EXPECT_EQ(preset, L"男");
    EXPECT_EQ(Column(grid(), 1), std::vector<std::wstring>{L"zhang"});
}

// Registration puts both account forms in the main window's table with their slot, caption and
// kind, as administrator-only forms bound to the instances the tests use.
TEST(AccountForms, RegisteredForTheMainWindow) {
    stock::RegisterAccountForms();
    struct Case {
        const wchar_t* form;
        int slot;
        const wchar_t* caption;
        core::FormKind kind;
        controls::Form* instance;
    } cases[] = {
        {L"UserMsFrm", core::SlotUserList, L"帐户管理", core::FormKind::ListPage, &Instance<UserMsFrm>()},
        {L"UserFrm", core::SlotUserEditor, L"帐户记录", core::FormKind::Editor, &Instance<UserFrm>()},
    };
    for (const auto& c : cases) {
        const core::FormEntry* e = core::FindForm(c.form);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->slot, c.slot);
        EXPECT_EQ(e->caption, c.caption);
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_TRUE(e->adminOnly);  // the administrator's while login is on
        EXPECT_EQ(&e->instance(), c.instance);
    }
    EXPECT_EQ(core::FindForm(L"UserMsFrm")->arrangeOrder, 1);
}

// Export into a scratch program folder that holds only the template.
class AccountsExportTest : public AccountsTest {
protected:
    // Runs the accounts setup, then makes a program folder holding only the account template. An
    // unusable folder stops the test.
    void SetUp() override {
        AccountsTest::SetUp();
        folder = std::make_unique<ExportFolder>(sheet::kUserMsTemplate);
        ASSERT_TRUE(folder->ok());
    }
    // The page's teardown runs before the folder is removed.
    void TearDown() override {
        AccountsTest::TearDown();
        folder.reset();
    }
    std::unique_ptr<ExportFolder> folder;
};

// Ticked rows 0 and 2 go to sheet rows 4 and 6, keeping their grid positions. Row 5, for the
// unticked account, stays empty, numbers are written as numbers, and the id lands in column I.
TEST_F(AccountsExportTest, SelectedRowsGoToTheirSheetRowsWithTheIdInColumnI) {
    TickRow(grid(), 0);
    TickRow(grid(), 2);
    std::wstring open;
    // No to opening the file, so only the export and its status entry happen.
    auto missed = Play([&] { Press(button(L"TavrinButton5")); }, {AnswerMsgBox(&open, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(open, L"是否打开已导出文件？");
    const std::wstring path = folder->ExportPath(L"帐户汇总表.xlsx");
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"导出帐户汇总表, 路径:" + path});
    CheckExport(path,
                {
                    {L"A1", L"帐号汇总表"},
                    {L"A4", L"1", true}, {L"B4", L"zhang"}, {L"C4", L"张三"}, {L"D4", L"男"}, {L"E4", L"13800001111"},
                    {L"F4", L"5", true}, {L"G4", L"2024-05-03 09:30:00"}, {L"H4", L"早班"},
                    {L"I4", std::to_wstring(ids[0])},
                    {L"J4", L""}, {L"A5", L""}, {L"B5", L""},  // row 1 was not selected
                    {L"A6", L"3", true}, {L"B6", L"wang"}, {L"H6", L"夜班,周末"}, {L"I6", std::to_wstring(ids[2])},
                },
                L"accounts_export");
}

// The page with an account open in its editor, taken from the screen.
TEST_F(AccountsTest, ScreenshotOfThePageWithTheEditorOpen) {
    // The host goes to a fixed spot and the editor 380 by 120 from the host's corner, so the
    // screenshot frames both.
    SetWindowPos(host.Hwnd(), HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    // A ticked row and search text are set up so the shot shows them.
    TickRow(grid(), 1);
    Type(*page().AskTxt, L"张");
    bool saved = false;
    int ticks = 0;
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 1); },
                       {{"type a new password", Shown(editor()), [&] {
                             RECT at;
                             GetWindowRect(host.Hwnd(), &at);
                             SetWindowPos(editor().Hwnd(), HWND_TOP, at.left + 380, at.top + 120, 0, 0, SWP_NOSIZE);
                             Type(*editor().Password, L"secret");
                         }},
                        {"let it paint, then shoot", [&] { return ++ticks > 20; }, [&] {
                             RECT a, b, r;
                             GetWindowRect(host.Hwnd(), &a);
                             GetWindowRect(editor().Hwnd(), &b);
                             UnionRect(&r, &a, &b);
                             saved = SaveScreenshot(r, L"accounts.png");
                             Press(*editor().BtnExit);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(saved);
}

}  // namespace
