// LoadPNG: the tab-strip library's PNG decoder and renderer.
// Win32 facade over the portable core (png_core.h): file input, the bitmap it
// builds, the background fetch and the copy to PicBox. DrawPngFile is the one
// call the tab strip makes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/gdi/GdiHandles.h"
#include "frametab/png/png_core.h"

namespace tavrin::png {

// What DrawPngFile drew: the bitmap it built (empty when the file drew nothing),
// owned by the caller, and its size as drawn (turned where `direction` turned it).
struct DrawnPng {
  gdi::Bitmap bitmap;
  int32_t width = 0;
  int32_t height = 0;
};

// Decodes the PNG file and draws it onto `dc` at (x, y), blended over what the
// DC shows there (alpha and tRNS honoured), in `style`, turned by `direction`.
DrawnPng DrawPngFile(HDC dc, const std::wstring& path, int32_t x, int32_t y, BYTE style,
                     int16_t direction);

class LoadPNG {
 public:
  LoadPNG() = default;
  LoadPNG(const LoadPNG&) = delete;
  LoadPNG& operator=(const LoadPNG&) = delete;

  // 0 Style, 1 Direct (puts)
  void Style(BYTE value) { dec_.draw.style = value; }
  void Direct(int16_t value) { dec_.draw.direct = value; }
  // 2 OpenPNG: decode and draw a PNG file; always returns 0.
  int32_t OpenPNG(const std::wstring& filename);
  // 3..9 IHDR fields (width/height as turned by a quarter-turn Direct)
  int32_t width() const { return dec_.state.width; }
  int32_t height() const { return dec_.state.height; }
  int32_t Bitdepht() const { return dec_.state.bitDepth; }
  int32_t ColorType() const { return dec_.state.colorType; }
  int32_t Compression() const { return dec_.state.compression; }
  int32_t Filter() const { return dec_.state.filter; }
  int32_t Interlacing() const { return dec_.state.interlacing; }
  // 10 ErrorNumber: 0, or 1, 3, 4 of the last failed walk (never cleared)
  int32_t ErrorNumber() const { return dec_.state.errorNumber; }
  // 11, 12
  bool HaveAlpha() const { return dec_.state.haveAlpha; }
  bool HaveTransparence() const { return dec_.state.haveTransparence; }
  // 13, 14 (puts)
  void SetTrans(bool vNewValue) { dec_.draw.useTrans = vNewValue; }
  void SetAlpha(bool vNewValue) { dec_.draw.useAlpha = vNewValue; }
  // 15, 16
  bool HasBKGDChunk() const { return dec_.state.hasBkgd; }
  int32_t BkgdColor() const { return dec_.state.bkgdColor; }
  // 17..20
  std::wstring Text() const;   // per tEXt chunk: its bytes from the ANSI code page, then NUL
  std::wstring zText() const;  // per zTXt chunk: keyword, NUL, inflated text, NUL
  std::wstring ModiTime() const;
  double gama() const { return double(dec_.state.gammaRaw) / 100000.0; }
  // 21, 22 (puts)
  void BackgroundHdc(HDC value) { backgroundHdc_ = value; }
  void BackgroundHbmp(HBITMAP value) { backgroundHbmp_ = value; }  // stored only
  // 23: stores its arguments; no step reads them
  void SetOwnBkgndColor(bool& OwnBkgndOn, COLORREF BackColor = 0) {
    ownBkgndOn_ = OwnBkgndOn;
    ownBackColor_ = BackColor;
  }
  // 24 (put)
  void PicBox(HDC NewPicBox) { picBox_ = NewPicBox; }
  // 25: X, Y: top-left corner of the background area; SetToBG stored only
  void SetToBkgrnd(bool& SetToBG, int32_t X = 0, int32_t Y = 0) {
    setToBg_ = SetToBG;
    dec_.draw.backgroundX = X;
    dec_.draw.backgroundY = Y;
  }
  // 26: decode and draw xLong PNG bytes at lData; always returns 0.
  int32_t OpenPNGfromRes(const void* lData, int32_t xLong);
  // 27
  void SetDstXY(int32_t X, int32_t Y) {
    dstX_ = X;
    dstY_ = Y;
  }

  // The bitmap this object's last call built (0 when none). Every call starts
  // without one, so a call that builds nothing never shows an earlier bitmap;
  // the object deletes it unless TakeBitmap hands it on.
  HBITMAP Bitmap() const { return bitmap_.get(); }
  gdi::Bitmap TakeBitmap() { return std::move(bitmap_); }
  // How the last call ended (for callers and tests; an addition).
  Outcome LastOutcome() const { return outcome_; }

 private:
  void Finish(Outcome o, Dib& dib);
  HBITMAP CreateBitmapFromDib(const Dib& dib);
  void BlitToPicBox();

  Decoder dec_;
  HDC backgroundHdc_ = nullptr;
  HBITMAP backgroundHbmp_ = nullptr;
  bool ownBkgndOn_ = false;
  COLORREF ownBackColor_ = 0;
  HDC picBox_ = nullptr;
  bool setToBg_ = false;
  int32_t dstX_ = 0, dstY_ = 0;
  gdi::Bitmap bitmap_;
  Outcome outcome_ = Outcome::Error;
};

}  // namespace tavrin::png
