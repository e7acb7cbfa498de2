/*
 * Shows the library's about bitmap in a topmost popup whose client area is exactly the bitmap's
 * size, centred on the screen, and runs a local message loop until that popup is destroyed.
 * ShowAboutPicture loads the bitmap and passes its handle as creation data; AboutProc keeps it in
 * GWLP_USERDATA and blits it on every paint. g_open holds the popup while it exists, so a second
 * call returns at once; WM_DESTROY clears it. The bitmap is owned by ShowAboutPicture's local,
 * which outlives the popup because the loop only ends once the window is gone.
 */
#include "win/AboutBox.h"

#include "win/Gdi.h"
#include "win/Resources.h"

namespace tavrin::listview {

namespace {

const wchar_t kClass[] = L"TavrinListAbout";
// The popup while it exists, else null; read by OpenAboutBox and used to refuse a second box.
HWND g_open = nullptr;

LRESULT CALLBACK AboutProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            // The bitmap handle from CreateWindowExW's last argument; WM_PAINT reads it back.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            break;
        case WM_ERASEBKGND:
            // Nothing is erased, since the paint covers the whole client area with the bitmap.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            auto bmp = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            HDC mem = CreateCompatibleDC(dc);
            {
                Selected s(mem, bmp);
                BITMAP bm{};
                GetObjectW(bmp, sizeof(bm), &bm);
                BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            }
            DeleteDC(mem);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // A press of any mouse button closes the box; the loop in ShowAboutPicture then ends.
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            // Cleared only for the tracked popup.
            if (g_open == hwnd) g_open = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HWND OpenAboutBox() { return g_open; }

void ShowAboutPicture(HWND owner) {
    // Only one box at a time.
    if (g_open) return;
    Bitmap picture(LoadSkinBitmapHandle(L"ABOUT"));
    if (!picture) return;
    BITMAP bm{};
    GetObjectW(picture.get(), sizeof(bm), &bm);
    HINSTANCE inst = ResourceModule();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The class is registered on first use and reused afterwards.
    if (!GetClassInfoExW(inst, kClass, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &AboutProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
    }
    RECT r{0, 0, bm.bmWidth, bm.bmHeight};
    // Grows the rectangle by the border so the client area equals the bitmap size.
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND box = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, L"About TavrinListView", WS_POPUP | WS_BORDER,
                               (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                               root, nullptr, inst, picture.get());
    if (!box) return;
    g_open = box;
    // The owner is disabled only if it was enabled, so a window disabled elsewhere is not enabled
    // again at 161.
    const bool disable = root && IsWindowEnabled(root);
    if (disable) EnableWindow(root, FALSE);
    ShowWindow(box, SW_SHOW);
    UpdateWindow(box);
    MSG msg;
    bool quit = false;
    while (IsWindow(box)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 on error; the quit is remembered and posted again
        // at 163 with its exit code from msg.wParam, so the outer loop still ends.
        if (got <= 0) {
            quit = got == 0;
            if (IsWindow(box)) DestroyWindow(box);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (disable) EnableWindow(root, TRUE);
    if (root) SetActiveWindow(root);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

}  // namespace tavrin::listview
