// A plain frame with the three-panel status bar: what start-up opens until the
// login window and the skinned main window take its place.
#include "StartWindow.h"

#include <commctrl.h>

#include "Module.h"
#include "Startup.h"

namespace tavrin::app {
namespace {

// Set by InstallStartWindows before either start callback can run; used for the frame's class and
// its status bar.
HINSTANCE g_instance = nullptr;
// Null once the frame is destroyed; the status writer checks it before sending.
HWND g_status = nullptr;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        g_status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                   hwnd, nullptr, g_instance, nullptr);
        // Right edges of the panels in client pixels: 0–200, 200–500, and the rest up to the
        // border (-1).
        int edges[3] = {200, 500, -1};
        SendMessageW(g_status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
        // Start-up's status text lands in the panel the caller names; the second argument is
        // ignored.
        SetStatusWriter([](int16_t panel, int16_t, const std::wstring& text) {
            if (g_status) SendMessageW(g_status, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.c_str()));
        });
        return 0;
    }
    case WM_SIZE:
        // The status bar sizes itself to its parent when it gets WM_SIZE, so the frame only
        // forwards it.
        SendMessageW(g_status, WM_SIZE, 0, 0);
        return 0;
    case WM_DESTROY:
        // The writer is detached before the handle is cleared, so later status text cannot reach a
        // destroyed bar; PostQuitMessage(0) ends the loop.
        SetStatusWriter(nullptr);
        g_status = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void ShowFrame(const std::wstring& user, const std::wstring& info) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = L"TavrinStartFrame";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"印刷账务管理 - TavrinAccount", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 1000, 700, nullptr, nullptr, g_instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    auto& m = Module();
    SetStatusText(m.StatusPanelUser, user);
    SetStatusText(m.StatusPanelInfo, info);
}

}  // namespace

void InstallStartWindows(HINSTANCE instance) {
    g_instance = instance;
    SetStartWindows({
        [] { ShowFrame(L"登录", L"数据库已打开, 需要登录"); },
        [] { ShowFrame(Module().CurrentUser, L"数据库已打开"); },
    });
}

}  // namespace tavrin::app
