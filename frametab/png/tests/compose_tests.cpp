// Styles, cHSV, compositing and rotation.
#include <gtest/gtest.h>

#include "frametab/png/tests/png_test_util.h"

using namespace tavrin::png;
using namespace pngtest;

namespace {

// One BGRA pixel over one background pixel.
uint32_t CompositeOne(uint8_t style, uint32_t rgb, uint8_t alpha, uint32_t bg) {
  // Packs the 0xRRGGBB value into byte order blue, green, red with alpha fourth; the background
  // gets no alpha.
  const uint8_t src[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), alpha};
  const uint8_t back[4] = {uint8_t(bg), uint8_t(bg >> 8), uint8_t(bg >> 16), 0};
  // Filled with 1 so that the check below shows CompositeImage wrote the fourth byte as 0 rather
  // than leaving it alone.
  uint8_t out[4] = {1, 1, 1, 1};
  CompositeImage(src, 1, 1, style, back, out);
  EXPECT_EQ(out[3], 0);  // row padding
  // Repacks the three colour bytes into 0xRRGGBB so results compare directly with `rgb` and `bg`.
  return out[0] | (uint32_t(out[1]) << 8) | (uint32_t(out[2]) << 16);
}

// RGBA PNG, 8 bits, filter None, stored deflate.
Bytes RgbaPng(uint32_t w, uint32_t h, const std::vector<uint32_t>& rgba) {  // 0xRRGGBBAA per pixel
  // Each scanline is a filter byte of 0 followed by four bytes per pixel, red taken from the top
  // byte of the 0xRRGGBBAA value.
  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = rgba[y * w + x];
      raw.insert(raw.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
  }
  // Bit depth 8 and colour type 6 (RGBA in the PNG standard), with the scanlines wrapped in stored
  // deflate blocks.
  return Cat({Signature(), Ihdr(w, h, 8, 6), Chunk("IDAT", StoredZlib(raw)), Chunk("IEND", {})});
}

}  // namespace

TEST(Composite, OpaqueTransparentAndHalf) {
  // Under style 3, alpha 255 yields the source colour and alpha 0 yields the background.
  EXPECT_EQ(CompositeOne(3, 0x123456, 255, 0xABCDEF), 0x123456u);
  EXPECT_EQ(CompositeOne(3, 0x123456, 0, 0xABCDEF), 0xABCDEFu);
  // black with alpha 128 over white: (0 * 128 + 255 * 127 + 255) \ 256 = 127
  EXPECT_EQ(CompositeOne(3, 0x000000, 128, 0xFFFFFF), 0x7F7F7Fu);
  // Red at alpha 1 over black: (255 * 1 + 255) / 256 = 510 / 256 = 1, so only the red byte is 1.
  EXPECT_EQ(CompositeOne(3, 0xFF0000, 1, 0x000000), uint32_t(((255 * 1 + 255) / 256) << 16));
}

TEST(Composite, StyleTable) {
  EXPECT_EQ(CompositeOne(0, 0x0000FF, 255, 0), 0xFFFFFFu);  // pure blue, style 0: white
  EXPECT_EQ(CompositeOne(2, 0x0000FF, 255, 0), 0x000000u);  // style 2: black
  EXPECT_EQ(CompositeOne(1, 0x00AB00, 255, 0), 0xABABABu);
  EXPECT_EQ(CompositeOne(4, 0xFFFFFF, 255, 0), 0xCCCCCCu);  // (204, 204, 204)
  EXPECT_EQ(CompositeOne(4, 0xFF0000, 255, 0), 0xCC0000u);  // (204, 0, 0)
  // Styles 5, 55, 105, 155, 205 and 255 all turn an opaque pixel black, whatever its colour or
  // background.
  for (int style = 5; style < 256; style += 50) EXPECT_EQ(CompositeOne(uint8_t(style), 0x89ABCD, 255, 0x111111), 0u);
  // style 5: black, alpha kept (blended over the background)
  EXPECT_EQ(CompositeOne(5, 0x89ABCD, 0, 0x111111), 0x111111u);
  // The first colour argument lands in the low byte and the third in the high byte.
  EXPECT_EQ(StyleColor(3, 1, 2, 3), 0x030201u);
}

TEST(Composite, HsvConversions) {
  cHSV h;
  h.Red = 0, h.Green = 0, h.Blue = 255;
  // Hue is in degrees, while saturation and brightness use a 0 to 100 scale.
  h.ToHsv();
  EXPECT_FLOAT_EQ(h.Hue, 240.0f);
  EXPECT_FLOAT_EQ(h.Saturation, 100.0f);
  EXPECT_FLOAT_EQ(h.Brightness, 100.0f);
  // Equal channels give a hue and saturation of exactly 0, so exact equality is tested instead of
  // float tolerance.
  h.Red = 128, h.Green = 128, h.Blue = 128;
  h.ToHsv();
  EXPECT_EQ(h.Hue, 0.0f);
  EXPECT_EQ(h.Saturation, 0.0f);
  // round trip at full brightness keeps primaries
  h.Red = 255, h.Green = 0, h.Blue = 0;
  h.ToHsv();
  h.ToRgb();
  EXPECT_EQ(h.Red, 255);
  EXPECT_EQ(h.Green, 0);
  EXPECT_EQ(h.Blue, 0);
  h.Hue = 360.0f, h.Saturation = 50.0f, h.Brightness = 100.0f;  // h = 6 becomes 0
  h.ToRgb();
  EXPECT_EQ(h.Red, 255);
  // 255 * (1 - 0.5) is 127.5, and the test expects 127.
  EXPECT_EQ(h.Green, 127);
  EXPECT_EQ(h.Blue, 127);
}

TEST(Rotate, SmallAsymmetricImageEveryDirection) {
  // 3 x 2 image, distinct opaque pixels:
  //   A B C
  //   D E F
  const std::vector<uint32_t> px = {0x010000FF, 0x020000FF, 0x030000FF, 0x040000FF, 0x050000FF, 0x060000FF};
  const Bytes png = RgbaPng(3, 2, px);
  // Reads the red channel, which RgbaPng set to each pixel's number from 1 to 6.
  auto at = [](const Dib& d, int x, int y) { return d.PixelAt(x, y) >> 16; };
  {
    Decoder d;
    Dib dib;
    // Unturned baseline: the first and last pixels stay in place.
    ASSERT_EQ(d.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    EXPECT_EQ(at(dib, 0, 0), 1u);
    EXPECT_EQ(at(dib, 2, 1), 6u);
  }
  {  // 90: a quarter turn counter-clockwise
    //   C F
    //   B E
    //   A D
    Decoder d;
    d.draw.direct = 90;
    Dib dib;
    ASSERT_EQ(d.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    ASSERT_EQ(dib.width, 2);
    ASSERT_EQ(dib.height, 3);
    // The decoder state reports the turned size, as the Dib does.
    EXPECT_EQ(d.state.width, 2);
    EXPECT_EQ(d.state.height, 3);
    const unsigned want[3][2] = {{3, 6}, {2, 5}, {1, 4}};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(at(dib, x, y), want[y][x]) << x << "," << y;
  }
  {  // 270: a quarter turn clockwise
    //   D A
    //   E B
    //   F C
    Decoder d;
    d.draw.direct = 270;
    Dib dib;
    ASSERT_EQ(d.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    const unsigned want[3][2] = {{4, 1}, {5, 2}, {6, 3}};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(at(dib, x, y), want[y][x]) << x << "," << y;
  }
  {  // 180
    Decoder d;
    d.draw.direct = 180;
    d.draw.useAlpha = true;
    d.draw.style = 3;
    Dib dib;
    ASSERT_EQ(d.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    // With useAlpha and style 3 the alpha is blended away, and the turned image comes out at 24
    // bits per pixel.
    EXPECT_EQ(dib.bits, 24);
    ASSERT_EQ(dib.width, 3);
    const unsigned want[2][3] = {{6, 5, 4}, {3, 2, 1}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(at(dib, x, y), want[y][x]) << x << "," << y;
  }
}

TEST(Rotate, QuarterTurnOfA16x8IconAndWhichImagesTurn) {
  std::vector<uint32_t> px(16 * 8, 0x808080FF);
  const Bytes png = RgbaPng(16, 8, px);
  Decoder d;
  d.draw.direct = 90;
  Dib dib;
  ASSERT_EQ(d.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
  // A 16 x 8 image turned a quarter becomes 8 wide and 16 high.
  EXPECT_EQ(dib.width, 8);
  EXPECT_EQ(dib.height, 16);
  EXPECT_EQ(d.state.width, 8);
  Decoder e;
  e.draw.direct = 180;
  ASSERT_EQ(e.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
  // A half turn keeps the original width.
  EXPECT_EQ(e.state.width, 16);

  // grey with tRNS: not turned; RGB with tRNS: turned; RGB opaque: not turned
  const Bytes grey = Cat({Signature(), Ihdr(4, 2, 8, 0), Chunk("tRNS", Bytes{0, 9}),
                          Chunk("IDAT", StoredZlib(Bytes{0, 1, 2, 3, 4, 0, 5, 6, 7, 8})), Chunk("IEND", {})});
  const Bytes rgb = Cat({Signature(), Ihdr(3, 2, 8, 2), Chunk("tRNS", Bytes{0, 1, 0, 2, 0, 3}),
                         Chunk("IDAT", StoredZlib(RawRgb(3, 2))), Chunk("IEND", {})});
  // Grey with tRNS stays at width 4 either way, while RGB with tRNS turns (width 2) only when
  // useTrans is set.
  for (bool trans : {false, true}) {
    Decoder g;
    g.draw.direct = 90;
    g.draw.useTrans = trans;
    ASSERT_EQ(g.Open(grey.data(), grey.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    EXPECT_EQ(dib.width, 4);
    // Samples 1 to 4 fill the first grey row, so the fourth pixel of row 0 is grey 4.
    EXPECT_EQ(dib.PixelAt(3, 0), 0x040404u);
    Decoder r;
    r.draw.direct = 90;
    r.draw.useTrans = trans;
    ASSERT_EQ(r.Open(rgb.data(), rgb.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    EXPECT_EQ(dib.width, trans ? 2 : 3);
  }
}

TEST(Rotate, OtherAnglesDrawUnturned) {
  const std::vector<uint32_t> px = {0x010000FF, 0x020000FF, 0x030000FF, 0x040000FF, 0x050000FF, 0x060000FF};
  const Bytes png = RgbaPng(3, 2, px);
  Decoder d;
  // 45 is not a quarter or half turn, so the image is drawn at its original size and orientation.
  d.draw.direct = 45;
  Dib dib;
  ASSERT_EQ(d.Open(png.data(), png.size(), WalkForm::Memory, nullptr, dib), Outcome::Drawn);
  EXPECT_EQ(dib.width, 3);
  EXPECT_EQ(dib.PixelAt(0, 0) >> 16, 1u);
}
