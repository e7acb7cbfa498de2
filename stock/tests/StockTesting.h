#pragma once
// What the material and movement window tests share: rows put straight into
// the database copy, grid columns read back, a scratch program folder for the
// exports with the written cells checked (and left for LibreOffice to read
// back), and screenshots of a host window.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/Controls.h"
#include "pages/testing/PageTesting.h"

namespace tavrin::stock::testing {

// A material with its figures; the price follows the rule (value / stock, a
// stock of 0 dividing by 1, half up to cents). Returns its id1.
long long AddMaterial(pages::testing::DbCopy& db, const std::wstring& name, const std::wstring& type, long long stock,
                      double value, const std::wstring& memo);
// A movement row as the editor would have saved it (type 1 receipt, 0 issue).
long long AddMovement(pages::testing::DbCopy& db, const std::wstring& billNo, const std::wstring& name, int type,
                      double price, long long count, double amount, const std::wstring& supplier,
                      const std::wstring& man, const std::wstring& date);

std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column);
// Cells 1 to the last of a row.
std::vector<std::wstring> RowText(const controls::TavrinListA& grid, long row);

// A scratch program folder holding only the one template, installed as
// AppPath for the test's life (the build's program folder is put back).
class ExportFolder {
public:
    explicit ExportFolder(std::wstring_view templateFile);
    ~ExportFolder();
    bool ok() const { return ok_; }
    std::wstring ExportPath(std::wstring_view fileName) const;

private:
    std::wstring folder_, template_;
    std::vector<std::wstring> written_;
    bool ok_ = false;
};

struct SheetCell {
    const wchar_t* address;
    std::wstring text;
    bool number;  // written as a number (else as text or empty)
};
// Reads the workbook back and checks every cell; copies it with the expected
// cells beside it to the test output folder as <name>.xlsx and <name>.expect,
// for the check by LibreOffice that runs after the test.
void CheckExport(const std::wstring& path, const std::vector<SheetCell>& cells, const std::wstring& name);
template <size_t N>
void CheckExport(const std::wstring& path, const SheetCell (&cells)[N], const std::wstring& name) {
    CheckExport(path, std::vector<SheetCell>(cells, cells + N), name);
}

// The host window as it is on screen, saved as docs/screens/<file>.
void SaveScreenshot(controls::Form& window, const std::wstring& file);

}  // namespace tavrin::stock::testing
