// PNG reader and the decode pipeline after IEND: inflate, unfilter or
// de-interlace, then convert each row straight into the rows of the final
// device-independent bitmap.
//
// The bitmap built for every colour type and bit depth keeps the tab strip's
// layout (bits per pixel, row order, padding, colour table); it is produced in
// one pass per row instead of one pass per conversion step.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frametab/png/png_core.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace tavrin::png {
namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

inline int32_t Be32(const uint8_t* p) {
  return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
inline uint32_t Be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
inline bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

bool ValidCombination(int32_t ct, int32_t d) {
  switch (ct) {
    case 0: return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case 2: case 4: case 6: return d == 8 || d == 16;
    case 3: return d == 1 || d == 2 || d == 4 || d == 8;
    default: return false;
  }
}

inline unsigned Sample(const uint8_t* row, size_t x, int depth) {
  switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default: return row[x];
  }
}

inline uint32_t Quad(unsigned r, unsigned g, unsigned b) { return b | (g << 8) | (r << 16); }
inline void PutBgra(uint8_t* d, uint32_t bgra) { std::memcpy(d, &bgra, 4); }  // little-endian B, G, R, A

// How one unfiltered source row becomes one destination row.
enum class Conv {
  Copy,        // packed indices or grey levels as they are (+ zero padding)
  Expand2,     // 2-bit packed to one byte per pixel
  Hi16,        // 16-bit grey: high bytes
  Rgb8,        // RGB to BGR
  Rgb16,       // RGB, high bytes, to BGR
  GreyA8,      // grey, alpha to BGRA
  GreyA16,
  Rgba8,       // RGBA to BGRA
  Rgba16,
  IndexLut,    // palette index or grey level to BGRA by a lookup table
  Grey16Key,   // 16-bit grey with a tRNS level to BGRA
  Rgb8Key,     // RGB with a tRNS colour to BGRA
  Rgb16Key,
};

struct RowCtx {
  Conv conv;
  size_t width;
  int depth;      // sample depth of the source row (8 for one byte per pixel)
  size_t copyLen; // bytes of a packed row (Copy)
  size_t stride;  // destination row length
  uint32_t key[3];
  uint32_t lut[256];
};

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define TAVRIN_PNG_SSSE3 1
// RGB to BGR, five pixels per step with one byte shuffle. Reads and writes
// stay inside the row; safe in place when d <= s.
__attribute__((target("ssse3"))) size_t SwapRgbSsse3(const uint8_t* s, uint8_t* d, size_t w) {
  const __m128i shuf = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t x = 0;
  for (; x + 6 <= w; x += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x), _mm_shuffle_epi8(v, shuf));
  }
  return x;
}
bool HaveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

void ConvertRow(const RowCtx& c, const uint8_t* s, uint8_t* d) {
  const size_t w = c.width;
  switch (c.conv) {
    case Conv::Copy:
      std::memmove(d, s, c.copyLen);
      std::memset(d + c.copyLen, 0, c.stride - c.copyLen);
      return;
    case Conv::Expand2:
      for (size_t x = 0; x < w; ++x) d[x] = uint8_t((s[x >> 2] >> (6 - 2 * (x & 3))) & 3);
      std::memset(d + w, 0, c.stride - w);
      return;
    case Conv::Hi16:
      for (size_t x = 0; x < w; ++x) {
        const uint8_t v = s[2 * x];
        d[x] = v;
      }
      std::memset(d + w, 0, c.stride - w);
      return;
    case Conv::Rgb8: {  // safe in place (d <= s): each pixel is read before it is written
      size_t x = 0;
#ifdef TAVRIN_PNG_SSSE3
      if (HaveSsse3()) x = SwapRgbSsse3(s, d, w);
#endif
      s += 3 * x;
      d += 3 * x;
      for (; x < w; ++x, s += 3, d += 3) {
        const uint8_t r = s[0], g = s[1], b = s[2];
        d[0] = b, d[1] = g, d[2] = r;
      }
      std::memset(d, 0, c.stride - 3 * w);
      return;
    }
    case Conv::Rgb16:
      for (size_t x = 0; x < w; ++x, s += 6, d += 3) {
        const uint8_t r = s[0], g = s[2], b = s[4];
        d[0] = b, d[1] = g, d[2] = r;
      }
      std::memset(d, 0, c.stride - 3 * w);
      return;
    case Conv::GreyA8:
      for (size_t x = 0; x < w; ++x) PutBgra(d + 4 * x, s[2 * x] * 0x010101u | uint32_t(s[2 * x + 1]) << 24);
      return;
    case Conv::GreyA16:
      for (size_t x = 0; x < w; ++x) PutBgra(d + 4 * x, s[4 * x] * 0x010101u | uint32_t(s[4 * x + 2]) << 24);
      return;
    case Conv::Rgba8:
      for (size_t x = 0; x < w; ++x) {
        uint32_t v;
        std::memcpy(&v, s + 4 * x, 4);
        v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        std::memcpy(d + 4 * x, &v, 4);
      }
      return;
    case Conv::Rgba16:
      for (size_t x = 0; x < w; ++x, s += 8, d += 4) d[0] = s[4], d[1] = s[2], d[2] = s[0], d[3] = s[6];
      return;
    case Conv::IndexLut:
      if (c.depth == 8)
        for (size_t x = 0; x < w; ++x) PutBgra(d + 4 * x, c.lut[s[x]]);
      else
        for (size_t x = 0; x < w; ++x) PutBgra(d + 4 * x, c.lut[Sample(s, x, c.depth)]);
      return;
    case Conv::Grey16Key:
      for (size_t x = 0; x < w; ++x) {
        const uint32_t v = Be16(s + 2 * x);
        PutBgra(d + 4 * x, s[2 * x] * 0x010101u | (v == c.key[0] ? 0u : 0xFF000000u));
      }
      return;
    case Conv::Rgb8Key:
      for (size_t x = 0; x < w; ++x, s += 3, d += 4) {
        const bool t = s[0] == c.key[0] && s[1] == c.key[1] && s[2] == c.key[2];
        d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = t ? 0 : 255;
      }
      return;
    case Conv::Rgb16Key:
      for (size_t x = 0; x < w; ++x, s += 6, d += 4) {
        const bool t = Be16(s) == c.key[0] && Be16(s + 2) == c.key[1] && Be16(s + 4) == c.key[2];
        d[0] = s[4], d[1] = s[2], d[2] = s[0], d[3] = t ? 0 : 255;
      }
      return;
  }
}

// Adam7: unfilters the passes in place in `raw` and places their pixels into
// `img` (width * height pixels of `px` bytes; below 8 bits per pixel one byte
// per pixel holding the sample value, as DeinterlaceImage left it).
void Deinterlace(uint8_t* raw, int32_t W, int32_t H, int64_t B, int depth, uint8_t* img, size_t px) {
  static const int sc[7] = {0, 4, 0, 2, 0, 1, 0}, sr[7] = {0, 0, 4, 0, 2, 0, 1};
  static const int dc[7] = {8, 8, 4, 4, 2, 2, 1}, dr[7] = {8, 8, 8, 4, 4, 2, 2};
  Adam7Pass passes[7];
  Adam7Passes(W, H, B, passes);
  const unsigned bppF = B >= 8 ? unsigned(B / 8) : 1;
  size_t pos = 0;
  for (int k = 0; k < 7; ++k) {
    const Adam7Pass& p = passes[k];
    if (p.width == 0 || p.height == 0) continue;
    const size_t rb = size_t(p.rowBytes);
    for (int32_t j = 0; j < p.height; ++j) {
      uint8_t* row = raw + pos + 1;
      UnfilterRow(raw[pos], row, j ? row - (rb + 1) : nullptr, rb, bppF);
      pos += rb + 1;
      uint8_t* dst = img + (size_t(sr[k]) + size_t(j) * dr[k]) * size_t(W) * px;
      if (B < 8) {
        for (int32_t i = 0; i < p.width; ++i) dst[size_t(sc[k]) + size_t(i) * dc[k]] = uint8_t(Sample(row, size_t(i), depth));
      } else if (dc[k] == 1) {
        std::memcpy(dst, row, size_t(p.width) * px);
      } else {
        for (int32_t i = 0; i < p.width; ++i)
          std::memcpy(dst + (size_t(sc[k]) + size_t(i) * dc[k]) * px, row + size_t(i) * px, px);
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

Outcome Decoder::Open(const uint8_t* bytes, size_t n, WalkForm form, BackgroundSource* background, Dib& dib) {
  PngState& s = state;
  dib.pixels.reset();
  dib.bits = 0;
  s.hasBkgd = false;
  s.haveTransparence = false;
  s.idat.clear();
  if (n < 8 || std::memcmp(bytes, kSignature, 8) != 0) {
    s.errorNumber = 1;
    return Outcome::Error;
  }
  size_t pos = 8;
  for (;;) {
    if (pos > n || n - pos < 8) {
      // No whole chunk header left. The file form reads past its end and
      // refuses the chunk with error 3; the memory form fails the call.
      if (form == WalkForm::Memory) return Outcome::Failed;
      s.errorNumber = 3;
      return Outcome::Error;
    }
    const int32_t length = Be32(bytes + pos);
    const uint8_t* type = bytes + pos + 4;
    const size_t p = pos + 8;
    if (length < 0) return Outcome::Failed;  // mended: a negative length fails the call
    const uint64_t dataEnd = uint64_t(p) + uint64_t(length);
    if (form == WalkForm::File ? dataEnd + 1 > n : dataEnd > n) {
      s.errorNumber = 3;
      return Outcome::Error;
    }
    const uint8_t* d = bytes + p;
    const size_t len = size_t(length);
    pos = p + len + 4;

    if (Is(type, "IHDR")) {
      if (len < 13) return Outcome::Failed;
      s.width = Be32(d);
      s.height = Be32(d + 4);
      s.bitDepth = d[8];
      s.colorType = d[9];
      s.compression = d[10];
      s.filter = d[11];
      s.interlacing = d[12];
    } else if (Is(type, "PLTE")) {
      s.palette.assign(d, d + len);
    } else if (Is(type, "IDAT")) {
      if (s.idat.size() + len > size_t(INT32_MAX)) return Outcome::Failed;
      if (s.idat.empty()) s.idat.reserve(n - p);
      s.idat.insert(s.idat.end(), d, d + len);
    } else if (Is(type, "IEND")) {
      break;
    } else if (Is(type, "bKGD")) {
      s.bkgdBytes.assign(d, d + len);
      ReadBkgdColor();
      s.hasBkgd = true;
    } else if (Is(type, "gAMA")) {
      if (len < 4) return Outcome::Failed;
      s.gammaRaw = Be32(d);
    } else if (Is(type, "tEXt")) {
      s.textPieces.emplace_back(reinterpret_cast<const char*>(d), len);
    } else if (Is(type, "zTXt")) {
      if (!ReadZText(d, len)) return Outcome::Failed;
    } else if (Is(type, "tIME")) {
      if (len < 7) return Outcome::Failed;
      char text[64];
      std::snprintf(text, sizeof text, "%02u.%02u.%d %02u:%02u:%02u", unsigned(d[3]), unsigned(d[2]),
                    int(int16_t(Be16(d))), unsigned(d[4]), unsigned(d[5]), unsigned(d[6]));
      s.modiTime = text;
    } else if (Is(type, "tRNS")) {
      s.haveTransparence = true;
      s.transData.assign(d, d + len);
    }
  }
  if (s.idat.empty()) {
    s.errorNumber = 4;
    return Outcome::Error;
  }
  return DecodeImage(background, dib) ? Outcome::Drawn : Outcome::Failed;
}

bool Decoder::ReadZText(const uint8_t* d, size_t n) {
  size_t nul = 0;
  while (nul < n && d[nul] != 0) ++nul;
  state.zTextPieces.emplace_back(reinterpret_cast<const char*>(d), nul);  // the keyword
  // The compressed text starts after the NUL, the method byte and the two
  // zlib header bytes (none checked) and runs to the end of the chunk.
  const size_t start = nul + 4;
  if (nul >= n || start >= n) return false;  // fewer than one compressed byte
  const size_t count = n - start;
  // A fixed expected size of 12 times (length - 1) would cut highly
  // compressed texts; mended: grow the expected size until the
  // text is whole (or fail past 256 MiB rather than cut it silently).
  int64_t expected = 12 * (int64_t(count) - 1);
  ByteBuf text;
  for (;;) {
    const InflateResult r = inflater_.inflate(d + start, count, expected, text);
    const bool cut = r.limitCut || r.failure == InflateFailure::LiteralPastLimit;
    if (!cut) {
      if (!r.ok()) return false;
      break;
    }
    if (uint64_t(expected) >= Inflater::maxOutput(count)) return false;  // cannot happen
    expected = std::max<int64_t>(expected * 4, 4096);
    if (expected > (int64_t(1) << 28)) return false;
  }
  state.zTextPieces.emplace_back(reinterpret_cast<const char*>(text.data()), text.size());
  return true;
}

void Decoder::ReadBkgdColor() {
  PngState& s = state;
  const size_t n = s.bkgdBytes.size();
  const uint8_t* b = s.bkgdBytes.data();
  const int32_t d = s.bitDepth;
  switch (s.colorType) {
    case 0:
    case 4: {
      s.bkgdColor = 0;
      if (n != 2) return;
      const int32_t v = GreyRampLevel(d, Be16(b));
      if (v < 0) return;
      s.bkgdColor = v * 0x010101;
      return;
    }
    case 2:
    case 6: {
      s.bkgdColor = 0;
      if (n != 6 || d < 1 || d > 16) return;
      const double maxv = double((int64_t(1) << d) - 1);
      int64_t ch[3];
      for (int i = 0; i < 3; ++i) ch[i] = int64_t(std::nearbyint(double(Be16(b + 2 * i)) / maxv * 255.0));
      const int64_t c = ch[0] + 256 * ch[1] + 65536 * ch[2];
      if (c > INT32_MAX) return;
      s.bkgdColor = int32_t(c);
      return;
    }
    case 3: {
      s.bkgdColor = 0;
      if (n != 1) return;
      const size_t k = b[0];
      if (3 * k + 3 > s.palette.size()) return;
      const uint8_t* e = s.palette.data() + 3 * k;
      s.bkgdColor = int32_t(e[0] + 256 * e[1] + 65536 * e[2]);
      return;
    }
    default:
      return;  // keeps its value
  }
}

bool Decoder::DecodeImage(BackgroundSource* background, Dib& dib) {
  PngState& s = state;
  s.haveAlpha = false;
  dib.pixels.reset();
  dib.bits = 0;
  const int32_t W = s.width, H = s.height, ct = s.colorType, depth = s.bitDepth;
  // Left to the implementer: colour types and depths outside the PNG
  // standard, compression methods other than 0 and interlace methods other
  // than 0 and 1 are not drawn. An empty image is not drawn either.
  if (W <= 0 || H <= 0 || !ValidCombination(ct, depth)) return false;
  if (s.compression != 0 || (s.interlacing != 0 && s.interlacing != 1)) return false;
  const bool interlaced = s.interlacing == 1;
  const int64_t B = BitsPerPixel(ct, depth);
  if (int64_t(W) * B > INT32_MAX) return false;  // would overflow 32-bit (Long) arithmetic
  const int64_t rowBytes = (int64_t(W) * B + 7) / 8 + 1;  // RowBytes: one stored line with its filter byte
  // Mended: the exact Adam7 size (the naive RowBytes * h + h estimate is too small below 8 bits).
  const int64_t expected = interlaced ? Adam7DataSize(W, H, B) : rowBytes * H;
  if (expected > INT32_MAX) return false;  // would overflow 32-bit arithmetic
  if (s.idat.size() < 2) return false;
  const size_t inLen = s.idat.size() - 2;
  if (uint64_t(expected) > Inflater::maxOutput(inLen)) return false;  // the data cannot be there

  // Transparency and alpha
  const bool trns = s.haveTransparence && draw.useTrans && (ct == 0 || ct == 2 || ct == 3);
  const bool alpha = ct == 4 || ct == 6;
  if (trns && ct == 0 && s.transData.size() < 2) return false;
  if (trns && ct == 2 && s.transData.size() < 6) return false;
  const bool bgra = trns || alpha;

  // Output size checks (sizes must stay within 32-bit arithmetic)
  const int64_t bgraBytes = 4 * int64_t(W) * H;
  if (bgra && bgraBytes > INT32_MAX) return false;

  const InflateResult r = inflater_.inflate(s.idat.data() + 2, inLen, expected, raw_);
  // Mended: a failed inflate (a table that cannot be built, bits past the
  // input, an invalid code or distance) ends the call; its bytes never
  // become pixels. The -1 / -2 statuses are deliberately not looked at.
  if (!r.ok()) return false;
  if (raw_.size() < size_t(expected)) return false;  // too short for the rows
  if (alpha) s.haveAlpha = true;

  // Row conversion and destination layout
  RowCtx c;
  c.width = size_t(W);
  c.depth = interlaced && B < 8 ? 8 : depth;
  int32_t bitsOut = 0;
  int rampDepth = 0;  // grey colour table
  if (bgra) {
    c.stride = size_t(W) * 4;
    if (ct == 4) c.conv = depth == 8 ? Conv::GreyA8 : Conv::GreyA16;
    else if (ct == 6) c.conv = depth == 8 ? Conv::Rgba8 : Conv::Rgba16;
    else if (ct == 2) {
      c.conv = depth == 8 ? Conv::Rgb8Key : Conv::Rgb16Key;
      for (int i = 0; i < 3; ++i) c.key[i] = Be16(s.transData.data() + 2 * i);
    } else if (ct == 0 && depth == 16) {
      c.conv = Conv::Grey16Key;
      c.key[0] = Be16(s.transData.data());
    } else {
      c.conv = Conv::IndexLut;
      if (ct == 3) {
        for (unsigned i = 0; i < 256; ++i) {
          uint32_t q = 0;
          if (3 * size_t(i) + 3 <= s.palette.size()) {
            const uint8_t* e = s.palette.data() + 3 * i;
            q = Quad(e[0], e[1], e[2]);
          }
          const uint32_t a = i < s.transData.size() ? s.transData[i] : 255u;
          c.lut[i] = q | (a << 24);
        }
      } else {
        const uint32_t key = Be16(s.transData.data());
        for (unsigned i = 0; i < 256; ++i) {
          const int32_t g = GreyRampLevel(depth, i);
          const uint32_t q = g < 0 ? 0 : uint32_t(g) * 0x010101u;
          c.lut[i] = q | (i == key ? 0u : 0xFF000000u);
        }
      }
    }
    bitsOut = 32;
  } else if (ct == 2) {
    c.conv = depth == 8 ? Conv::Rgb8 : Conv::Rgb16;
    bitsOut = 24;
  } else {  // grey or palette, opaque
    if (depth == 16) {
      c.conv = Conv::Hi16;
      bitsOut = 8;
    } else if (interlaced) {
      c.conv = Conv::Copy;
      c.copyLen = size_t(W);
      bitsOut = 8;
    } else if (depth == 2) {
      c.conv = Conv::Expand2;
      bitsOut = 8;
    } else {
      c.conv = Conv::Copy;
      c.copyLen = size_t(rowBytes - 1);
      bitsOut = depth;
    }
    if (ct == 0) rampDepth = std::min(depth, 8);
  }
  if (!bgra) {
    const int64_t stride = DibRowBytes(W, bitsOut);
    if (stride * H > INT32_MAX) return false;
    c.stride = size_t(stride);
  }

  uint8_t* const raw = raw_.data();
  ByteBuf out;
  // Opaque rows that are no longer than the stored rows are converted in
  // place: the bitmap reuses the inflate buffer (one large allocation less).
  // Row y goes to y * stride <= y * RowBytes + 1, its first stored byte.
  const bool inPlace = !bgra && !interlaced && c.stride <= size_t(rowBytes) &&
                       (c.conv == Conv::Copy || c.conv == Conv::Rgb8 || c.conv == Conv::Rgb16 || c.conv == Conv::Hi16);
  if (inPlace) {
    const size_t rb = size_t(rowBytes);
    const unsigned bppF = B >= 8 ? unsigned(B / 8) : 1;
    ByteBuf prev;  // the unfiltered previous row (its bytes in `raw` are overwritten)
    if (!prev.allocate(rb)) return false;
    for (int32_t y = 0; y < H; ++y) {
      uint8_t* row = raw + size_t(y) * rb + 1;
      UnfilterRow(row[-1], row, y ? prev.data() : nullptr, rb - 1, bppF);
      if (y + 1 < H) std::memcpy(prev.data(), row, rb - 1);
      ConvertRow(c, row, raw + size_t(y) * c.stride);
    }
    out = std::move(raw_);
    out.setSize(c.stride * size_t(H));
  } else {
    if (!out.allocate(c.stride * size_t(H))) return false;
    out.setSize(c.stride * size_t(H));
  }
  uint8_t* const ob = out.data();
  // BGRA images are held bottom row first (as ReverseRows leaves them)
  auto dstRow = [&](int32_t y) { return ob + size_t(bgra ? H - 1 - y : y) * c.stride; };

  if (inPlace) {
    // done above
  } else if (!interlaced) {
    const size_t rb = size_t(rowBytes);
    const unsigned bppF = B >= 8 ? unsigned(B / 8) : 1;
    for (int32_t y = 0; y < H; ++y) {
      uint8_t* row = raw + size_t(y) * rb + 1;
      UnfilterRow(row[-1], row, y ? row - rb : nullptr, rb - 1, bppF);
      ConvertRow(c, row, dstRow(y));
    }
  } else {
    const size_t px = B >= 8 ? size_t(B / 8) : 1;
    ByteBuf img;
    if (!img.allocate(size_t(W) * size_t(H) * px)) return false;
    Deinterlace(raw, W, H, B, depth, img.data(), px);
    for (int32_t y = 0; y < H; ++y) ConvertRow(c, img.data() + size_t(y) * size_t(W) * px, dstRow(y));
  }
  raw_.reset();

  int32_t w = W, h = H;
  if (bgra) {
    // Colour types 4 and 6, and 2 with its tRNS colour, are turned by Direct;
    // grey and palette images with tRNS are not.
    if (ct == 2 || alpha) {
      if (!RotateImage(out, w, h, draw.direct)) return false;
      s.width = w;
      s.height = h;
    }
    if (trns || draw.useAlpha) {
      const size_t st = size_t(DibRowBytes(w, 24));
      ByteBuf bg, comp;
      if (!bg.allocate(st * size_t(h)) || !comp.allocate(st * size_t(h))) return false;
      std::memset(bg.data(), 0, st * size_t(h));
      if (background) background->Read(draw.backgroundX, draw.backgroundY, w, h, bg.data());
      CompositeImage(out.data(), w, h, draw.style, bg.data(), comp.data());
      comp.setSize(st * size_t(h));
      dib.pixels = std::move(comp);
      dib.bits = 24;
      dib.stride = st;
    } else {
      dib.pixels = std::move(out);
      dib.bits = 32;
      dib.stride = size_t(w) * 4;
    }
    dib.topDown = false;
    dib.colorCount = 0;
  } else {
    dib.pixels = std::move(out);
    dib.bits = bitsOut;
    dib.stride = c.stride;
    dib.topDown = true;
    dib.colorCount = 0;
    dib.colors.fill(0);
    if (bitsOut <= 8) {
      dib.colorCount = 1 << bitsOut;
      if (ct == 3) {
        // SetPalette2 (a PLTE of exactly two entries, else black and white),
        // SetPalette16, SetPalette256
        if (bitsOut == 1 && s.palette.size() != 6) {
          dib.colors[0] = 0;
          dib.colors[1] = 0xFFFFFF;
        } else {
          const size_t entries = std::min<size_t>(s.palette.size() / 3, size_t(dib.colorCount));
          for (size_t i = 0; i < entries; ++i) {
            const uint8_t* e = s.palette.data() + 3 * i;
            dib.colors[i] = Quad(e[0], e[1], e[2]);
          }
        }
      } else {
        // SetDefaultPalette2 with order 1 (0 black, 1 white), or MakeGreyRamp
        const int levels = 1 << rampDepth;
        for (int i = 0; i < levels; ++i) dib.colors[size_t(i)] = uint32_t(GreyRampLevel(rampDepth, i)) * 0x010101u;
      }
    }
  }
  dib.width = w;
  dib.height = h;
  return true;
}

}  // namespace tavrin::png
