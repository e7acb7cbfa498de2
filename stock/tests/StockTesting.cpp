#include "stock/tests/StockTesting.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <propidl.h>
#include <gdiplus.h>

#include <cmath>

#include "platform/controls/Drawing.h"
#include "core/ModuleState.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/ExportName.h"

namespace tavrin::stock::testing {

using pages::testing::DbCopy;
using pages::testing::DistDir;
using pages::testing::OutDir;
using pages::testing::Pump;

long long AddMaterial(DbCopy& db, const std::wstring& name, const std::wstring& type, long long stock, double value,
                      const std::wstring& memo) {
    const double price = std::floor(value / (stock == 0 ? 1.0 : static_cast<double>(stock)) * 100 + 0.5) / 100;
    db::Execute(db.conn(),
                L"insert into tstuff (s_name, s_type, f_price, n_stock, f_sumprice, s_memo, s_adder, s_addtime) "
                L"values (?, ?, ?, ?, ?, ?, 'admin', '2024-05-01 08:00:00')",
                {name, type, price, stock, value, memo});
    return db::LastInsertId(db.conn());
}

long long AddMovement(DbCopy& db, const std::wstring& billNo, const std::wstring& name, int type, double price,
                      long long count, double amount, const std::wstring& supplier, const std::wstring& man,
                      const std::wstring& date) {
    db::Execute(db.conn(),
                L"insert into tcost (s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_supplier, s_man, "
                L"s_date, s_memo, s_adder, s_addtime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '', 'admin', ?)",
                {billNo, name, static_cast<long>(type), price, count, amount, supplier, man, date,
                 date + L" 09:00:00"});
    return db::LastInsertId(db.conn());
}

std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column) {
    std::vector<std::wstring> cells;
    for (long r = 0; r < grid.RowCount(); ++r) cells.push_back(grid.CellText(r, column));
    return cells;
}

std::vector<std::wstring> RowText(const controls::TavrinListA& grid, long row) {
    std::vector<std::wstring> cells;
    for (size_t c = 1; c < grid.Model().ColumnCount(); ++c) cells.push_back(grid.CellText(row, static_cast<long>(c)));
    return cells;
}

ExportFolder::ExportFolder(std::wstring_view templateFile) : template_(templateFile) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    folder_ = std::wstring(tmp) + L"tavrin-stock-export-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++n) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    CreateDirectoryW((folder_ + L"Temple").c_str(), nullptr);
    ok_ = CopyFileW(sheet::TemplatePath(DistDir(), template_).c_str(), sheet::TemplatePath(folder_, template_).c_str(),
                    FALSE) != FALSE;
    core::Module().AppPath = folder_;
}

ExportFolder::~ExportFolder() {
    core::Module().AppPath = DistDir();
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((folder_ + L"Export\\*").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            DeleteFileW((folder_ + L"Export\\" + f.cFileName).c_str());
        } while (FindNextFileW(h, &f));
        FindClose(h);
    }
    DeleteFileW(sheet::TemplatePath(folder_, template_).c_str());
    RemoveDirectoryW((folder_ + L"Export").c_str());
    RemoveDirectoryW((folder_ + L"Temple").c_str());
    RemoveDirectoryW(folder_.c_str());
}

std::wstring ExportFolder::ExportPath(std::wstring_view fileName) const {
    return sheet::ExportFilePath(folder_, fileName);
}

void CheckExport(const std::wstring& path, const std::vector<SheetCell>& cells, const std::wstring& name) {
    std::wstring error;
    auto book = sheet::Workbook::Open(path, &error);
    ASSERT_TRUE(book) << std::string(error.begin(), error.end());
    sheet::Worksheet* ws = book->FirstSheet();
    EXPECT_EQ(ws->Text(L"A2").rfind(std::wstring(sheet::kExportFooter), 0), 0u);
    std::wstring expect;
    for (const SheetCell& c : cells) {
        SCOPED_TRACE(std::string(c.address, c.address + wcslen(c.address)));
        EXPECT_EQ(ws->Text(c.address), c.text);
        if (!c.text.empty())
            EXPECT_EQ(ws->Cell(c.address).kind, c.number ? sheet::CellKind::Number : sheet::CellKind::Text);
        expect += std::wstring(c.address) + L"\t" + c.text + L"\n";
    }
    book->Close();
    const std::wstring out = OutDir() + name + L".xlsx";
    ASSERT_TRUE(CopyFileW(path.c_str(), out.c_str(), FALSE));
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, expect.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, expect.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.pop_back();
    ASSERT_TRUE(sheet::WriteFileAtomically(OutDir() + name + L".expect", utf8));
}

void SaveScreenshot(controls::Form& window, const std::wstring& file) {
    for (int i = 0; i < 10; ++i) {
        RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        Sleep(10);
    }
    RECT r;
    GetWindowRect(window.Hwnd(), &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    controls::Surface shot(w, h);
    BitBlt(shot.dc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    controls::EnsureGdiplus();
    std::wstring out = L"Z:";
    for (const char* ch = TAVRIN_SOURCE_DIR; *ch; ++ch) out += *ch == '/' ? L'\\' : static_cast<wchar_t>(*ch);
    CreateDirectoryW((out + L"\\docs").c_str(), nullptr);
    CreateDirectoryW((out + L"\\docs\\screens").c_str(), nullptr);
    Gdiplus::Bitmap image(shot.bitmap(), nullptr);
    CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(image.Save((out + L"\\docs\\screens\\" + file).c_str(), &png, nullptr), Gdiplus::Ok);
}

}  // namespace tavrin::stock::testing
