/*
 * Names every dispatch identifier of the list control's default interface and of its event
 * interface, and lists their members as constexpr Member tables. Each row gives a member's name,
 * its identifier, its return type and its parameters. A property takes two rows that share one
 * identifier, one PropPut and one PropGet. Optional parameters carry their default values inside
 * the table, and event rows are built with the same helpers as method rows.
 */
#pragma once
// The public face of TavrinListView: the members of _TavrinListView in vtable order and
// the events of __TavrinListView. The type-library generator writes these tables, and
// the control's dispatcher and dual vtable are made from the same ones.
#include "common/com/MemberTable.h"

namespace tavrin::listview {

// Dispatch identifiers of the default interface (0x6003006B is not used).
enum : DISPID {
    // zSubclass_Proc keeps an identifier of its own, below the main run that begins at kAddItem.
    kZSubclassProc = 0x60030002,
    // Each unnamed enumerator after this one is one more than the one before it, so kGetLastPos is
    // 0x60030051 and kStart ends the run at 0x6003006A; inserting or moving a name inside the run
    // renumbers every later member of it.
    kAddItem = 0x60030050,
    kGetLastPos,
    kGetFirstPos,
    kGetItemData,
    kSetItemData,
    kDisplay,
    kSetHeader,
    kSetToolBar,
    kGetItemCount,
    kGoToPos,
    kGetNextPos,
    kGetPrePos,
    kDeleteAll,
    kSetTitle,
    kChangeStyle,
    kSetCellSize,
    kGetSelectItem,
    kDeleteItem,
    kEditItemA,
    kGetFuncStyle,
    kSearchDo,
    kGetSelectCount,
    kSetBarBackHotHeigt,
    kSetBitIco,
    kDelBitIco,
    kSetTipVisible,
    kStart,
    // These two are given explicit values, so they do not follow on from kStart.
    kLostFocusItem = 0x6003006C,
    kSetHotItem = 0x6003006D,
    // The two properties, lhWnd and ynTypeToolBar, take identifiers from a separate range that
    // starts at 0x68030000.
    kLhWnd = 0x68030000,
    kYnTypeToolBar = 0x68030001,
};

// Dispatch identifiers of the events.
enum : DISPID {
    // Events count up from 1, so kEvToolBarUp ends the list at 9.
    kEvClick = 1,
    kEvKeyDown,
    kEvKeyUp,
    kEvKeyPress,
    kEvMouseMove,
    kEvMouseUp,
    kEvMouseDown,
    kEvDblClick,
    kEvToolBarUp,
};

namespace members {

using namespace tavrin::com;

// An optional argument that the caller leaves out takes the default written in its row: AddItem
// called with Text alone gets Pic0 and Pic1 empty, index -2, nParent -1 and ItemKey empty.
// ynTypeToolBar lists its put row before its get row, while lhWnd lists get before put. The
// bindings of the control follow the same order.
inline constexpr Member kListViewMembers[] = {
    Method(L"zSubclass_Proc", kZSubclassProc, Ty::Void,
           {In(L"bBefore", Ty::Bool), Ref(L"bHandled", Ty::Bool), Ref(L"lReturn", Ty::I4), Ref(L"lng_hWnd", Ty::I4),
            Ref(L"uMsg", Ty::I4), Ref(L"wParam", Ty::I4), Ref(L"lParam", Ty::I4)}),
    Method(L"About", DISPID_ABOUTBOX),
    Method(L"AddItem", kAddItem, Ty::I4,
           {Ref(L"Text", Ty::Bstr), OptText(L"Pic0", L""), OptText(L"Pic1", L""), OptI4(L"index", -2),
            OptI4(L"nParent", -1), OptText(L"ItemKey", L"")}),
    Method(L"GetLastPos", kGetLastPos, Ty::I4),
    Method(L"GetFirstPos", kGetFirstPos, Ty::I4),
    Method(L"GetItemData", kGetItemData, Ty::Bstr, {Ref(L"index", Ty::I4), OptI2(L"nType", 1)}),
    Method(L"SetItemData", kSetItemData, Ty::I2,
           {Ref(L"index", Ty::I4), OptBool(L"Refresh", false), OptText(L"Text", L"-1"), OptText(L"Pic0", L""),
            OptText(L"Pic1", L""), OptI2(L"nSelect", 1)}),
    {L"ynTypeToolBar", kYnTypeToolBar, Kind::PropPut, Ty::Bool},
    {L"ynTypeToolBar", kYnTypeToolBar, Kind::PropGet, Ty::Bool},
    Method(L"Display", kDisplay),
    Method(L"SetHeader", kSetHeader, Ty::Void, {Ref(L"Title", Ty::Bstr), OptBool(L"Visible", true)}),
    Method(L"SetToolBar", kSetToolBar, Ty::Void, {Ref(L"index", Ty::I2), OptBool(L"Value", true)}),
    Method(L"GetItemCount", kGetItemCount, Ty::I4),
    Method(L"GoToPos", kGoToPos, Ty::Void, {Ref(L"index", Ty::I4)}),
    Method(L"GetNextPos", kGetNextPos, Ty::I4, {Ref(L"index", Ty::I4)}),
    Method(L"GetPrePos", kGetPrePos, Ty::I4, {Ref(L"index", Ty::I4)}),
    Method(L"DeleteAll", kDeleteAll),
    Method(L"SetTitle", kSetTitle, Ty::Void, {Ref(L"Caption", Ty::Bstr), Ref(L"Width", Ty::I2)}),
    Method(L"ChangeStyle", kChangeStyle, Ty::Void, {Ref(L"nStyle", Ty::I2)}),
    Method(L"SetCellSize", kSetCellSize, Ty::Void,
           {Ref(L"CellW", Ty::I2), Ref(L"CellH", Ty::I2), Ref(L"IcoW", Ty::I2), Ref(L"IcoH", Ty::I2)}),
    Method(L"GetSelectItem", kGetSelectItem, Ty::Variant),
    Method(L"DeleteItem", kDeleteItem, Ty::Void, {Ref(L"index", Ty::I4)}),
    Method(L"EditItemA", kEditItemA),
    Method(L"GetFuncStyle", kGetFuncStyle, Ty::Bool, {Ref(L"i", Ty::I2)}),
    Method(L"SearchDo", kSearchDo),
    Method(L"GetSelectCount", kGetSelectCount, Ty::I2),
    Method(L"SetBarBackHotHeigt", kSetBarBackHotHeigt, Ty::Void, {Ref(L"H", Ty::I2)}),
    Method(L"SetBitIco", kSetBitIco, Ty::Void, {Ref(L"pic", Ty::Picture)}),
    Method(L"DelBitIco", kDelBitIco),
    Method(L"SetTipVisible", kSetTipVisible, Ty::Void, {Ref(L"Visible", Ty::Bool)}),
    Method(L"Start", kStart),
    {L"lhWnd", kLhWnd, Kind::PropGet, Ty::I4},
    {L"lhWnd", kLhWnd, Kind::PropPut, Ty::I4},
    Method(L"LostFocusItem", kLostFocusItem),
    Method(L"SetHotItem", kSetHotItem, Ty::Void, {Ref(L"index", Ty::I4), OptText(L"ItemKey", L"")}),
};

// Every argument of an event goes by reference.
inline constexpr Member kListViewEvents[] = {
    Method(L"Click", kEvClick, Ty::Void, {Ref(L"Id", Ty::I4)}),
    Method(L"KeyDown", kEvKeyDown, Ty::Void, {Ref(L"KeyCode", Ty::I2), Ref(L"Shift", Ty::I2)}),
    Method(L"KeyUp", kEvKeyUp, Ty::Void, {Ref(L"KeyCode", Ty::I2), Ref(L"Shift", Ty::I2)}),
    Method(L"KeyPress", kEvKeyPress, Ty::Void, {Ref(L"KeyAscii", Ty::I2)}),
    Method(L"MouseMove", kEvMouseMove, Ty::Void,
           {Ref(L"Button", Ty::I2), Ref(L"Shift", Ty::I2), Ref(L"x", Ty::R4), Ref(L"y", Ty::R4)}),
    Method(L"MouseUp", kEvMouseUp, Ty::Void,
           {Ref(L"Button", Ty::I2), Ref(L"Shift", Ty::I2), Ref(L"x", Ty::R4), Ref(L"y", Ty::R4)}),
    Method(L"MouseDown", kEvMouseDown, Ty::Void,
           {Ref(L"Button", Ty::I2), Ref(L"Shift", Ty::I2), Ref(L"x", Ty::R4), Ref(L"y", Ty::R4), Ref(L"Id", Ty::I4)}),
    Method(L"DblClick", kEvDblClick, Ty::Void, {Ref(L"Id", Ty::I4)}),
    Method(L"ToolBarUp", kEvToolBarUp, Ty::Void, {Ref(L"index", Ty::I2), Ref(L"x", Ty::R4), Ref(L"y", Ty::R4)}),
};

}  // namespace members

using members::kListViewEvents;
using members::kListViewMembers;

}  // namespace tavrin::listview
