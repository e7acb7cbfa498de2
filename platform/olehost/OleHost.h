#pragma once
// A small OLE container for the program's forms: it creates ActiveX controls from
// their library file by path (no registration needed), places them in place on a
// window, feeds them the form's design values through an in-memory property bag,
// answers their ambient properties, sinks their events, and keeps the list of
// controls and plain child windows that each container control (the tab strip)
// holds. Positions are in twips relative to the item's container; Left is kept as
// the exact value the last put gave it, so moves by whole twips never drift.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/com/PropertyBag.h"
#include "common/com/Variant.h"

namespace tavrin::olehost {

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// Design values of one control, as a form saved them (property name, value).
using DesignValues = std::vector<std::pair<std::wstring, com::Variant>>;

// An event of a hosted control: the control's name, the event's name and identifier,
// and its arguments (by reference where the control passes them so: a handler may
// change them, and the control goes on with what the handler leaves).
using EventHandler =
    std::function<void(const std::wstring& control, const std::wstring& event, DISPID id, DISPPARAMS* args)>;

class OleHost;
class Site;
class Extender;
class EventSink;

// One contained thing: a hosted control or a plain child window registered by name.
class HostedItem {
public:
    const std::wstring& Name() const { return name_; }
    double Left() const { return rect_.left; }
    double Top() const { return rect_.top; }
    double Width() const { return rect_.width; }
    double Height() const { return rect_.height; }
    bool Visible() const { return visible_; }
    void SetLeft(double v) { rect_.left = v; Place(); }
    void SetTop(double v) { rect_.top = v; Place(); }
    void SetWidth(double v) { rect_.width = v; Place(); }
    void SetHeight(double v) { rect_.height = v; Place(); }
    void SetVisible(bool v);
    // The window on screen: the control's own window or the registered child window.
    HWND Window() const;
    // The control's own dispatch interface (null for a plain window).
    IDispatch* Control() const { return control_.Get(); }
    // The container's view of the item: Name, Left, Top, Width, Height, Visible, then
    // the control's own members.
    IDispatch* ExtenderDispatch() const;
    HostedItem* Container() const { return container_; }
    bool IsControl() const { return static_cast<bool>(oleObject_); }
    // Pixel rectangle within the container's window.
    RECT PixelRect() const;

private:
    friend class OleHost;
    friend class Site;
    friend class Extender;
    friend class EventSink;
    void Place();

    OleHost* host_ = nullptr;
    std::wstring name_;
    TwipsRect rect_;
    bool visible_ = true;
    HostedItem* container_ = nullptr;
    HWND plainWindow_ = nullptr;
    ComPtr<IOleObject> oleObject_;
    ComPtr<IDispatch> control_;
    ComPtr<Site> site_;
    ComPtr<Extender> extender_;
    ComPtr<EventSink> sink_;
    ComPtr<IConnectionPoint> eventPoint_;
    DWORD eventCookie_ = 0;
    std::wstring eventsTypeName_;
    ComPtr<ITypeInfo> eventsInfo_;
};

class OleHost {
public:
    explicit OleHost(HWND form);
    ~OleHost();
    OleHost(const OleHost&) = delete;
    OleHost& operator=(const OleHost&) = delete;

    // Creates the control class of the library at ocxPath (the first control class of
    // its type library unless clsid names one), loads the design values (an empty list
    // initialises a new control), and activates it in place inside its container
    // (another hosted control, by name) or on the form. Null on failure.
    HostedItem* CreateControl(const std::wstring& name, const std::wstring& ocxPath, const TwipsRect& rect,
                              const DesignValues& design, const std::wstring& container = L"",
                              const CLSID* clsid = nullptr);
    // Registers a plain child window under a name; it is re-parented into its container.
    HostedItem* AddWindow(const std::wstring& name, HWND window, const TwipsRect& rect,
                          const std::wstring& container = L"");

    HostedItem* Find(const std::wstring& name) const;  // case-blind
    // Items whose container is the named control, in creation order.
    std::vector<HostedItem*> Contained(const HostedItem* container) const;
    // The control's current persisted values (IPersistPropertyBag::Save).
    ComPtr<com::MemoryPropertyBag> Save(const std::wstring& name) const;

    void SetEventHandler(EventHandler h) { onEvent_ = std::move(h); }
    // Run mode (True) or design mode, as the controls' ambient UserMode reports.
    void SetUserMode(bool userMode) { userMode_ = userMode; }
    bool UserMode() const { return userMode_; }
    void SetAmbientFont(IFontDisp* font);
    IFontDisp* AmbientFont() const { return font_.Get(); }

    // Gives a key message to the UI-active control first; true when it took it.
    bool TranslateAccelerator(MSG* msg);
    // Makes the named control the UI-active one and gives it the focus.
    bool Focus(const std::wstring& name);
    HostedItem* FocusedItem() const { return focused_; }

    // Releases every control in reverse order of creation; the form may go afterwards.
    void Destroy();

    HWND Form() const { return form_; }
    double TwipsPerPixelX() const { return tppX_; }
    double TwipsPerPixelY() const { return tppY_; }

private:
    friend class Site;
    friend class HostedItem;
    friend class EventSink;
    class Frame;
    HWND ParentWindowOf(const HostedItem* item) const;
    void SetActiveObject(IOleInPlaceActiveObject* obj) { active_ = ComPtr<IOleInPlaceActiveObject>(obj); }
    void Fire(HostedItem* item, DISPID id, DISPPARAMS* params);

    HWND form_;
    double tppX_ = 15, tppY_ = 15;
    bool userMode_ = true;
    ComPtr<IFontDisp> font_;
    ComPtr<IOleInPlaceFrame> frame_;
    ComPtr<IOleInPlaceActiveObject> active_;
    HostedItem* focused_ = nullptr;
    EventHandler onEvent_;
    std::vector<std::unique_ptr<HostedItem>> items_;
};

// Late binding by name: a call, a property get, a property put (arguments in order).
HRESULT CallByName(IDispatch* d, const wchar_t* name, WORD flags, std::vector<com::Variant> args,
                   VARIANT* result = nullptr);

}  // namespace tavrin::olehost
