#pragma once
// The OLE control side shared by the control libraries: client site, in-place
// activation with a child window, view drawing, property-bag persistence, class
// info and connection points (the default source and IPropertyNotifySink).
// A control derives from this and from com::DualInterface (DualDispatch.h), answers
// IDispatch and its own interface in QueryInterface and hands the rest to QueryOle.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "common/com/ComPtr.h"
#include "common/com/ConnectionPoint.h"
#include "common/com/Unknown.h"

namespace tavrin::com {

struct OleControlInfo {
    CLSID clsid;
    IID eventsIid;
    const wchar_t* windowClass;  // registered once per module
    DWORD miscStatus;
};

class OleControlBase : public IOleObject,
                       public IOleInPlaceObject,
                       public IOleInPlaceActiveObject,
                       public IOleControl,
                       public IViewObject2,
                       public IPersistPropertyBag,
                       public IProvideClassInfo2,
                       public IConnectionPointContainer,
                       public RefCounted {
public:
    explicit OleControlBase(const OleControlInfo& info);
    ~OleControlBase() override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** out) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override;
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* out) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* out) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* ci) override;
    STDMETHODIMP OnMnemonic(MSG*) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override;

    // IPersistPropertyBag
    STDMETHODIMP GetClassID(CLSID* out) override;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** out) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* out) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

protected:
    // Answers the interfaces above; the derived QueryInterface calls it last.
    HRESULT QueryOle(REFIID iid, void** out);
    IUnknown* Identity() { return static_cast<IOleObject*>(this); }

    // Hooks for the control.
    virtual HRESULT OnInitNew() = 0;
    virtual HRESULT OnLoad(IPropertyBag* bag) = 0;
    virtual HRESULT OnSave(IPropertyBag* bag) = 0;
    virtual void OnWindowCreated() {}
    virtual void OnWindowDestroying() {}
    virtual void OnSized() {}
    virtual void OnSiteChanged() {}
    virtual void OnAmbientChanged(DISPID) {}
    virtual void OnDraw(HDC hdc, const RECT& bounds);
    virtual bool OnTranslateAccelerator(MSG*) { return false; }
    // Window messages of the control's window; set handled to keep them from DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled);

    // Ambient properties of the container; fallback when it has none.
    bool AmbientUserMode(bool fallback = true);
    ComPtr<IFontDisp> AmbientFont();
    HRESULT Ambient(DISPID id, VARIANT* out);

    // Events on the default source (suppressed while the container froze them).
    void FireEvent(DISPID id, VARIANT* argsInOrder, UINT n);
    // Reports a property change to the container (IPropertyNotifySink::OnChanged), the
    // control kept alive while the container hears of it.
    void NotifyChanged(DISPID id);

    HWND Window() const { return hwnd_; }
    IOleClientSite* Site() const { return site_.Get(); }
    bool Dirty() const { return dirty_; }

private:
    HRESULT InPlaceActivate(LONG verb, HWND parent, LPCRECT pos);
    bool CreateControlWindow(HWND parent, const RECT& pos);
    void DestroyControlWindow();
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    OleControlInfo info_;
    ConnectionPoint events_;
    ConnectionPoint propNotify_;
    ComPtr<IOleClientSite> site_;
    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IOleAdviseHolder> adviseHolder_;
    ComPtr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0, viewFlags_ = 0;
    HWND hwnd_ = nullptr;
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
    bool dirty_ = false;
    long freeze_ = 0;
    SIZEL extent_{2540, 2540};
};

// A modal picture window that closes on any mouse button; the about box of a control.
// An about box already shown is closed first.
void ShowAboutBox(HWND owner, HBITMAP picture, const wchar_t* title);

}  // namespace tavrin::com
