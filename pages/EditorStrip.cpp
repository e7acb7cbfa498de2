#include "pages/EditorStrip.h"

#include "core/ModuleState.h"

namespace tavrin::pages {

using com::Variant;

namespace {

// The members the editors call, by the dispatch identifiers of the strip's type library.
enum : DISPID { kActiveTab = 0x6803001A, kSetBarCaption = 0x60030048, kSetBarEnable = 0x60030049 };

}  // namespace

std::wstring EditorStrip::LibraryPath() { return core::Module().AppPath + L"TavrinFrmTab.ocx"; }

bool EditorStrip::Create(controls::Form& form, const std::wstring& name, const olehost::TwipsRect& rect,
                         const olehost::DesignValues& design) {
    form_ = form.Hwnd();
    control_ = &form.Add<olehost::FormControl>(name, rect.left, rect.top, rect.width, rect.height);
    return control_->CreateControl(LibraryPath(), design);
}

std::wstring EditorStrip::ItemName(const controls::Control& c) {
    // Members of a control array share their name: the index keeps them apart.
    return c.Index() >= 0 ? c.Name() + L"(" + std::to_wstring(c.Index()) + L")" : c.Name();
}

bool EditorStrip::Contain(controls::Control& c) {
    if (!Created() || !c.Hwnd()) return false;
    return control_->Host()->AddWindow(ItemName(c), c.Hwnd(), {c.Left(), c.Top(), c.Width(), c.Height()},
                                       control_->Item()->Name()) != nullptr;
}

void EditorStrip::SetBarCaption(int16_t index, const std::wstring& caption, bool refresh) {
    if (Created()) control_->Call(kSetBarCaption, {Variant(static_cast<short>(index)), Variant(caption), Variant(refresh)});
}

int16_t EditorStrip::ActiveTab() const {
    Variant v;
    if (!Created() || FAILED(control_->Get(kActiveTab, v.put()))) return 0;
    return static_cast<int16_t>(v.ToLong());
}

void EditorStrip::ActiveTab(int16_t index) {
    if (Created()) control_->Put(kActiveTab, Variant(static_cast<short>(index)));
}

void EditorStrip::SetBarEnable(int16_t index, bool enable) {
    if (Created()) control_->Call(kSetBarEnable, {Variant(static_cast<short>(index)), Variant(enable)});
}

double EditorStrip::Left() const { return control_ ? control_->Left() : 0; }
double EditorStrip::Top() const { return control_ ? control_->Top() : 0; }

double EditorStrip::LeftOf(const controls::Control& c) const {
    const olehost::HostedItem* h = Created() ? control_->Host()->Find(ItemName(c)) : nullptr;
    return h ? h->Left() : c.Left();
}

double EditorStrip::TopOf(const controls::Control& c) const {
    const olehost::HostedItem* h = Created() ? control_->Host()->Find(ItemName(c)) : nullptr;
    return h ? h->Top() : c.Top();
}

void EditorStrip::Release() {
    // The controls live in the strip's window; they go back to the form before
    // that window goes, so each is destroyed by its own control.
    if (Created() && IsWindow(form_)) {
        // Off the screen first: every control moved out of a strip on show
        // would be drawn and moved on screen one by one.
        if (HWND strip = Window()) ShowWindow(strip, SW_HIDE);
        for (olehost::HostedItem* h : control_->Host()->Contained(control_->Item())) {
            if (h->IsControl() || !h->Window()) continue;
            ShowWindow(h->Window(), SW_HIDE);
            SetParent(h->Window(), form_);
        }
    }
    control_ = nullptr;
}

}  // namespace tavrin::pages
