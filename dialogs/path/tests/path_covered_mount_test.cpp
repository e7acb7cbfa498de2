// The delete under Wine beside a path one mount of a file system covers and another shows,
// run by covered_mount.sh: a tmpfs mounted at tm and bound plainly at view, another tmpfs
// mounted on its folder t/p through tm only (TAVRIN_COVERED, as Windows names it), drive
// Q: the folder t/p as view shows it. Q:\bound is bound again at TAVRIN_BOUND_AT (a Linux
// path; TAVRIN_BOUND_AT_DOS as Windows names it); Q:\holder holds a tmpfs of its own,
// mounted through view. Through tm, the chosen folders'
// paths lead into the tmpfs on top; through view, to them. Each delete is refused,
// naming the mount by what it is, and nothing is deleted.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialogs/path/tests/DeleteTesting.h"

namespace {

using namespace tavrin::dialogs;
using namespace tavrin::dialogs::deletetest;

class BesideACoveredPath : public ::testing::Test {
protected:
    void SetUp() override {
        covered = Variable(L"TAVRIN_COVERED");
        boundAt = Variable(L"TAVRIN_BOUND_AT");
        boundAtDos = Variable(L"TAVRIN_BOUND_AT_DOS");
        ASSERT_FALSE(covered.empty() || boundAt.empty() || boundAtDos.empty())
            << "run by covered_mount.sh, which names the mounts in TAVRIN_COVERED, TAVRIN_BOUND_AT and "
               "TAVRIN_BOUND_AT_DOS";
        // The layout as the script made it: the chosen folders on Q:, the same folder shown
        // at the bind, and only the file system on top where tm covers them.
        ASSERT_TRUE(Exists(L"Q:\\bound\\own.txt"));
        ASSERT_TRUE(Exists(boundAtDos + L"\\own.txt"));
        ASSERT_TRUE(Exists(L"Q:\\holder\\in\\precious.txt"));
        ASSERT_TRUE(Exists(covered + L"\\covering.txt"));
        ASSERT_FALSE(Exists(covered + L"\\bound"));
    }
    std::wstring covered, boundAt, boundAtDos;
};

TEST_F(BesideACoveredPath, EachDeleteIsRefusedNamingTheMountAsWhatItIs) {
    struct Case {
        const char* what;
        std::wstring chosen, refusal;
        const wchar_t* kept[2];
    } cases[] = {
        {"the chosen folder bound elsewhere",
         L"Q:\\bound",
         L"该文件夹与挂载点 " + boundAt + L" 是同一文件夹 (绑定挂载), 删除会波及那里, 无法删除: Q:\\bound",
         {L"Q:\\bound\\own.txt", L"Q:\\bound\\sub\\deeper.txt"}},
        {"a file system mounted inside the chosen folder",
         L"Q:\\holder",
         L"该文件夹内有挂载点, 删除会删去挂载在此的别处内容, 无法删除: Q:\\holder\\in",
         {L"Q:\\holder\\own.txt", L"Q:\\holder\\in\\precious.txt"}},
    };
    for (const DeleteWay way : {DeleteWay::AsTheSystemSays, DeleteWay::Windows}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(way == DeleteWay::Windows ? "the Windows way" : "the program's own delete");
            DeleteWayForTesting() = way;
            const DeleteOutcome outcome = Delete(c.chosen);
            EXPECT_EQ(outcome.kind, DeleteOutcome::Refused) << testing::PrintToString(outcome.why);
            EXPECT_EQ(outcome.refusal, c.refusal) << testing::PrintToString(outcome.refusal);
            for (const wchar_t* kept : c.kept) EXPECT_TRUE(Exists(kept)) << testing::PrintToString(kept);
            EXPECT_TRUE(Exists(boundAtDos + L"\\own.txt"));
        }
    }
}

}  // namespace
