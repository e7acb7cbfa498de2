#include "app/tests/FrameFixture.h"

#include "app/DataTimers.h"
#include "app/EmptyForms.h"
#include "app/LoginFrm.h"
#include "app/Startup.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "core/PageRegistry.h"
#include "core/Password.h"
#include "platform/controls/tests/TestSupport.h"

namespace tavrin::app::test {

using namespace core;

using namespace controls;

std::wstring DistFolder() { return controls::test::DistDir() + L"\\"; }

void FrameTest::SetUp() {
    auto& m = Module();
    m.AppPath = DistFolder();
    // Sets 15 twips per pixel on both axes, so twip sizes in these tests turn into the same pixel
    // counts on any machine.
    controls::SetTwipsPerPixel(15, 15);
    m.CurrentUser = L"admin";
    controls::test::UseBuildSkins();
    SetFormSlotCaptions(FormSlots());
    // Every slot starts closed, so a form left open by an earlier test in the same process does
    // not count as open here.
    for (auto& s : FormSlots()) s.IsOpen = 0;
    // A fatal assertion in SetUp only returns from SetUp, but gtest then skips the test body
    // because a fatal failure was recorded.
    ASSERT_NE(GetFactory(), nullptr) << "the data library did not load";

    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id and this counter give each test its own file, e.g. tavrin-frame-4120-3.sh for
    // the third test in process 4120. Tests running in other processes therefore never share a
    // copy.
    static int n = 0;
    dbFile = std::wstring(tmp) + L"tavrin-frame-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++n) + L".sh";
    // The shipped database is expected beside dist under shipped. Passing FALSE lets the copy
    // overwrite a leftover file with the same name.
    ASSERT_TRUE(CopyFileW((m.AppPath + L"..\\shipped\\print.sh").c_str(), dbFile.c_str(), FALSE));
    auto conn = db::NewConnection(Builder().Get());
    // OpenDatabase reports success with an empty error text, so any other text fails the setup.
    ASSERT_EQ(OpenDatabase(conn.Get(), dbFile, kDefaultDatabaseKey), L"");
    // The connection becomes the module-wide one that Exec, Text and the forms use only once it
    // has opened.
    DbConnection() = conn;
    // The shipped hash is made for real use; a cheaper one keeps the suite quick.
    Exec(L"update tset set memo1=? where keyword='AdminPass'", {HashPassword(L"888888", 1000)});

    // The registers and the settings window are linked into the program, not
    // into these tests: the forms built already stand in here the way the
    // others do.
    struct StandIn {
        const wchar_t* form;
        int32_t slot;
        const wchar_t* caption;
        int arrangeOrder;
        bool adminOnly;
        FormKind kind;
    };
    static const StandIn standIns[] = {
        {L"CustomMsFrm", SlotCustomList, L"客户管理", 3, false, FormKind::ListPage},
        {L"CustomFrm", SlotCustomEditor, L"客户记录", 0, false, FormKind::Editor},
        {L"WareHouseMsFrm", SlotStuffList, L"库存耗材管理", 2, false, FormKind::ListPage},
        {L"WareHouseFrm", SlotStuffEditor, L"库存耗材记录", 0, false, FormKind::Editor},
        {L"CostMsFrm", SlotCostList, L"耗材进出管理", 4, false, FormKind::ListPage},
        {L"CostFrm", SlotCostEditor, L"耗材进出记录", 0, false, FormKind::Editor},
        {L"UserMsFrm", SlotUserList, L"帐户管理", 1, true, FormKind::ListPage},
        {L"UserFrm", SlotUserEditor, L"帐户记录", 0, true, FormKind::Editor},
        {L"Setting", -1, L"综合设置", 0, true, FormKind::Settings},
        {L"BillMsFrm", SlotBillList, L"订单管理", 0, false, FormKind::ListPage},
        {L"BillFrm", SlotBillEditor, L"订单记录", 0, false, FormKind::Editor},
    };
    // List pages are built as empty pages, and every other kind (editors and the settings window)
    // as an empty editor.
    for (const StandIn& s : standIns) {
        // Copied into std::wstring so each lambda owns its own name and caption.
        const std::wstring name = s.form, caption = s.caption;
        std::function<Form&()> instance;
        if (s.kind == FormKind::ListPage) instance = [name, caption]() -> Form& { return EmptyPageFor(name, caption); };
        else instance = [name, caption]() -> Form& { return EmptyEditorFor(name, caption); };
        // The factory is moved into the registration. instance is declared anew on each pass, so
        // the moved-from object is never reused.
        RegisterForm({name, s.slot, caption, s.arrangeOrder, s.adminOnly, s.kind, std::move(instance)});
    }

    SetTimerFactory(MakeDataTimerFactory());
    // Requests are appended to launched in call order and reported as started with 0. Tests can
    // then check what would have run without starting any program.
    SetLauncher([this](const LaunchRequest& r) {
        launched.push_back(r);
        return DWORD{0};
    });
    // Cleared so that a login callback set by an earlier test does not run in this one.
    Instance<SysLoginFrm>().AfterLogin = nullptr;
}

void FrameTest::TearDown() {
    // Every loaded form is unloaded and the retired ones are swept, so one test's windows do not
    // carry into the next.
    for (Form* f : LoadedForms()) f->Unload();
    SweepRetired();
    SetLauncher(nullptr);
    SetStatusWriter(nullptr);
    Instance<SysLoginFrm>().AfterLogin = nullptr;
    // The connection is dropped before the delete, so the copy is no longer held by it.
    DbConnection() = nullptr;
    // dbFile is still empty when SetUp failed before naming the copy.
    if (!dbFile.empty()) DeleteFileW(dbFile.c_str());
}

void FrameTest::Exec(const std::wstring& sql, db::Values values) {
    // The failure message carries the connection's last error text. Being a fatal assertion inside
    // a helper, it only returns from Exec, so the test continues.
    ASSERT_TRUE(SUCCEEDED(db::Execute(DbConnection().Get(), sql, values))) << db::LastError(DbConnection().Get());
}

std::wstring FrameTest::Text(const std::wstring& sql, const wchar_t* column, db::Values values) {
    auto rs = db::NewRecordset(Builder().Get());
    if (FAILED(db::Open(rs.Get(), sql, DbConnection().Get(), values, true)) || db::Eof(rs.Get())) return L"<none>";
    return db::GetText(rs.Get(), column);
}

std::vector<ModalSeen> FrameTest::RunModal(const std::function<void()>& action, bool okToQuestions,
                                           const std::function<bool(Form&)>& ready) {
    std::vector<ModalSeen> seen;
    // Collects the visible modal forms in loaded order. The last one is treated as the topmost.
    auto modals = [] {
        std::vector<Form*> out;
        for (Form* f : LoadedForms())
            if (f->IsModal() && f->Visible()) out.push_back(f);
        return out;
    };
    // One poll made by DriveModal. Every path returns false, so only DriveModal decides when the
    // drive ends.
    auto step = [&]() -> bool {
        std::vector<Form*> open = modals();
        if (open.empty()) return false;
        Form* top = open.back();
        if (auto* box = dynamic_cast<MsgBoxFrm*>(top)) {
            seen.push_back({box->Name(), box->MessageText, Module().MsgBoxTitle, box->IconIndex, box->ButtonStyle});
            // Style 0 is always answered with BtnEnter. Any other style gets BtnCancel unless
            // okToQuestions is true.
            TavrinButton* b = okToQuestions || box->ButtonStyle == 0 ? box->BtnEnter : box->BtnCancel;
            controls::test::Click(b->Hwnd(), 5, 5);
            return false;
        }
        // Until ready accepts the window, it stays open and is looked at again on a later poll.
        // With no ready function, it is recorded and unloaded at once.
        if (ready && !ready(*top)) return false;
        // Only the name is filled in, so icon and style keep -1.
        seen.push_back({top->Name(), {}, {}});
        top->Unload();
        return false;
    };
    // Runs when DriveModal stops waiting. Windows still open are unloaded so they cannot block
    // later tests, and the test is marked failed.
    auto giveUp = [&] {
        for (Form* f : modals()) f->Unload();
        ADD_FAILURE() << "a modal window stayed open";
    };
    controls::test::DriveModal(action, step, giveUp, 400);
    return seen;
}

bool FrameTest::PumpUntil(const std::function<bool()>& done) {
    // The deadline is 120000 ms from now.
    ULONGLONG until = GetTickCount64() + 120000;
    while (!done()) {
        if (GetTickCount64() > until) return false;
        // Waits up to 10 ms for any input before draining the queue, so the loop does not spin
        // while nothing arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Forms retired by message handlers are swept on each round, not only at the end.
        SweepRetired();
    }
    return true;
}

}  // namespace tavrin::app::test
