/*
 * Test-side helpers that drive windows the way a user or the system would: clicks, keys,
 * characters and pastes are sent as window messages, an input-method composition is replayed
 * through the window's input context, and modal loops are steered by a thread timer. Screen areas
 * are captured into a Surface and written as PNG files under the source tree. Before any test
 * runs, a static initializer marks the test program's windows as unmanaged for Wine. DriveModal
 * and the timer callback share one global driver pointer, which is saved and restored so that
 * nested calls work.
 */
#include "platform/controls/tests/TestSupport.h"

#include <cstring>

#include <imm.h>
#include <objidl.h>
#include <propidl.h>
#include <gdiplus.h>

#include "common/win/Win32.h"
#include "platform/controls/Drawing.h"
#include "platform/controls/Form.h"
#include "platform/controls/TavrinText.h"

namespace tavrin::controls::test {

namespace {
// Without a window manager under Xvfb, Wine waits two seconds for every
// managed window it hides; the test programs ask for unmanaged windows.
const bool kUnmanaged = [] {
    std::wstring name = win::ModuleFileName();
    // Keeps only the executable's base name: "C:\bin\TextTest.exe" becomes "TextTest.exe", the
    // name under which the per-program settings are keyed.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    std::wstring key = L"Software\\Wine\\AppDefaults\\" + name + L"\\X11 Driver";
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
        // The length 4 is L"N" with its terminator: two wchar_t of two bytes each.
        RegSetValueExW(k, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 4);
        RegCloseKey(k);
    }
    return true;
}();
}  // namespace

std::wstring DistDir() {
    // Each narrow char is widened as it is, and each '/' becomes '\', so the build path becomes a
    // Z: drive path.
    std::string d = TAVRIN_DIST_DIR;
    std::wstring w = L"Z:";
    for (char c : d) w += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return w;
}

void UseBuildSkins() {
    SetDefaultSkinRoot(DistDir());
    // 15 twips per pixel is 96 pixels per inch, since 1440 / 15 = 96.
    SetTwipsPerPixel(15, 15);
}

void Click(HWND w, int x, int y) {
    // The move comes first so that the control sees the pointer at the point before the press.
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void DoubleClick(HWND w, int x, int y) {
    Click(w, x, y);
    // This follows the order a real double click gives: down, up, double-click, up.
    SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void RightClick(HWND w, int x, int y) {
    SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    SendMessageW(w, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
}

void TypeText(HWND w, const std::wstring& text) {
    // An lParam of 1 is a repeat count of one.
    for (wchar_t c : text) SendMessageW(w, WM_CHAR, c, 1);
}

bool ComposeText(HWND w, const std::wstring& text) {
    // The input context acts for the focused window, so the window takes the focus before the
    // context is used.
    SetFocus(w);
    HIMC imc = ImmGetContext(w);
    if (!imc) return false;
    const BOOL wasOpen = ImmGetOpenStatus(imc);
    ImmSetOpenStatus(imc, TRUE);
    const bool composed =
        ImmSetCompositionStringW(imc, SCS_SETSTR, const_cast<wchar_t*>(text.c_str()),
                                 static_cast<DWORD>(text.size() * sizeof(wchar_t)), nullptr, 0) &&
        ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    // The characters wait in the queue as posted WM_CHAR, whatever else is there.
    MSG m;
    while (PeekMessageW(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE)) DispatchMessageW(&m);
    Pump();
    // The open state is restored so that the next test starts with the input method as it was.
    ImmSetOpenStatus(imc, wasOpen);
    ImmReleaseContext(w, imc);
    return composed;
}

void Key(HWND w, UINT vk) {
    SendMessageW(w, WM_KEYDOWN, vk, 1);
    // In 0xC0000001, bits 30 and 31 mark the release of a key that was down, with a repeat count
    // of one.
    SendMessageW(w, WM_KEYUP, vk, 0xC0000001);
}

bool PutOnClipboard(HWND owner, const std::wstring& text) {
    // Another program of the session may hold the clipboard a moment (under Wine its X11
    // clipboard manager opens it after each change): the paste waits for it, a minute at
    // most, as a user would try again.
    const ULONGLONG until = GetTickCount64() + 60000;
    while (!OpenClipboard(owner)) {
        if (GetTickCount64() > until) return false;
        Sleep(10);
    }
    EmptyClipboard();
    // The terminator is copied too: "ab" needs (2 + 1) * 2 = 6 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (h) {
        if (void* p = GlobalLock(h)) {
            memcpy(p, text.c_str(), bytes);
            GlobalUnlock(h);
            // Once SetClipboardData succeeds, the clipboard owns the memory; only a failed
            // hand-over leaves it to be freed below.
            put = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
        }
        if (!put) GlobalFree(h);
    }
    CloseClipboard();
    return put;
}

bool PasteText(HWND edit, const std::wstring& text) {
    if (!PutOnClipboard(edit, text)) return false;
    // True only says that the clipboard was filled; whether the box took the text is left to its
    // WM_PASTE handling.
    SendMessageW(edit, WM_PASTE, 0, 0);
    return true;
}

void KeypadDecimal(HWND w, wchar_t mark) {
    const LPARAM down = (0x53 << 16) | 1;  // the keypad's Del/. key, not extended
    SendMessageW(w, WM_KEYDOWN, VK_DECIMAL, down);
    SendMessageW(w, WM_CHAR, mark, down);
    SendMessageW(w, WM_KEYUP, VK_DECIMAL, down | 0xC0000000);
}

// Keeps whatever SetRefusalSound returns and gives it back in the destructor, so counters nest in
// the order they were made.
RefusalBeeps::RefusalBeeps() : previous_(SetRefusalSound([this] { ++count_; })) {}

RefusalBeeps::~RefusalBeeps() { SetRefusalSound(std::move(previous_)); }

void PressKey(HWND w, UINT vk) {
    PostMessageW(w, WM_KEYDOWN, vk, 1);
    PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
    // Posted rather than sent, so the keys go through the message loop that PumpMessages runs.
    PumpMessages();
}

void Pump() {
    MSG m;
    // At most 50 messages per call, so a window that keeps posting to itself cannot hold the test
    // here for ever.
    for (int i = 0; i < 50 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

namespace {
// State of one DriveModal call: the step to repeat, the fallback, the ticks left and whether the
// driver has finished.
struct Driver {
    std::function<bool()> step;
    std::function<void()> giveUp;
    int left = 0;
    bool done = false;
};
Driver* g_driver = nullptr;

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    Driver* d = g_driver;
    if (!d || d->done) {
        KillTimer(nullptr, id);
        return;
    }
    // A step that opens its own modal loop dispatches timer messages again; this flag makes those
    // nested ticks return without work.
    static bool inside = false;
    if (inside) return;  // a step that runs its own modal loop
    inside = true;
    bool finished = false;
    // The giving-up tick is counted too: with maxTicks 3, ticks 1 and 2 run step and tick 3 runs
    // giveUp, so step runs at most maxTicks - 1 times.
    if (--d->left <= 0) {
        d->done = true;
        if (d->giveUp) d->giveUp();
        finished = true;
    } else if (d->step()) {
        d->done = true;
        finished = true;
    }
    inside = false;
    if (finished) KillTimer(nullptr, id);
}
}  // namespace

void DriveModal(const std::function<void()>& run, const std::function<bool()>& step,
                const std::function<void()>& giveUp, int maxTicks) {
    Driver d{step, giveUp, maxTicks, false};
    // The outer driver is saved and restored after run, so a DriveModal inside a step leaves the
    // outer one working.
    Driver* previous = g_driver;
    g_driver = &d;
    UINT_PTR id = SetTimer(nullptr, 0, 15, Tick);
    run();
    // The timer stops here even if run returned before the driver had finished.
    KillTimer(nullptr, id);
    g_driver = previous;
}

std::unique_ptr<Surface> CaptureScreen(const RECT& rect) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // An empty or inverted rectangle yields null rather than a zero-sized surface.
    if (w <= 0 || h <= 0) return nullptr;
    auto shot = std::make_unique<Surface>(w, h);
    HDC screen = GetDC(nullptr);
    BitBlt(shot->dc(), 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return shot;
}

bool SaveScreen(const Surface& shot, const std::wstring& file) {
    if (!EnsureGdiplus()) return false;
    std::wstring folder = L"Z:";
    for (const char* c = TAVRIN_SOURCE_DIR; *c; ++c) folder += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    // CreateDirectoryW makes one level at a time, so docs is created before docs\screens; a folder
    // that already exists makes the call fail harmlessly.
    CreateDirectoryW((folder + L"\\docs").c_str(), nullptr);
    folder += L"\\docs\\screens";
    CreateDirectoryW(folder.c_str(), nullptr);
    Gdiplus::Bitmap image(shot.bitmap(), nullptr);
    const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    return image.Save((folder + L"\\" + file).c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool SaveScreenshot(const RECT& rect, const std::wstring& file, std::vector<uint32_t>* pixels) {
    auto shot = CaptureScreen(rect);
    if (!shot) return false;
    // The size_t cast keeps width * height from being computed in int; the pixels are copied
    // before saving, so a failed save still leaves them filled.
    if (pixels) pixels->assign(shot->bits(), shot->bits() + static_cast<size_t>(shot->width()) * shot->height());
    return SaveScreen(*shot, file);
}

}  // namespace tavrin::controls::test
