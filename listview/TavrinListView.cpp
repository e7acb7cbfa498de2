// The TavrinListView control object: its dual interface with a hand-written Invoke,
// its events, its two persisted properties and its window.
#include "listview/TavrinListView.h"

#include <olectl.h>

#include <memory>

#include "common/com/ComPtr.h"
#include "common/com/Dispatch.h"
#include "common/com/OleControl.h"
#include "common/com/PropertyBag.h"
#include "listview/TavrinListCtl_h.h"
#include "listview/win/Gdi.h"
#include "listview/win/ListViewWindow.h"
#include "listview/win/Resources.h"

namespace tavrin::listview {
namespace {

using com::DispArgs;

// Run-time errors handed to a late-bound caller (the VB error numbers).
constexpr HRESULT kSubscriptOutOfRange = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 9);
constexpr HRESULT kOverflow = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 6);

enum : DISPID {
    kZSubclassProc = 0x60030002,
    kAddItem = 0x60030050,
    kGetLastPos,
    kGetFirstPos,
    kGetItemData,
    kSetItemData,
    kDisplay,
    kSetHeader,
    kSetToolBar,
    kGetItemCount,
    kGoToPos,
    kGetNextPos,
    kGetPrePos,
    kDeleteAll,
    kSetTitle,
    kChangeStyle,
    kSetCellSize,
    kGetSelectItem,
    kDeleteItem,
    kEditItemA,
    kGetFuncStyle,
    kSearchDo,
    kGetSelectCount,
    kSetBarBackHotHeigt,
    kSetBitIco,
    kDelBitIco,
    kSetTipVisible,
    kStart,
    kLostFocusItem = 0x6003006C,
    kSetHotItem = 0x6003006D,
    kLhWnd = 0x68030000,
    kYnTypeToolBar = 0x68030001,
};

const com::OleControlInfo kInfo{CLSID_TavrinListView, DIID___TavrinListView, L"TavrinListViewWnd",
                                OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                    OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST};

HRESULT FromFault(Fault f) {
    switch (f) {
        case Fault::Subscript: return kSubscriptOutOfRange;
        case Fault::Overflow: return kOverflow;
        default: return S_OK;
    }
}

std::wstring BstrText(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

class ListView final : public com::OleControlBase, public _TavrinListView, public ListEvents {
public:
    ListView() : com::OleControlBase(kInfo), lv_(this) {}
    ~ListView() override {
        // No event or message may reach a half-destroyed control.
        lv_.SetEvents(nullptr);
        lv_.Detach();
    }

    // IUnknown
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IDispatch || iid == IID__TavrinListView) {
            *out = static_cast<_TavrinListView*>(this);
            AddRef();
            return S_OK;
        }
        return QueryOle(iid, out);
    }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (i != 0) return DISP_E_BADINDEX;
        return com::ModuleTypeInfo(IID__TavrinListView, out);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        ComPtr<ITypeInfo> ti;
        HRESULT hr = com::ModuleTypeInfo(IID__TavrinListView, ti.Put());
        if (FAILED(hr)) return hr;
        return DispGetIDsOfNames(ti.Get(), names, n, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override;

    // _TavrinListView: the vtable side, for early-bound callers.
    STDMETHODIMP zSubclass_Proc(VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*, LONG*, LONG*, LONG*) override { return S_OK; }
    STDMETHODIMP About() override { ShowAbout(); return S_OK; }
    STDMETHODIMP AddItem(BSTR* text, BSTR* pic0, BSTR* pic1, LONG* index, LONG* parent, BSTR* key, LONG* r) override {
        if (!text || !r) return E_POINTER;
        int32_t p = 0;
        HRESULT hr = FromFault(M().Store().AddItem(BstrText(*text), pic0 ? BstrText(*pic0) : L"",
                                                   pic1 ? BstrText(*pic1) : L"", index ? *index : -2,
                                                   parent ? *parent : -1, key ? BstrText(*key) : L"", p));
        *r = p;
        return hr;
    }
    STDMETHODIMP GetLastPos(LONG* r) override { return Out(r, M().Store().GetLastPos()); }
    STDMETHODIMP GetFirstPos(LONG* r) override { return Out(r, M().Store().GetFirstPos()); }
    STDMETHODIMP GetItemData(LONG* index, SHORT* type, BSTR* r) override {
        if (!index || !r) return E_POINTER;
        const std::wstring s = M().Store().GetItemData(*index, type ? *type : 1);
        *r = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return S_OK;
    }
    STDMETHODIMP SetItemData(LONG* index, VARIANT_BOOL* refresh, BSTR* text, BSTR* pic0, BSTR* pic1, SHORT* sel,
                             SHORT* r) override {
        if (!index || !r) return E_POINTER;
        *r = M().SetItemData(*index, refresh && *refresh, text ? BstrText(*text) : L"-1", pic0 ? BstrText(*pic0) : L"",
                             pic1 ? BstrText(*pic1) : L"", sel ? *sel : 1);
        return S_OK;
    }
    STDMETHODIMP put_ynTypeToolBar(VARIANT_BOOL v) override { PutTypeToolBar(v != VARIANT_FALSE); return S_OK; }
    STDMETHODIMP get_ynTypeToolBar(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        *v = M().TypeToolBar() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP Display() override { M().Display(); return S_OK; }
    STDMETHODIMP SetHeader(BSTR* title, VARIANT_BOOL* visible) override {
        if (!title) return E_POINTER;
        M().SetHeader(BstrText(*title), visible ? *visible != VARIANT_FALSE : true);
        return S_OK;
    }
    STDMETHODIMP SetToolBar(SHORT* index, VARIANT_BOOL* value) override {
        if (!index) return E_POINTER;
        M().SetToolBar(*index, value ? *value != VARIANT_FALSE : true);
        return S_OK;
    }
    STDMETHODIMP GetItemCount(LONG* r) override { return Out(r, M().Store().GetItemCount()); }
    STDMETHODIMP GoToPos(LONG* index) override {
        if (!index) return E_POINTER;
        M().GoToPos(*index);
        return S_OK;
    }
    STDMETHODIMP GetNextPos(LONG* index, LONG* r) override {
        return index ? Out(r, M().Store().GetNextPos(*index)) : E_POINTER;
    }
    STDMETHODIMP GetPrePos(LONG* index, LONG* r) override {
        return index ? Out(r, M().Store().GetPrePos(*index)) : E_POINTER;
    }
    STDMETHODIMP DeleteAll() override { M().DeleteAll(); return S_OK; }
    STDMETHODIMP SetTitle(BSTR* caption, SHORT* width) override {
        if (!caption || !width) return E_POINTER;
        return FromFault(M().Store().SetTitle(BstrText(*caption), *width));
    }
    STDMETHODIMP ChangeStyle(SHORT* style) override {
        if (!style) return E_POINTER;
        M().ChangeStyle(*style);
        return S_OK;
    }
    STDMETHODIMP SetCellSize(SHORT* cw, SHORT* ch, SHORT* iw, SHORT* ih) override {
        if (!cw || !ch || !iw || !ih) return E_POINTER;
        M().SetCellSize(*cw, *ch, *iw, *ih);
        return S_OK;
    }
    STDMETHODIMP GetSelectItem(VARIANT* r) override { return r ? SelectItems(r) : E_POINTER; }
    STDMETHODIMP DeleteItem(LONG* index) override { return index ? FromFault(M().DeleteItem(*index)) : E_POINTER; }
    STDMETHODIMP EditItemA() override { M().EditItem(); return S_OK; }
    STDMETHODIMP GetFuncStyle(SHORT* i, VARIANT_BOOL* r) override {
        if (!i || !r) return E_POINTER;
        *r = M().GetFuncStyle(*i) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP SearchDo() override { M().SearchDo(); return S_OK; }
    STDMETHODIMP GetSelectCount(SHORT* r) override {
        if (!r) return E_POINTER;
        const size_t n = M().Store().Selection().size();
        if (n > 32767) return kOverflow;
        *r = static_cast<SHORT>(n);
        return S_OK;
    }
    STDMETHODIMP SetBarBackHotHeigt(SHORT* h) override {
        if (!h) return E_POINTER;
        M().SetBarBackHotHeight(*h);
        return S_OK;
    }
    STDMETHODIMP SetBitIco(IPictureDisp** pic) override {
        if (!pic) return E_POINTER;
        ComPtr<IPicture> p;
        if (*pic) (*pic)->QueryInterface(IID_IPicture, p.PutVoid());
        if (!p) return CTL_E_INVALIDPICTURE;
        lv_.SetBitIco(p.Get());
        return S_OK;
    }
    STDMETHODIMP DelBitIco() override { lv_.DelBitIco(); return S_OK; }
    STDMETHODIMP SetTipVisible(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        M().SetTipVisible(*v != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP Start() override { M().Start(); return S_OK; }
    STDMETHODIMP get_lhWnd(LONG* r) override {
        return Out(r, static_cast<int32_t>(reinterpret_cast<INT_PTR>(Window())));
    }
    STDMETHODIMP put_lhWnd(LONG v) override { PutLhWnd(v); return S_OK; }
    STDMETHODIMP LostFocusItem() override { M().ClearSelection(); return S_OK; }
    STDMETHODIMP SetHotItem(LONG* index, BSTR* key) override {
        if (!index) return E_POINTER;
        int32_t i = *index;
        HRESULT hr = FromFault(M().SetHotItem(i, key ? BstrText(*key) : L""));
        *index = i;
        return hr;
    }

    // ListEvents: arguments go to the host by reference.
    void OnClick(int32_t id) override { FireI4(1, id); }
    void OnDblClick(int32_t id) override { FireI4(8, id); }
    void OnMouseDown(int16_t b, int16_t s, float x, float y, int32_t id) override {
        short bb = b, ss = s;
        float xx = x, yy = y;
        LONG ii = id;
        VARIANT a[5];
        Ref(a[0], &bb); Ref(a[1], &ss); Ref(a[2], &xx); Ref(a[3], &yy); Ref(a[4], &ii);
        FireEvent(7, a, 5);
    }
    void OnMouseMove(int16_t b, int16_t s, float x, float y) override { FireMouse(5, b, s, x, y); }
    void OnMouseUp(int16_t b, int16_t s, float x, float y) override { FireMouse(6, b, s, x, y); }
    void OnKeyDown(int16_t k, int16_t s) override { FireKey(2, k, s); }
    void OnKeyUp(int16_t k, int16_t s) override { FireKey(3, k, s); }
    void OnKeyPress(int16_t& a) override {
        short aa = a;
        VARIANT v[1];
        Ref(v[0], &aa);
        FireEvent(4, v, 1);
        a = aa;
    }
    void OnToolBarUp(int16_t i, float x, float y) override {
        short ii = i;
        float xx = x, yy = y;
        VARIANT a[3];
        Ref(a[0], &ii); Ref(a[1], &xx); Ref(a[2], &yy);
        FireEvent(9, a, 3);
    }

protected:
    HRESULT OnInitNew() override {
        lhWndField_ = 0;
        return S_OK;
    }
    HRESULT OnLoad(IPropertyBag* bag) override {
        M().SetTypeToolBar(com::ReadBool(bag, L"m_ynTypeToolBar", true));
        // Only at run time does the wheel reach the list; a designer gets no subclassing.
        if (AmbientUserMode(true)) {
            wantWheel_ = true;
            if (Window()) lv_.EnableWheel();
        }
        lhWndField_ = com::ReadI4(bag, L"lHwnd", 0);
        return S_OK;
    }
    HRESULT OnSave(IPropertyBag* bag) override {
        HRESULT hr = com::WriteBool(bag, L"m_ynTypeToolBar", M().TypeToolBar(), true);
        if (SUCCEEDED(hr)) hr = com::WriteI4(bag, L"lHwnd", lhWndField_, 0);
        return hr;
    }
    void OnWindowCreated() override {
        lv_.Attach(Window());
        if (wantWheel_) lv_.EnableWheel();
    }
    void OnWindowDestroying() override { lv_.Detach(); }
    void OnDraw(HDC hdc, const RECT& bounds) override {
        const DibSurface& s = lv_.Surface();
        if (s.dc())
            StretchBlt(hdc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, s.dc(), 0,
                       0, s.width(), s.height(), SRCCOPY);
        else
            FillRect(hdc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        if (msg == WM_SIZE) TellSiteOfMinimumSize(LOWORD(lp), HIWORD(lp));
        LRESULT r = lv_.OnMessage(msg, wp, lp, handled);
        if (handled) return r;
        return com::OleControlBase::WindowProc(msg, wp, lp, handled);
    }

private:
    ListModel& M() { return lv_.Model(); }
    static HRESULT Out(LONG* r, int32_t v) {
        if (!r) return E_POINTER;
        *r = v;
        return S_OK;
    }
    static void Ref(VARIANT& v, short* p) { VariantInit(&v); V_VT(&v) = VT_I2 | VT_BYREF; V_I2REF(&v) = p; }
    static void Ref(VARIANT& v, LONG* p) { VariantInit(&v); V_VT(&v) = VT_I4 | VT_BYREF; V_I4REF(&v) = p; }
    static void Ref(VARIANT& v, float* p) { VariantInit(&v); V_VT(&v) = VT_R4 | VT_BYREF; V_R4REF(&v) = p; }
    void FireI4(DISPID id, int32_t value) {
        LONG v = value;
        VARIANT a[1];
        Ref(a[0], &v);
        FireEvent(id, a, 1);
    }
    void FireKey(DISPID id, int16_t k, int16_t s) {
        short kk = k, ss = s;
        VARIANT a[2];
        Ref(a[0], &kk); Ref(a[1], &ss);
        FireEvent(id, a, 2);
    }
    void FireMouse(DISPID id, int16_t b, int16_t s, float x, float y) {
        short bb = b, ss = s;
        float xx = x, yy = y;
        VARIANT a[4];
        Ref(a[0], &bb); Ref(a[1], &ss); Ref(a[2], &xx); Ref(a[3], &yy);
        FireEvent(id, a, 4);
    }
    void PutTypeToolBar(bool v) {
        M().SetTypeToolBar(v);
        // The change is reported under a name that is no property ("bTypeToolBar").
        NotifyChanged(DISPID_UNKNOWN);
    }
    void PutLhWnd(LONG v) {
        lhWndField_ = v;
        NotifyChanged(kLhWnd);
    }
    HRESULT SelectItems(VARIANT* r) {
        const auto items = M().Store().GetSelectItem();
        SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(items.size()));
        if (!sa) return E_OUTOFMEMORY;
        for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
            BSTR b = SysAllocStringLen(items[static_cast<size_t>(i)].data(), static_cast<UINT>(items[static_cast<size_t>(i)].size()));
            SafeArrayPutElement(sa, &i, b);
            SysFreeString(b);
        }
        VariantInit(r);
        V_VT(r) = VT_ARRAY | VT_BSTR;
        V_ARRAY(r) = sa;
        return S_OK;
    }
    void ShowAbout() {
        Bitmap picture(LoadSkinBitmapHandle(L"ABOUT"));
        if (picture) com::ShowAboutBox(Window(), picture.get(), L"About TavrinListView");
    }
    void TellSiteOfMinimumSize(int32_t w, int32_t h) {
        if ((w >= ListViewWindow::kMinSize && h >= ListViewWindow::kMinSize) || !Window()) return;
        RECT r;
        GetWindowRect(Window(), &r);
        MapWindowPoints(nullptr, GetParent(Window()), reinterpret_cast<POINT*>(&r), 2);
        r.right = r.left + std::max<LONG>(w, ListViewWindow::kMinSize);
        r.bottom = r.top + std::max<LONG>(h, ListViewWindow::kMinSize);
        if (auto site = ComPtr<IOleClientSite>(Site()).As<IOleInPlaceSite>()) site->OnPosRectChange(&r);
    }
    HRESULT Fail(HRESULT hr, EXCEPINFO* excep) {
        if (hr == kSubscriptOutOfRange || hr == kOverflow || hr == CTL_E_INVALIDPICTURE) {
            if (excep) {
                *excep = EXCEPINFO{};
                excep->scode = hr;
                const wchar_t* text = hr == kSubscriptOutOfRange ? L"Subscript out of range"
                                      : hr == kOverflow          ? L"Overflow"
                                                                 : L"Invalid picture";
                excep->bstrDescription = SysAllocString(text);
                excep->bstrSource = SysAllocString(L"TavrinListViewProj.TavrinListView");
            }
            return DISP_E_EXCEPTION;
        }
        return hr;
    }

    ListViewWindow lv_;
    int32_t lhWndField_ = 0;
    bool wantWheel_ = false;
};

HRESULT ListView::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                         UINT* argErr) {
    DispArgs a(params, argErr);
    const bool method = (flags & DISPATCH_METHOD) != 0;
    // Property reads come as a get, or from some callers as a method call.
    const bool get = (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A method may also be called as a property get (VB does so for results).
    auto callable = [&] { return method || get; };
#define CHECK(x)                              \
    do {                                      \
        HRESULT hr_ = (x);                    \
        if (FAILED(hr_)) return hr_;          \
    } while (0)
    // Optional arguments: the default when omitted.
    auto optStr = [&](UINT i, const wchar_t* def, std::wstring& out) -> HRESULT {
        if (!a.Has(i)) { out = def; return S_OK; }
        return a.Str(i, out);
    };
    auto optI4 = [&](UINT i, long def, long& out) -> HRESULT {
        if (!a.Has(i)) { out = def; return S_OK; }
        return a.I4(i, out);
    };
    auto optI2 = [&](UINT i, short def, short& out) -> HRESULT {
        if (!a.Has(i)) { out = def; return S_OK; }
        return a.I2(i, out);
    };
    auto optBool = [&](UINT i, bool def, bool& out) -> HRESULT {
        if (!a.Has(i)) { out = def; return S_OK; }
        return a.Bool(i, out);
    };

    switch (id) {
        case kZSubclassProc:
            // Called by the subclassing engine only; nothing to do for a late-bound caller.
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(7, 7));
            return S_OK;
        case DISPID_ABOUTBOX:
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            ShowAbout();
            return S_OK;
        case kAddItem: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 6));
            std::wstring text, pic0, pic1, key;
            long index = -2, parent = -1;
            CHECK(a.Str(0, text));
            CHECK(optStr(1, L"", pic0));
            CHECK(optStr(2, L"", pic1));
            CHECK(optI4(3, -2, index));
            CHECK(optI4(4, -1, parent));
            CHECK(optStr(5, L"", key));
            int32_t p = 0;
            const HRESULT hr = FromFault(M().Store().AddItem(text, pic0, pic1, index, parent, key, p));
            if (FAILED(hr)) return Fail(hr, excep);
            com::SetResult(result, static_cast<long>(p));
            return S_OK;
        }
        case kGetLastPos:
        case kGetFirstPos:
        case kGetItemCount:
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            com::SetResult(result, static_cast<long>(id == kGetLastPos    ? M().Store().GetLastPos()
                                                     : id == kGetFirstPos ? M().Store().GetFirstPos()
                                                                          : M().Store().GetItemCount()));
            return S_OK;
        case kGetItemData: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 2));
            long index = 0;
            short type = 1;
            CHECK(a.I4(0, index));
            CHECK(optI2(1, 1, type));
            com::SetResult(result, M().Store().GetItemData(index, type));
            return S_OK;
        }
        case kSetItemData: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 6));
            long index = 0;
            bool refresh = false;
            std::wstring text, pic0, pic1;
            short sel = 1;
            CHECK(a.I4(0, index));
            CHECK(optBool(1, false, refresh));
            CHECK(optStr(2, L"-1", text));
            CHECK(optStr(3, L"", pic0));
            CHECK(optStr(4, L"", pic1));
            CHECK(optI2(5, 1, sel));
            com::SetResult(result, static_cast<short>(M().SetItemData(index, refresh, text, pic0, pic1, sel)));
            return S_OK;
        }
        case kYnTypeToolBar:
            if (put) {
                CHECK(a.Check(1, 1));
                bool v = true;
                CHECK(a.Bool(0, v));
                PutTypeToolBar(v);
                return S_OK;
            }
            if (!get) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            com::SetResult(result, M().TypeToolBar());
            return S_OK;
        case kLhWnd:
            if (put) {
                CHECK(a.Check(1, 1));
                long v = 0;
                CHECK(a.I4(0, v));
                PutLhWnd(v);
                return S_OK;
            }
            if (!get) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            com::SetResult(result, static_cast<long>(reinterpret_cast<INT_PTR>(Window())));
            return S_OK;
        case kDisplay:
        case kDeleteAll:
        case kEditItemA:
        case kSearchDo:
        case kDelBitIco:
        case kStart:
        case kLostFocusItem:
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            switch (id) {
                case kDisplay: M().Display(); break;
                case kDeleteAll: M().DeleteAll(); break;
                case kEditItemA: M().EditItem(); break;
                case kSearchDo: M().SearchDo(); break;
                case kDelBitIco: lv_.DelBitIco(); break;
                case kStart: M().Start(); break;
                default: M().ClearSelection(); break;
            }
            return S_OK;
        case kSetHeader: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 2));
            std::wstring title;
            bool visible = true;
            CHECK(a.Str(0, title));
            CHECK(optBool(1, true, visible));
            M().SetHeader(title, visible);
            return S_OK;
        }
        case kSetToolBar: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 2));
            short index = 0;
            bool value = true;
            CHECK(a.I2(0, index));
            CHECK(optBool(1, true, value));
            M().SetToolBar(index, value);
            return S_OK;
        }
        case kGoToPos:
        case kDeleteItem:
        case kGetNextPos:
        case kGetPrePos: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 1));
            long index = 0;
            CHECK(a.I4(0, index));
            if (id == kGoToPos) M().GoToPos(index);
            else if (id == kDeleteItem) return Fail(FromFault(M().DeleteItem(index)), excep);
            else com::SetResult(result, static_cast<long>(id == kGetNextPos ? M().Store().GetNextPos(index)
                                                                             : M().Store().GetPrePos(index)));
            return S_OK;
        }
        case kSetTitle: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(2, 2));
            std::wstring caption;
            short width = 0;
            CHECK(a.Str(0, caption));
            CHECK(a.I2(1, width));
            return Fail(FromFault(M().Store().SetTitle(caption, width)), excep);
        }
        case kChangeStyle:
        case kSetBarBackHotHeigt:
        case kGetFuncStyle: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 1));
            short v = 0;
            CHECK(a.I2(0, v));
            if (id == kChangeStyle) M().ChangeStyle(v);
            else if (id == kSetBarBackHotHeigt) M().SetBarBackHotHeight(v);
            else com::SetResult(result, M().GetFuncStyle(v));
            return S_OK;
        }
        case kSetCellSize: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(4, 4));
            short v[4];
            for (UINT i = 0; i < 4; ++i) CHECK(a.I2(i, v[i]));
            M().SetCellSize(v[0], v[1], v[2], v[3]);
            return S_OK;
        }
        case kGetSelectItem:
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            if (!result) return S_OK;
            VariantClear(result);
            return SelectItems(result);
        case kGetSelectCount: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(0, 0));
            const size_t n = M().Store().Selection().size();
            if (n > 32767) return Fail(kOverflow, excep);
            com::SetResult(result, static_cast<short>(n));
            return S_OK;
        }
        case kSetBitIco: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 1));
            ComPtr<IPicture> pic;
            CHECK(a.Object(0, IID_IPicture, pic.PutVoid()));
            if (!pic) return Fail(CTL_E_INVALIDPICTURE, excep);
            lv_.SetBitIco(pic.Get());
            return S_OK;
        }
        case kSetTipVisible: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 1));
            bool v = true;
            CHECK(a.Bool(0, v));
            M().SetTipVisible(v);
            return S_OK;
        }
        case kSetHotItem: {
            if (!callable()) return DISP_E_MEMBERNOTFOUND;
            CHECK(a.Check(1, 2));
            long index = 0;
            std::wstring key;
            CHECK(a.I4(0, index));
            CHECK(optStr(1, L"", key));
            int32_t i = index;
            const HRESULT hr = FromFault(M().SetHotItem(i, key));
            if (FAILED(hr)) return Fail(hr, excep);
            // The caller's variable receives the position found by key.
            a.WriteI4(0, i);
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
#undef CHECK
}

}  // namespace

HRESULT CreateTavrinListView(REFIID iid, void** out) {
    auto* obj = new ListView();
    HRESULT hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
}

}  // namespace tavrin::listview
