#include "pages/EditorStrip.h"

#include "core/ModuleState.h"

namespace tavrin::pages {

using com::Variant;
using olehost::CallByName;

std::wstring EditorStrip::LibraryPath() { return core::Module().AppPath + L"TavrinFrmTab.ocx"; }

bool EditorStrip::Create(controls::Form& form, const std::wstring& name, const olehost::TwipsRect& rect,
                         const olehost::DesignValues& design) {
    Destroy();
    if (!form.Hwnd()) return false;
    form_ = form.Hwnd();
    host_ = std::make_unique<olehost::OleHost>(form_);
    item_ = host_->CreateControl(name, LibraryPath(), rect, design);
    if (!item_) {
        host_.reset();
        return false;
    }
    return true;
}

bool EditorStrip::Contain(controls::Control& c) {
    if (!item_ || !c.Hwnd()) return false;
    return host_->AddWindow(c.Name(), c.Hwnd(), {c.Left(), c.Top(), c.Width(), c.Height()}, item_->Name()) != nullptr;
}

void EditorStrip::SetBarCaption(int16_t index, const std::wstring& caption, bool refresh) {
    if (item_)
        CallByName(item_->Control(), L"SetBarCaption", DISPATCH_METHOD,
                   {Variant(static_cast<short>(index)), Variant(caption), Variant(refresh)});
}

int16_t EditorStrip::ActiveTab() const {
    if (!item_) return 0;
    Variant v;
    if (FAILED(CallByName(item_->Control(), L"ActiveTab", DISPATCH_PROPERTYGET, {}, v.put()))) return 0;
    return static_cast<int16_t>(v.ToLong());
}

void EditorStrip::ActiveTab(int16_t index) {
    if (item_) CallByName(item_->Control(), L"ActiveTab", DISPATCH_PROPERTYPUT, {Variant(static_cast<short>(index))});
}

void EditorStrip::SetBarEnable(int16_t index, bool enable) {
    if (item_)
        CallByName(item_->Control(), L"SetBarEnable", DISPATCH_METHOD,
                   {Variant(static_cast<short>(index)), Variant(enable)});
}

double EditorStrip::Left() const { return item_ ? item_->Left() : 0; }
double EditorStrip::Top() const { return item_ ? item_->Top() : 0; }

double EditorStrip::LeftOf(const controls::Control& c) const {
    const olehost::HostedItem* h = host_ ? host_->Find(c.Name()) : nullptr;
    return h ? h->Left() : c.Left();
}

double EditorStrip::TopOf(const controls::Control& c) const {
    const olehost::HostedItem* h = host_ ? host_->Find(c.Name()) : nullptr;
    return h ? h->Top() : c.Top();
}

void EditorStrip::Destroy() {
    if (!host_) return;
    // The controls live in the strip's window; they go back to the form before
    // the strip and its window are released, so the form still owns them.
    if (item_) {
        for (olehost::HostedItem* h : host_->Contained(item_)) {
            if (!h->IsControl() && h->Window() && IsWindow(form_)) {
                ShowWindow(h->Window(), SW_HIDE);
                SetParent(h->Window(), form_);
            }
        }
    }
    host_->Destroy();
    host_.reset();
    item_ = nullptr;
}

}  // namespace tavrin::pages
