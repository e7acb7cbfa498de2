// The main window after a folder was opened in the system's file window and
// that window was closed again: maximizing and restoring the main window
// leaves the program running. Under Wine the file window is winefile (see
// core::ShellCallFor); app_folder_window_tests does the same with the real
// program and real X input.
#include <gtest/gtest.h>

#include "app/MainFrm.h"
#include "app/tests/FrameFixture.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"

using namespace tavrin::app;
using namespace tavrin::app::test;
using namespace tavrin::controls;

namespace {

struct ShellWindow {
    HWND hwnd = nullptr;
    DWORD process = 0;
};

// A file window of another process whose title names the folder `name`.
ShellWindow FindShellWindow(const std::wstring& name) {
    struct Search {
        std::wstring name;
        ShellWindow found;
    } search{name, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t text[260] = L"";
            GetWindowTextW(w, text, 260);
            if (pid != GetCurrentProcessId() && IsWindowVisible(w) &&
                std::wstring(text).find(s->name) != std::wstring::npos) {
                s->found = {w, pid};
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Click(HWND w, const RECT& r) {
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(w, WM_LBUTTONUP, 0, at);
}

class ShellWindowTest : public FrameTest {};

TEST_F(ShellWindowTest, MaximizeAndRestoreAfterTheFileWindowClosedKeepTheProgramRunning) {
    MainFrm& m = MainWindow();
    m.Show();
    // The shell's own way of opening a folder, as the program has it outside the tests.
    tavrin::core::SetLauncher(nullptr);
    TavrinForm::Hit folder, max;
    for (const auto& h : m.TavrinForm1->Buttons()) {
        if (h.kind == TavrinForm::Hit::Tool && h.index == 1 && h.item == 4) folder = h;
        if (h.kind == TavrinForm::Hit::Max) max = h;
    }
    ASSERT_EQ(folder.kind, TavrinForm::Hit::Tool);
    ASSERT_EQ(max.kind, TavrinForm::Hit::Max);

    Click(m.TavrinForm1->Hwnd(), folder.rc);
    ShellWindow shell;
    ASSERT_TRUE(PumpUntil([&] { return (shell = FindShellWindow(L"Export")).hwnd != nullptr; }))
        << "no file window showed the export folder";
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, shell.process);
    ASSERT_NE(process, nullptr);
    PostMessageW(shell.hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }));
    CloseHandle(process);
    // The desktop process was seen to end about six seconds after the file
    // window; the main window is used only after that time.
    const ULONGLONG after = GetTickCount64() + 8000;
    PumpUntil([&] { return GetTickCount64() > after; });
    PumpUntil([&] { return GetTickCount64() > after; });

    for (int round = 0; round < 3; ++round) {
        Click(m.TavrinForm1->Hwnd(), max.rc);
        EXPECT_TRUE(PumpUntil([&] { return IsZoomed(m.Hwnd()) != FALSE; }));
        for (const auto& h : m.TavrinForm1->Buttons())
            if (h.kind == TavrinForm::Hit::Max) max = h;
        Click(m.TavrinForm1->Hwnd(), max.rc);
        EXPECT_TRUE(PumpUntil([&] { return IsZoomed(m.Hwnd()) == FALSE; }));
        for (const auto& h : m.TavrinForm1->Buttons())
            if (h.kind == TavrinForm::Hit::Max) max = h;
    }
    EXPECT_TRUE(IsWindow(m.Hwnd()));
    EXPECT_TRUE(m.Visible());
}

}  // namespace
