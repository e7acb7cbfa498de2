/*
 * The header declares the group and item types and the control. The control owns its groups
 * through made_ and keeps a separate display order in groups_, and each group does the same for
 * its items. The public fields are the skin folder, border and icon settings, and the code reads
 * them at paint and layout time.
 */
#pragma once
// TavrinScrollMenu: the left group menu. Group headers stack at the top and
// bottom; the open group's items (icon and caption) fill the room between.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinMenuGroupItem {
public:
    const std::wstring& Key() const { return key; }
    std::wstring key, caption, iconKey;
};

class TavrinMenuGroup {
public:
    TavrinMenuGroupItem& CreateItem(const std::wstring& key, const std::wstring& caption, const std::wstring& iconKey,
                                    bool = false, bool = true);
    void AddItem(TavrinMenuGroupItem& item);
    const std::wstring& Key() const { return key; }
    std::wstring key, caption, iconKey;
    // Items appear in the order passed to `AddItem`; these pointers point into some group's made_.
    std::vector<TavrinMenuGroupItem*> items;

private:
    std::vector<std::unique_ptr<TavrinMenuGroupItem>> made_;
};

class TavrinScrollMenu : public Control {
public:
    std::wstring skinpath;
    // The border width in pixels insets every header and item; a frame in bordercolor is drawn
    // only when it is above 0.
    int border = 1;
    COLORREF bordercolor = RGB(0x00, 0x00, 0x80);
    // The icon size sets the item height, which is itembtnicosize + 10.
    int itembtnicosize = 32, itembtnicotop = 3;
    COLORREF itemmemolineclr = RGB(0x40, 0x40, 0x40), itemmemobkclr = RGB(0xE0, 0xE0, 0xE0);

    void SkinPath(const std::wstring& p) { skinpath = p; }
    void SkinFile(const std::wstring& f) { skinfile_ = f; }
    void LoadSkin();
    TavrinMenuGroup& CreateGroup(const std::wstring& key, const std::wstring& caption, const std::wstring& iconKey);
    void AddGroup(TavrinMenuGroup& group);
    void ShowGroup(const std::wstring& key);
    int OpenGroupIndex() const { return open_; }
    size_t GroupCount() const { return groups_.size(); }

    std::function<void(TavrinMenuGroupItem& item)> ItemClick;

    RECT GroupRect(size_t index) const;
    RECT ItemRect(size_t index) const;  // item of the open group

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    // made_ owns everything `CreateGroup` returns. groups_ holds only the added groups, in display
    // order.
    std::vector<std::unique_ptr<TavrinMenuGroup>> made_;
    std::vector<TavrinMenuGroup*> groups_;
    std::wstring skinfile_ = L"skin.ini";
    SkinIni ini_;
    // open_ stays -1 until the first `AddGroup`. scroll_ is the pixel offset of the open group's
    // items, reset whenever a group is opened.
    int open_ = -1, hotGroup_ = -1, hotItem_ = -1, scroll_ = 0;
    int HeaderH() const { return 30; }
    int ItemH() const { return itembtnicosize + 10; }
    Picture Icon(const std::wstring& key) const;
};

}  // namespace tavrin::controls
