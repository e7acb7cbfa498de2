// DataTimer: raises Timer on the thread that made it, through that thread's
// message loop, every Interval ms while Enabled (an Interval of 0 never ticks).
// Each timer owns a hidden message-only window that receives WM_TIMER; the
// event goes to every sink advised on the IDataTimerEvents connection point.
#pragma once

#include <ocidl.h>

#include <vector>

#include "platform/datalib/com_object.h"
#include "platform/datalib/dhRichClient_h.h"

namespace dl {

class Timer : public Dispatch<IDataTimer>, public IConnectionPointContainer {
public:
    Timer(long intervalMs, bool enabled, const VARIANT& tag);
    bool ok() const { return window_ != nullptr; }

    // IUnknown, shared by both interfaces
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return Dispatch<IDataTimer>::QueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Dispatch<IDataTimer>::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return Dispatch<IDataTimer>::Release(); }

    HRESULT STDMETHODCALLTYPE get_Interval(LONG* ms) override;
    HRESULT STDMETHODCALLTYPE put_Interval(LONG ms) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE get_Tag(VARIANT* tag) override;
    HRESULT STDMETHODCALLTYPE put_Tag(VARIANT tag) override;

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** e) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override;

    void Fire();

protected:
    ~Timer() override;
    void* QueryMore(REFIID riid) override;

private:
    // The connection point lives inside the timer and shares its lifetime.
    class Point : public IConnectionPoint {
    public:
        explicit Point(Timer& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** c) override;
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** e) override;

    private:
        Timer& owner_;
    };

    struct Sink {
        DWORD cookie;
        db::Ptr<IDispatch> target;
    };

    void Apply();

    HWND window_ = nullptr;
    long interval_;
    bool enabled_;
    VARIANT tag_;
    Point point_{*this};
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace dl
