// Native only: libpng decodes every fixture as the independent reference.
#include <gtest/gtest.h>
#include <png.h>

#include "frametab/png/tests/png_test_util.h"

using namespace tavrin::png;
using namespace pngtest;

namespace {

// Read cursor over a fixture's bytes for the libpng read callback.
struct MemReader {
  const uint8_t* p;
  size_t n, pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t len) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  // png_error does not return; it jumps back to the setjmp in LibpngRgba.
  if (r->pos + len > r->n) png_error(png, "read past end");
  std::memcpy(out, r->p + r->pos, len);
  r->pos += len;
}

// Error handler that prints libpng's message to stderr.
void Quiet(png_structp, png_const_charp msg) { std::fprintf(stderr, "libpng: %s\n", msg); }

// RGBA, 8 bits per channel, top row first.
bool LibpngRgba(const fixtures::Fixture& f, std::vector<uint8_t>& rgba) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Quiet);
  png_infop info = png_create_info_struct(png);
  MemReader r{f.png, f.pngSize, 0};
  // Any libpng error lands here: both structs are freed and the fixture is reported unreadable.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &r, ReadFn);
  // CRC mismatches are ignored in critical and ancillary chunks, so the chunk data is still used.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  // unknown chunks, critical ones included, are skipped as our chunk walk does
  png_set_read_user_chunk_fn(png, nullptr, [](png_structp, png_unknown_chunkp) { return 1; });
  png_read_info(png, info);
  // Palettes, low-bit grey and tRNS expand to full channels. 16-bit drops to 8, grey becomes RGB,
  // and alpha 0xFF is added where none exists, giving 4 bytes per pixel.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Makes png_read_image assemble interlaced passes into full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // A single buffer, top row first; the row pointers index into it.
  rgba.assign(w * h * 4, 0);
  std::vector<png_bytep> rows(h);
  for (size_t y = 0; y < h; ++y) rows[y] = rgba.data() + y * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

TEST(Reference, EveryFixtureMatchesLibpng) {
  size_t checked = 0;
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i) {
    const auto& f = fixtures::kFixtures[i];
    // Corrupt fixtures are not expected to decode and are skipped.
    if (std::string(f.group) == "corrupt") continue;
    SCOPED_TRACE(f.name);
    std::vector<uint8_t> ref;
    ASSERT_TRUE(LibpngRgba(f, ref));
    auto refRgb = [&](int x, int y) {
      const uint8_t* p = ref.data() + (size_t(y) * f.width + x) * 4;
      return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    auto refA = [&](int x, int y) { return uint32_t(ref[(size_t(y) * f.width + x) * 4 + 3]); };
    // A 1-bit palette image whose PLTE has not exactly two entries
    // is drawn black and white; palette indices past the PLTE are black.
    const bool bw = f.colorType == 3 && f.depth == 1 && !f.interlace && f.paletteSize != 6;

    Decoder opaque;
    Dib dib;
    ASSERT_EQ(opaque.Open(f.png, f.pngSize, WalkForm::Memory, nullptr, dib), Outcome::Drawn);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        // Black-and-white images and pixels with out-of-palette indices follow the decoder's own
        // rules, so libpng is not the reference there.
        if (bw || (f.colorType == 3 && 3 * size_t(Sample(f, x, y, 0)) + 3 > f.paletteSize)) continue;
        ASSERT_EQ(dib.PixelAt(x, y), refRgb(x, y)) << x << "," << y;
        if (dib.bits == 32) {
          // A 32-bit DIB also keeps alpha. MemoryRow counts rows from the bottom, hence
          // height-1-y.
          ASSERT_EQ(dib.MemoryRow(f.height - 1 - y)[4 * x + 3], refA(x, y));
        }
      }

    // Only images with tRNS or an alpha channel get a second, blended decode over
    // CanvasBackground. It is compared with libpng's colour blended by the same rounding.
    if (f.trnsSize || f.colorType == 4 || f.colorType == 6) {
      Decoder blend;
      blend.draw.useTrans = blend.draw.useAlpha = true;
      blend.draw.style = 3;
      CanvasBackground bg;
      ASSERT_EQ(blend.Open(f.png, f.pngSize, WalkForm::Memory, &bg, dib), Outcome::Drawn);
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          if (f.colorType == 3 && 3 * size_t(Sample(f, x, y, 0)) + 3 > f.paletteSize) continue;
          ASSERT_EQ(dib.PixelAt(x, y), Blend(refRgb(x, y), refA(x, y), CanvasColor(x, y))) << x << "," << y;
        }
    }
    ++checked;
  }
  // Guards against an empty or truncated fixture table passing silently.
  EXPECT_GT(checked, 200u);
}
