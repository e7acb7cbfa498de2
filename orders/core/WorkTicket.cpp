/*
 * Builds the work ticket's cells from the editor's values. Header texts, binding counters, product
 * fields and every grid row are copied as typed. The cutting and printing totals are summed from
 * the counts core::ReadCount reads. Cells are kept in writing order, so a total written after the
 * grid rows comes later than a row cell at the same address on a shared row.
 */
#include "orders/core/WorkTicket.h"

#include <array>
#include <cstdint>

#include "orders/core/SavePlan.h"

namespace tavrin::orders {
namespace {

// Gathers cells in call order: Text stores a text value, Number an integer so the totals stay
// numbers on the sheet.
class Cells {
public:
    void Text(std::wstring address, const std::wstring& text) {
        cells.push_back({std::move(address), sql::BoundValue::Text(text)});
    }
    void Number(std::wstring address, int64_t n) { cells.push_back({std::move(address), sql::BoundValue::Integer(n)}); }
    std::vector<SheetCell> cells;
};

// Address from one column letter and a row, so ('F', 20) gives "F20"; only single-letter columns
// fit.
std::wstring At(wchar_t column, int row) { return std::wstring(1, column) + std::to_wstring(row); }

}  // namespace

std::vector<SheetCell> WorkTicketCells(const BillValues& v, std::wstring_view footer, const NumberFormat& fmt,
                                       std::wstring* refusal) {
    Cells out;
    const BillHeader& h = v.header;
    out.Text(L"A1", L"工作传票");
    out.Text(L"A2", L"单号：" + h.billNo + L"     下单日期：" + h.billDate + L"   交货日期：" + h.outDate);
    out.Text(L"B4", h.corp);
    out.Text(L"B5", h.count);
    out.Text(L"B6", h.billDate);
    out.Text(L"B7", h.condition);
    out.Text(L"G4", h.name);
    out.Text(L"G5", L"--");
    out.Text(L"G6", h.outDate);

    // Binding rows 35 to 40: three counters a row, in columns B, D and J; each column from the top.
    const std::array<wchar_t, 3> bindColumns{L'B', L'D', L'J'};
    // Counter index is r * 3 + c, so the sheet reads across in kBindCounters order: J36 is r = 1,
    // c = 2, index 5 (档案袋).
    for (size_t c = 0; c < bindColumns.size(); ++c)
        for (int r = 0; r < 6; ++r) out.Text(At(bindColumns[c], 35 + r), v.bind.counters[static_cast<size_t>(r) * 3 + c]);
    out.Text(L"B41", v.bind.memo);
    out.Text(L"B43", v.product.size);
    out.Text(L"B44", v.product.count);
    out.Text(L"D43", v.product.dao);
    out.Text(L"D44", v.product.workCount);
    out.Text(L"B45", v.product.memo);

    // A cell adds the count a save would store for it, read as the user typed
    // it; a colour name, or a number beyond 32 bits, adds nothing.
    auto add = [&](int64_t& sum, OrderGrid grid, size_t row, size_t column) {
        // `row` is the grid's own row, so rows the save drops for lacking a paper are summed too.
        const std::wstring& cell = CellOf((grid == OrderGrid::Cut ? v.cuts : v.prints)[row], column);
        const core::CountReading count = core::ReadCount(cell, fmt);
        // Only a fraction names a refusal, and only the first, since a filled refusal is left
        // alone; the sums still run on.
        if (refusal && refusal->empty() && count.kind == core::CountText::NotWhole)
            *refusal = CellPlace(grid, row, column) + core::CountRefusalText(count.kind) + L", 合计无法算出";
        sum += count.value;
    };

    int64_t sheets = 0, extra = 0;
    const std::array<wchar_t, 5> cutColumns{L'A', L'C', L'F', L'H', L'K'};
    for (size_t i = 0; i < v.cuts.size(); ++i) {
        // An eleventh cutting row (i = 10) lands on row 20, where the totals below follow its F, H
        // and K cells.
        const int row = kTicketCutRow + static_cast<int>(i);
        for (size_t c = 0; c < cutColumns.size(); ++c) out.Text(At(cutColumns[c], row), CellOf(v.cuts[i], c + 1));
        add(sheets, OrderGrid::Cut, i, 3);
        add(extra, OrderGrid::Cut, i, 4);
    }
    out.Number(At(L'F', kTicketCutTotalRow), sheets);
    out.Number(At(L'H', kTicketCutTotalRow), extra);
    // With cut counts 500 + 9 + 0 and 20 + 1 + 0, this is 509 + 21 = 530.
    out.Number(At(L'K', kTicketCutTotalRow), sheets + extra);

    int64_t units = 0, colours = 0, sizes = 0, turns = 0;
    const std::array<wchar_t, 6> printColumns{L'A', L'B', L'C', L'D', L'G', L'J'};
    for (size_t i = 0; i < v.prints.size(); ++i) {
        const int row = kTicketPrintRow + static_cast<int>(i);
        for (size_t c = 0; c < printColumns.size(); ++c) out.Text(At(printColumns[c], row), CellOf(v.prints[i], c + 1));
        add(units, OrderGrid::Print, i, 1);
        add(colours, OrderGrid::Print, i, 3);
        add(sizes, OrderGrid::Print, i, 4);
        add(turns, OrderGrid::Print, i, 5);
    }
    // The 联 total is the text "∑" plus the sum, e.g. "∑3", not a number.
    out.Text(At(L'A', kTicketPrintTotalRow), L"∑" + std::to_wstring(units));
    out.Number(At(L'C', kTicketPrintTotalRow), colours);
    out.Number(At(L'D', kTicketPrintTotalRow), sizes);
    out.Number(At(L'G', kTicketPrintTotalRow), turns);

    out.Text(L"A46", std::wstring(footer));
    return std::move(out.cells);
}

std::wstring WorkTicketFileName(std::wstring_view billNo) {
    // "27\..\x" or an empty number gives no name, so no separator reaches the file path.
    if (!IsBillNoText(billNo)) return {};
    return L"工作传票" + std::wstring(billNo) + L".xlsx";
}

}  // namespace tavrin::orders
