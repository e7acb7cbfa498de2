#pragma once
// An ActiveX control on one of the program's forms, placed, shown and hidden like the
// form's own controls (twips, relative to the form or a container control). The form
// makes the window in its design step; CreateControl then creates the control from its
// library file inside that window, where it always fills the client area. The control is
// released when the window goes, so a form's unload takes its controls with it.
//
//   auto& lv = Add<FormControl>(L"FileView", 120, 600, 6000, 3000);
//   lv.CreateControl(appPath + L"TavrinListCtl.ocx");
//   lv.Event = [](const std::wstring& name, DISPID id, DISPPARAMS* args) { ... };
//   lv.Call(0x6003005C);  // DeleteAll
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/com/Variant.h"
#include "platform/controls/Form.h"
#include "platform/olehost/OleHost.h"

namespace tavrin::olehost {

class FormControl : public controls::Control {
public:
    ~FormControl() override;

    // Creates the control (see OleHost::CreateControl); false when the library or the
    // class cannot be had, the control then stays absent and every call fails.
    bool CreateControl(const std::wstring& ocxPath, const DesignValues& design = {}, const CLSID* clsid = nullptr);
    bool Created() const { return item_ != nullptr; }
    IDispatch* Dispatch() const { return item_ ? item_->Control() : nullptr; }
    HostedItem* Item() const { return item_; }
    // The container the control lives in (for windows it contains, such as a tab strip's).
    OleHost* Host() const { return host_.get(); }
    // The control's own window (null until created).
    HWND ControlWindow() const { return item_ ? item_->Window() : nullptr; }

    // Late-bound calls by dispatch identifier, arguments in declaration order.
    HRESULT Call(DISPID id, std::vector<com::Variant> args = {}, VARIANT* result = nullptr);
    HRESULT Get(DISPID id, VARIANT* result);
    HRESULT Put(DISPID id, const com::Variant& value);

    // The control's events: name, identifier and arguments (by reference where the
    // control passes them so).
    std::function<void(const std::wstring& event, DISPID id, DISPPARAMS* args)> Event;

protected:
    void OnResize(int cx, int cy) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    void Release();
    std::unique_ptr<OleHost> host_;
    HostedItem* item_ = nullptr;
};

}  // namespace tavrin::olehost
