// The helper layer's small Win32 pieces, each against what the system itself
// reports: folders, twips, error texts, window classes and texts, and the
// conversions to the ANSI code page (936 under the test run) and UTF-8.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/win/Win32.h"

using namespace tavrin::win;

namespace {

// The folder is everything up to and including the last backslash, so a bare file name still gives
// a lone backslash. WithoutTrailingBackslash strips every trailing backslash: "C:\a\\" becomes
// "C:\a" and "\" becomes an empty string.
TEST(Win32Folders, ProgramFolderHasOneTrailingBackslash) {
    EXPECT_EQ(FolderWithBackslash(L"C:\\TavrinAccount.exe"), L"C:\\");
    EXPECT_EQ(FolderWithBackslash(L"C:\\Program Files\\印刷\\TavrinAccount.exe"), L"C:\\Program Files\\印刷\\");
    EXPECT_EQ(FolderWithBackslash(L"TavrinAccount.exe"), L"\\");
    EXPECT_EQ(WithoutTrailingBackslash(L"C:\\a\\\\"), L"C:\\a");
    EXPECT_EQ(WithoutTrailingBackslash(L"C:\\a"), L"C:\\a");
    EXPECT_EQ(WithoutTrailingBackslash(L"\\"), L"");

    // This test program: the module whose code runs is the exe itself.
    EXPECT_EQ(ThisModule(), GetModuleHandleW(nullptr));
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    EXPECT_EQ(ModuleFileName(), exe);
    const std::wstring folder = ModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // The last two characters must not both be backslashes, which shows ModuleFolder ends in
    // exactly one and not a doubled one.
    EXPECT_NE(folder.substr(folder.size() - 2), L"\\\\");
    // rfind from position 0 can only match at index 0, so this checks that the folder is a prefix
    // of the exe's full path.
    EXPECT_EQ(std::wstring(exe).rfind(folder, 0), 0u);
}

// Twips per pixel is 1440 divided by the dpi, rounded to the nearest whole number. So 96 gives 15,
// 120 gives 12, 144 gives 10, and 100 gives 14.4, which becomes 14. A dpi of 0 falls back to 15,
// the 96-dpi value, instead of dividing by zero.
TEST(Win32Screen, TwipsPerPixelRoundsToTheNearestWholeTwip) {
    EXPECT_EQ(TwipsPerPixel(96), 15);
    EXPECT_EQ(TwipsPerPixel(120), 12);
    EXPECT_EQ(TwipsPerPixel(144), 10);
    EXPECT_EQ(TwipsPerPixel(100), 14);  // 14.4
    EXPECT_EQ(TwipsPerPixel(0), 15);    // no answer from the screen
    EXPECT_DOUBLE_EQ(ExactTwipsPerPixel(100), 14.4);
    EXPECT_DOUBLE_EQ(ExactTwipsPerPixel(96), 15.0);
    // Each axis of the screen-wide pair must agree with the per-dpi rule, so the screen value goes
    // through the same rounding.
    const Dpi dpi = ScreenDpi();
    const Twips twips = ScreenTwipsPerPixel();
    EXPECT_EQ(twips.x, TwipsPerPixel(dpi.x));
    EXPECT_EQ(twips.y, TwipsPerPixel(dpi.y));
}

// The text must not end in CR, LF or a space, since SystemMessage strips the line end of the
// system's text. A code with no message gives an empty string, not an error text.
TEST(Win32Errors, SystemMessageIsTheSystemsTextWithoutItsLineEnd) {
    const std::wstring text = SystemMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
    EXPECT_NE(text.back(), L'\r');
    EXPECT_NE(text.back(), L' ');
    EXPECT_NE(text, SystemMessage(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SystemMessage(0x2FFFFFFF), L"");  // no such message
}

// The system's text, subject included, is passed through when one exists. Otherwise the result is
// a Chinese "error code" phrase with the code in upper-case hex after 0x, and any subject is
// dropped.
TEST(Win32Errors, AReasonIsTheSystemsTextOrElseTheCode) {
    EXPECT_EQ(SystemReason(ERROR_FILE_NOT_FOUND, L"a.xlsx"), SystemMessage(ERROR_FILE_NOT_FOUND, L"a.xlsx"));
    EXPECT_EQ(SystemReason(ERROR_BAD_EXE_FORMAT, L"a.xlsx"), SystemMessage(ERROR_BAD_EXE_FORMAT, L"a.xlsx"));
    EXPECT_EQ(SystemReason(0x2FFFFFFF), L"错误代码 0x2FFFFFFF");
    EXPECT_EQ(SystemReason(0x2FFFFFFF, L"a.xlsx"), L"错误代码 0x2FFFFFFF");
}

// True only for a '%' directly followed by a digit from 1 to 9, so "%0", "%%" and a trailing '%'
// do not count. The loop stops one short of the end so that text[i + 1] is always in range.
bool HasPlaceholder(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == L'%' && text[i + 1] >= L'1' && text[i + 1] <= L'9') return true;
    return false;
}

TEST(Win32Errors, SystemTextsNameTheirSubjectInsteadOfAPlaceholder) {
    // The system's text for a file that is no program speaks of it as %1.
    const std::wstring named = SystemMessage(ERROR_BAD_EXE_FORMAT, L"dll\\directCOM.dll");
    EXPECT_NE(named.find(L"dll\\directCOM.dll"), std::wstring::npos) << ToUtf8(named);
    EXPECT_FALSE(HasPlaceholder(named)) << ToUtf8(named);
    const std::wstring unnamed = SystemMessage(ERROR_BAD_EXE_FORMAT);
    EXPECT_NE(unnamed.find(kUnnamedSubject), std::wstring::npos) << ToUtf8(unnamed);

    // Every text the system has reads without one, named or not.
    int withPlaceholders = 0;
    // Each code is read twice. The raw read with FORMAT_MESSAGE_IGNORE_INSERTS counts texts that
    // really contain an insert. The reads through SystemMessage, with an empty and a non-empty
    // subject, must leave no insert behind.
    for (DWORD code = 0; code < 16000; ++code) {
        wchar_t* raw = nullptr;
        if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr) &&
            raw && HasPlaceholder(raw))
            ++withPlaceholders;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, so it is freed here;
        // raw stays null when no text exists.
        if (raw) LocalFree(raw);
        for (const wchar_t* subject : {L"", L"a.dll"}) {
            const std::wstring text = SystemMessage(code, subject);
            EXPECT_FALSE(HasPlaceholder(text)) << code << ": " << ToUtf8(text);
        }
    }
    // Without at least one raw text that holds an insert, the loop above would pass without ever
    // testing the filling.
    EXPECT_GT(withPlaceholders, 0) << "no system text with a placeholder to fill";
}

// Every insert from %1 up is replaced by the subject whatever its number, so "%2" and "%12" both
// become x.dll. A "!…!" format after the number is dropped, "%%" and "%." lose their '%', and
// "%0", "%n" and a trailing '%' stay as written.
TEST(Win32Errors, PlaceholdersAreFilledAndEscapesUndone) {
    const struct {
        const wchar_t* text;
        const wchar_t* want;
    } cases[] = {
        {L"%1 的 EXE 格式无效。", L"x.dll 的 EXE 格式无效。"},
        {L"未在文件 %2 中发现消息 0x%1。", L"未在文件 x.dll 中发现消息 0xx.dll。"},
        {L"%1!s! 与 %12!d! 不符", L"x.dll 与 x.dll 不符"},
        {L"100%% 完成%.", L"100% 完成."},
        {L"%0 与 %n 与末尾的 %", L"%0 与 %n 与末尾的 %"},
        {L"没有占位", L"没有占位"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, L"x.dll"), c.want) << ToUtf8(c.text);
}

// Answering WM_USER with 42 lets the test tell that a window of the registered class really runs
// this procedure.
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) return 42;
    return DefWindowProcW(h, m, w, l);
}

TEST(Win32Windows, AClassIsRegisteredOnceAndWindowTextsComeBackWhole) {
    // Registering the same name a second time still reports success. The class keeps the given
    // style and procedure and gets the arrow cursor.
    ASSERT_TRUE(RegisterWindowClass({L"Win32HelperTest", CountingProc, CS_DBLCLKS}));
    EXPECT_TRUE(RegisterWindowClass({L"Win32HelperTest", CountingProc, CS_DBLCLKS}));  // already there
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExW(ThisModule(), L"Win32HelperTest", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.lpfnWndProc, &CountingProc);
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));

    HWND w = CreateWindowExW(0, L"Win32HelperTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ThisModule(), nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 42);
    EXPECT_EQ(GetWindowString(w), L"");
    // The text is far longer than a small fixed buffer would hold, so the round trip shows that
    // GetWindowString returns the whole text.
    const std::wstring longText = std::wstring(600, L'长') + L"印刷账务管理";
    SetWindowString(w, longText);
    EXPECT_EQ(GetWindowString(w), longText);
    SetWindowString(w, L"");
    EXPECT_EQ(GetWindowString(w), L"");
    DestroyWindow(w);
    // A null window gives an empty string, not an error.
    EXPECT_EQ(GetWindowString(nullptr), L"");
}

TEST(Win32Text, AnsiIsCodePage936AndUtf8RoundTrips) {
    // The byte counts checked below only hold under code page 936, so the test stops here under
    // any other page instead of reporting mismatches.
    ASSERT_EQ(GetACP(), 936u) << "the tests run with the users' code page";
    const std::wstring mixed = L"印刷 O'Brien 12.5";
    const std::string ansi = ToAnsi(mixed);
    EXPECT_EQ(ansi.size(), 2u * 2 + 13);  // two double-byte characters, thirteen single ones
    EXPECT_EQ(ansi.substr(0, 4), "\xD3\xA1\xCB\xA2");  // 印刷 in GBK
    EXPECT_EQ(FromAnsi(ansi), mixed);
    EXPECT_EQ(ToUtf8(L"印"), "\xE5\x8D\xB0");
    EXPECT_EQ(FromUtf8("\xE5\x8D\xB0\x41"), L"印A");
    EXPECT_EQ(FromUtf8(ToUtf8(mixed)), mixed);
    EXPECT_EQ(ToAnsi(L""), "");
    EXPECT_EQ(FromAnsi(""), L"");
    // True for characters that take two bytes in the ANSI code page, including full-width
    // punctuation, and false for ASCII letters and the space.
    EXPECT_TRUE(IsDoubleByte(L'印'));
    EXPECT_TRUE(IsDoubleByte(L'，'));
    EXPECT_FALSE(IsDoubleByte(L'A'));
    EXPECT_FALSE(IsDoubleByte(L' '));
}

}  // namespace
