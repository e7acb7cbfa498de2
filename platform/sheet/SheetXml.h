#pragma once
// One worksheet part (xl/worksheets/sheetN.xml) opened for writing cell values.
// Only the sheetData rows that receive values are rewritten; every other byte
// of the part (column widths, merged cells, page setup, untouched rows) is
// copied as it was read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/Status.h"
#include "platform/sheet/Xml.h"

namespace sheet {

enum class CellKind { Empty, Number, Text, Boolean, Error };

// What a cell holds, as the sheet stores it.
struct CellValue {
    CellKind kind = CellKind::Empty;
    std::string text;    // UTF-8, for Text and Error; "TRUE"/"FALSE" for Boolean
    double number = 0;   // for Number and Boolean
    bool exists = false;  // the cell element is present (it may still be empty)
    bool hasFormula = false;
    std::optional<uint32_t> style;  // the cell's style index, when it has one
};

// Text as it goes into a cell's <t> element: XML-escaped, characters that XML
// cannot carry (and literal "_xHHHH_" sequences, which spreadsheet programs
// would decode) written in the _xHHHH_ form.
std::string EscapeCellText(std::string_view utf8);
// The reverse, for text read from a <t> or <v> element (already unescaped XML).
std::string DecodeCellText(std::string_view text);
// Shortest decimal form that reads back as the same double.
std::string NumberText(double value);

class SheetDocument {
public:
    Status Load(std::string xml);
    Status SetText(CellRef ref, std::string_view utf8);
    Status SetNumber(CellRef ref, double value);
    // Cell content; a shared string cell comes back as Text holding the index
    // in `text` and sharedIndex set, for the package to resolve.
    CellValue Read(CellRef ref, std::optional<uint32_t>* sharedIndex = nullptr) const;

    std::string Serialize() const;
    bool modified() const { return modified_; }
    // A formula was overwritten: the workbook's calculation chain no longer fits.
    bool formulaRemoved() const { return formulaRemoved_; }
    bool hasFormulas() const { return hasFormulas_; }

private:
    struct Cell {
        uint32_t col = 0;
        std::string qname;
        std::vector<xml::Attribute> attrs;
        std::string raw;     // whole element as read, or as newly written
        size_t innerBegin = 0, innerEnd = 0;  // content within raw
        bool hadRef = false;
        bool written = false;
    };
    struct Row {
        uint32_t index = 0;
        std::string qname;
        std::vector<xml::Attribute> attrs;
        std::string raw;
        std::vector<Cell> cells;
        std::string tail;  // children that are not cells (extLst), kept after them
        bool hadRef = false;
        bool dirty = false;
    };
    struct ColumnStyle {
        uint32_t min = 0, max = 0, style = 0;
    };

    Status ParseSheetData(size_t contentBegin);
    Status ParseRow(Row& row, xml::Scanner& scan, const xml::Token& start);
    Status ParseCell(Cell& cell, xml::Scanner& scan, const xml::Token& start);
    Status PrepareCell(CellRef ref, Cell*& cell);
    std::string RowXml(const Row& row) const;
    static std::string CellXmlWithRef(const Cell& cell, uint32_t rowIndex);

    std::string doc_;
    std::string prefix_;  // namespace prefix of the sheet's elements ("" or "x:")
    std::string sheetDataName_;
    std::vector<xml::Attribute> sheetDataAttrs_;
    size_t sheetDataBegin_ = 0, sheetDataEnd_ = 0;
    size_t dimensionBegin_ = 0, dimensionEnd_ = 0;  // 0,0 when the part has none
    std::string dimensionName_;
    std::vector<xml::Attribute> dimensionAttrs_;
    std::vector<ColumnStyle> columnStyles_;
    std::vector<Row> rows_;
    std::optional<CellRange> written_;
    bool modified_ = false;
    bool formulaRemoved_ = false;
    bool hasFormulas_ = false;
};

}  // namespace sheet
