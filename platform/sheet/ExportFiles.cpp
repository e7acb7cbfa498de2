// The system's date forms for export names and footers.
#include <windows.h>

#include "platform/sheet/ExportName.h"

namespace sheet {
namespace {

std::wstring DateText(DWORD flags, const SYSTEMTIME& when) {
    wchar_t buffer[128];
    // The count returned includes the terminating null, hence n - 1; 0 means failure and gives an
    // empty text.
    int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, flags, &when, nullptr, buffer, 128, nullptr);
    return n > 0 ? std::wstring(buffer, n - 1) : std::wstring();
}

std::wstring TimeText(const SYSTEMTIME& when) {
    wchar_t buffer[128];
    int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &when, nullptr, buffer, 128);
    return n > 0 ? std::wstring(buffer, n - 1) : std::wstring();
}

}  // namespace

std::wstring ShortDateText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring text = DateText(DATE_SHORTDATE, now);
    if (text.empty()) {
        // No usable locale: fall back to an unambiguous form.
        wchar_t buffer[16];
        wsprintfW(buffer, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
        text = buffer;
    }
    return text;
}

std::wstring GeneralDateTimeText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // This has no fallback: if both locale forms fail, the result is just the separating space.
    return DateText(DATE_SHORTDATE, now) + L" " + TimeText(now);
}

std::wstring TodayIsoText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Each function reads the clock itself, so separate calls can see different days.
    return IsoDateText(now.wYear, now.wMonth, now.wDay);
}

std::wstring ExportFilePath(std::wstring_view appPath, std::wstring_view fileName) {
    return ComposeExportPath(appPath, TodayIsoText(), fileName);
}

}  // namespace sheet
