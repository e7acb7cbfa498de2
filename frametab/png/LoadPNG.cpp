// Win32 facade of the PNG decoder: file input, bitmap creation, background
// fetch for the blend and the copy into PicBox.
#include "frametab/png/LoadPNG.h"

#include <cstring>
#include <vector>

#include "common/win/Win32.h"

namespace tavrin::png {
namespace {

// Background of the blend: the area of BackgroundHdc read through a memory
// DC as a 24-bit bottom-up DIB (the background CompositeImage blends over). Failing
// calls leave black.
class DcBackground final : public BackgroundSource {
 public:
  explicit DcBackground(HDC hdc) : hdc_(hdc) {}
  void Read(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr) override {
    if (!hdc_) return;
    HDC mem = CreateCompatibleDC(hdc_);
    if (!mem) return;
    HBITMAP bmp = CreateCompatibleBitmap(hdc_, w, h);
    if (bmp) {
      HGDIOBJ old = SelectObject(mem, bmp);
      BitBlt(mem, 0, 0, w, h, hdc_, x, y, SRCCOPY);
      SelectObject(mem, old);  // GetDIBits wants the bitmap out of any DC
      BITMAPINFO bi;
      std::memset(&bi, 0, sizeof bi);
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = w;
      bi.bmiHeader.biHeight = h;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 24;
      bi.bmiHeader.biCompression = BI_RGB;
      GetDIBits(mem, bmp, 0, UINT(h), bgr, &bi, DIB_RGB_COLORS);
      DeleteObject(bmp);
    }
    DeleteDC(mem);
  }

 private:
  HDC hdc_;
};

}  // namespace

DrawnPng DrawPngFile(HDC dc, const std::wstring& path, int32_t x, int32_t y, BYTE style,
                     int16_t direction) {
  LoadPNG png;
  png.Direct(direction);
  png.Style(style);
  png.PicBox(dc);
  png.SetDstXY(x, y);
  bool toBackground = true;
  png.SetToBkgrnd(toBackground, x, y);
  png.BackgroundHbmp(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)));
  png.BackgroundHdc(dc);
  png.SetAlpha(true);
  png.SetTrans(true);
  png.OpenPNG(path);
  DrawnPng drawn;
  drawn.bitmap = png.TakeBitmap();
  drawn.width = png.width();
  drawn.height = png.height();
  return drawn;
}

std::wstring LoadPNG::Text() const {
  std::wstring t;
  for (const auto& piece : dec_.state.textPieces) {
    t += win::FromAnsi(piece);
    t += L'\0';
  }
  return t;
}

std::wstring LoadPNG::zText() const {
  std::wstring t;
  for (const auto& piece : dec_.state.zTextPieces) {
    t += win::FromAnsi(piece);
    t += L'\0';
  }
  return t;
}

std::wstring LoadPNG::ModiTime() const { return win::FromAnsi(dec_.state.modiTime); }

int32_t LoadPNG::OpenPNG(const std::wstring& filename) {
  bitmap_.reset();
  std::vector<uint8_t> bytes;
  HANDLE f = CreateFileW(filename.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER size;
    if (GetFileSizeEx(f, &size) && size.QuadPart > 0 && size.QuadPart < (LONGLONG(1) << 31)) {
      bytes.resize(size_t(size.QuadPart));
      DWORD got = 0;
      size_t at = 0;
      while (at < bytes.size() &&
             ReadFile(f, bytes.data() + at, DWORD(bytes.size() - at), &got, nullptr) && got > 0)
        at += got;
      bytes.resize(at);
    }
    CloseHandle(f);  // the file is closed before anything is decoded
  }
  Dib dib;
  DcBackground bg(backgroundHdc_);
  // A missing or unreadable file fails the signature test (error 1).
  Finish(dec_.Open(bytes.data(), bytes.size(), WalkForm::File, &bg, dib), dib);
  return 0;
}

int32_t LoadPNG::OpenPNGfromRes(const void* lData, int32_t xLong) {
  bitmap_.reset();
  Dib dib;
  const uint8_t* p = static_cast<const uint8_t*>(lData);
  const size_t n = (p && xLong > 0) ? size_t(xLong) : 0;
  std::vector<uint8_t> copy;  // the method works on its own copy
  if (n) copy.assign(p, p + n);
  DcBackground bg(backgroundHdc_);
  Finish(dec_.Open(copy.data(), copy.size(), WalkForm::Memory, &bg, dib), dib);
  return 0;
}

void LoadPNG::Finish(Outcome o, Dib& dib) {
  outcome_ = o;
  if (o != Outcome::Drawn) return;  // nothing built, nothing drawn
  bitmap_.reset(CreateBitmapFromDib(dib));
  BlitToPicBox();
}

HBITMAP LoadPNG::CreateBitmapFromDib(const Dib& dib) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info;
  std::memset(&info, 0, sizeof info);
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = dib.width;
  info.h.biHeight = dib.topDown ? -dib.height : dib.height;
  info.h.biPlanes = 1;
  info.h.biBitCount = WORD(dib.bits);
  info.h.biCompression = BI_RGB;
  for (int i = 0; i < dib.colorCount && i < 256; ++i) std::memcpy(&info.colors[i], &dib.colors[size_t(i)], 4);
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = nullptr;
  if (screen) {
    bmp = CreateDIBitmap(screen, &info.h, CBM_INIT, dib.pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                         DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);  // mended: the screen DC is released
  }
  return bmp;
}

void LoadPNG::BlitToPicBox() {
  if (!bitmap_ || !picBox_) return;
  HDC mem = CreateCompatibleDC(picBox_);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, bitmap_.get());
  BitBlt(picBox_, dstX_, dstY_, width(), height(), mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace tavrin::png
