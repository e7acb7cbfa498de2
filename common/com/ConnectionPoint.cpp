/*
 * Implements one outgoing connection point. Advise stores each sink under a cookie taken from a
 * counter that starts at 1 and only grows, and Unadvise removes the sink by that cookie.
 * FireDispatch and NotifyChanged deliver events to the snapshot that Sinks returns, not to the
 * live list. AddRef and Release go to the owning object, so the point has no count of its own.
 */
#include "common/com/ConnectionPoint.h"

#include <olectl.h>

#include "common/com/Guard.h"

namespace tavrin::com {

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = container_;
    container_->AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // A point for IPropertyNotifySink has no fallback: its sinks must answer that interface
    // itself.
    ComPtr<IUnknown> s;
    // Dispatch sinks may answer only IDispatch for an event dispinterface.
    if (FAILED(sink->QueryInterface(iid_, s.PutVoid())) &&
        (iid_ == IID_IPropertyNotifySink || FAILED(sink->QueryInterface(IID_IDispatch, s.PutVoid()))))
        return CONNECT_E_CANNOTCONNECT;
    // The cookie is written only after the sink is stored, so a failed store leaves *cookie at 0.
    // No connection ever gets cookie 0.
    return Guarded([&] {
        sinks_.emplace_back(next_, std::move(s));
        *cookie = next_++;
        return S_OK;
    });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
    // The first entry with a matching cookie is removed; cookies are never reused, so there is at
    // most one.
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first == cookie) {
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::Sinks() const {
    std::vector<ComPtr<IUnknown>> out;
    for (auto& s : sinks_) out.push_back(s.second);
    return out;
}

void ConnectionPoint::FireDispatch(DISPID id, VARIANT* argsInOrder, UINT n) const {
    // DISPPARAMS holds arguments last to first, so arguments a, b, c go in as c, b, a. These are
    // shallow copies, so a by-reference argument still points at the caller's storage.
    std::vector<VARIANT> rev(n);
    for (UINT i = 0; i < n; ++i) rev[n - 1 - i] = argsInOrder[i];
    for (auto& s : Sinks()) {
        ComPtr<IDispatch> d = s.As<IDispatch>();
        // Sinks that answer no IDispatch are skipped.
        if (!d) continue;
        DISPPARAMS dp{rev.empty() ? nullptr : rev.data(), nullptr, n, 0};
        EXCEPINFO ei{};
        UINT err = 0;
        // Each sink's result is ignored, and the texts any sink put in EXCEPINFO are freed.
        d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, &ei, &err);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
    }
}

void ConnectionPoint::NotifyChanged(DISPID id) const {
    for (auto& s : Sinks()) {
        if (auto n = s.As<IPropertyNotifySink>()) n->OnChanged(id);
    }
}

}  // namespace tavrin::com
