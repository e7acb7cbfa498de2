#pragma once
// pcMemDC: a memory device context with a display-compatible bitmap that only grows,
// and copies out of it: plain, stretched, magenta-transparent, and turned by 90, 180
// or 270 degrees (for the pieces of vertical bars). Shared by both control libraries.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <cstdint>

namespace tavrin {

class pcMemDC {
public:
    pcMemDC() = default;
    ~pcMemDC() { pDestroy(); }
    pcMemDC(const pcMemDC&) = delete;
    pcMemDC& operator=(const pcMemDC&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Grow only: a larger value gives a new, blank surface; a smaller one changes nothing.
    void width(int32_t value);
    void height(int32_t value);
    HDC hdc() const { return dc_; }

    // WidthSrc/HeightSrc of 0 or less mean the whole surface.
    void StretchDraw(HDC hdc, int32_t xDst = 0, int32_t yDst = 0, int32_t WidthDst = 0, int32_t HeightDst = 0,
                     int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0);
    // The source column xSrc laid along rows (90), reversed (270), or repeated along
    // the width upside down (180).
    void Stretch90Draw(HDC hdc, int32_t xDst = 0, int32_t yDst = 0, int32_t WidthDst = 0, int32_t HeightDst = 0,
                       int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0);
    void Stretch270Draw(HDC hdc, int32_t xDst = 0, int32_t yDst = 0, int32_t WidthDst = 0, int32_t HeightDst = 0,
                        int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0);
    void Stretch180Draw(HDC hdc, int32_t xDst = 0, int32_t yDst = 0, int32_t WidthDst = 0, int32_t HeightDst = 0,
                        int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0);
    // Plain copy; with UseMask magenta (0xFF00FF) source pixels leave the destination as it was.
    void Draw(HDC hdc, int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0,
              int32_t xDst = 0, int32_t yDst = 0, bool UseMask = false);
    // x and y exchanged (90), a quarter turn clockwise (270), upside down (180).
    void Plg90Draw(HDC hdc, int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0,
                   int32_t xDst = 0, int32_t yDst = 0, bool UseMask = false);
    void Plg270Draw(HDC hdc, int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0,
                    int32_t xDst = 0, int32_t yDst = 0, bool UseMask = false);
    void Plg180Draw(HDC hdc, int32_t xSrc = 0, int32_t ySrc = 0, int32_t WidthSrc = 0, int32_t HeightSrc = 0,
                    int32_t xDst = 0, int32_t yDst = 0, bool UseMask = false);

    // Grows to the picture's size and copies it to the top-left corner.
    void CreateFromPicture(IPicture* pic);
    void CreateFromBitmap(HBITMAP bmp);
    void pDestroy();

private:
    void CreateBuffer(int32_t w, int32_t h);
    int32_t SrcW(int32_t w) const { return w <= 0 ? width_ : w; }
    int32_t SrcH(int32_t h) const { return h <= 0 ? height_ : h; }
    enum class Turn { Plg90, Plg270, Plg180 };
    void PlgDraw(Turn t, HDC hdc, int32_t xSrc, int32_t ySrc, int32_t W, int32_t H, int32_t xDst, int32_t yDst,
                 bool mask);
    enum class Column { R90, R270, R180 };
    void ColumnDraw(Column c, HDC hdc, int32_t xDst, int32_t yDst, int32_t WidthDst, int32_t HeightDst,
                    int32_t xSrc, int32_t ySrc, int32_t H);

    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ first_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// Copies src (x, y, w, h) to dst (xd, yd) leaving out every pixel of colour mask.
void MaskedBlt(HDC dst, int32_t xd, int32_t yd, int32_t w, int32_t h, HDC src, int32_t xs, int32_t ys,
               COLORREF mask);

}  // namespace tavrin
