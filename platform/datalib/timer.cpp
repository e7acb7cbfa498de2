/*
 * Each timer ticks through its own hidden message-only window, whose GWLP_USERDATA points back at
 * the Timer, so TimerWindowProc can route WM_TIMER to Fire, which calls DISPID 1 on every advised
 * sink. Apply brings the Win32 timer into line with interval_ and enabled_ whenever either
 * changes. The nested Point is the one connection point: it forwards reference counting to its
 * owner and keeps sinks in the owner's sinks_ list under rising cookies. The destructor stops the
 * timer and clears the back-pointer before destroying the window.
 */
#include "platform/datalib/timer.h"

#include <olectl.h>

namespace dl {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr DISPID kTimerEvent = 1;
const wchar_t kWindowClass[] = L"TavrinDataTimerWindow";

// Our timer id returns 0 even when the user data is null, so a tick that arrives during teardown
// calls nothing.
LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId) {
        if (auto* t = reinterpret_cast<Timer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) t->Fire();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterWindowClass() {
    // The function-local static tries registration once per process, on the first construction;
    // later timers reuse that result, failure included.
    static const bool registered = tavrin::win::RegisterWindowClass({kWindowClass, TimerWindowProc, 0, nullptr});
    return registered;
}

}  // namespace

Timer::Timer(long intervalMs, bool enabled, const VARIANT& tag) : interval_(intervalMs), enabled_(enabled) {
    VariantInit(&tag_);
    // An automation caller that omits the tag passes VT_ERROR with DISP_E_PARAMNOTFOUND, which
    // leaves tag_ VT_EMPTY; VariantCopyInd stores a by-reference tag's value rather than the
    // reference.
    bool missing = V_VT(&tag) == VT_ERROR && V_ERROR(&tag) == DISP_E_PARAMNOTFOUND;
    if (!missing) VariantCopyInd(&tag_, const_cast<VARIANT*>(&tag));
    if (RegisterWindowClass()) {
        // If creation fails, window_ stays null: ok() reports false and Apply never starts a
        // timer.
        window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    Apply();
}

Timer::~Timer() {
    if (window_) {
        KillTimer(window_, kTimerId);
        // Queued WM_TIMER messages can outlive KillTimer, so the back-pointer is cleared before
        // the window goes.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    VariantClear(&tag_);
}

void* Timer::QueryMore(REFIID riid) {
    // Returns the container subobject for IID_IConnectionPointContainer and null for any other
    // IID.
    return IsEqualIID(riid, IID_IConnectionPointContainer) ? static_cast<IConnectionPointContainer*>(this) : nullptr;
}

void Timer::Apply() {
    if (!window_) return;
    // It kills first so that disabling, or an interval of 0, leaves no timer running; a new
    // interval counts from now.
    KillTimer(window_, kTimerId);
    if (enabled_ && interval_ > 0) SetTimer(window_, kTimerId, static_cast<UINT>(interval_), nullptr);
}

void Timer::Fire() {
    // The handler may disable the timer, drop the last reference to it or
    // unadvise: work on a copy of the sinks and keep the timer alive meanwhile.
    db::Ptr<IDataTimer> hold(static_cast<IDataTimer*>(this));
    std::vector<Sink> sinks = sinks_;
    for (const Sink& s : sinks) {
        // The result of each Invoke is ignored, so a failing sink does not stop the later ones.
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        s.target->Invoke(kTimerEvent, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
}

HRESULT Timer::get_Interval(LONG* ms) {
    if (!ms) return E_POINTER;
    *ms = interval_;
    return S_OK;
}

HRESULT Timer::put_Interval(LONG ms) {
    // Zero is accepted and stops ticking through Apply.
    if (ms < 0) return Fail(E_INVALIDARG, L"the interval cannot be negative");
    interval_ = ms;
    Apply();
    return Ok();
}

HRESULT Timer::get_Enabled(VARIANT_BOOL* enabled) {
    if (!enabled) return E_POINTER;
    *enabled = enabled_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Timer::put_Enabled(VARIANT_BOOL enabled) {
    // Any nonzero VARIANT_BOOL counts as enabled, not only VARIANT_TRUE.
    enabled_ = enabled != VARIANT_FALSE;
    Apply();
    return Ok();
}

HRESULT Timer::get_Tag(VARIANT* tag) {
    if (!tag) return E_POINTER;
    VariantInit(tag);
    return VariantCopy(tag, &tag_);
}

HRESULT Timer::put_Tag(VARIANT tag) {
    VARIANT copy;
    VariantInit(&copy);
    // It copies first so that a failed copy leaves the old tag in place.
    HRESULT hr = VariantCopyInd(&copy, &tag);
    if (FAILED(hr)) return hr;
    VariantClear(&tag_);
    tag_ = copy;
    return Ok();
}

HRESULT Timer::EnumConnectionPoints(IEnumConnectionPoints** e) {
    if (e) *e = nullptr;
    return E_NOTIMPL;
}

HRESULT Timer::FindConnectionPoint(REFIID riid, IConnectionPoint** cp) {
    if (!cp) return E_POINTER;
    *cp = nullptr;
    if (!IsEqualIID(riid, __uuidof(IDataTimerEvents))) return CONNECT_E_NOCONNECTION;
    *cp = &point_;
    point_.AddRef();
    return S_OK;
}

HRESULT Timer::Point::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint)) return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT Timer::Point::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = __uuidof(IDataTimerEvents);
    return S_OK;
}

HRESULT Timer::Point::GetConnectionPointContainer(IConnectionPointContainer** c) {
    if (!c) return E_POINTER;
    *c = static_cast<IConnectionPointContainer*>(&owner_);
    owner_.AddRef();
    return S_OK;
}

HRESULT Timer::Point::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    db::Ptr<IDispatch> target;
    // It asks for the events interface, then plain IDispatch; a sink offering neither is refused
    // and gets cookie 0.
    if (FAILED(sink->QueryInterface(__uuidof(IDataTimerEvents), target.PutVoid())) || !target)
        if (FAILED(sink->QueryInterface(IID_IDispatch, target.PutVoid())) || !target) return CONNECT_E_CANNOTCONNECT;
    *cookie = owner_.nextCookie_++;
    owner_.sinks_.push_back({*cookie, std::move(target)});
    return S_OK;
}

HRESULT Timer::Point::Unadvise(DWORD cookie) {
    auto& sinks = owner_.sinks_;
    // An unknown or already removed cookie ends with CONNECT_E_NOCONNECTION.
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->cookie == cookie) {
            sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT Timer::Point::EnumConnections(IEnumConnections** e) {
    if (e) *e = nullptr;
    return E_NOTIMPL;
}

}  // namespace dl
