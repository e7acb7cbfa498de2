// Program entry: COM for the controls and the data library, then the start-up;
// the message loop runs until the last window has gone.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/ProgramWindows.h"
#include "app/Startup.h"
#include "app/settings/Setting.h"
#include "orders/OrderForms.h"
#include "stock/StockForms.h"
#include "stock/accounts/AccountForms.h"
#include "stock/customers/CustomerForms.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(OleInitialize(nullptr))) return 1;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    tavrin::app::InstallProgramWindows();
    // Each register makes its forms known to the main window before it opens.
    tavrin::stock::RegisterCustomerForms();
    tavrin::stock::RegisterStockForms();
    tavrin::stock::RegisterAccountForms();
    tavrin::app::RegisterSettingsForm();
    tavrin::orders::RegisterOrderForms();
    int code = 0;
    if (tavrin::app::Main()) code = tavrin::app::RunUntilLastWindowCloses();
    tavrin::app::CloseProgramWindows();
    tavrin::core::DbConnection() = nullptr;
    OleUninitialize();
    return code;
}
