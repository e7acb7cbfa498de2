// Inflate: stored, fixed-Huffman and dynamic-Huffman blocks into one output
// buffer sized from the caller's expected size.
//
// Fast decoding: a 64-bit bit buffer refilled eight bytes at a time, one table
// lookup per symbol (11-bit literal/length and 8-bit distance root tables with
// sub-tables for longer codes, extra bits folded into the entry) and match
// copies of 8 or 16 bytes at a time. Near the ends of the input or of the
// output a careful loop takes over, with the exact limits below.
//
// Kept on purpose (the tab strip's skins were made with it): status -1 / -2
// for stored blocks and block type 3, the output limit expected + 100 (a match
// is cut there, a literal past it fails), symbols 286/287 as zero-length matches, distance codes 30/31,
// distances back to the first output byte, the early return when a table
// cannot be built (reported as InflateFailure::TableBuild).
// Mended: incomplete distance codes that RFC 1951 allows (one code of length
// 1, or none) are accepted; bits read past the input, invalid codes and
// distances before the output start fail the call instead of reading outside a
// buffer.
#include <algorithm>
#include <cstring>

#include "frametab/png/png_core.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVRIN_PNG_SSE2 1
#endif

namespace tavrin::png {

bool ByteBuf::allocate(size_t capacity) {
  p_.reset();
  size_ = cap_ = 0;
  if (capacity == 0) capacity = 1;
  p_.reset(new (std::nothrow) uint8_t[capacity]);
  if (!p_) return false;
  cap_ = capacity;
  return true;
}

void ByteBuf::reset() {
  p_.reset();
  size_ = cap_ = 0;
}

namespace {

constexpr uint32_t F_LIT = 0x8000;  // literal byte in bits 16..23
constexpr uint32_t F_EXC = 0x4000;  // exceptional: sub-table, end of block or invalid
constexpr uint32_t F_SUB = 0x2000;  // sub-table pointer: start in bits 16..31, index bits in 8..11
constexpr uint32_t F_EOB = 0x1000;  // end of block
constexpr uint32_t F_INVALID = F_EXC;

constexpr unsigned kLitRoot = 11;
constexpr unsigned kDistRoot = 8;
constexpr unsigned kCodeLenRoot = 7;
constexpr size_t kLitTableMax = (1u << kLitRoot) + 288 * 16;
constexpr size_t kDistTableMax = (1u << kDistRoot) + 32 * 128;
constexpr size_t kSlack = 64;     // bytes past the logical end for word-wide copies
constexpr size_t kFastOut = 300;  // room the fast loop keeps before the end of the output
constexpr size_t kFastIn = 32;    // input the fast loop keeps before the end of the input

// Why the fast loop needs no bounds test inside one turn.
// Bits: a turn starts with one refill, which ORs eight bytes in and keeps the
// bit count at 56 or more; then it takes either up to three literals of at most
// 15 bits each, or one length and one distance: a 15-bit code with 5 extra
// bits and a 15-bit code with 13 extra bits.
constexpr unsigned kRefillLeastBits = 56;
constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLengthAndDistanceBits = (kMaxCodeBits + 5) + (kMaxCodeBits + 13);
static_assert(kLengthAndDistanceBits == 48 && kLengthAndDistanceBits <= kRefillLeastBits);
static_assert(3 * kMaxCodeBits <= kRefillLeastBits);
// The refill ORs the count in: that sets it to 56..63 only for a multiple of 8 whose
// OR with any byte remainder stays below 64.
static_assert(kRefillLeastBits % 8 == 0 && (kRefillLeastBits | 7) == 63);
// Output: a turn starts at least kFastOut bytes before the logical end and
// writes at most one match of 258 bytes, whose word-wide copy may store up to
// 16 bytes past the match (one 16-byte store begun on its last byte).
constexpr size_t kMaxMatch = 258;
constexpr size_t kCopyOvershoot = 16;
static_assert(kMaxMatch + kCopyOvershoot <= kFastOut);
// Input: the refill reads eight bytes at a point at least kFastIn before the end.
static_assert(sizeof(uint64_t) <= kFastIn);

const uint16_t kLenBase[32] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,  27, 31,
                               35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,   0,  0};
const uint8_t kLenExtra[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                               3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0};
const uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
const uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3,  3,  4,  4,  5,  5,  6,  6,
                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
const uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class Kind { Lit, Dist, CodeLen };

inline uint64_t Mask(unsigned n) { return (uint64_t(1) << n) - 1; }

inline unsigned Reverse(unsigned code, unsigned n) {
  unsigned r = 0;
  for (unsigned i = 0; i < n; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

inline uint32_t MakeEntry(Kind kind, unsigned sym, unsigned bits) {
  const uint32_t head = (bits << 8);
  switch (kind) {
    case Kind::CodeLen:
      return (sym << 16) | head | bits;
    case Kind::Lit:
      if (sym < 256) return F_LIT | (sym << 16) | head | bits;
      if (sym == 256) return F_EXC | F_EOB | head | bits;
      return (uint32_t(kLenBase[sym - 257]) << 16) | head | (bits + kLenExtra[sym - 257]);
    case Kind::Dist:
      return (kDistBase[sym] << 16) | head | (bits + kDistExtra[sym]);
  }
  return F_INVALID;
}

// BuildCodeTable, into a lookup table with sub-tables. Returns 0, or a
// nonzero result (negative: over-subscribed; positive: incomplete).
// Incomplete distance codes with no code longer than 1 bit are accepted
// (RFC 1951, 3.2.7); their unused entries are invalid.
int BuildTable(const uint8_t* lens, unsigned n, uint32_t* table, unsigned root, Kind kind, unsigned& maxLenOut) {
  unsigned count[16] = {0};
  for (unsigned s = 0; s < n; ++s) count[lens[s]]++;
  unsigned maxLen = 0;
  for (unsigned b = 15; b >= 1; --b)
    if (count[b]) {
      maxLen = b;
      break;
    }
  int left = 1;
  for (unsigned b = 1; b <= maxLen; ++b) {
    left = 2 * left - int(count[b]);
    if (left < 0) return left;
  }
  if (left != 0 && !(kind == Kind::Dist && maxLen <= 1)) return left;
  maxLenOut = maxLen;

  unsigned next[16];
  unsigned code = 0;
  count[0] = 0;
  for (unsigned b = 1; b <= 15; ++b) {
    code = (code + count[b - 1]) << 1;
    next[b] = code;
  }
  const unsigned rootSize = 1u << root;
  if (left != 0)
    for (unsigned i = 0; i < rootSize; ++i) table[i] = F_INVALID;

  uint16_t codes[320];
  for (unsigned s = 0; s < n; ++s)
    if (lens[s]) codes[s] = uint16_t(next[lens[s]]++);

  for (unsigned s = 0; s < n; ++s) {
    const unsigned L = lens[s];
    if (L == 0 || L > root) continue;
    const uint32_t e = MakeEntry(kind, s, L);
    for (unsigned i = Reverse(codes[s], L); i < rootSize; i += 1u << L) table[i] = e;
  }
  if (maxLen > root) {
    uint8_t subBits[1u << kLitRoot];
    std::memset(subBits, 0, rootSize);
    for (unsigned s = 0; s < n; ++s) {
      const unsigned L = lens[s];
      if (L <= root) continue;
      const unsigned pre = Reverse(codes[s], L) & (rootSize - 1);
      subBits[pre] = uint8_t(std::max<unsigned>(subBits[pre], L - root));
    }
    unsigned nextFree = rootSize;
    for (unsigned pre = 0; pre < rootSize; ++pre) {
      if (!subBits[pre]) continue;
      table[pre] = F_EXC | F_SUB | (nextFree << 16) | (unsigned(subBits[pre]) << 8) | root;
      nextFree += 1u << subBits[pre];
    }
    for (unsigned s = 0; s < n; ++s) {
      const unsigned L = lens[s];
      if (L <= root) continue;
      const unsigned rev = Reverse(codes[s], L);
      const unsigned pre = rev & (rootSize - 1);
      const unsigned start = table[pre] >> 16;
      const unsigned k = L - root;
      const uint32_t e = MakeEntry(kind, s, k);
      for (unsigned i = rev >> root; i < (1u << subBits[pre]); i += 1u << k) table[start + i] = e;
    }
  }
  return 0;
}

}  // namespace

struct Inflater::Tables {
  uint32_t lit[kLitTableMax];
  uint32_t dist[kDistTableMax];
  unsigned litMax = 0, distMax = 0;  // longest code lengths (LitMaxLen, DistMaxLen)
};

namespace {

const Inflater::Tables& FixedTables() {
  static const Inflater::Tables* t = [] {
    auto* f = new Inflater::Tables();
    uint8_t lens[288];
    for (int i = 0; i < 144; ++i) lens[i] = 8;
    for (int i = 144; i < 256; ++i) lens[i] = 9;
    for (int i = 256; i < 280; ++i) lens[i] = 7;
    for (int i = 280; i < 288; ++i) lens[i] = 8;
    BuildTable(lens, 288, f->lit, kLitRoot, Kind::Lit, f->litMax);
    uint8_t d[32];
    std::memset(d, 5, sizeof d);
    BuildTable(d, 32, f->dist, kDistRoot, Kind::Dist, f->distMax);
    return f;
  }();
  return *t;
}

// Bit reader. `reach` is the high-water mark, in bits, of the bit-at-a-time
// NeedBits/GetBits loads; it decides the stored-block length test (InPos
// before the LEN/NLEN bytes are read), which counts bytes already in the bit
// buffer, as the tab strip's skins were made with.
struct Bits {
  const uint8_t* start;
  const uint8_t* in;
  const uint8_t* end;
  uint64_t buf = 0;
  unsigned left = 0;
  uint64_t reach = 0;

  uint64_t Consumed() const { return 8 * uint64_t(in - start) - left; }
  void RefillSlow() {
    while (left <= 55 && in < end) {
      buf |= uint64_t(*in++) << left;
      left += 8;
    }
  }
  void Drop(unsigned n) {
    buf >>= n;
    left -= n;
  }
  void Reach(uint64_t r) {
    if (r > reach) reach = r;
  }
  bool Get(unsigned n, uint32_t& v) {
    Reach(Consumed() + n);
    RefillSlow();
    if (left < n) return false;
    v = uint32_t(buf & Mask(n));
    Drop(n);
    return true;
  }
};

inline void CopyMatch(uint8_t* out, size_t dist, unsigned len) {
  const uint8_t* src = out - dist;
  uint8_t* const end = out + len;
#ifdef TAVRIN_PNG_SSE2
  static_assert(sizeof(__m128i) == kCopyOvershoot);
  if (dist >= kCopyOvershoot) {
    do {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
      out += kCopyOvershoot;
      src += kCopyOvershoot;
    } while (out < end);
    return;
  }
#endif
  if (dist >= 8) {
    do {
      uint64_t v;
      std::memcpy(&v, src, 8);
      std::memcpy(out, &v, 8);
      out += 8;
      src += 8;
    } while (out < end);
  } else if (dist == 1) {
    const uint64_t v = 0x0101010101010101ull * *src;
    do {
      std::memcpy(out, &v, 8);
      out += 8;
    } while (out < end);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = src[i];
    const size_t k = dist * ((8 + dist - 1) / dist);  // a multiple of dist, at least 8
    for (size_t j = 8; j < len; j += 8) {
      uint64_t v;
      std::memcpy(&v, out + j - k, 8);
      std::memcpy(out + j, &v, 8);
    }
  }
}

enum class BlockEnd { Eob, Cut, Fail };

struct OutState {
  uint8_t* base;
  size_t pos;
  uint64_t limit;  // output limit: indices 0 .. limit
  size_t cap;      // logical capacity; the allocation has kSlack more
};

BlockEnd HuffmanBlock(Bits& bs, const Inflater::Tables& t, OutState& o, InflateResult& r) {
  const uint32_t* const lit = t.lit;
  const uint32_t* const dist = t.dist;
  constexpr uint64_t kLitMask = (1u << kLitRoot) - 1;
  constexpr uint64_t kDistMask = (1u << kDistRoot) - 1;
  uint8_t* const ob = o.base;

  // ---- fast loop: no bounds test needed while both ends are far away --------
  const size_t inLen = size_t(bs.end - bs.start);
  const size_t logicalEnd = size_t(std::min<uint64_t>(o.limit + 1, o.cap));
  if (inLen >= kFastIn && logicalEnd >= kFastOut) {
    const uint8_t* const inFastEnd = bs.end - kFastIn;
    uint8_t* const outFastEnd = ob + (logicalEnd - kFastOut);
    const uint8_t* in = bs.in;
    uint64_t buf = bs.buf;
    unsigned left = bs.left;
    uint8_t* out = ob + o.pos;
    const uint8_t* dIn = nullptr;  // where the last distance decode began (for `reach`)
    unsigned dLeft = 0;
    BlockEnd result = BlockEnd::Cut;  // Cut here means: leave for the careful loop
    while (in <= inFastEnd && out <= outFastEnd) {
      uint64_t v;
      std::memcpy(&v, in, 8);
      buf |= v << left;
      in += (63 - left) >> 3;
      left |= kRefillLeastBits;  // 56..63 bits: the byte count just read fills the rest

      uint32_t e = lit[buf & kLitMask];
      if (e & F_LIT) {
        unsigned nb = e & 0xFF;
        buf >>= nb;
        left -= nb;
        *out++ = uint8_t(e >> 16);
        e = lit[buf & kLitMask];
        if (e & F_LIT) {
          nb = e & 0xFF;
          buf >>= nb;
          left -= nb;
          *out++ = uint8_t(e >> 16);
          e = lit[buf & kLitMask];
          if (e & F_LIT) {
            nb = e & 0xFF;
            buf >>= nb;
            left -= nb;
            *out++ = uint8_t(e >> 16);
          }
        }
        continue;
      }
      if (e & F_EXC) {
        if (e & F_SUB) {
          const unsigned rb = e & 0xFF;
          const uint32_t e2 = lit[(e >> 16) + ((buf >> rb) & Mask((e >> 8) & 0xF))];
          if (e2 & F_LIT) {
            const unsigned nb = rb + (e2 & 0xFF);
            buf >>= nb;
            left -= nb;
            *out++ = uint8_t(e2 >> 16);
            continue;
          }
          if (e2 & F_EOB) {
            bs.Reach(8 * uint64_t(in - bs.start) - left + t.litMax);
            const unsigned nb = rb + (e2 & 0xFF);
            buf >>= nb;
            left -= nb;
            result = BlockEnd::Eob;
            break;
          }
          buf >>= rb;
          left -= rb;
          e = e2;  // a length entry of the sub-table
        } else if (e & F_EOB) {
          bs.Reach(8 * uint64_t(in - bs.start) - left + t.litMax);
          const unsigned nb = e & 0xFF;
          buf >>= nb;
          left -= nb;
          result = BlockEnd::Eob;
          break;
        } else {
          r.failure = InflateFailure::InvalidCode;
          return BlockEnd::Fail;
        }
      }
      const unsigned nb = e & 0xFF, cb = (e >> 8) & 0xF;
      const uint32_t length = (e >> 16) + uint32_t((buf & Mask(nb)) >> cb);
      buf >>= nb;
      left -= nb;
      dIn = in;
      dLeft = left;
      uint32_t d = dist[buf & kDistMask];
      if (d & F_EXC) {
        if (!(d & F_SUB)) {
          r.failure = InflateFailure::InvalidCode;
          return BlockEnd::Fail;
        }
        const unsigned rb = d & 0xFF;
        buf >>= rb;
        left -= rb;
        d = dist[(d >> 16) + (buf & Mask((d >> 8) & 0xF))];
      }
      const unsigned dnb = d & 0xFF, dcb = (d >> 8) & 0xF;
      const size_t distance = (d >> 16) + size_t((buf & Mask(dnb)) >> dcb);
      buf >>= dnb;
      left -= dnb;
      if (length == 0) continue;
      if (distance > size_t(out - ob)) {
        r.failure = InflateFailure::DistanceTooFar;
        return BlockEnd::Fail;
      }
      CopyMatch(out, distance, length);
      out += length;
    }
    if (dIn) bs.Reach(8 * uint64_t(dIn - bs.start) - dLeft + t.distMax);
    bs.in = in;
    bs.buf = buf;
    bs.left = left;
    o.pos = size_t(out - ob);
    if (result == BlockEnd::Eob) return BlockEnd::Eob;
  }

  // ---- careful loop: exact output and input limits ---------------------------
  bs.Reach(bs.Consumed());
  for (;;) {
    bs.Reach(bs.Consumed() + t.litMax);
    bs.RefillSlow();
    uint32_t e = lit[bs.buf & kLitMask];
    unsigned pre = 0;
    if ((e & (F_EXC | F_SUB)) == (F_EXC | F_SUB)) {
      pre = e & 0xFF;
      e = lit[(e >> 16) + ((bs.buf >> pre) & Mask((e >> 8) & 0xF))];
    }
    const unsigned nb = e & 0xFF;
    if (pre + nb > bs.left) {
      r.failure = InflateFailure::PastInput;
      return BlockEnd::Fail;
    }
    if (e & F_LIT) {
      if (o.pos > o.limit) {
        r.failure = InflateFailure::LiteralPastLimit;
        return BlockEnd::Fail;
      }
      if (o.pos >= o.cap) {
        r.failure = InflateFailure::NoMemory;
        return BlockEnd::Fail;
      }
      ob[o.pos++] = uint8_t(e >> 16);
      bs.Drop(pre + nb);
      continue;
    }
    if (e & F_EXC) {
      if (e & F_EOB) {
        bs.Drop(pre + nb);
        return BlockEnd::Eob;
      }
      r.failure = InflateFailure::InvalidCode;
      return BlockEnd::Fail;
    }
    const unsigned cb = (e >> 8) & 0xF;
    const uint32_t length = (e >> 16) + uint32_t((bs.buf >> (pre + cb)) & Mask(nb - cb));
    bs.Drop(pre + nb);
    bs.Reach(bs.Consumed());

    bs.Reach(bs.Consumed() + t.distMax);
    bs.RefillSlow();
    uint32_t d = dist[bs.buf & kDistMask];
    unsigned dpre = 0;
    if ((d & (F_EXC | F_SUB)) == (F_EXC | F_SUB)) {
      dpre = d & 0xFF;
      d = dist[(d >> 16) + ((bs.buf >> dpre) & Mask((d >> 8) & 0xF))];
    }
    if (d & F_EXC) {
      r.failure = InflateFailure::InvalidCode;
      return BlockEnd::Fail;
    }
    const unsigned dnb = d & 0xFF, dcb = (d >> 8) & 0xF;
    if (dpre + dnb > bs.left) {
      r.failure = InflateFailure::PastInput;
      return BlockEnd::Fail;
    }
    const size_t distance = (d >> 16) + size_t((bs.buf >> (dpre + dcb)) & Mask(dnb - dcb));
    bs.Drop(dpre + dnb);
    bs.Reach(bs.Consumed());

    if (length == 0) continue;
    if (o.pos > o.limit) {  // only after a literal at index `limit`
      o.pos = size_t(o.limit);
      return BlockEnd::Cut;
    }
    if (distance > o.pos) {
      r.failure = InflateFailure::DistanceTooFar;
      return BlockEnd::Fail;
    }
    size_t n = length;
    bool cut = false;
    if (o.pos + length > o.limit + 1) {
      n = size_t(o.limit - o.pos);  // the byte written at index `limit` is dropped
      cut = true;
    }
    if (o.pos + n > o.cap) {
      r.failure = InflateFailure::NoMemory;
      return BlockEnd::Fail;
    }
    uint8_t* dst = ob + o.pos;
    const uint8_t* src = dst - distance;
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    o.pos += n;
    if (cut) return BlockEnd::Cut;
  }
}

// ReadDynamicTables. Returns 0, a table result (nonzero), or
// kPastInput when the header runs past the input.
constexpr int kPastInput = 0x7fffffff;

int ReadDynamicTables(Bits& bs, Inflater::Tables& t, int32_t& left) {
  uint32_t hlit, hdist, hclen;
  if (!bs.Get(5, hlit) || !bs.Get(5, hdist) || !bs.Get(4, hclen)) return kPastInput;
  hlit += 257;
  hdist += 1;
  hclen += 4;
  uint8_t cl[19] = {0};
  for (uint32_t k = 0; k < hclen; ++k) {
    uint32_t v;
    if (!bs.Get(3, v)) return kPastInput;
    cl[kCodeLenOrder[k]] = uint8_t(v);
  }
  uint32_t clTable[1u << kCodeLenRoot];
  unsigned clMax = 0;
  if ((left = BuildTable(cl, 19, clTable, kCodeLenRoot, Kind::CodeLen, clMax)) != 0) return -1;

  uint8_t lens[288 + 32 + 1] = {0};
  const uint32_t total = hlit + hdist;
  uint32_t i = 0;
  while (i < total) {
    bs.Reach(bs.Consumed() + clMax);
    bs.RefillSlow();
    const uint32_t e = clTable[bs.buf & ((1u << kCodeLenRoot) - 1)];
    const unsigned L = e & 0xFF;
    if (L > bs.left) return kPastInput;
    bs.Drop(L);
    const unsigned c = e >> 16;
    if (c < 16) {
      lens[i++] = uint8_t(c);
      continue;
    }
    uint32_t count;
    uint8_t val = 0;
    if (c == 16) {
      if (i == 0) return -5;
      if (!bs.Get(2, count)) return kPastInput;
      count += 3;
      val = lens[i - 1];
    } else if (c == 17) {
      if (!bs.Get(3, count)) return kPastInput;
      count += 3;
    } else {
      if (!bs.Get(7, count)) return kPastInput;
      count += 11;
    }
    if (i + count > total) return -6;
    std::memset(lens + i, val, count);
    i += count;
  }
  if ((left = BuildTable(lens, hlit, t.lit, kLitRoot, Kind::Lit, t.litMax)) != 0) return -1;
  t.distMax = 0;
  return left = BuildTable(lens + hlit, hdist, t.dist, kDistRoot, Kind::Dist, t.distMax);
}

}  // namespace

Inflater::Inflater() = default;
Inflater::~Inflater() = default;

InflateResult Inflater::inflate(const uint8_t* in, size_t len, int64_t expected, ByteBuf& out) {
  InflateResult r;
  if (expected < 0) expected = 0;
  const uint64_t limit = uint64_t(expected) + 100;
  const uint64_t cap = std::min<uint64_t>(limit + 1, maxOutput(len));
  if (cap + kSlack > SIZE_MAX / 2 || !out.allocate(size_t(cap) + kSlack)) {
    r.failure = InflateFailure::NoMemory;
    return r;
  }
  OutState o{out.data(), 0, limit, size_t(cap)};
  Bits bs{in, in, in + len};
  for (;;) {
    uint32_t bfinal, btype;
    if (!bs.Get(1, bfinal) || !bs.Get(2, btype)) {
      r.failure = InflateFailure::PastInput;
      return r;
    }
    if (btype == 0) {
      const uint64_t bufferedIn = std::min<uint64_t>(len, (bs.reach + 7) / 8);
      if (int64_t(bufferedIn) + 4 > int64_t(len) - 1) {
        r.status = -1;
        break;
      }
      size_t p = size_t((bs.Consumed() + 7) / 8);
      const uint32_t LEN = in[p] | (uint32_t(in[p + 1]) << 8);
      const uint32_t NLEN = in[p + 2] | (uint32_t(in[p + 3]) << 8);
      p += 4;
      if (LEN != (~NLEN & 0xFFFF)) r.status = -2;
      if (p + LEN > len || o.pos + LEN > limit + 1) {
        r.status = -1;
        break;
      }
      if (o.pos + LEN > o.cap) {
        r.failure = InflateFailure::NoMemory;
        return r;
      }
      std::memcpy(o.base + o.pos, in + p, LEN);
      o.pos += LEN;
      p += LEN;
      bs.in = in + p;
      bs.buf = 0;
      bs.left = 0;
      bs.reach = 8 * uint64_t(p);
    } else if (btype == 3) {
      r.status = -1;
      break;
    } else {
      const Tables* t;
      if (btype == 1) {
        t = &FixedTables();
      } else {
        if (!dyn_) {
          dyn_.reset(new (std::nothrow) Tables());
          if (!dyn_) {
            r.failure = InflateFailure::NoMemory;
            return r;
          }
        }
        int32_t left = 0;
        const int code = ReadDynamicTables(bs, *dyn_, left);
        if (code == kPastInput) {
          r.failure = InflateFailure::PastInput;
          return r;
        }
        if (code != 0) {
          r.failure = InflateFailure::TableBuild;
          r.tableCode = code;
          r.tableLeft = left;
          return r;
        }
        t = dyn_.get();
      }
      const BlockEnd be = HuffmanBlock(bs, *t, o, r);
      if (be == BlockEnd::Fail) return r;
      if (be == BlockEnd::Cut) {
        r.limitCut = true;
        break;
      }
    }
    if (bfinal) break;
  }
  out.setSize(o.pos);
  return r;
}

}  // namespace tavrin::png
