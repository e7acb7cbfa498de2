#pragma once
// Checks the window tests of the registers share: a grid read back by column
// or row, a scratch program folder for a list export with the written cells
// checked (and left in the test output for LibreOffice to read back), and
// pictures of a window taken from the screen for docs/screens.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Drawing.h"

namespace tavrin::pages::testing {

// The cells of one grid column, top to bottom.
std::vector<std::wstring> Column(const controls::TavrinListA& grid, long column);
// Cells 1 to the last of one row.
std::vector<std::wstring> RowText(const controls::TavrinListA& grid, long row);

// A scratch program folder holding only one template in Temple\, installed as
// AppPath while it lives (the build's program folder is put back after).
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
    std::wstring folder_, template_;
    bool ok_ = false;
};

struct SheetCell {
    const wchar_t* address;
    std::wstring text;
    bool number = false;  // written as a number, else as text (empty cells: neither)
};
// Reads the workbook back: the footer of A2, then every cell's text and kind.
// Copies it, with the expected cells beside it, to the test output folder as
// <name>.xlsx and <name>.expect for the check by LibreOffice after the test.
void CheckExport(const std::wstring& path, const std::vector<SheetCell>& cells, const std::wstring& name);

// The window as it is on screen, after it has painted.
std::unique_ptr<controls::Surface> CaptureWindow(HWND window);
// Saves a picture as docs/screens/<file> of the source tree.
bool SaveScreen(const controls::Surface& shot, const std::wstring& file);
bool SaveScreenshot(HWND window, const std::wstring& file);

}  // namespace tavrin::pages::testing
