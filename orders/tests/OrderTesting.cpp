#include "orders/tests/OrderTesting.h"

#include <objidl.h>
#include <propidl.h>
#include <gdiplus.h>

#include "platform/controls/Drawing.h"

namespace tavrin::orders::testing {

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column) {
    std::vector<std::wstring> cells;
    for (long r = 0; r < grid.RowCount(); ++r) cells.push_back(grid.CellText(r, column));
    return cells;
}

std::wstring CustomerTotals(const pages::testing::DbCopy& db, long long id) {
    return db.Text(L"select n_billcount || '/' || n_nobillcount || '/' || f_sumprice || '/' || f_nosumprice from tcustom "
                   L"where id1=?",
                   {id});
}

bool SaveScreen(HWND window, const std::wstring& fileName) {
    SetWindowPos(window, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    for (int i = 0; i < 10; ++i) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    }
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    controls::Surface shot(w, h);
    BitBlt(shot.dc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);

    std::wstring out = L"Z:";
    for (const char* c = TAVRIN_SOURCE_DIR; *c; ++c) out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    CreateDirectoryW((out + L"\\docs").c_str(), nullptr);
    CreateDirectoryW((out + L"\\docs\\screens").c_str(), nullptr);
    controls::EnsureGdiplus();
    Gdiplus::Bitmap image(shot.bitmap(), nullptr);
    const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    return image.Save((out + L"\\docs\\screens\\" + fileName).c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace tavrin::orders::testing
