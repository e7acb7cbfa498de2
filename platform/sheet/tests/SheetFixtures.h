/*
 * Builds small workbook packages as strings and packs them into zip bytes for the tests.
 * Book::Make fills Book::parts with content types, package and workbook relationships, the
 * workbook with its sheet list, one part per listed sheet, an empty style sheet, and optionally
 * shared strings and a calc chain. Tests may replace or erase entries in parts before calling
 * Bytes, which puts every part into a fresh Archive and writes it.
 */
#pragma once
// Small workbooks built in memory for the tests.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sheet/Zip.h"

namespace sheet::fixtures {

inline const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string ContentTypes(bool calcChain = false) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // The calcChain override appears only when asked for, so a book built without a calc chain
    // declares no content type for one.
    if (calcChain)
        s += "<Override PartName=\"/xl/calcChain.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";
    return s + "</Types>";
}

inline std::string RootRels() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"xl/workbook.xml\"/></Relationships>";
}

// sheetData sits between the optional leading and trailing worksheet children. The declaration
// ends in CRLF, so byte comparisons of serialized output also cover that line break.
inline std::string Worksheet(const std::string& sheetData, const std::string& before = "",
                             const std::string& after = "") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"") + kMain +
           "\" xmlns:r=\"" + kRel + "\">" + before + sheetData + after + "</worksheet>";
}

// Parts of a workbook whose sheets are listed in `sheets` order as (name, part
// path relative to xl/, relationship type tail).
struct Book {
    // Keyed by zip entry name without a leading slash; std::map keeps the names sorted.
    std::map<std::string, std::string> parts;

    static Book Make(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& firstSheetXml,
                     const std::string& sharedStrings = "", const std::string& workbookTail = "",
                     bool calcChain = false) {
        Book b;
        b.parts["[Content_Types].xml"] = ContentTypes(calcChain);
        b.parts["_rels/.rels"] = RootRels();
        std::string wb = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + kMain +
                         "\" xmlns:r=\"" + kRel + "\"><sheets>";
        std::string rels =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // Sheet ids count from 1 in list order. Relationship ids start at rId11, which keeps them
        // apart from the fixed rId3 and rId4 used below for shared strings and the calc chain.
        int id = 1;
        for (const auto& [name, path] : sheets) {
            std::string rid = "rId" + std::to_string(10 + id);
            // A target under chartsheets/ gets the chartsheet relationship type; every other
            // target is typed as a worksheet.
            bool chart = path.rfind("chartsheets/", 0) == 0;
            wb += "<sheet name=\"" + name + "\" sheetId=\"" + std::to_string(id) + "\" r:id=\"" + rid + "\"/>";
            rels += "<Relationship Id=\"" + rid + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/" + (chart ? "chartsheet" : "worksheet") + "\" Target=\"" + path + "\"/>";
            // Only the first listed sheet gets firstSheetXml, and only when it is not a chart
            // sheet. Every other sheet part, chart sheets included, gets an empty worksheet.
            b.parts["xl/" + path] = id == 1 && !chart ? firstSheetXml : Worksheet("<sheetData/>");
            ++id;
        }
        // workbookTail lands right after </sheets>, which is where tests put calcPr or
        // definedNames.
        wb += "</sheets>" + workbookTail + "</workbook>";
        if (!sharedStrings.empty()) {
            rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
            b.parts["xl/sharedStrings.xml"] = sharedStrings;
        }
        if (calcChain) {
            rels += "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/calcChain\" Target=\"calcChain.xml\"/>";
            b.parts["xl/calcChain.xml"] = "<calcChain xmlns=\"" + std::string(kMain) + "\"><c r=\"B1\" i=\"1\"/></calcChain>";
        }
        b.parts["xl/workbook.xml"] = wb;
        b.parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
        b.parts["xl/styles.xml"] = "<styleSheet xmlns=\"" + std::string(kMain) + "\"/>";
        return b;
    }

    // Parts go in map order. Since '[' sorts before '_' and lowercase letters, [Content_Types].xml
    // is the first entry, then _rels/.rels, then the xl/ parts. The Status results of Put and
    // Write are discarded.
    std::string Bytes() const {
        zip::Archive a;
        for (const auto& [name, content] : parts) (void)a.Put(name, content);
        std::string out;
        (void)a.Write(out);
        return out;
    }
};

inline Book SimpleBook(const std::string& sheetXml) { return Book::Make({{"Sheet1", "worksheets/sheet1.xml"}}, sheetXml); }

}  // namespace sheet::fixtures
