#pragma once
// RAII for GDI handles and the drawing the skinned controls share.
#include <windows.h>

#include "common/gdi/GdiHandles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::controls {

using namespace tavrin::gdi;
using Select = SelectScope;

// A memory DC holding a 32-bit top-down DIB section.
class Surface {
public:
    Surface() = default;
    // A screen-compatible surface has no pixel access but draws text the way
    // windows do; the others are 32-bit DIB sections.
    explicit Surface(bool screenCompatible) : ddb_(screenCompatible) {}
    Surface(int w, int h, bool screenCompatible = false) : ddb_(screenCompatible) { Resize(w, h); }
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // Grows or shrinks to w x h; the old pixels are kept where they overlap.
    bool Resize(int w, int h, bool keep = false);
    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bmp_.get(); }
    uint32_t* bits() const { return bits_; }  // 0xAARRGGBB, rows top-down
    int width() const { return w_; }
    int height() const { return h_; }

private:
    gdi::OwnedDC dc_;
    Bitmap bmp_;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    int w_ = 0, h_ = 0;
    bool ddb_ = false;
};

// A skin picture: 32-bit premultiplied pixels, drawn with its alpha when it
// has any. Loaded from a BMP (our skins key out magenta 255,0,255 as fully
// transparent) or from a PNG through GDI+.
class Image {
public:
    static std::shared_ptr<Image> Load(const std::wstring& path);  // null when the file is missing or bad
    static std::shared_ptr<Image> FromBitmap(HBITMAP bmp);
    int width() const { return surface_.width(); }
    int height() const { return surface_.height(); }
    HDC dc() const { return surface_.dc(); }
    HBITMAP bitmap() const { return surface_.bitmap(); }
    bool hasAlpha() const { return alpha_; }
    uint32_t Pixel(int x, int y) const;
    // Copies a piece to (dx, dy), stretched to dw x dh when they differ.
    void Draw(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
    void Draw(HDC dc, int dx, int dy) const { Draw(dc, dx, dy, width(), height(), 0, 0, width(), height()); }
    // Nine-slice: the corners of size m stay, the edges and middle stretch.
    void DrawNine(HDC dc, const RECT& dst, int sx, int sy, int sw, int sh, int m) const;
    // One frame of a strip of `frames` equal frames laid side by side (horizontal) or stacked.
    void DrawFrame(HDC dc, const RECT& dst, int frame, int frames, bool vertical, int margin) const;
    std::wstring path;

private:
    Surface surface_;
    bool alpha_ = false;
    bool Adopt(int w, int h, const uint32_t* argb, bool straightAlpha);
};

// At most `most` bytes from the start of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFileHead(const std::wstring& path, size_t most);

// A bitmap file as a DIB section, made from the file's bytes once their
// layout is checked; null for a missing, cut or malformed file.
Bitmap LoadBitmapFile(const std::wstring& path);

// The pictures of one skin folder, loaded once and shared.
std::shared_ptr<Image> SkinImage(const std::wstring& path);

COLORREF Mix(COLORREF a, COLORREF b, double t);
void FillSolid(HDC dc, const RECT& r, COLORREF c);
void FillGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom, bool vertical = true);
void FrameRect(HDC dc, const RECT& r, COLORREF c);
void RoundFrame(HDC dc, const RECT& r, int radius, COLORREF border, COLORREF fill, bool filled);
void DrawTextIn(HDC dc, const std::wstring& text, RECT r, COLORREF color, UINT format, HFONT font = nullptr);
SIZE MeasureText(HDC dc, const std::wstring& text, HFONT font = nullptr);

// The program's UI font: 宋体 9 pt (the prefix maps it to a CJK font).
HFONT UiFont();
HFONT UiBoldFont();
HFONT MakeFont(const wchar_t* face, int pixelHeight, bool bold = false, bool underline = false);

// Starts GDI+ once for the process.
bool EnsureGdiplus();
// Draws a PNG (or any GDI+ picture) file at (x, y) in its own size; false when it cannot be read.
bool DrawPictureFile(HDC dc, const std::wstring& file, int x, int y);

}  // namespace tavrin::controls
