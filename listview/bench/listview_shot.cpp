// Shows the control in details style with Chinese items, a few of them selected, in a
// window on screen, and writes the window's pixels to a 24-bit BMP (docs/screens).
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/com/Dispatch.h"
#include "common/win/Win32.h"
#include "platform/olehost/OleHost.h"

using namespace tavrin;
using namespace tavrin::olehost;
using com::Variant;

namespace {

// Pumps messages for about ms milliseconds and sleeps 10 ms between passes, so the control's
// queued paints are handled before the capture.
void Pump(int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (GetTickCount() < end) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    }
}

// Copies the screen area under the window's rectangle, so the window must be visible and on top
// for the file to show it; the pixels go into a 24-bit DIB section and are written out after both
// BMP headers.
bool SaveBmp(const wchar_t* path, HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    const int cw = r.right - r.left, ch = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cw;
    bi.bmiHeader.biHeight = ch;  // bottom-up, as a BMP file stores it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, cw, ch, screen, r.left, r.top, SRCCOPY);
    // GDI may batch the BitBlt; flushing first ensures that bits holds the copied pixels before
    // they are written.
    GdiFlush();
    // Each BMP row is padded to a multiple of 4 bytes: a width of 545 needs 1635 bytes, which
    // round up to 1636.
    const DWORD row = ((cw * 3 + 3) & ~3), size = row * ch;
    // 0x4D42 is the BMP file signature; the pixels start right after the two headers, because a
    // 24-bit image carries no palette.
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    FILE* f = _wfopen(path, L"wb");
    // The result reflects only whether the file could be opened.
    bool ok = f != nullptr;
    if (f) {
        fwrite(&fh, sizeof fh, 1, f);
        fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
        fwrite(bits, size, 1, f);
        fclose(f);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: listview_shot OCX OUT.bmp\n");
        return 2;
    }
    OleInitialize(nullptr);
    tavrin::win::RegisterWindowClass({L"LvShotForm", DefWindowProcW, 0, nullptr, GetSysColorBrush(COLOR_BTNFACE)});
    HWND form = CreateWindowW(L"LvShotForm", L"TavrinListView", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40, 560,
                              330, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    auto host = std::make_unique<OleHost>(form);
    HostedItem* item = host->CreateControl(L"FileView", argv[1], {8 * 15, 8 * 15, 544 * 15, 314 * 15},
                                           {{L"m_ynTypeToolBar", Variant(true)}, {L"lHwnd", Variant(0L)}});
    if (!item) return 1;
    IDispatch* lv = item->Control();
    // Each call packs its arguments as bitwise VARIANT copies of args, which stays alive for the
    // Invoke, and returns the result as a Variant.
    auto call = [&](DISPID id, std::vector<Variant> args) {
        std::vector<VARIANT> raw;
        for (auto& a : args) raw.push_back(*a.get());
        Variant r;
        com::Invoke(lv, id, DISPATCH_METHOD, raw.data(), static_cast<UINT>(raw.size()), r.put());
        return r;
    };
    call(0x60030056, {Variant(L"材料库存一览"), Variant(true)});  // SetHeader
    // All five toolbar buttons, 0 to 4, are enabled.
    for (short i = 0; i < 5; ++i) call(0x60030057, {Variant(i), Variant(true)});  // SetToolBar
    const std::pair<const wchar_t*, short> cols[] = {{L"材料名称", 150}, {L"规格", 110}, {L"库存", 70}, {L"单价", 80}, {L"更新时间", 150}};
    for (auto& c : cols) call(0x6003005D, {Variant(c.first), Variant(c.second)});  // SetTitle
    const wchar_t* rows[] = {
        L"铜版纸,787×1092 157g,1200,0.85,2010-3-17 8:5:9",  L"胶版纸,889×1194 80g,3400,0.42,2010-3-16 14:20:3",
        L"白卡纸,787×1092 250g,860,1.30,2010-3-15 9:41:27",  L"牛皮纸,1000×1400 120g,520,0.96,2010-3-12 16:2:45",
        L"哑粉纸,889×1194 128g,2100,0.78,2010-3-11 10:30:0", L"新闻纸,787×1092 49g,6000,0.21,2010-3-9 11:15:8",
        L"特种纸,700×1000 200g,150,3.60,2010-3-8 15:48:19",  L"不干胶,A4 背胶,900,0.55,2010-3-5 9:0:0",
        L"无碳复写纸,241×279 三联,1800,0.33,2010-3-3 13:22:51", L"灰板纸,787×1092 1.5mm,300,2.10,2010-3-1 8:30:0",
        L"书写纸,787×1092 70g,2500,0.38,2010-2-26 10:10:10", L"道林纸,889×1194 100g,1300,0.61,2010-2-25 17:5:33",
        L"珠光纸,787×1092 120g,240,1.85,2010-2-24 9:45:2",
    };
    // Each row is one comma-separated text whose fields fill the five columns, followed by two
    // picture numbers.
    for (auto r : rows) call(0x60030050, {Variant(r), Variant(1), Variant(2)});  // AddItem
    call(0x6003005E, {Variant(static_cast<short>(2))});  // ChangeStyle: details
    call(0x6003006A, {});                                 // Start
    call(0x60030055, {});                                 // Display
    // Select three rows the way a user does: a click, then Ctrl+clicks.
    HWND w = item->Window();
    SetFocus(w);
    // Each click is a move, a press and a release, all sent synchronously at x = 120; ctrl adds
    // MK_CONTROL to the press and the release.
    auto click = [&](int y, bool ctrl) {
        const WPARAM k = MK_LBUTTON | (ctrl ? MK_CONTROL : 0);
        SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(120, y));
        SendMessageW(w, WM_LBUTTONDOWN, k, MAKELPARAM(120, y));
        SendMessageW(w, WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, MAKELPARAM(120, y));
    };
    // y adds the title of 22, the details header of 20, the row index times the row height of 20,
    // and 8 into the row: index 1 gives 70, which the details hit-test maps to the second item, so
    // the three clicks pick the 2nd, 3rd and 5th items.
    click(22 + 20 + 20 * 1 + 8, false);
    click(22 + 20 + 20 * 2 + 8, true);
    click(22 + 20 + 20 * 4 + 8, true);
    // x works out to 544 - 120 + 96 + 6 = 526, and y = 10 lies in the toolbar's 5 to 19 band,
    // where each button is 24 pixels wide.
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(544 - 120 + 24 * 4 + 6, 10));  // hover over "search"
    // Invalidates the form and every child and paints them now; the pump then gives the control
    // time to finish before the capture.
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(400);
    const bool ok = SaveBmp(argv[2], form);
    host->Destroy();
    DestroyWindow(form);
    OleUninitialize();
    return ok ? 0 : 1;
}
