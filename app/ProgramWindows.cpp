/*
 * Gives start-up its two window paths, login and splash-then-main, each of which first points the
 * controls at the skin folder and the data timers. It also runs the message loop, which ends once
 * no form is loaded. Closing unloads the remaining forms and drops the timer factory.
 */
#include "app/ProgramWindows.h"

#include "app/DataTimers.h"
#include "app/LoginFrm.h"
#include "app/Startup.h"
#include "common/win/Win32.h"
#include "core/ModuleState.h"
#include "platform/controls/Controls.h"

namespace tavrin::app {

using namespace core;

void PrepareWindows() {
    controls::SetDefaultSkinRoot(win::WithoutTrailingBackslash(Module().AppPath));
    controls::SetTimerFactory(MakeDataTimerFactory());
}

void InstallProgramWindows() {
    SetStartWindows({
        [] {
            PrepareWindows();
            ShowLogin();
        },
        [] {
            PrepareWindows();
            ShowSplashAndMain();
        },
    });
}

int RunUntilLastWindowCloses() {
    MSG msg{};
    int code = 0;
    while (!controls::LoadedForms().empty()) {
        BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r <= 0) {
            // GetMessageW returns 0 on WM_QUIT, whose wParam carries the exit code, and -1 on
            // error, which ends the loop with code 1.
            code = r == 0 ? static_cast<int>(msg.wParam) : 1;
            break;
        }
        if (!controls::PreTranslateFormMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        controls::SweepRetired();
    }
    return code;
}

void CloseProgramWindows() {
    for (controls::Form* f : controls::LoadedForms()) f->Unload();
    controls::SweepRetired();
    controls::SetTimerFactory(nullptr);
}

}  // namespace tavrin::app
