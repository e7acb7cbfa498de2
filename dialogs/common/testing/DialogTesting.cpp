/*
 * Test helpers that turn what a dialog shows into comparable pixels. A bitmap file, or a hosted
 * control's own drawing, becomes a 0xRRGGBB Pixels grid, and Find locates one grid inside another.
 * PickerRow uses that search to turn a list row into a click point. CaptureWindow and
 * SaveScreenshot take the window from the screen after letting it repaint.
 */
#include "dialogs/common/testing/DialogTesting.h"

#include <ole2.h>

#include <algorithm>

#include "common/gdi/GdiHandles.h"
#include "platform/controls/tests/TestSupport.h"

namespace tavrin::dialogs::testing {

namespace {

// Reads the bitmap as 32-bit rows, top row first, and gives empty Pixels when GetDIBits fails. The
// fourth byte is cleared so each value is 0xRRGGBB, whatever that byte held.
Pixels FromDc(HDC dc, HBITMAP bmp, int w, int h) {
    Pixels out;
    BITMAPINFO bi = gdi::TopDownDib32(w, h);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    if (!GetDIBits(dc, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS)) return out;
    for (auto& p : px) p &= 0xFFFFFF;
    out.w = w;
    out.h = h;
    out.px = std::move(px);
    return out;
}

}  // namespace

Pixels ReadBitmapFile(const std::wstring& file) {
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bmp) return {};
    BITMAP b{};
    GetObjectW(bmp, sizeof(b), &b);
    HDC dc = CreateCompatibleDC(nullptr);
    Pixels out = FromDc(dc, bmp, b.bmWidth, b.bmHeight);
    DeleteDC(dc);
    DeleteObject(bmp);
    return out;
}

// Draws the control through its IViewObject into an off-screen bitmap the size of its client area.
// The result is empty when there is no dispatch, the window has zero size, or no view object is
// given.
Pixels RenderControl(olehost::FormControl& control) {
    RECT rc{};
    GetClientRect(control.Hwnd(), &rc);
    const int w = rc.right, h = rc.bottom;
    if (!control.Dispatch() || w <= 0 || h <= 0) return {};
    ComPtr<IViewObject> view;
    if (FAILED(control.Dispatch()->QueryInterface(IID_IViewObject, view.PutVoid()))) return {};
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECTL bounds{0, 0, w, h};
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0);
    // The bitmap is deselected before reading because GetDIBits requires a bitmap that is not
    // selected into a DC.
    SelectObject(mem, old);
    Pixels out = FromDc(mem, bmp, w, h);
    DeleteObject(bmp);
    DeleteDC(mem);
    return out;
}

std::vector<POINT> Find(const Pixels& hay, const Pixels& img) {
    std::vector<POINT> out;
    // An empty image would match at every position, so it gives no matches; an image larger than
    // the haystack also gives none, since the loops never run.
    if (img.w == 0 || img.h == 0) return out;
    for (int y = 0; y + img.h <= hay.h; ++y)
        for (int x = 0; x + img.w <= hay.w; ++x) {
            bool same = true;
            // A position is dropped at the first row that differs.
            for (int j = 0; j < img.h && same; ++j)
                same = std::equal(img.px.begin() + static_cast<size_t>(j) * img.w,
                                  img.px.begin() + static_cast<size_t>(j + 1) * img.w,
                                  hay.px.begin() + static_cast<size_t>(y + j) * hay.w + x);
            if (same) out.push_back({x, y});
        }
    return out;
}

POINT PickerRow(olehost::FormControl& list, size_t i) {
    const auto at = Find(RenderControl(list), ReadBitmapFile(controls::test::DistDir() + L"\\Skin\\ask\\map0.bmp"));
    // The point lies 12 pixels right of and below the picture's corner, inside the row. When fewer
    // than i+1 pictures are found, (-100, -100) lies outside the list; for example, i = 2 needs
    // three matches.
    return at.size() > i ? POINT{at[i].x + 12, at[i].y + 12} : POINT{-100, -100};
}

void ClickAt(HWND w, POINT p) { controls::test::Click(w, p.x, p.y); }

void DoubleClickAt(HWND w, POINT p) { controls::test::DoubleClick(w, p.x, p.y); }

std::unique_ptr<controls::Surface> CaptureWindow(HWND window) {
    // Ten repaint-and-pump rounds with 10 ms pauses (about 100 ms) let child windows and hosted
    // controls finish drawing.
    for (int i = 0; i < 10; ++i) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        controls::PumpMessages();
        Sleep(10);
    }
    RECT r;
    // The screen rectangle is captured, so whatever lies over the window shows too.
    GetWindowRect(window, &r);
    return controls::test::CaptureScreen(r);
}

bool SaveScreen(const controls::Surface& shot, const wchar_t* file) { return controls::test::SaveScreen(shot, file); }

bool SaveScreenshot(controls::Form& form, const wchar_t* file) {
    // HWND_TOP raises the form above its siblings, and SWP_NOSIZE keeps its size while it moves.
    SetWindowPos(form.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    return SaveScreen(*CaptureWindow(form.Hwnd()), file);
}

}  // namespace tavrin::dialogs::testing
