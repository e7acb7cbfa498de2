#pragma once
// The strip's answers to the mouse, the arrow keys and the wheel: which tab is hot,
// the close buttons' looks, activation, closing, the navigation strip, and the events.
// Portable: everything the strip shows or raises goes through StripInputHost.
#include <cstdint>

#include "frametab/core/Layout.h"
#include "frametab/core/Properties.h"
#include "frametab/core/Skin.h"
#include "frametab/core/TabModel.h"

namespace tavrin::frametab {

// What input asks of the control. Event arguments are passed by reference: the
// control goes on with what the host's handler leaves in them.
class StripInputHost {
public:
    virtual ~StripInputHost() = default;
    virtual void FireTabMove(int16_t& index) = 0;
    virtual void FireTabDown(int16_t& index, int16_t& button) = 0;
    virtual void FireTabClose(int16_t& index) = 0;
    virtual void FirePreTabDown(int16_t& firstPos) = 0;
    virtual void FireNextTabDown(int16_t& firstPos) = 0;
    virtual void FireDownBarDown() = 0;
    // Draws one tab's close button: state 1 while the mouse is on the tab, look 3 while
    // it is on the button itself, (0, 0) when it left the tab.
    virtual void PaintCloseButton(int16_t index, uint8_t state, uint8_t look) = 0;
    virtual void DrawNavButton(NavButton b, uint8_t style) = 0;
    virtual void DrawNavStrip() = 0;
    virtual void RedrawBar() = 0;
    virtual void ReleaseMouseCapture() = 0;
};

constexpr int16_t kKeyLeft = 37;
constexpr int16_t kKeyRight = 39;

class StripInput {
public:
    StripInput(TabModel& model, StripInputHost& host, const LayoutState& layout, const FrameTabProperties& props,
               const SkinData& skin)
        : model_(model), host_(host), layout_(layout), props_(props), skin_(skin) {}

    // Points are pixels of the control.
    void MouseMove(int32_t x, int32_t y);
    // The mouse left the control: as a move outside the bar.
    void MouseLeave();
    // button: 1 left, 2 right, 4 middle.
    void MouseDown(int16_t button, int32_t x, int32_t y);
    void MouseUp();
    void KeyDown(int16_t keyCode);
    // One wheel message steps one tab: a positive delta to the next, anything else to
    // the previous one.
    void Wheel(int16_t delta);

    // The enabled tab under a point, -1 for none.
    int16_t TabAt(int32_t x, int32_t y) const;
    // The navigation strip's click; true when a button was hit.
    bool NavStripMouseDown(int32_t x, int32_t y, bool pressed);

private:
    void LeaveBar(bool release);
    void Activate(int16_t k, int16_t button);
    void Step(int dir);
    void KeepFirstVisibleInRange();

    TabModel& model_;
    StripInputHost& host_;
    const LayoutState& layout_;
    const FrameTabProperties& props_;
    const SkinData& skin_;
};

}  // namespace tavrin::frametab
