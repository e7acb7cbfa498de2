#pragma once
// TavrinText: a skinned text box with input rules, a mask character, an
// icon, a read-only state and the Change event.
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"
#include "platform/controls/core/TextRules.h"

namespace tavrin::controls {

// How a box says it refused what was typed or pasted: the beep the system's
// number boxes give. A test hears it by putting its own sound here; the sound
// it replaces comes back.
using RefusalSound = std::function<void()>;
RefusalSound SetRefusalSound(RefusalSound sound);

class TavrinText : public Control {
public:
    // Design settings.
    std::wstring srulea, sruleb, srulec;
    wchar_t textmaskchar = 0;
    bool numbergroup = false;
    int textmaxcount = 0;
    std::wstring tipicokey;
    double maxvalue = 0;
    // The box holds a count the form reads itself: a mark typed into it (the
    // region's decimal or group mark, the point, the comma, an input method's
    // full-width forms) stays in the text as typed, so that a count typed with
    // a fraction is refused by the form and never goes in as another number.
    bool holdscount = false;
    std::wstring skinpath = L"Skin\\Text\\";

    std::wstring Text() const override;
    void Text(const std::wstring& t) override;
    double MaxValue() const { return maxvalue; }
    void Locked(bool on);
    bool Locked() const { return locked_; }
    void MaskChar(wchar_t c);
    // Applies the design settings changed after the box was placed.
    void ApplySettings();

    std::function<void()> Change;
    // Set: Enter in the box raises it and stays with the box (the form's default button
    // is not pressed), for a box whose Enter acts on what was typed into it.
    std::function<void()> EnterKey;

    HWND EditHwnd() const { return edit_; }
    TextRules Rules() const;

protected:
    bool TabStop() const override { return true; }
    HWND FocusTarget() const override { return edit_; }
    void OnCreate() override;
    void OnResize(int cx, int cy) override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // A key types one character, refused with a beep; a paste goes in whole
    // or, when the rules would drop any of it or it holds a line break, not
    // at all, with the beep.
    void Insert(const std::wstring& typed, bool paste);
    HWND edit_ = nullptr;
    bool locked_ = false, focused_ = false;
    bool decimalKey_ = false;  // the character on its way comes from the keypad's decimal key
    Brush back_;
    Picture icon_;
    int IconSpace() const;
};

}  // namespace tavrin::controls
