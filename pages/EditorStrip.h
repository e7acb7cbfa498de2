#pragma once
// The tab strip TavrinFrameTab on an editor window: a control of the form
// (olehost::FormControl) bound late by the dispatch identifiers of its type
// library. The strip's pages are not
// windows: the editor's controls are placed on the strip, each where it stands
// on its page (a control of page k designed TabOffSet x k twips to the left),
// and the strip moves them when another tab becomes the active one.
//
//   strip.Create(*this, L"TavrinFrmTab1", {120, 480, 8760, 4950}, {{L"TabCount", Variant(short(2))}, ...});
//   strip.Contain(*txtInName);                 // one call per control on the strip
//   strip.SetBarCaption(0, L"耗材购进", true);
//   ...
//   void Form_Unload(bool&) override { strip.Release(); }   // before the window goes
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/olehost/FormControl.h"

namespace tavrin::pages {

class EditorStrip {
public:
    // Twips between two pages: a control of page k is designed this far times k to the left.
    static constexpr double kPagePitch = 10000;

    // The strip's library in the program folder.
    static std::wstring LibraryPath();

    // Places the strip on the form being designed at `rect` (twips) with its
    // design values; false when the library cannot be loaded.
    bool Create(controls::Form& form, const std::wstring& name, const olehost::TwipsRect& rect,
                const olehost::DesignValues& design);
    bool Created() const { return control_ && control_->Created(); }

    // Puts a control of the form on the strip, at the place its twips give
    // within the strip. It belongs to the page of that place.
    bool Contain(controls::Control& control);

    void SetBarCaption(int16_t index, const std::wstring& caption, bool refresh);
    int16_t ActiveTab() const;
    void ActiveTab(int16_t index);
    void SetBarEnable(int16_t index, bool enable);

    // The strip's place on the form and a contained control's place within
    // the strip as the strip has moved it (twips).
    double Left() const;
    double Top() const;
    double LeftOf(const controls::Control& control) const;
    double TopOf(const controls::Control& control) const;
    HWND Window() const { return control_ ? control_->ControlWindow() : nullptr; }

    // Hands the contained controls back to the form, so that they go with the
    // form's other controls; the strip goes with its own window. Call it when
    // the form unloads.
    void Release();

private:
    // The name a control has on the strip ("optFinish(1)" for a member of an array).
    static std::wstring ItemName(const controls::Control& control);
    olehost::FormControl* control_ = nullptr;
    HWND form_ = nullptr;
};

}  // namespace tavrin::pages
