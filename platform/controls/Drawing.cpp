/*
 * Provides GDI drawing helpers and an in-memory image. Surface owns a memory DC holding a 32-bit
 * top-down DIB, or a screen-compatible bitmap when ddb_ is set, and puts the DC's first bitmap
 * back on destruction. Image keeps premultiplied ARGB pixels in a Surface and alpha-blends them
 * only when some pixel is not fully opaque. Image::Load reads .bmp files through a layout check
 * and a magenta colour key, and every other format through GDI+. SkinImage caches each successful
 * load by lowercased path, and the UI fonts are created once per process.
 */
#include "platform/controls/Drawing.h"

#include <objidl.h>
#include <propidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/controls/core/BmpLayout.h"
#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

Surface::~Surface() {
    // Only the DC's original bitmap is put back, releasing the current one so it can be freed.
    if (dc_ && old_) SelectObject(dc_.get(), old_);
}

bool Surface::Resize(int w, int h, bool keep) {
    // A size below 1 becomes 1, so a zero or negative request still yields a usable one-pixel
    // surface.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == w_ && h == h_ && dc_) return true;
    BITMAPINFO bi = gdi::TopDownDib32(w, h);
    void* bits = nullptr;
    Bitmap bmp;
    if (ddb_) {
        WindowDC screen(nullptr);
        bmp.reset(CreateCompatibleBitmap(screen.get(), w, h));
    } else {
        bmp.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    }
    // On failure the old bitmap and size remain in place.
    if (!bmp) return false;
    // Only a DIB section returns bits, and it starts transparent black. A compatible bitmap leaves
    // bits_ null.
    if (bits) std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(w) * h, 0u);
    // With keep, the overlapping top-left area is copied; growing from 10×10 to 20×5 keeps a 10×5
    // block.
    if (keep && dc_ && w_ > 0) {
        gdi::MemoryDC tmp(dc_.get());
        Select into(tmp.get(), bmp.get());
        BitBlt(tmp.get(), 0, 0, std::min(w, w_), std::min(h, h_), dc_.get(), 0, 0, SRCCOPY);
    }
    if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
    HGDIOBJ prev = SelectObject(dc_.get(), bmp.get());
    // old_ records only the very first bitmap the DC held, never one of this surface's own.
    if (!old_) old_ = prev;
    // The previous bitmap was deselected on the line above, so replacing bmp_ can free it.
    bmp_ = std::move(bmp);
    bits_ = static_cast<uint32_t*>(bits);
    w_ = w;
    h_ = h;
    return true;
}

// ---------------------------------------------------------------- GDI+

bool EnsureGdiplus() {
    // Startup runs once, on the first call, and the result is remembered; a failure is not
    // retried.
    static bool started = [] {
        Gdiplus::GdiplusStartupInput in;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &in, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

namespace {

bool LoadWithGdiplus(const std::wstring& path, int& w, int& h, std::vector<uint32_t>& argb) {
    if (!EnsureGdiplus()) return false;
    std::unique_ptr<Gdiplus::Bitmap> bmp(Gdiplus::Bitmap::FromFile(path.c_str()));
    if (!bmp || bmp->GetLastStatus() != Gdiplus::Ok) return false;
    w = static_cast<int>(bmp->GetWidth());
    h = static_cast<int>(bmp->GetHeight());
    // Sizes above 8192 on either side are rejected.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    Gdiplus::Rect rc(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (bmp->LockBits(&rc, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
    argb.resize(static_cast<size_t>(w) * h);
    // Rows are copied one by one because Stride need not equal w × 4.
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride), w,
                    argb.data() + static_cast<size_t>(y) * w);
    bmp->UnlockBits(&data);
    return true;
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
    std::wstring l = Lower(s);
    std::wstring suf(suffix);
    // The comparison is case-insensitive, so "A.BMP" matches ".bmp".
    return l.size() >= suf.size() && l.compare(l.size() - suf.size(), suf.size(), suf) == 0;
}

}  // namespace

bool Image::Adopt(int w, int h, const uint32_t* argb, bool straightAlpha) {
    if (!surface_.Resize(w, h)) return false;
    alpha_ = false;
    uint32_t* out = surface_.bits();
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        uint32_t p = argb[i];
        uint32_t a = p >> 24;
        // One non-opaque pixel is enough to switch Draw to alpha blending; fully opaque images
        // take the plain blit.
        if (a != 255) alpha_ = true;
        if (straightAlpha && a != 255) {
            // Straight alpha is premultiplied: a = 128 with red 255 stores red as 255 × 128 / 255
            // = 128.
            uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            p = (a << 24) | (r << 16) | (g << 8) | b;
        }
        out[i] = p;
    }
    return true;
}

std::vector<uint8_t> ReadFileHead(const std::wstring& path, size_t most) {
    std::vector<uint8_t> data;
    // Returns at most `most` bytes, and nothing for a missing or empty file.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(f, &size) && size.QuadPart > 0) {
        data.resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size.QuadPart), most)));
        size_t done = 0;
        DWORD got = 0;
        while (done < data.size() &&
               ReadFile(f, data.data() + done, static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30)), &got,
                        nullptr) &&
               got > 0)
            done += got;
        data.resize(done);
    }
    CloseHandle(f);
    return data;
}

Bitmap LoadBitmapFile(const std::wstring& path) {
    // Far beyond any skin; a larger file is cut here and then fails the layout check.
    constexpr size_t kLargest = size_t{64} << 20;
    const std::vector<uint8_t> bytes = ReadFileHead(path, kLargest);
    const std::optional<BmpLayout> layout = CheckBmp(bytes.data(), bytes.size());
    if (!layout) return {};
    // The header sits two bytes off a four-byte boundary in the file; GDI gets an aligned copy.
    std::vector<uint32_t> info(layout->infoBytes / 4 + 1);
    std::memcpy(info.data(), bytes.data() + layout->infoOffset, layout->infoBytes);
    void* bits = nullptr;
    Bitmap bmp(
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bmp || !bits) return {};
    // The copy relies on CheckBmp having verified that bitsOffset plus bitsBytes lies within the
    // bytes read.
    std::memcpy(bits, bytes.data() + layout->bitsOffset, layout->bitsBytes);
    return bmp;
}

std::shared_ptr<Image> Image::Load(const std::wstring& file) {
    // A missing file returns null before any decoder runs.
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    auto img = std::make_shared<Image>();
    img->path = file;
    if (EndsWithNoCase(file, L".bmp")) {
        Bitmap bmp = LoadBitmapFile(file);
        if (!bmp) return nullptr;
        auto made = FromBitmap(bmp.get());
        // The image made from the bitmap takes the file path as well.
        if (made) made->path = file;
        return made;
    }
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    // GDI+ hands back straight alpha, so Adopt premultiplies it.
    if (!LoadWithGdiplus(file, w, h, argb) || !img->Adopt(w, h, argb.data(), true)) return nullptr;
    return img;
}

std::shared_ptr<Image> Image::FromBitmap(HBITMAP bmp) {
    BITMAP info{};
    // A negative height marks a top-down bitmap, so only zero is rejected and the absolute value
    // is used.
    if (!bmp || !GetObjectW(bmp, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight == 0) return nullptr;
    int w = info.bmWidth, h = std::abs(info.bmHeight);
    if (w > 8192 || h > 8192) return nullptr;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    BITMAPINFO bi = gdi::TopDownDib32(w, h);
    // GetDIBits converts any source format to 32-bit top-down rows, and anything short of h rows
    // fails.
    int got = GetDIBits(WindowDC(nullptr).get(), bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    if (got != h) return nullptr;
    // Bitmaps carry no alpha: magenta is our transparent key, everything else is opaque.
    for (auto& p : px) p = (p & 0xFFFFFF) == 0xFF00FF ? 0u : (p | 0xFF000000u);
    auto img = std::make_shared<Image>();
    // Pixels are already either 0 or fully opaque, so no premultiplying is needed.
    if (!img->Adopt(w, h, px.data(), false)) return nullptr;
    return img;
}

uint32_t Image::Pixel(int x, int y) const {
    // A point outside the image reads as 0, meaning transparent.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    return surface_.bits()[static_cast<size_t>(y) * width() + x];
}

void Image::Draw(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const {
    // Any empty size draws nothing.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (alpha_) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, dx, dy, dw, dh, surface_.dc(), sx, sy, sw, sh, bf);
    } else if (dw == sw && dh == sh) {
        BitBlt(dc, dx, dy, dw, dh, surface_.dc(), sx, sy, SRCCOPY);
    } else {
        // COLORONCOLOR drops pixels instead of blending them when stretching, and the caller's
        // mode is restored afterwards.
        int old = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, dx, dy, dw, dh, surface_.dc(), sx, sy, sw, sh, SRCCOPY);
        SetStretchBltMode(dc, old);
    }
}

void Image::DrawNine(HDC dc, const RECT& d, int sx, int sy, int sw, int sh, int m) const {
    int dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw <= 0 || dh <= 0) return;
    // The margin is capped at half of every side. A margin of 4 on a 6-pixel-high target becomes
    // 3, and a margin of 0 falls back to a single stretch.
    m = std::min({m, sw / 2, sh / 2, dw / 2, dh / 2});
    if (m <= 0) {
        Draw(dc, d.left, d.top, dw, dh, sx, sy, sw, sh);
        return;
    }
    // Four edges along each axis split the target and the source into 3×3 cells. Corners are
    // copied unscaled, edges stretch in one direction, and the centre stretches in both.
    int xs[4] = {d.left, d.left + m, d.right - m, d.right};
    int ys[4] = {d.top, d.top + m, d.bottom - m, d.bottom};
    int us[4] = {sx, sx + m, sx + sw - m, sx + sw};
    int vs[4] = {sy, sy + m, sy + sh - m, sy + sh};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Draw(dc, xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r], us[c], vs[r], us[c + 1] - us[c],
                 vs[r + 1] - vs[r]);
}

void Image::DrawFrame(HDC dc, const RECT& dst, int frame, int frames, bool vertical, int margin) const {
    frames = std::max(frames, 1);
    // Out-of-range frames are clamped. A 4-frame strip 80 pixels high has frames 20 high, and
    // frame 2 starts at source y = 40.
    frame = std::clamp(frame, 0, frames - 1);
    if (vertical) {
        int fh = height() / frames;
        DrawNine(dc, dst, 0, frame * fh, width(), fh, margin);
    } else {
        int fw = width() / frames;
        DrawNine(dc, dst, frame * fw, 0, fw, height(), margin);
    }
}

std::shared_ptr<Image> SkinImage(const std::wstring& file) {
    static std::map<std::wstring, std::shared_ptr<Image>> cache;
    // Keys are lowercased, so paths differing only in letter case share one cached image for the
    // life of the process.
    std::wstring k = Lower(file);
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    auto img = Image::Load(file);
    if (img) cache[k] = img;  // a missing file is looked for again next time
    return img;
}

// ---------------------------------------------------------------- drawing

COLORREF Mix(COLORREF a, COLORREF b, double t) {
    // Linear mixing with rounding: t = 0 gives a, t = 1 gives b, and channels 0 and 255 at 0.5
    // give 128.
    auto ch = [t](int x, int y) { return static_cast<BYTE>(x + (y - x) * t + 0.5); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
    COLORREF old = SetBkColor(dc, c);
    // An opaque ExtTextOut with no text fills the rectangle with the background colour, which is
    // then restored.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void FillGradient(HDC dc, const RECT& r, COLORREF a, COLORREF b, bool vertical) {
    // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte; 0xC9 becomes
    // 0xC900.
    TRIVERTEX v[2] = {{r.left, r.top, static_cast<COLOR16>(GetRValue(a) << 8), static_cast<COLOR16>(GetGValue(a) << 8),
                       static_cast<COLOR16>(GetBValue(a) << 8), 0xFF00},
                      {r.right, r.bottom, static_cast<COLOR16>(GetRValue(b) << 8),
                       static_cast<COLOR16>(GetGValue(b) << 8), static_cast<COLOR16>(GetBValue(b) << 8), 0xFF00}};
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

void FrameRect(HDC dc, const RECT& r, COLORREF c) {
    RECT e;
    // The frame is four one-pixel strips drawn inside r: top, bottom, left, right.
    e = {r.left, r.top, r.right, r.top + 1};
    FillSolid(dc, e, c);
    e = {r.left, r.bottom - 1, r.right, r.bottom};
    FillSolid(dc, e, c);
    e = {r.left, r.top, r.left + 1, r.bottom};
    FillSolid(dc, e, c);
    e = {r.right - 1, r.top, r.right, r.bottom};
    FillSolid(dc, e, c);
}

void RoundFrame(HDC dc, const RECT& r, int radius, COLORREF border, COLORREF fill, bool filled) {
    Pen pen(CreatePen(PS_SOLID, 1, border));
    Brush brush(filled ? CreateSolidBrush(fill) : nullptr);
    Select sp(dc, pen.get());
    // When unfilled, the stock null brush leaves the interior as it was.
    Select sb(dc, filled ? static_cast<HGDIOBJ>(brush.get()) : GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
}

void DrawTextIn(HDC dc, const std::wstring& text, RECT r, COLORREF color, UINT format, HFONT font) {
    Select sf(dc, font ? font : UiFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, color);
    // DT_NOPREFIX draws "&" literally instead of as an underline marker.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX);
    SetTextColor(dc, old);
    SetBkMode(dc, oldMode);
}

SIZE MeasureText(HDC dc, const std::wstring& text, HFONT font) {
    Select sf(dc, font ? font : UiFont());
    SIZE s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
}

HFONT MakeFont(const wchar_t* face, int px, bool bold, bool underline) {
    // A negative height asks for a character height of px pixels; the charset is GB2312.
    return CreateFontW(-px, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

HFONT UiFont() {
    // The font is created on first use and then reused for every later call.
    static Font f(MakeFont(L"宋体", 12));
    return f.get();
}

HFONT UiBoldFont() {
    static Font f(MakeFont(L"宋体", 12, true));
    return f.get();
}

bool DrawPictureFile(HDC dc, const std::wstring& file, int x, int y) {
    // Each call loads the file afresh, bypassing the SkinImage cache.
    auto img = Image::Load(file);
    if (!img) return false;
    img->Draw(dc, x, y);
    return true;
}

}  // namespace tavrin::controls
