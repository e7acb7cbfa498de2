#include "orders/WorkTicketExport.h"

#include "orders/core/WorkTicket.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace tavrin::orders {

pages::ExportOutcome WriteWorkTicket(const BillValues& shown, const std::wstring& appPath, const NumberFormat& fmt) {
    const std::wstring name = WorkTicketFileName(shown.header.billNo);
    if (name.empty()) {
        pages::ExportOutcome out;
        out.error = L"单号「" + shown.header.billNo + L"」不是有效的订单号";
        return out;
    }
    return pages::FillTemplateCopy(std::wstring(sheet::kWorkTicketTemplate), name, appPath, [&](sheet::Worksheet& ws) {
        const std::wstring footer = std::wstring(sheet::kExportFooter) + sheet::GeneralDateTimeText();
        for (const SheetCell& c : WorkTicketCells(shown, footer, fmt)) {
            const bool written = c.value.kind == sql::BoundValue::Kind::Text
                                     ? ws.SetCell(c.address, c.value.text)
                                     : ws.SetCell(c.address, static_cast<double>(c.value.integer));
            if (!written) return false;
        }
        return true;
    });
}

}  // namespace tavrin::orders
