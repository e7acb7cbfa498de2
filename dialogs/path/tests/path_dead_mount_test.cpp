// The delete under Wine beside a mount that never answers, run by dead_mount.sh, which
// mounts it outside every folder chosen here, makes the folders (TAVRIN_DEAD_TREE, and
// TAVRIN_BESIDE in the same folder as the mount) and lets the mount go after a while,
// leaving a file at TAVRIN_LET_GO. The check and the delete of a folder elsewhere end
// while the mount still stands, and a bind mount inside a folder is still found.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialogs/path/tests/DeleteTesting.h"

namespace {

using namespace tavrin::dialogs;
using namespace tavrin::dialogs::deletetest;

class BesideADeadMount : public ::testing::Test {
protected:
    void SetUp() override {
        tree = Variable(L"TAVRIN_DEAD_TREE");
        beside = Variable(L"TAVRIN_BESIDE");
        letGo = Variable(L"TAVRIN_LET_GO");
        ASSERT_FALSE(tree.empty() || beside.empty() || letGo.empty())
            << "run by dead_mount.sh, which names the folders in TAVRIN_DEAD_TREE, TAVRIN_BESIDE and TAVRIN_LET_GO";
    }
    // The delete as the browser makes it, and whether it ended while the mount still stood.
    DeleteOutcome DeleteBesideIt(const std::wstring& folder) {
        const DeleteOutcome outcome = Delete(folder);
        EXPECT_FALSE(Exists(letGo)) << "the delete ended only once the mount that never answers was let go";
        return outcome;
    }
    std::wstring tree, beside, letGo;
};

TEST_F(BesideADeadMount, AFolderElsewhereIsDeletedWhileTheMountStands) {
    ASSERT_TRUE(DeletesForGood());
    for (const std::wstring& chosen : {tree + L"\\unrelated", beside}) {
        SCOPED_TRACE(testing::PrintToString(chosen));
        ASSERT_TRUE(Exists(chosen));
        const DeleteOutcome outcome = DeleteBesideIt(chosen);
        EXPECT_EQ(outcome.kind, DeleteOutcome::Deleted)
            << testing::PrintToString(outcome.refusal + outcome.stoppedAt + L" " + outcome.why);
        EXPECT_FALSE(Exists(chosen));
    }
}

TEST_F(BesideADeadMount, ABindMountInsideIsStillRefusedNamingIt) {
    const std::wstring chosen = tree + L"\\holder";
    ASSERT_TRUE(Exists(chosen + L"\\m\\precious.txt"));
    const DeleteOutcome outcome = DeleteBesideIt(chosen);
    EXPECT_EQ(outcome.kind, DeleteOutcome::Refused);
    EXPECT_NE(outcome.refusal.find(L"挂载点"), std::wstring::npos) << testing::PrintToString(outcome.refusal);
    EXPECT_NE(outcome.refusal.find(chosen + L"\\m"), std::wstring::npos) << testing::PrintToString(outcome.refusal);
    EXPECT_TRUE(Exists(chosen + L"\\m\\precious.txt"));
}

}  // namespace
