// LoadPNG facade under Wine: drawing into a DIB section at known positions,
// blending over the target's own pixels, error numbers, the bitmap built, texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "frametab/png/LoadPNG.h"
#include "frametab/png/tests/png_test_util.h"

using namespace tavrin::png;
using namespace pngtest;

namespace {

// Canvas size in pixels.
constexpr int kW = 64, kH = 48;

// A 32-bit top-down DIB section selected into a memory DC, painted with the
// canvas pattern of the tests.
class Canvas {
 public:
  Canvas() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH;
    // A negative height makes the DIB top-down, so bits_[y*kW+x] is screen row y, with each pixel
    // stored as 0x00RRGGBB.
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The previous object is kept so the destructor can select it back before deleting the bitmap.
    old_ = SelectObject(dc_, bmp_);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) bits_[y * kW + x] = CanvasColor(x, y);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  uint32_t At(int x, int y) const {
    // Pending GDI drawing is flushed into the bits before reading; the unused high byte is masked
    // off.
    GdiFlush();
    return bits_[y * kW + x] & 0xFFFFFF;
  }
  bool Ok() const { return dc_ && bmp_ && bits_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

const fixtures::Fixture& Fx(const char* name) {
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i)
    if (std::string(name) == fixtures::kFixtures[i].name) return fixtures::kFixtures[i];
  // An unknown name throws, which fails the calling test.
  throw std::runtime_error(name);
}

// Writes the bytes to a file of that name in the temp directory, replacing any old one. Zero bytes
// leave an empty file. Returns the full path.
std::wstring TempFile(const wchar_t* name, const uint8_t* p, size_t n) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + name;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD wrote = 0;
  if (n) WriteFile(f, p, DWORD(n), &wrote, nullptr);
  CloseHandle(f);
  return path;
}

// Sets the drawing members in the tab strip's order.
void Prepare(LoadPNG& png, Canvas& c, int x, int y, BYTE style = 3, int16_t direct = 0) {
  png.Direct(direct);
  png.Style(style);
  png.PicBox(c.dc());
  png.SetDstXY(x, y);
  bool toBg = true;
  // SetToBkgrnd takes a bool variable, not a literal.
  png.SetToBkgrnd(toBg, x, y);
  png.BackgroundHbmp(nullptr);
  png.BackgroundHdc(c.dc());
  // Alpha and tRNS blending start enabled; tests that want plain colours switch them off after
  // this call.
  png.SetAlpha(true);
  png.SetTrans(true);
}

// Every pixel outside the rectangle [x0, x0+w) x [y0, y0+h) must still show the pattern. With w =
// h = 0, the whole canvas is checked.
void ExpectUntouchedOutside(const Canvas& c, int x0, int y0, int w, int h) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) {
        ASSERT_EQ(c.At(x, y), CanvasColor(x, y)) << x << "," << y;
      }
}

class Win : public ::testing::Test {};

}  // namespace

TEST_F(Win, FileDrawnBlendedOverTheTargetAtItsPosition) {
  Canvas c;
  ASSERT_TRUE(c.Ok());
  const auto& f = Fx("m_ct6_d8_i0");
  const std::wstring path = TempFile(L"tavrin_png_a.png", f.png, f.pngSize);
  LoadPNG png;
  Prepare(png, c, 7, 5);
  EXPECT_EQ(png.OpenPNG(path), 0);
  EXPECT_EQ(png.ErrorNumber(), 0);
  ASSERT_NE(png.Bitmap(), nullptr);
  tavrin::gdi::Bitmap taken = png.TakeBitmap();
  EXPECT_EQ(png.Bitmap(), nullptr);  // handed on, not deleted: the caller owns it now
  // A non-zero object type shows the taken handle is still a live GDI object.
  EXPECT_NE(GetObjectType(taken.get()), 0u);
  EXPECT_TRUE(png.HaveAlpha());
  EXPECT_EQ(png.width(), 13);
  EXPECT_EQ(png.height(), 11);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      ASSERT_EQ(c.At(7 + x, 5 + y), Blend(ExpectedColor(f, x, y), ExpectedAlpha(f, x, y), CanvasColor(7 + x, 5 + y)))
          << x << "," << y;
  ExpectUntouchedOutside(c, 7, 5, f.width, f.height);
  DeleteFileW(path.c_str());
}

TEST_F(Win, OneCallDrawsAFileAndHandsOverItsBitmap) {
  Canvas c;
  ASSERT_TRUE(c.Ok());
  const auto& f = Fx("m_ct6_d8_i1");
  const std::wstring path = TempFile(L"tavrin_png_one.png", f.png, f.pngSize);
  // Arguments are DC, path, x 40, y 3, style 3 and direction 90. The 13x11 image therefore
  // occupies 11x13.
  DrawnPng drawn = DrawPngFile(c.dc(), path, 40, 3, 3, 90);
  ASSERT_TRUE(drawn.bitmap);
  EXPECT_NE(GetObjectType(drawn.bitmap.get()), 0u);
  EXPECT_EQ(drawn.width, 11);  // turned a quarter
  EXPECT_EQ(drawn.height, 13);
  ExpectUntouchedOutside(c, 40, 3, 11, 13);

  Canvas d;
  // A missing file yields no bitmap and leaves the whole canvas as it was.
  DrawnPng none = DrawPngFile(d.dc(), L"Z:\\no\\such\\file.png", 0, 0, 3, 0);
  EXPECT_FALSE(none.bitmap);
  ExpectUntouchedOutside(d, 0, 0, 0, 0);
  DeleteFileW(path.c_str());
}

TEST_F(Win, EveryBitmapDepthDrawsItsColours) {
  // 1-, 4-, 8-bit colour tables, 24-bit top-down and 32-bit without blending
  for (const char* name : {"m_ct0_d1_i0", "m_ct0_d4_i0", "m_ct0_d2_i0", "m_ct3_d1_i0_pal2", "m_ct3_d4_i0", "m_ct3_d8_i1",
                           "m_ct0_d16_i0", "m_ct2_d16_i1", "m_ct2_d8_i0", "m_ct4_d16_i0"}) {
    SCOPED_TRACE(name);
    Canvas c;
    const auto& f = Fx(name);
    LoadPNG png;
    Prepare(png, c, 30, 20);
    // With blending off, even the alpha fixture is expected to show its plain colours.
    png.SetAlpha(false);
    png.SetTrans(false);
    EXPECT_EQ(png.OpenPNGfromRes(f.png, int32_t(f.pngSize)), 0);
    ASSERT_NE(png.Bitmap(), nullptr);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) ASSERT_EQ(c.At(30 + x, 20 + y), ExpectedColor(f, x, y)) << x << "," << y;
    ExpectUntouchedOutside(c, 30, 20, f.width, f.height);
  }
}

TEST_F(Win, TrnsTransparencyOverTheTarget) {
  for (const char* name : {"m_ct0_d2_i1_trns", "m_ct2_d16_i0_trns", "m_ct3_d4_i0_trns"}) {
    SCOPED_TRACE(name);
    Canvas c;
    const auto& f = Fx(name);
    LoadPNG png;
    Prepare(png, c, 1, 2);
    png.OpenPNGfromRes(f.png, int32_t(f.pngSize));
    ASSERT_NE(png.Bitmap(), nullptr);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        ASSERT_EQ(c.At(1 + x, 2 + y), Blend(ExpectedBlendColor(f, x, y), ExpectedAlpha(f, x, y),
                                            CanvasColor(1 + x, 2 + y)))
            << x << "," << y;
  }
}

TEST_F(Win, QuarterTurnDrawsTheTurnedSize) {
  Canvas c;
  const auto& f = Fx("m_ct6_d8_i1");
  LoadPNG png;
  Prepare(png, c, 40, 3, 3, 90);
  png.OpenPNGfromRes(f.png, int32_t(f.pngSize));
  ASSERT_NE(png.Bitmap(), nullptr);
  EXPECT_EQ(png.width(), 11);
  EXPECT_EQ(png.height(), 13);
  // screen (x, y) of the turned image shows source (w - 1 - y, x)
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 11; ++x) {
      // For example, screen (0, 0) shows source pixel (12, 0) of the 13-wide image.
      const int sx = f.width - 1 - y, sy = x;
      ASSERT_EQ(c.At(40 + x, 3 + y),
                Blend(ExpectedColor(f, sx, sy), ExpectedAlpha(f, sx, sy), CanvasColor(40 + x, 3 + y)))
          << x << "," << y;
    }
  ExpectUntouchedOutside(c, 40, 3, 11, 13);
}

TEST_F(Win, StyleFourOnWhite) {
  Canvas c;
  // A 2x2 RGBA image whose rows are filter byte 0 plus two opaque white pixels.
  const Bytes white = Cat({Signature(), Ihdr(2, 2, 8, 6),
                           Chunk("IDAT", StoredZlib(Bytes{0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255,
                                                          255, 255, 255, 255, 255})),
                           Chunk("IEND", {})});
  LoadPNG png;
  Prepare(png, c, 0, 0, 4);
  png.OpenPNGfromRes(white.data(), int32_t(white.size()));
  EXPECT_EQ(c.At(0, 0), 0xCCCCCCu);
  EXPECT_EQ(c.At(1, 1), 0xCCCCCCu);
  // Only the 2x2 area at the origin changes.
  EXPECT_EQ(c.At(2, 2), CanvasColor(2, 2));
}

TEST_F(Win, ErrorsDrawNothingAndLeaveNoStaleBitmap) {
  Canvas c;
  const auto& f = Fx("m_ct2_d8_i0");
  LoadPNG png;
  Prepare(png, c, 0, 0);
  png.OpenPNGfromRes(f.png, int32_t(f.pngSize));
  ASSERT_NE(png.Bitmap(), nullptr);
  // the same object again, on a file that is not there: the earlier bitmap is gone with the call
  png.OpenPNG(L"Z:\\no\\such\\file.png");
  // Error 1 is reported for the missing file, although OpenPNG itself still returns 0 (as the
  // `missing` case checks).
  EXPECT_EQ(png.ErrorNumber(), 1);
  EXPECT_EQ(png.Bitmap(), nullptr);

  Canvas d;
  LoadPNG missing;
  Prepare(missing, d, 0, 0);
  EXPECT_EQ(missing.OpenPNG(L"Z:\\no\\such\\file.png"), 0);
  EXPECT_EQ(missing.ErrorNumber(), 1);
  EXPECT_EQ(missing.Bitmap(), nullptr);

  // Signature and IHDR but no IDAT gives error number 4.
  const Bytes noData = Cat({Signature(), Ihdr(2, 2, 8, 2), Chunk("IEND", {})});
  LoadPNG four;
  Prepare(four, d, 0, 0);
  four.OpenPNGfromRes(noData.data(), int32_t(noData.size()));
  EXPECT_EQ(four.ErrorNumber(), 4);
  EXPECT_EQ(four.Bitmap(), nullptr);

  // The file is cut 40 bytes short, so it ends mid-stream; this gives error number 3.
  Bytes cut(f.png, f.png + f.pngSize - 40);
  const std::wstring path = TempFile(L"tavrin_png_cut.png", cut.data(), cut.size());
  LoadPNG three;
  Prepare(three, d, 0, 0);
  three.OpenPNG(path);
  EXPECT_EQ(three.ErrorNumber(), 3);
  EXPECT_EQ(three.Bitmap(), nullptr);
  DeleteFileW(path.c_str());

  // a corrupt image (valid chunks, short data) fails the call: no bitmap, nothing drawn
  const Bytes shortData = Cat({Signature(), Ihdr(9, 9, 8, 2), Chunk("IDAT", StoredZlib(RawRgb(9, 2))), Chunk("IEND", {})});
  LoadPNG bad;
  Prepare(bad, d, 0, 0);
  bad.OpenPNGfromRes(shortData.data(), int32_t(shortData.size()));
  EXPECT_EQ(bad.ErrorNumber(), 0);
  EXPECT_EQ(bad.LastOutcome(), Outcome::Failed);
  EXPECT_EQ(bad.Bitmap(), nullptr);
  ExpectUntouchedOutside(d, 0, 0, 0, 0);
}

TEST_F(Win, GettersAndTexts) {
  Canvas c;
  const auto& f = Fx("x_ancillary");
  LoadPNG png;
  Prepare(png, c, 0, 0);
  png.OpenPNGfromRes(f.png, int32_t(f.pngSize));
  EXPECT_EQ(png.ModiTime(), L"05.07.2009 14:03:09");
  EXPECT_DOUBLE_EQ(png.gama(), 0.45455);
  EXPECT_TRUE(png.HasBKGDChunk());
  EXPECT_EQ(png.BkgdColor(), 255);
  // Keyword and value alternate, each NUL-terminated, and an extra NUL ends the list: 18 wide
  // characters.
  EXPECT_EQ(png.Text(), std::wstring(L"Title\0A\0Author\0B\0\0", 18));
  const std::wstring z = png.zText();
  EXPECT_EQ(z.substr(0, 8), std::wstring(L"Comment\0", 8));
  // "Comment" plus its NUL, a 1200-character decompressed value, and its NUL.
  EXPECT_EQ(z.size(), 8u + 1200u + 1u);
  EXPECT_EQ(png.Bitdepht(), 8);
  EXPECT_EQ(png.ColorType(), 2);
  EXPECT_EQ(png.Compression(), 0);
  EXPECT_EQ(png.Filter(), 0);
  EXPECT_EQ(png.Interlacing(), 0);
  EXPECT_FALSE(png.HaveTransparence());
  bool own = true;
  png.SetOwnBkgndColor(own, 0x123456);  // stored only

  // tEXt bytes are text of the ANSI code page (GBK under LC_ALL=zh_CN.UTF-8)
  std::printf("ANSI code page %u\n", GetACP());
  // The GBK bytes are checked only when the ANSI code page is 936.
  if (GetACP() == 936) {
    const Bytes gbk = SmallRgbPng(3, 2, Chunk("tEXt", Bytes{'k', 0, 0xD6, 0xD0, 0xCE, 0xC4}));  // 中文
    LoadPNG t;
    Prepare(t, c, 0, 0);
    t.OpenPNGfromRes(gbk.data(), int32_t(gbk.size()));
    // The keyword, a NUL, the two decoded characters and a final NUL make 5 wide characters.
    EXPECT_EQ(t.Text(), std::wstring(L"k\0\u4E2D\u6587\0", 5));
  }
}
