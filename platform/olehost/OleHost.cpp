/*
 * Hosts ActiveX controls and plain child windows on a form window. OleHost::CreateControl loads
 * the control's library by path, gets its class object straight from DllGetClassObject, wires a
 * Site (client, in-place, control site, ambient properties and contained-control list), an
 * Extender and an EventSink to a new HostedItem, loads the design values, then activates the
 * control in place. Every COM object the host hands out holds a raw back-pointer to its item or
 * host, and Destroy (or a failed creation) calls Detach on it, so late calls from a control get an
 * error or no-op instead of touching freed memory. Items sit in items_ in creation order, and a
 * container always comes before what it holds, because creation looks the container up by name
 * first.
 */
#include "platform/olehost/OleHost.h"

#include <cmath>
#include <map>

#include "common/com/ContainedControls.h"
#include "common/com/Dispatch.h"
#include "common/com/Unknown.h"
#include "common/win/Win32.h"

namespace tavrin::olehost {

using com::Variant;

namespace {

// Extender members; the control's own identifiers never fall in this range.
enum : DISPID {
    // Name reuses the standard DISPID_Name; Left through Visible count up from 0x70010001, so
    // Visible is 0x70010005.
    kExtName = DISPID_Name,
    kExtLeft = 0x70010001,
    kExtTop,
    kExtWidth,
    kExtHeight,
    kExtVisible,
};

// One row of the name-to-identifier table that Extender::GetIDsOfNames searches, case-blind,
// before it asks the control.
struct ExtMember { const wchar_t* name; DISPID id; };
const ExtMember kExtMembers[] = {
    {L"Name", kExtName}, {L"Left", kExtLeft}, {L"Top", kExtTop},
    {L"Width", kExtWidth}, {L"Height", kExtHeight}, {L"Visible", kExtVisible},
};

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// Libraries loaded by path stay loaded for the run: objects they made may outlive a form.
HMODULE LoadControlLibrary(const std::wstring& path) {
    // Only successful loads are cached, so a path that failed to load is tried again on the next
    // call.
    static std::map<std::wstring, HMODULE> loaded;
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    // With a full path, this flag makes the loader look for the library's own dependencies in the
    // library's folder.
    HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m) loaded[path] = m;
    return m;
}

// Finds the first coclass flagged as a control in the library's type library and writes its CLSID
// to out; false when there is none or the type library cannot be read.
bool FirstControlClass(const std::wstring& path, CLSID* out) {
    ComPtr<ITypeLib> tl;
    // REGKIND_NONE reads the type library without writing anything to the registry.
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, tl.Put()))) return false;
    bool found = false;
    // The loop ends as soon as a control class is found, so a later control class in the same
    // library is never chosen.
    for (UINT i = 0; i < tl->GetTypeInfoCount() && !found; ++i) {
        TYPEKIND kind;
        // Entries that are not coclasses, or whose type cannot be read, are skipped rather than
        // ending the search.
        if (FAILED(tl->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
        ComPtr<ITypeInfo> ti;
        TYPEATTR* ta = nullptr;
        if (FAILED(tl->GetTypeInfo(i, ti.Put())) || FAILED(ti->GetTypeAttr(&ta))) continue;
        // A coclass without TYPEFLAG_FCONTROL, such as a helper object, is passed over.
        if (ta->wTypeFlags & TYPEFLAG_FCONTROL) {
            *out = ta->guid;
            found = true;
        }
        // Every TYPEATTR obtained must be handed back to the same ITypeInfo, found or not.
        ti->ReleaseTypeAttr(ta);
    }
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------
// The in-place frame: the form, as the controls see it.

class OleHost::Frame final : public IOleInPlaceFrame, public com::RefCounted {
public:
    // host_ is a raw pointer; OleHost::Destroy calls Detach, after which GetWindow fails and
    // SetActiveObject is ignored.
    explicit Frame(OleHost* host) : host_(host) {}
    void Detach() { host_ = nullptr; }
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // All four frame interfaces are answered by the one IOleInPlaceFrame vtable, since each
        // derives from the previous one.
        if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceUIWindow ||
            iid == IID_IOleInPlaceFrame) {
            *out = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The frame window the controls see is the form itself, even for controls that sit inside a
    // container control.
    STDMETHODIMP GetWindow(HWND* w) override {
        if (!w) return E_POINTER;
        *w = host_ ? host_->form_ : nullptr;
        return host_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // No toolbar or border space is ever offered, so a control that asks for tool space is
    // refused.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    // The UI-active object is recorded so OleHost::TranslateAccelerator can route keys to it; a
    // null obj clears it.
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* obj, LPCOLESTR) override {
        if (host_) host_->SetActiveObject(obj);
        return S_OK;
    }
    // Menu merging and status text are accepted and ignored: the form keeps its own menus.
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control the frame did not handle the key.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    OleHost* host_;
};

// ---------------------------------------------------------------------------
// The extender: Name and placement in twips, then the control's own members.

// An IDispatch of the host's own, bound late only (no type information), that
// serves one hosted item until the item detaches it; `extra` is a further
// interface it answers to, such as an event interface.
class ItemDispatch : public IDispatch, public com::RefCounted {
public:
    // extra_ lets the same object be handed out as an event sink for the control's source
    // interface as well as plain IDispatch.
    ItemDispatch(HostedItem* item, const IID& extra) : item_(item), extra_(extra) {}
    void Detach() { item_ = nullptr; }
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == extra_) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // With no type information, callers must go through GetIDsOfNames and Invoke.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

protected:
    HostedItem* item_;

private:
    IID extra_;
};

class Extender final : public ItemDispatch {
public:
    // The extra IID is IID_IDispatch, so the extender answers only to IUnknown and IDispatch.
    explicit Extender(HostedItem* item) : ItemDispatch(item, IID_IDispatch) {}
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        // Only names[0] is the member name; any further entries are named arguments.
        if (!names || !ids || n == 0) return E_POINTER;
        for (const auto& m : kExtMembers) {
            if (CompareStringOrdinal(names[0], -1, m.name, -1, TRUE) == CSTR_EQUAL) {
                ids[0] = m.id;
                // For extender members, named arguments are not supported: each gets
                // DISPID_UNKNOWN and the call reports DISP_E_UNKNOWNNAME while ids[0] is still
                // filled.
                for (UINT i = 1; i < n; ++i) ids[i] = DISPID_UNKNOWN;
                return n == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        }
        // A name that is not an extender member is looked up on the control, so the extender shows
        // both sets of members through one interface.
        if (item_ && item_->control_) return item_->control_->GetIDsOfNames(riid, names, n, lcid, ids);
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* ei, UINT* argErr) override {
        if (!item_) return E_UNEXPECTED;
        // Any put form counts; a plain method call on Left and the like is treated as a get.
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        // Invoke may be called with null params for a get; an empty DISPPARAMS keeps DispArgs
        // working on a real object.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        com::DispArgs a(params ? params : &none, argErr);
        HRESULT hr;
        // Shared get/put for the four number members: a put converts its one argument to a double
        // and calls the setter, which stores it and places the item again; a get returns the
        // stored twips as VT_R8.
        auto number = [&](double current, void (HostedItem::*set)(double)) -> HRESULT {
            if (put) {
                if (FAILED(hr = a.Check(1, 1))) return hr;
                VARIANT v;
                VariantInit(&v);
                // Any type VariantChangeType can turn into a double is taken, so a put of the
                // string "120" sets 120.0 twips; anything else is reported as a type mismatch.
                if (FAILED(hr = VariantChangeType(&v, a.At(0), 0, VT_R8))) return DISP_E_TYPEMISMATCH;
                (item_->*set)(V_R8(&v));
                return S_OK;
            }
            if (result) {
                VariantClear(result);
                V_VT(result) = VT_R8;
                V_R8(result) = current;
            }
            return S_OK;
        };
        switch (id) {
            case kExtName:
                // Name is read-only through the extender.
                if (put) return DISP_E_MEMBERNOTFOUND;
                com::SetResult(result, item_->name_);
                return S_OK;
            case kExtLeft: return number(item_->rect_.left, &HostedItem::SetLeft);
            case kExtTop: return number(item_->rect_.top, &HostedItem::SetTop);
            case kExtWidth: return number(item_->rect_.width, &HostedItem::SetWidth);
            case kExtHeight: return number(item_->rect_.height, &HostedItem::SetHeight);
            // Visible reads back the stored flag, not the window's current style.
            case kExtVisible:
                if (put) {
                    bool v;
                    if (FAILED(hr = a.Check(1, 1)) || FAILED(hr = a.Bool(0, v))) return hr;
                    item_->SetVisible(v);
                    return S_OK;
                }
                com::SetResult(result, item_->visible_);
                return S_OK;
            default:
                // Unknown identifiers go to the control itself, which is how forwarded
                // GetIDsOfNames results are served.
                if (item_->control_)
                    return item_->control_->Invoke(id, riid, lcid, flags, params, result, ei, argErr);
                return DISP_E_MEMBERNOTFOUND;
        }
    }
};

// ---------------------------------------------------------------------------
// The control's site: client site, in-place site, control site, ambient properties
// and, for a container control, the list of what it contains.

class Site final : public IOleClientSite,
                   public IOleInPlaceSite,
                   public IOleControlSite,
                   public IDispatch,
                   public com::IContainedControls,
                   public com::RefCounted {
public:
    // The site keeps only a raw item pointer; Detach is called when the item goes, and the methods
    // then report an error or answer with defaults.
    explicit Site(HostedItem* item) : item_(item) {}
    void Detach() { item_ = nullptr; }
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IUnknown is answered through the IOleClientSite base so every query for IUnknown yields
        // the same pointer.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleControlSite) *out = static_cast<IOleControlSite*>(this);
        else if (iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
        else if (iid == com::IID_IContainedControls) *out = static_cast<com::IContainedControls*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
        if (m) *m = nullptr;
        return E_NOTIMPL;
    }
    // No IOleContainer is offered, so controls cannot list their sibling objects through the site.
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
        *w = item_ ? item_->host_->ParentWindowOf(item_) : nullptr;
        return *w ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // After Detach, S_FALSE tells the control not to activate in place.
    STDMETHODIMP CanInPlaceActivate() override { return item_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        if (!frame || !doc || !pos || !clip) return E_POINTER;
        *frame = nullptr;
        *doc = nullptr;
        if (!item_) return E_UNEXPECTED;
        OleHost* h = item_->host_;
        *frame = h->frame_.Get();
        (*frame)->AddRef();
        *pos = item_->PixelRect();
        // The clip rectangle is the whole client area of the parent, so a contained control is
        // clipped only at its container's edge.
        GetClientRect(h->ParentWindowOf(item_), clip);
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = h->form_;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override {
        // Only clears the focus record if this item holds it, so a late deactivation cannot wipe
        // another item's focus.
        if (item_ && item_->host_->focused_ == item_) item_->host_->focused_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // Only the size is taken over; left and top stay as stored, so the control keeps its twips
    // place.
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        if (!item_ || !rect) return E_UNEXPECTED;
        // The control asks for another size: take it in twips and place it again.
        item_->rect_.width = (rect->right - rect->left) * item_->host_->tppX_;
        // For example a request for 200 pixels at 15 twips per pixel becomes 3000 twips; Place
        // then resizes both window and extent.
        item_->rect_.height = (rect->bottom - rect->top) * item_->host_->tppY_;
        item_->Place();
        return S_OK;
    }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = item_ ? item_->ExtenderDispatch() : nullptr;
        if (*out) (*out)->AddRef();
        return *out ? S_OK : E_UNEXPECTED;
    }
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override {
        if (!himetric || !container) return E_POINTER;
        // The container's units are twips: 1440 per inch against 2540 HIMETRIC.
        if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
            container->x = static_cast<float>(himetric->x * 1440.0 / 2540.0);
            container->y = static_cast<float>(himetric->y * 1440.0 / 2540.0);
        } else {
            // HIMETRIC values are whole numbers, so the way back to HIMETRIC is rounded.
            himetric->x = Round(container->x * 2540.0 / 1440.0);
            himetric->y = Round(container->y * 2540.0 / 1440.0);
        }
        return S_OK;
    }
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    // The host's focused item follows the control's focus reports: set on gain, cleared on loss
    // only if it still names this item.
    STDMETHODIMP OnFocus(BOOL got) override {
        if (!item_) return S_OK;
        if (got) item_->host_->focused_ = item_;
        else if (item_->host_->focused_ == item_) item_->host_->focused_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: the ambient properties.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // No ambient property is reachable by name; controls ask for the standard ambient identifiers
    // directly.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // Ambient properties are read-only; any call without a property get is refused.
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!item_) return E_UNEXPECTED;
        OleHost* h = item_->host_;
        switch (id) {
            case DISPID_AMBIENT_USERMODE: com::SetResult(result, h->userMode_); return S_OK;
            // The font object itself is handed out, so every control sees the same ambient font.
            case DISPID_AMBIENT_FONT: com::SetResultObject(result, h->font_.Get()); return S_OK;
            case DISPID_AMBIENT_DISPLAYNAME: com::SetResult(result, item_->name_); return S_OK;
            case DISPID_AMBIENT_LOCALEID: com::SetResult(result, long(GetUserDefaultLCID())); return S_OK;
            // The high bit marks an OLE_COLOR as a system colour index, so the colours follow the
            // user's button face and text settings.
            case DISPID_AMBIENT_BACKCOLOR: com::SetResult(result, long(0x80000000 | COLOR_BTNFACE)); return S_OK;
            case DISPID_AMBIENT_FORECOLOR: com::SetResult(result, long(0x80000000 | COLOR_BTNTEXT)); return S_OK;
            // These all report False.
            case DISPID_AMBIENT_MESSAGEREFLECT:
            case DISPID_AMBIENT_SHOWGRABHANDLES:
            case DISPID_AMBIENT_SHOWHATCHING:
            case DISPID_AMBIENT_UIDEAD:
                com::SetResult(result, false);
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

    // IContainedControls
    STDMETHODIMP GetCount(long* count) override {
        if (!count) return E_POINTER;
        *count = item_ ? static_cast<long>(item_->host_->Contained(item_).size()) : 0;
        return S_OK;
    }
    STDMETHODIMP GetItem(long index, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!item_) return E_UNEXPECTED;
        auto list = item_->host_->Contained(item_);
        // Indexes count from zero in creation order of the contained items.
        if (index < 0 || index >= static_cast<long>(list.size())) return DISP_E_BADINDEX;
        *out = list[static_cast<size_t>(index)]->ExtenderDispatch();
        (*out)->AddRef();
        return S_OK;
    }

private:
    HostedItem* item_;
};

// ---------------------------------------------------------------------------
// Events of one control, handed to the host's handler.

class EventSink final : public ItemDispatch {
public:
    // iid is the control's default source dispinterface; the sink answers QueryInterface for it as
    // well as IDispatch.
    EventSink(HostedItem* item, const IID& iid) : ItemDispatch(item, iid) {}
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Events go to the host with the raw DISPID and arguments; the control is always told S_OK,
    // and after Detach the event is dropped.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (item_) item_->host_->Fire(item_, id, params);
        return S_OK;
    }
};

// ---------------------------------------------------------------------------

IDispatch* HostedItem::ExtenderDispatch() const { return extender_.Get(); }

// A registered child window is returned directly; a control's window comes from its in-place
// object, and is null when it has none.
HWND HostedItem::Window() const {
    if (plainWindow_) return plainWindow_;
    HWND h = nullptr;
    if (auto ipo = oleObject_.As<IOleInPlaceObject>()) ipo->GetWindow(&h);
    return h;
}

// Twips are divided by the host's twips per pixel and rounded separately for place and size, so
// the right edge is left plus rounded width, not rounded right edge.
RECT HostedItem::PixelRect() const {
    const double tx = host_->tppX_, ty = host_->tppY_;
    const int l = Round(rect_.left / tx), t = Round(rect_.top / ty);
    return RECT{l, t, l + Round(rect_.width / tx), t + Round(rect_.height / ty)};
}

// A plain window is simply moved; a control gets new object rects and a new HIMETRIC extent.
void HostedItem::Place() {
    const RECT r = PixelRect();
    if (plainWindow_) {
        SetWindowPos(plainWindow_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (auto ipo = oleObject_.As<IOleInPlaceObject>()) {
        RECT clip{};
        GetClientRect(host_->ParentWindowOf(this), &clip);
        ipo->SetObjectRects(&r, &clip);
    }
    // For example a width of 9135 twips becomes 16113 HIMETRIC and a height of 4935 twips becomes
    // 8705.
    SIZEL ext{Round(rect_.width * 2540.0 / 1440.0), Round(rect_.height * 2540.0 / 1440.0)};
    if (oleObject_) oleObject_->SetExtent(DVASPECT_CONTENT, &ext);
}

void HostedItem::SetVisible(bool v) {
    visible_ = v;
    // SW_SHOWNA shows the window without activating it; an item with no window only stores the
    // flag.
    if (HWND h = Window()) ShowWindow(h, v ? SW_SHOWNA : SW_HIDE);
}

OleHost::OleHost(HWND form) : form_(form) {
    // Twips per pixel come from the screen DPI once; they stay fixed for the host's life and
    // replace the 15 of the header.
    const win::Dpi dpi = win::ScreenDpi();
    tppX_ = win::ExactTwipsPerPixel(dpi.x);
    tppY_ = win::ExactTwipsPerPixel(dpi.y);
    // The frame is made before any control, since GetWindowContext hands it to every control on
    // activation.
    frame_.Attach(new Frame(this));
    // The size is a CY value with four implied decimals, so 90000 is 9 points.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"宋体"), {90000, 0}, FW_NORMAL, GB2312_CHARSET, FALSE,
                FALSE, FALSE};
    // If creation fails font_ stays null and the ambient Font property returns no object.
    OleCreateFontIndirect(&fd, IID_IFontDisp, font_.PutVoid());
}

OleHost::~OleHost() { Destroy(); }

void OleHost::SetAmbientFont(IFontDisp* font) {
    // Each control is told the font changed; plain windows and controls without IOleControl are
    // skipped.
    font_ = ComPtr<IFontDisp>(font);
    for (auto& it : items_)
        if (auto ctl = it->oleObject_.As<IOleControl>()) ctl->OnAmbientPropertyChange(DISPID_AMBIENT_FONT);
}

HWND OleHost::ParentWindowOf(const HostedItem* item) const {
    // Falls back to the form when the item has no container or the container has no window at that
    // moment.
    if (item->container_) {
        if (HWND h = item->container_->Window()) return h;
    }
    return form_;
}

HostedItem* OleHost::Find(const std::wstring& name) const {
    for (auto& it : items_)
        if (CompareStringOrdinal(it->name_.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) return it.get();
    return nullptr;
}

std::vector<HostedItem*> OleHost::Contained(const HostedItem* container) const {
    std::vector<HostedItem*> out;
    for (auto& it : items_)
        if (it->container_ == container && container) out.push_back(it.get());
    return out;
}

HostedItem* OleHost::AddWindow(const std::wstring& name, HWND window, const TwipsRect& rect,
                               const std::wstring& container) {
    // A null window or a name already in use is refused.
    if (!window || Find(name)) return nullptr;
    HostedItem* parent = container.empty() ? nullptr : Find(container);
    // A named container that is unknown or has no window is refused, because the window must be
    // re-parented into it.
    if (!container.empty() && (!parent || !parent->Window())) return nullptr;
    auto item = std::make_unique<HostedItem>();
    item->host_ = this;
    item->name_ = name;
    item->rect_ = rect;
    item->container_ = parent;
    item->plainWindow_ = window;
    // Visibility starts as the window's current WS_VISIBLE style.
    item->visible_ = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    // Plain windows get an extender too, so a container control can read their Name and place
    // through the contained list.
    item->extender_.Attach(new Extender(item.get()));
    // A contained window lives inside its container's window and is clipped by it.
    HWND newParent = ParentWindowOf(item.get());
    LONG style = GetWindowLongW(window, GWL_STYLE);
    // A popup cannot be a child window; WS_CLIPSIBLINGS keeps overlapping siblings from painting
    // over each other.
    SetWindowLongW(window, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS);
    SetParent(window, newParent);
    // Placement is after re-parenting, so the twips place is read relative to the new parent.
    item->Place();
    items_.push_back(std::move(item));
    return items_.back().get();
}

HostedItem* OleHost::CreateControl(const std::wstring& name, const std::wstring& ocxPath, const TwipsRect& rect,
                                   const DesignValues& design, const std::wstring& container, const CLSID* clsid) {
    // Same checks as AddWindow: unique name, and a container that exists and has a window.
    if (Find(name)) return nullptr;
    HostedItem* parent = container.empty() ? nullptr : Find(container);
    if (!container.empty() && (!parent || !parent->Window())) return nullptr;

    HMODULE lib = LoadControlLibrary(ocxPath);
    if (!lib) return nullptr;
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // The class object is taken straight from the library's export, so the control needs no
    // registry entry.
    auto gco = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")));
    CLSID cls{};
    if (clsid) cls = *clsid;
    else if (!FirstControlClass(ocxPath, &cls)) return nullptr;
    if (!gco) return nullptr;
    ComPtr<IClassFactory> factory;
    if (FAILED(gco(cls, IID_IClassFactory, factory.PutVoid()))) return nullptr;
    ComPtr<IOleObject> ole;
    if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, ole.PutVoid()))) return nullptr;

    auto item = std::make_unique<HostedItem>();
    HostedItem* raw = item.get();
    item->host_ = this;
    item->name_ = name;
    item->rect_ = rect;
    item->container_ = parent;
    item->oleObject_ = ole;
    // control_ is null when the control has no IDispatch; the extender then serves only its own
    // members.
    item->control_ = ole.As<IDispatch>();
    item->site_.Attach(new Site(raw));
    item->extender_.Attach(new Extender(raw));
    // The item is listed before loading and activation, so host lookups made during those calls
    // see it; fail removes it again as the last entry.
    items_.push_back(std::move(item));

    auto fail = [&]() -> HostedItem* {
        // Undoes what was set up: closes the control, drops its site, detaches the site and
        // extender, then frees the item.
        ole->Close(OLECLOSE_NOSAVE);
        ole->SetClientSite(nullptr);
        raw->site_->Detach();
        raw->extender_->Detach();
        items_.pop_back();
        return nullptr;
    };

    IOleClientSite* site = static_cast<IOleClientSite*>(raw->site_.Get());
    DWORD misc = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
    if (misc & OLEMISC_SETCLIENTSITEFIRST) ole->SetClientSite(site);
    if (auto bag = ole.As<IPersistPropertyBag>()) {
        HRESULT hr;
        // An empty design list starts a new control; otherwise the values are copied into a memory
        // bag and loaded.
        if (design.empty()) {
            hr = bag->InitNew();
        } else {
            auto mem = com::MemoryPropertyBag::Create();
            for (const auto& [k, v] : design) mem->Set(k, v);
            hr = bag->Load(mem.Get(), nullptr);
        }
        // Only a property-bag load failure ends creation; a stream InitNew result is ignored.
        if (FAILED(hr)) return fail();
    } else if (auto stream = ole.As<IPersistStreamInit>()) {
        stream->InitNew();
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) ole->SetClientSite(site);

    // Events: the control's default source interface.
    if (auto ci = ole.As<IProvideClassInfo2>()) {
        IID events{};
        // Events are wired only when the control names a default source dispinterface.
        if (SUCCEEDED(ci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events))) {
            if (auto cpc = ole.As<IConnectionPointContainer>()) {
                if (SUCCEEDED(cpc->FindConnectionPoint(events, raw->eventPoint_.Put()))) {
                    raw->sink_.Attach(new EventSink(raw, events));
                    // If Advise fails the connection point is dropped, so Destroy does not
                    // Unadvise a cookie that was never given.
                    if (FAILED(raw->eventPoint_->Advise(static_cast<IDispatch*>(raw->sink_.Get()),
                                                        &raw->eventCookie_)))
                        raw->eventPoint_ = nullptr;
                }
            }
            // The events type info is kept only to turn DISPIDs into event names in Fire.
            ComPtr<ITypeInfo> clsInfo;
            ComPtr<ITypeLib> tl;
            UINT index = 0;
            if (SUCCEEDED(ci->GetClassInfo(clsInfo.Put())) && SUCCEEDED(clsInfo->GetContainingTypeLib(tl.Put(), &index)))
                tl->GetTypeInfoOfGuid(events, raw->eventsInfo_.Put());
        }
    }

    // The extent is set in HIMETRIC before activation, using the same twips-to-HIMETRIC rounding
    // as Place.
    SIZEL ext{Round(rect.width * 2540.0 / 1440.0), Round(rect.height * 2540.0 / 1440.0)};
    ole->SetExtent(DVASPECT_CONTENT, &ext);
    RECT pos = raw->PixelRect();
    // Activation failure undoes the whole item, as the control has no usable window.
    if (FAILED(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, ParentWindowOf(raw), &pos))) return fail();
    // The control's window, if any, is set to the computed pixel rectangle and shown without
    // activation.
    if (HWND h = raw->Window()) {
        SetWindowPos(h, nullptr, pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(h, SW_SHOWNA);
    }
    return raw;
}

ComPtr<com::MemoryPropertyBag> OleHost::Save(const std::wstring& name) const {
    ComPtr<com::MemoryPropertyBag> out;
    HostedItem* item = Find(name);
    // The result is null for an unknown name, a plain window, a control without
    // IPersistPropertyBag, or a failed save.
    if (!item || !item->oleObject_) return out;
    auto bag = item->oleObject_.As<IPersistPropertyBag>();
    if (!bag) return out;
    out = com::MemoryPropertyBag::Create();
    // Arguments are clear-dirty TRUE and save-all-properties FALSE.
    if (FAILED(bag->Save(out.Get(), TRUE, FALSE))) out = nullptr;
    return out;
}

void OleHost::Fire(HostedItem* item, DISPID id, DISPPARAMS* params) {
    // With no handler set, events are dropped before any name lookup.
    if (!onEvent_) return;
    std::wstring event;
    if (item->eventsInfo_) {
        BSTR n = nullptr;
        UINT got = 0;
        // The event name stays empty when the control has no events type info or the DISPID has no
        // name there.
        if (SUCCEEDED(item->eventsInfo_->GetNames(id, &n, 1, &got)) && got == 1) event = n;
        // Freeing a null BSTR does nothing, so this is fine when GetNames failed.
        SysFreeString(n);
    }
    // Copy: the handler may change the host, even destroy the control.
    EventHandler h = onEvent_;
    h(item->name_, event, id, params);
}

bool OleHost::TranslateAccelerator(MSG* msg) {
    if (!msg || !active_) return false;
    // A local reference keeps the object alive even if the call makes the control clear active_
    // through SetActiveObject.
    ComPtr<IOleInPlaceActiveObject> a = active_;
    return a->TranslateAccelerator(msg) == S_OK;
}

bool OleHost::Focus(const std::wstring& name) {
    HostedItem* item = Find(name);
    if (!item) return false;
    // For a control, UI activation lets it take focus itself; focused_ then follows its OnFocus
    // calls.
    if (item->oleObject_) {
        RECT pos = item->PixelRect();
        return SUCCEEDED(item->oleObject_->DoVerb(OLEIVERB_UIACTIVATE, nullptr,
                                                   static_cast<IOleClientSite*>(item->site_.Get()), 0,
                                                   ParentWindowOf(item), &pos));
    }
    // A plain window is given the focus directly and recorded at once.
    if (HWND h = item->Window()) {
        SetFocus(h);
        focused_ = item;
        return true;
    }
    return false;
}

// Safe to call twice: the second call finds the list empty and a frame already detached.
void OleHost::Destroy() {
    // Contained items go before their containers: reverse order of creation.
    while (!items_.empty()) {
        // Taking the item out of the list first keeps host lookups from finding it while it is
        // torn down.
        std::unique_ptr<HostedItem> item = std::move(items_.back());
        items_.pop_back();
        if (focused_ == item.get()) focused_ = nullptr;
        // Events are unhooked before the control is closed, and the sink is detached so a late
        // event is dropped.
        if (item->eventPoint_) {
            item->eventPoint_->Unadvise(item->eventCookie_);
            item->eventPoint_ = nullptr;
        }
        if (item->sink_) item->sink_->Detach();
        if (item->oleObject_) {
            item->oleObject_->Close(OLECLOSE_NOSAVE);
            item->oleObject_->SetClientSite(nullptr);
        }
        // Site and extender may still be held by the control or by callers; Detach turns their
        // later calls into errors.
        if (item->site_) item->site_->Detach();
        if (item->extender_) item->extender_->Detach();
        item->control_ = nullptr;
        item->oleObject_ = nullptr;
    }
    // The active object and frame are released last, after every control is closed.
    active_ = nullptr;
    if (frame_) static_cast<Frame*>(frame_.Get())->Detach();
}

// Looks the name up, then invokes it with the given flags; a lookup failure is returned as is.
HRESULT CallByName(IDispatch* d, const wchar_t* name, WORD flags, std::vector<Variant> args, VARIANT* result) {
    DISPID id;
    HRESULT hr = com::IdOfName(d, name, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> raw;
    // The VARIANTs are copied bytewise; args keeps owning their contents and stays alive until the
    // call returns.
    for (auto& a : args) raw.push_back(*a.get());
    return com::Invoke(d, id, flags, raw.empty() ? nullptr : raw.data(), static_cast<UINT>(raw.size()), result);
}

}  // namespace tavrin::olehost
