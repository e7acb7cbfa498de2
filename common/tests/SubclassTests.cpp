// The subclassing engine against a real window whose own procedure records what reaches it.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "common/subclass/MsgList.h"
#include "common/subclass/Subclass.h"
#include "common/win/Win32.h"

using namespace tavrin::subclass;

// Every C++ block of this test program gets pages of its own, and a freed block's
// pages become unreadable (never executable, never released, so no address is handed
// out twice): a read of memory the engine already gave back faults at once instead of
// finding stale values that happen to look right.
namespace {
struct BlockHead {
    size_t pages;
    size_t pad;  // keeps the block 16-byte aligned
};
}  // namespace

void* operator new(size_t n) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t bytes = n + sizeof(BlockHead);
    const size_t pages = (bytes + si.dwPageSize - 1) / si.dwPageSize;
    auto* head =
        static_cast<BlockHead*>(VirtualAlloc(nullptr, pages * si.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!head) throw std::bad_alloc();
    head->pages = pages;
    return head + 1;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    auto* head = static_cast<BlockHead*>(p) - 1;
    DWORD old = 0;
    VirtualProtect(head, head->pages * si.dwPageSize, PAGE_NOACCESS, &old);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr UINT kMsgA = WM_APP + 1;
constexpr UINT kMsgB = WM_APP + 2;
constexpr UINT kMsgC = WM_APP + 3;

// What the window's previous procedure saw, and the calls the owner received, in order.
std::vector<std::string> g_trace;
struct Seen { UINT msg; WPARAM w; LPARAM l; };
std::vector<Seen> g_oldSaw;

LRESULT CALLBACK OldProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_APP) {
        g_trace.push_back("old");
        g_oldSaw.push_back({m, w, l});
        return static_cast<LRESULT>(w + l);  // lets the caller see which arguments arrived
    }
    return DefWindowProcW(h, m, w, l);
}

class Owner : public SubclassOwner {
public:
    bool handleBefore = false;
    LRESULT beforeReturn = 0;
    WPARAM rewriteW = 0;      // before stage: when non-zero, the new wParam
    UINT rewriteMsg = 0;      // before stage: when non-zero, the new message number
    LRESULT afterAdds = 0;    // after stage: added to lReturn
    int throwIn = 0;          // 1 the before stage, 2 the after stage: throws once its changes are made
    int calls = 0;
    void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND&, UINT& uMsg, WPARAM& wParam,
                        LPARAM&) override {
        ++calls;
        g_trace.push_back(bBefore ? "before" : "after");
        if (bBefore) {
            if (rewriteW) wParam = rewriteW;
            if (rewriteMsg) uMsg = rewriteMsg;
            if (handleBefore) {
                bHandled = true;
                lReturn = beforeReturn;
            }
        } else {
            lReturn += afterAdds;
        }
        if (throwIn == (bBefore ? 1 : 2)) throw std::bad_alloc();
    }
};

class SubclassTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavrin::win::RegisterWindowClass({L"SubclassTestWnd", &OldProc, 0, nullptr});
        hwnd = CreateWindowW(L"SubclassTestWnd", L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        g_trace.clear();
        g_oldSaw.clear();
    }
    void TearDown() override {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    HWND hwnd = nullptr;
    Owner owner;
};

TEST(MsgListTest, ListSemantics) {
    MsgList l;
    l.Add(10);
    l.Add(10);
    EXPECT_EQ(l.Count(), 1) << "a message added twice keeps one entry";
    l.Add(20);
    l.Remove(10);
    EXPECT_FALSE(l.Matches(10));
    EXPECT_TRUE(l.Matches(20));
    l.Add(30);
    EXPECT_EQ(l.Count(), 2) << "the freed entry is reused";
    EXPECT_EQ(l.Entries()[0], 30);
    l.Remove(AllMessages);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_FALSE(l.Matches(20)) << "removing all silences the list";
    l.Add(40);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_TRUE(l.Matches(40));
    EXPECT_FALSE(l.Matches(20));
    l.Add(AllMessages);
    EXPECT_TRUE(l.Matches(12345));
    l.Add(50);
    EXPECT_EQ(l.Count(), -1) << "a list of every message stays so";
}

TEST_F(SubclassTest, WindowWithoutMessagesPassesEverythingOn) {
    SubclassEngine e(owner);
    ASSERT_EQ(e.SubclassWindow(hwnd), 0);
    EXPECT_EQ(SendMessageW(hwnd, kMsgA, 3, 4), 7);
    EXPECT_EQ(owner.calls, 0);
    ASSERT_EQ(g_oldSaw.size(), 1u);
    EXPECT_EQ(g_oldSaw[0].w, 3u);
}

struct OrderCase {
    int when;
    std::vector<std::string> trace;
};

TEST_F(SubclassTest, BeforeAndAfterRunAroundThePreviousProcedure) {
    const OrderCase cases[] = {
        {WhenBefore, {"before", "old"}},
        {WhenAfter, {"old", "after"}},
        {WhenBefore | WhenAfter, {"before", "old", "after"}},
    };
    for (const auto& c : cases) {
        SubclassEngine e(owner);
        ASSERT_GE(e.SubclassWindow(hwnd), 0);
        ASSERT_TRUE(e.AddWindowMsg(hwnd, kMsgA, c.when));
        g_trace.clear();
        EXPECT_EQ(SendMessageW(hwnd, kMsgA, 1, 1), 2);
        EXPECT_EQ(g_trace, c.trace) << "when=" << c.when;
        g_trace.clear();
        SendMessageW(hwnd, kMsgB, 0, 0);
        EXPECT_EQ(g_trace, std::vector<std::string>{"old"}) << "unlisted messages reach no handler";
    }
}

TEST_F(SubclassTest, HandledBeforeSkipsPreviousProcedureAndAfterStage) {
    SubclassEngine e(owner);
    ASSERT_GE(e.SubclassWindow(hwnd), 0);
    e.AddWindowMsg(hwnd, kMsgA, WhenBefore | WhenAfter);
    owner.handleBefore = true;
    owner.beforeReturn = 77;
    EXPECT_EQ(SendMessageW(hwnd, kMsgA, 1, 1), 77);
    EXPECT_EQ(g_trace, std::vector<std::string>{"before"});
    EXPECT_TRUE(g_oldSaw.empty());
}

TEST_F(SubclassTest, ChangedArgumentsReachThePreviousProcedure) {
    SubclassEngine e(owner);
    ASSERT_GE(e.SubclassWindow(hwnd), 0);
    e.AddWindowMsg(hwnd, kMsgA, WhenBefore);
    e.AddWindowMsg(hwnd, kMsgC, WhenAfter);
    owner.rewriteW = 40;
    owner.rewriteMsg = kMsgC;
    owner.afterAdds = 1000;
    // The old procedure answers w + l; the after stage (run for the rewritten message) adds 1000.
    EXPECT_EQ(SendMessageW(hwnd, kMsgA, 1, 2), 1042);
    ASSERT_EQ(g_oldSaw.size(), 1u);
    EXPECT_EQ(g_oldSaw[0].msg, kMsgC);
    EXPECT_EQ(g_oldSaw[0].w, 40u);
    EXPECT_EQ(g_oldSaw[0].l, 2);
}

TEST_F(SubclassTest, RemoveAllSilencesAListAndAddingOneRevivesIt) {
    SubclassEngine e(owner);
    ASSERT_GE(e.SubclassWindow(hwnd), 0);
    e.AddWindowMsg(hwnd, AllMessages, WhenAfter);
    SendMessageW(hwnd, kMsgB, 0, 0);
    EXPECT_EQ(owner.calls, 1);
    e.RemoveWindowMsg(hwnd, AllMessages, WhenAfter);
    SendMessageW(hwnd, kMsgB, 0, 0);
    EXPECT_EQ(owner.calls, 1);
    e.AddWindowMsg(hwnd, kMsgA, WhenAfter);
    EXPECT_EQ(e.AfterList(hwnd)->Count(), 1);
    SendMessageW(hwnd, kMsgA, 0, 0);
    SendMessageW(hwnd, kMsgB, 0, 0);
    EXPECT_EQ(owner.calls, 2);
}

TEST_F(SubclassTest, UnsubclassRestoresAndTheRecordIsReused) {
    SubclassEngine e(owner);
    ASSERT_EQ(e.SubclassWindow(hwnd), 0);
    e.AddWindowMsg(hwnd, kMsgA, WhenBefore);
    ASSERT_TRUE(e.UnsubclassWindow(hwnd));
    SendMessageW(hwnd, kMsgA, 0, 0);
    EXPECT_EQ(owner.calls, 0);
    EXPECT_EQ(e.FindSubclassRecord(hwnd, false), -1);
    EXPECT_EQ(e.SubclassWindow(hwnd), 0) << "the freed record is taken again";
    EXPECT_EQ(e.RecordCount(), 1u);
    SendMessageW(hwnd, kMsgA, 0, 0);
    EXPECT_EQ(owner.calls, 0) << "a reused record starts with empty lists";
}

TEST_F(SubclassTest, OperationsOnAWindowWithoutRecordChangeNothing) {
    SubclassEngine e(owner);
    EXPECT_FALSE(e.AddWindowMsg(hwnd, kMsgA, WhenBefore));
    EXPECT_FALSE(e.RemoveWindowMsg(hwnd, kMsgA, WhenBefore));
    EXPECT_FALSE(e.UnsubclassWindow(hwnd));
    e.UnsubclassAll();  // never subclassed anything: returns quietly
    EXPECT_EQ(e.RecordCount(), 0u);
}

TEST_F(SubclassTest, WindowDestroyedBeforeItsOwner) {
    auto e = std::make_unique<SubclassEngine>(owner);
    ASSERT_GE(e->SubclassWindow(hwnd), 0);
    e->AddWindowMsg(hwnd, AllMessages, WhenAfter);
    DestroyWindow(hwnd);
    EXPECT_EQ(e->FindSubclassRecord(hwnd, false), -1) << "WM_NCDESTROY frees the record";
    EXPECT_FALSE(e->AddWindowMsg(hwnd, kMsgA, WhenAfter));
    e.reset();  // the owner goes afterwards without touching the dead window
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(SubclassTest, OwnerGoingFirstRestoresTheWindow) {
    {
        SubclassEngine e(owner);
        ASSERT_GE(e.SubclassWindow(hwnd), 0);
        e.AddWindowMsg(hwnd, AllMessages, WhenBefore | WhenAfter);
    }
    const int before = owner.calls;
    EXPECT_EQ(SendMessageW(hwnd, kMsgA, 2, 2), 4);
    EXPECT_EQ(owner.calls, before);
}

TEST_F(SubclassTest, TwoOwnersOnOneWindowEachSeeTheirMessages) {
    Owner other;
    SubclassEngine a(owner), b(other);
    ASSERT_GE(a.SubclassWindow(hwnd), 0);
    ASSERT_GE(b.SubclassWindow(hwnd), 0);
    a.AddWindowMsg(hwnd, kMsgA, WhenAfter);
    b.AddWindowMsg(hwnd, kMsgB, WhenAfter);
    SendMessageW(hwnd, kMsgA, 0, 0);
    SendMessageW(hwnd, kMsgB, 0, 0);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(other.calls, 1);
}

}  // namespace

// An owner that carries its engine, as the controls do, and is released from inside
// its own before-stage handler. Its storage outlives it, so a call that still reaches it
// afterwards is seen; the engine's freed records are unreadable (see operator new).
class SelfReleasingOwner : public SubclassOwner {
public:
    explicit SelfReleasingOwner(HWND hwnd) : engine(*this) {
        engine.SubclassWindow(hwnd);
        engine.AddWindowMsg(hwnd, kMsgA, WhenBefore | WhenAfter);
    }
    ~SelfReleasingOwner() override { alive = false; }
    void zSubclass_Proc(bool bBefore, bool&, LRESULT&, HWND&, UINT&, WPARAM&, LPARAM&) override {
        if (!alive) {
            ++callsAfterRelease;
            return;
        }
        if (bBefore) this->~SelfReleasingOwner();
    }
    SubclassEngine engine;
    bool alive = true;
    static inline int callsAfterRelease = 0;
};

TEST_F(SubclassTest, BeforeHandlerThatReleasesItsOwner) {
    alignas(SelfReleasingOwner) static unsigned char storage[sizeof(SelfReleasingOwner)];
    auto* o = new (storage) SelfReleasingOwner(hwnd);
    ASSERT_EQ(o->engine.RecordCount(), 1u);
    SelfReleasingOwner::callsAfterRelease = 0;
    // The window's own procedure still answers; the released owner hears nothing more.
    EXPECT_EQ(SendMessageW(hwnd, kMsgA, 3, 4), 7);
    EXPECT_FALSE(o->alive);
    EXPECT_EQ(SelfReleasingOwner::callsAfterRelease, 0);
    // The window goes on without the subclass.
    EXPECT_EQ(SendMessageW(hwnd, kMsgA, 1, 1), 2);
    EXPECT_EQ(SelfReleasingOwner::callsAfterRelease, 0);
}

// A handler that throws half-way keeps nothing of what it changed: the window's own
// procedure answers the message as it came, and the exception goes no further.
TEST_F(SubclassTest, AHandlerThatThrowsLeavesTheMessageToTheWindow) {
    struct Case {
        int when;
        std::vector<std::string> trace;
        LRESULT next;  // the answer once the handler no longer throws
    };
    const Case cases[] = {
        {WhenBefore, {"before", "old"}, 42},  // rewritten and handled, then threw
        {WhenAfter, {"old", "after"}, 1003},  // added to the answer, then threw
    };
    for (const Case& c : cases) {
        SubclassEngine e(owner);
        ASSERT_GE(e.SubclassWindow(hwnd), 0);
        e.AddWindowMsg(hwnd, kMsgA, c.when);
        owner.throwIn = c.when == WhenBefore ? 1 : 2;
        owner.handleBefore = true;
        owner.beforeReturn = 77;
        owner.rewriteW = 40;
        owner.afterAdds = 1000;
        g_trace.clear();
        g_oldSaw.clear();
        // The previous procedure answers w + l of the message as sent.
        EXPECT_EQ(SendMessageW(hwnd, kMsgA, 1, 2), 3) << c.when;
        EXPECT_EQ(g_trace, c.trace) << c.when;
        ASSERT_EQ(g_oldSaw.size(), 1u);
        EXPECT_EQ(g_oldSaw[0].w, 1u) << "not the rewritten argument";
        // The engine goes on with the next message.
        owner.throwIn = 0;
        owner.handleBefore = false;
        EXPECT_EQ(SendMessageW(hwnd, kMsgA, 1, 2), c.next) << c.when;
        e.UnsubclassWindow(hwnd);
    }
}
