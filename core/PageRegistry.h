#pragma once
// The forms the main window and the dialogs open by name. Each register adds
// all of its forms in one function at start-up (stock::RegisterCustomerForms);
// the main window then needs no knowledge of the forms themselves: it finds
// the record, caption, place and rights of a form here.
#include <functional>
#include <string>
#include <string_view>
#include <deque>

namespace tavrin::controls {
class Form;
}

namespace tavrin::core {

enum class FormKind {
    ListPage,  // embedded in the main window's page area, one tab per page
    Editor,    // modal, opened in new mode by the menus
    Settings,  // the settings window ("Setting"), modal
    Picker,    // modal, opened by other windows to pick a row
};

struct FormEntry {
    std::wstring formName;                      // "CustomMsFrm"
    int slot = -1;                              // its FormSlots record, -1 for none
    std::wstring caption;                       // tab and status text
    int arrangeOrder = 0;                       // list pages: the order a new layout reaches them in
    bool adminOnly = false;                     // the administrator's only, while login is on
    FormKind kind = FormKind::ListPage;
    std::function<controls::Form&()> instance;  // the one global instance
};

// Adds a form, or replaces the entry of the same name.
void RegisterForm(FormEntry entry);
// Null when no register has added that form.
const FormEntry* FindForm(std::wstring_view formName);
// Every registered form, in the order they were first added (entries stay where they are).
const std::deque<FormEntry>& RegisteredForms();

}  // namespace tavrin::core
