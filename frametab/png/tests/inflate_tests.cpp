// Inflate: the deliberate edge cases and the mended faults.
#include <gtest/gtest.h>

#include "frametab/png/tests/png_test_util.h"

using namespace tavrin::png;
using namespace pngtest;

namespace {

// Holds the InflateResult of one run and a copy of its output, taken only when the run is ok.
struct Decoded {
  InflateResult r;
  Bytes out;
};

// Runs one inflate with the given expected output size. out stays empty unless r.ok(), so failed
// runs compare only through r. Passing the Inflater in lets a test reuse it across calls.
Decoded Inflate(Inflater& inf, const Bytes& in, int64_t expected) {
  ByteBuf buf;
  Decoded run;
  run.r = inf.inflate(in.data(), in.size(), expected, buf);
  if (run.r.ok()) run.out.assign(buf.data(), buf.data() + buf.size());
  return run;
}

Decoded Inflate(const Bytes& in, int64_t expected) {
  Inflater inf;
  return Inflate(inf, in, expected);
}

// Emits a stored block: a header byte with BFINAL and BTYPE 0, then LEN and NLEN little-endian,
// then the data. NLEN is LEN xor nlenXor; the default 0xFFFF gives the one's complement, and any
// other mask gives a mismatch. Every block starts on a byte boundary because whole bytes are
// written.
Bytes Stored(const Bytes& data, bool final, uint16_t nlenXor = 0xFFFF) {
  Bytes b = {uint8_t(final ? 1 : 0), uint8_t(data.size()), uint8_t(data.size() >> 8)};
  const uint16_t nlen = uint16_t(data.size() ^ nlenXor);
  b.push_back(uint8_t(nlen));
  b.push_back(uint8_t(nlen >> 8));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

const Bytes kTrailer = {0, 0, 0, 0};  // stands for the Adler-32 trailer

// Length symbol and extra bits for a match length (RFC 1951 table).
void PutLength(BitWriter& w, const Coder& c, unsigned len) {
  static const unsigned base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const unsigned extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  // Scans down to the largest base not above len. For example, len 10 gives index 7 (base 10, no
  // extra bits), which is symbol 264. len 258 gives index 28, which is symbol 285.
  int i = 28;
  while (base[i] > len) --i;
  c.Lit(w, 257 + unsigned(i));
  // The extra bits carry len minus the chosen base.
  w.Put(len - base[i], extra[i]);
}

// Works like PutLength over 32 distance codes, including 30 and 31, which RFC 1951 does not use.
// For example, distance 32869 gives code 30 (base 32769), with the value 100 in 14 extra bits.
void PutDistance(BitWriter& w, const Coder& c, unsigned dist) {
  static const unsigned base[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
  static const unsigned extra[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                     7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
  int i = 31;
  while (base[i] > dist) --i;
  c.Dist(w, unsigned(i));
  w.Put(dist - base[i], extra[i]);
}

}  // namespace

// A single final stored block must come back unchanged, with status 0.
TEST(Inflate, StoredBlockReproducesItsBytes) {
  const Bytes data = Str("print shop ledger");
  Decoded run = Inflate(Cat({Stored(data, true), kTrailer}), int64_t(data.size()));
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.r.status, 0);
  EXPECT_EQ(run.out, data);
}

// An empty stored block between two others adds no bytes, so the output is "abc".
TEST(Inflate, EmptyStoredBlockAddsNothing) {
  Decoded run = Inflate(Cat({Stored(Str("ab"), false), Stored({}, false), Stored(Str("c"), true), kTrailer}), 3);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.out, Str("abc"));
}

// NLEN equal to LEN, not its complement: the block is still copied and the run is ok, but status
// reports -2.
TEST(Inflate, StoredBlockWithBadNlenStillCopiesAndReportsMinus2) {
  // LEN 5 and NLEN 5
  Bytes b = {1, 5, 0, 5, 0};
  const Bytes five = Str("abcde");
  b.insert(b.end(), five.begin(), five.end());
  Decoded run = Inflate(Cat({b, kTrailer}), 5);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.r.status, -2);
  EXPECT_EQ(run.out, five);
}

TEST(Inflate, StoredHeaderTestCountsBufferedBytes) {
  // An empty final stored block whose LEN/NLEN are the last 4 input bytes:
  // InPos + 4 exceeds the last input index, so inflate stops with -1.
  Decoded bare = Inflate(Cat({Stored(Str("xy"), false), Stored({}, true)}), 2);
  ASSERT_TRUE(bare.r.ok());
  EXPECT_EQ(bare.r.status, -1);
  EXPECT_EQ(bare.out, Str("xy"));
  // With the trailer behind it the block is read normally.
  Decoded trailed = Inflate(Cat({Stored(Str("xy"), false), Stored({}, true), kTrailer}), 2);
  ASSERT_TRUE(trailed.r.ok());
  EXPECT_EQ(trailed.r.status, 0);
  EXPECT_EQ(trailed.out, Str("xy"));
}

TEST(Inflate, StoredBlockPastInputOrOutputGivesMinus1) {
  // LEN is 50, but only 3 data bytes and 4 trailer bytes follow. The block would run past the
  // input, so status is -1 and nothing is copied.
  Bytes b = {1, 50, 0, uint8_t(~50), 0xFF, 'a', 'b', 'c', 0, 0, 0, 0};
  Decoded run = Inflate(b, 50);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.r.status, -1);
  EXPECT_TRUE(run.out.empty());
  // past the output: expected 0 gives indices 0..100
  Bytes big(150, 'z');
  // Expected 0 allows output indices 0 to 100. The 150-byte block cannot fit, so only the earlier
  // "q" remains.
  Decoded out = Inflate(Cat({Stored(Str("q"), false), Stored(big, true), kTrailer}), 0);
  ASSERT_TRUE(out.r.ok());
  EXPECT_EQ(out.r.status, -1);
  EXPECT_EQ(out.out, Str("q"));
}

// A block of type 3 after a non-final stored block ends with status -1, while the run stays ok and
// keeps "keep".
TEST(Inflate, BlockType3EndsWithMinus1AndTheEarlierBytes) {
  BitWriter w;
  Bytes first = Stored(Str("keep"), false);
  w.bytes = first;
  w.Align();
  w.Put(1, 1);  // BFINAL
  w.Put(3, 2);  // BTYPE 3
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 4);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.r.status, -1);
  EXPECT_EQ(run.out, Str("keep"));
}

// One literal, then a length-258 match at distance 1. The copy overlaps its source, giving 259
// copies of 'q'.
TEST(Inflate, FixedBlockMatchOfDistance1Length258) {
  const Coder c = FixedCoder();
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  c.Lit(w, 'q');
  PutLength(w, c, 258);
  PutDistance(w, c, 1);
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 259);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.r.status, 0);
  EXPECT_EQ(run.out, Bytes(259, 'q'));
}

// Two fixed blocks, each holding "ab" plus a length-10 match at distance 2, give 12 bytes each, 24
// in all. The stream is decoded twice on one Inflater, and both runs must produce the same 24
// bytes.
TEST(Inflate, FixedTablesAreReusedAcrossBlocksAndCalls) {
  const Coder c = FixedCoder();
  BitWriter w;
  for (int block = 0; block < 2; ++block) {
    w.Put(block == 1 ? 1 : 0, 1);
    w.Put(1, 2);
    for (char ch : std::string("ab")) c.Lit(w, unsigned(uint8_t(ch)));
    PutLength(w, c, 10);
    PutDistance(w, c, 2);
    c.Lit(w, 256);
  }
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Inflater inf;
  for (int call = 0; call < 2; ++call) {
    Decoded run = Inflate(inf, w.bytes, 24);
    ASSERT_TRUE(run.r.ok());
    EXPECT_EQ(run.out, Str("abababababababababababab"));
  }
}

// Expected 400 puts the limit at 500. 1 + 4 * 258 = 1033 bytes would pass it, so output stops at
// exactly 500 inside a match. The run is still ok, with status 0 and limitCut set.
TEST(Inflate, OutputPastExpectedPlus100IsCutInsideAMatch) {
  const Coder c = FixedCoder();
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  c.Lit(w, 'x');
  for (int i = 0; i < 4; ++i) {
    PutLength(w, c, 258);
    PutDistance(w, c, 1);
  }
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 400);  // limit 500 < 1 + 4 * 258
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.r.status, 0);
  EXPECT_TRUE(run.r.limitCut);
  EXPECT_EQ(run.out.size(), 500u);
}

// Expected 0 allows indices 0 to 100. 101 literals fill them and succeed, but a 102nd literal
// fails with LiteralPastLimit. Unlike a match, a literal is not cut.
TEST(Inflate, LiteralsMayFillIndexLimitButNotBeyond) {
  const Coder c = FixedCoder();
  for (int n : {101, 102}) {
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    for (int i = 0; i < n; ++i) c.Lit(w, 'L');
    c.Lit(w, 256);
    w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
    Decoded run = Inflate(w.bytes, 0);  // limit 100: indices 0..100
    if (n == 101) {
      ASSERT_TRUE(run.r.ok());
      EXPECT_EQ(run.out.size(), 101u);
    } else {
      EXPECT_EQ(run.r.failure, InflateFailure::LiteralPastLimit);
    }
  }
}

// Symbols 286 and 287, each followed by a distance code, add no bytes, so only "ab" is written.
TEST(Inflate, ZeroLengthSymbols286And287AreAccepted) {
  const Coder c = FixedCoder();
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  c.Lit(w, 'a');
  c.Lit(w, 286);
  c.Dist(w, 0);
  c.Lit(w, 287);
  c.Dist(w, 3);
  c.Lit(w, 'b');
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 2);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.out, Str("ab"));
}

// 40000 bytes arrive through two stored blocks, then a fixed block holds the matches. Distance
// 32869 (code 30) reaches back beyond 32K. Distance 49160 (code 31) exceeds the 40005 bytes
// written so far and fails with DistanceTooFar.
TEST(Inflate, DistanceCodes30And31ReachBackPast32K) {
  Bytes data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 8));
  Bytes s = Cat({Stored(Bytes(data.begin(), data.begin() + 30000), false),
                 Stored(Bytes(data.begin() + 30000, data.end()), false)});
  const Coder c = FixedCoder();
  BitWriter w;
  w.bytes = s;
  w.Align();
  w.Put(1, 1);
  w.Put(1, 2);
  PutLength(w, c, 5);
  PutDistance(w, c, 32769 + 100);  // code 30
  PutLength(w, c, 4);
  PutDistance(w, c, 49153 + 7);  // code 31 would need more output: too far
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 40009);
  EXPECT_EQ(run.r.failure, InflateFailure::DistanceTooFar);

  BitWriter ok;
  ok.bytes = s;
  ok.Align();
  ok.Put(1, 1);
  ok.Put(1, 2);
  PutLength(ok, c, 5);
  PutDistance(ok, c, 32769 + 100);
  c.Lit(ok, 256);
  ok.bytes.insert(ok.bytes.end(), kTrailer.begin(), kTrailer.end());
  // Without the code-31 match, the stream holds 40000 stored bytes plus one 5-byte match.
  Decoded good = Inflate(ok.bytes, 40005);
  ASSERT_TRUE(good.r.ok());
  ASSERT_EQ(good.out.size(), 40005u);
  // Output byte 40000 + i must equal data[40000 - 32869 + i], that is data[7131 + i].
  for (int i = 0; i < 5; ++i) EXPECT_EQ(good.out[40000 + size_t(i)], data[40000 - 32869 + size_t(i)]);
}

// Only one byte exists when a distance of 2 is used, so the match starts before the output and
// fails.
TEST(Inflate, DistanceBeforeTheFirstByteFails) {
  const Coder c = FixedCoder();
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  c.Lit(w, 'a');
  PutLength(w, c, 3);
  PutDistance(w, c, 2);
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  EXPECT_EQ(Inflate(w.bytes, 4).r.failure, InflateFailure::DistanceTooFar);
}

// Every prefix of a fixed-block stream, including the empty one, must fail with PastInput. Nothing
// may be read beyond the given bytes.
TEST(Inflate, BitsPastTheInputFail) {
  const Coder c = FixedCoder();
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  for (int i = 0; i < 40; ++i) c.Lit(w, 'a' + unsigned(i % 26));
  c.Lit(w, 256);
  for (size_t cut = 0; cut < w.bytes.size(); ++cut) {
    Bytes part(w.bytes.begin(), w.bytes.begin() + long(cut));
    Decoded run = Inflate(part, 40);
    EXPECT_EQ(run.r.failure, InflateFailure::PastInput) << "cut at " << cut;
  }
  // The whole stream, without any trailer, ends exactly at its last bit.
  Decoded whole = Inflate(w.bytes, 40);
  EXPECT_TRUE(whole.r.ok());
}

// HLIT 0 (257 codes), HDIST 0 (1 code) and HCLEN 15 (19 code-length codes). The first length
// symbol is 16, "repeat the previous length", with no previous length, so the table build returns
// -5.
TEST(Inflate, DynamicBlockStartingWithRepeatCode16ReturnsEarly) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  w.Put(0, 5);
  w.Put(0, 5);
  // HCLEN counts code-length codes from 4, hence 19 - 4.
  w.Put(19 - 4, 4);
  static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // code-length code: symbols 16 and 0 of length 1 (complete)
  for (int k = 0; k < 19; ++k) w.Put(order[k] == 16 || order[k] == 0 ? 1 : 0, 3);
  w.PutCode(1, 1);  // symbol 16 (code 1; symbol 0 has code 0)
  // The two extra bits of symbol 16 select a repeat count of 3 to 6.
  w.Put(0, 2);
  // Zero padding keeps the input from running out before the table build is reached.
  w.bytes.insert(w.bytes.end(), 8, 0);
  Decoded run = Inflate(w.bytes, 10);
  EXPECT_EQ(run.r.failure, InflateFailure::TableBuild);
  EXPECT_EQ(run.r.tableCode, -5);
}

namespace {
// lit: 'A' 2 bits, EOB 2 bits, 257 (len 3) 2 bits, 258 (len 4) 2 bits: complete.
std::vector<uint8_t> SmallLit() {
  // 259 entries cover every symbol up to 258, the highest one used.
  std::vector<uint8_t> lit(259, 0);
  lit['A'] = 2;
  lit[256] = 2;
  lit[257] = 2;
  lit[258] = 2;
  return lit;
}
}  // namespace

TEST(Inflate, SingleDistanceCodeOfOneBitIsAccepted) {
  // Mended: RFC 1951 allows one distance code of length 1 (incomplete).
  std::vector<uint8_t> dist = {1};
  // Lit 257 is length 3 and distance code 0 is distance 1, so 'A' plus the match gives "AAAA".
  const Coder c(SmallLit(), dist);
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  DynamicHeader(w, SmallLit(), dist);
  c.Lit(w, 'A');
  c.Lit(w, 257);
  c.Dist(w, 0);
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 4);
  ASSERT_TRUE(run.r.ok()) << int(run.r.failure);
  EXPECT_EQ(run.out, Str("AAAA"));

  // The unused code (bit 1) matches nothing: a failure, not a read outside a table.
  BitWriter bad;
  bad.Put(1, 1);
  bad.Put(2, 2);
  DynamicHeader(bad, SmallLit(), dist);
  c.Lit(bad, 'A');
  c.Lit(bad, 257);
  // A raw bit 1 is the unassigned second distance code, so decoding it must fail with InvalidCode.
  bad.Put(1, 1);
  c.Lit(bad, 256);
  bad.bytes.insert(bad.bytes.end(), kTrailer.begin(), kTrailer.end());
  EXPECT_EQ(Inflate(bad.bytes, 4).r.failure, InflateFailure::InvalidCode);
}

// A single zero distance length means no distance code exists, and a block of literals only must
// still decode.
TEST(Inflate, NoDistanceCodesAtAllIsAcceptedForLiteralOnlyData) {
  std::vector<uint8_t> dist = {0};
  const Coder c(SmallLit(), dist);
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  DynamicHeader(w, SmallLit(), dist);
  for (int i = 0; i < 3; ++i) c.Lit(w, 'A');
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), kTrailer.begin(), kTrailer.end());
  Decoded run = Inflate(w.bytes, 3);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.out, Str("AAA"));
}

TEST(Inflate, OtherIncompleteOrOversubscribedCodesReturnEarly) {
  {
    std::vector<uint8_t> dist = {2, 2};  // incomplete, not the RFC's single-code case
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    DynamicHeader(w, SmallLit(), dist);
    w.bytes.insert(w.bytes.end(), 8, 0);
    Decoded run = Inflate(w.bytes, 3);
    EXPECT_EQ(run.r.failure, InflateFailure::TableBuild);
    // A positive tableCode marks this incomplete code, while the over-subscribed case below
    // returns -1.
    EXPECT_GT(run.r.tableCode, 0);
  }
  {
    std::vector<uint8_t> lit = SmallLit();
    // With 'A', 256, 257, 258 and 'B' there are five 2-bit codes, but only four exist.
    lit['B'] = 2;  // five codes of length 2: over-subscribed
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    DynamicHeader(w, lit, {1});
    w.bytes.insert(w.bytes.end(), 8, 0);
    Decoded run = Inflate(w.bytes, 3);
    EXPECT_EQ(run.r.failure, InflateFailure::TableBuild);
    EXPECT_EQ(run.r.tableCode, -1);
  }
  {
    std::vector<uint8_t> lit = SmallLit();
    // This leaves three 2-bit codes, which is incomplete, and the build must fail.
    lit[258] = 0;  // incomplete literal/length code
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    DynamicHeader(w, lit, {1});
    w.bytes.insert(w.bytes.end(), 8, 0);
    EXPECT_EQ(Inflate(w.bytes, 3).r.failure, InflateFailure::TableBuild);
  }
}

TEST(Inflate, LongCodesUseSubTables) {
  // A complete literal code with lengths up to 15: two symbols per length 2..14 would
  // over-subscribe, so use the Kraft-complete sequence 1, 2, 3, ..., 14, 15, 15.
  std::vector<uint8_t> lit(288, 0);
  // 'a' to 'n' get lengths 1 to 14, and symbols 256 and 'o' get 15. The Kraft sum 1/2 + ... +
  // 1/2^14 + 2/2^15 is exactly 1.
  const unsigned syms[16] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 256, 'o'};
  for (unsigned i = 0; i < 14; ++i) lit[syms[i]] = uint8_t(i + 1);
  lit[256] = 15;
  lit['o'] = 15;
  std::vector<uint8_t> dist = {0};
  const Coder c(lit, dist);
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  DynamicHeader(w, lit, dist);
  const std::string text = "abcdefghijklmnoonmlkjihgfedcba";
  for (char ch : text) c.Lit(w, unsigned(uint8_t(ch)));
  c.Lit(w, 256);
  w.bytes.insert(w.bytes.end(), 40, 0);  // far from the end: the fast loop decodes it
  // Expected size plus 400 gives room, so the output limit plays no part.
  Decoded run = Inflate(w.bytes, int64_t(text.size()) + 400);
  ASSERT_TRUE(run.r.ok());
  EXPECT_EQ(run.out, Str(text));
}

TEST(Inflate, ZlibTrailerMakesNoDifference) {
  // The fixtures' IDAT streams (zlib header dropped) still carry the Adler-32.
  for (size_t i = 0; i < fixtures::kFixtureCount; ++i) {
    const auto& f = fixtures::kFixtures[i];
    if (std::string(f.group) != "large") continue;
    Bytes idat;
    size_t pos = 8;
    // The same chunk walk as in the CRC test collects the data of every IDAT chunk in order.
    while (pos + 12 <= f.pngSize) {
      const uint32_t n = (uint32_t(f.png[pos]) << 24) | (uint32_t(f.png[pos + 1]) << 16) |
                         (uint32_t(f.png[pos + 2]) << 8) | f.png[pos + 3];
      if (std::memcmp(f.png + pos + 4, "IDAT", 4) == 0) idat.insert(idat.end(), f.png + pos + 8, f.png + pos + 8 + n);
      pos += 12 + n;
    }
    // Skips the 2-byte zlib header. without also drops the 4-byte Adler-32 trailer. Both must give
    // the same output and status 0.
    const Bytes with(idat.begin() + 2, idat.end());
    const Bytes without(idat.begin() + 2, idat.end() - 4);
    // 1 << 22 (4194304) is the expected size passed for every large fixture.
    Decoded fa = Inflate(with, int64_t(1) << 22), fb = Inflate(without, int64_t(1) << 22);
    ASSERT_TRUE(fa.r.ok() && fb.r.ok()) << f.name;
    EXPECT_EQ(fa.out, fb.out) << f.name;
    EXPECT_EQ(fa.r.status, 0) << f.name;
  }
}
