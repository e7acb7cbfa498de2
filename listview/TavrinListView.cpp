// The list-view control object.
#include "TavrinListView.h"
#include "com/Unknown.h"
#include "TavrinListCtl_h.h"

namespace tavrin::listview {
namespace {

class ListView final : public _TavrinListView, public com::RefCounted {
public:
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID__TavrinListView) {
            *out = static_cast<_TavrinListView*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { if (!n) return E_POINTER; *n = 1; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        if (i != 0) return DISP_E_BADINDEX;
        return com::ModuleTypeInfo(IID__TavrinListView, out);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

}  // namespace

HRESULT CreateTavrinListView(REFIID iid, void** out) {
    auto* obj = new ListView();
    HRESULT hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
}

}  // namespace tavrin::listview
