#pragma once
// The page tabs of the tab strip: order, keys, the current tab.
#include <string>
#include <vector>

namespace tavrin::controls {

struct TabEntry {
    std::wstring caption;
    std::wstring key;
};

class TabModel {
public:
    int Count() const { return static_cast<int>(tabs_.size()); }
    int Add(std::wstring caption, std::wstring key);  // index of the new tab
    // Removes a tab; the current tab stays the same tab, or becomes the
    // neighbour that takes the removed one's place.
    bool Remove(int index);
    int IndexOf(const std::wstring& key) const;  // -1 when none
    const TabEntry* At(int index) const;
    bool Activate(int index);                   // true when the current tab changed
    int Active() const { return active_; }
    // "count", "key", "caption", "hotkey" (the tab under the pointer).
    std::wstring Info(const std::wstring& field, int index, int hotIndex) const;

private:
    std::vector<TabEntry> tabs_;
    int active_ = -1;
};

}  // namespace tavrin::controls
