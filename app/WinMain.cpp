// Program entry: COM for the controls and the data library, then the start-up;
// the message loop runs until the last window has gone.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/ProgramForms.h"
#include "app/ProgramWindows.h"
#include "app/Startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(OleInitialize(nullptr))) return 1;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    tavrin::app::InstallProgramWindows();
    tavrin::app::RegisterProgramForms();
    int code = 0;
    if (tavrin::app::Main()) code = tavrin::app::RunUntilLastWindowCloses();
    tavrin::app::CloseProgramWindows();
    tavrin::core::DbConnection() = nullptr;
    OleUninitialize();
    return code;
}
