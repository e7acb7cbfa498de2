#pragma once
// TavrinButton (push button, optionally with a drop-down part) and
// TavrinMacButton (the large dialog button).
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinButton : public Control {
public:
    void Caption(const std::wstring& c);
    const std::wstring& Caption() const { return caption_; }
    // A picture shown left of the caption (or alone): a file, or a name in skin\button\.
    void Picture(const std::wstring& file);
    bool dropdown = false;  // design: a drop-down arrow part on the right

    std::function<void()> Click;
    std::function<void(int button, int shift, float x, float y)> DropDown;

    // What a click does, also for Space and Enter.
    void PerformClick();
    bool PressAsDefault() override {
        PerformClick();
        return true;
    }
    std::wstring Text() const override { return caption_; }
    void Text(const std::wstring& t) override { Caption(t); }

protected:
    virtual const wchar_t* SkinFile() const { return L"button.png"; }
    virtual int CornerMargin() const { return 4; }
    virtual HFONT CaptionFont() const { return UiFont(); }
    bool TabStop() const override { return true; }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    std::wstring caption_;
    std::shared_ptr<Image> picture_;
    bool down_ = false, inside_ = false, focused_ = false, keyDown_ = false;
    bool OnArrow(int x) const;
};

class TavrinMacButton : public TavrinButton {
protected:
    const wchar_t* SkinFile() const override { return L"macbutton.png"; }
    int CornerMargin() const override { return 6; }
    HFONT CaptionFont() const override { return UiBoldFont(); }
};

}  // namespace tavrin::controls
