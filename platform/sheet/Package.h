#pragma once
// A workbook (.xlsx) held in memory: its first worksheet opened for writing
// cell values, everything else kept as it was read. Portable: no file system,
// no Win32; Workbook.h puts files around it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/SheetXml.h"
#include "platform/sheet/Status.h"
#include "platform/sheet/Zip.h"

namespace sheet {

class Package {
public:
    // Reads a workbook; fails on anything that is not a readable .xlsx with at
    // least one worksheet.
    Status Load(std::string_view bytes);

    // Values of the first worksheet by A1 address. Text is UTF-8 and always
    // stays text (an inline string): "=1+1" is stored as those four characters.
    Status SetText(std::string_view address, std::string_view utf8);
    Status SetNumber(std::string_view address, double value);
    Status SetText(CellRef ref, std::string_view utf8);
    Status SetNumber(CellRef ref, double value);
    // The cell as stored, shared strings resolved.
    Status Read(std::string_view address, CellValue& out) const;
    CellValue Read(CellRef ref) const;

    // The whole workbook with the edits applied.
    Status Save(std::string& bytes);

    bool modified() const { return sheet_.modified(); }
    const std::string& firstSheetPath() const { return sheetPath_; }
    const std::string& firstSheetName() const { return sheetName_; }
    const zip::Archive& archive() const { return zip_; }

private:
    Status LoadSharedStrings() const;
    Status DropCalcChain();
    Status RequestFullCalculation();

    zip::Archive zip_;
    std::string workbookPath_;
    std::string workbookRelsPath_;
    std::string sheetPath_;
    std::string sheetName_;
    std::string sharedStringsPath_;
    SheetDocument sheet_;
    mutable bool sharedLoaded_ = false;
    mutable std::vector<std::string> shared_;
};

// Package part helpers, exposed for tests.
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelsPathOf(std::string_view part);
// A relationship target resolved against the part that holds it; "" when it
// leaves the package.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target);

}  // namespace sheet
