/*
 * Test helpers that read database rows back as text for comparison and drive the bill editor by
 * sending synthetic mouse and keyboard messages to its controls.
 */
#include "orders/tests/OrderTesting.h"

#include <gtest/gtest.h>

#include "common/win/Win32.h"

namespace tavrin::orders::testing {

std::wstring CustomerTotals(const wintest::DbCopy& db, long long id) {
    return db.Text(L"select n_billcount || '/' || n_nobillcount || '/' || f_sumprice || '/' || f_nosumprice from tcustom "
                   L"where id1=?",
                   {id});
}

std::wstring TableRows(const wintest::DbCopy& db, const std::wstring& table, long long id) {
    // Builds one quote(column) expression per column of the table, joined with '|', so each row
    // becomes a single string.
    const std::wstring row =
        db.Text(L"select group_concat('quote(' || name || ')', ' || ''|'' || ') from pragma_table_info(?)", {table});
    // Rows are joined with ';' in id1 order; an id of 0 selects every row.
    return db.Text(L"select group_concat(r, ';') from (select " + row + L" as r from " + table +
                   (id ? L" where id1=" + std::to_wstring(id) : std::wstring()) + L" order by id1)");
}

void ClickTab(BillFrm& editor, int index) {
    HWND strip = editor.TavrinFrmTab1.Window();
    RECT rc;
    GetClientRect(strip, &rc);
    // Aims at the middle of the index-th 60-pixel slot in a 300-pixel span centred in the strip,
    // e.g. width 500, index 1 gives 100+60+30=190.
    const int x = (rc.right - 300) / 2 + 60 * index + 30, y = 10;
    SendMessageW(strip, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    wintest::Pump();
}

void NameAndCustomer(BillFrm& editor, const std::wstring& corp) {
    wintest::Type(*editor.txtName, L"名片");
    wintest::Type(*editor.txtCorpName, corp);
}

void TypeCell(controls::TavrinListA& grid, long row, long column, const std::wstring& text) {
    wintest::ClickCell(grid, row, column);
    HWND edit = GetFocus();
    // Selecting everything first makes the typed characters replace the cell's old text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t ch : text) SendMessageW(edit, WM_CHAR, ch, 1);
}

void ChooseMenuItem(BillFrm& editor, const wchar_t* key, size_t index) {
    controls::TavrinMenuPopup* popup = editor.TavrinMenu1->Menus().Item(key);
    // On failure ASSERT_TRUE returns from this function before any item is clicked.
    ASSERT_TRUE(popup && popup->IsOpen()) << win::ToUtf8(key);
    RECT r = popup->ItemRect(index);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(popup->Hwnd(), WM_MOUSEMOVE, 0, at);
    SendMessageW(popup->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(popup->Hwnd(), WM_LBUTTONUP, 0, at);
}

// The cell click must open the popup that ChooseMenuItem asserts is open.
void ChoosePaper(BillFrm& editor, controls::TavrinListA& grid, long row, long column, const wchar_t* menu, size_t item) {
    wintest::ClickCell(grid, row, column);
    ChooseMenuItem(editor, menu, item);
}

}  // namespace tavrin::orders::testing
