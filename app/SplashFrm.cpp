/*
 * Shows the start picture as a topmost layered window. Form_Load starts a GDI+ session.
 * DrawLayeredPng then renders the PNG into a 32-bit top-down DIB held in a memory DC and pushes it
 * with per-pixel alpha through UpdateLayeredWindow. The DC, the DIB and the bitmap it displaced
 * stay in members until Release, which both the destructor and Form_Unload call; Form_Unload also
 * ends GDI+ and counts unloads.
 */
#include "app/SplashFrm.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/ModuleState.h"
#include "core/MsgBox.h"

namespace tavrin::app {

using namespace core;

SysFlashFrm::GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    // A failed start leaves the token 0, so ok() reports failure and the destructor skips the
    // shutdown.
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
}

SysFlashFrm::GdiplusSession::~GdiplusSession() {
    if (token_) Gdiplus::GdiplusShutdown(token_);
}

SysFlashFrm::SysFlashFrm() : Form(L"SysFlashFrm") {
    SetDesignSize(4680, 3090);
    showInTaskbar = false;
}

SysFlashFrm::~SysFlashFrm() { Release(); }

void SysFlashFrm::Form_Load() {
    // GDI+ must run before DrawLayeredPng; if it cannot start, the session is dropped, a message
    // shown and the form unloaded with nothing drawn.
    gdiplus_.emplace();
    if (!gdiplus_->ok()) {
        gdiplus_.reset();
        ShowMsgBox(L"Fehler bem laden von GDI+!", L"系统提示", 300, 130, 0, nullptr, 0, 0.4f);
        Unload();
        return;
    }
    DrawLayeredPng(Module().AppPath + L"skin\\start.png");
}

void SysFlashFrm::DrawLayeredPng(const std::wstring& file) {
    DWORD attrs = GetFileAttributesW(file.c_str());
    // A missing path, a folder, or a form with no window draws nothing.
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) || !Hwnd()) return;
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    const int w = rc.right, h = rc.bottom;
    if (w <= 0 || h <= 0) return;

    if (!memDc_) {
        controls::WindowDC windowDc(Hwnd());
        memDc_.reset(CreateCompatibleDC(windowDc.get()));
    }
    if (!memDc_) return;
    // A redraw first puts the original bitmap back, so the old DIB is no longer selected when it
    // is deleted.
    if (dib_) {
        SelectObject(memDc_.get(), oldBitmap_);
        dib_.reset();
        bits_ = nullptr;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_.reset(CreateDIBSection(memDc_.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib_ || !bits) {
        dib_.reset();
        return;
    }
    bits_ = static_cast<uint32_t*>(bits);
    size_ = {w, h};
    // w*h*4 bytes, e.g. 400×300 gives 480,000; zero alpha leaves every pixel the picture does not
    // cover fully transparent.
    ZeroMemory(bits_, static_cast<size_t>(w) * h * 4);  // fully transparent
    oldBitmap_ = SelectObject(memDc_.get(), dib_.get());

    {
        // GDI+ composes straight onto the bitmap's memory in premultiplied
        // ARGB, the form a layered window takes; the picture keeps its alpha.
        Gdiplus::Bitmap surface(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(bits_));
        Gdiplus::Graphics g(&surface);
        Gdiplus::Image picture(file.c_str());
        if (picture.GetLastStatus() == Gdiplus::Ok) {
            g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
            // Drawn at the picture's own size from the top-left, so a larger picture is clipped
            // and a smaller one leaves a transparent margin.
            g.DrawImage(&picture, 0, 0, static_cast<INT>(picture.GetWidth()), static_cast<INT>(picture.GetHeight()));
        }
    }
    GdiFlush();

    SetWindowLongW(Hwnd(), GWL_EXSTYLE, GetWindowLongW(Hwnd(), GWL_EXSTYLE) | WS_EX_LAYERED);
    SetWindowPos(Hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    POINT src{0, 0};
    SIZE sz{w, h};
    // Constant alpha 255 with AC_SRC_ALPHA, so each pixel's own premultiplied alpha alone decides
    // its transparency.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(Hwnd(), nullptr, nullptr, &sz, memDc_.get(), &src, 0, &blend, ULW_ALPHA);
}

LRESULT SysFlashFrm::FormMessage(UINT msg, WPARAM, LPARAM, bool& handled) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Any button drags the picture: the window moves as if its caption were held.
            ReleaseCapture();
            SendMessageW(Hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
            handled = true;
            return 0;
        default:
            handled = false;
            return 0;
    }
}

void SysFlashFrm::Release() {
    // The old bitmap goes back in before the picture and the DC are deleted.
    if (memDc_ && oldBitmap_) SelectObject(memDc_.get(), oldBitmap_);
    oldBitmap_ = nullptr;
    dib_.reset();
    memDc_.reset();
    bits_ = nullptr;
    size_ = {};
}

void SysFlashFrm::Form_Unload(bool&) {
    ++unloads_;
    gdiplus_.reset();
    Release();
}

}  // namespace tavrin::app
