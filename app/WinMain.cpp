// Program entry: COM for the controls and the data library, then the start-up;
// the message loop runs until the last window has gone.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "Startup.h"
#include "StartWindow.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (FAILED(OleInitialize(nullptr))) return 1;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    tavrin::app::InstallStartWindows(instance);
    int code = 0;
    if (tavrin::app::Main()) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    tavrin::app::DbConnection() = nullptr;
    OleUninitialize();
    return code;
}
