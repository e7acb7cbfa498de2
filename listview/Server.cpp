// Entry points of the TavrinListCtl in-process server.
#include <windows.h>
#include <olectl.h>
#include "common/com/ComServer.h"
#include "listview/TavrinListCtl_h.h"
#include "listview/TavrinListView.h"

namespace {

// Built once, on first use, as a function-local static, so the class object and both registration
// entry points all work from this one description of the control.
const tavrin::com::ControlClass& ListViewClass() {
    static const tavrin::com::ControlClass cls{CLSID_TavrinListView,
                                               L"TavrinListViewProj.TavrinListView",
                                               L"TavrinListView",
                                               LIBID_TavrinListViewProj,
                                               L"1.0",
                                               0,
                                               &tavrin::listview::CreateTavrinListView,
                                               tavrin::listview::kListViewMiscStatus};
    return cls;
}

}  // namespace

// The module may be unloaded only while ModuleLock counts no object or lock.
STDAPI DllCanUnloadNow() { return tavrin::com::ModuleLock::Count() == 0 ? S_OK : S_FALSE; }
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return tavrin::com::GetClassObject(ListViewClass(), clsid, iid, out);
}
// Registration and removal use the same ProgID, library id and version that the class factory
// sees.
STDAPI DllRegisterServer() { return tavrin::com::RegisterControl(ListViewClass()); }
STDAPI DllUnregisterServer() { return tavrin::com::UnregisterControl(ListViewClass()); }
