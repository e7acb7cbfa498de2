/*
 * Declares the menu classes. `TavrinMenu` owns a `TavrinMenuCollection` of keyed pop-ups, and each
 * pop-up owns its `TavrinMenuItems`. Bar entries link a caption to a pop-up key, which is resolved
 * when the entry is clicked. Items and pop-ups are held through unique_ptr, so the references
 * returned by the `Add` methods stay valid as the lists grow.
 */
#pragma once
// TavrinMenu: a menu bar and pop-up menus with icon strips and check marks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/controls/PopupWindow.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinMenu;

class TavrinMenuItem {
public:
    // The index is 1-based, and it is drawn only when it is no greater than the owner's
    // iconCount_.
    int icon = 0;  // position in the icon strip, 0 none
    std::wstring caption, key;
    bool greyed = false, checkable = false, separator = false;
    bool Checked() const { return checked_; }
    void Checked(bool on) { checked_ = on; }
    const std::wstring& Key() const { return key; }
    const std::wstring& Caption() const { return caption; }

private:
    bool checked_ = false;
};

class TavrinMenuItems {
public:
    // (icon, caption, greyed, check item, checked, unused, separator, key);
    // a separator has an empty caption and no key.
    TavrinMenuItem& Add(int icon, const std::wstring& caption, long greyed = 0, long checkable = 0, long checked = 0,
                        long unused = 0, long separator = 0, const std::wstring& key = {});
    TavrinMenuItem* Item(const std::wstring& key);
    size_t Count() const { return items_.size(); }
    TavrinMenuItem& operator[](size_t i) { return *items_[i]; }

private:
    std::vector<std::unique_ptr<TavrinMenuItem>> items_;
};

class TavrinMenuPopup : private PopupHandler {
public:
    // Stores a reference to the owning menu, which must outlive the pop-up. The window is created
    // later, by `Open`.
    TavrinMenuPopup(TavrinMenu& owner, std::wstring key) : owner_(owner), key_(std::move(key)) {}
    ~TavrinMenuPopup() override;
    const std::wstring& Key() const { return key_; }
    TavrinMenuItems& Items() { return items_; }
    void HideMenu();
    bool IsOpen() const;
    HWND Hwnd() const { return hwnd_; }
    // Client-pixel rectangle of an item in the open pop-up.
    RECT ItemRect(size_t index) const;
    void Choose(size_t index);

private:
    // The friend grant lets `TavrinMenu` call the private `Open` from its bar and `ShowPopup`.
    friend class TavrinMenu;
    void Open(POINT screen);
    void PaintPopup(HDC dc, const RECT& rc) override;
    bool PopupMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void PopupDestroyed(HWND w) override;
    Retirable* PopupBusy() override;
    int ItemAt(POINT client) const;
    void Step(int delta);
    TavrinMenu& owner_;
    std::wstring key_;
    TavrinMenuItems items_;
    HWND hwnd_ = nullptr;
    // This is the hot row index into items_, with -1 for none; it is reset on each open and hide.
    int hot_ = -1;
    // The width in pixels is recomputed from the captions on every `Open`.
    int width_ = 160;
};

class TavrinMenuCollection {
public:
    explicit TavrinMenuCollection(TavrinMenu& owner) : owner_(owner) {}
    TavrinMenuPopup& Add(const std::wstring& key);
    TavrinMenuPopup* Item(const std::wstring& key);
    size_t Count() const { return popups_.size(); }

private:
    TavrinMenu& owner_;
    // The collection owns the pop-ups; `Item` matches keys through Form::EqualName.
    std::vector<std::unique_ptr<TavrinMenuPopup>> popups_;
};

class TavrinMenu : public Control {
public:
    TavrinMenu() : menus_(*this) {}
    ~TavrinMenu() override;
    COLORREF menuitemhotcolor = RGB(0xFF, 0xFF, 0xFF);
    COLORREF titletxtcolor = RGB(0xFF, 0xFF, 0xFF);

    void SetIconBitmap(const Picture& strip, int count, int spacing);
    void SetCheckBitmap(const Picture& marks, int frame, int frames);
    void SetBackBitmap(const Picture& back);
    void SetOrigin(int16_t left, int16_t top);
    void AddBarMenu(const std::wstring& caption, const std::wstring& key);
    // x and y in twips, relative to the form's client area.
    void ShowPopup(const std::wstring& key, double x, double y);
    void ShowPopup(const std::wstring& key, const std::wstring& x, const std::wstring& y);
    TavrinMenuCollection& Menus() { return menus_; }
    void HideAll();
    TavrinMenuPopup* OpenPopup() const;

    // The handler receives the pop-up's key, the item's caption and the item's key. It runs after
    // every menu has closed.
    std::function<void(const std::wstring& menuKey, const std::wstring& caption, const std::wstring& itemKey)>
        MenuClick;

    RECT BarItemRect(size_t index) const;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    // The friend grant lets pop-ups read the bitmaps, frame counts and colours when painting.
    friend class TavrinMenuPopup;
    struct Bar {
        std::wstring caption, key;
    };
    std::vector<Bar> bar_;
    TavrinMenuCollection menus_;
    Picture icons_, check_, back_;
    // checkFrame_ selects the frame of the check strip and is clamped when drawn. iconCount_ is
    // set by `SetIconBitmap`.
    int iconCount_ = 0, checkFrame_ = 1, checkFrames_ = 1;
    int originLeft_ = 0, originTop_ = 0;
    // This is the index of the bar entry under the mouse, with -1 when none.
    int hotBar_ = -1;
};

}  // namespace tavrin::controls
