#pragma once
// The tab strip TavrinFrameTab on an editor window, hosted through the
// program's OLE container and bound late by name. The strip's pages are not
// windows: the editor's controls are placed on the strip, each where it
// stands on its page (a control of page k designed TabOffSet x k twips to the
// left), and the strip moves them when another tab becomes the active one.
//
//   strip.Create(*this, L"TavrinFrmTab1", {120, 480, 8760, 4950}, {{L"TabCount", Variant(short(2))}, ...});
//   strip.Contain(*txtInName);                 // one call per control on the strip
//   strip.SetBarCaption(0, L"耗材购进", true);
//   ...
//   void Form_Unload(bool&) override { strip.Destroy(); }   // before the window goes
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/olehost/OleHost.h"

namespace tavrin::pages {

class EditorStrip {
public:
    EditorStrip() = default;
    ~EditorStrip() { Destroy(); }
    EditorStrip(const EditorStrip&) = delete;
    EditorStrip& operator=(const EditorStrip&) = delete;

    // The strip's library in the program folder.
    static std::wstring LibraryPath();

    // Places the strip on the loaded form at `rect` (twips) with its design
    // values; false when the library cannot be loaded or the strip not made.
    bool Create(controls::Form& form, const std::wstring& name, const olehost::TwipsRect& rect,
                const olehost::DesignValues& design);
    bool Created() const { return item_ != nullptr; }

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

    olehost::HostedItem* Item() const { return item_; }
    olehost::OleHost* Host() const { return host_.get(); }

    // Hands the contained controls back to the form and releases the strip;
    // the form's window and controls stay. Call it before the form unloads.
    void Destroy();

private:
    std::unique_ptr<olehost::OleHost> host_;
    olehost::HostedItem* item_ = nullptr;
    HWND form_ = nullptr;
};

}  // namespace tavrin::pages
