/*
 * Implements the OLE embedding protocol a container drives: client site, verbs, in-place and UI
 * activation, view drawing, property-bag persistence, class information and connection points,
 * plus a modal about box. A container typically calls SetClientSite, then DoVerb, which activates
 * in place and creates the child window whose messages StaticWndProc hands to WindowProc. State
 * shared across these calls lives in site_, inPlaceSite_, hwnd_, the inPlaceActive_ and uiActive_
 * flags, freeze_ and dirty_. A derived control plugs in through hooks such as OnLoad, OnSave,
 * OnDraw, OnSized and WindowProc. Each hook call that may throw runs inside Guarded or Completed.
 */
#include "common/com/OleControl.h"

#include <oleauto.h>

#include "common/com/Guard.h"
#include "common/win/Win32.h"

namespace tavrin::com {

// Both connection points are members handed out by FindConnectionPoint: events_ for the control's
// own event interface, propNotify_ for property-change notices.
OleControlBase::OleControlBase(const OleControlInfo& info)
    : info_(info),
      events_(static_cast<IConnectionPointContainer*>(this), this, info.eventsIid),
      propNotify_(static_cast<IConnectionPointContainer*>(this), this, IID_IPropertyNotifySink) {}

// Does nothing when no window is open, since DestroyControlWindow returns at once on a null hwnd_.
OleControlBase::~OleControlBase() { DestroyControlWindow(); }

// Maps each OLE interface to its base subobject; IUnknown resolves to the IOleObject subobject.
// Interfaces not listed here get E_NOINTERFACE with *out left null.
HRESULT OleControlBase::QueryOle(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) *out = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject) *out = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IOleControl) *out = static_cast<IOleControl*>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2) *out = static_cast<IViewObject2*>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistPropertyBag) *out = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        *out = static_cast<IProvideClassInfo2*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    if (!*out) return E_NOINTERFACE;
    // AddRef goes through the pointer being returned, so the caller owns one reference.
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

// --- IOleObject ---

STDMETHODIMP OleControlBase::SetClientSite(IOleClientSite* site) {
    return Guarded([&] {
        // A null site means the container is detaching, so activation and all sinks are torn down
        // before the site is dropped.
        if (!site) {
            // The container lets go of us: leave no window or sink behind that calls into it.
            InPlaceDeactivate();
            events_.Clear();
            propNotify_.Clear();
        }
        site_ = ComPtr<IOleClientSite>(site);
        // Runs on both attach and detach, after site_ already holds the new value.
        OnSiteChanged();
        return S_OK;
    });
}

STDMETHODIMP OleControlBase::GetClientSite(IOleClientSite** out) {
    if (!out) return E_POINTER;
    *out = site_.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

STDMETHODIMP OleControlBase::Close(DWORD) {
    InPlaceDeactivate();
    if (adviseHolder_) adviseHolder_->SendOnClose();
    return S_OK;
}

STDMETHODIMP OleControlBase::GetMoniker(DWORD, DWORD, IMoniker** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP OleControlBase::GetClipboardData(DWORD, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP OleControlBase::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) {
    // A site passed with a verb is taken only when none is held yet; an existing site is kept even
    // if it differs.
    if (site && !site_) SetClientSite(site);
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            // Guarded turns an exception thrown during activation or window creation into an
            // HRESULT.
            return Guarded([&] { return InPlaceActivate(verb, parent, pos); });
        case OLEIVERB_HIDE:
            // Hiding only hides the window; the control stays in-place active.
            if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
            return S_OK;
        default:
            // Any other verb, including negative ones not listed, is reported as not valid rather
            // than failed.
            return OLEOBJ_S_INVALIDVERB;
    }
}

STDMETHODIMP OleControlBase::EnumVerbs(IEnumOLEVERB** out) {
    if (out) *out = nullptr;
    return OLEOBJ_E_NOVERBS;
}

STDMETHODIMP OleControlBase::GetUserClassID(CLSID* out) {
    if (!out) return E_POINTER;
    *out = info_.clsid;
    return S_OK;
}

STDMETHODIMP OleControlBase::GetUserType(DWORD, LPOLESTR* out) {
    if (out) *out = nullptr;
    // Tells the container to read the user type name from the registry itself.
    return OLE_S_USEREG;
}

STDMETHODIMP OleControlBase::SetExtent(DWORD aspect, SIZEL* size) {
    // Only the content aspect has an extent; SetExtent and GetExtent share extent_.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    extent_ = *size;
    return S_OK;
}

STDMETHODIMP OleControlBase::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
}

STDMETHODIMP OleControlBase::Advise(IAdviseSink* sink, DWORD* cookie) {
    // The advise holder is created lazily on the first Advise; Close and Unadvise handle its
    // absence.
    if (!adviseHolder_) {
        HRESULT hr = CreateOleAdviseHolder(adviseHolder_.Put());
        if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, cookie);
}

STDMETHODIMP OleControlBase::Unadvise(DWORD cookie) {
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP OleControlBase::EnumAdvise(IEnumSTATDATA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return adviseHolder_ ? adviseHolder_->EnumAdvise(out) : S_OK;
}

STDMETHODIMP OleControlBase::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = info_.miscStatus;
    return S_OK;
}

// --- in-place activation ---

HRESULT OleControlBase::InPlaceActivate(LONG verb, HWND parent, LPCRECT pos) {
    // Activation needs a site first. The in-place part runs once; later calls go straight to
    // showing and UI activation.
    if (!site_) return E_UNEXPECTED;
    if (!inPlaceActive_) {
        ComPtr<IOleInPlaceSite> ips = site_.As<IOleInPlaceSite>();
        if (!ips) return E_NOINTERFACE;
        // Only exactly S_OK permits activation; S_FALSE refuses it as firmly as an error.
        if (ips->CanInPlaceActivate() != S_OK) return E_FAIL;
        inPlaceSite_ = ips;
        inPlaceSite_->OnInPlaceActivate();
        // Set before the window exists, so a failed window creation below must undo both the flag
        // and the site's notice.
        inPlaceActive_ = true;
        HWND siteWindow = nullptr;
        // Without a window from the site, the parent passed to DoVerb becomes the window's parent.
        if (FAILED(inPlaceSite_->GetWindow(&siteWindow)) || !siteWindow) siteWindow = parent;
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        RECT posRect{}, clipRect{};
        OLEINPLACEFRAMEINFO fi{};
        fi.cb = sizeof(fi);
        // When the container gives no context, the DoVerb rectangle is used, and with no rectangle
        // either the window starts zero-sized.
        if (FAILED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &posRect, &clipRect, &fi))) {
            if (pos) posRect = *pos;
        }
        if (!hwnd_ && !CreateControlWindow(siteWindow, posRect)) {
            inPlaceSite_->OnInPlaceDeactivate();
            inPlaceSite_ = nullptr;
            inPlaceActive_ = false;
            return E_FAIL;
        }
    }
    if (hwnd_) ShowWindow(hwnd_, SW_SHOWNA);
    // Only OLEIVERB_PRIMARY and OLEIVERB_UIACTIVATE go on to UI activation; SHOW and
    // INPLACEACTIVATE stop once the window is shown.
    if ((verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        RECT p{}, c{};
        OLEINPLACEFRAMEINFO fi{};
        fi.cb = sizeof(fi);
        // The window context is asked again because only the frame is needed here, to register
        // this object as the active one.
        if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &p, &c, &fi)) && frame)
            frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
        if (hwnd_ && GetFocus() != hwnd_) SetFocus(hwnd_);
    }
    return S_OK;
}

STDMETHODIMP OleControlBase::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = hwnd_;
    // With no window, *out is null and E_FAIL is returned.
    return hwnd_ ? S_OK : E_FAIL;
}

STDMETHODIMP OleControlBase::UIDeactivate() {
    // Idempotent: the flag is cleared first, so a repeated call returns at once.
    if (!uiActive_) return S_OK;
    uiActive_ = false;
    if (inPlaceSite_) {
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        RECT p{}, c{};
        OLEINPLACEFRAMEINFO fi{};
        fi.cb = sizeof(fi);
        if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &p, &c, &fi)) && frame)
            frame->SetActiveObject(nullptr, nullptr);
        // FALSE reports that no undo state remains after deactivation.
        inPlaceSite_->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

STDMETHODIMP OleControlBase::InPlaceDeactivate() {
    return Guarded([&] {
        // Even when not active, a leftover window is destroyed.
        if (!inPlaceActive_) {
            DestroyControlWindow();
            return S_OK;
        }
        // The order matters: UIDeactivate still needs inPlaceSite_, so the site is told and
        // released only after the UI and the window are gone.
        UIDeactivate();
        inPlaceActive_ = false;
        DestroyControlWindow();
        if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
        inPlaceSite_ = nullptr;
        return S_OK;
    });
}

STDMETHODIMP OleControlBase::SetObjectRects(LPCRECT pos, LPCRECT) {
    if (!pos) return E_POINTER;
    return Guarded([&] {
        if (hwnd_) {
            // Only the position rectangle is applied; the clip rectangle is ignored.
            SetWindowPos(hwnd_, nullptr, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // OnSized runs even without a window, so the control can track the new extent.
        OnSized();
        return S_OK;
    });
}

STDMETHODIMP OleControlBase::TranslateAccelerator(LPMSG msg) {
    // S_FALSE tells the container the key was not consumed; a null message is always S_FALSE.
    return Guarded([&] { return msg && OnTranslateAccelerator(msg) ? S_OK : S_FALSE; });
}

// --- IOleControl ---

STDMETHODIMP OleControlBase::GetControlInfo(CONTROLINFO* ci) {
    if (!ci) return E_POINTER;
    // The control offers no mnemonics, so the container forwards no accelerator keys.
    ci->hAccel = nullptr;
    ci->cAccel = 0;
    ci->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP OleControlBase::OnAmbientPropertyChange(DISPID id) {
    return Guarded([&] {
        OnAmbientChanged(id);
        return S_OK;
    });
}

STDMETHODIMP OleControlBase::FreezeEvents(BOOL freeze) {
    // Freezes nest as a counter: freeze, freeze, thaw leaves 1 and events stay suppressed. An
    // extra thaw at 0 is clamped back to 0.
    freeze_ += freeze ? 1 : -1;
    if (freeze_ < 0) freeze_ = 0;
    return S_OK;
}

// --- IViewObject2 ---

void OleControlBase::OnDraw(HDC hdc, const RECT& bounds) {
    // Default look for a control that does not draw itself: a light gray fill of the bounds.
    FillRect(hdc, &bounds, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

STDMETHODIMP OleControlBase::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds,
                                  LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!hdc) return E_INVALIDARG;
    RECT r{};
    // With neither bounds nor a window, OnDraw receives the empty rectangle {0,0,0,0}.
    if (bounds) r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    else if (hwnd_) GetClientRect(hwnd_, &r);
    return Guarded([&] {
        OnDraw(hdc, r);
        return S_OK;
    });
}

STDMETHODIMP OleControlBase::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // A new SetAdvise replaces the previous sink and flags; GetAdvise returns them as stored.
    viewAspects_ = aspects;
    viewFlags_ = flags;
    viewSink_ = ComPtr<IAdviseSink>(sink);
    return S_OK;
}

STDMETHODIMP OleControlBase::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_.Get();
        if (*sink) (*sink)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP OleControlBase::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    // The view's extent ignores lindex and the target device and uses the object's content extent.
    return GetExtent(aspect, size);
}

// --- IPersistPropertyBag ---

STDMETHODIMP OleControlBase::GetClassID(CLSID* out) {
    if (!out) return E_POINTER;
    *out = info_.clsid;
    return S_OK;
}

STDMETHODIMP OleControlBase::InitNew() {
    // Dirty is cleared before the hook, so a change the hook reports through NotifyChanged still
    // marks the control dirty.
    dirty_ = false;
    return Guarded([&] { return OnInitNew(); });
}

STDMETHODIMP OleControlBase::Load(IPropertyBag* bag, IErrorLog*) {
    if (!bag) return E_POINTER;
    dirty_ = false;
    const HRESULT hr = Guarded([&] { return OnLoad(bag); });
    // A design refused, or not taken whole, leaves the control as a new one, not half
    // of what the bag held.
    if (FAILED(hr)) InitNew();
    return hr;
}

STDMETHODIMP OleControlBase::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag) return E_POINTER;
    const HRESULT hr = Guarded([&] { return OnSave(bag); });
    // Dirty is cleared only when the save succeeded and the caller asked for it.
    if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
    return hr;
}

// --- IProvideClassInfo2 ---

STDMETHODIMP OleControlBase::GetClassInfo(ITypeInfo** out) { return ModuleTypeInfo(info_.clsid, out); }

STDMETHODIMP OleControlBase::GetGUID(DWORD kind, GUID* out) {
    if (!out) return E_POINTER;
    // Only the default source interface is known; it is the same IID the events connection point
    // serves.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *out = info_.eventsIid;
    return S_OK;
}

// --- IConnectionPointContainer ---

STDMETHODIMP OleControlBase::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP OleControlBase::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both points are members of this object, so the pointers stay valid for as long as the
    // control does.
    if (iid == info_.eventsIid) *out = &events_;
    else if (iid == IID_IPropertyNotifySink) *out = &propNotify_;
    else return CONNECT_E_NOCONNECTION;
    (*out)->AddRef();
    return S_OK;
}

// --- helpers ---

HRESULT OleControlBase::Ambient(DISPID id, VARIANT* out) {
    // out is initialized before any early return, so callers can VariantClear it on every path.
    VariantInit(out);
    if (!site_) return E_FAIL;
    ComPtr<IDispatch> d = site_.As<IDispatch>();
    if (!d) return E_NOINTERFACE;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
}

bool OleControlBase::AmbientUserMode(bool fallback) {
    VARIANT v;
    // Any failure, including a container with no dispatch site, yields fallback; Ambient has
    // already initialized v.
    if (FAILED(Ambient(DISPID_AMBIENT_USERMODE, &v))) return fallback;
    VARIANT b;
    VariantInit(&b);
    bool out = fallback;
    // Coercion lets a container answer with a number or text; a value that cannot become a bool
    // also yields fallback.
    if (SUCCEEDED(VariantChangeType(&b, &v, 0, VT_BOOL))) out = V_BOOL(&b) != VARIANT_FALSE;
    VariantClear(&v);
    return out;
}

ComPtr<IFontDisp> OleControlBase::AmbientFont() {
    ComPtr<IFontDisp> out;
    VARIANT v;
    // Both dispatch and unknown values are accepted; anything else or a null pointer leaves the
    // result empty.
    if (SUCCEEDED(Ambient(DISPID_AMBIENT_FONT, &v)) && (V_VT(&v) == VT_DISPATCH || V_VT(&v) == VT_UNKNOWN) &&
        V_UNKNOWN(&v))
        V_UNKNOWN(&v)->QueryInterface(IID_IFontDisp, out.PutVoid());
    VariantClear(&v);
    return out;
}

void OleControlBase::FireEvent(DISPID id, VARIANT* argsInOrder, UINT n) {
    // Events raised while frozen are dropped, not queued for the thaw.
    if (freeze_ > 0) return;
    // Keep ourselves alive while the host's handlers run; they may release us.
    KeepAlive alive(this);
    events_.FireDispatch(id, argsInOrder, n);
}

void OleControlBase::NotifyChanged(DISPID id) {
    // A property change always marks the control dirty and is never suppressed by FreezeEvents.
    dirty_ = true;
    // As for events: a container may let go of the control when it hears of the change.
    KeepAlive alive(this);
    propNotify_.NotifyChanged(id);
}

// --- the control's window ---

LRESULT CALLBACK OleControlBase::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // CreateControlWindow passes this as the creation parameter; it is stored before any later
    // message reads it.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<OleControlBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Once the last reference went, the destructors tear the window down: its messages
    // take the default path and reach nothing of the object.
    if (self && self->hwnd_ == hwnd && !self->Destroying()) {
        bool handled = false;
        LRESULT r = 0;
        const bool done = Completed([&] {
            // Any message may raise an event whose handler releases the control; the
            // control's own steps after it still run on a live object. Nothing of it is
            // touched once this reference goes.
            KeepAlive alive(self);
            r = self->WindowProc(msg, wp, lp, handled);
        });
        // A handler that threw leaves the message to the default procedure.
        if (done && handled) return r;
    }
    // Clearing the pointer at the last message leaves nothing behind for a recycled handle to
    // find.
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The base reacts to activation and focus but always reports the message unhandled, so the default
// procedure still answers it.
LRESULT OleControlBase::WindowProc(UINT msg, WPARAM, LPARAM, bool& handled) {
    switch (msg) {
        case WM_MOUSEACTIVATE:
            // A click on the control makes it the UI-active object and gives it the focus.
            if (!uiActive_ && inPlaceSite_) InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr, nullptr);
            break;
        case WM_SETFOCUS:
            if (auto cs = site_.As<IOleControlSite>()) cs->OnFocus(TRUE);
            break;
        case WM_KILLFOCUS:
            if (auto cs = site_.As<IOleControlSite>()) cs->OnFocus(FALSE);
            break;
        default:
            break;
    }
    handled = false;
    return 0;
}

bool OleControlBase::CreateControlWindow(HWND parent, const RECT& pos) {
    HINSTANCE inst = win::ThisModule();
    // Failing to register the class abandons creation, and InPlaceActivate then rolls back its
    // activation.
    if (!win::RegisterWindowClass({info_.windowClass, &StaticWndProc, CS_DBLCLKS})) return false;
    HWND h = CreateWindowExW(WS_EX_CONTROLPARENT, info_.windowClass, L"",
                             WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, pos.left, pos.top,
                             pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, inst, this);
    if (!h) return false;
    hwnd_ = h;
    // Messages sent during creation came before hwnd_ was known; announce the window now.
    OnWindowCreated();
    return true;
}

void OleControlBase::DestroyControlWindow() {
    // Idempotent: a second call or a call with no window returns at once.
    if (!hwnd_) return;
    OnWindowDestroying();
    HWND h = hwnd_;
    // hwnd_ is cleared before DestroyWindow so the destruction messages fail StaticWndProc's hwnd_
    // check and never reach the object.
    hwnd_ = nullptr;
    // The window may already be gone, for instance destroyed along with its parent.
    if (IsWindow(h)) DestroyWindow(h);
}

// --- about box ---

namespace {

const wchar_t kAboutClass[] = L"TavrinAboutBox";

// The bitmap given as the creation parameter is kept in the window's user data and drawn unscaled
// from the top-left corner.
LRESULT CALLBACK AboutProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            break;
        case WM_ERASEBKGND:
            // Background erasing is skipped because WM_PAINT covers the whole client area with the
            // bitmap or white.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            auto bmp = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            RECT rc;
            GetClientRect(hwnd, &rc);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = bmp ? SelectObject(mem, bmp) : nullptr;
            // The bitmap is copied only if it could be selected into the memory DC; otherwise the
            // area is filled white.
            if (old) BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
            else FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (old) SelectObject(mem, old);
            DeleteDC(mem);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            // Any mouse button closes the box, which also ends the modal loop in ShowAboutBox.
            DestroyWindow(hwnd);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void ShowAboutBox(HWND owner, HBITMAP picture, const wchar_t* title) {
    HINSTANCE inst = win::ThisModule();
    // Only one box is open at a time: an existing one is closed before a new one opens.
    if (HWND open = FindWindowW(kAboutClass, nullptr)) DestroyWindow(open);
    win::RegisterWindowClass({kAboutClass, &AboutProc});
    // The box is as large as its picture; without one it keeps a plain 400 x 300.
    int w = 400, h = 300;
    BITMAP bm{};
    if (picture && GetObjectW(picture, sizeof(bm), &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight;
    }
    RECT r{0, 0, w, h};
    // The bitmap gives the client size; adjusting adds the border so the picture is not clipped.
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    // The top-level window owns the box, so the whole window is the one disabled while it shows.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    HWND box = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kAboutClass, title, WS_POPUP | WS_BORDER, x, y,
                               r.right - r.left, r.bottom - r.top, owner, nullptr, inst, picture);
    if (!box) return;
    // The owner is disabled only if it was enabled, and only then enabled again, so an owner
    // already disabled stays that way.
    const bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOW);
    UpdateWindow(box);
    MSG msg;
    while (IsWindow(box)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // WM_QUIT is posted again so the outer message loop still sees it and ends.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // GetMessageW returns -1 on error; the loop stops rather than spin.
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (IsWindow(box)) DestroyWindow(box);
    if (disabled) EnableWindow(owner, TRUE);
    if (owner) SetActiveWindow(owner);
}

}  // namespace tavrin::com
