#include "platform/olehost/FormControl.h"

#include "common/com/Dispatch.h"

namespace tavrin::olehost {

FormControl::~FormControl() { Release(); }

bool FormControl::CreateControl(const std::wstring& ocxPath, const DesignValues& design, const CLSID* clsid) {
    if (item_ || !Hwnd()) return false;
    host_ = std::make_unique<OleHost>(Hwnd());
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    const TwipsRect r{0, 0, rc.right * host_->TwipsPerPixelX(), rc.bottom * host_->TwipsPerPixelY()};
    item_ = host_->CreateControl(Name(), ocxPath, r, design, L"", clsid);
    if (!item_) {
        host_.reset();
        return false;
    }
    host_->SetEventHandler([this](const std::wstring&, const std::wstring& event, DISPID id, DISPPARAMS* args) {
        // Copy: the handler may unload the form and with it this control.
        auto handler = Event;
        if (handler) handler(event, id, args);
    });
    return true;
}

void FormControl::Release() {
    item_ = nullptr;
    if (host_) {
        host_->Destroy();
        host_.reset();
    }
}

HRESULT FormControl::Call(DISPID id, std::vector<com::Variant> args, VARIANT* result) {
    IDispatch* d = Dispatch();
    if (!d) return E_POINTER;
    // Keep the control alive across the call: it may raise an event that unloads the form.
    ComPtr<IDispatch> keep(d);
    std::vector<VARIANT> raw;
    raw.reserve(args.size());
    for (auto& a : args) raw.push_back(*a.get());
    return com::Invoke(d, id, DISPATCH_METHOD, raw.empty() ? nullptr : raw.data(), static_cast<UINT>(raw.size()),
                       result);
}

HRESULT FormControl::Get(DISPID id, VARIANT* result) {
    IDispatch* d = Dispatch();
    return d ? com::GetProperty(d, id, result) : E_POINTER;
}

HRESULT FormControl::Put(DISPID id, const com::Variant& value) {
    IDispatch* d = Dispatch();
    return d ? com::PutProperty(d, id, *value.get()) : E_POINTER;
}

void FormControl::OnResize(int cx, int cy) {
    if (!item_ || !host_) return;
    item_->SetWidth(cx * host_->TwipsPerPixelX());
    item_->SetHeight(cy * host_->TwipsPerPixelY());
}

LRESULT FormControl::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_DESTROY:
            // Parents hear of their end before their children: the control closes while
            // its window still stands.
            Release();
            return 0;
        case WM_SETFOCUS:
            if (HWND w = ControlWindow()) ::SetFocus(w);
            return 0;
        case WM_PAINT: {
            // Only the control's window shows; an absent control leaves the form's colour.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Hwnd(), &ps);
            if (!item_) FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
            EndPaint(Hwnd(), &ps);
            return 0;
        }
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::olehost
