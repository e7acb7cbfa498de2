// Entry points of the TavrinFrmTab in-process server.
#include <windows.h>
#include <olectl.h>
#include "common/com/ComServer.h"
#include "frametab/TavrinFrameTab.h"
#include "frametab/TavrinFrmTab_h.h"

namespace {

// A function-local static, so every entry point shares one description, built on first use.
const tavrin::com::ControlClass& FrameTabClass() {
    static const tavrin::com::ControlClass cls{CLSID_TavrinFrameTab,
                                               L"TavrinFrameTabProject.TavrinFrameTab",
                                               L"TavrinFrameTab",
                                               LIBID_TavrinFrameTabProject,
                                               L"1.0",
                                               0,
                                               &tavrin::frametab::CreateTavrinFrameTab,
                                               tavrin::frametab::kFrameTabMiscStatus};
    return cls;
}

}  // namespace

// The module reports that it may unload only while no module locks are held.
STDAPI DllCanUnloadNow() { return tavrin::com::ModuleLock::Count() == 0 ? S_OK : S_FALSE; }
// The shared helper is given this one class and hands out its factory.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return tavrin::com::GetClassObject(FrameTabClass(), clsid, iid, out);
}
// Registration and removal are both driven from the same class description.
STDAPI DllRegisterServer() { return tavrin::com::RegisterControl(FrameTabClass()); }
STDAPI DllUnregisterServer() { return tavrin::com::UnregisterControl(FrameTabClass()); }
