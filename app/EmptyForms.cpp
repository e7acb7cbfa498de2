#include "app/EmptyForms.h"

#include <map>
#include <memory>

#include "core/ModuleState.h"
#include "core/MsgBox.h"

namespace tavrin::app {

using namespace core;

using namespace controls;

namespace {
const wchar_t kPending[] = L"此功能将在后续版本中提供.";
}

EmptyPage::EmptyPage(std::wstring formName, std::wstring caption) : Form(std::move(formName)), caption_(std::move(caption)) {
    SetDesignSize(9000, 6000);
    showInTaskbar = false;
    BackColor(RGB(0xFF, 0xFF, 0xFF));
    Caption(caption_);
}

void EmptyPage::Design() {
    // Both labels start at their design width of 6000 twips; Form_Resize stretches them to the
    // page's width afterwards.
    Heading = &Add<Label>(L"Heading", 300, 240, 6000, 360);
    Heading->Caption(caption_);
    Heading->bold = true;
    Heading->foreColor = theme::AccentDark;
    note_ = &Add<Label>(L"Note", 300, 660, 6000, 300);
    note_->Caption(kPending);
    note_->foreColor = theme::TextMuted;
}

// The labels fill the width less a 300-twip margin on each side, clamped at zero. A 9000-twip page
// gives labels 8400 twips wide, and a page narrower than 600 twips gives width 0 rather than a
// negative one.
void EmptyPage::Form_Resize() {
    double w = Width() - 600;
    Heading->Width(w > 0 ? w : 0);
    note_->Width(w > 0 ? w : 0);
}

EmptyEditor::EmptyEditor(std::wstring formName, std::wstring caption)
    : Form(std::move(formName)), caption_(std::move(caption)) {
    SetDesignSize(6000, 2700);
    showInTaskbar = false;
    autoRedraw = true;
    Caption(caption_);
}

void EmptyEditor::Design() {
    // The skin frame spans the design width of 6000 twips set in the constructor and holds the
    // title row.
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 435);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = caption_;
    TavrinForm1->titleh = 29;
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"";
    TavrinForm1->CloseClick = [this] { Unload(); };
    Label& heading = Add<Label>(L"Heading", 360, 720, 5200, 360);
    heading.Caption(caption_);
    heading.bold = true;
    Label& note = Add<Label>(L"Note", 360, 1140, 5200, 300);
    note.Caption(kPending);
    note.foreColor = theme::TextMuted;
    BtnEnter = &Add<TavrinButton>(L"BtnEnter", 4680, 2190, 1095, 345);
    BtnEnter->Caption(L"退  出");
    BtnEnter->Click = [this] { Unload(); };
}

void EmptyEditor::Form_Load() {
    // The skin needs its root folder before it attaches to the window handle, and the dialog is
    // painted only once the frame's height is known.
    TavrinForm1->SkinRoot(AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    PaintDialogSkin(*this, TavrinForm1->Height());
}

namespace {
template <class T>
T& Stand(std::map<std::wstring, std::unique_ptr<T>>& all, const std::wstring& name, const std::wstring& caption) {
    // Indexing the map makes an empty slot the first time a name is seen. The window is then built
    // with that caption. A window that is not loaded takes the newest caption, while a loaded one
    // keeps the caption it shows.
    auto& slot = all[name];
    if (!slot) slot = std::make_unique<T>(name, caption);
    else if (!slot->Loaded()) slot->Retitle(caption);
    return *slot;
}
}  // namespace

EmptyPage& EmptyPageFor(const std::wstring& formName, const std::wstring& caption) {
    static std::map<std::wstring, std::unique_ptr<EmptyPage>> pages;
    return Stand(pages, formName, caption);
}

EmptyEditor& EmptyEditorFor(const std::wstring& formName, const std::wstring& caption) {
    static std::map<std::wstring, std::unique_ptr<EmptyEditor>> editors;
    return Stand(editors, formName, caption);
}

const FormEntry* FormEntryFor(std::wstring_view formName) {
    const FormEntry* e = FindForm(formName);
    return e && e->instance ? e : nullptr;
}

}  // namespace tavrin::app
