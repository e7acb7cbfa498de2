/*
 * Writes the shown order's work ticket into a fresh copy of the work-ticket template under a file
 * name built from the order number. The cell values are all computed first. The template is copied
 * and filled only when the name and the cells are both valid. A refusal or a failed cell is
 * reported through the outcome's error.
 */
#include "orders/WorkTicketExport.h"

#include "orders/core/WorkTicket.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace tavrin::orders {

pages::ExportOutcome WriteWorkTicket(const BillValues& shown, const std::wstring& appPath,
                                     const NumberFormat& countFormat) {
    auto refused = [](std::wstring why) {
        pages::ExportOutcome out;
        out.error = std::move(why);
        return out;
    };
    const std::wstring name = WorkTicketFileName(shown.header.billNo);
    // An empty name means the order number cannot be used for a file name. No file is written.
    if (name.empty()) return refused(L"单号「" + shown.header.billNo + L"」不是有效的订单号");
    // Nothing is copied before the totals are known to add up.
    const std::wstring footer = std::wstring(sheet::kExportFooter) + sheet::GeneralDateTimeText();
    std::wstring refusal;
    const std::vector<SheetCell> cells = WorkTicketCells(shown, footer, countFormat, &refusal);
    if (!refusal.empty()) return refused(refusal);
    return pages::FillTemplateCopy(std::wstring(sheet::kWorkTicketTemplate), name, appPath, [&](sheet::Worksheet& ws) {
        for (const SheetCell& c : cells) {
            // Text cells are written as text and integer cells as doubles. The first cell that
            // cannot be set stops the fill, and the false result goes back to FillTemplateCopy.
            const bool written = c.value.kind == sql::BoundValue::Kind::Text
                                     ? ws.SetCell(c.address, c.value.text)
                                     : ws.SetCell(c.address, static_cast<double>(c.value.integer));
            if (!written) return false;
        }
        return true;
    });
}

}  // namespace tavrin::orders
