#pragma once
// The list-view control (TavrinListView of TavrinListCtl.ocx) as the shared dialogs host
// it: created from the program folder's library, bound late by the dispatch identifiers
// of its type library, its events handed on as plain C++ callbacks.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/olehost/FormControl.h"

namespace tavrin::dialogs {

// Styles of ChangeStyle.
enum ListStyle : int16_t { ListIcons = 0, ListList = 1, ListDetails = 2 };

class HostedListView : public olehost::FormControl {
public:
    // Creates the control from <appPath>TavrinListCtl.ocx; false when it cannot be had.
    bool Create(const std::wstring& appPath, bool toolBar);

    void SetHeader(const std::wstring& title, bool visible);
    void SetTipVisible(bool visible);
    void SetBarBackHotHeigt(int16_t h);
    void SetTitle(const std::wstring& caption, int16_t width);
    void SetCellSize(int16_t cellW, int16_t cellH, int16_t icoW, int16_t icoH);
    void ChangeStyle(int16_t style);
    void TypeToolBar(bool on);
    void SetToolBar(int16_t index, bool value);
    // Appends a bitmap file to the item images (the next number); a file that cannot be
    // read appends an empty picture, so the numbers after it stay as designed.
    void SetBitIco(const std::wstring& bmpFile);
    // Appends an item; its position, or -1 when the control refused it.
    long AddItem(const std::wstring& text, const std::wstring& pic0, const std::wstring& pic1);
    // The item's text (field 1), "-1" for a position that names no item.
    std::wstring GetItemData(long id);
    long GetItemCount();
    // The position of the item the list shows selected (the last one selected when
    // several are), -1 when none is or all are.
    long SelectedItem();
    void DeleteAll();
    void Start();
    void Display();

    std::function<void(long id)> Click;
    std::function<void(long id)> DblClick;
    // After the list has handled a key (an arrow moves the selection first).
    std::function<void(int16_t keyCode, int16_t shift)> KeyDown;
    std::function<void(int16_t button, int16_t shift, float x, float y, long id)> MouseDown;
    std::function<void(int16_t index, float x, float y)> ToolBarUp;

private:
    void OnEvent(DISPID id, DISPPARAMS* args);
};

}  // namespace tavrin::dialogs
