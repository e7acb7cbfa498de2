#pragma once
// The window procedure the skinned pop-up windows (drop-down lists, balloons,
// month views, menus) share: the object behind the window is a PopupHandler
// given as the creation parameter. The procedure never activates the window,
// paints through a back buffer and forgets the handler when the window goes;
// every other message is offered to the handler first.
#include <windows.h>

#include "platform/controls/Form.h"

namespace tavrin::controls {

class PopupHandler {
public:
    virtual ~PopupHandler() = default;

    // Paints the whole client area rc into dc (a back buffer).
    virtual void PaintPopup(HDC dc, const RECT& rc) = 0;
    // A message the procedure does not handle itself: true with *result set
    // when handled; false lets DefWindowProc have it.
    virtual bool PopupMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }
    // The window w is being destroyed: the handler forgets its handle.
    virtual void PopupDestroyed(HWND w) = 0;
    // What stays busy (not retired) while one of the window's messages runs.
    virtual Retirable* PopupBusy() { return nullptr; }
};

// Registers, once per name, a pop-up window class whose procedure routes to a
// PopupHandler.
void RegisterPopupClass(const wchar_t* className, bool dropShadow);

// A hidden topmost tool pop-up of a registered pop-up class, routed to handler.
HWND CreatePopup(const wchar_t* className, HWND parent, int cx, int cy, PopupHandler* handler);

}  // namespace tavrin::controls
