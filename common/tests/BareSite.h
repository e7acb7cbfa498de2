#pragma once
// A bare container site for what the program's container never does: it makes a control
// active in place on a window and may then drop its last reference without Close or
// SetClientSite(nullptr), as a careless or crashing host would. It answers only what
// in-place activation asks (no frame, no ambient properties) and counts the references
// the control holds on it, so a test sees whether the control let go of its site.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <string>

#include "common/com/ComPtr.h"

namespace tavrin::test {

class BareSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    BareSite(HWND window, RECT pos) : window_(window), pos_(pos) {}
    BareSite(const BareSite&) = delete;
    BareSite& operator=(const BareSite&) = delete;

    // References held by others than the test that owns the site.
    ULONG Held() const { return refs_ - 1; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The test owns the site; the count only tells who still holds it.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
        if (m) *m = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** c) override {
        if (c) *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* w) override {
        if (!w) return E_POINTER;
        *w = window_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO) override {
        if (!frame || !doc || !pos || !clip) return E_POINTER;
        *frame = nullptr;
        *doc = nullptr;
        *pos = pos_;
        GetClientRect(window_, clip);
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

private:
    HWND window_;
    RECT pos_;
    ULONG refs_ = 1;
};

// A new object of class `clsid` made by the library at `path` itself (no registration).
inline ComPtr<IOleObject> CreateFromLibrary(const std::wstring& path, REFCLSID clsid) {
    ComPtr<IOleObject> out;
    HMODULE lib = LoadLibraryW(path.c_str());
    if (!lib) return out;
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto gco = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    if (gco && SUCCEEDED(gco(clsid, IID_IClassFactory, factory.PutVoid())))
        factory->CreateInstance(nullptr, IID_IOleObject, out.PutVoid());
    return out;
}

}  // namespace tavrin::test
