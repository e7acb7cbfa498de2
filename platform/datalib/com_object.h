// Base of the library's objects: reference counting, IDispatch served from the
// embedded type library (so the dual interfaces work late-bound), and
// ISupportErrorInfo for the messages that failing calls leave behind.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <utility>
#include <vector>

#include "platform/datalib/com_ptr.h"
#include "platform/datalib/library.h"

namespace dl {

// Serves one dual interface Itf: IUnknown and IDispatch both resolve to the Itf base, late-bound
// calls go through Itf's type information, and ISupportErrorInfo answers S_OK for Itf alone.
template <class Itf>
class Dispatch : public Itf, public ISupportErrorInfo {
public:
    // Copying is refused because each object owns its reference count.
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown, IDispatch and Itf all yield the same Itf pointer, which keeps the object's
        // identity stable across queries.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, __uuidof(Itf)))
            *ppv = static_cast<Itf*>(this);
        else if (IsEqualIID(riid, IID_ISupportErrorInfo))
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else
            *ppv = QueryMore(riid);
        // A null from QueryMore means the interface is unknown; whatever pointer was found
        // receives its one reference here.
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs_);
        // The virtual destructor makes this delete the whole derived object.
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = TypeInfoOf(__uuidof(Itf)) ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        // Only one type description is offered, at index 0.
        if (index != 0) return DISP_E_BADINDEX;
        ITypeInfo* ti = TypeInfoOf(__uuidof(Itf));
        if (!ti) return TYPE_E_CANTLOADLIBRARY;
        ti->AddRef();
        *info = ti;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // IDispatch requires IID_NULL here; any other value is refused.
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* ti = TypeInfoOf(__uuidof(Itf));
        if (!ti) return TYPE_E_CANTLOADLIBRARY;
        return DispGetIDsOfNames(ti, names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* ti = TypeInfoOf(__uuidof(Itf));
        if (!ti) return TYPE_E_CANTLOADLIBRARY;
        // A dual interface's methods are described by its type information, so
        // the type library's Invoke can call the vtable directly.
        HRESULT hr = ti->Invoke(static_cast<Itf*>(this), id, flags, params, result, excep, argErr);
        // The retry applies only to a vararg method whose caller passed one value fewer than its
        // inputs and no named ones, meaning the vararg list was left out.
        if (hr == DISP_E_BADPARAMCOUNT && params && IsVarargWithoutValues(ti, id, *params)) {
            // Some oleaut32 builds refuse a vararg call that passes no values at
            // all; pass the empty list explicitly.
            VARIANT empty;
            VariantInit(&empty);
            V_VT(&empty) = VT_ARRAY | VT_VARIANT;
            V_ARRAY(&empty) = SafeArrayCreateVector(VT_VARIANT, 0, 0);
            // The copied VARIANTARGs are shallow and still owned by the caller; only the empty
            // array below belongs to this call.
            std::vector<VARIANTARG> args(params->rgvarg, params->rgvarg + params->cArgs);
            // The slot at the front of rgvarg is the last argument, which is the vararg position.
            args.insert(args.begin(), empty);  // rgvarg runs last argument first
            DISPPARAMS more = *params;
            more.rgvarg = args.data();
            more.cArgs = params->cArgs + 1;
            hr = ti->Invoke(static_cast<Itf*>(this), id, flags, &more, result, excep, argErr);
            VariantClear(&empty);
        }
        // This step only runs when the caller passed an EXCEPINFO to fill.
        if (excep) {
            // A method failed: hand its message to the late-bound caller.
            if (FAILED(hr) && HRESULT_FACILITY(hr) != FACILITY_DISPATCH) {
                // Any failure outside the dispatch facility came from the method itself: its
                // HRESULT and the thread's error info are packed into the EXCEPINFO, and the call
                // reports DISP_E_EXCEPTION.
                FillException(hr, *excep);
                hr = DISP_E_EXCEPTION;
            } else if (hr == DISP_E_EXCEPTION && !excep->bstrDescription) {
                // The scode already set is kept when it is non-zero; only a missing description
                // gets filled.
                FillException(excep->scode ? excep->scode : E_FAIL, *excep);
            }
        }
        return hr;
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
        return IsEqualIID(riid, __uuidof(Itf)) ? S_OK : S_FALSE;
    }

    Itf* itf() { return static_cast<Itf*>(this); }

protected:
    static bool IsVarargWithoutValues(ITypeInfo* ti, DISPID id, const DISPPARAMS& params) {
        TYPEATTR* attr = nullptr;
        if (FAILED(ti->GetTypeAttr(&attr))) return false;
        bool result = false;
        for (UINT i = 0; i < attr->cFuncs && !result; ++i) {
            FUNCDESC* fd = nullptr;
            if (FAILED(ti->GetFuncDesc(i, &fd))) continue;
            // A cParamsOpt of -1 marks the last parameter as a vararg list.
            if (fd->memid == id && fd->cParamsOpt == -1) {
                UINT inputs = 0;
                for (SHORT p = 0; p < fd->cParams; ++p)
                    if (!(fd->lprgelemdescParam[p].paramdesc.wParamFlags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID))) ++inputs;
                // Example: for a method (a, [vararg] rest, [retval] r) there are 2 inputs, so a
                // call with cArgs 1 and no named arguments counts as the case to retry.
                result = inputs > 0 && params.cArgs == inputs - 1 && params.cNamedArgs == 0;
            }
            ti->ReleaseFuncDesc(fd);
        }
        ti->ReleaseTypeAttr(attr);
        return result;
    }
    static void FillException(HRESULT hr, EXCEPINFO& ex) {
        // The strings already in the EXCEPINFO are freed before the struct is reset, so they do
        // not leak.
        SysFreeString(ex.bstrSource);
        SysFreeString(ex.bstrDescription);
        SysFreeString(ex.bstrHelpFile);
        ex = EXCEPINFO{};
        ex.scode = hr;
        IErrorInfo* info = nullptr;
        // Source and description come from the error info that Fail left for this thread; without
        // it only the scode is set.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            info->GetSource(&ex.bstrSource);
            info->GetDescription(&ex.bstrDescription);
            info->Release();
        }
    }

    Dispatch() = default;
    virtual ~Dispatch() = default;
    // Further interfaces of a derived object (not AddRef'd here).
    virtual void* QueryMore(REFIID) { return nullptr; }
    // Records the text as the thread's error info for Itf and returns hr, so the late-bound path
    // above can read it back.
    HRESULT Fail(HRESULT hr, std::wstring_view text) { return ReportError(hr, text, __uuidof(Itf)); }
    HRESULT Ok() {
        // Clears any error info left by an earlier failure, so a successful call carries no stale
        // message.
        SetErrorInfo(0, nullptr);
        return S_OK;
    }

private:
    // Starts at one, the reference that Make's pointer adopts.
    LONG refs_ = 1;
};

// A fresh object holds one reference, which the returned pointer adopts.
template <class T, class... A>
db::Ptr<T> Make(A&&... args) {
    // The pointer is adopted and not AddRef'd, so the new object ends up with exactly one
    // reference.
    return db::Ptr<T>::Adopt(new T(std::forward<A>(args)...));
}

}  // namespace dl
