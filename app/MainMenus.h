#pragma once
// What the main window offers: the groups of its left menu, the pop-ups of
// its menu bar, and which command every menu key and title-bar button runs.
// Plain tables, so the dispatch can be checked without a window.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Password.h"

namespace tavrin::app {

enum class Command {
    None,
    OpenForm,  // a list page, an editor or the settings window, by form name
    Help, Notice, About, Exit,
    ExportFolder, SysMenu, MoreMenu, Relogin,
};

// A command, the form it opens, and whether a list page that is already
// open is loaded anew. Which kind of window a form is comes from the page
// registry, not from here.
struct Dispatch {
    Dispatch(Command c = Command::None, bool r = false, std::wstring f = {}) : command(c), reload(r), form(std::move(f)) {}
    Command command;
    bool reload;
    std::wstring form;  // OpenForm: "BillMsFrm", "CustomFrm", "Setting"
    bool operator==(const Dispatch&) const = default;
};
// Opens a form; Reload also loads an open list page anew.
Dispatch Open(std::wstring form);
Dispatch Reload(std::wstring form);

struct LeftMenuItem {
    std::wstring key, caption, icon;
    Dispatch dispatch;
};
struct LeftMenuGroup {
    std::wstring key, caption, icon;
    bool adminOnly = false;
    std::vector<LeftMenuItem> items;
};
// Every group in order, the administrator's among them.
const std::vector<LeftMenuGroup>& LeftMenuGroups();
// The left menu reloads the list pages it opens; an unknown key does nothing.
Dispatch LeftMenuDispatch(std::wstring_view itemKey);

struct TopMenuItem {
    int icon = 0;
    std::wstring caption, key;
    bool separator = false;
};
struct TopMenuPopup {
    std::wstring key;
    std::vector<TopMenuItem> items;
};
const std::vector<TopMenuPopup>& TopMenuPopups();
struct BarEntry {
    std::wstring caption, menuKey;
};
const std::vector<BarEntry>& MenuBarEntries();
// The menu bar dispatches on the item key alone and only brings an open page forward.
Dispatch TopMenuDispatch(std::wstring_view itemKey);

// Title-bar button `index` (1 to 5); button 1 has one entry per `item`.
Dispatch TitleButtonDispatch(int index, int item);

// The built-in administrator, whatever the letter case.
using core::IsAdministrator;

// The login name typed: blanks cut at both ends (blanks only, as typed
// names have them), and whether it names the administrator.
using core::TrimBlanks;
bool IsAdministratorLogin(std::wstring_view typedName);

}  // namespace tavrin::app
