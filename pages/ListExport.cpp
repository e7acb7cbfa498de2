/*
 * Writes a spreadsheet export by copying a template into the Export folder and filling the copy's
 * first sheet. FillTemplateCopy handles the workbook from start to end: it makes the folder, opens
 * the copy, calls the fill callback, then saves, and it closes the book on each path after
 * opening. ExportSelectedRows supplies a fill callback that lays out the title, the footer and the
 * selected grid rows.
 */
#include "pages/ListExport.h"

#include <windows.h>

#include <algorithm>

#include "pages/PageLogic.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace tavrin::pages {

ExportOutcome FillTemplateCopy(const std::wstring& templateFile, const std::wstring& fileName,
                               const std::wstring& appPath, const std::function<bool(sheet::Worksheet&)>& fill) {
    ExportOutcome out;
    // The path is set before any step can fail, so a caller can report which file was meant.
    out.path = sheet::ExportFilePath(appPath, fileName);

    std::wstring folder = appPath;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += sheet::kExportFolder;
    // A folder that already exists counts as success; any other failure stops before a workbook is
    // opened.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        out.error = L"无法建立导出文件夹 " + folder;
        return out;
    }

    std::wstring error;
    auto book = sheet::Workbook::OpenCopy(sheet::TemplatePath(appPath, templateFile), out.path, &error);
    if (!book) {
        out.error = error.empty() ? L"无法打开模板 " + templateFile : error;
        return out;
    }
    sheet::Worksheet* ws = book->FirstSheet();
    if (!ws || !fill(*ws)) {
        // The workbook's own error is preferred; a fill that returned false without leaving one
        // gets the generic message.
        out.error = book->LastError().empty() ? L"写入表格失败" : book->LastError();
        book->Close();
        return out;
    }
    if (!book->Save()) {
        out.error = book->LastError();
        book->Close();
        return out;
    }
    book->Close();
    out.ok = true;
    return out;
}

ExportOutcome ExportSelectedRows(const ExportLayout& layout, const std::wstring& appPath,
                                 const controls::GridModel& rows, const StoredNumber& stored) {
    return FillTemplateCopy(layout.templateFile, layout.fileName, appPath, [&](sheet::Worksheet& ws) {
        // The && chain stops at the first failed write, and every later loop test checks written,
        // so one failure ends the whole fill.
        bool written = ws.SetCell(L"A1", layout.title) &&
                       ws.SetCell(L"A2", std::wstring(sheet::kExportFooter) + sheet::GeneralDateTimeText() +
                                             layout.footerSuffix);
        for (long i = 0; written && i < rows.RowCount(); ++i) {
            if (!rows.IsRowSelected(i)) continue;
            const std::wstring row = std::to_wstring(SheetRowOf(i));
            // Column A gets the 1-based grid row number, so a lone selected grid row 4 is numbered
            // 5 and gaps in the selection stay visible.
            written = ws.SetCell(L"A" + row, static_cast<double>(i + 1));
            for (int j = 1; written && j <= layout.lastCell; ++j) {
                const std::wstring address = ColumnLetter(j) + row;
                const std::wstring text = rows.CellText(i, j);
                const bool number =
                    std::find(layout.numberCells.begin(), layout.numberCells.end(), j) != layout.numberCells.end();
                std::optional<double> value;
                // For a number cell the stored value wins; only when the callback is empty or
                // returns nothing is the shown text parsed.
                if (number && stored) value = stored(i, j);
                if (number && !value) value = ShownNumber(text);
                // A listed cell whose text holds no number, and every unlisted cell, is written as
                // text.
                written = value ? ws.SetCell(address, *value) : ws.SetCell(address, text);
            }
        }
        return written;
    });
}

}  // namespace tavrin::pages
