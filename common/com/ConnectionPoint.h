#pragma once
// One outgoing interface of an object: the sinks advised on it, and event firing.
// The point lives inside its object; its reference count is the object's.
#include <windows.h>
#include <ocidl.h>
#include <vector>

#include "common/com/ComPtr.h"

namespace tavrin::com {

class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown* owner, IConnectionPointContainer* container, REFIID iid)
        : owner_(owner), container_(container), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

    REFIID Iid() const { return iid_; }
    // A copy, so a handler that unadvises while an event is delivered is safe.
    std::vector<ComPtr<IUnknown>> Sinks() const;
    void Clear() { sinks_.clear(); }

    // Calls every IDispatch sink; arguments in declaration order, by-reference ones are
    // left as the last handler wrote them.
    void FireDispatch(DISPID id, VARIANT* argsInOrder, UINT n) const;
    // IPropertyNotifySink::OnChanged on every sink.
    void NotifyChanged(DISPID id) const;

private:
    IUnknown* owner_;
    IConnectionPointContainer* container_;
    IID iid_;
    DWORD next_ = 1;
    std::vector<std::pair<DWORD, ComPtr<IUnknown>>> sinks_;
};

}  // namespace tavrin::com
