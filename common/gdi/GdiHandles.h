#pragma once
// Owners and scopes for GDI handles and device contexts, shared by every
// library that draws: header only.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tavrin::gdi {

// Owns one handle and frees it with Free when replaced or at the end.
template <class H, class Free>
class Owned {
public:
    Owned() = default;
    explicit Owned(H h) : h_(h) {}
    ~Owned() { reset(); }
    Owned(Owned&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(H h = nullptr) {
        if (h_) Free{}(h_);
        h_ = h;
    }
    H release() { return std::exchange(h_, nullptr); }

private:
    H h_ = nullptr;
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DeleteDeviceContext {
    void operator()(HDC dc) const { DeleteDC(dc); }
};

// Owns one GDI object (bitmap, font, brush, pen, region).
template <class H>
using GdiObject = Owned<H, DeleteGdiObject>;
using Bitmap = GdiObject<HBITMAP>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Region = GdiObject<HRGN>;

// Owns a DC made by CreateDC or CreateCompatibleDC.
using OwnedDC = Owned<HDC, DeleteDeviceContext>;

// Selects an object into a DC for a scope; a null object selects nothing.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
    ~SelectScope() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A memory DC compatible with `like` (the screen when null).
class MemoryDC : public OwnedDC {
public:
    explicit MemoryDC(HDC like = nullptr) : OwnedDC(CreateCompatibleDC(like)) {}
};

// The DC of a window (the screen when null) for a scope.
class WindowDC {
public:
    explicit WindowDC(HWND w) : w_(w), dc_(GetDC(w)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(w_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND w_;
    HDC dc_;
};

// BeginPaint / EndPaint for a scope.
class PaintScope {
public:
    explicit PaintScope(HWND w) : w_(w) { dc_ = BeginPaint(w, &ps_); }
    ~PaintScope() { EndPaint(w_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC get() const { return dc_; }
    const RECT& area() const { return ps_.rcPaint; }

private:
    HWND w_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// The header of a w x h top-down 32-bit DIB.
inline BITMAPINFO TopDownDib32(int32_t w, int32_t h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A top-down 32-bit DIB section selected into its own memory DC: a drawing
// surface whose pixels (0x00RRGGBB in the low bytes) are read and written directly.
class DibSection {
public:
    DibSection() = default;
    ~DibSection() { Reset(); }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // False (and empty) when w or h is not positive or GDI refuses.
    bool Create(int32_t w, int32_t h) {
        Reset();
        if (w <= 0 || h <= 0) return false;
        const BITMAPINFO bi = TopDownDib32(w, h);
        dc_.reset(CreateCompatibleDC(nullptr));
        if (!dc_) return false;
        void* bits = nullptr;
        bmp_.reset(CreateDIBSection(dc_.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (bmp_) old_ = SelectObject(dc_.get(), bmp_.get());
        if (!bmp_ || !old_ || old_ == HGDI_ERROR) {
            old_ = nullptr;
            Reset();
            return false;
        }
        bits_ = static_cast<uint32_t*>(bits);
        w_ = w;
        h_ = h;
        return true;
    }
    // Selects a font for the text drawn on the surface until the surface is made again or
    // dropped, when the DC's own font goes back in (the caller keeps f alive that long).
    void UseFont(HFONT f) {
        if (!dc_ || !f) return;
        const HGDIOBJ before = SelectObject(dc_.get(), f);
        if (!oldFont_ && before != HGDI_ERROR) oldFont_ = before;
    }
    void Reset() {
        if (dc_ && oldFont_) SelectObject(dc_.get(), oldFont_);
        if (dc_ && old_) SelectObject(dc_.get(), old_);
        bmp_.reset();
        dc_.reset();
        oldFont_ = nullptr;
        old_ = nullptr;
        bits_ = nullptr;
        w_ = h_ = 0;
    }
    HDC dc() const { return dc_.get(); }
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    uint32_t* bits() const { return bits_; }
    // One pixel, for writing; (x, y) must lie inside.
    uint32_t& At(int32_t x, int32_t y) const {
        return bits_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
    }
    // 0x00RRGGBB of one pixel after the pending drawing is done; 0 outside.
    uint32_t Pixel(int32_t x, int32_t y) const {
        GdiFlush();
        if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
        return At(x, y) & 0x00FFFFFFu;
    }

private:
    OwnedDC dc_;
    Bitmap bmp_;
    HGDIOBJ old_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    uint32_t* bits_ = nullptr;
    int32_t w_ = 0, h_ = 0;
};

}  // namespace tavrin::gdi
