// The delete under Wine beside mounts that do not answer, run by dead_mount.sh, which
// mounts one that never answers outside every folder chosen here, and one that answered
// and was then stopped, at TAVRIN_STOPPED (a Linux path), a folder of which is bound
// elsewhere and another of which is a mount point, both of the names of folders chosen
// here (C:\photos, C:\nest); it makes the folders (TAVRIN_DEAD_TREE, and TAVRIN_BESIDE
// in the same folder as the first mount) and lets the mounts go after a while, leaving a
// file at TAVRIN_LET_GO; the stopped one answers again once a file is left at
// TAVRIN_RESUME. The check and the delete of a folder elsewhere end while the mounts still
// stand, a bind mount inside a folder is still found, a question about a path on the
// stopped mount is given up within its bound, refusing the delete naming the mount, while
// the thread goes on answering its windows' messages, and the thread left asking it ends
// once the mount answers.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>

#include "dialogs/path/tests/DeleteTesting.h"

namespace {

using namespace tavrin::dialogs;
using namespace tavrin::dialogs::deletetest;

// A window of this thread, and a second thread that sends it a message again and again
// while `busy` runs: how many of them this thread answered meanwhile.
int AnsweredWhile(const std::function<void()>& busy) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_APP ? 1 : DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavrinAnsweringWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    EXPECT_NE(window, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::thread sender([&] {
        while (!done) {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_NORMAL, 500, &result) && result == 1 && !done) {
                ++answered;
                Sleep(20);
            }
        }
    });
    busy();
    done = true;
    sender.join();
    DestroyWindow(window);
    return answered;
}

// The ids of this process's threads.
std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 t{};
    t.dwSize = sizeof(t);
    for (BOOL more = Thread32First(snap, &t); more; more = Thread32Next(snap, &t))
        if (t.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(t.th32ThreadID);
    CloseHandle(snap);
    return ids;
}

class BesideADeadMount : public ::testing::Test {
protected:
    void SetUp() override {
        tree = Variable(L"TAVRIN_DEAD_TREE");
        beside = Variable(L"TAVRIN_BESIDE");
        letGo = Variable(L"TAVRIN_LET_GO");
        stopped = Variable(L"TAVRIN_STOPPED");
        resume = Variable(L"TAVRIN_RESUME");
        ASSERT_FALSE(tree.empty() || beside.empty() || letGo.empty() || stopped.empty() || resume.empty())
            << "run by dead_mount.sh, which names the folders in TAVRIN_DEAD_TREE, TAVRIN_BESIDE, TAVRIN_LET_GO, "
               "TAVRIN_STOPPED and TAVRIN_RESUME";
    }
    // The delete as the browser makes it, and whether it ended while the mount still stood.
    DeleteOutcome DeleteBesideIt(const std::wstring& folder) {
        const DeleteOutcome outcome = Delete(folder);
        EXPECT_FALSE(Exists(letGo)) << "the delete ended only once the mount that never answers was let go";
        return outcome;
    }
    std::wstring tree, beside, letGo, stopped, resume;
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

// C:\photos, named as a folder of the stopped mount that is bound elsewhere, and C:\nest,
// named as a mount point on it: placing either among Linux's mounts asks about a path on
// the stopped mount, which never answers. The delete is refused within the bound, naming
// the stopped mount, the folder keeps all it held, and this thread answered the messages
// sent to its window while it waited.
TEST_F(BesideADeadMount, AMountThatStoppedAnsweringRefusesTheDeleteWithinItsBoundNamingIt) {
    for (const wchar_t* name : {L"photos", L"nest"}) {
        const std::wstring chosen = std::wstring(L"C:\\") + name;
        SCOPED_TRACE(testing::PrintToString(chosen));
        ASSERT_TRUE(Exists(chosen + L"\\own.txt"));
        DeleteOutcome outcome;
        const auto began = std::chrono::steady_clock::now();
        const int answered = AnsweredWhile([&] { outcome = DeleteBesideIt(chosen); });
        std::cout << testing::PrintToString(chosen) << ": ended after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count()
                  << " ms, " << answered << " messages answered meanwhile\n";
        EXPECT_EQ(outcome.kind, DeleteOutcome::Refused) << testing::PrintToString(outcome.why);
        EXPECT_NE(outcome.refusal.find(L"挂载点 " + stopped + L" 在 "), std::wstring::npos)
            << testing::PrintToString(outcome.refusal);
        EXPECT_NE(outcome.refusal.find(L"秒内没有应答"), std::wstring::npos) << testing::PrintToString(outcome.refusal);
        EXPECT_NE(outcome.refusal.find(L"无法删除: " + chosen), std::wstring::npos)
            << testing::PrintToString(outcome.refusal);
        EXPECT_TRUE(Exists(chosen + L"\\own.txt"));
        EXPECT_GT(answered, 0) << "no message sent to the window was answered while the check waited";
    }
}

// A refused delete leaves a thread asking about a path on the stopped mount; once the
// mount answers again, that thread ends (and so do those earlier refusals left), rather
// than waiting for a next question for the rest of the program's life. Run last: the
// mount answers from here on.
TEST_F(BesideADeadMount, TheThreadLeftAskingEndsOnceTheMountAnswers) {
    const std::wstring chosen = L"C:\\photos";
    ASSERT_TRUE(Exists(chosen + L"\\own.txt"));
    const std::set<DWORD> before = ThreadsOfThisProcess();
    const DeleteOutcome outcome = DeleteBesideIt(chosen);
    ASSERT_EQ(outcome.kind, DeleteOutcome::Refused) << testing::PrintToString(outcome.refusal);
    ASSERT_NE(outcome.refusal.find(L"秒内没有应答"), std::wstring::npos) << testing::PrintToString(outcome.refusal);
    std::set<DWORD> left;
    for (DWORD id : ThreadsOfThisProcess())
        if (!before.count(id)) left.insert(id);
    ASSERT_FALSE(left.empty()) << "the refused delete left no thread asking";
    std::ofstream(std::filesystem::path(resume)) << "answer again";
    // Bounded only against a hang: an answer comes in milliseconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::set<DWORD> still = left;
    while (!still.empty() && std::chrono::steady_clock::now() < until) {
        Sleep(100);
        const std::set<DWORD> now = ThreadsOfThisProcess();
        std::erase_if(still, [&](DWORD id) { return !now.count(id); });
    }
    EXPECT_TRUE(still.empty()) << still.size() << " of the " << left.size()
                               << " threads the refused delete left are still there after the mount answered";
    EXPECT_FALSE(Exists(letGo)) << "the mount answered only once it was let go";
    EXPECT_TRUE(Exists(chosen + L"\\own.txt"));
}

}  // namespace
