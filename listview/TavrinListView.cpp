// The TavrinListView control object: the handlers of its dual interface, its events,
// its two persisted properties and its window.
#include "listview/TavrinListView.h"

#include <olectl.h>

#include <array>
#include <memory>

#include "common/com/ComPtr.h"
#include "common/com/OleControl.h"
#include "common/com/PropertyBag.h"
#include "common/com/DualDispatch.h"
#include "listview/ListViewMembers.h"
#include "listview/TavrinListCtl_h.h"
#include "listview/win/Gdi.h"
#include "listview/win/ListViewWindow.h"
#include "listview/win/Resources.h"

namespace tavrin::listview {
namespace {

using com::Call;
using com::Variant;

// Passed to OleControlBase, which receives the class id, the event interface, a window class name
// and the misc status bits.
const com::OleControlInfo kInfo{CLSID_TavrinListView, DIID___TavrinListView, L"TavrinListViewWnd", kListViewMiscStatus};

// A fault of the item store as the run-time error the caller receives.
HRESULT FromFault(Fault f) {
    // Any fault other than Subscript and Overflow becomes S_OK, so a handler can return the
    // store's result as it comes.
    switch (f) {
        case Fault::Subscript: return com::kErrSubscriptOutOfRange;
        case Fault::Overflow: return com::kErrOverflow;
        default: return S_OK;
    }
}

// Joins the OLE control base, a dual interface whose dispatcher is built from kListViewMembers and
// MakeBindings, and ListEvents, through which the window object lv_ reports input back to this
// object as events.
class ListView final : public com::OleControlBase,
                       public com::DualInterface<ListView, kListViewMembers>,
                       public ListEvents {
public:
    // Base classes are built before members, so the ListEvents part already exists when lv_ is
    // given this as its event sink.
    ListView()
        : com::OleControlBase(kInfo),
          DualInterface(Identity(), IID__TavrinListView, L"TavrinListViewProj.TavrinListView"),
          lv_(this) {}
    ~ListView() override {
        // No event or message may reach a half-destroyed control.
        lv_.SetEvents(nullptr);
        lv_.Detach();
    }

    // IUnknown
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    // IDispatch and the default interface both get the same dual pointer; every other interface is
    // looked up by the OLE control base.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IDispatch || iid == IID__TavrinListView) {
            *out = DualInterfacePointer();
            AddRef();
            return S_OK;
        }
        return QueryOle(iid, out);
    }

    // The handlers of the default interface, one per member of kListViewMembers.
    static constexpr Bindings MakeBindings() {
        // Entries follow the order of kListViewMembers. A put handler sits in the third slot with
        // nullptr in the second, and To<&C::f> forwards the call through the Target and Answer
        // hooks below.
        return {{
            // Called by the subclassing engine only; nothing to do for a late-bound caller.
            {kZSubclassProc, [](ListView&, Call&) { return S_OK; }},
            {DISPID_ABOUTBOX, To<&ListView::ShowAbout>()},
            {kAddItem,
             [](ListView& t, Call& c) {
                 // p receives the new item's position. It is returned only when the store reports
                 // no fault; arguments 0 to 5 are Text, Pic0, Pic1, index, nParent and ItemKey.
                 int32_t p = 0;
                 const HRESULT hr = FromFault(
                     t.M().Store().AddItem(c.Str(0), c.Str(1), c.Str(2), c.I4(3), c.I4(4), c.Str(5), p));
                 if (SUCCEEDED(hr)) c.Return(p);
                 return hr;
             }},
            {kGetLastPos, To<&ItemStore::GetLastPos>()},
            {kGetFirstPos, To<&ItemStore::GetFirstPos>()},
            {kGetItemData, To<&ItemStore::GetItemData>()},
            {kSetItemData, To<&ListModel::SetItemData>()},
            {kYnTypeToolBar, nullptr, To<&ListView::PutTypeToolBar>()},
            {kYnTypeToolBar, To<&ListModel::TypeToolBar>()},
            {kDisplay, To<&ListModel::Display>()},
            {kSetHeader, To<&ListModel::SetHeader>()},
            {kSetToolBar, To<&ListModel::SetToolBar>()},
            {kGetItemCount, To<&ItemStore::GetItemCount>()},
            {kGoToPos, To<&ListModel::GoToPos>()},
            {kGetNextPos, To<&ItemStore::GetNextPos>()},
            {kGetPrePos, To<&ItemStore::GetPrePos>()},
            {kDeleteAll, To<&ListModel::DeleteAll>()},
            {kSetTitle, To<&ItemStore::SetTitle>()},
            {kChangeStyle, To<&ListModel::ChangeStyle>()},
            {kSetCellSize, To<&ListModel::SetCellSize>()},
            {kGetSelectItem, [](ListView& t, Call& c) { return t.SelectItems(c); }},
            {kDeleteItem, To<&ListModel::DeleteItem>()},
            {kEditItemA, To<&ListModel::EditItem>()},
            {kGetFuncStyle, To<&ListModel::GetFuncStyle>()},
            {kSearchDo, To<&ListModel::SearchDo>()},
            {kGetSelectCount,
             [](ListView& t, Call& c) {
                 // The result is declared I2, so a selection of, say, 40000 items fails with an
                 // overflow error instead of wrapping to a negative count.
                 const size_t n = t.M().Store().Selection().size();
                 if (n > 32767) return com::kErrOverflow;
                 c.Return(static_cast<short>(n));
                 return S_OK;
             }},
            {kSetBarBackHotHeigt, To<&ListModel::SetBarBackHotHeight>()},
            {kSetBitIco,
             [](ListView& t, Call& c) {
                 // pic holds its own reference while SetBitIco runs; when the argument yields no
                 // IPicture, the call fails and the window's icon is left unchanged.
                 const ComPtr<IPicture> pic = c.Object<IPicture>(0);
                 if (!pic) return CTL_E_INVALIDPICTURE;
                 t.lv_.SetBitIco(pic.Get());
                 return S_OK;
             }},
            {kDelBitIco, To<&ListViewWindow::DelBitIco>()},
            {kSetTipVisible, To<&ListModel::SetTipVisible>()},
            {kStart, To<&ListModel::Start>()},
            // Reads give the control's own window, whatever number was put.
            {kLhWnd,
             [](ListView& t, Call& c) {
                 // The handle is narrowed to the I4 that the table declares for lhWnd.
                 c.Return(static_cast<int32_t>(reinterpret_cast<INT_PTR>(t.Window())));
                 return S_OK;
             }},
            {kLhWnd, nullptr, To<&ListView::PutLhWnd>()},
            {kLostFocusItem, To<&ListModel::ClearSelection>()},
            {kSetHotItem,
             [](ListView& t, Call& c) {
                 // i starts as the caller's index and goes to SetHotItem, which may replace it.
                 // Only on success is it written back to argument 0, which the table declares by
                 // reference.
                 int32_t i = c.I4(0);
                 const HRESULT hr = FromFault(t.M().SetHotItem(i, c.Str(1)));
                 // The caller's variable receives the position found by key.
                 if (SUCCEEDED(hr)) c.WriteBack(0, Variant(static_cast<long>(i)));
                 return hr;
             }},
        }};
    }

    // The hooks of com::Forward: the object a member function runs on, and a fault of the
    // item store as the caller's run-time error.
    template <class C, class F>
    static C& Target(ListView& t, F C::*) {
        // Picks the object at compile time from the class of the member pointer: ItemStore members
        // run on the model's store, ListModel members on the model, ListViewWindow members on lv_,
        // and any other member on the control itself.
        if constexpr (std::is_same_v<C, ItemStore>) return t.M().Store();
        else if constexpr (std::is_same_v<C, ListModel>) return t.M();
        else if constexpr (std::is_same_v<C, ListViewWindow>) return t.lv_;
        else return t;
    }
    static HRESULT Answer(Call&, Fault f) { return FromFault(f); }

    // ListEvents: arguments go to the host by reference.
    void OnClick(int32_t id) override { FireI4(kEvClick, id); }
    void OnDblClick(int32_t id) override { FireI4(kEvDblClick, id); }
    // Each argument is copied into a local because the by-reference variants point at these
    // locals; they must outlive FireEvent, and whatever a handler writes to them is dropped here.
    void OnMouseDown(int16_t b, int16_t s, float x, float y, int32_t id) override {
        short bb = b, ss = s;
        float xx = x, yy = y;
        LONG ii = id;
        VARIANT a[5];
        Ref(a[0], &bb); Ref(a[1], &ss); Ref(a[2], &xx); Ref(a[3], &yy); Ref(a[4], &ii);
        FireEvent(kEvMouseDown, a, 5);
    }
    void OnMouseMove(int16_t b, int16_t s, float x, float y) override { FireMouse(kEvMouseMove, b, s, x, y); }
    void OnMouseUp(int16_t b, int16_t s, float x, float y) override { FireMouse(kEvMouseUp, b, s, x, y); }
    void OnKeyDown(int16_t k, int16_t s) override { FireKey(kEvKeyDown, k, s); }
    void OnKeyUp(int16_t k, int16_t s) override { FireKey(kEvKeyUp, k, s); }
    // The only event whose changed argument is passed back: a handler that sets KeyAscii to 0
    // hands 0 to the window through a.
    void OnKeyPress(int16_t& a) override {
        short aa = a;
        VARIANT v[1];
        Ref(v[0], &aa);
        FireEvent(kEvKeyPress, v, 1);
        a = aa;
    }
    void OnToolBarUp(int16_t i, float x, float y) override {
        short ii = i;
        float xx = x, yy = y;
        VARIANT a[3];
        Ref(a[0], &ii); Ref(a[1], &xx); Ref(a[2], &yy);
        FireEvent(kEvToolBarUp, a, 3);
    }

protected:
    // A new control starts with lhWnd at 0 and leaves the toolbar setting as the model already
    // holds it.
    HRESULT OnInitNew() override {
        lhWndField_ = 0;
        return S_OK;
    }
    HRESULT OnLoad(IPropertyBag* bag) override {
        com::PropertyReader r(bag);
        // A property missing from the bag reads as true for the toolbar setting and as 0 for
        // lHwnd.
        const bool typeToolBar = r.Bool(L"m_ynTypeToolBar", true);
        const int32_t lhWnd = r.I4(L"lHwnd", 0);
        // A design that could not be read whole is not taken; the caller makes the control
        // a new one.
        if (FAILED(r.Result())) return r.Result();
        // Nothing is applied until both reads have succeeded, so a failed load leaves the model
        // unchanged.
        M().SetTypeToolBar(typeToolBar);
        // Only at run time does the wheel reach the list; a designer gets no subclassing.
        if (AmbientUserMode(true)) {
            // Remembered so that a window created later still gets the wheel in OnWindowCreated; a
            // window that already exists gets it at once.
            wantWheel_ = true;
            if (Window()) lv_.EnableWheel();
        }
        // Kept only to be saved again; reads of lhWnd answer with the control's own window
        // instead.
        lhWndField_ = lhWnd;
        return S_OK;
    }
    HRESULT OnSave(IPropertyBag* bag) override {
        // Saving stops at the first failure, so lHwnd is not written when m_ynTypeToolBar could
        // not be; the names match those that OnLoad reads.
        HRESULT hr = com::WriteBool(bag, L"m_ynTypeToolBar", M().TypeToolBar(), true);
        if (SUCCEEDED(hr)) hr = com::WriteI4(bag, L"lHwnd", lhWndField_, 0);
        return hr;
    }
    // Wheel support is turned on here for a load that ran before the window existed.
    void OnWindowCreated() override {
        lv_.Attach(Window());
        if (wantWheel_) lv_.EnableWheel();
    }
    void OnWindowDestroying() override { lv_.Detach(); }
    // Scales the window's current DIB surface into bounds; while the surface has no device context
    // the area is painted white.
    void OnDraw(HDC hdc, const RECT& bounds) override {
        const DibSurface& s = lv_.Surface();
        if (s.dc())
            StretchBlt(hdc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, s.dc(), 0,
                       0, s.width(), s.height(), SRCCOPY);
        else
            FillRect(hdc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // WM_SIZE carries the new width in the low word of lp and the height in the high word;
    // messages that lv_ does not handle go on to the base class.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        if (msg == WM_SIZE) TellSiteOfMinimumSize(LOWORD(lp), HIWORD(lp));
        LRESULT r = lv_.OnMessage(msg, wp, lp, handled);
        if (handled) return r;
        return com::OleControlBase::WindowProc(msg, wp, lp, handled);
    }

private:
    ListModel& M() { return lv_.Model(); }
    // These overloads build by-reference variants that point at the caller's locals and own
    // nothing.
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
    // The value is stored for persistence only, and the container is told that lhWnd changed.
    void PutLhWnd(LONG v) {
        lhWndField_ = v;
        NotifyChanged(kLhWnd);
    }
    // Builds a zero-based BSTR array with one element per selected item; an empty selection gives
    // an array of length 0.
    HRESULT SelectItems(Call& c) {
        const auto items = M().Store().GetSelectItem();
        SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(items.size()));
        if (!sa) return E_OUTOFMEMORY;
        for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
            const std::wstring& item = items[static_cast<size_t>(i)];
            BSTR b = SysAllocStringLen(item.data(), static_cast<UINT>(item.size()));
            // SafeArrayPutElement stores its own copy of the string, so b is freed right after.
            SafeArrayPutElement(sa, &i, b);
            SysFreeString(b);
        }
        Variant list;
        // The array passes to list, which then owns it, and list is moved out as the return value.
        VARIANT* r = list.put();
        V_VT(r) = VT_ARRAY | VT_BSTR;
        V_ARRAY(r) = sa;
        c.Return(std::move(list));
        return S_OK;
    }
    // When the ABOUT bitmap cannot be loaded, no box is shown.
    void ShowAbout() {
        const Bitmap picture = LoadSkinBitmapHandle(L"ABOUT");
        if (picture) com::ShowAboutBox(Window(), picture.get(), L"About TavrinListView");
    }
    // Returns at once when both sides are at least kMinSize. Otherwise it asks the site to grow
    // the control: a width below kMinSize becomes kMinSize, while a height that is already large
    // enough stays as it is.
    void TellSiteOfMinimumSize(int32_t w, int32_t h) {
        if ((w >= ListViewWindow::kMinSize && h >= ListViewWindow::kMinSize) || !Window()) return;
        RECT r;
        GetWindowRect(Window(), &r);
        // Converts both corners of the screen rectangle into the parent's client coordinates,
        // which OnPosRectChange expects.
        MapWindowPoints(nullptr, GetParent(Window()), reinterpret_cast<POINT*>(&r), 2);
        r.right = r.left + std::max<LONG>(w, ListViewWindow::kMinSize);
        r.bottom = r.top + std::max<LONG>(h, ListViewWindow::kMinSize);
        // A site without IOleInPlaceSite gets no request, and the size is left as it is.
        if (auto site = ComPtr<IOleClientSite>(Site()).As<IOleInPlaceSite>()) site->OnPosRectChange(&r);
    }
    ListViewWindow lv_;
    int32_t lhWndField_ = 0;
    bool wantWheel_ = false;
};

}  // namespace

// The object reaches the caller only through QueryInterface; the following Release gives up this
// function's own hold on it, whatever the query returned.
HRESULT CreateTavrinListView(REFIID iid, void** out) {
    auto* obj = new ListView();
    HRESULT hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
}

}  // namespace tavrin::listview
