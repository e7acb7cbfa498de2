#pragma once
// Which window a menu command opens. Each part of the program registers its
// list pages and editors at start-up; the main window looks them up by form
// name, so it needs no knowledge of the forms themselves.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin::controls {
class Form;
}

namespace tavrin::core {

struct PageEntry {
    std::wstring formName;                              // "CustomMsFrm"
    int16_t slot = -1;                                  // its FormSlots record
    std::function<controls::Form&()> instance;          // the one global instance
};

void RegisterListPage(std::wstring formName, int16_t slot, std::function<controls::Form&()> instance);
void RegisterEditor(std::wstring formName, int16_t slot, std::function<controls::Form&()> instance);

// The settings window registers as the editor "Setting" (slot -1); the main
// window opens it from its settings commands.
// Null when no part of the program has registered that form yet.
const PageEntry* FindListPage(std::wstring_view formName);
const PageEntry* FindEditor(std::wstring_view formName);

}  // namespace tavrin::core
