#pragma once
// What the window tests of the registers share: a list page embedded in a
// host over a copy of the database, a grid read back by column or row, and a
// scratch program folder for a list export with the written cells checked
// (and left in the test output for LibreOffice to read back).
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/win/Win32.h"
#include "core/ModuleState.h"
#include "core/testing/WindowTesting.h"
#include "platform/controls/Controls.h"

namespace tavrin::pages::testing {

// The page checks build on the window-test helpers every layer above core shares.
using namespace wintest;

// The cells of one grid column, top to bottom.
std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column);
// Cells 1 to the last of one row.
std::vector<std::wstring> RowText(const controls::TavrinListA& grid, long row);

// A scratch program folder holding only one template in Temple\, installed as
// AppPath while it lives (the program folder before it is put back after).
class ExportFolder {
public:
    explicit ExportFolder(std::wstring_view templateFile);
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;
    bool ok() const { return ok_; }
    std::wstring TemplatePath() const;
    // Where the page's export of that name goes today.
    std::wstring ExportPath(std::wstring_view fileName) const;

private:
    std::wstring folder_, template_, previous_;
    bool ok_ = false;
};

struct SheetCell {
    const wchar_t* address;
    std::wstring text;
    bool number = false;  // written as a number, else as text (empty cells: neither)
};
// Reads the workbook back: the footer (A2 of the list exports, A46 of the work
// ticket), then every cell's text and kind. Copies it, with the expected cells
// beside it, to the test output folder as <name>.xlsx and <name>.expect for the
// check by LibreOffice after the test.
void CheckExport(const std::wstring& path, const std::vector<SheetCell>& cells, const std::wstring& name,
                 const wchar_t* footerCell = L"A2");

// A list page embedded in a stand-in for the main window's page area, over a
// copy of the shipped database. A test's SetUp adds its rows, then Embed().
template <class Page>
class ListPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << win::ToUtf8(db.error());
        StatusLog().clear();
    }
    void Embed() { host.Embed(page()); }
    void TearDown() override {
        page().Unload();
        host.Unload();
        core::Module().AppPath = DistDir();
    }
    static Page& page() { return controls::Instance<Page>(); }
    controls::TavrinListA& grid() { return *page().TavrinListA1; }
    controls::TavrinButton& button(const wchar_t* name) { return *page().Button(name); }
    std::wstring Db(const std::wstring& sql, db::Values values = {}) { return db.Text(sql, values); }

    // Each text typed into the page's search box and searched with `button`:
    // the grid then lists exactly `names` in its first column, and the status
    // says how many.
    struct NameSearch {
        const wchar_t* typed;
        std::vector<std::wstring> names;
    };
    void ExpectNameSearches(const std::vector<NameSearch>& cases, const wchar_t* searchButton = L"TavrinButton3") {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "search #" << i);
            StatusLog().clear();
            Type(*page().AskTxt, cases[i].typed);
            Press(button(searchButton));
            EXPECT_EQ(Column(grid(), 1), cases[i].names);
            EXPECT_EQ(StatusLog(), std::vector<std::wstring>{L"查询结果:" + std::to_wstring(cases[i].names.size())});
        }
    }

    DbCopy db;
    PageHost host;
};

}  // namespace tavrin::pages::testing
