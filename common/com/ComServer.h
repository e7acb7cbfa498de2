#pragma once
// In-process COM server plumbing shared by the two control libraries:
// the module's lock count, a class factory and self-registration.
#include <windows.h>
#include <ole2.h>
#include <atomic>
#include <string>
#include <vector>

namespace tavrin::com {

// Objects alive plus explicit locks; DllCanUnloadNow answers from it.
class ModuleLock {
public:
    static void Add() { count_.fetch_add(1); }
    static void Remove() { count_.fetch_sub(1); }
    static long Count() { return count_.load(); }
private:
    static inline std::atomic<long> count_{0};
};


// Creates a new object of the class and answers the requested interface.
using CreateFn = HRESULT (*)(REFIID iid, void** out);

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(CreateFn create) : create_(create) { ModuleLock::Add(); }
    ~ClassFactory() { ModuleLock::Remove(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;
private:
    std::atomic<ULONG> refs_{1};
    CreateFn create_;
};

// What a control of ours reports to GetMiscStatus and registration writes; a
// control that contains others adds OLEMISC_SIMPLEFRAME.
inline constexpr DWORD kControlMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                            OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

// What one control class writes into the registry.
struct ControlClass {
    CLSID clsid;
    const wchar_t* progId;        // "Project.Class"
    const wchar_t* description;
    GUID libId;
    const wchar_t* libVersion;    // "1.0"
    int toolboxBitmapId = 0;      // resource id, 0 when none
    CreateFn create = nullptr;
    DWORD miscStatus = kControlMiscStatus;  // OLEMISC_* as the object reports them
};

// Registers the embedded type library (resource 1) and the class, or removes both.
HRESULT RegisterControl(const ControlClass& cls);
HRESULT UnregisterControl(const ControlClass& cls);
HRESULT GetClassObject(const ControlClass& cls, REFCLSID clsid, REFIID iid, void** out);

std::wstring GuidString(const GUID& g);

}  // namespace tavrin::com
