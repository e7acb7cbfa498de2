#include "orders/WorkTicketExport.h"

#include <windows.h>

#include "orders/core/WorkTicket.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace tavrin::orders {

pages::ExportOutcome WriteWorkTicket(const BillValues& shown, const std::wstring& appPath, const NumberFormat& fmt) {
    pages::ExportOutcome out;
    const std::wstring name = WorkTicketFileName(shown.header.billNo);
    if (name.empty()) {
        out.error = L"单号「" + shown.header.billNo + L"」不是有效的订单号";
        return out;
    }
    out.path = sheet::ExportFilePath(appPath, name);
    std::wstring folder = appPath;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += sheet::kExportFolder;
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        out.error = L"无法建立导出文件夹 " + folder;
        return out;
    }
    std::wstring error;
    auto book = sheet::Workbook::OpenCopy(sheet::TemplatePath(appPath, sheet::kWorkTicketTemplate), out.path, &error);
    if (!book) {
        out.error = error.empty() ? L"无法打开模板 " + std::wstring(sheet::kWorkTicketTemplate) : error;
        return out;
    }
    sheet::Worksheet* ws = book->FirstSheet();
    bool written = ws != nullptr;
    const std::wstring footer = std::wstring(sheet::kExportFooter) + sheet::GeneralDateTimeText();
    for (const SheetCell& c : WorkTicketCells(shown, footer, fmt)) {
        if (!written) break;
        written = c.value.kind == query::BoundValue::Kind::Text
                      ? ws->SetCell(c.address, c.value.text)
                      : ws->SetCell(c.address, static_cast<double>(c.value.integer));
    }
    if (!written || !book->Save()) {
        out.error = book->LastError().empty() ? L"写入表格失败" : book->LastError();
        book->Close();
        return out;
    }
    book->Close();
    out.ok = true;
    return out;
}

}  // namespace tavrin::orders
