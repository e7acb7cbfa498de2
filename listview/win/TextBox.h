#pragma once
// TavrinTBox: a single-line text box in a thin rounded grey frame, with an optional
// number filter. The inner edit field's keys come through the subclassing engine.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common/subclass/Subclass.h"
#include "listview/win/Gdi.h"

namespace tavrin::listview {

class TextBox final : public subclass::SubclassOwner {
public:
    TextBox() = default;
    ~TextBox() override;
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    bool Create(HWND parent, HFONT font);
    void Destroy();
    HWND hwnd() const { return hwnd_; }
    HWND edit() const { return edit_; }

    // Its own shown state, whether or not the host window is on screen.
    bool Visible() const { return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE); }
    void Show(int32_t l, int32_t t, int32_t w, int32_t h);  // placed, shown, focused
    void Hide();
    std::wstring Text() const;
    void SetText(const std::wstring& s);
    int16_t BorderStyle() const { return border_; }
    void SetBorderStyle(int16_t b) { border_ = b; }  // takes effect at the next layout
    bool NumberOnly() const { return number_; }
    void SetNumberOnly(bool v) { number_ = v; }
    COLORREF BackColor() const { return back_; }
    void SetBackColor(COLORREF c);
    // Lays the layers out for the current size.
    void Arrange();

    // Events of the inner field, arguments by reference.
    std::function<void(int16_t& keyCode, int16_t& shift)> onKeyDown, onKeyUp;
    std::function<void(int16_t& keyAscii)> onKeyPress;
    std::function<void()> onChange;

    void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND& hWnd, UINT& uMsg, WPARAM& wParam,
                        LPARAM& lParam) override;

private:
    static LRESULT CALLBACK FrameProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnFrameMessage(UINT msg, WPARAM wp, LPARAM lp);

    subclass::SubclassEngine engine_{*this};
    HWND hwnd_ = nullptr;
    HWND edit_ = nullptr;
    int16_t border_ = 1;
    bool number_ = false;
    COLORREF back_ = RGB(0xE0, 0xE0, 0xE0);
    Brush backBrush_;
    Brush labelBrush_;
    Brush frameBrush_;
};

// VB-style shift state of the keyboard: 1 Shift, 2 Ctrl, 4 Alt.
int16_t ShiftState();

}  // namespace tavrin::listview
