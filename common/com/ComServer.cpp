/*
 * Supports an in-process COM server for one control class at a time. ClassFactory answers IUnknown
 * and IClassFactory, counts its own references, and creates instances through the class's create
 * callback under Guarded. GetClassObject hands out a fresh factory only for the class's own CLSID.
 * RegisterControl and UnregisterControl register and unregister the type library, which is loaded
 * from this module's own file, and write or delete the CLSID and ProgID keys. KeepAlive and
 * ModuleTypeInfo support the objects themselves.
 */
#include "common/com/ComServer.h"

#include <oleauto.h>
#include <olectl.h>

#include "common/com/Guard.h"
#include "common/win/Win32.h"

namespace tavrin::com {

std::wstring GuidString(const GUID& g) {
    wchar_t s[40] = {};
    // The braced GUID text is 38 characters plus the terminator, so 40 wide characters always fit
    // it.
    StringFromGUID2(g, s, 40);
    return s;
}

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        // The interface pointer handed out carries its own reference, which the caller must
        // release.
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
    ULONG n = --refs_;
    // n is read before the delete, so nothing of the object is touched after it is freed.
    if (n == 0) delete this;
    return n;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // *out is already null, so a caller that asks for aggregation gets no object.
    if (outer) return CLASS_E_NOAGGREGATION;
    return Guarded([&] { return create_(iid, out); });
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    if (lock) ModuleLock::Add(); else ModuleLock::Remove();
    return S_OK;
}

HRESULT GetClassObject(const ControlClass& cls, REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != cls.clsid) return CLASS_E_CLASSNOTAVAILABLE;
    return Guarded([&] {
        auto* f = new ClassFactory(cls.create);
        // Releasing straight after QueryInterface leaves the caller's reference as the one that
        // keeps the factory alive. If QueryInterface fails, nothing holds the factory any more.
        HRESULT hr = f->QueryInterface(iid, out);
        f->Release();
        return hr;
    });
}

namespace {

class Key {
public:
    Key(HKEY parent, const std::wstring& path) {
        // A key that cannot be created leaves h_ null. Set then returns false, so the ok &= chains
        // record the failure without a separate check.
        if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h_, nullptr) != ERROR_SUCCESS)
            h_ = nullptr;
    }
    ~Key() { if (h_) RegCloseKey(h_); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    bool ok() const { return h_ != nullptr; }
    bool Set(const wchar_t* name, const std::wstring& value) {
        // The size is in bytes and includes the terminating null, as REG_SZ data needs.
        return h_ && RegSetValueExW(h_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
private:
    HKEY h_ = nullptr;
};

HRESULT WriteRegistration(const ControlClass& cls) {
    std::wstring path = win::ModuleFileName(win::ThisModule());
    ITypeLib* tl = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &tl);
    // The type library is registered first, and a failure returns before any CLSID key is written.
    if (FAILED(hr)) return hr;
    hr = RegisterTypeLib(tl, path.data(), nullptr);
    tl->Release();
    if (FAILED(hr)) return hr;

    const std::wstring clsid = GuidString(cls.clsid);
    const std::wstring base = L"CLSID\\" + clsid;
    // Every key is still attempted after an earlier one fails, and any failure gives
    // SELFREG_E_CLASS.
    bool ok = true;
    ok &= Key(HKEY_CLASSES_ROOT, base).Set(nullptr, cls.description);
    {
        // Scoped so that the InprocServer32 key is closed before the next keys are created.
        Key inproc(HKEY_CLASSES_ROOT, base + L"\\InprocServer32");
        ok &= inproc.Set(nullptr, path);
        ok &= inproc.Set(L"ThreadingModel", L"Apartment");
    }
    ok &= Key(HKEY_CLASSES_ROOT, base + L"\\ProgID").Set(nullptr, cls.progId);
    ok &= Key(HKEY_CLASSES_ROOT, base + L"\\TypeLib").Set(nullptr, GuidString(cls.libId));
    ok &= Key(HKEY_CLASSES_ROOT, base + L"\\Version").Set(nullptr, cls.libVersion);
    // The Control key has no value; creating it is enough.
    ok &= Key(HKEY_CLASSES_ROOT, base + L"\\Control").ok();
    ok &= Key(HKEY_CLASSES_ROOT, base + L"\\MiscStatus").Set(nullptr, L"0");
    // A container that reads the registry before it makes the object sees what the object
    // itself reports (a simple frame among them).
    ok &= Key(HKEY_CLASSES_ROOT, base + L"\\MiscStatus\\1").Set(nullptr, std::to_wstring(cls.miscStatus));
    // Written only for a nonzero bitmap id, as "module path, id".
    if (cls.toolboxBitmapId)
        ok &= Key(HKEY_CLASSES_ROOT, base + L"\\ToolboxBitmap32")
                  .Set(nullptr, path + L", " + std::to_wstring(cls.toolboxBitmapId));
    ok &= Key(HKEY_CLASSES_ROOT, std::wstring(cls.progId)).Set(nullptr, cls.description);
    ok &= Key(HKEY_CLASSES_ROOT, std::wstring(cls.progId) + L"\\CLSID").Set(nullptr, clsid);
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT RemoveRegistration(const ControlClass& cls) {
    const std::wstring clsid = GuidString(cls.clsid);
    // The results are ignored, so a key that is already gone does not stop the removal.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsid).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, cls.progId);
    // If libVersion does not parse, version 1.0 is removed.
    WORD major = 1, minor = 0;
    swscanf(cls.libVersion, L"%hu.%hu", &major, &minor);
    // A library that was never registered (or is already gone) is already what we want;
    // Wine answers E_INVALIDARG for it, Windows TYPE_E_LIBNOTREGISTERED.
    HKEY lib = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"TypeLib\\" + GuidString(cls.libId)).c_str(), 0, KEY_READ, &lib) !=
        ERROR_SUCCESS)
        return S_OK;
    RegCloseKey(lib);
    HRESULT hr = UnRegisterTypeLib(cls.libId, major, minor, 0x409, SYS_WIN64);
    // A registry-access error and a library that is not registered both count as success here.
    if (hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_LIBNOTREGISTERED) hr = S_OK;
    return hr;
}

}  // namespace

HRESULT RegisterControl(const ControlClass& cls) {
    return Guarded([&] { return WriteRegistration(cls); });
}

HRESULT UnregisterControl(const ControlClass& cls) {
    return Guarded([&] { return RemoveRegistration(cls); });
}

}  // namespace tavrin::com

#include "common/com/Unknown.h"

namespace tavrin::com {

// An object that is already being destroyed is not held, so no reference is added to it during its
// teardown.
KeepAlive::KeepAlive(RefCounted* object) : object_(object && !object->Destroying() ? object : nullptr) {
    if (object_) object_->AddRefImpl();
}

KeepAlive::~KeepAlive() {
    if (object_) object_->ReleaseImpl();
}

HRESULT ModuleTypeInfo(REFGUID iid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
        ITypeLib* tl = nullptr;
        // The type library is loaded from this module's file on every call, so the answer does not
        // depend on the registry.
        HRESULT hr = LoadTypeLibEx(win::ModuleFileName(win::ThisModule()).c_str(), REGKIND_NONE, &tl);
        if (FAILED(hr)) return hr;
        hr = tl->GetTypeInfoOfGuid(iid, out);
        tl->Release();
        return hr;
    });
}

}  // namespace tavrin::com
