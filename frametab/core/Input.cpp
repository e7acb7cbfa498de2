/*
 * Turns mouse, arrow-key and wheel input into changes of the shared TabModel, reaching the screen
 * and the host's event handlers only through StripInputHost. MouseMove tracks the hot tab and the
 * hot close button, and MouseDown then closes or activates whichever is hot before passing the
 * click on to the navigation strip. Handlers get their arguments by reference and may change the
 * model, so each call compares the model's Revision before and after firing and skips its own
 * change when the Revision moved.
 */
#include "frametab/core/Input.h"

namespace tavrin::frametab {

// TabSlotAt counts slots from the start of the visible run: slot 2 with FirstVisibleTab 5 names
// tab 7, which is returned only if it exists and has BarEnable set.
int16_t StripInput::TabAt(int32_t x, int32_t y) const {
    const int r = TabSlotAt(layout_, props_.BarWidth, props_.TabToTab, x, y);
    if (r < 0 || r >= model_.VisibleTabCount) return -1;
    const int k = model_.FirstVisibleTab + r;
    if (k < 0 || k >= model_.TabCount() || !model_.Tabs()[static_cast<size_t>(k)].BarEnable) return -1;
    return static_cast<int16_t>(k);
}

void StripInput::LeaveBar(bool release) {
    if (release) host_.ReleaseMouseCapture();
    if (model_.HotCloseTab > -1) {
        host_.PaintCloseButton(model_.HotCloseTab, 0, 0);
        model_.HotCloseTab = -1;
    }
    // No repaint and no event: a tab drawn hot stays so until the next repaint.
    model_.HotTab = -1;
}

void StripInput::MouseMove(int32_t x, int32_t y) {
    if (!PointInRect(x, y, layout_.BarRect)) {
        // Leaving the bar releases capture, but a point between tabs (below) keeps it.
        LeaveBar(true);
        return;
    }
    const int16_t k = TabAt(x, y);
    if (k < 0) {
        LeaveBar(false);
        return;
    }
    LayoutRect button;
    const bool onButton =
        CloseButtonRect(layout_, props_, skin_, k - model_.FirstVisibleTab, button) && PointInRect(x, y, button);
    if (onButton) {
        // Repaints only when the hot button changes: the old one goes back to (0, 0) and the new
        // one to (1, 3).
        if (model_.HotCloseTab != k) {
            if (model_.HotCloseTab > -1) host_.PaintCloseButton(model_.HotCloseTab, 0, 0);
            host_.PaintCloseButton(k, 1, 3);
            model_.HotCloseTab = k;
        }
    } else if (model_.HotCloseTab > -1) {
        // Still on the tab but off its button, so state 1 with the plain look.
        host_.PaintCloseButton(model_.HotCloseTab, 1, 0);
        model_.HotCloseTab = -1;
    }
    if (k != model_.HotTab) {
        model_.HotTab = k;
        // Fires only on a change; whatever index the handler leaves is what HotTab keeps.
        host_.FireTabMove(model_.HotTab);
    }
}

void StripInput::MouseLeave() { LeaveBar(true); }

void StripInput::MouseDown(int16_t button, int32_t x, int32_t y) {
    if (model_.HotCloseTab > -1 && props_.DelButton) {
        const uint32_t revision = model_.Revision();
        host_.FireTabClose(model_.HotCloseTab);
        // A handler that inserted or removed tabs left an index that names another tab
        // (or none): closing it would take away a page the user never chose.
        if (model_.Revision() == revision) model_.RemoveTab(model_.HotCloseTab);
        model_.HotCloseTab = -1;
        host_.RedrawBar();
    } else if (model_.HotTab > -1) {
        // Clicking the active tab ends here, without reaching the navigation strip.
        if (model_.HotTab == model_.ActiveTab()) return;
        int16_t b = button;
        const uint32_t revision = model_.Revision();
        // The hot tab itself goes to the handler: changing Index changes HotTab.
        host_.FireTabDown(model_.HotTab, b);
        if (model_.Revision() == revision) model_.Activate(model_.HotTab);
    }
    NavStripMouseDown(x, y, true);
}

void StripInput::MouseUp() {
    if (!model_.NavPressed) return;
    host_.DrawNavStrip();
    model_.NavPressed = false;
}

void StripInput::Activate(int16_t k, int16_t button) {
    int16_t index = k, b = button;
    const uint32_t revision = model_.Revision();
    host_.FireTabDown(index, b);
    // A handler may rewrite index, and the tab activated is the one it left.
    if (model_.Revision() != revision) return;
    // Activate ignores an index outside the table and a disabled tab.
    model_.Activate(index);
}

void StripInput::Step(int dir) {
    // Clamps to the visible run: with first 3 and count 4, end is 7, so stepping right from tab 6
    // stays on 6 and fires TabDown again.
    const int first = model_.FirstVisibleTab, end = model_.FirstVisibleTab + model_.VisibleTabCount;
    int k = model_.ActiveTab() + dir;
    if (dir > 0 && k >= end) k = end - 1;
    if (dir < 0 && k < first) k = first;
    Activate(static_cast<int16_t>(k), 0);
}

void StripInput::KeyDown(int16_t keyCode) {
    if (keyCode == kKeyRight) Step(+1);
    else if (keyCode == kKeyLeft) Step(-1);
}

void StripInput::Wheel(int16_t delta) { Step(delta > 0 ? +1 : -1); }

void StripInput::KeepFirstVisibleInRange() {
    // The handler may leave any number in FirstPos; the visible run must stay in the table.
    const int highest = model_.TabCount() - model_.VisibleTabCount;
    // highest is negative when there are fewer tabs than visible slots, and the next line then
    // sets 0.
    if (model_.FirstVisibleTab > highest) model_.FirstVisibleTab = static_cast<int16_t>(highest);
    if (model_.FirstVisibleTab < 0) model_.FirstVisibleTab = 0;
}

bool StripInput::NavStripMouseDown(int32_t x, int32_t y, bool pressed) {
    // The strip answers clicks only when DelButton is set.
    if (!props_.DelButton) return false;
    const NavStripRects nav = ComputeNavStrip(layout_, props_, skin_);
    for (NavButton b : {kNavLeft, kNavRight, kNavMenu}) {
        if (!nav.Present[b] || !PointInRect(x, y, nav.Rect[b])) continue;
        const uint8_t style =
            NavButtonStyle(b, pressed, model_.FirstVisibleTab, model_.VisibleTabCount, model_.TabCount());
        host_.DrawNavButton(b, style);
        if (b == kNavMenu) {
            model_.NavPressed = true;
            host_.FireDownBarDown();
            return true;
        }
        // Only style 4 scrolls, and any other style just redraws the button.
        if (style != 4) return true;
        model_.NavPressed = true;
        if (b == kNavLeft) {
            if (model_.FirstVisibleTab > 0) {
                --model_.FirstVisibleTab;
                host_.RedrawBar();
                // The handler may leave any FirstPos, so it is clamped right after.
                host_.FirePreTabDown(model_.FirstVisibleTab);
                KeepFirstVisibleInRange();
            }
        } else if (model_.TabCount() - (model_.FirstVisibleTab + model_.VisibleTabCount) > 0) {
            ++model_.FirstVisibleTab;
            host_.RedrawBar();
            host_.FireNextTabDown(model_.FirstVisibleTab);
            KeepFirstVisibleInRange();
        }
        return true;
    }
    return false;
}

}  // namespace tavrin::frametab
