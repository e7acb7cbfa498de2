/*
 * Registers popup window classes once per name and creates topmost tool popups that never take
 * activation, each handing its messages to the PopupHandler passed at creation. The window
 * procedure attaches the handler at WM_NCCREATE and marks its Retirable busy for the length of
 * every message. It paints through a back buffer and detaches the handler at WM_NCDESTROY.
 */
#include "platform/controls/PopupWindow.h"

#include "common/win/Win32.h"
#include "platform/controls/Drawing.h"

#include <set>
#include <string>

namespace tavrin::controls {

namespace {

// Works like BusyScope but accepts null, for handlers that have no Retirable object.
class BusyWhile {
public:
    explicit BusyWhile(Retirable* r) : r_(r) {
        if (r_) ++r_->busy;
    }
    ~BusyWhile() {
        if (r_) --r_->busy;
    }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    Retirable* r_;
};

// Paints the whole window into a fresh back buffer, then shows it in one go.
void PaintBuffered(HWND w, PopupHandler& handler) {
    PaintScope ps(w);
    RECT rc;
    GetClientRect(w, &rc);
    Surface buf(rc.right, rc.bottom, true);
    handler.PaintPopup(buf.dc(), rc);
    BitBlt(ps.get(), 0, 0, rc.right, rc.bottom, buf.dc(), 0, 0, SRCCOPY);
}

LRESULT CALLBACK PopupProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE)
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<PopupHandler*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE, or after WM_NCDESTROY, have no handler and get
    // default handling.
    if (!self) return DefWindowProcW(w, m, wp, lp);
    // While the count is raised, a handler that unloads its own form is retired instead of deleted
    // in the middle of the message.
    BusyWhile busy(self->PopupBusy());
    switch (m) {
        case WM_MOUSEACTIVATE:
            // Clicking the popup leaves the focus and activation with its owner window.
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            // Erasing is skipped because the buffered paint covers the whole client area, which
            // avoids flicker.
            return 1;
        case WM_PAINT:
            PaintBuffered(w, *self);
            return 0;
        case WM_NCDESTROY:
            self->PopupDestroyed(w);
            SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            break;
        default: {
            LRESULT result = 0;
            if (self->PopupMessage(w, m, wp, lp, &result)) return result;
            break;
        }
    }
    return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

void RegisterPopupClass(const wchar_t* className, bool dropShadow) {
    static std::set<std::wstring> done;
    // The set is keyed by name only, so a later call with the same name but a different dropShadow
    // does nothing.
    if (!done.insert(className).second) return;
    win::RegisterWindowClass({className, PopupProc, static_cast<UINT>(dropShadow ? CS_DROPSHADOW : 0)});
}

HWND CreatePopup(const wchar_t* className, HWND parent, int cx, int cy, PopupHandler* handler) {
    // The handler travels as the create parameter that PopupProc stores at WM_NCCREATE. The popup
    // starts at (0, 0), so callers move it afterwards.
    return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, L"", WS_POPUP, 0, 0, cx, cy, parent,
                           nullptr, win::ThisModule(), handler);
}

}  // namespace tavrin::controls
