#pragma once
// The list export: the selected rows of a list page's grid into a copy of the
// page's spreadsheet template under the program folder's Export\ folder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/core/GridModel.h"

namespace sheet {
class Worksheet;
}

namespace tavrin::pages {

struct ExportLayout {
    std::wstring templateFile;     // in Temple\ of the program folder ("CustomMs.xlsx")
    std::wstring fileName;         // after the date in the file name ("客户汇总表.xlsx")
    std::wstring title;            // A1
    int lastCell = 0;              // grid cells 1 to lastCell go to columns B onwards
    std::wstring statusPrefix;     // status text before the file's path
    std::wstring footerSuffix;     // after the date and time in A2 (the order page's unit note)
    std::vector<int> numberCells;  // grid cells written as numbers when they hold one
};

// The stored number behind grid cell `cell` of grid row `row`, when the page
// has it and the cell shows it; nothing sends the export to the cell's text.
using StoredNumber = std::function<std::optional<double>(long row, int cell)>;

struct ExportOutcome {
    bool ok = false;
    std::wstring path;   // the file written (or that would have been)
    std::wstring error;  // why nothing usable was written
};

// Copies the template `templateFile` (in Temple\ of the program folder) to
// Export\<today>`fileName`, lets `fill` write into its first sheet (false: a
// cell could not be written) and saves. A missing template, an unwritable
// folder or a failed write gives ok false and leaves no half-written file.
ExportOutcome FillTemplateCopy(const std::wstring& templateFile, const std::wstring& fileName,
                               const std::wstring& appPath, const std::function<bool(sheet::Worksheet&)>& fill);

// Writes every selected row i of `rows` into sheet row i + 4 (A: i + 1, then the
// cells), title into A1, footer and the current date and time into A2, and saves.
// A number cell is written as a number: the stored one (exact to the last
// digit, which the grid's text is not) or else the one its text shows in any
// of the grid's forms; a cell that holds no number, and every other cell, is
// written as text. A missing template, an unwritable folder or a failed save
// gives ok false and leaves no half-written file.
ExportOutcome ExportSelectedRows(const ExportLayout& layout, const std::wstring& appPath,
                                 const controls::GridModel& rows, const StoredNumber& stored = {});

}  // namespace tavrin::pages
