// Scan-line unfiltering and Adam7 geometry.
// Rows are unfiltered once, in place. Pixels of 2 to 8 bytes use SSE2 for the
// Sub, Average and Paeth filters (one pixel per step, all channels at once);
// one-byte pixels and non-x86 builds use the scalar forms.
#include <cstdlib>
#include <cstring>

#include "frametab/png/png_core.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVRIN_PNG_SSE2 1
#endif

namespace tavrin::png {

// Chooses whichever of left (a), up (b) and upper-left (c) is nearest to p = a + b - c, with ties
// going to a, then b. For example, a=10, b=20, c=15 gives p=15 and distances 5, 5, 0, so c is
// returned.
uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

namespace {

// Makes the same choice as PaethPredictor without forming p, because |p-a| = |b-c|, |p-b| = |a-c|
// and |p-c| = |a+b-2c|. Ties are broken in the same order: a, then b, then c.
inline uint8_t PaethFast(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return uint8_t(pa <= pb && pa <= pc ? a : bc);
}

// Runs left to right so each byte adds its already restored left neighbour. The first bpp bytes
// have a zero left neighbour and stay as they are.
void SubScalar(uint8_t* r, size_t n, unsigned bpp) {
  for (size_t i = bpp; i < n; ++i) r[i] = uint8_t(r[i] + r[i - bpp]);
}

// Each byte depends only on the previous row, so 16 bytes can be added at once. Byte addition
// wraps modulo 256, as the filter requires.
void UpRow(uint8_t* r, const uint8_t* p, size_t n) {
  size_t i = 0;
#ifdef TAVRIN_PNG_SSE2
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), _mm_add_epi8(x, y));
  }
#endif
  for (; i < n; ++i) r[i] = uint8_t(r[i] + p[i]);
}

// On the first row the upper byte is zero, so the average is just left >> 1. The first bpp bytes
// have both neighbours zero and are unchanged.
void AvgFirstScalar(uint8_t* r, size_t n, unsigned bpp) {
  for (size_t i = bpp; i < n; ++i) r[i] = uint8_t(r[i] + (r[i - bpp] >> 1));
}

// k limits the first-pixel loop when the row is shorter than one pixel. The sum is taken in
// unsigned before halving, so 200 + 100 gives 150 rather than a wrapped value.
void AvgScalar(uint8_t* r, const uint8_t* p, size_t n, unsigned bpp) {
  const size_t k = bpp < n ? bpp : n;
  for (size_t i = 0; i < k; ++i) r[i] = uint8_t(r[i] + (p[i] >> 1));
  for (size_t i = bpp; i < n; ++i) r[i] = uint8_t(r[i] + ((unsigned(r[i - bpp]) + p[i]) >> 1));
}

// For the first pixel, a and c are zero, and Paeth(0, b, 0) is always b, so those bytes simply add
// the upper byte.
void PaethScalar(uint8_t* r, const uint8_t* p, size_t n, unsigned bpp) {
  const size_t k = bpp < n ? bpp : n;
  for (size_t i = 0; i < k; ++i) r[i] = uint8_t(r[i] + p[i]);
  for (size_t i = bpp; i < n; ++i) r[i] = uint8_t(r[i] + PaethFast(r[i - bpp], p[i], p[i - bpp]));
}

#ifdef TAVRIN_PNG_SSE2
// Puts one pixel in the low BPP bytes of a vector with the rest zero. Widths 2, 3 and 6 go through
// memcpy, so no byte past the pixel is read.
template <unsigned BPP>
inline __m128i LoadPx(const uint8_t* p) {
  if constexpr (BPP == 4) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else if constexpr (BPP == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    uint64_t v = 0;
    std::memcpy(&v, p, BPP);
    return _mm_cvtsi64_si128(int64_t(v));
  }
}

// Writes exactly BPP bytes, so the bytes after the pixel in the row are left untouched.
template <unsigned BPP>
inline void StorePx(uint8_t* p, __m128i v) {
  if constexpr (BPP == 4) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
  } else if constexpr (BPP == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else {
    const int64_t x = _mm_cvtsi128_si64(v);
    std::memcpy(p, &x, BPP);
  }
}

template <unsigned BPP>
void SubSse(uint8_t* r, size_t n) {
  // a carries the last restored pixel in its low BPP bytes. It starts at zero because the first
  // pixel has no left neighbour.
  __m128i a = _mm_setzero_si128();
  size_t i = 0;
  if constexpr (BPP == 4) {
    // four pixels at a time: prefix sums within the vector, plus the last pixel before it
    for (; i + 16 <= n; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
      // After the shifts by 4 and 8 bytes, each of the four pixels holds the sum of itself and
      // every earlier pixel in the vector. Broadcasting the top dword of the previous vector then
      // adds the pixel just before the block.
      v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
      v = _mm_add_epi8(v, _mm_shuffle_epi32(a, 0xFF));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), v);
      a = v;
    }
    // Moves the last pixel of the final block down to the low dword for the one-pixel tail loop.
    a = _mm_srli_si128(a, 12);
  } else if constexpr (BPP == 3) {
    // four pixels (12 bytes) at a time, reading 16 bytes inside the row
    const __m128i low3 = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Steps by 12 but requires 16 readable bytes. Only 8 + 4 bytes are stored, so the four bytes
    // beyond the block keep their filtered values for the next step.
    for (; i + 16 <= n; i += 12) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 3));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 6));
      // Copies the previous pixel's three bytes into byte groups 0-2, 3-5, 6-8 and 9-11. The mask
      // discards whatever lies above byte 2 of a.
      __m128i c = _mm_and_si128(a, low3);
      c = _mm_or_si128(c, _mm_slli_si128(c, 3));
      c = _mm_or_si128(c, _mm_slli_si128(c, 6));
      v = _mm_add_epi8(v, c);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(r + i), v);
      const int32_t hi = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
      std::memcpy(r + i + 8, &hi, 4);
      // Bytes 9-11, the fourth pixel, become the low three bytes; the bytes above them are masked
      // off on the next step.
      a = _mm_srli_si128(v, 9);
    }
  }
  // UnfilterRow only takes this path when n is a multiple of BPP, so this loop ends exactly at the
  // row end.
  for (; i + BPP <= n; i += BPP) {
    a = _mm_add_epi8(LoadPx<BPP>(r + i), a);
    StorePx<BPP>(r + i, a);
  }
}

template <unsigned BPP>
void AvgSse(uint8_t* r, const uint8_t* p, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero;
  for (size_t i = 0; i + BPP <= n; i += BPP) {
    // Both neighbours are widened to 16 bits so that their sum, at most 510, does not wrap before
    // halving. The packed result never exceeds 255.
    const __m128i b = _mm_unpacklo_epi8(LoadPx<BPP>(p + i), zero);
    const __m128i avg = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    const __m128i x = _mm_add_epi8(LoadPx<BPP>(r + i), _mm_packus_epi16(avg, avg));
    StorePx<BPP>(r + i, x);
    a = _mm_unpacklo_epi8(x, zero);
  }
}

template <unsigned BPP>
void AvgFirstSse(uint8_t* r, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero;
  for (size_t i = 0; i + BPP <= n; i += BPP) {
    const __m128i half = _mm_srli_epi16(a, 1);
    const __m128i x = _mm_add_epi8(LoadPx<BPP>(r + i), _mm_packus_epi16(half, half));
    StorePx<BPP>(r + i, x);
    a = _mm_unpacklo_epi8(x, zero);
  }
}

// Distances here lie within ±510, so max(x, -x) cannot overflow 16 bits.
inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <unsigned BPP>
void PaethSse(uint8_t* r, const uint8_t* p, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  // a is the left pixel and c the upper-left pixel; both are zero for the first pixel of the row.
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + BPP <= n; i += BPP) {
    const __m128i b = _mm_unpacklo_epi8(LoadPx<BPP>(p + i), zero);
    __m128i pa = _mm_sub_epi16(b, c);  // p - a
    __m128i pb = _mm_sub_epi16(a, c);  // p - b
    __m128i pc = _mm_add_epi16(pa, pb);  // p - c
    pa = Abs16(pa);
    pb = Abs16(pb);
    pc = Abs16(pc);
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    __m128i nearest = Select(_mm_cmpeq_epi16(pb, smallest), b, c);
    // The a test is applied last so that it overrides the others, giving the tie order a, b, c
    // used by PaethPredictor.
    nearest = Select(_mm_cmpeq_epi16(pa, smallest), a, nearest);
    const __m128i x = _mm_add_epi8(LoadPx<BPP>(r + i), _mm_packus_epi16(nearest, nearest));
    StorePx<BPP>(r + i, x);
    a = _mm_unpacklo_epi8(x, zero);
    // The current upper pixel becomes the upper-left pixel for the next step.
    c = b;
  }
}

template <unsigned BPP>
void UnfilterSse(unsigned type, uint8_t* row, const uint8_t* prev, size_t n) {
  switch (type) {
    case 1:
      SubSse<BPP>(row, n);
      break;
    case 2:
      // Without a previous row the Up filter adds zeros, so nothing is done.
      if (prev) UpRow(row, prev, n);
      break;
    case 3:
      if (prev)
        AvgSse<BPP>(row, prev, n);
      else
        AvgFirstSse<BPP>(row, n);
      break;
    case 4:
      if (prev)
        PaethSse<BPP>(row, prev, n);
      else
        SubSse<BPP>(row, n);
      break;
    default:
      break;
  }
}
#endif

void UnfilterScalar(unsigned type, uint8_t* row, const uint8_t* prev, size_t n, unsigned bpp) {
  switch (type) {
    case 1:
      SubScalar(row, n, bpp);
      break;
    case 2:
      if (prev) UpRow(row, prev, n);
      break;
    case 3:
      if (prev)
        AvgScalar(row, prev, n, bpp);
      else
        AvgFirstScalar(row, n, bpp);
      break;
    case 4:
      if (prev)
        PaethScalar(row, prev, n, bpp);
      else
        SubScalar(row, n, bpp);  // Paeth over a zero row is Sub
      break;
    default:
      break;  // None, or an unknown type: the row is taken as it is
  }
}

}  // namespace

void UnfilterRow(unsigned filterType, uint8_t* row, const uint8_t* prev, size_t n, unsigned bpp) {
#ifdef TAVRIN_PNG_SSE2
  // The vector paths handle whole pixels of 2 to 8 bytes only. A bpp of 1, a bpp of 5 or 7, or a
  // row that is not a multiple of bpp uses the scalar forms.
  if (n % bpp == 0) {
    switch (bpp) {
      case 2:
        return UnfilterSse<2>(filterType, row, prev, n);
      case 3:
        return UnfilterSse<3>(filterType, row, prev, n);
      case 4:
        return UnfilterSse<4>(filterType, row, prev, n);
      case 6:
        return UnfilterSse<6>(filterType, row, prev, n);
      case 8:
        return UnfilterSse<8>(filterType, row, prev, n);
      default:
        break;
    }
  }
#endif
  UnfilterScalar(filterType, row, prev, n, bpp);
}

int64_t BitsPerPixel(int32_t colorType, int32_t depth) {
  switch (colorType) {
    case 0:
    case 3:
      return depth;
    case 2:
      // For example, 16-bit RGB gives 48 bits per pixel and 16-bit RGBA gives 64.
      return 3 * int64_t(depth);
    case 4:
      return 2 * int64_t(depth);
    case 6:
      return 4 * int64_t(depth);
    default:
      return 0;
  }
}

// For example, width 3 at 24 bits gives (72 + 31) / 32 = 3 dwords, which is 12 bytes.
int64_t DibRowBytes(int64_t width, int64_t bits) { return ((bits * width + 31) / 32) * 4; }

void Adam7Passes(int32_t width, int32_t height, int64_t bpp, Adam7Pass out[7]) {
  static const int sc[7] = {0, 4, 0, 2, 0, 1, 0}, sr[7] = {0, 0, 4, 0, 2, 0, 1};
  static const int dc[7] = {8, 8, 4, 4, 2, 2, 1}, dr[7] = {8, 8, 8, 4, 4, 2, 2};
  for (int k = 0; k < 7; ++k) {
    // Counts the columns from sc[k] in steps of dc[k], rounding up. For width 5, pass 1 gets 1
    // column, pass 2 (starting at 4) gets 1, and pass 6 (starting at 1, step 2) gets 2. A pass
    // whose start lies past the edge gets 0.
    const int64_t w = width > sc[k] ? (int64_t(width) - sc[k] + dc[k] - 1) / dc[k] : 0;
    const int64_t h = height > sr[k] ? (int64_t(height) - sr[k] + dr[k] - 1) / dr[k] : 0;
    out[k].width = int32_t(w);
    out[k].height = int32_t(h);
    // Bytes are rounded up to whole bytes and exclude the filter byte.
    out[k].rowBytes = (w * bpp + 7) / 8;
  }
}

int64_t Adam7DataSize(int32_t width, int32_t height, int64_t bpp) {
  Adam7Pass p[7];
  Adam7Passes(width, height, bpp, p);
  int64_t total = 0;
  for (const auto& q : p)
    if (q.width > 0 && q.height > 0) total += int64_t(q.height) * (q.rowBytes + 1);
  return total;
}

}  // namespace tavrin::png
