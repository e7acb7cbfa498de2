// The generated templates in the program folder's Temple\ folder: each one
// opens with the spreadsheet layer, has the cells its export writes, and keeps
// its layout through an export.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Zip.h"

namespace {

using namespace sheet;

// Builds the path of a shipped template from the build's distribution folder. A host path that
// starts at the root gets the Z: drive prefix, and every forward slash becomes a backslash, so the
// Windows build can open it; TemplatePath then joins the folder and the template name.
std::wstring TemplateFile(std::wstring_view name) {
    std::string host = TAVRIN_DIST_DIR;
    std::wstring dir(host.begin(), host.end());
    if (!dir.empty() && dir[0] == L'/') dir = L"Z:" + dir;
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    return TemplatePath(dir, name);
}

// Each process gets its own scratch name in the temp folder, so test runs in parallel do not write
// over each other's copy.
std::wstring ScratchFile(const wchar_t* name) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return std::wstring(base) + L"tavrin_tpl_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

// Unzips the workbook and returns the ref of every mergeCell element of the first sheet's XML, in
// document order. The expectations do not stop the test, so a file that cannot be read or unzipped
// gives an empty list and a failure is still reported.
std::vector<std::string> MergedRanges(const std::wstring& path) {
    std::string bytes, sheetXml;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    zip::Archive a;
    EXPECT_TRUE(a.Read(bytes));
    EXPECT_TRUE(a.Extract("xl/worksheets/sheet1.xml", sheetXml));
    std::vector<std::string> ranges;
    std::regex merge("<mergeCell ref=\"([A-Z0-9:]+)\"/>");
    for (auto it = std::sregex_iterator(sheetXml.begin(), sheetXml.end(), merge); it != std::sregex_iterator(); ++it)
        ranges.push_back((*it)[1]);
    return ranges;
}

// Covers only single letters: Col(0) is "A", Col(12) is "M". Past 25 it gives no valid column
// name.
std::wstring Col(int index) { return std::wstring(1, static_cast<wchar_t>(L'A' + index)); }

struct ListTemplate {
    std::wstring_view file;
    const wchar_t* title;
    // The heading row spans columns A..Col(lastCell), and column A is the row number.
    int lastCell;  // grid cells 1..lastCell go to columns B..
};

const ListTemplate kLists[] = {
    {kBillMsTemplate, L"订单汇总表", 12},
    {kWareHouseMsTemplate, L"库存材料汇总表", 6},
    {kCostMsTemplate, L"耗料收支记录", 9},
    {kCustomMsTemplate, L"客户汇总表", 11},
    {kUserMsTemplate, L"帐号汇总表", 8},
};

// For each list template, checks the layout first: the title in A1, a styled footer in A2, styled
// text headings in A3 through the last column, nothing after it, and exactly two merges. Then it
// writes what a list export writes, saves, reopens, and checks that values, heading text, styles
// and merges all survive.
TEST(Templates, ListTemplatesHaveTheExportLayout) {
    for (const ListTemplate& t : kLists) {
        SCOPED_TRACE(testing::Message() << std::string(t.file.begin(), t.file.end()));
        const std::wstring target = ScratchFile(L"list.xlsx");
        std::wstring error;
        auto book = Workbook::OpenCopy(TemplateFile(t.file), target, &error);
        ASSERT_TRUE(book) << std::string(error.begin(), error.end());
        Worksheet* ws = book->FirstSheet();
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(ws->Text(L"A1"), t.title);
        EXPECT_TRUE(ws->Cell(L"A2").style.has_value());
        // One heading per exported column, and none past the last.
        const std::wstring last = Col(t.lastCell);
        // j starts at 0 so the row-number heading in column A is checked as well.
        for (int j = 0; j <= t.lastCell; ++j) {
            CellValue heading = ws->Cell(Col(j) + L"3");
            EXPECT_EQ(heading.kind, CellKind::Text) << "column " << j;
            EXPECT_TRUE(heading.style.has_value());
        }
        EXPECT_EQ(ws->Cell(Col(t.lastCell + 1) + L"3").kind, CellKind::Empty);
        const std::vector<std::string> mergedBefore = MergedRanges(TemplateFile(t.file));
        const std::string lastNarrow(last.begin(), last.end());
        // With lastCell 6 the last column is "G", so the merges must be exactly {"A1:G1",
        // "A2:G2"}: title and footer each span the whole heading row.
        EXPECT_EQ(mergedBefore, (std::vector<std::string>{"A1:" + lastNarrow + "1", "A2:" + lastNarrow + "2"}));

        // Kept so the test can show later that writing grid rows leaves the heading row as it was.
        const std::wstring headingB = ws->Text(L"B3");
        // The list export: title, footer, grid rows 0 and 2 selected.
        ASSERT_TRUE(ws->SetCell(L"A1", t.title));
        ASSERT_TRUE(ws->SetCell(L"A2", std::wstring(kExportFooter) + GeneralDateTimeText()));
        // Grid row 0 goes to sheet row 4 and grid row 2 to sheet row 6. Sheet row 5 stays
        // unwritten, which lets the test check that a gap is kept.
        for (int row : {0, 2}) {
            const std::wstring r = std::to_wstring(row + 4);
            // The row number is written as the number row+1, and Text reads it back as "1" and
            // "3".
            ASSERT_TRUE(ws->SetCell(L"A" + r, row + 1));
            for (int j = 1; j <= t.lastCell; ++j)
                ASSERT_TRUE(ws->SetCell(Col(j) + r, L"r" + std::to_wstring(row) + L"c" + std::to_wstring(j)));
        }
        ASSERT_TRUE(book->Save());
        book->Close();

        auto back = Workbook::Open(target, &error);
        ASSERT_TRUE(back);
        Worksheet* rs = back->FirstSheet();
        EXPECT_EQ(rs->Text(L"A4"), L"1");
        EXPECT_EQ(rs->Text(L"A6"), L"3");
        EXPECT_EQ(rs->Cell(L"A5").kind, CellKind::Empty);
        // Checks the last written cell, for example "r2c12" in column M of row 6 when lastCell is
        // 12.
        EXPECT_EQ(rs->Text(last + L"6"), L"r2c" + std::to_wstring(t.lastCell));
        EXPECT_EQ(rs->Text(L"B3"), headingB);
        // Written cells take the column's alignment format.
        EXPECT_TRUE(rs->Cell(L"B4").style.has_value());
        EXPECT_EQ(rs->Text(L"A1"), t.title);
        // Only the prefix is compared, because the date and time after the footer differ from run
        // to run.
        EXPECT_EQ(rs->Text(L"A2").rfind(kExportFooter, 0), 0u);
        EXPECT_EQ(MergedRanges(target), mergedBefore);
        back->Close();
        DeleteFileW(target.c_str());
    }
}

// Every address the work-ticket export writes, in its order.
std::vector<std::wstring> TicketCells() {
    // Gives 151 addresses: 9 header cells, 18 in B/D/J rows 35–40, 6 single cells, 50 in rows
    // 10–19, 3 totals in row 20, 60 in rows 23–32, and 5 in row 33 plus A46.
    std::vector<std::wstring> cells = {L"A1", L"A2", L"B4", L"B5", L"B6", L"B7", L"G4", L"G5", L"G6"};
    for (const wchar_t* col : {L"B", L"D", L"J"})
        for (int row = 35; row <= 40; ++row) cells.push_back(col + std::to_wstring(row));
    for (const wchar_t* c : {L"B41", L"B43", L"B44", L"D43", L"D44", L"B45"}) cells.push_back(c);
    for (int row = 10; row <= 19; ++row)
        for (const wchar_t* col : {L"A", L"C", L"F", L"H", L"K"}) cells.push_back(col + std::to_wstring(row));
    for (const wchar_t* c : {L"F20", L"H20", L"K20"}) cells.push_back(c);
    for (int row = 23; row <= 32; ++row)
        for (const wchar_t* col : {L"A", L"B", L"C", L"D", L"G", L"J"}) cells.push_back(col + std::to_wstring(row));
    for (const wchar_t* c : {L"A33", L"C33", L"D33", L"G33", L"A46"}) cells.push_back(c);
    return cells;
}

// Checks that each of the ticket's target cells exists, has a style, and is not covered by a merge
// unless it is that merge's top-left cell. Then it fills every cell, saves, reopens, and checks
// each value's kind and content and the merges.
TEST(Templates, WorkTicketHasACellForEveryValueItReceives) {
    const std::wstring target = ScratchFile(L"ticket.xlsx");
    std::wstring error;
    auto book = Workbook::OpenCopy(TemplateFile(kWorkTicketTemplate), target, &error);
    ASSERT_TRUE(book) << std::string(error.begin(), error.end());
    Worksheet* ws = book->FirstSheet();
    const std::vector<std::wstring> cells = TicketCells();
    // Each target cell is a formatted cell of the template (the top-left cell
    // where it is merged), so the values land inside the drawn ticket.
    const std::vector<std::string> merged = MergedRanges(TemplateFile(kWorkTicketTemplate));
    for (const std::wstring& c : cells) {
        SCOPED_TRACE(testing::Message() << std::string(c.begin(), c.end()));
        EXPECT_TRUE(ws->Cell(c).exists);
        EXPECT_TRUE(ws->Cell(c).style.has_value());
        auto ref = ParseCellRef(std::wstring_view(c));
        for (const std::string& m : merged) {
            auto range = ParseRange(m);
            ASSERT_TRUE(range);
            // The range bounds are inclusive, so a cell on the edge of a merge counts as inside.
            bool inside = ref->col >= range->first.col && ref->col <= range->last.col &&
                          ref->row >= range->first.row && ref->row <= range->last.row;
            // Only the top-left cell of a merge shows its value, so any other cell inside the
            // merge would hide what is written there.
            EXPECT_FALSE(inside && !(range->first == *ref)) << "hidden under merge " << m;
        }
    }
    EXPECT_EQ(ws->Text(L"A1"), L"工作传票");
    EXPECT_EQ(ws->Text(L"A4"), L"客户单位");

    // A whole ticket: texts everywhere, numbers for the totals but A33.
    auto isTotal = [](const std::wstring& c) {
        return c == L"F20" || c == L"H20" || c == L"K20" || c == L"C33" || c == L"D33" || c == L"G33";
    };
    for (const std::wstring& c : cells) {
        if (isTotal(c)) {
            ASSERT_TRUE(ws->SetCell(c, 7));
        } else {
            ASSERT_TRUE(ws->SetCell(c, L"值" + c));
        }
    }
    ASSERT_TRUE(book->Save());
    book->Close();
    auto back = Workbook::Open(target);
    ASSERT_TRUE(back);
    Worksheet* rs = back->FirstSheet();
    for (const std::wstring& c : cells) {
        CellValue v = rs->Cell(c);
        if (isTotal(c)) {
            // A total must come back as a number and not as text, so number formatting in the
            // template still applies to it.
            EXPECT_EQ(v.kind, CellKind::Number);
            EXPECT_EQ(v.number, 7);
        } else {
            EXPECT_EQ(v.kind, CellKind::Text);
            EXPECT_EQ(rs->Text(c), L"值" + c);
        }
    }
    // The label next to the written B4 must still be there after the save.
    EXPECT_EQ(rs->Text(L"A4"), L"客户单位");
    EXPECT_EQ(MergedRanges(target), merged);
    back->Close();
    DeleteFileW(target.c_str());
}

}  // namespace
