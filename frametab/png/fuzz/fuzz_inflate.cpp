// libFuzzer target over inflate, differential against zlib's raw inflate.
// Input: two bytes of expected size (x 4), then a raw deflate stream.
//
// Where the two may differ, on purpose (kept) or by RFC 1951 (mended):
//  - ours accepts symbols 286/287 (zero-length matches), distance codes
//    30/31, distances beyond 32 KiB within the output, HLIT up to 288 and
//    HDIST up to 32, and a stored block's NLEN mismatch (status -2): zlib
//    refuses those streams;
//  - ours refuses an incomplete literal/length code, which zlib takes when
//    it is a single code of length 1;
//  - our stored-block test counts buffered bytes and may stop with -1
//    before a final stored block of at most 2 bytes at the very end.
// Everything else must agree: same bytes when both succeed, and whenever ours
// fails, zlib must fail too.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frametab/png/png_core.h"

using namespace tavrin::png;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "inflate differential: %s\n", what);
  __builtin_trap();
}

bool ZlibRefusesWhatOursTakes(const char* msg) {
  if (!msg) return false;
  const std::string m(msg);
  return m == "invalid literal/length code" || m == "invalid distance code" || m == "invalid distance too far back" ||
         m == "too many length or distance symbols" || m == "invalid stored block lengths";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int64_t expected = int64_t(data[0] | (data[1] << 8)) * 4;
  const uint8_t* in = data + 2;
  const size_t n = size - 2;
  const size_t limit1 = size_t(expected) + 101;  // indices 0 .. expected + 100

  Inflater inf;
  ByteBuf out;
  const InflateResult r = inf.inflate(in, n, expected, out);

  std::vector<uint8_t> zout(limit1);
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit2(&zs, -15) != Z_OK) return 0;
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = uInt(n);
  zs.next_out = zout.data();
  zs.avail_out = uInt(zout.size());
  const int zr = inflate(&zs, Z_FINISH);
  const size_t zn = zs.total_out;
  const bool zEnd = zr == Z_STREAM_END;
  const std::string zmsg = zs.msg ? zs.msg : "";
  inflateEnd(&zs);

  if (r.ok()) {
    const size_t m = std::min(out.size(), zn);
    if (std::memcmp(out.data(), zout.data(), m) != 0) Fail("different bytes");
    // The same object again (cached fixed tables) gives the same result.
    ByteBuf again;
    const InflateResult r2 = inf.inflate(in, n, expected, again);
    if (!r2.ok() || r2.status != r.status || again.size() != out.size() ||
        std::memcmp(again.data(), out.data(), out.size()) != 0)
      Fail("second call differs");
  }

  if (zEnd) {
    if (!r.ok()) {
      if (r.failure == InflateFailure::TableBuild && r.tableCode == -1 && r.tableLeft == 1) return 0;  // single lit code
      Fail("zlib decoded a stream that ours refused");
    }
    if (r.status == -1 && out.size() <= zn && zn - out.size() <= 2) return 0;  // stored-block test counts buffered bytes
    if (r.status != 0) Fail("zlib decoded a stream that ours ended with a status");
    if (out.size() != zn) Fail("different lengths");
    return 0;
  }
  // zlib refused the stream or ran out of output room.
  if (r.ok() && r.status == 0 && !r.limitCut) {
    if (zr == Z_BUF_ERROR && zs.avail_out == 0) return 0;
    if (!ZlibRefusesWhatOursTakes(zmsg.c_str())) Fail(("ours decoded a stream zlib refused: " + zmsg).c_str());
  }
  return 0;
}
