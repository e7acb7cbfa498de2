#include "dialogs/common/testing/DialogTesting.h"

#include <gdiplus.h>
#include <ole2.h>

#include <algorithm>

#include "common/gdi/GdiHandles.h"
#include "platform/controls/tests/TestSupport.h"

namespace tavrin::dialogs::testing {

namespace {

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
    SelectObject(mem, old);
    Pixels out = FromDc(mem, bmp, w, h);
    DeleteObject(bmp);
    DeleteDC(mem);
    return out;
}

std::vector<POINT> Find(const Pixels& hay, const Pixels& img) {
    std::vector<POINT> out;
    if (img.w == 0 || img.h == 0) return out;
    for (int y = 0; y + img.h <= hay.h; ++y)
        for (int x = 0; x + img.w <= hay.w; ++x) {
            bool same = true;
            for (int j = 0; j < img.h && same; ++j)
                same = std::equal(img.px.begin() + static_cast<size_t>(j) * img.w,
                                  img.px.begin() + static_cast<size_t>(j + 1) * img.w,
                                  hay.px.begin() + static_cast<size_t>(y + j) * hay.w + x);
            if (same) out.push_back({x, y});
        }
    return out;
}

void ClickAt(HWND w, POINT p) { controls::test::Click(w, p.x, p.y); }

void DoubleClickAt(HWND w, POINT p) { controls::test::DoubleClick(w, p.x, p.y); }

bool SaveScreenshot(controls::Form& form, const wchar_t* file) {
    SetWindowPos(form.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    for (int i = 0; i < 10; ++i) {
        form.Refresh();
        controls::PumpMessages();
        Sleep(10);
    }
    RECT r;
    GetWindowRect(form.Hwnd(), &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    controls::Surface shot(w, h);
    HDC screen = GetDC(nullptr);
    BitBlt(shot.dc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    std::wstring out = L"Z:";
    for (const char* c = TAVRIN_SOURCE_DIR; *c; ++c) out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    CreateDirectoryW((out + L"\\docs").c_str(), nullptr);
    CreateDirectoryW((out + L"\\docs\\screens").c_str(), nullptr);
    controls::EnsureGdiplus();
    Gdiplus::Bitmap image(shot.bitmap(), nullptr);
    const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    return image.Save((out + L"\\docs\\screens\\" + file).c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace tavrin::dialogs::testing
