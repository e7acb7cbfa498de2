/*
 * Declares the combo control: an EDIT child for typing plus a drop-down list kept as a separate
 * pop-up window, with this object acting as that pop-up's handler. items_ holds text and data
 * pairs, edit_ and list_ the two windows, and hot_ the hovered list row.
 */
#pragma once
// TavrinCombox: an editable text with a drop-down list.
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/controls/PopupWindow.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinCombox : public Control, private PopupHandler {
public:
    ~TavrinCombox() override;
    std::wstring skinpath = L"Skin\\Combox";
    std::wstring Text() const override;
    void Text(const std::wstring& t) override;
    void AddItem(const std::wstring& text, const std::wstring& data = {});
    size_t ListCount() const { return items_.size(); }
    const std::wstring& List(size_t i) const { return items_[i].text; }
    void ynDispFocus(bool on);
    void DropDown(bool open);
    bool DroppedDown() const;
    HWND ListHwnd() const { return list_; }
    void ChooseItem(size_t index);

protected:
    bool TabStop() const override { return true; }
    HWND FocusTarget() const override { return edit_; }
    void OnCreate() override;
    void OnResize(int cx, int cy) override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    struct Entry {
        std::wstring text, data;
    };
    std::vector<Entry> items_;
    // list_ is cleared by PopupDestroyed when the pop-up goes and created again by the next
    // DropDown.
    HWND edit_ = nullptr, list_ = nullptr;
    bool dispFocus_ = false;
    // -1 when no list row is hovered.
    int hot_ = -1;
    Brush white_;
    // The drop-down list.
    void PaintPopup(HDC dc, const RECT& rc) override;
    bool PopupMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void PopupDestroyed(HWND w) override;
    // The control reports itself busy while the list's messages run, so it is not retired in the
    // middle of one.
    Retirable* PopupBusy() override { return this; }
};

}  // namespace tavrin::controls
