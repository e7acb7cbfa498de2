/*
 * Builds export and template paths under the program folder, adding a backslash only when the
 * folder lacks a separator, and formats dates as sortable yyyy-mm-dd text.
 */
#include "platform/sheet/ExportName.h"

namespace sheet {

std::wstring SafeFileNamePart(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        // Each forbidden character is replaced one for one, so the length never changes.
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) c = L'-';
    }
    return out;
}

std::wstring ComposeExportPath(std::wstring_view appPath, std::wstring_view dateText, std::wstring_view fileName) {
    std::wstring path(appPath);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += kExportFolder;
    path += SafeFileNamePart(dateText);
    // No separator goes between the date and the file name: "C:\App", "a/b" and "x.xlsx" give
    // "C:\App\Export\a-bx.xlsx".
    path += fileName;
    return path;
}

std::wstring IsoDateText(int year, int month, int day) {
    auto two = [](int v) { return std::wstring(v < 10 ? L"0" : L"") + std::to_wstring(v); };
    std::wstring y = std::to_wstring(year);
    while (y.size() < 4) y.insert(y.begin(), L'0');
    return y + L"-" + two(month) + L"-" + two(day);
}

std::wstring TemplatePath(std::wstring_view appPath, std::wstring_view fileName) {
    std::wstring path(appPath);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += kTemplateFolder;
    path += fileName;
    return path;
}

}  // namespace sheet
