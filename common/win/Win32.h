#pragma once
// The small Win32 pieces every part of the system needs once: where a module
// lives, the screen's twips per pixel, the system's text for an error code,
// window classes, window texts, and the text conversions between UTF-16 and
// the ANSI code page (936 on the users' systems) or UTF-8. Compiled into
// every module that links it, so ThisModule() names that module.
#include <windows.h>

#include <string>
#include <string_view>

namespace tavrin::win {

// ------------------------------------------------------------ modules and folders

// The module (exe, dll or ocx) whose code calls this.
HMODULE ThisModule();
// The full path of a module's file (null: the program's exe); empty when it cannot be had.
std::wstring ModuleFileName(HMODULE module = nullptr);
// The folder of a file path with exactly one trailing backslash ("C:\\" stays "C:\\").
std::wstring FolderWithBackslash(std::wstring_view filePath);
// The folder of a module's file, with one trailing backslash (null: the program's exe).
std::wstring ModuleFolder(HMODULE module = nullptr);
// A folder without its trailing backslashes ("C:\\a\\" becomes "C:\\a").
std::wstring WithoutTrailingBackslash(std::wstring_view folder);

// True when the program runs on Wine rather than on Windows: Wine's ntdll
// exports wine_get_version, Windows' has no such entry.
bool UnderWine();
// The Linux name Wine acts on for a Windows path ("C:\\a" or "\\\\?\\C:\\a"), in the
// system's bytes; empty on Windows, or where Wine has none.
std::string UnixFileName(const std::wstring& path);
// The Windows name Wine gives a Linux path ("/mnt/x"); empty on Windows, or where Wine
// has none.
std::wstring DosFileName(const std::string& unixPath);

// ------------------------------------------------------------ screen units

inline constexpr int kTwipsPerInch = 1440;
struct Dpi {
    int x = 96, y = 96;
};
// Dots per inch of the screen.
Dpi ScreenDpi();
// Whole twips per pixel at that resolution, to the nearest (halves to even); 15 for none.
int TwipsPerPixel(int dotsPerInch);
// The screen's whole twips per pixel (15 at 96 dots per inch).
struct Twips {
    int x = 15, y = 15;
};
Twips ScreenTwipsPerPixel();
// Exact twips per pixel, for the controls that keep fractions.
double ExactTwipsPerPixel(int dotsPerInch);
// A picture's size in HIMETRIC (0.01 mm, 2540 per inch) as screen pixels, as
// an icon or metafile is drawn at its natural size.
SIZE HimetricToScreenPixels(long width, long height);

// ------------------------------------------------------------ error texts

// The system's text for an error code, trailing blanks and line ends removed;
// empty when the system has none. Some texts hold placeholders for what they
// speak of ("%1 的 EXE 格式无效"): they are filled with `subject`, the file
// the caller was working on, or with kUnnamedSubject when it names none.
std::wstring SystemMessage(DWORD code, std::wstring_view subject = {});
inline constexpr const wchar_t* kUnnamedSubject = L"该文件";
// SystemMessage, or "错误代码 0x…" for a code the system has no text for: a
// reason to show the user is never empty.
std::wstring SystemReason(DWORD code, std::wstring_view subject = {});
// A system text with its placeholders (%1 … %99, each with or without a
// !format!) filled with `subject`, and its %% and %. escapes undone.
std::wstring FillPlaceholders(std::wstring_view text, std::wstring_view subject);

// ------------------------------------------------------------ windows

struct WindowClass {
    const wchar_t* name = nullptr;
    WNDPROC proc = nullptr;
    UINT style = 0;
    LPCWSTR cursor = IDC_ARROW;   // a system cursor, or null for none
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    HINSTANCE instance = nullptr;  // null: ThisModule()
};
// Registers the class unless this module has it already; true when it is there.
bool RegisterWindowClass(const WindowClass& c);

// The system's wait cursor while a long task runs on the window's thread (no message is
// handled meanwhile, so nothing sets another); the cursor before comes back at the end.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// Waits at most `ms` for the object to be signalled, true when it was. Meanwhile the
// thread goes on answering what other threads send its windows and repainting them, so
// that they are not taken for hung; what the user does waits in the queue until after.
bool WaitAnswering(HANDLE object, DWORD ms);

// A window's text, whole, however long it is.
std::wstring GetWindowString(HWND hwnd);
void SetWindowString(HWND hwnd, const std::wstring& text);

// ------------------------------------------------------------ the user's region

// The decimal and group marks of the user's regional format, read as they are
// now (the user may change them while the program runs): '.' for a decimal
// mark that is not one character, 0 (none) for such a group mark.
struct NumberMarks {
    wchar_t decimal = L'.';
    wchar_t group = L',';
};
NumberMarks UserNumberMarks();

// ------------------------------------------------------------ text conversions

// The ANSI code page's bytes for a text (code page 936 on the users' systems).
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view bytes);
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);
// True when the character takes two bytes in the ANSI code page (a Chinese
// character in 936); false for one-byte characters.
bool IsDoubleByte(wchar_t c);

}  // namespace tavrin::win
