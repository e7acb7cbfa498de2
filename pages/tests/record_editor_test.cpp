// The editor template's save as one transaction: a test editor over tcustom
// whose extras post to tstuff beside the row, and can be told to refuse at
// each of the three hooks. A refusal gives one message, writes nothing and
// leaves the editor open with what was typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/MsgBox.h"
#include "core/testing/WindowTesting.h"
#include "pages/RecordEditor.h"

namespace {

using namespace tavrin;
using namespace tavrin::pages;
using namespace tavrin::wintest;
using controls::Instance;

// The definition maps the CorpName and Tel boxes to the columns s_name and s_tel. CorpName must be
// filled, and it must not match an existing row when the row is new or renamed. The record's
// Result is the new row id, and saveStatus is the text a successful save leaves in StatusLog.
EditorDef PostingDef() {
    EditorDef s;
    s.formName = L"PostingFrm";
    s.slot = core::SlotCustomEditor;
    s.table = L"tcustom";
    s.titleSuffix = L"-客户记录";
    s.fields = {
        {L"CorpName", L"单位名称：", L"s_name", 1440, 600, 3375, 300},
        {L"Tel", L"电话：", L"s_tel", 1440, 960, 2295, 300},
    };
    s.nameBox = L"CorpName";
    s.requiredMessage = L"单位名称为必填项目";
    s.unique = UniqueCheck::NewAndRenamed;
    s.duplicateMessage = L"已存在该单位, 请重新填写.";
    s.result = ResultKind::NewRowId;
    s.saveStatus = L"保存并退出";
    return s;
}

// Selects which of the three hooks refuses; None lets every hook pass.
enum class Refuse { None, Check, Write, Save };

class PostingFrm : public RecordEditor {
public:
    PostingFrm() : RecordEditor(PostingDef()) {}
    Refuse refuse = Refuse::None;
    std::vector<long long> savedIds;  // what SaveExtras was handed

protected:
    HookResult CheckExtras(const std::wstring& name) override {
        // The message embeds the typed name, which the first case expects as "名称 东方纸业 不可用".
        if (refuse == Refuse::Check) return HookResult::Refuse(L"名称 " + name + L" 不可用");
        return HookResult::Ok();
    }
    HookResult WriteExtras(IDataRecordset* rs, bool) override {
        // The memo is set on the row before the refusal, so the Write case shows that a value the
        // hook already wrote is not kept.
        db::Set(rs, L"s_memo", L"posted");
        if (refuse == Refuse::Write) return HookResult::Refuse(L"备注写入失败");
        return HookResult::Ok();
    }
    HookResult SaveExtras(IDataRecordset* rs, bool isNew, long long rowId) override {
        // The id is recorded before anything can fail, so the test can tell that the hook ran even
        // when it refuses.
        savedIds.push_back(rowId);
        // Another row of another table, on the same connection, after the row itself.
        HRESULT hr = db::Execute(core::DbConnection().Get(), L"update tstuff set n_stock = n_stock + 1, s_memo=?",
                                 {db::GetText(rs, L"s_name")});
        // A failed statement becomes a refusal that carries the database error text.
        if (FAILED(hr)) return HookResult::Refuse(L"库存过账失败: " + db::ErrorText(hr));
        // This refusal comes after the update succeeded, so the Save case checks that the tstuff
        // change is rolled back along with the row.
        if (refuse == Refuse::Save) return HookResult::Refuse(L"库存过账失败");
        (void)isNew;
        return HookResult::Ok();
    }
};

class RecordEditorTest : public ::testing::Test {
protected:
    // Every test starts from one tstuff row with stock 100, which all the checks compare against.
    // The log is cleared, and the editor's slot is reset and put into new mode so that saving
    // inserts a row.
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        StatusLog().clear();
        db::Execute(db.conn(), L"insert into tstuff (s_name, n_stock) values ('铜版纸', 100)");
        ASSERT_EQ(db.Text(L"select n_stock from tstuff"), L"100");
        core::ResetFormSlot(core::SlotCustomEditor);
        core::FormSlots()[core::SlotCustomEditor].Mode = core::ModeNew;
    }
    PostingFrm& editor() { return Instance<PostingFrm>(); }
    DbCopy db;
};

TEST_F(RecordEditorTest, ARefusingHookGivesOneMessageWritesNothingAndKeepsTheEditorOpen) {
    struct Case {
        Refuse refuse;
        const wchar_t* message;
    } cases[] = {
        {Refuse::Check, L"名称 东方纸业 不可用"},
        {Refuse::Write, L"备注写入失败"},
        {Refuse::Save, L"库存过账失败"},
    };
    // The same editor is reused for all three cases, so refuse and savedIds are reset on each
    // pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "refusing hook #" << static_cast<int>(c.refuse));
        editor().refuse = c.refuse;
        editor().savedIds.clear();
        std::vector<std::wstring> messages;
        std::wstring kept;
        bool open = false;
        // The first step types into both boxes and saves, the second takes the message and the
        // third must find the editor shown again. The test requires missed to be empty.
        auto missed = Play([&] { editor().ShowModal(); },
                           {{"type and save", Shown(editor()), [&] {
                                 Type(*editor().Box(L"CorpName"), L"东方纸业");
                                 Type(*editor().Box(L"Tel"), L"05718765");
                                 Press(*editor().SaveButton);
                             }},
                            {"the one message", MsgBoxShown(), [&] {
                                 messages.push_back(core::MsgBoxForm().MessageText);
                                 Press(*core::MsgBoxForm().BtnEnter);
                             }},
                            {"still open", Shown(editor()), [&] {
                                 open = true;
                                 EXPECT_FALSE(core::MsgBoxForm().Visible()) << "a second message";
                                 // Both boxes are joined with "|", so a single comparison checks
                                 // that both typed values survived.
                                 kept = editor().Box(L"CorpName")->Text() + L"|" + editor().Box(L"Tel")->Text();
                                 // Exit discards the typed record, so nothing is saved after the
                                 // check.
                                 Press(*editor().ExitButton);
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(messages, std::vector<std::wstring>{c.message});
        EXPECT_TRUE(open);
        EXPECT_EQ(kept, L"东方纸业|05718765");
        EXPECT_EQ(db.Count(L"tcustom"), 0);
        // coalesce turns the null memo into '', so an untouched row reads "100", and any kept memo
        // or stock change would alter it.
        EXPECT_EQ(db.Text(L"select n_stock || coalesce(s_memo, '') from tstuff"), L"100");
        // The save hook ran (and was rolled back) only when the row got that far.
        EXPECT_EQ(editor().savedIds.size(), c.refuse == Refuse::Save ? 1u : 0u);
        // A refused save leaves the slot's Result empty.
        EXPECT_EQ(core::FormSlots()[core::SlotCustomEditor].Result, L"");
    }
}

TEST_F(RecordEditorTest, TheRowAndWhatTheSaveHookWritesAreCommittedTogether) {
    editor().refuse = Refuse::None;
    editor().savedIds.clear();
    auto missed = Play([&] { editor().ShowModal(); }, {{"type and save", Shown(editor()), [&] {
                                                            // The name is typed with surrounding spaces, and the
                                                            // query below finds it stored trimmed.
                                                            Type(*editor().Box(L"CorpName"), L"  东方纸业 ");
                                                            Press(*editor().SaveButton);
                                                        }}});
    ASSERT_TRUE(missed.empty());
    // After a successful save the editor is expected to no longer be loaded.
    EXPECT_FALSE(editor().Loaded());
    const std::wstring id = db.Text(L"select id1 from tcustom where s_name='东方纸业' and s_memo='posted'");
    ASSERT_FALSE(id.empty());
    // The hook was handed the new row's id, and the record's Result names it,
    // although the hook wrote another table after the row.
    EXPECT_EQ(editor().savedIds, std::vector<long long>{std::stoll(id)});
    EXPECT_EQ(core::FormSlots()[core::SlotCustomEditor].Result, id);
    // Stock rose by one and the memo is the saved name, so the hook's write was committed with the
    // row.
    EXPECT_EQ(db.Text(L"select n_stock || coalesce(s_memo, '') from tstuff"), L"101东方纸业");
    // A successful save logs exactly the definition's saveStatus text, once.
    EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"保存并退出"});
}

TEST_F(RecordEditorTest, ADuplicateNameIsRefusedInsideTheTransactionAndNothingIsPosted) {
    // The existing customer makes the typed name a duplicate, so the unique check must refuse it.
    db.AddCustomer(L"东方纸业", L"张三", L"0571");
    editor().refuse = Refuse::None;
    editor().savedIds.clear();
    std::wstring duplicate;
    auto missed = Play([&] { editor().ShowModal(); },
                       {{"type a taken name", Shown(editor()), [&] {
                             Type(*editor().Box(L"CorpName"), L"东方纸业");
                             Press(*editor().SaveButton);
                         }},
                        AnswerMsgBox(&duplicate, true),
                        {"discard", Shown(editor()), [&] { Press(*editor().ExitButton); }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(duplicate, L"已存在该单位, 请重新填写.");
    // Only the pre-existing row remains, the save hook was never called, and stock is unchanged.
    EXPECT_EQ(db.Count(L"tcustom"), 1);
    EXPECT_TRUE(editor().savedIds.empty());
    EXPECT_EQ(db.Text(L"select n_stock from tstuff"), L"100");
}

}  // namespace
