/*
 * Holds the main window's menu content as function-local static tables, built on first use and
 * shared by every caller. Each dispatch lookup scans its table linearly by key. A key that matches
 * nothing gives the default Dispatch, whose command is None, so callers can treat unknown keys as
 * doing nothing.
 */
#include "app/MainMenus.h"

#include <utility>

namespace tavrin::app {

// Open and Reload differ only in the reload flag; both carry Command::OpenForm and the form name.
Dispatch Open(std::wstring form) { return {Command::OpenForm, false, std::move(form)}; }
Dispatch Reload(std::wstring form) { return {Command::OpenForm, true, std::move(form)}; }

// Each group holds a key, a caption, an icon name, an administrator-only flag (set only for "Set")
// and its items. List-page items use Reload while editors and the settings window use Open.
const std::vector<LeftMenuGroup>& LeftMenuGroups() {
    using C = Command;
    // The left menu loads the list pages it opens anew.
    static const std::vector<LeftMenuGroup> groups = {
        {L"Bill", L"订单", L"Bills", false,
         {{L"Bill_1", L"1.新增订单", L"1", Open(L"BillFrm")}, {L"Bill_2", L"2.订单管理", L"", Reload(L"BillMsFrm")}}},
        {L"Cost", L"库存 | 耗材", L"warehouse", false,
         {{L"WareHouse_1", L"1.新增库存", L"2", Open(L"WareHouseFrm")},
          {L"WareHouse_2", L"2.库存管理", L"2", Reload(L"WareHouseMsFrm")},
          {L"Cost_1", L"3.进出耗材", L"2", Open(L"CostFrm")},
          {L"Cost_2", L"4.耗材管理", L"2", Reload(L"CostMsFrm")}}},
        {L"Custom", L"客户", L"User", false,
         {{L"Custom_1", L"1.新增客户", L"6", Open(L"CustomFrm")},
          {L"Custom_2", L"2.管理客户", L"", Reload(L"CustomMsFrm")}}},
        {L"Set", L"设置", L"Para", true,
         {{L"Set_1", L"1.新增帐号", L"man", Open(L"UserFrm")},
          {L"Set_2", L"2.帐号管理", L"", Reload(L"UserMsFrm")},
          {L"Set_3", L"3.综合设置", L"", Open(L"Setting")}}},
        {L"System", L"系统", L"Flag", false,
         {{L"System_1", L"1.帮助主题", L"Help", {C::Help}},
          {L"System_2", L"2.使用协议", L"", {C::Notice}},
          {L"System_3", L"3.关于软件", L"About", {C::About}},
          {L"System_4", L"4.退出系统", L"Exit", {C::Exit}}}},
    };
    return groups;
}

// Every item key in the table is distinct, so the first match found is the only one.
Dispatch LeftMenuDispatch(std::wstring_view key) {
    for (const auto& g : LeftMenuGroups())
        for (const auto& i : g.items)
            if (i.key == key) return i.dispatch;
    return {};
}

const std::vector<TopMenuPopup>& TopMenuPopups() {
    // Each item lists an icon index, a caption, a key and a separator flag. Separators have an
    // empty key, so TopMenuDispatch gives None for them. Keys such as "BillsMs" appear in several
    // pop-ups and dispatch alike, because only the key is looked up.
    static const std::vector<TopMenuPopup> popups = {
        {L"MenuMore",
         {{0, L"订单管理", L"BillsMs"}, {0, L"库存管理", L"WareHouseMs"}, {0, L"耗材管理", L"StuffMs"},
          {0, L"客户管理", L"CustomMs"}}},
        {L"MenuSys", {{9, L"关于...", L"About"}, {7, L"窗口帮助", L"Help"}, {0, L"", L"", true}, {8, L"退出", L"Close"}}},
        {L"RUN",
         {{1, L"新订单", L"NewBills"}, {4, L"新库存", L"NewWareHouse"}, {3, L"新耗材", L"NewCost"},
          {2, L"新客户", L"NewCustom"}}},
        {L"BILLS", {{1, L"新增订单", L"NewBills"}, {0, L"订单管理", L"BillsMs"}}},
        {L"STUFF",
         {{4, L"新增库存耗材", L"NewWareHouse"}, {0, L"库存管理", L"WareHouseMs"}, {0, L"", L"", true},
          {3, L"新增耗材记录", L"NewCost"}, {0, L"耗材管理", L"CostMs"}}},
        {L"CUSTOM", {{2, L"新增客户", L"NewCustom"}, {0, L"客户管理", L"CustomMs"}}},
        {L"HELP",
         {{9, L"关于...", L"About"}, {7, L"帮助主题", L"Help"}, {0, L"使用协议", L"Reg"}, {0, L"", L"", true},
          {8, L"退出", L"Close"}}},
        {L"SET", {{5, L"帐号管理", L"User"}, {0, L"字典预设", L"Book"}, {0, L"综合设置", L"Setting"}}},
    };
    return popups;
}

// Each bar entry names the pop-up key it opens; "MenuMore" and "MenuSys" have no bar entry.
const std::vector<BarEntry>& MenuBarEntries() {
    static const std::vector<BarEntry> bar = {
        {L"操作", L"RUN"}, {L"订单管理", L"BILLS"}, {L"耗材管理", L"STUFF"},
        {L"客户管理", L"CUSTOM"}, {L"设置", L"SET"}, {L"帮助", L"HELP"},
    };
    return bar;
}

Dispatch TopMenuDispatch(std::wstring_view key) {
    using C = Command;
    // Keys are raw wide-string pointers; the comparison with key builds a wstring_view from each
    // pointer.
    struct Row {
        const wchar_t* key;
        Dispatch dispatch;
    };
    // StuffMs ("耗材管理" of the more-menu) brings the movement list forward
    // like CostMs; Book ("字典预设") leads to the settings that keep the dictionaries.
    static const Row rows[] = {
        {L"NewBills", Open(L"BillFrm")},         {L"BillsMs", Open(L"BillMsFrm")},
        {L"NewWareHouse", Open(L"WareHouseFrm")}, {L"WareHouseMs", Open(L"WareHouseMsFrm")},
        {L"NewCost", Open(L"CostFrm")},           {L"CostMs", Open(L"CostMsFrm")},
        {L"StuffMs", Open(L"CostMsFrm")},         {L"NewCustom", Open(L"CustomFrm")},
        {L"CustomMs", Open(L"CustomMsFrm")},      {L"User", Open(L"UserMsFrm")},
        {L"Setting", Open(L"Setting")},           {L"Book", Open(L"Setting")},
        {L"About", {C::About}},                   {L"Help", {C::Help}},
        {L"Reg", {C::Notice}},                    {L"Close", {C::Exit}},
    };
    // Every row here was built with Open, so a menu-bar command never asks for a reload.
    for (const Row& r : rows)
        if (key == r.key) return r.dispatch;
    return {};
}

// Button 1 carries five entries, item 0 to 4, and any other item gives None; buttons 3 to 5 ignore
// item, and button 2 or any unknown index gives None.
Dispatch TitleButtonDispatch(int index, int item) {
    using C = Command;
    switch (index) {
        case 1: {
            static const Dispatch items[] = {Open(L"BillFrm"), Open(L"WareHouseFrm"), Open(L"CostFrm"),
                                             Open(L"CustomFrm"), {C::ExportFolder}};
            if (item >= 0 && item < 5) return items[item];
            return {};
        }
        case 3: return {C::SysMenu, false};
        case 4: return {C::MoreMenu, false};
        case 5: return {C::Relogin, false};
        default: return {};
    }
}

// Blanks are cut before the administrator check, so a name typed with spaces at either end still
// counts.
bool IsAdministratorLogin(std::wstring_view typedName) { return IsAdministrator(TrimBlanks(typedName)); }

}  // namespace tavrin::app
