#pragma once
// Names of the export files and templates. The pure parts are here; the
// system's date forms come from ExportFiles.cpp (Win32).
#include <string>
#include <string_view>

namespace sheet {

// Templates, in the folder Temple of the program folder.
inline constexpr std::wstring_view kTemplateFolder = L"Temple\\";
inline constexpr std::wstring_view kBillMsTemplate = L"BillMs.xlsx";
inline constexpr std::wstring_view kWareHouseMsTemplate = L"WareHouseMs.xlsx";
inline constexpr std::wstring_view kCostMsTemplate = L"CostMs.xlsx";
inline constexpr std::wstring_view kCustomMsTemplate = L"CustomMs.xlsx";
inline constexpr std::wstring_view kUserMsTemplate = L"UserMs.xlsx";
inline constexpr std::wstring_view kWorkTicketTemplate = L"Bill.xlsx";
// Exports go to the folder Export of the program folder.
inline constexpr std::wstring_view kExportFolder = L"Export\\";

// Footer of the list exports (A2) and of the work ticket (A46); the current
// date and time follow it directly.
inline constexpr std::wstring_view kExportFooter = L"TavrinAccount 印刷账簿 · Tavrin 软件出品    制表时间：";

// A text made safe for a file name: characters Windows does not allow in
// names (\ / : * ? " < > | and control characters) become "-".
std::wstring SafeFileNamePart(std::wstring_view text);

// appPath (ending in "\" or not) + "Export\" + the date text made safe + fileName.
std::wstring ComposeExportPath(std::wstring_view appPath, std::wstring_view dateText, std::wstring_view fileName);

// "yyyy-mm-dd": the date part of export file names. The system's short date
// may hold "/" or name the month, so names would neither be valid nor sort.
std::wstring IsoDateText(int year, int month, int day);

// The system's date forms (Win32, user's settings); today and now.
std::wstring ShortDateText();
std::wstring GeneralDateTimeText();
// Today as IsoDateText.
std::wstring TodayIsoText();
// ComposeExportPath with today's date as "yyyy-mm-dd".
std::wstring ExportFilePath(std::wstring_view appPath, std::wstring_view fileName);
// appPath + "Temple\" + fileName: templates are found beside the program,
// whatever the current folder is.
std::wstring TemplatePath(std::wstring_view appPath, std::wstring_view fileName);

}  // namespace sheet
