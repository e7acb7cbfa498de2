// Test helpers of the PNG decoder: expected pixels from the generator's ground
// truth (the decoder's colour rules), hand-made PNG files and deflate streams.
#pragma once

// GCC 12 reports -Wstringop-overread false positives inside vector inserts of
// the byte-building helpers below (mingw-w64, -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frametab/png/fixtures/png_fixtures.inc"
#include "frametab/png/png_core.h"

namespace pngtest {

using Bytes = std::vector<uint8_t>;

// Samples per pixel for a PNG colour type: 2 gives 3, 4 gives 2, 6 gives 4, and 0, 3 or any other
// value gives 1.
inline int Channels(int ct) { return ct == 2 ? 3 : ct == 4 ? 2 : ct == 6 ? 4 : 1; }

// Shift-xor-multiply mixing of a 32-bit value; FormulaSample keeps only its low 4 bits as noise.
inline uint32_t H32(uint32_t v) {
  v = (v ^ (v >> 16)) * 0x45d9f3bu;
  v = (v ^ (v >> 16)) * 0x45d9f3bu;
  return v ^ (v >> 16);
}

// Same formula as gen_fixtures.py's formula_sample.
inline uint32_t FormulaSample(int seed, int x, int y, int c, int depth) {
  // Noise is 0..15 and depends on seed, row, column and channel together.
  uint32_t noise = H32(uint32_t(seed) * 1000003u + uint32_t(y) * 65537u + uint32_t(x) * 131u + uint32_t(c)) & 15;
  const uint32_t base = uint32_t(x * 3 + y * 2 + c * 85 + seed * 17);
  // 16x16 blocks whose block coordinates sum to a multiple of 3 get no noise and stay a plain
  // ramp. For example, (40, 20) is block (2, 1), whose sum is 3, so noise is 0; (20, 5) is block
  // (1, 0), so noise is kept.
  if ((x / 16 + y / 16) % 3 == 0) noise = 0;
  // 8-bit samples wrap base+noise to 0..255. Every other depth takes the 16-bit formula masked to
  // 0..65535.
  if (depth == 8) return (base + noise) & 255;
  return (base * 251 + noise * 17) & 65535;
}

// Formula fixtures (seed >= 0) compute samples on the fly. Others read the stored array row-major
// with Channels(colorType) values per pixel: in an RGB image 4 wide, pixel (1, 2) channel 2 is
// index (2*4+1)*3+2 = 29.
inline uint32_t Sample(const fixtures::Fixture& f, int x, int y, int c) {
  if (f.formulaSeed >= 0) return FormulaSample(f.formulaSeed, x, y, c, f.depth);
  return f.samples[(size_t(y) * f.width + x) * Channels(f.colorType) + c];
}

// Keeps the high byte of a 16-bit sample (0xABCD gives 0xAB); other depths pass through unchanged.
inline uint32_t Hi(const fixtures::Fixture& f, uint32_t v) { return f.depth == 16 ? v >> 8 : v; }
// Depths below 8 scale by 255/(2^depth-1): 255 for 1 bit, 85 for 2, 17 for 4, 1 for 8. So a 2-bit
// sample of 2 shows as 170, and 16-bit keeps its high byte.
inline uint32_t Grey(int depth, uint32_t v) {
  if (depth == 16) return v >> 8;
  return v * (255 / ((1u << depth) - 1));
}

// Displayed colour (0xRRGGBB) of the opaque drawing, by the decoder's colour rules.
inline uint32_t ExpectedColor(const fixtures::Fixture& f, int x, int y) {
  // Cases are PNG colour types; an unknown type yields black.
  switch (f.colorType) {
    case 0:
      // Multiplying by 0x010101 copies the grey level into red, green and blue.
      return Grey(f.depth, Sample(f, x, y, 0)) * 0x010101u;
    case 2:
      return (Hi(f, Sample(f, x, y, 0)) << 16) | (Hi(f, Sample(f, x, y, 1)) << 8) | Hi(f, Sample(f, x, y, 2));
    case 3: {
      const uint32_t i = Sample(f, x, y, 0);
      // A 6-byte PLTE is exactly two entries. A non-interlaced 1-bit palette image with any other
      // PLTE size is expected in black and white: index 0 is black, any other index white.
      if (f.depth == 1 && f.interlace == 0 && f.paletteSize != 6) return i ? 0xFFFFFFu : 0;  // SetPalette2
      // An index whose 3-byte entry would pass paletteSize bytes is black. With a 12-byte palette,
      // index 4 needs bytes up to 15 > 12.
      if (3 * size_t(i) + 3 > f.paletteSize) return 0;  // no entry: black
      const unsigned char* e = f.palette + 3 * i;
      return (uint32_t(e[0]) << 16) | (uint32_t(e[1]) << 8) | e[2];
    }
    case 4:
      return Hi(f, Sample(f, x, y, 0)) * 0x010101u;
    case 6:
      return (Hi(f, Sample(f, x, y, 0)) << 16) | (Hi(f, Sample(f, x, y, 1)) << 8) | Hi(f, Sample(f, x, y, 2));
  }
  return 0;
}

// Colour used by the transparency expansion (IndexedToBgra takes `Palette`
// itself, also for 1-bit images).
inline uint32_t ExpectedBlendColor(const fixtures::Fixture& f, int x, int y) {
  // Only palette images differ from ExpectedColor here: the real palette entry is used even where
  // the opaque drawing would be black and white.
  if (f.colorType == 3) {
    const uint32_t i = Sample(f, x, y, 0);
    if (3 * size_t(i) + 3 > f.paletteSize) return 0;
    const unsigned char* e = f.palette + 3 * i;
    return (uint32_t(e[0]) << 16) | (uint32_t(e[1]) << 8) | e[2];
  }
  return ExpectedColor(f, x, y);
}

// Big-endian 16-bit read, the byte order of tRNS key values.
inline uint32_t Be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }

inline uint32_t ExpectedAlpha(const fixtures::Fixture& f, int x, int y) {
  switch (f.colorType) {
    case 0:
      // Grey is transparent only when the full-depth sample equals the tRNS key exactly; it is
      // compared before any Hi reduction.
      return Sample(f, x, y, 0) == Be16(f.trns) ? 0 : 255;
    case 2:
      return (Sample(f, x, y, 0) == Be16(f.trns) && Sample(f, x, y, 1) == Be16(f.trns + 2) &&
              Sample(f, x, y, 2) == Be16(f.trns + 4))
                 ? 0
                 : 255;
    case 3: {
      const uint32_t i = Sample(f, x, y, 0);
      // Indices past the tRNS entries are opaque.
      return i < f.trnsSize ? f.trns[i] : 255;
    }
    case 4:
      // Alpha-channel images use the high byte of the alpha sample, so 16-bit alpha 0x80FF gives
      // 0x80.
      return Hi(f, Sample(f, x, y, 1));
    case 6:
      return Hi(f, Sample(f, x, y, 3));
  }
  return 255;
}

// Background canvas of the blend tests: colour of canvas pixel (x, y).
inline uint32_t CanvasColor(int32_t x, int32_t y) {
  // Every pixel of the canvas has a distinct pattern colour, so a misplaced or stray write shows.
  // (0, 0) is 0x030B00.
  return (uint32_t((x * 7 + 3) & 255) << 16) | (uint32_t((y * 5 + 11) & 255) << 8) | uint32_t((x * 3 + y * 2) & 255);
}

// Serves the canvas pattern to the decoder as its background and counts how often it is asked.
class CanvasBackground : public tavrin::png::BackgroundSource {
 public:
  int reads = 0;
  void Read(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr) override {
    ++reads;
    const size_t s = size_t(tavrin::png::DibRowBytes(w, 24));
    // Buffer row r holds canvas row y+h-1-r. Rows are DibRowBytes(w, 24) apart, and bytes go in
    // blue, green, red order.
    for (int32_t r = 0; r < h; ++r)  // bottom row first
      for (int32_t c = 0; c < w; ++c) {
        const uint32_t col = CanvasColor(x + c, y + (h - 1 - r));
        uint8_t* p = bgr + size_t(r) * s + 3 * size_t(c);
        p[0] = uint8_t(col), p[1] = uint8_t(col >> 8), p[2] = uint8_t(col >> 16);
      }
  }
};

// Blends each channel as (s*a + b*(255-a) + 255) / 256. With s=200, a=128 and b=100, that is
// (25600+12700+255)/256 = 150. An alpha of 255 returns s exactly and 0 returns b.
inline uint32_t Blend(uint32_t src, uint32_t a, uint32_t bg) {
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    const uint32_t s = (src >> sh) & 255, b = (bg >> sh) & 255;
    out |= ((s * a + b * (255 - a) + 255) / 256) << sh;
  }
  return out;
}

// ---- hand-made files ---------------------------------------------------------

inline uint32_t Crc32(const uint8_t* p, size_t n) {
  // Bitwise CRC-32 with the reflected polynomial used by PNG. The mask 0u-(c&1) is all ones only
  // when the low bit is set.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

inline void PutBe32(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 24));
  b.push_back(uint8_t(v >> 16));
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

// The layout is length, 4-byte type, data, CRC. The CRC covers type and data but not the length,
// hence the +4 offset and size+4. `type` must supply four characters.
inline Bytes Chunk(const char* type, const Bytes& data) {
  Bytes b;
  PutBe32(b, uint32_t(data.size()));
  b.insert(b.end(), type, type + 4);
  if (!data.empty()) b.insert(b.end(), data.begin(), data.end());
  PutBe32(b, Crc32(b.data() + 4, data.size() + 4));
  return b;
}

inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// IHDR body: width, height, depth, colour type, compression 0, filter 0, then the interlace flag.
inline Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t ct, uint8_t interlace = 0) {
  Bytes d;
  PutBe32(d, w);
  PutBe32(d, h);
  d.push_back(depth);
  d.push_back(ct);
  d.push_back(0);
  d.push_back(0);
  d.push_back(interlace);
  return Chunk("IHDR", d);
}

// Adler-32 with modulus 65521, the checksum that ends a zlib stream.
inline uint32_t Adler32(const Bytes& d) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : d) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// zlib stream of stored blocks (no compression library needed).
inline Bytes StoredZlib(const Bytes& raw, size_t block = 65535) {
  Bytes z = {0x78, 0x01};
  size_t pos = 0;
  do {
    const size_t n = std::min(block, raw.size() - pos);
    const bool last = pos + n == raw.size();
    // BFINAL sits in bit 0 and BTYPE 00 means stored. The block data starts at the next byte
    // boundary, so the header fills a whole byte.
    z.push_back(last ? 1 : 0);
    // LEN follows little-endian, then NLEN as its ones' complement.
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
    pos += n;
  } while (pos < raw.size());
  PutBe32(z, Adler32(raw));
  return z;
}

inline Bytes Signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

// Appends the pieces in order; empty pieces, such as a default `extra`, add nothing.
inline Bytes Cat(std::initializer_list<Bytes> pieces) {
  Bytes b;
  for (const auto& p : pieces)
    if (!p.empty()) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A small valid PNG: 8-bit RGB, w x h, filter None, pixel (x, y) = (x*40, y*50, 7).
inline Bytes RawRgb(uint32_t w, uint32_t h) {
  // Each row starts with filter byte 0. Values truncate to 8 bits: x=7 gives 280 & 255 = 24.
  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (uint32_t x = 0; x < w; ++x) {
      raw.push_back(uint8_t(x * 40));
      raw.push_back(uint8_t(y * 50));
      raw.push_back(7);
    }
  }
  return raw;
}

inline Bytes SmallRgbPng(uint32_t w = 3, uint32_t h = 2, const Bytes& extra = {}) {
  // Extra chunks go between IHDR and IDAT.
  return Cat({Signature(), Ihdr(w, h, 8, 2), extra, Chunk("IDAT", StoredZlib(RawRgb(w, h))), Chunk("IEND", {})});
}

// ---- deflate bit writer (fixed and hand-built dynamic blocks) -----------------

class BitWriter {
 public:
  // Output bytes. A zero byte is appended only when a bit starts one, so the last byte may be
  // partly filled.
  Bytes bytes;
  void Put(uint32_t v, unsigned n) {  // LSB first
    for (unsigned i = 0; i < n; ++i) {
      // bit_ is the position of the next bit in the last byte; 0 means the next bit needs a new
      // byte.
      if (bit_ == 0) bytes.push_back(0);
      bytes.back() |= uint8_t(((v >> i) & 1) << bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  // Other deflate fields go out low bit first through Put; Huffman codes are written top bit
  // first.
  void PutCode(uint32_t code, unsigned len) {  // Huffman codes go MSB first
    for (unsigned i = len; i-- > 0;) Put((code >> i) & 1, 1);
  }
  // The next Put starts a fresh byte, and the unused high bits of the current one stay zero.
  void Align() { bit_ = 0; }

 private:
  unsigned bit_ = 0;
};

// Canonical codes of a length list (RFC 1951, 3.2.2).
inline std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lens) {
  unsigned count[16] = {0}, next[16] = {0};
  for (uint8_t l : lens) count[l]++;
  // Unused symbols (length 0) must not shift the codes of the others.
  count[0] = 0;
  unsigned code = 0;
  for (unsigned b = 1; b < 16; ++b) {
    code = (code + count[b - 1]) << 1;
    next[b] = code;
  }
  std::vector<uint32_t> codes(lens.size());
  for (size_t s = 0; s < lens.size(); ++s)
    if (lens[s]) codes[s] = next[lens[s]]++;
  return codes;
}

inline std::vector<uint8_t> FixedLitLengths() {
  std::vector<uint8_t> l(288);
  // Fixed deflate lengths: 0-143 use 8 bits, 144-255 use 9, 256-279 use 7, and 280-287 use 8.
  for (int i = 0; i < 288; ++i) l[size_t(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  return l;
}

// Writes Huffman-coded symbols with given code lengths.
struct Coder {
  // Code lengths and their canonical codes, both indexed by symbol.
  std::vector<uint8_t> litLens, distLens;
  std::vector<uint32_t> lit, dist;
  Coder(std::vector<uint8_t> l, std::vector<uint8_t> d) : litLens(std::move(l)), distLens(std::move(d)) {
    lit = CanonicalCodes(litLens);
    dist = CanonicalCodes(distLens);
  }
  void Lit(BitWriter& w, unsigned s) const { w.PutCode(lit[s], litLens[s]); }
  void Dist(BitWriter& w, unsigned s) const { w.PutCode(dist[s], distLens[s]); }
};

// The fixed distance code gives all 32 symbols length 5.
inline Coder FixedCoder() { return Coder(FixedLitLengths(), std::vector<uint8_t>(32, 5)); }

// Dynamic block header with a code-length code of 16 four-bit codes
// (symbols 0..15: complete), the given lengths sent one symbol each.
inline void DynamicHeader(BitWriter& w, const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist) {
  // HLIT and HDIST are counts minus 257 and minus 1. So `lit` must hold 257..288 lengths and
  // `dist` 1..32.
  w.Put(lit.size() - 257, 5);
  w.Put(dist.size() - 1, 5);
  w.Put(19 - 4, 4);  // HCLEN: all 19
  static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // Code-length symbols are sent in the permuted order: 0..15 get length 4, and 16..18 get 0 and
  // are never used. Sixteen 4-bit codes form a complete code in which symbol s is coded as s.
  for (int k = 0; k < 19; ++k) w.Put(order[k] < 16 ? 4 : 0, 3);
  for (uint8_t l : lit) w.PutCode(l, 4);  // canonical code of symbol s (length 4 each) is s
  for (uint8_t l : dist) w.PutCode(l, 4);
}

}  // namespace pngtest
