/*
 * Small Win32 helpers shared across the program, most of them thin wrappers that turn API results
 * into owned strings or plain structs. ModuleFolder combines ModuleFileName with
 * FolderWithBackslash. The twips and pixel helpers all start from ScreenDpi. SystemReason builds
 * on SystemMessage, which hands the system's text to FillPlaceholders. The text conversions all go
 * through a two-pass size-then-convert helper. The Wine name conversions look up Wine's exports at
 * each call, so on Windows they simply return empty.
 */
#include "common/win/Win32.h"

#include <cmath>
#include <cwchar>

namespace tavrin::win {

// The address of ThisModule itself lies in the module this code is compiled into, so a lookup by
// that address yields that module. The unchanged-refcount flag means nothing has to be freed
// afterwards. If the lookup fails, m stays null.
HMODULE ThisModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &m);
    return m;
}

std::wstring ModuleFileName(HMODULE module) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // A full buffer means the name was cut short, so the buffer doubles (260, 520, 1040, ...)
        // until the result is shorter than the buffer. A return of 0 is an error and gives empty.
        DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

// Examples: "C:\a\b.txt" gives "C:\a\", "C:\x" gives "C:\", and a name with no separator gives
// "\". A folder that already ends in a separator, as with doubled separators, gets no second one.
std::wstring FolderWithBackslash(std::wstring_view filePath) {
    size_t cut = filePath.find_last_of(L"\\/");
    std::wstring folder(cut == std::wstring_view::npos ? std::wstring_view{} : filePath.substr(0, cut));
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'\\';
    return folder;
}

std::wstring ModuleFolder(HMODULE module) { return FolderWithBackslash(ModuleFileName(module)); }

std::wstring WithoutTrailingBackslash(std::wstring_view folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
    return std::wstring(folder);
}

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

// An export of Wine's kernel32, null where there is none (on Windows).
template <typename F>
F WineExport(const char* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // A FARPROC is turned into the requested function type by way of void*. A missing export gives
    // null, just as a missing module does.
    return kernel ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

}  // namespace

std::string UnixFileName(const std::wstring& path) {
    const auto toUnix = WineExport<char*(CDECL*)(LPCWSTR)>("wine_get_unix_file_name");
    char* name = toUnix ? toUnix(path.c_str()) : nullptr;
    if (!name) return {};
    std::string out = name;
    // The name comes back on the process heap, so it is copied into an owned string first and then
    // freed with HeapFree.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

std::wstring DosFileName(const std::string& unixPath) {
    const auto toDos = WineExport<WCHAR*(CDECL*)(LPCSTR)>("wine_get_dos_file_name");
    WCHAR* name = toDos ? toDos(unixPath.c_str()) : nullptr;
    if (!name) return {};
    std::wstring out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

bool WaitAnswering(HANDLE object, DWORD ms) {
    // The deadline is fixed once, so however often sent messages wake the wait, the total stays
    // near `ms`. Past the deadline, `left` is 0 and the wait only polls.
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
        const DWORD woken = MsgWaitForMultipleObjectsEx(1, &object, left, QS_SENDMESSAGE | QS_PAINT, 0);
        if (woken == WAIT_OBJECT_0) return true;
        // Only the extra index means a sent message or paint is waiting. A timeout or WAIT_FAILED
        // ends the wait with false.
        if (woken != WAIT_OBJECT_0 + 1) return false;
        // A message sent from another thread is handled inside PeekMessage. A window that
        // leaves its paint undone would be handed it again at once: each is painted once.
        MSG msg;
        // A PeekMessage limited to WM_PAINT still dispatches pending sent messages. The cap of 256
        // makes sure the object is checked again even if paints keep arriving. Input is outside
        // both the filter and the wake mask, so it stays queued.
        for (int n = 0; n < 256 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n)
            DispatchMessageW(&msg);
    }
}

Dpi ScreenDpi() {
    // When no screen DC is available, the Dpi defaults of 96 are returned.
    Dpi d;
    if (HDC screen = GetDC(nullptr)) {
        d.x = GetDeviceCaps(screen, LOGPIXELSX);
        d.y = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return d;
}

int TwipsPerPixel(int dotsPerInch) {
    if (dotsPerInch <= 0) return 15;
    // Nearest, halves to even: the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(kTwipsPerInch) / dotsPerInch));
}

Twips ScreenTwipsPerPixel() {
    Dpi d = ScreenDpi();
    return {TwipsPerPixel(d.x), TwipsPerPixel(d.y)};
}

NumberMarks UserNumberMarks() {
    // One character and its terminator: a longer mark is none a box can type.
    auto mark = [](LCTYPE type, wchar_t none) {
        wchar_t text[8] = {};
        // GetLocaleInfoEx counts the terminator, so a result of exactly 2 means a single
        // character. A failed call returns 0 and so also falls back to `none`.
        return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 8) == 2 ? text[0] : none;
    };
    return {mark(LOCALE_SDECIMAL, L'.'), mark(LOCALE_STHOUSAND, 0)};
}

SIZE HimetricToScreenPixels(long width, long height) {
    constexpr int kHimetricPerInch = 2540;
    const Dpi d = ScreenDpi();
    // MulDiv rounds to the nearest value: 2540 HIMETRIC at 96 dpi gives 96 pixels, and 1000 gives
    // 38.
    return {MulDiv(width, d.x, kHimetricPerInch), MulDiv(height, d.y, kHimetricPerInch)};
}

double ExactTwipsPerPixel(int dotsPerInch) {
    // Unlike TwipsPerPixel, the result is not rounded: 192 dpi gives 7.5.
    return dotsPerInch > 0 ? static_cast<double>(kTwipsPerInch) / dotsPerInch : 15.0;
}

// Worked trace for "%1!s! x": the '%' and '1' are consumed, then everything up to the closing '!'
// is skipped, leaving subject plus " x". "%12" consumes both digits, while "%100" takes "%10" and
// keeps the final "0". A trailing '%', or one before any other character such as "%n", is copied
// unchanged.
std::wstring FillPlaceholders(std::wstring_view text, std::wstring_view subject) {
    std::wstring out;
    out.reserve(text.size() + subject.size());
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (c != L'%' || next == L'\0') {
            out += c;
        } else if (next >= L'1' && next <= L'9') {
            i += 1;
            if (i + 1 < text.size() && digit(text[i + 1])) ++i;
            // An insert's format, as in %1!s!, goes with it.
            if (i + 1 < text.size() && text[i + 1] == L'!') {
                const size_t end = text.find(L'!', i + 2);
                // If the format '!' is never closed, i stays on the digit, so the '!' and what
                // follows are copied as ordinary text after the subject.
                if (end != std::wstring_view::npos) i = end;
            }
            out += subject;
        } else if (next == L'%' || next == L'.' || next == L'!') {
            out += next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring SystemMessage(DWORD code, std::wstring_view subject) {
    wchar_t* buf = nullptr;
    // Inserts are ignored, so "%1" survives in the system text for FillPlaceholders to fill.
    // Language 0 lets the system choose the language. The system allocates the buffer, which is
    // released with LocalFree.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring text = n && buf ? std::wstring(buf, n) : std::wstring();
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return FillPlaceholders(text, subject.empty() ? std::wstring_view(kUnnamedSubject) : subject);
}

std::wstring SystemReason(DWORD code, std::wstring_view subject) {
    std::wstring text = SystemMessage(code, subject);
    if (!text.empty()) return text;
    wchar_t buf[32];
    // Example: code 5 with no system text shows as "错误代码 0x00000005". Thirty-two wide characters
    // hold that text with room to spare.
    swprintf(buf, 32, L"错误代码 0x%08lX", static_cast<unsigned long>(code));
    return buf;
}

bool RegisterWindowClass(const WindowClass& c) {
    HINSTANCE inst = c.instance ? c.instance : ThisModule();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A class this instance already has is reported as present and left unregistered. The struct
    // is then cleared so nothing from the lookup is carried into the new registration.
    if (GetClassInfoExW(inst, c.name, &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.hInstance = inst;
    wc.hCursor = c.cursor ? LoadCursorW(nullptr, c.cursor) : nullptr;
    wc.hbrBackground = c.background;
    wc.hIcon = c.icon;
    wc.lpszClassName = c.name;
    // ERROR_CLASS_ALREADY_EXISTS also counts as success, covering a class registered after the
    // lookup.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::wstring GetWindowString(HWND hwnd) {
    if (!hwnd) return {};
    int n = GetWindowTextLengthW(hwnd);
    if (n <= 0) return {};
    // The length reported can exceed the real text, so the string is trimmed to the count
    // GetWindowTextW actually copied. The extra slot holds the terminator.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(hwnd, s.data(), n + 1)));
    return s;
}

void SetWindowString(HWND hwnd, const std::wstring& text) {
    if (hwnd) SetWindowTextW(hwnd, text.c_str());
}

namespace {

std::string Narrow(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    // The first call only measures. Because the length is passed explicitly, no terminator is
    // converted. A failure at either step gives empty.
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Widen(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

}  // namespace

std::string ToAnsi(std::wstring_view text) { return Narrow(CP_ACP, text); }
std::wstring FromAnsi(std::string_view bytes) { return Widen(CP_ACP, bytes); }
std::string ToUtf8(std::wstring_view text) { return Narrow(CP_UTF8, text); }
std::wstring FromUtf8(std::string_view bytes) { return Widen(CP_UTF8, bytes); }

bool IsDoubleByte(wchar_t c) {
    // Characters below 0x80 count as one byte without asking. A character the code page lacks
    // becomes its one-byte default, so the answer is false.
    if (c < 0x80) return false;
    char buf[4];
    return WideCharToMultiByte(CP_ACP, 0, &c, 1, buf, sizeof buf, nullptr, nullptr) == 2;
}

}  // namespace tavrin::win
