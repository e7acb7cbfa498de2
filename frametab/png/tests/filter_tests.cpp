// Scan-line filters and Adam7 geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "frametab/png/tests/png_test_util.h"

using namespace tavrin::png;
using pngtest::Bytes;

namespace {

int RefPaeth(int a, int b, int c) {  // Paeth predictor of the PNG format (filter type 4)
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

int Predict(unsigned type, int a, int b, int c) {
  switch (type) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: return RefPaeth(a, b, c);
    default: return 0;
  }
}

// Filters `out` (the wanted unfiltered row) against `prev` (nullptr: zeros).
Bytes RefFilter(unsigned type, const Bytes& out, const uint8_t* prev, unsigned bpp) {
  Bytes r(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const int a = i >= bpp ? out[i - bpp] : 0;
    const int b = prev ? prev[i] : 0;
    const int c = prev && i >= bpp ? prev[i - bpp] : 0;
    r[i] = uint8_t(out[i] - Predict(type, a, b, c));
  }
  return r;
}

}  // namespace

TEST(Filter, PaethPredictorExhaustive) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      for (int c = 0; c < 256; ++c)
        ASSERT_EQ(PaethPredictor(uint8_t(a), uint8_t(b), uint8_t(c)), RefPaeth(a, b, c)) << a << " " << b << " " << c;
}

TEST(Filter, PaethPredictorCases) {
  EXPECT_EQ(PaethPredictor(9, 9, 9), 9);
  EXPECT_EQ(PaethPredictor(12, 6, 10), 6);    // p = 8: pa 4 > pb 2 = pc 2 gives b
  EXPECT_EQ(PaethPredictor(10, 20, 15), 15);  // p = 15: pa 5, pb 5, pc 0 gives c
  EXPECT_EQ(PaethPredictor(7, 3, 3), 7);      // pa 0
}

// Every (a, b, c) triple goes through the row unfilter of every filter
// distance (the SSE2 paths for 2 to 8 bytes, the scalar path for 1).
TEST(Filter, PaethRowsExhaustiveForEveryPixelSize) {
  std::mt19937 rng(5);
  for (unsigned bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
    const size_t pixels = 512;
    const size_t n = pixels * bpp;
    Bytes prev(n), want(n);
    for (unsigned combo = 0; combo < 65536; combo += bpp) {
      for (unsigned j = 0; j < bpp; ++j) {
        const unsigned bc = (combo + j) & 0xFFFF;
        const uint8_t b = uint8_t(bc >> 8), c = uint8_t(bc);
        for (size_t k = 0; k < 256; ++k) {
          prev[(2 * k) * bpp + j] = c;
          prev[(2 * k + 1) * bpp + j] = b;
          want[(2 * k) * bpp + j] = uint8_t(k);  // a of the next pixel
          want[(2 * k + 1) * bpp + j] = uint8_t(rng());
        }
      }
      Bytes row = RefFilter(4, want, prev.data(), bpp);
      UnfilterRow(4, row.data(), prev.data(), n, bpp);
      ASSERT_EQ(row, want) << "bpp " << bpp << " combo " << combo;
    }
  }
}

TEST(Filter, EveryFilterTypeOnRandomRows) {
  std::mt19937 rng(11);
  for (unsigned bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
    for (size_t pixels : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(333)}) {
      const size_t n = pixels * bpp;
      for (unsigned type = 0; type <= 4; ++type) {
        for (int first = 0; first < 2; ++first) {
          Bytes prev(n), want(n);
          for (auto& v : prev) v = uint8_t(rng());
          for (auto& v : want) v = uint8_t(rng());
          const uint8_t* p = first ? nullptr : prev.data();
          Bytes row = RefFilter(type, want, p, bpp);
          UnfilterRow(type, row.data(), p, n, bpp);
          ASSERT_EQ(row, want) << "bpp " << bpp << " n " << n << " type " << type << " first " << first;
        }
      }
    }
  }
}

TEST(Filter, UnknownTypesLeaveTheRow) {
  Bytes row = {1, 2, 3, 4, 5, 6}, prev = {9, 9, 9, 9, 9, 9};
  for (unsigned type : {5u, 6u, 255u}) {
    Bytes r = row;
    UnfilterRow(type, r.data(), prev.data(), r.size(), 3);
    EXPECT_EQ(r, row);
  }
}

TEST(Filter, FirstRowSeesZeros) {
  Bytes r = {10, 20, 30, 40};
  UnfilterRow(2, r.data(), nullptr, 4, 1);  // Up over zeros
  EXPECT_EQ(r, (Bytes{10, 20, 30, 40}));
  r = {10, 20, 30, 40};
  UnfilterRow(3, r.data(), nullptr, 4, 1);  // Average: r + a / 2
  EXPECT_EQ(r, (Bytes{10, 25, 42, 61}));
  r = {10, 20, 30, 40};
  UnfilterRow(4, r.data(), nullptr, 4, 2);  // Paeth over zeros is Sub
  EXPECT_EQ(r, (Bytes{10, 20, 40, 60}));
}

TEST(Adam7, PassGeometry) {
  Adam7Pass p[7];
  Adam7Passes(1, 1, 8, p);
  EXPECT_EQ(p[0].width, 1);
  EXPECT_EQ(p[0].height, 1);
  for (int k = 1; k < 7; ++k) EXPECT_TRUE(p[k].width == 0 || p[k].height == 0) << k;
  EXPECT_EQ(Adam7DataSize(1, 1, 8), 2);

  Adam7Passes(5, 1, 8, p);
  EXPECT_EQ(p[1].width, 1);  // column 5
  EXPECT_EQ(p[3].width, 1);  // column 3
  EXPECT_EQ(p[5].width, 2);  // columns 2 and 4

  // Expected row counts: pass 7 of height 9 has 4 rows, pass 3 of height 5 has 1.
  Adam7Passes(8, 9, 8, p);
  EXPECT_EQ(p[6].height, 4);
  Adam7Passes(8, 5, 8, p);
  EXPECT_EQ(p[2].height, 1);
}

TEST(Adam7, ExactSizeExceedsNaiveEstimateBelow8Bits) {
  // The naive RowBytes * h + h is too small for a 1-bit 17 x 33 image.
  EXPECT_EQ(Adam7DataSize(17, 33, 1), 168);  // naive: 4 * 33 + 33 = 165
  // 9 x 1000 at 1 bit: more than the naive output limit RowBytes * h + h + 101
  EXPECT_GT(Adam7DataSize(9, 1000, 1), ((9 + 7) / 8 + 1) * 1000 + 1000 + 101);
}
