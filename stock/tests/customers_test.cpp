// The customer register driven like a user: the list page embedded in a host
// window over a copy of the shipped database, its editor and the query builder
// driven from inside their modal loops, the export read back from the file,
// and the customer picker.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/query/AskSqlFrm.h"
#include "pages/testing/PageChecks.h"
#include "platform/controls/tests/TestSupport.h"
#include "platform/sheet/ExportName.h"
#include "stock/customers/CustomAsk.h"
#include "stock/customers/CustomFrm.h"
#include "stock/customers/CustomMsFrm.h"
#include "stock/customers/CustomerForms.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages::testing;
using controls::Instance;
using stock::CustomAsk;
using stock::CustomFrm;
using stock::CustomMsFrm;

class CustomersTest : public ListPageTest<CustomMsFrm> {
protected:
    // The base SetUp may fail fatally and leave the database or page unusable, so seeding stops
    // there. The four customers are added before Embed, so the page's first load already lists
    // them.
    void SetUp() override {
        ListPageTest::SetUp();
        if (HasFatalFailure()) return;
        // AddCustomer takes a name, a contact and a phone number, and optionally a number and a
        // memo. The third name contains "%" and "_" so the searches can show they are matched
        // literally, and its memo contains a comma. The first and fourth contacts share their
        // first character, which the compound "like" search relies on.
        ids.push_back(db.AddCustomer(L"华印包装有限公司", L"张三", L"010-62345678"));
        ids.push_back(db.AddCustomer(L"新华书店", L"李四", L"021-5555", 350.5));
        ids.push_back(db.AddCustomer(L"50%_特价印刷", L"王五", L"0755-1234", 0, L"加急,双面"));
        ids.push_back(db.AddCustomer(L"光明日报社", L"张伟", L"020-8888", 120));
        Embed();
    }
    static CustomFrm& editor() { return Instance<CustomFrm>(); }

    // The seeded customers' database ids, in seeding order, so ids[i] is the hidden id of grid row
    // i after the default load.
    std::vector<long long> ids;
};

// The grid has 14 columns: the name is in column 1 and the database id is in the last column, 13.
// Column 13 is what the delete, edit and picker tests use to tie a grid row to its record.
TEST_F(CustomersTest, LoadShowsEveryCustomerWithItsTotalsAndHiddenId) {
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().Model().ColumnCount(), 14u);
    EXPECT_EQ(Column(grid(), 1), (std::vector<std::wstring>{L"华印包装有限公司", L"新华书店", L"50%_特价印刷", L"光明日报社"}));
    EXPECT_EQ(grid().CellText(1, 3), L"2");
    EXPECT_EQ(grid().CellText(1, 4), L"1");
    EXPECT_EQ(grid().CellText(1, 5), L"1551");
    EXPECT_EQ(grid().CellText(1, 6), L"350.5");
    EXPECT_EQ(grid().CellText(1, 7), L"李四");
    EXPECT_EQ(grid().CellText(1, 11), L"2024-05-03 09:30:00");
    // A memo with "," stays in its cell; the id cell after it is the row's own.
    EXPECT_EQ(grid().CellText(2, 12), L"加急,双面");
    // If the comma split the memo, the id cell would hold a memo fragment instead of the number.
    EXPECT_EQ(grid().CellText(2, 13), std::to_wstring(ids[2]));
    // The toolbar lies in its frame along the bottom edge, the grid fills the rest.
    ASSERT_NE(page().TavrinFrame1, nullptr);
    // The frame's bottom edge must sit about 45 px above the page's bottom and the grid's height
    // must be the page height less the frame and about 75 px; each allows 15 px of slack for
    // border and caption metrics.
    EXPECT_NEAR(page().TavrinFrame1->Top() + page().TavrinFrame1->Height(), page().Height() - 45, 15);
    EXPECT_NEAR(grid().Height(), page().Height() - page().TavrinFrame1->Height() - 75, 15);
    EXPECT_EQ(button(L"TavrinButton1").Caption(), L"增加");
    EXPECT_EQ(button(L"TavrinButton5").Caption(), L"导出");
}

// Play presses the add button and runs each step inside the editor's modal loop once its condition
// holds. An empty "missed" list means every step ran.
TEST_F(CustomersTest, AddSavesTheTrimmedNameAndAppendsTheRowReadBackById) {
    std::wstring tel;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"type and save", Shown(editor()), [&] {
                             EXPECT_TRUE(editor().BtnSave->Enabled());
                             EXPECT_EQ(editor().CorpName->Text(), L"");
                             Type(*editor().CorpName, L"  东方纸业  ");
                             Type(*editor().Tel, L"05718765");
                             Type(*editor().Memo, L"新客户, 月结");
                             // Read back after typing to show that the phone box accepted all
                             // eight characters.
                             tel = editor().Tel->Text();
                             Press(*editor().BtnSave);
                         }}});
    ASSERT_TRUE(missed.empty());
    // The editor is no longer loaded once the save succeeds, which shows that saving also closed
    // it.
    EXPECT_FALSE(editor().Loaded());
    EXPECT_EQ(tel, L"05718765");

    // The lookup uses the trimmed name. If the surrounding spaces had been kept, no row would
    // match, id would be empty, and the assertion below would stop the test.
    const std::wstring id = Db(L"select id1 from tcustom where s_name=?", {L"东方纸业"});
    ASSERT_FALSE(id.empty());
    // The editor's slot carries the new record's id back as text, and it equals the database id
    // found above.
    EXPECT_EQ(core::FormSlots()[core::SlotCustomEditor].Result, id);
    ASSERT_EQ(grid().RowCount(), 5);
    EXPECT_EQ(grid().CellText(4, 1), L"东方纸业");
    EXPECT_EQ(grid().CellText(4, 8), L"05718765");
    EXPECT_EQ(grid().CellText(4, 12), L"新客户, 月结");
    EXPECT_EQ(grid().CellText(4, 13), id);
    // The new customer's count and sum columns begin at "0", taken from the table's defaults
    // rather than from the editor.
    EXPECT_EQ(grid().CellText(4, 3), L"0");  // the totals start at the table's defaults
    EXPECT_TRUE(std::regex_match(grid().CellText(4, 11), std::wregex(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    // Boxes left empty are stored as empty texts.
    EXPECT_EQ(Db(L"select count(*) from tcustom where id1=? and s_fax='' and s_account=''", {std::stoll(id)}), L"1");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增客户记录", L"新增客户保存并退出"}));
}

// A name of three spaces trims to nothing, and " 新华书店 " trims to an existing name. Each refusal
// raises a message box, and the editor must still be showing afterwards for the next step to run.
TEST_F(CustomersTest, AddRefusesAnEmptyAndADuplicateNameThenDiscardAddsNothing) {
    std::wstring required, duplicate;
    bool openAfterRefusals = false;
    auto missed = Play([&] { Press(button(L"TavrinButton1")); },
                       {{"save with blanks", Shown(editor()), [&] {
                             Type(*editor().CorpName, L"   ");
                             Press(*editor().BtnSave);
                         }},
                        AnswerMsgBox(&required, true),
                        {"save a taken name", Shown(editor()), [&] {
                             Type(*editor().CorpName, L" 新华书店 ");
                             Press(*editor().BtnSave);
                         }},
                        AnswerMsgBox(&duplicate, true),
                        {"discard", Shown(editor()), [&] {
                             // The editor is still loaded after two refused saves, so neither
                             // refusal closed it.
                             openAfterRefusals = editor().Loaded();
                             Press(*editor().BtnExit);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(required, L"单位名称为必填项目");
    EXPECT_EQ(duplicate, L"已存在该单位, 请重新填写.");
    EXPECT_TRUE(openAfterRefusals);
    EXPECT_EQ(db.Count(L"tcustom"), 4);
    EXPECT_EQ(grid().RowCount(), 4);
    // Discarding leaves the slot's result empty, so a caller can tell that nothing was added.
    EXPECT_EQ(core::FormSlots()[core::SlotCustomEditor].Result, L"");
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"新增客户记录", L"客户窗口放弃并退出"}));
}

// A customer added under a name its orders carry starts from their sums,
// judged where all of them end: sums that pass the range of exact cents on
// the way and come back are taken, sums that end beyond it are refused.
TEST_F(CustomersTest, ACustomerMadeAgainIsRefusedOnlyWhereItsOrdersEndBeyondTheRange) {
    // kMax is the top of the range quoted in the refusal texts, the largest value with two
    // decimals that the sums may reach.
    constexpr double kMax = 999'999'999'999.99;
    struct Order {
        bool settled;
        double total, receivable;
    };
    const struct {
        const wchar_t* name;
        std::vector<Order> orders;  // in id order
        const wchar_t* refusal;     // empty: added
    } cases[] = {
        {L"东方纸业", {{false, kMax, kMax}, {true, 5, 5}, {false, -5, -5}}, L""},
        {L"西山印刷",
         {{false, kMax, 1}, {false, 0.01, 1}},
         L"客户「西山印刷」的「∑￥总价」合计将超出范围 (-999999999999.99 至 999999999999.99), 未保存."},
        {L"南湖彩印",
         {{true, 1, -kMax}, {true, 1, -0.01}},
         L"客户「南湖彩印」的「￥应收款」合计将超出范围 (-999999999999.99 至 999999999999.99), 未保存."},
    };
    // Each inserted order gets the next number from 901 upwards, so order numbers never repeat
    // across cases.
    int no = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.name));
        for (const Order& o : c.orders)
            ASSERT_EQ(db::Execute(db.conn(),
                                  L"insert into tbill (s_no, s_corp, n_ynfinish, f_sumprice, f_recepay) "
                                  L"values (?,?,?,?,?)",
                                  db::Values{std::to_wstring(++no), std::wstring(c.name), o.settled ? 1L : 0L,
                                             db::Real(o.total), db::Real(o.receivable)}),
                      S_OK);
        std::wstring message;
        std::vector<Step> steps = {{"add the name", Shown(editor()), [&] {
                                        Type(*editor().CorpName, c.name);
                                        Press(*editor().BtnSave);
                                    }}};
        // A non-empty refusal text means the editor must refuse the save. The message box is then
        // answered and the editor discarded, because a refusal leaves it open.
        if (*c.refusal) {
            steps.push_back(AnswerMsgBox(&message, true));
            steps.push_back({"discard", Shown(editor()), [&] { Press(*editor().BtnExit); }});
        }
        auto missed = Play([&] { Press(button(L"TavrinButton1")); }, std::move(steps));
        ASSERT_TRUE(missed.empty());
        EXPECT_FALSE(editor().Loaded());
        EXPECT_EQ(message, c.refusal);
        const std::wstring added = Db(L"select count(*) from tcustom where s_name=?", {std::wstring(c.name)});
        // A refused save must leave no customer with that name, and an accepted one must leave
        // exactly one.
        EXPECT_EQ(added, *c.refusal ? L"0" : L"1");
    }
    // The one customer that was added starts from its three orders: counts of 3 and 2, and both
    // sums exactly kMax after passing above it.
    EXPECT_EQ(Db(L"select count(*) from tcustom where s_name=? and n_billcount=3 and n_nobillcount=2 and "
                 L"f_sumprice=? and f_nosumprice=?",
                 {L"东方纸业", db::Real(kMax), db::Real(kMax)}),
              L"1");
}

TEST_F(CustomersTest, EditRewritesTheRowInPlaceAndTheUnchangedNamePasses) {
    // The add time is read before the edit so the test can show that saving an edit rewrites it.
    const std::wstring before = Db(L"select s_addtime from tcustom where id1=?", {ids[1]});
    bool locked = false;
    std::wstring loadedName, loadedTel;
    auto missed = Play([&] { DoubleClickCell(grid(), 1, 2); },
                       {{"change and save", Shown(editor()), [&] {
                             // In edit mode the name box is locked, so the name loaded from the
                             // row is also the one saved.
                             locked = editor().CorpName->Locked();
                             loadedName = editor().CorpName->Text();
                             loadedTel = editor().Tel->Text();
                             Type(*editor().CorpName, L"改名");  // read-only: nothing is typed
                             Type(*editor().Tel, L"0219999");
                             Type(*editor().ContactMan, L"李四四");
                             Press(*editor().BtnSave);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(locked);
    EXPECT_EQ(loadedName, L"新华书店");
    EXPECT_EQ(loadedTel, L"021-5555");
    // The edit rewrites row 1 in place: the row count is unchanged, the changed fields show the
    // new text, the number in column 6 and the hidden id stay, and row 0 is untouched.
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().CellText(1, 1), L"新华书店");
    EXPECT_EQ(grid().CellText(1, 7), L"李四四");
    EXPECT_EQ(grid().CellText(1, 8), L"0219999");
    EXPECT_EQ(grid().CellText(1, 6), L"350.5");
    EXPECT_EQ(grid().CellText(1, 13), std::to_wstring(ids[1]));
    EXPECT_EQ(grid().CellText(0, 8), L"010-62345678");
    EXPECT_EQ(Db(L"select s_tel from tcustom where id1=?", {ids[1]}), L"0219999");
    // A save stamps s_addtime again, so the value differs from the one read before the edit.
    EXPECT_NE(Db(L"select s_addtime from tcustom where id1=?", {ids[1]}), before);
    EXPECT_EQ(core::FormSlots()[core::SlotCustomEditor].Result, std::to_wstring(ids[1]));
    // The edit's save writes the same status text as an add's save.
    EXPECT_EQ(StatusLog(), (std::vector<std::wstring>{L"客户记录修改、查看", L"新增客户保存并退出"}));
}

TEST_F(CustomersTest, EditKeepsTheLockedNameWhateverTheBoxSaysAndAGoneRowStaysOpen) {
    // The box is read-only to typing; text put into it by code renames nothing either.
    auto missed = Play([&] { DoubleClickCell(grid(), 0, 1); }, {{"rename onto another", Shown(editor()), [&] {
                                                                     // Setting the locked box's text through code still
                                                                     // does not rename the record, even onto another
                                                                     // customer's name.
                                                                     editor().CorpName->Text(L"光明日报社");
                                                                     Press(*editor().BtnSave);
                                                                 }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(editor().Loaded());
    EXPECT_EQ(Db(L"select s_name from tcustom where id1=?", {ids[0]}), L"华印包装有限公司");
    EXPECT_EQ(Db(L"select count(*) from tcustom where s_name=?", {L"光明日报社"}), L"1");

    // Second round: the record is deleted while its editor is open.
    std::wstring gone;
    bool stillOpen = false;
    missed = Play([&] { DoubleClickCell(grid(), 0, 1); },
                  {{"save after the row went", Shown(editor()),
                    [&] {
                        db::Execute(db.conn(), L"delete from tcustom where id1=?", {ids[0]});
                        // Press returns only after the refusal box has been answered by the
                        // following step, so stillOpen sees the editor as it is after the refusal.
                        Press(*editor().BtnSave);
                        stillOpen = editor().Loaded();
                        PressCloseBox(*editor().TavrinForm1);
                    }},
                   AnswerMsgBox(&gone, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(gone, L"该记录已不存在 (可能已被删除), 未保存.");
    EXPECT_TRUE(stillOpen);
    // Only the deleted row is gone. The refused save neither re-inserted it nor renamed another
    // row.
    EXPECT_EQ(db.Count(L"tcustom"), 3);
    EXPECT_EQ(Db(L"select count(*) from tcustom where s_name=?", {L"光明日报社"}), L"1");
    // The row is gone, so the re-read finds nothing and the grid row stays as it was.
    EXPECT_EQ(grid().CellText(0, 1), L"华印包装有限公司");
    EXPECT_EQ(StatusLog(),
              (std::vector<std::wstring>{L"客户记录修改、查看", L"新增客户保存并退出", L"客户记录修改、查看"}));
}

// The slot is filled by hand and the editor is shown directly, without going through the page.
// Both cases use the same RecordId but different names, yet the phone box shows the named
// customer's number or nothing. So view mode loads by the name in Param.
TEST_F(CustomersTest, ViewModeShowsTheRowButSavesNothing) {
    struct Case {
        std::wstring name;
        std::wstring tel;
    } cases[] = {{L"光明日报社", L"020-8888"}, {L"没有这家", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tel.begin(), c.tel.end()));
        // Both the log and the slot are cleared so a previous iteration cannot satisfy this one's
        // checks.
        StatusLog().clear();
        core::ResetFormSlot(core::SlotCustomEditor);
        core::FormSlot& slot = core::FormSlots()[core::SlotCustomEditor];
        slot.Mode = core::ModeView;
        slot.Param = c.name;
        slot.RecordId = static_cast<int16_t>(ids[3]);
        bool saveEnabled = true, locked = true;
        std::wstring tel;
        auto missed = Play([&] { editor().ShowModal(); },
                           {{"look, type, try to save, close", Shown(editor()), [&] {
                                 saveEnabled = editor().BtnSave->Enabled();
                                 locked = editor().CorpName->Locked();
                                 tel = editor().Tel->Text();
                                 Type(*editor().Memo, L"看看");
                                 Press(*editor().BtnSave);
                                 PressCloseBox(*editor().TavrinForm1);
                             }}});
        ASSERT_TRUE(missed.empty());
        // In view mode the save button is disabled and the name is not locked. The typed memo
        // never reaches the database, no result is returned and no status is logged.
        EXPECT_FALSE(saveEnabled);
        EXPECT_FALSE(locked);
        EXPECT_EQ(tel, c.tel);
        EXPECT_EQ(Db(L"select s_memo from tcustom where id1=?", {ids[3]}), L"");
        EXPECT_EQ(slot.Result, L"");
        EXPECT_TRUE(StatusLog().empty());
    }
}

TEST_F(CustomersTest, DeleteOfTwoRowsRemovesExactlyTheirIdsInOneGo) {
    std::wstring question;
    // GetSelectedRows reports ticked rows as comma-separated indexes, so ticking rows 0 and 2
    // gives "0,2".
    TickRow(grid(), 0);
    TickRow(grid(), 2);
    ASSERT_EQ(grid().GetSelectedRows(), L"0,2");
    // Cancel changes nothing.
    auto missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(&question, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(question, L"是否确定删除？");
    EXPECT_EQ(db.Count(L"tcustom"), 4);
    EXPECT_TRUE(StatusLog().empty());

    // After the confirmation, both ticked records go in one delete. The remaining ids come back in
    // id order, which matches seeding order because the seeded ids ascend.
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(db.Count(L"tcustom"), 2);
    EXPECT_EQ(Db(L"select group_concat(id1) from (select id1 from tcustom order by id1)"),
              std::to_wstring(ids[1]) + L"," + std::to_wstring(ids[3]));
    EXPECT_EQ(Column(grid(), 13), (std::vector<std::wstring>{std::to_wstring(ids[1]), std::to_wstring(ids[3])}));
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"删除所选客户记录"});
}

TEST_F(CustomersTest, DeleteRefusesAnIdPastThirtyTwoBitsAndKeepsEveryRow) {
    // 2147483648 is one past the largest signed 32-bit value.
    db::Execute(db.conn(), L"insert into tcustom (id1, s_name) values (2147483648, '远方客户')");
    page().SearchRecords_Click();
    ASSERT_EQ(grid().RowCount(), 5);
    TickRow(grid(), 1);
    TickRow(grid(), 4);
    std::wstring refusal;
    // The confirmation is answered and then the refusal, which names the oversized id. No row is
    // deleted, not even the ordinary one ticked with it.
    auto missed = Play([&] { Press(button(L"TavrinButton2")); },
                       {AnswerMsgBox(nullptr, true), AnswerMsgBox(&refusal, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_NE(refusal.find(L"2147483648"), std::wstring::npos);
    EXPECT_EQ(db.Count(L"tcustom"), 5);
    EXPECT_EQ(grid().RowCount(), 5);
    // Nor can it be opened for editing through a 32-bit record.
    missed = Play([&] { DoubleClickCell(grid(), 4, 1); }, {AnswerMsgBox(&refusal, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_NE(refusal.find(L"2147483648"), std::wstring::npos);
    EXPECT_FALSE(editor().Loaded());
}

TEST_F(CustomersTest, AnIdPastSixteenBitsIsEditedAndDeletedLikeAnyOther) {
    // 40000 is above 32767, the largest signed 16-bit value, but within 32 bits.
    db::Execute(db.conn(), L"insert into tcustom (id1, s_name) values (40000, '远方客户')");
    page().SearchRecords_Click();
    ASSERT_EQ(grid().RowCount(), 5);
    ASSERT_EQ(grid().CellText(4, 13), L"40000");
    std::wstring name;
    auto missed = Play([&] { DoubleClickCell(grid(), 4, 1); }, {{"change and save", Shown(editor()), [&] {
                                                                    name = editor().CorpName->Text();
                                                                    Type(*editor().Tel, L"0571");
                                                                    Press(*editor().BtnSave);
                                                                }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(name, L"远方客户");
    // The slot's RecordId reads back as 40000, and the phone number lands on record 40000 itself.
    EXPECT_EQ(core::FormSlots()[core::SlotCustomEditor].RecordId, 40000);
    // Written to its own row, not to a wrapped id.
    EXPECT_EQ(Db(L"select s_tel from tcustom where id1=40000"), L"0571");
    EXPECT_EQ(grid().CellText(4, 8), L"0571");

    // Deleting the same row removes exactly that record and its grid row.
    TickRow(grid(), 4);
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(db.Count(L"tcustom"), 4);
    EXPECT_EQ(Db(L"select count(*) from tcustom where id1=40000"), L"0");
    EXPECT_EQ(grid().RowCount(), 4);
}

TEST_F(CustomersTest, NameSearchListsTheNamesContainingTheTextLiterally) {
    // Each pair is a search text and the names expected in grid order. "%" and "_" find only the
    // name that contains them, the quoted text finds nothing, and empty text lists everyone.
    ExpectNameSearches({
        {L"华", {L"华印包装有限公司", L"新华书店"}},
        {L"%", {L"50%_特价印刷"}},
        {L"_", {L"50%_特价印刷"}},
        {L"' or 1=1 --", {}},
        {L"", {L"华印包装有限公司", L"新华书店", L"50%_特价印刷", L"光明日报社"}},
    });
}

TEST_F(CustomersTest, CompoundSearchWithANumberEqualAndALikeCondition) {
    auto& builder = Instance<dialogs::AskSqlFrm>();
    // Clicking the value column opens an edit box that takes focus. EM_SETSEL from 0 to -1 selects
    // its whole text, so the characters sent with WM_CHAR (repeat count 1) replace the default
    // instead of being appended.
    auto typeValue = [&](long row, const std::wstring& value) {
        ClickCell(*builder.TavrinListA1, row, 2);
        HWND edit = GetFocus();
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t ch : value) SendMessageW(edit, WM_CHAR, ch, 1);
    };
    struct Case {
        std::vector<std::pair<long, std::wstring>> ticks;  // builder row, value typed (empty: keep the default)
        std::vector<std::wstring> names;
    } cases[] = {
        {{{1, L""}}, {L"华印包装有限公司", L"50%_特价印刷"}},          // 未付款 == 0
        {{{1, L"350.5"}}, {L"新华书店"}},
        {{{5, L"张"}}, {L"华印包装有限公司", L"光明日报社"}},            // 联系人 Like 张
        {{{5, L"张"}, {1, L"120"}}, {L"光明日报社"}},
        {{{0, L"新华书店"}}, {L"新华书店"}},                              // 客户名称 = text
        {{{5, L"%"}}, {}},                                               // "%" is no wildcard
        {{}, {L"华印包装有限公司", L"新华书店", L"50%_特价印刷", L"光明日报社"}},
    };
    for (const auto& c : cases) {
        // &c - cases is the case's index in the array.
        SCOPED_TRACE(testing::Message() << "query #" << (&c - cases));
        long rowsOffered = 0;
        auto missed = Play([&] { Press(button(L"TavrinButton6")); },
                           {{"tick and confirm", Shown(builder), [&] {
                                 rowsOffered = builder.TavrinListA1->RowCount();
                                 for (const auto& [row, value] : c.ticks) {
                                     TickRow(*builder.TavrinListA1, row);
                                     if (!value.empty()) typeValue(row, value);
                                 }
                                 Press(*builder.MacButton1);
                             }}});
        ASSERT_TRUE(missed.empty());
        // The builder offers six condition rows each time it opens.
        EXPECT_EQ(rowsOffered, 6);
        EXPECT_EQ(Column(grid(), 1), c.names);
    }
    // Cancel leaves the grid as it was; the compound search writes no status text.
    auto missed = Play([&] { Press(button(L"TavrinButton6")); },
                       {{"tick and cancel", Shown(builder), [&] {
                             // A ticked row followed by cancel must leave the grid's four rows as
                             // they were.
                             TickRow(*builder.TavrinListA1, 3);
                             Press(*builder.MacButton2);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_TRUE(StatusLog().empty());
}

TEST_F(CustomersTest, FortyThousandRowsAreOpenedByRowAndDeletedByASelectAll) {
    // Ids from 5 to 40004: most of them past 32,767.
    ASSERT_EQ(db::Execute(db.conn(), L"with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                                     L"insert into tcustom (s_name) select '批量客户' || i from n"),
              S_OK);
    // The search text keeps only the bulk rows, so the four seeded customers stay out of the grid
    // and therefore out of the later delete.
    page().AskTxt->Text(L"批量");
    page().SearchRecords_Click();
    ASSERT_EQ(grid().RowCount(), 40000);

    // The last row, reached with the keyboard, opens its own record.
    SetFocus(grid().Hwnd());
    // VK_END moves the current row to the last row, index 39999. VK_RETURN then opens that row's
    // record, a bulk customer whose id is above 32767.
    controls::test::Key(grid().Hwnd(), VK_END);
    EXPECT_EQ(page().CurrentRow, 39999);
    std::wstring name;
    auto missed = Play([&] { controls::test::Key(grid().Hwnd(), VK_RETURN); },
                       {{"look and leave", Shown(editor()), [&] {
                             name = editor().CorpName->Text();
                             Press(*editor().BtnExit);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(name, L"批量客户40000");
    // The slot's record id matches the hidden id in the last grid row, so the id was not cut short
    // on the way to the editor.
    EXPECT_EQ(std::to_wstring(core::FormSlots()[core::SlotCustomEditor].RecordId), grid().CellText(39999, 13));

    // The select-all box ticks all 40000 rows, and one confirmed delete removes them all.
    Press(*page().TavrinCheck1);
    missed = Play([&] { Press(button(L"TavrinButton2")); }, {AnswerMsgBox(nullptr, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(grid().RowCount(), 0);
    // Exactly the rows on show went: the four customers the search left out stay.
    EXPECT_EQ(db.Count(L"tcustom"), 4);
    EXPECT_EQ(Db(L"select group_concat(id1) from (select id1 from tcustom order by id1)"),
              std::to_wstring(ids[0]) + L"," + std::to_wstring(ids[1]) + L"," + std::to_wstring(ids[2]) + L"," +
                  std::to_wstring(ids[3]));
}

TEST_F(CustomersTest, SelectAllTicksEveryRowAndClearsThemAgain) {
    controls::TavrinCheck& all = *page().TavrinCheck1;
    EXPECT_EQ(all.Caption(), L"全选");
    // Each press of the box flips its value between 1 and 0, ticking every row or clearing every
    // tick.
    Press(all);
    EXPECT_EQ(all.Value(), 1);
    EXPECT_EQ(grid().GetSelectedRows(), L"0,1,2,3");
    Press(all);
    EXPECT_EQ(all.Value(), 0);
    EXPECT_EQ(grid().GetSelectedRows(), L"");
}

// Export: the program folder is a scratch folder holding only the template, so
// nothing is written beside the build's program.
class CustomersExportTest : public CustomersTest {
protected:
    // The base SetUp runs first so the page and its rows exist before the export folder and
    // template are prepared. TearDown tears the page down before deleting the folder.
    void SetUp() override {
        CustomersTest::SetUp();
        folder = std::make_unique<ExportFolder>(sheet::kCustomMsTemplate);
        ASSERT_TRUE(folder->ok());
    }
    void TearDown() override {
        CustomersTest::TearDown();
        folder.reset();
    }
    std::unique_ptr<ExportFolder> folder;
};

TEST_F(CustomersExportTest, RowsZeroAndTwoGoToSheetRowsFourAndSix) {
    std::wstring nothing;
    // With no row ticked, the export is refused before any file is written.
    auto missed = Play([&] { Press(button(L"TavrinButton5")); }, {AnswerMsgBox(&nothing, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(nothing, L"未选定任何记录, 不能导出.");

    TickRow(grid(), 0);
    TickRow(grid(), 2);
    std::wstring open;
    // Answering "no" to the open question keeps the exported file from being opened, so the test
    // can read it.
    missed = Play([&] { Press(button(L"TavrinButton5")); }, {AnswerMsgBox(&open, false)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(open, L"是否打开已导出文件？");
    // The status line records the full path of the written file.
    const std::wstring path = folder->ExportPath(L"客户汇总表.xlsx");
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"导出客户汇总表, 路径:" + path});
    // Grid row n lands on sheet row 4 + n, and column A holds n + 1: grid row 0 goes to row 4 with
    // "1", and grid row 2 to row 6 with "3". Row 5 stays blank because grid row 1 was not ticked.
    CheckExport(path,
                {
                    {L"A1", L"客户汇总表"},
                    {L"A4", L"1", true}, {L"B4", L"华印包装有限公司"}, {L"C4", L"6222 0200 4100"}, {L"D4", L"2", true},
                    {L"F4", L"1200.5", true}, {L"H4", L"张三"}, {L"I4", L"010-62345678"}, {L"L4", L"2024-05-03 09:30:00"},
                    {L"M4", L""},  // the memo is not exported
                    {L"A5", L""}, {L"B5", L""},  // row 1 was not selected
                    {L"A6", L"3", true}, {L"B6", L"50%_特价印刷"}, {L"H6", L"王五"}, {L"M6", L""},
                },
                L"customers_export");
}

TEST_F(CustomersExportTest, AMissingTemplateIsReportedNotAnnouncedAsDone) {
    // With the template removed, the export must fail. The message must start with 导出失败 (rfind at
    // position 0 tests the prefix), and no status line or output file may appear.
    DeleteFileW(folder->TemplatePath().c_str());
    TickRow(grid(), 1);
    std::wstring failure;
    auto missed = Play([&] { Press(button(L"TavrinButton5")); }, {AnswerMsgBox(&failure, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(failure.rfind(L"导出失败", 0), 0u);
    EXPECT_TRUE(StatusLog().empty());
    EXPECT_EQ(GetFileAttributesW(folder->ExportPath(L"客户汇总表.xlsx").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Each case presets the slot's result to "before". Confirming with no row chosen, leaving with 退出
// and closing the window all keep it. A clicked row, whichever column was clicked, or a
// double-clicked row hands back that row's name.
TEST_F(CustomersTest, PickerHandsBackTheChosenUnitName) {
    auto& picker = Instance<CustomAsk>();
    core::FormSlot& slot = core::FormSlots()[core::SlotCustomPicker];
    struct Case {
        const char* how;
        std::function<void()> act;
        std::wstring result;
    } cases[] = {
        {"确定 before any row", [&] { Press(*picker.MacButton1); }, L"before"},
        {"退出 after a row", [&] { ClickCell(*picker.TavrinListA1, 1, 1); Press(*picker.MacButton2); }, L"before"},
        {"close box", [&] { ClickCell(*picker.TavrinListA1, 1, 1); PressCloseBox(*picker.TavrinForm1); }, L"before"},
        {"row then 确定", [&] { ClickCell(*picker.TavrinListA1, 1, 2); Press(*picker.MacButton1); }, L"新华书店"},
        {"double click", [&] { DoubleClickCell(*picker.TavrinListA1, 3, 4); }, L"光明日报社"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        slot.Result = L"before";
        long rows = 0;
        auto missed = Play([&] { picker.ShowModal(); }, {{c.how, Shown(picker), [&] {
                                                             rows = picker.TavrinListA1->RowCount();
                                                             c.act();
                                                         }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(slot.Result, c.result);
        EXPECT_FALSE(picker.Loaded());
    }
}

// 增加 in the picker opens the editor. The last step waits until the editor has closed and the
// picker list has reloaded to five rows, then picks the new fifth row by double-click.
TEST_F(CustomersTest, PickerAddsACustomerThroughTheEditorAndPicksIt) {
    auto& picker = Instance<CustomAsk>();
    std::wstring lastName;
    auto missed = Play([&] { picker.ShowModal(); },
                       {{"add", Shown(picker), [&] { Press(*picker.TavrinButton3); }},
                        {"type and save", Shown(editor()), [&] {
                             Type(*editor().CorpName, L"城南印务");
                             Press(*editor().BtnSave);
                         }},
                        {"pick the new row", [&] { return !editor().Loaded() && picker.TavrinListA1->RowCount() == 5; }, [&] {
                             lastName = picker.TavrinListA1->CellText(4, 1);
                             DoubleClickCell(*picker.TavrinListA1, 4, 1);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(lastName, L"城南印务");
    EXPECT_EQ(core::FormSlots()[core::SlotCustomPicker].Result, L"城南印务");
    EXPECT_EQ(db.Count(L"tcustom"), 5);
}

TEST_F(CustomersTest, PickerEditsTheChosenCustomerAndKeepsItsRowAsShown) {
    auto& picker = Instance<CustomAsk>();
    core::FormSlot& slot = core::FormSlots()[core::SlotCustomPicker];
    slot.Result = L"before";
    bool editorBeforeChoice = true;
    std::wstring loaded, rowAfter;
    auto missed = Play([&] { picker.ShowModal(); },
                       {{"修改 before a row, then a row", Shown(picker), [&] {
                             Press(*picker.TavrinButton4);
                             editorBeforeChoice = editor().Loaded();
                             ClickCell(*picker.TavrinListA1, 2, 1);
                             Press(*picker.TavrinButton4);
                         }},
                        {"edit the memo", Shown(editor()), [&] {
                             loaded = editor().Memo->Text();
                             EXPECT_TRUE(editor().CorpName->Locked());
                             Type(*editor().Memo, L"单面");
                             Press(*editor().BtnSave);
                         }},
                        {"leave", [&] { return !editor().Loaded(); }, [&] {
                             // Read after the save, row 2 still shows the same customer. Leaving
                             // with 退出 returns no choice, so the preset result stays.
                             rowAfter = picker.TavrinListA1->CellText(2, 1);
                             Press(*picker.MacButton2);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_FALSE(editorBeforeChoice);
    EXPECT_EQ(loaded, L"加急,双面");
    EXPECT_EQ(Db(L"select s_memo from tcustom where id1=?", {ids[2]}), L"单面");
    EXPECT_EQ(rowAfter, L"50%_特价印刷");
    EXPECT_EQ(slot.Result, L"before");
}

// A plain test with no fixture, so the registrations are made here before each form is looked up
// by class name. Each entry's instance must be the same object that Instance returns.
TEST(CustomerForms, RegisteredForTheMainWindowAndTheQueryBuilder) {
    stock::RegisterCustomerForms();
    const core::FormEntry* list = core::FindForm(L"CustomMsFrm");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, core::FormKind::ListPage);
    EXPECT_EQ(list->slot, core::SlotCustomList);
    EXPECT_EQ(list->caption, L"客户管理");
    EXPECT_EQ(list->arrangeOrder, 3);  // after orders, accounts and stock; before movements
    EXPECT_FALSE(list->adminOnly);
    EXPECT_EQ(&list->instance(), &Instance<CustomMsFrm>());
    const core::FormEntry* edit = core::FindForm(L"CustomFrm");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->kind, core::FormKind::Editor);
    EXPECT_EQ(edit->slot, core::SlotCustomEditor);
    EXPECT_EQ(edit->caption, L"客户记录");
    EXPECT_FALSE(edit->adminOnly);
    EXPECT_EQ(&edit->instance(), &Instance<CustomFrm>());
    const core::FormEntry* pick = core::FindForm(L"CustomAsk");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->kind, core::FormKind::Picker);
    EXPECT_EQ(pick->slot, core::SlotCustomPicker);
    EXPECT_EQ(pick->caption, L"客户列表查询");
    EXPECT_EQ(&pick->instance(), &Instance<CustomAsk>());
}

TEST_F(CustomersTest, ScreenshotOfThePageWithChineseRows) {
    // The window moves to 40,40 at its current size. The ticked row, the clicked cell and the
    // typed search text give the capture visible state.
    SetWindowPos(host.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    TickRow(grid(), 1);
    ClickCell(grid(), 3, 1);
    Type(*page().AskTxt, L"印刷");
    auto shot = dialogs::testing::CaptureWindow(host.Hwnd());
    const int w = shot->width();
    // The grid's header row is drawn, and the frame at the bottom differs from the grid's white.
    const uint32_t* px = shot->bits();
    const RECT g = {0, 0, static_cast<LONG>(grid().PixelWidth()), static_cast<LONG>(grid().PixelHeight())};
    // The grid is taken to start at the capture's origin. The pixel 5 rows from the top at
    // mid-width, in the header, must differ from the one 5 rows above the grid's bottom. Masking
    // with 0xFFFFFF compares only the colour channels.
    EXPECT_NE(px[5 * w + g.right / 2] & 0xFFFFFF, px[(g.bottom - 5) * w + g.right / 2] & 0xFFFFFF);
    EXPECT_TRUE(dialogs::testing::SaveScreen(*shot, L"customers.png"));
}

}  // namespace
