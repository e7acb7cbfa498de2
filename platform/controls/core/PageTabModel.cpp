/*
 * Holds the page tabs in display order, each a caption with a key, plus the index of the current
 * tab. That index is -1 exactly when the list is empty, because adding makes the new tab current,
 * activating accepts only a valid index, and removing moves the index so it still points at a tab.
 */
#include "platform/controls/core/PageTabModel.h"

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

int TabModel::Add(std::wstring caption, std::wstring key) {
    tabs_.push_back({std::move(caption), std::move(key)});
    int index = Count() - 1;
    active_ = index;  // a new page is the one the user asked to see
    return index;
}

bool TabModel::Remove(int index) {
    if (index < 0 || index >= Count()) return false;
    tabs_.erase(tabs_.begin() + index);
    // Example: with four tabs and tab 3 current, removing 3 leaves three tabs, so the current tab
    // becomes 2. A current tab after the removed one shifts down along with its tab.
    if (tabs_.empty()) active_ = -1;
    else if (active_ > index) --active_;
    else if (active_ == index) active_ = index < Count() ? index : Count() - 1;
    return true;
}

int TabModel::IndexOf(const std::wstring& key) const {
    for (int i = 0; i < Count(); ++i)
        if (tabs_[i].key == key) return i;
    return -1;
}

const TabEntry* TabModel::At(int index) const {
    return index >= 0 && index < Count() ? &tabs_[index] : nullptr;
}

bool TabModel::Activate(int index) {
    if (index < 0 || index >= Count() || index == active_) return false;
    active_ = index;
    return true;
}

std::wstring TabModel::Info(const std::wstring& field, int index, int hotIndex) const {
    std::wstring f = Lower(field);
    // Callers walk from 0 up to and including this number; the last index holds no tab.
    if (f == L"count") return std::to_wstring(Count());
    if (f == L"hotkey") return At(hotIndex) ? At(hotIndex)->key : std::wstring();
    const TabEntry* t = At(index);
    if (!t) return {};
    if (f == L"key") return t->key;
    if (f == L"caption") return t->caption;
    return {};
}

}  // namespace tavrin::controls
