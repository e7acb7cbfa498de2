/*
 * Helpers for the window tests of the list pages. Column and RowText read a grid's cells back as
 * text. ExportFolder makes a fresh folder under the temp path with a Temple subfolder holding a
 * copy of one template, and points Module().AppPath at that folder until its destructor restores
 * the old path and deletes the folder. CheckExport opens a written workbook and checks the footer
 * prefix and each expected cell's text and kind. It then copies the workbook, with a listing of
 * the expected cells, into OutDir().
 */
#include "pages/testing/PageChecks.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/win/Win32.h"
#include "core/ModuleState.h"
#include "core/testing/WindowTesting.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace tavrin::pages::testing {

std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column) {
    std::vector<std::wstring> cells;
    for (long r = 0; r < grid.RowCount(); ++r) cells.push_back(grid.CellText(r, column));
    return cells;
}

std::vector<std::wstring> RowText(const controls::TavrinListA& grid, long row) {
    std::vector<std::wstring> cells;
    // Starts at column 1, so element 0 of the result is grid column 1 and element 3 is grid column
    // 4.
    for (size_t c = 1; c < grid.Model().ColumnCount(); ++c) cells.push_back(grid.CellText(row, static_cast<long>(c)));
    return cells;
}

ExportFolder::ExportFolder(std::wstring_view templateFile)
    : template_(templateFile), previous_(core::Module().AppPath) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    folder_ = std::wstring(tmp) + L"tavrin-export-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++n) + L"\\";
    std::error_code ec;
    std::filesystem::create_directories(folder_ + L"Temple", ec);
    // ok_ is false if the directories could not be made or the template copy failed. AppPath is
    // switched in every case, so the destructor always has a previous path to restore.
    ok_ = !ec && CopyFileW(sheet::TemplatePath(DistDir(), template_).c_str(), TemplatePath().c_str(), FALSE);
    core::Module().AppPath = folder_;
}

ExportFolder::~ExportFolder() {
    core::Module().AppPath = previous_;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::wstring ExportFolder::TemplatePath() const { return sheet::TemplatePath(folder_, template_); }

std::wstring ExportFolder::ExportPath(std::wstring_view fileName) const {
    return sheet::ExportFilePath(folder_, fileName);
}

void CheckExport(const std::wstring& path, const std::vector<SheetCell>& cells, const std::wstring& name,
                 const wchar_t* footerCell) {
    std::wstring error;
    auto book = sheet::Workbook::Open(path, &error);
    ASSERT_TRUE(book) << win::ToUtf8(error);
    sheet::Worksheet* ws = book->FirstSheet();
    // rfind with position 0 equals 0 only when the footer cell's text begins with kExportFooter.
    // Text after that prefix is not checked.
    EXPECT_EQ(ws->Text(footerCell).rfind(std::wstring(sheet::kExportFooter), 0), 0u);
    std::wstring expect;
    for (const SheetCell& c : cells) {
        SCOPED_TRACE(win::ToUtf8(c.address));
        EXPECT_EQ(ws->Text(c.address), c.text);
        // An expected empty cell has only its text compared; its kind is left unchecked.
        if (!c.text.empty()) {
            EXPECT_EQ(ws->Cell(c.address).kind, c.number ? sheet::CellKind::Number : sheet::CellKind::Text);
        }
        // The .expect file gets one "address<TAB>text" line per expected cell, in the order the
        // cells were given.
        expect += std::wstring(c.address) + L"\t" + c.text + L"\n";
    }
    book->Close();
    ASSERT_TRUE(CopyFileW(path.c_str(), (OutDir() + name + L".xlsx").c_str(), FALSE));
    ASSERT_TRUE(sheet::WriteFileAtomically(OutDir() + name + L".expect", win::ToUtf8(expect)));
}

}  // namespace tavrin::pages::testing
