/*
 * Declares the check box and option button as subclasses of ChoiceBase, which holds the caption,
 * an optional skin folder, a background colour and the Click callback. Each subclass supplies its
 * default skin folder, its image file, whether it is on, and what a user toggle does. TavrinCheck
 * keeps a long value of 0 or 1, and TavrinOption keeps a bool shared out within its container.
 */
#pragma once
// TavrinCheck (check box) and TavrinOption (option button; the options of
// one container form a group).
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class ChoiceBase : public Control {
public:
    void Caption(const std::wstring& c);
    const std::wstring& Caption() const { return caption_; }
    // Setting the folder takes effect at the next LoadSkin; a skin already loaded stays until
    // then.
    void SkinPath(const std::wstring& folder) { folder_ = folder; }
    void LoadSkin();
    void BackColor(COLORREF c);
    std::function<void()> Click;
    std::wstring Text() const override { return caption_; }

protected:
    bool TabStop() const override { return true; }
    virtual const wchar_t* DefaultFolder() const = 0;
    virtual const wchar_t* FileName() const = 0;
    virtual bool IsOn() const = 0;
    // The base runs this for a click or Space before repainting and firing Click.
    virtual void UserToggle() = 0;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    std::wstring caption_, folder_;
    Picture skin_;
    // CLR_INVALID means the parent's background is painted behind the control instead of a solid
    // colour.
    COLORREF back_ = CLR_INVALID;
    // loaded_ defers reading the skin until the first Paint.
    bool focused_ = false, loaded_ = false;
};

class TavrinCheck : public ChoiceBase {
public:
    long Value() const { return value_; }
    void Value(long v);

protected:
    const wchar_t* DefaultFolder() const override { return L"skin\\checkbox"; }
    const wchar_t* FileName() const override { return L"check.png"; }
    bool IsOn() const override { return value_ != 0; }
    void UserToggle() override;

private:
    long value_ = 0;
};

class TavrinOption : public ChoiceBase {
public:
    bool Value() const { return value_; }
    void Value(bool v);

protected:
    const wchar_t* DefaultFolder() const override { return L"Skin\\Option"; }
    const wchar_t* FileName() const override { return L"option.png"; }
    bool IsOn() const override { return value_; }
    void UserToggle() override;

private:
    bool value_ = false;
};

}  // namespace tavrin::controls
