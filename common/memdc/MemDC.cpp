/*
 * Implements pcMemDC, an off-screen surface made of a memory DC and a display-compatible bitmap,
 * and the copies drawn out of it. CreateBuffer is the only place a surface is made, and width or
 * height call it only when the size grows, so each growth throws the old pixels away.
 * CreateFromBitmap and CreateFromPicture grow the surface first, then paint into it. Plain and
 * stretched copies go straight through BitBlt or StretchBlt. Masked, turned and column copies go
 * through PixelBuffer: pixels are read into a 32-bit DIB, moved one by one in memory, and written
 * to the target DC in one blit.
 */
#include "common/memdc/MemDC.h"

#include "common/gdi/GdiHandles.h"
#include "common/win/Win32.h"

#include <cstring>
#include <vector>

namespace tavrin {

namespace {

// A DIB section of w x h, filled from and copied back to other DCs: the pixel buffer of the turned copies.
class PixelBuffer : public gdi::DibSection {
public:
    PixelBuffer(int32_t w, int32_t h) : ok_(Create(w, h)) {}
    bool ok() const { return ok_; }
    // Flushes after the blit so pixels read through At afterwards already hold the copied image.
    void Load(HDC from, int32_t x, int32_t y) {
        BitBlt(dc(), 0, 0, width(), height(), from, x, y, SRCCOPY);
        GdiFlush();
    }
    // Flushes first so writes made through At are finished before GDI copies the buffer out.
    void Store(HDC to, int32_t x, int32_t y) {
        GdiFlush();
        BitBlt(to, x, y, width(), height(), dc(), 0, 0, SRCCOPY);
    }

private:
    bool ok_;
};

uint32_t Rgb(uint32_t px) { return px & 0x00FFFFFFu; }
// A COLORREF keeps red in the low byte, while a DIB pixel keeps it in bits 16 to 23: RGB(0x12,
// 0x34, 0x56) is 0x00563412 as a COLORREF and becomes 0x00123456, the form Rgb gives for
// comparison.
uint32_t DibOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
constexpr uint32_t kMagenta = 0x00FF00FFu;

// The whole display, the device the buffers are made compatible with.
HDC CreateDisplayDC() { return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr); }

}  // namespace

void MaskedBlt(HDC dst, int32_t xd, int32_t yd, int32_t w, int32_t h, HDC src, int32_t xs, int32_t ys,
               COLORREF mask) {
    if (w <= 0 || h <= 0) return;
    // back holds the destination area and piece holds the source. Pixels of the mask colour keep
    // what back had, and the merged back goes out in one blit. Nothing is drawn when either buffer
    // cannot be made.
    PixelBuffer back(w, h), piece(w, h);
    if (!back.ok() || !piece.ok()) return;
    back.Load(dst, xd, yd);
    piece.Load(src, xs, ys);
    const uint32_t m = DibOf(mask);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (Rgb(piece.At(x, y)) != m) back.At(x, y) = piece.At(x, y);
    back.Store(dst, xd, yd);
}

void pcMemDC::pDestroy() {
    // Putting the DC's first bitmap back before deleting bmp_ means the bitmap is no longer
    // selected when DeleteObject runs.
    if (dc_ && first_) SelectObject(dc_, first_);
    if (bmp_) DeleteObject(bmp_);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    bmp_ = nullptr;
    first_ = nullptr;
    width_ = 0;
    height_ = 0;
}

void pcMemDC::CreateBuffer(int32_t w, int32_t h) {
    pDestroy();
    gdi::OwnedDC display(CreateDisplayDC());
    if (!display.get()) return;
    dc_ = CreateCompatibleDC(display.get());
    bmp_ = dc_ ? CreateCompatibleBitmap(display.get(), w, h) : nullptr;
    first_ = (dc_ && bmp_) ? SelectObject(dc_, bmp_) : nullptr;
    if (dc_ && bmp_ && first_ && first_ != HGDI_ERROR) {
        width_ = w;
        height_ = h;
    } else {
        // HGDI_ERROR is cleared so pDestroy does not select it back; a failed surface ends with
        // null handles and zero size.
        if (first_ == HGDI_ERROR) first_ = nullptr;
        pDestroy();
    }
}

void pcMemDC::width(int32_t value) {
    // The old height is kept and the new surface starts blank: width(120) on a 100 x 20 surface
    // gives an empty 120 x 20 one, and width(80) changes nothing.
    if (value > width_) CreateBuffer(value, height_);
}

void pcMemDC::height(int32_t value) {
    if (value > height_) CreateBuffer(width_, value);
}

void pcMemDC::StretchDraw(HDC hdc, int32_t xDst, int32_t yDst, int32_t WidthDst, int32_t HeightDst, int32_t xSrc,
                          int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc) {
    StretchBlt(hdc, xDst, yDst, WidthDst, HeightDst, dc_, xSrc, ySrc, SrcW(WidthSrc), SrcH(HeightSrc), SRCCOPY);
}

void pcMemDC::ColumnDraw(Column c, HDC hdc, int32_t xDst, int32_t yDst, int32_t WidthDst, int32_t HeightDst,
                         int32_t xSrc, int32_t ySrc, int32_t H) {
    if (H <= 0 || !dc_) return;
    // Only one source column, H pixels tall from (xSrc, ySrc), is read. For a column a, b, c (H =
    // 3), R90 fills HeightDst rows that each read a b c left to right, and R270 fills rows that
    // each read c b a. R180 fills WidthDst columns that each read c, b, a downwards. across is how
    // many times the column repeats.
    const int32_t across = c == Column::R180 ? WidthDst : HeightDst;
    if (across <= 0) return;
    PixelBuffer column(1, H);
    if (!column.ok()) return;
    column.Load(dc_, xSrc, ySrc);
    const bool rows = c != Column::R180;
    // The output is H wide for R90 and R270, where WidthDst is not used, and H tall for R180,
    // where HeightDst is not used.
    PixelBuffer out(rows ? H : WidthDst, rows ? HeightDst : H);
    if (!out.ok()) return;
    for (int32_t i = 0; i < across; ++i) {
        for (int32_t j = 0; j < H; ++j) {
            const uint32_t px = column.At(0, j);
            switch (c) {
                case Column::R90: out.At(j, i) = px; break;
                case Column::R270: out.At(H - 1 - j, i) = px; break;
                case Column::R180: out.At(i, H - 1 - j) = px; break;
            }
        }
    }
    out.Store(hdc, xDst, yDst);
}

void pcMemDC::Stretch90Draw(HDC hdc, int32_t xDst, int32_t yDst, int32_t WidthDst, int32_t HeightDst, int32_t xSrc,
                            int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc) {
    // The column copy is drawn after the stretched one and covers it wherever the two overlap.
    StretchDraw(hdc, xDst, yDst, WidthDst, HeightDst, xSrc, ySrc, WidthSrc, HeightSrc);
    ColumnDraw(Column::R90, hdc, xDst, yDst, WidthDst, HeightDst, xSrc, ySrc, SrcH(HeightSrc));
}

void pcMemDC::Stretch270Draw(HDC hdc, int32_t xDst, int32_t yDst, int32_t WidthDst, int32_t HeightDst, int32_t xSrc,
                             int32_t ySrc, int32_t, int32_t HeightSrc) {
    ColumnDraw(Column::R270, hdc, xDst, yDst, WidthDst, HeightDst, xSrc, ySrc, SrcH(HeightSrc));
}

void pcMemDC::Stretch180Draw(HDC hdc, int32_t xDst, int32_t yDst, int32_t WidthDst, int32_t HeightDst, int32_t xSrc,
                             int32_t ySrc, int32_t, int32_t HeightSrc) {
    ColumnDraw(Column::R180, hdc, xDst, yDst, WidthDst, HeightDst, xSrc, ySrc, SrcH(HeightSrc));
}

void pcMemDC::Draw(HDC hdc, int32_t xSrc, int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc, int32_t xDst,
                   int32_t yDst, bool UseMask) {
    const int32_t W = SrcW(WidthSrc), H = SrcH(HeightSrc);
    if (UseMask) MaskedBlt(hdc, xDst, yDst, W, H, dc_, xSrc, ySrc, RGB(255, 0, 255));
    else BitBlt(hdc, xDst, yDst, W, H, dc_, xSrc, ySrc, SRCCOPY);
}

void pcMemDC::PlgDraw(Turn t, HDC hdc, int32_t xSrc, int32_t ySrc, int32_t W, int32_t H, int32_t xDst,
                      int32_t yDst, bool mask) {
    if (W <= 0 || H <= 0 || !dc_) return;
    PixelBuffer src(W, H);
    if (!src.ok()) return;
    src.Load(dc_, xSrc, ySrc);
    // 90 and 270 exchange the sides: a 3 x 2 source gives a 2 x 3 output, and source pixel (2, 1)
    // lands at (1, 2) for 90 and at (0, 2) for 270. 180 only reverses the rows.
    const bool swap = t != Turn::Plg180;
    const int32_t ow = swap ? H : W, oh = swap ? W : H;
    PixelBuffer out(ow, oh);
    if (!out.ok()) return;
    // With the mask, magenta pixels keep what the destination held.
    if (mask) out.Load(hdc, xDst, yDst);
    // Each mapping covers the output exactly once, so without the mask every output pixel is
    // written and out needs no loading.
    for (int32_t i = 0; i < W; ++i) {
        for (int32_t j = 0; j < H; ++j) {
            const uint32_t px = src.At(i, j);
            if (mask && Rgb(px) == kMagenta) continue;
            switch (t) {
                case Turn::Plg90: out.At(j, i) = px; break;
                case Turn::Plg270: out.At(H - 1 - j, i) = px; break;
                case Turn::Plg180: out.At(i, H - 1 - j) = px; break;
            }
        }
    }
    out.Store(hdc, xDst, yDst);
}

void pcMemDC::Plg90Draw(HDC hdc, int32_t xSrc, int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc, int32_t xDst,
                        int32_t yDst, bool UseMask) {
    PlgDraw(Turn::Plg90, hdc, xSrc, ySrc, SrcW(WidthSrc), SrcH(HeightSrc), xDst, yDst, UseMask);
}

void pcMemDC::Plg270Draw(HDC hdc, int32_t xSrc, int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc, int32_t xDst,
                         int32_t yDst, bool UseMask) {
    PlgDraw(Turn::Plg270, hdc, xSrc, ySrc, SrcW(WidthSrc), SrcH(HeightSrc), xDst, yDst, UseMask);
}

void pcMemDC::Plg180Draw(HDC hdc, int32_t xSrc, int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc, int32_t xDst,
                         int32_t yDst, bool UseMask) {
    PlgDraw(Turn::Plg180, hdc, xSrc, ySrc, SrcW(WidthSrc), SrcH(HeightSrc), xDst, yDst, UseMask);
}

void pcMemDC::CreateFromBitmap(HBITMAP bmp) {
    BITMAP bm{};
    if (!bmp || !GetObjectW(bmp, sizeof(bm), &bm)) return;
    width(bm.bmWidth);
    height(bm.bmHeight);
    if (!dc_) return;
    gdi::OwnedDC display(CreateDisplayDC());
    gdi::MemoryDC src(display.get());
    if (!src) return;
    // SelectScope is declared last, so it puts src's own bitmap back before src and display are
    // deleted. A surface already larger than the bitmap keeps its old pixels outside the copied
    // area.
    gdi::SelectScope into(src.get(), bmp);
    BitBlt(dc_, 0, 0, bm.bmWidth, bm.bmHeight, src.get(), 0, 0, SRCCOPY);
}

void pcMemDC::CreateFromPicture(IPicture* pic) {
    if (!pic) return;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE h = 0;
    // A failed property read or a null handle leaves the surface as it was.
    if (FAILED(pic->get_Type(&type)) || FAILED(pic->get_Handle(&h)) || !h) return;
    if (type == PICTYPE_BITMAP) {
        CreateFromBitmap(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(h)));
        return;
    }
    // Icons and metafiles: render at their natural size.
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    const SIZE natural = win::HimetricToScreenPixels(hw, hh);
    const int32_t w = natural.cx;
    const int32_t hgt = natural.cy;
    width(w);
    height(hgt);
    // The source rectangle starts at hh and runs -hh, the bottom-up HIMETRIC convention
    // IPicture::Render uses, so the picture comes out upright. It lands at the top-left, and older
    // pixels outside w x hgt stay.
    if (dc_) pic->Render(dc_, 0, 0, w, hgt, 0, hh, hw, -hh, nullptr);
}

}  // namespace tavrin
