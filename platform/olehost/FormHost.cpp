/*
 * Lets a form's own controls live inside an ActiveX container control hosted on the form. Contain
 * subclasses the container's window once, adds the control's window to the host under that
 * container and records the pair. Left and Top then read the position from the hosted item,
 * falling back to the control's own. The destructor undoes this in order: windows go back to the
 * form, subclasses are removed, then the host is destroyed.
 */
#include "platform/olehost/FormHost.h"

#include <commctrl.h>

#include <algorithm>

namespace tavrin::olehost {

namespace {
// Identifies this subclass on each container window, so adding and removing it affect only this
// one.
constexpr UINT_PTR kSubclassId = 0x7A11;
}

FormHost::FormHost(controls::Form& form) : form_(form), host_(form.Hwnd()) {}

FormHost::~FormHost() {
    // The contained windows belong to the form's controls: give them back before
    // the container's window goes, so they are destroyed with the form, not with it.
    for (auto& [control, item] : contained_) {
        if (HWND h = control->Hwnd()) {
            ShowWindow(h, SW_HIDE);
            SetParent(h, form_.Hwnd());
        }
    }
    // IsWindow skips containers whose window is already gone; ContainerProc removed their subclass
    // at WM_NCDESTROY.
    for (HWND w : containers_)
        if (IsWindow(w)) RemoveWindowSubclass(w, ContainerProc, kSubclassId);
    host_.Destroy();
}

HostedItem* FormHost::CreateControl(const std::wstring& name, const std::wstring& ocxPath, const TwipsRect& rect,
                                    const DesignValues& design) {
    return host_.CreateControl(name, ocxPath, rect, design);
}

HostedItem* FormHost::Contain(controls::Control& control, const std::wstring& container) {
    HostedItem* holder = host_.Find(container);
    if (!holder || !control.Hwnd()) return nullptr;
    HWND w = holder->Window();
    // A container is subclassed once and recorded only when SetWindowSubclass succeeds; the holder
    // travels as reference data so ContainerProc can reach the control.
    if (w && std::find(containers_.begin(), containers_.end(), w) == containers_.end() &&
        SetWindowSubclass(w, ContainerProc, kSubclassId, reinterpret_cast<DWORD_PTR>(holder)))
        containers_.push_back(w);
    // Members of a control array share their name: the index keeps them apart.
    const std::wstring name =
        control.Index() >= 0 ? control.Name() + L"(" + std::to_wstring(control.Index()) + L")" : control.Name();
    HostedItem* item =
        host_.AddWindow(name, control.Hwnd(), {control.Left(), control.Top(), control.Width(), control.Height()}, container);
    if (item) contained_.emplace_back(&control, item);
    return item;
}

HostedItem* FormHost::ItemOf(const controls::Control& control) const {
    for (const auto& [c, item] : contained_)
        if (c == &control) return item;
    return nullptr;
}

double FormHost::Left(const controls::Control& control) const {
    const HostedItem* item = ItemOf(control);
    // A contained control reports the hosted item's position; any other control its own.
    return item ? item->Left() : control.Left();
}

double FormHost::Top(const controls::Control& control) const {
    const HostedItem* item = ItemOf(control);
    return item ? item->Top() : control.Top();
}

LRESULT CALLBACK FormHost::ContainerProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (m == WM_PRINTCLIENT) {
        // A see-through control asks for what lies behind it: the container's own picture.
        auto* holder = reinterpret_cast<HostedItem*>(data);
        // If the control offers IViewObject, its content is drawn into the DC passed in wp over
        // the whole client rectangle and 0 is returned; otherwise the message falls through to
        // DefSubclassProc.
        if (IDispatch* d = holder->Control()) {
            ComPtr<IViewObject> view;
            if (SUCCEEDED(d->QueryInterface(IID_IViewObject, view.PutVoid()))) {
                RECT rc;
                GetClientRect(w, &rc);
                RECTL bounds{rc.left, rc.top, rc.right, rc.bottom};
                view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, reinterpret_cast<HDC>(wp), &bounds,
                           nullptr, nullptr, 0);
                return 0;
            }
        }
    } else if (m == WM_NCDESTROY) {
        RemoveWindowSubclass(w, ContainerProc, kSubclassId);
    }
    return DefSubclassProc(w, m, wp, lp);
}

}  // namespace tavrin::olehost
