// PNG reader and decode pipeline against the generator's ground truth, the
// kept error numbers and the mended faults.
#include <gtest/gtest.h>

#include <map>

#include "frametab/png/tests/png_test_util.h"

using namespace tavrin::png;
using namespace pngtest;

namespace {

// Pairs the Outcome returned by Decoder::Open with the Dib that the same call fills, so a test can
// check the result code, the geometry and the pixels of one decode together.
struct Decoded {
  Outcome outcome;
  Dib dib;
};

// Makes one Open call on raw bytes. The defaults select the in-memory walk with no background
// source. The decoder is passed by reference, so a test can set d.draw before the call and read
// d.state after it.
Decoded DecodeBytes(Decoder& d, const uint8_t* p, size_t n, WalkForm form = WalkForm::Memory,
                    BackgroundSource* bg = nullptr) {
  Decoded out;
  out.outcome = d.Open(p, n, form, bg, out.dib);
  return out;
}

// Overload for Bytes buffers that forwards data() and size(). An empty Bytes therefore reaches
// Open with size 0.
Decoded DecodeBytes(Decoder& d, const Bytes& b, WalkForm form = WalkForm::Memory, BackgroundSource* bg = nullptr) {
  return DecodeBytes(d, b.data(), b.size(), form, bg);
}

// Colour types 4 and 6 (with alpha) expect 32 bits and type 2 expects 24. Grey and palette images
// keep their depth, except that 16-bit, 2-bit and interlaced ones expect 8. For example, a 4-bit
// image gives 4, but the same image interlaced gives 8.
int ExpectedBits(const fixtures::Fixture& f) {
  if (f.colorType == 4 || f.colorType == 6) return 32;
  if (f.colorType == 2) return 24;
  if (f.depth == 16 || f.depth == 2 || f.interlace) return 8;
  return f.depth;
}

// Linear search of the fixture table by exact name. Returns nullptr when no name matches, which
// every caller asserts against before dereferencing.
const fixtures::Fixture* Find(const std::string& name) {
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i)
    if (name == fixtures::kFixtures[i].name) return &fixtures::kFixtures[i];
  return nullptr;
}

}  // namespace

// Draws every fixture that is not corrupt with default draw settings. It checks the size, bit
// count, row order, stride, alpha flag and each pixel against the generator's expected values.
TEST(Decode, TheWholeMatrixDrawsTheReferencePixelsOpaque) {
  size_t checked = 0;
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i) {
    const auto& f = fixtures::kFixtures[i];
    // Corrupt fixtures have their own expected ends, checked in CorruptFixturesEndAsExpected.
    if (std::string(f.group) == "corrupt") continue;
    SCOPED_TRACE(f.name);
    Decoder d;
    Decoded r = DecodeBytes(d, f.png, f.pngSize);
    // This is an ASSERT because the checks below index into dib rows, which would be empty after a
    // failed decode.
    ASSERT_EQ(r.outcome, Outcome::Drawn);
    const Dib& dib = r.dib;
    EXPECT_EQ(d.state.errorNumber, 0);
    EXPECT_EQ(dib.width, f.width);
    EXPECT_EQ(dib.height, f.height);
    EXPECT_EQ(dib.bits, ExpectedBits(f));
    // Only images with an alpha channel come out bottom-up; every other colour type is top-down.
    EXPECT_EQ(dib.topDown, !(f.colorType == 4 || f.colorType == 6));
    EXPECT_EQ(int64_t(dib.stride), DibRowBytes(f.width, dib.bits));
    EXPECT_EQ(d.state.haveAlpha, f.colorType == 4 || f.colorType == 6);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        ASSERT_EQ(dib.PixelAt(x, y), ExpectedColor(f, x, y)) << x << "," << y;
        if (dib.bits == 32) {
          // 32-bit DIBs are bottom-up, so image row y sits at memory row height - 1 - y. Byte 4 *
          // x + 3 of that row is the stored alpha of pixel x.
          const uint8_t* row = dib.MemoryRow(f.height - 1 - y);
          ASSERT_EQ(row[4 * x + 3], ExpectedAlpha(f, x, y));  // channels as stored, alpha kept
        }
      }
    // row padding is zero
    const size_t used = (size_t(f.width) * size_t(dib.bits) + 7) / 8;
    for (int y = 0; y < f.height; ++y)
      for (size_t k = used; k < dib.stride; ++k) ASSERT_EQ(dib.MemoryRow(y)[k], 0) << "padding row " << y;
    ++checked;
  }
  // Guards against the loop passing while skipping most of the table: more than 200 fixtures must
  // actually have been drawn.
  EXPECT_GT(checked, 200u);
}

// With useTrans, useAlpha and style 3 set, each fixture with alpha or a tRNS chunk is blended over
// a canvas background. The background is read through a CanvasBackground whose origin is placed at
// (5, 3).
TEST(Decode, TransparencyAndAlphaBlendOverTheBackground) {
  size_t checked = 0;
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i) {
    const auto& f = fixtures::kFixtures[i];
    const bool alpha = f.colorType == 4 || f.colorType == 6;
    // Fixtures with neither an alpha channel nor tRNS have nothing to blend, so they are skipped.
    if (!alpha && f.trnsSize == 0) continue;
    SCOPED_TRACE(f.name);
    Decoder d;
    d.draw.useTrans = true;
    d.draw.useAlpha = true;
    d.draw.style = 3;
    d.draw.backgroundX = 5;
    d.draw.backgroundY = 3;
    CanvasBackground bg;
    Decoded r = DecodeBytes(d, f.png, f.pngSize, WalkForm::Memory, &bg);
    ASSERT_EQ(r.outcome, Outcome::Drawn);
    // The background must be read exactly once per decode, not once per row or per pixel.
    EXPECT_EQ(bg.reads, 1);
    // For all of these fixtures, blending yields a 24-bit bottom-up DIB.
    EXPECT_EQ(r.dib.bits, 24);
    EXPECT_FALSE(r.dib.topDown);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        ASSERT_EQ(r.dib.PixelAt(x, y), Blend(ExpectedBlendColor(f, x, y), ExpectedAlpha(f, x, y), CanvasColor(5 + x, 3 + y)))
            << x << "," << y;
    ++checked;
  }
  EXPECT_GT(checked, 40u);
}

// Each corrupt fixture records one expected end for the file walk and one for the memory walk:
// "drawn", "failed", or an error string whose last character is the expected error digit.
TEST(Decode, CorruptFixturesEndAsExpected) {
  size_t checked = 0;
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i) {
    const auto& f = fixtures::kFixtures[i];
    if (std::string(f.group) != "corrupt") continue;
    SCOPED_TRACE(f.name);
    // Both walks are run because a fixture may record a different end for each.
    for (WalkForm form : {WalkForm::File, WalkForm::Memory}) {
      const std::string want = form == WalkForm::File ? f.expectFile : f.expectMemory;
      Decoder d;
      Decoded r = DecodeBytes(d, f.png, f.pngSize, form);
      if (want == "drawn") {
        EXPECT_EQ(r.outcome, Outcome::Drawn);
        EXPECT_EQ(d.state.errorNumber, 0);
      } else if (want == "failed") {
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(d.state.errorNumber, 0);
        // A failed call, like an error, must leave the DIB with 0 bits, meaning nothing was drawn.
        EXPECT_EQ(r.dib.bits, 0);
      } else {
        EXPECT_EQ(r.outcome, Outcome::Error);
        // want.back() - '0' turns the final character into the number. For example, a string
        // ending in '3' expects errorNumber 3, so only single-digit numbers can be expressed.
        EXPECT_EQ(d.state.errorNumber, want.back() - '0');
        EXPECT_EQ(r.dib.bits, 0);
      }
    }
    ++checked;
  }
  EXPECT_GE(checked, 14u);
}

// With useAlpha on but useTrans off, the tRNS chunk is still parsed, so haveTransparence is set.
// The image nevertheless draws as a plain top-down 24-bit DIB, and the background is never read.
TEST(Decode, WithoutSetTransTheTrnsChunkPlaysNoPart) {
  const auto* f = Find("m_ct2_d8_i0_trns");
  ASSERT_NE(f, nullptr);
  Decoder d;
  d.draw.useAlpha = true;
  CanvasBackground bg;
  Decoded r = DecodeBytes(d, f->png, f->pngSize, WalkForm::Memory, &bg);
  ASSERT_EQ(r.outcome, Outcome::Drawn);
  EXPECT_TRUE(d.state.haveTransparence);
  EXPECT_EQ(r.dib.bits, 24);
  EXPECT_TRUE(r.dib.topDown);
  EXPECT_EQ(bg.reads, 0);
}

// Pairs each interlaced fixture with its non-interlaced twin, and requires equal pixels with
// useTrans both off and on.
TEST(Decode, InterlacedEqualsNonInterlaced) {
  size_t pairs = 0;
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i) {
    const auto& f = fixtures::kFixtures[i];
    if (!f.interlace) continue;
    std::string twin = f.name;
    // The twin's name replaces "_i1" with "_i0". Otherwise it drops a trailing "_i", so a name
    // ending in "_i" maps to the same name without that suffix.
    const size_t at = twin.find("_i1");
    if (at != std::string::npos)
      twin.replace(at, 3, "_i0");
    else if (twin.size() > 2 && twin.compare(twin.size() - 2, 2, "_i") == 0)
      twin.resize(twin.size() - 2);
    const auto* g = Find(twin);
    ASSERT_NE(g, nullptr) << twin;
    SCOPED_TRACE(f.name);
    for (int useTrans = 0; useTrans < 2; ++useTrans) {
      Decoder a, b;
      a.draw.useTrans = b.draw.useTrans = useTrans != 0;
      Decoded ra = DecodeBytes(a, f.png, f.pngSize), rb = DecodeBytes(b, g->png, g->pngSize);
      ASSERT_EQ(ra.outcome, Outcome::Drawn);
      ASSERT_EQ(rb.outcome, Outcome::Drawn);
      ASSERT_EQ(ra.dib.width, rb.dib.width);
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) ASSERT_EQ(ra.dib.PixelAt(x, y), rb.dib.PixelAt(x, y));
      // Whole buffers are compared only where both DIBs share a layout: depth 8 or more, or tRNS
      // in use. Below 8 bits the interlaced image is widened to 8 bits while its twin keeps its
      // depth, so only PixelAt values can match there.
      if (f.depth >= 8 || (useTrans && f.trnsSize)) {
        ASSERT_EQ(ra.dib.bits, rb.dib.bits);
        ASSERT_EQ(ra.dib.pixels.size(), rb.dib.pixels.size());
        EXPECT_EQ(0, std::memcmp(ra.dib.pixels.data(), rb.dib.pixels.data(), ra.dib.pixels.size()));
      }
    }
    ++pairs;
  }
  // More than 60 twin pairs must have been found and compared.
  EXPECT_GT(pairs, 60u);
}

// A 9 x 600 1-bit interlaced image whose exact Adam7 data size exceeds the estimate rows times
// (row bytes + 1) + height + 101. Every pixel must still decode.
TEST(Decode, OneBitAdam7LargerThanNaiveEstimate) {
  const auto* f = Find("a_9x600_ct0_d1_i1");
  ASSERT_NE(f, nullptr);
  // The estimate: (9 + 7) / 8 = 2 row bytes, plus 1 filter byte, gives 3 * 600 = 1800. Adding 600
  // and 101 gives 2501, and the exact size must exceed it.
  EXPECT_GT(Adam7DataSize(9, 600, 1), ((9 + 7) / 8 + 1) * 600 + 600 + 101);
  Decoder d;
  Decoded r = DecodeBytes(d, f->png, f->pngSize);
  ASSERT_EQ(r.outcome, Outcome::Drawn);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(r.dib.PixelAt(x, y), ExpectedColor(*f, x, y));
}

// Every chunk CRC and the last Adler-32 byte are corrupted. Both walks must still draw the same
// pixels as the intact file, so neither checksum decides the outcome.
TEST(Decode, NoCrcOrAdlerCheck) {
  Bytes png = SmallRgbPng(4, 3);
  Decoder ref;
  Decoded good = DecodeBytes(ref, png);
  ASSERT_EQ(good.outcome, Outcome::Drawn);
  // every CRC and the Adler-32 trailer wrong
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const size_t n = (size_t(png[pos]) << 24) | (size_t(png[pos + 1]) << 16) | (size_t(png[pos + 2]) << 8) | png[pos + 3];
    if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0) png[pos + 8 + n - 1] ^= 0x5A;  // last Adler-32 byte
    // pos + 8 + n is the first CRC byte; inverting it makes every CRC wrong.
    png[pos + 8 + n] ^= 0xFF;
    pos += 12 + n;
  }
  for (WalkForm form : {WalkForm::File, WalkForm::Memory}) {
    Decoder d;
    Decoded r = DecodeBytes(d, png, form);
    ASSERT_EQ(r.outcome, Outcome::Drawn);
    // stride * 3 bytes covers all three rows of the 4 x 3 image.
    EXPECT_EQ(0, std::memcmp(r.dib.pixels.data(), good.dib.pixels.data(), good.dib.stride * 3));
  }
}

// The same stored zlib stream is cut into IDAT chunks of at most 3 bytes. It must decode byte for
// byte like the single-IDAT SmallRgbPng(4, 3), so consecutive IDAT data forms one stream.
TEST(Decode, SplitIdatDecodesAsOneChunk) {
  const Bytes raw = RawRgb(4, 3);
  const Bytes z = StoredZlib(raw);
  Bytes split = Cat({Signature(), Ihdr(4, 3, 8, 2)});
  // std::min clamps the last piece, which may be shorter than 3 bytes.
  for (size_t k = 0; k < z.size(); k += 3)
    split = Cat({split, Chunk("IDAT", Bytes(z.begin() + long(k), z.begin() + long(std::min(k + 3, z.size()))))});
  split = Cat({split, Chunk("IEND", {})});
  Decoder a, b;
  Decoded ra = DecodeBytes(a, split), rb = DecodeBytes(b, SmallRgbPng(4, 3));
  ASSERT_EQ(ra.outcome, Outcome::Drawn);
  ASSERT_EQ(rb.outcome, Outcome::Drawn);
  EXPECT_EQ(0, std::memcmp(ra.dib.pixels.data(), rb.dib.pixels.data(), rb.dib.pixels.size()));
  EXPECT_EQ(ra.dib.PixelAt(2, 1), (80u << 16) | (50u << 8) | 7u);
}

// ---- error numbers -----------------------------------------------------------

TEST(Walk, BadSignatureEmptyOrShortGivesError1) {
  // Changing only the first signature byte must be enough to reject an otherwise valid file.
  Bytes wrong = SmallRgbPng();
  wrong[0] = 138;
  // Empty input, a 3-byte prefix of the signature and a wrong signature all end with error 1 in
  // both walks.
  for (const Bytes& b : {Bytes{}, Bytes{137, 80, 78}, wrong}) {
    for (WalkForm form : {WalkForm::File, WalkForm::Memory}) {
      Decoder d;
      Decoded r = DecodeBytes(d, b, form);
      EXPECT_EQ(r.outcome, Outcome::Error);
      EXPECT_EQ(d.state.errorNumber, 1);
      EXPECT_EQ(r.dib.bits, 0);
    }
  }
}

// IEND straight after IHDR gives error 4, which shows that IDAT is required.
TEST(Walk, IendRightAfterIhdrGivesError4) {
  Decoder d;
  Decoded r = DecodeBytes(d, Cat({Signature(), Ihdr(2, 2, 8, 2), Chunk("IEND", {})}));
  EXPECT_EQ(r.outcome, Outcome::Error);
  EXPECT_EQ(d.state.errorNumber, 4);
  // width 2 shows that the IHDR was parsed before the error was raised.
  EXPECT_EQ(d.state.width, 2);  // the chunks were handled
}

TEST(Walk, FileCutInsideIdatOrWithoutIendGivesError3) {
  const Bytes png = SmallRgbPng();
  // That offset is 8 signature bytes, plus the 25-byte IHDR chunk (13 data bytes + 12), plus the
  // IDAT's 8-byte header. The cut falls 5 bytes into the IDAT data, and both walks give error 3.
  const size_t idatAt = 8 + 25 + 8;  // first data byte of IDAT
  for (WalkForm form : {WalkForm::File, WalkForm::Memory}) {
    Decoder d;
    Decoded r = DecodeBytes(d, Bytes(png.begin(), png.begin() + long(idatAt + 5)), form);
    EXPECT_EQ(r.outcome, Outcome::Error);
    EXPECT_EQ(d.state.errorNumber, 3);
  }
  // a file that stops after a complete chunk without IEND
  const Bytes noIend(png.begin(), png.end() - 12);
  Decoder f;
  EXPECT_EQ(DecodeBytes(f, noIend, WalkForm::File).outcome, Outcome::Error);
  EXPECT_EQ(f.state.errorNumber, 3);
  // the memory form fails the call instead: the next header lies past the buffer
  Decoder m;
  EXPECT_EQ(DecodeBytes(m, noIend, WalkForm::Memory).outcome, Outcome::Failed);
  EXPECT_EQ(m.state.errorNumber, 0);
}

TEST(Walk, ChunkEndingAtTheLastByteFileRefusesMemoryAccepts) {
  Bytes png = SmallRgbPng();
  png.resize(png.size() - 4);  // IEND without its CRC: its (empty) data ends at the last byte
  Decoder f, m;
  // The file walk treats a chunk ending at the final byte as cut off (error 3), while the memory
  // walk accepts it and draws.
  EXPECT_EQ(DecodeBytes(f, png, WalkForm::File).outcome, Outcome::Error);
  EXPECT_EQ(f.state.errorNumber, 3);
  EXPECT_EQ(DecodeBytes(m, png, WalkForm::Memory).outcome, Outcome::Drawn);
  EXPECT_EQ(m.state.errorNumber, 0);
}

// errorNumber set by one call survives later successful calls on the same decoder. textPieces also
// accumulates: two decodes of one tEXt chunk leave two entries.
TEST(Walk, ErrorNumberIsNeverClearedAndTextsKeepGrowing) {
  Decoder d;
  EXPECT_EQ(DecodeBytes(d, Bytes{1, 2, 3}).outcome, Outcome::Error);
  EXPECT_EQ(d.state.errorNumber, 1);
  // The explicit length 3 keeps the embedded NUL between keyword and text.
  const Bytes png = SmallRgbPng(3, 2, Chunk("tEXt", Str(std::string("K\0v", 3))));
  EXPECT_EQ(DecodeBytes(d, png).outcome, Outcome::Drawn);
  EXPECT_EQ(d.state.errorNumber, 1);
  EXPECT_EQ(DecodeBytes(d, png).outcome, Outcome::Drawn);
  ASSERT_EQ(d.state.textPieces.size(), 2u);
}

// Each tEXt chunk, including an empty one, adds one textPieces entry. The entry holds the chunk
// data as is, NUL separator included.
TEST(Walk, TextChunks) {
  const Bytes png = SmallRgbPng(3, 2, Cat({Chunk("tEXt", Str(std::string("Title\0A", 7))),
                                          Chunk("tEXt", Str(std::string("Author\0B", 8))), Chunk("tEXt", {})}));
  Decoder d;
  ASSERT_EQ(DecodeBytes(d, png).outcome, Outcome::Drawn);
  ASSERT_EQ(d.state.textPieces.size(), 3u);
  EXPECT_EQ(d.state.textPieces[0], std::string("Title\0A", 7));
  EXPECT_EQ(d.state.textPieces[1], std::string("Author\0B", 8));
  EXPECT_EQ(d.state.textPieces[2], std::string());  // adds one NUL in Text
}

TEST(Walk, AncillaryFixture) {
  const auto* f = Find("x_ancillary");
  ASSERT_NE(f, nullptr);
  Decoder d;
  ASSERT_EQ(DecodeBytes(d, f->png, f->pngSize).outcome, Outcome::Drawn);
  EXPECT_EQ(d.state.modiTime, "05.07.2009 14:03:09");
  // gammaRaw is the chunk's 32-bit value as stored, with no scaling.
  EXPECT_EQ(d.state.gammaRaw, 45455);
  EXPECT_TRUE(d.state.hasBkgd);
  EXPECT_EQ(d.state.bkgdColor, 255);
  ASSERT_EQ(d.state.textPieces.size(), 3u);
  EXPECT_EQ(d.state.textPieces[0], std::string("Title\0A", 7));
  EXPECT_EQ(d.state.textPieces[2], "");
  ASSERT_EQ(d.state.zTextPieces.size(), 2u);
  // Keyword and decompressed text are stored as separate entries, so one zTXt chunk adds two.
  EXPECT_EQ(d.state.zTextPieces[0], "Comment");
  std::string hello;
  for (int i = 0; i < 200; ++i) hello += "hello ";
  EXPECT_EQ(d.state.zTextPieces[1], hello);  // mended: not cut at 12 x (length - 1) + 100
}

// tIME is formatted as "DD.MM.YYYY hh:mm:ss" with two-digit day, month and time fields. The year
// is not padded, so 800 prints as "800". The 65535 case printing "-1" shows the year is read as a
// signed 16-bit value.
TEST(Walk, TimeFormats) {
  auto time = [](int year, int mo, int day, int h, int mi, int s) {
    // The year takes the first two bytes, big-endian.
    Bytes t = {uint8_t(year >> 8), uint8_t(year), uint8_t(mo), uint8_t(day), uint8_t(h), uint8_t(mi), uint8_t(s)};
    Decoder d;
    EXPECT_EQ(DecodeBytes(d, SmallRgbPng(3, 2, Chunk("tIME", t))).outcome, Outcome::Drawn);
    return d.state.modiTime;
  };
  EXPECT_EQ(time(2009, 7, 5, 14, 3, 9), "05.07.2009 14:03:09");
  EXPECT_EQ(time(800, 12, 31, 0, 0, 0), "31.12.800 00:00:00");
  EXPECT_EQ(time(65535, 1, 1, 1, 1, 1), "01.01.-1 01:01:01");
}

// A gAMA of 100000 is kept raw. The IDXT, aBcD and sRGB chunks pass without stopping the decode.
TEST(Walk, GammaAndUnknownChunks) {
  Bytes g;
  PutBe32(g, 100000);
  Decoder d;
  ASSERT_EQ(DecodeBytes(d, SmallRgbPng(3, 2, Cat({Chunk("gAMA", g), Chunk("IDXT", Str("zz")),
                                                  Chunk("aBcD", Str("...")), Chunk("sRGB", {0})})))
                .outcome,
            Outcome::Drawn);
  EXPECT_EQ(d.state.gammaRaw, 100000);
}

// Ten bytes after IEND look like a chunk header with a huge length. Both walks still draw, so
// nothing past IEND is parsed.
TEST(Walk, ChunksAfterIendAreNeverRead) {
  Bytes png = SmallRgbPng();
  Bytes junk = {0xFF, 0xFF, 0xFF, 0xFF, 'I', 'H', 'D', 'R', 1, 2};
  png.insert(png.end(), junk.begin(), junk.end());
  for (WalkForm form : {WalkForm::File, WalkForm::Memory}) {
    Decoder d;
    EXPECT_EQ(DecodeBytes(d, png, form).outcome, Outcome::Drawn);
  }
}

TEST(Walk, StatePersistsBetweenCalls) {
  Decoder d;
  const Bytes plte = Chunk("PLTE", Bytes{1, 2, 3, 4, 5, 6});
  // Byte 0 is filter type 0. 0x40 is 0100 0000, so pixel 0 has index 0 and pixel 1 has index 1.
  Bytes raw = {0, 0x40};  // 2 pixels, 1 bit: 0, 1
  ASSERT_EQ(DecodeBytes(d, Cat({Signature(), Ihdr(2, 1, 1, 3), plte, Chunk("IDAT", StoredZlib(raw)),
                                Chunk("IEND", {})}))
                .outcome,
            Outcome::Drawn);
  // A second image without PLTE keeps the palette of the first.
  Decoded r = DecodeBytes(d, Cat({Signature(), Ihdr(2, 1, 1, 3), Chunk("IDAT", StoredZlib(raw)), Chunk("IEND", {})}));
  ASSERT_EQ(r.outcome, Outcome::Drawn);
  // Palette index 1 is the entry 4, 5, 6, packed here as 0x040506.
  EXPECT_EQ(r.dib.PixelAt(1, 0), 0x040506u);
}

// ---- mended faults ------------------------------------------------------------

TEST(Mended, NegativeChunkLengthFailsTheCall) {
  // Offset 8 + 25 skips the signature and the IHDR chunk. Setting the first length byte of the
  // tEXt to 0xFF makes that length negative as a signed 32-bit value. Both walks must then fail
  // the call with errorNumber 0, not report an error.
  Bytes png = SmallRgbPng(3, 2, Chunk("tEXt", Str("abc")));
  const size_t at = 8 + 25;  // the tEXt header
  png[at] = 0xFF;
  for (WalkForm form : {WalkForm::File, WalkForm::Memory}) {
    Decoder d;
    Decoded r = DecodeBytes(d, png, form);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(d.state.errorNumber, 0);
    EXPECT_EQ(r.dib.bits, 0);
  }
}

// Chunks too short for their fixed fields fail the call: IHDR with 12 of 13 data bytes, tIME with
// 6 of 7, and gAMA with 3 of 4. It also fails for a zTXt with nothing after its method byte, or
// with no NUL after the keyword.
TEST(Mended, ShortChunksFailTheCall) {
  Bytes ihdr = Ihdr(3, 2, 8, 2);
  // The +8 skips the IHDR's length and type fields, and 12 bytes keep all but the interlace byte.
  Bytes shortIhdr = Chunk("IHDR", Bytes(ihdr.begin() + 8, ihdr.begin() + 8 + 12));
  for (const Bytes& png :
       {Cat({Signature(), shortIhdr, Chunk("IDAT", StoredZlib(RawRgb(3, 2))), Chunk("IEND", {})}),
        SmallRgbPng(3, 2, Chunk("tIME", Bytes{7, 217, 1, 1, 1, 1})), SmallRgbPng(3, 2, Chunk("gAMA", Bytes{0, 1, 134})),
        SmallRgbPng(3, 2, Chunk("zTXt", Str(std::string("key\0\0x", 6)))),
        SmallRgbPng(3, 2, Chunk("zTXt", Str("no-nul")))}) {
    Decoder d;
    EXPECT_EQ(DecodeBytes(d, png).outcome, Outcome::Failed);
  }
}

// Three cases must each end as Failed without drawing: raw data one byte short, a zlib stream cut
// by 10 bytes, and a dynamic block whose table cannot be built.
TEST(Mended, TruncatedOrCorruptImageDataDrawsNothing) {
  const Bytes raw = RawRgb(5, 4);
  // image data one byte short
  Bytes shortRaw(raw.begin(), raw.end() - 1);
  Decoder a;
  EXPECT_EQ(DecodeBytes(a, Cat({Signature(), Ihdr(5, 4, 8, 2), Chunk("IDAT", StoredZlib(shortRaw)), Chunk("IEND", {})}))
                .outcome,
            Outcome::Failed);
  // deflate stream cut short
  Bytes z = StoredZlib(raw);
  z.resize(z.size() - 10);
  Decoder b;
  EXPECT_EQ(DecodeBytes(b, Cat({Signature(), Ihdr(5, 4, 8, 2), Chunk("IDAT", z), Chunk("IEND", {})})).outcome,
            Outcome::Failed);
  // a Huffman table that cannot be built: the compressed bytes never become pixels
  Bytes bad = {0x78, 0x01, 0x05 /* BFINAL, dynamic */, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  bad.resize(200, 0xFF);
  Decoder c;
  Decoded r = DecodeBytes(c, Cat({Signature(), Ihdr(2, 2, 8, 0), Chunk("IDAT", bad), Chunk("IEND", {})}));
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_EQ(r.dib.bits, 0);
}

// All of these IHDR entries use colour type 6 at 8 bits, which is 4 bytes per pixel. For example,
// 0x10000 x 0x10000 would need 2^34 pixel bytes. These sizes, a width above 2^31 and zero width
// must all fail the call.
TEST(Mended, HugeDimensionsAreCheckedNotAllocated) {
  for (auto wh : {std::pair<uint32_t, uint32_t>{0x7FFFFFFF, 0x7FFFFFFF}, {0x10000, 0x10000}, {0x80000000u, 2}, {0, 5}}) {
    Decoder d;
    Decoded r =
        DecodeBytes(d, Cat({Signature(), Ihdr(wh.first, wh.second, 8, 6), Chunk("IDAT", StoredZlib(Bytes(64, 0))),
                            Chunk("IEND", {})}));
    // Streaming the size pair names the case that did not fail.
    EXPECT_EQ(r.outcome, Outcome::Failed) << wh.first << "x" << wh.second;
  }
}

TEST(Mended, FuzzFoundRowBytesTimesHeightOverflow) {
  // width 0x40180400 of 64-bit pixels, height 0x60600000: W x BitsPerPixel overflows a Long
  const Bytes png = {0x89, 0x50, 0x4e, 0x47, 0xd,  0xa,  0x1a, 0xa,  0x0,  0x0,  0x0,  0xd,  0x49, 0x48, 0x44, 0x52,
                     0x40, 0x18, 0x4,  0x0,  0x60, 0x60, 0x0,  0x0,  0x10, 0x6,  0x0,  0x0,  0x1,  0x4f, 0x85, 0x18,
                     0xca, 0x0,  0x0,  0x0,  0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xb0, 0x3c, 0xe6, 0xb6,
                     0xbb, 0xf4, 0xf,  0x3,  0x3,  0x0,  0xb,  0x0,  0x0,  0x0,  0xa9, 0x3,  0xaf, 0x22, 0x0,  0x0,
                     0x0,  0x4,  0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  for (uint8_t interlace : {0, 1}) {
    Bytes p = png;
    // Offset 28 is 8 signature bytes, plus the 8-byte chunk header, plus 12 bytes into the IHDR
    // data, which is the interlace byte. Both interlace modes must fail.
    p[28] = interlace;
    Decoder d;
    EXPECT_EQ(DecodeBytes(d, p).outcome, Outcome::Failed);
  }
}

TEST(Mended, InvalidCombinationsAreNotDrawn) {
  // Each pair is colour type then depth, none of them a valid PNG combination: palette at 16 bits,
  // grey at 3, RGB at 4, and colour types 5 and 7.
  for (auto cd : {std::pair<int, int>{3, 16}, {0, 3}, {2, 4}, {5, 8}, {7, 8}}) {
    Decoder d;
    EXPECT_EQ(DecodeBytes(d, Cat({Signature(), Ihdr(2, 2, uint8_t(cd.second), uint8_t(cd.first)),
                                  Chunk("IDAT", StoredZlib(Bytes(64, 0))), Chunk("IEND", {})}))
                  .outcome,
              Outcome::Failed);
  }
}

TEST(Mended, ZtxtOfHighRatioIsNotCut) {
  // 100 000 zero bytes in a stored-free fixed block: far beyond 12 x (length - 1) + 100.
  BitWriter w;
  const Coder c = FixedCoder();
  // BFINAL 1, then BTYPE 1: a single final block using the fixed Huffman code.
  w.Put(1, 1);
  w.Put(1, 2);
  c.Lit(w, 'z');
  for (int i = 0; i < 387; ++i) {  // 1 + 387 * 258 = 99847
    // Symbol 285 is length 258 with no extra bits, and distance code 0 is distance 1, so each pair
    // repeats 'z' 258 times.
    c.Lit(w, 285);
    c.Dist(w, 0);
  }
  c.Lit(w, 256);
  // The zTXt data is keyword "big", its NUL and compression method 0. It is followed by a zlib
  // header, the fixed block, and four zero bytes in the Adler-32 position.
  Bytes z = Cat({Str(std::string("big\0\0", 5)), Bytes{0x78, 0x01}, w.bytes, Bytes{0, 0, 0, 0}});
  Decoder d;
  ASSERT_EQ(DecodeBytes(d, SmallRgbPng(3, 2, Chunk("zTXt", z))).outcome, Outcome::Drawn);
  ASSERT_EQ(d.state.zTextPieces.size(), 2u);
  // 1 + 387 * 258 = 99847 bytes of 'z', all kept.
  EXPECT_EQ(d.state.zTextPieces[1], std::string(1 + 387 * 258, 'z'));
}

// ---- bKGD ----------------------------------------------------------------------

TEST(Background, BkgdColors) {
  // Builds a 1 x 1 image holding only IHDR, an optional PLTE, bKGD and IEND. The call ends with
  // error 4, but the returned bkgdColor is read from state set while the chunks were handled.
  auto bkgd = [](uint8_t depth, uint8_t ct, const Bytes& data, const Bytes& plte = {}) {
    Decoder d;
    Bytes png = Cat({Signature(), Ihdr(1, 1, depth, ct), plte.empty() ? Bytes{} : Chunk("PLTE", plte),
                     Chunk("bKGD", data), Chunk("IEND", {})});
    DecodeBytes(d, png);  // error 4 (no IDAT) after the chunks were handled
    EXPECT_TRUE(d.state.hasBkgd);
    return d.state.bkgdColor;
  };
  // With 8-bit RGB, red 255 lands in the low byte of bkgdColor.
  EXPECT_EQ(bkgd(8, 2, Bytes{0, 255, 0, 0, 0, 0}), 255);
  // The 2-bit grey value 2 is scaled to 2 * 255 / 3 = 170 = 0xAA on all three channels.
  EXPECT_EQ(bkgd(2, 0, Bytes{0, 2}), 0xAAAAAA);
  // 16-bit samples keep their high byte, so red 0x8000 gives 128.
  EXPECT_EQ(bkgd(16, 2, Bytes{0x80, 0, 0, 0, 0, 0}), 128);
  EXPECT_EQ(bkgd(16, 0, Bytes{1, 0}), 0);  // 256 > the 256-level ramp
  EXPECT_EQ(bkgd(16, 0, Bytes{0, 200}), 200 * 0x010101);
  // Palette index 1 picks the entry 4, 5, 6, with red in the low byte.
  EXPECT_EQ(bkgd(8, 3, Bytes{1}, Bytes{1, 2, 3, 4, 5, 6}), 4 + 256 * 5 + 65536 * 6);
  // Index 2 lies outside a two-entry palette, so the colour stays 0.
  EXPECT_EQ(bkgd(8, 3, Bytes{2}, Bytes{1, 2, 3, 4, 5, 6}), 0);
  EXPECT_EQ(bkgd(8, 2, Bytes{0, 255}), 0);  // wrong length
  EXPECT_EQ(bkgd(4, 0, Bytes{0, 16}), 0);   // outside the bit depth
}
