// The delete under Wine as a user without root's rights sees it, run by as_user.sh, which
// makes the user, a Wine prefix of theirs and the folders (TAVRIN_USER_TREE): nb is root's
// with mode 711 (passed through, never listed), me below it the user's own. A folder in me
// is deleted; a folder of the user's holding a subfolder of mode 555 stops there, and the
// stop says the subfolder could not be written.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "dialogs/path/tests/DeleteTesting.h"

namespace {

using namespace tavrin::dialogs;
using namespace tavrin::dialogs::deletetest;

class DeleteAsAUser : public ::testing::Test {
protected:
    void SetUp() override {
        tree = Variable(L"TAVRIN_USER_TREE");
        ASSERT_FALSE(tree.empty()) << "run by as_user.sh, which names the folders in TAVRIN_USER_TREE";
        // What the tests stand on: the folder above cannot be opened by this user at all.
        HANDLE nb = CreateFileW((tree + L"\\nb").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (nb != INVALID_HANDLE_VALUE) CloseHandle(nb);
        ASSERT_EQ(nb, INVALID_HANDLE_VALUE) << "nb must be closed to this user (mode 711, root's)";
    }
    std::wstring tree;
};

TEST_F(DeleteAsAUser, AFolderBelowAFolderTheUserMayNotListIsDeleted) {
    const std::wstring chosen = tree + L"\\nb\\me\\victim";
    ASSERT_TRUE(Exists(chosen + L"\\sub\\deeper\\g1.txt"));
    const DeleteOutcome outcome = Delete(chosen);
    EXPECT_EQ(outcome.kind, DeleteOutcome::Deleted)
        << ::testing::PrintToString(outcome.refusal + outcome.stoppedAt + L" " + outcome.why);
    EXPECT_FALSE(Exists(chosen));
    EXPECT_TRUE(Exists(tree + L"\\nb\\me"));
}

TEST_F(DeleteAsAUser, ASubfolderTheUserMayNotWriteStopsTheDeleteSayingSo) {
    const std::wstring chosen = tree + L"\\own\\locked", ro = chosen + L"\\ro";
    ASSERT_TRUE(Exists(ro + L"\\kept.txt"));
    const DeleteOutcome outcome = Delete(chosen);
    EXPECT_EQ(outcome.kind, DeleteOutcome::Stopped) << ::testing::PrintToString(outcome.refusal);
    EXPECT_EQ(outcome.stoppedAt, ro);
    EXPECT_NE(outcome.why.find(L"无法写入"), std::wstring::npos) << ::testing::PrintToString(outcome.why);
    EXPECT_NE(outcome.why.find(L"kept.txt"), std::wstring::npos) << ::testing::PrintToString(outcome.why);
    EXPECT_TRUE(Exists(ro + L"\\kept.txt"));
}

}  // namespace
