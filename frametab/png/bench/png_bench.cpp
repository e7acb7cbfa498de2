// png_bench: our inflate against zlib's, and our full decode against libpng
// producing the same BGR / BGRA device-independent bitmap rows, on large
// photo-like and flat images and on a batch of small icons. Same machine,
// same run; each figure is the best of several runs; ratio = ours / reference
// (below 1.0: ours is faster). Every comparison first checks that both sides
// produce identical bytes.
//
// Usage: png_bench [--quick | --profile photo|flat]
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frametab/png/png_core.h"

using namespace tavrin::png;
using Bytes = std::vector<uint8_t>;

namespace {

// One test picture: pixels holds h rows of w times channel-count bytes with no padding, so Encode
// can recover the row stride as pixels.size() / h.
struct Image {
  std::string name;
  // The generators only produce 2, 3 and 6. Encode maps 3 to a palette image, 6 to RGBA and any
  // other value to RGB.
  int w, h, ct;  // colour type 2, 3 or 6, 8 bits
  Bytes pixels;  // RGB, index or RGBA rows, top first
  // Packed R, G, B triples, filled only for colour type 3; Encode passes size() / 3 entries to
  // libpng.
  Bytes palette;
};

// Integer mixer: two rounds of xor with the high half and multiply, then a last xor, so
// neighbouring inputs give unrelated outputs. Noise and cell colours come from it, so every run
// builds the same images.
uint32_t Hash(uint32_t v) {
  v = (v ^ (v >> 16)) * 0x45d9f3bu;
  v = (v ^ (v >> 16)) * 0x45d9f3bu;
  return v ^ (v >> 16);
}

// Smooth shading plus sensor-like noise: compresses like a photograph.
Image Photo(int w, int h, int ct) {
  // Colour type 6 gives four channels per pixel; any other value gives three.
  Image im{ct == 6 ? "photo RGBA" : "photo RGB", w, h, ct, {}, {}};
  const int ch = ct == 6 ? 4 : 3;
  im.pixels.resize(size_t(w) * h * ch);
  uint8_t* p = im.pixels.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t n = Hash(uint32_t(y) * 7919u + uint32_t(x) * 104729u);
      // A ramp masked to 0..1023 that rises with x and y, plus a slow x*y term; e.g. x=80, y=50
      // gives 30 + 10 + 0 = 40.
      const int base = (x * 3 / 8 + y / 5 + ((x * y) >> 14)) & 0x3FF;
      // Each channel adds 5 bits of noise taken from a different slice of n, then shifts right by
      // 2; e.g. base 40 with noise 31 gives 71 >> 2 = 17.
      p[0] = uint8_t((base + int(n & 31)) >> 2);
      p[1] = uint8_t(((base * 3 / 2) + int((n >> 5) & 31) + 40) >> 2);
      p[2] = uint8_t(((1023 - base) + int((n >> 10) & 31)) >> 2);
      // Alpha drops one step per 32 of x+y and then by up to 3 more from noise; e.g. at x+y = 64
      // it lies between 253 and 250.
      if (ch == 4) p[3] = uint8_t(255 - ((x + y) >> 5) - int((n >> 15) & 3));
      p += ch;
    }
  return im;
}

// Large uniform areas with hard edges: screenshots, skins.
Image Flat(int w, int h, int ct) {
  // Colour type 3 stores one index byte per pixel; otherwise three bytes.
  Image im{ct == 3 ? "flat palette" : "flat RGB", w, h, ct, {}, {}};
  const int ch = ct == 3 ? 1 : 3;
  im.pixels.resize(size_t(w) * h * ch);
  if (ct == 3)
    for (int i = 0; i < 256; ++i) im.palette.insert(im.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  uint8_t* p = im.pixels.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Cells 96 wide and 64 tall share one hashed colour. The first two columns and rows of each
      // cell are a dark border, giving hard edges between uniform areas.
      const uint32_t cell = Hash(uint32_t(x / 96) * 131u + uint32_t(y / 64) * 977u);
      const bool border = (x % 96) < 2 || (y % 64) < 2;
      const uint32_t c = border ? 0x202020u : cell;
      // In palette mode the low byte of the hash becomes the index; otherwise its low three bytes
      // become R, G and B.
      if (ch == 1) {
        *p++ = uint8_t(c);
      } else {
        *p++ = uint8_t(c), *p++ = uint8_t(c >> 8), *p++ = uint8_t(c >> 16);
      }
    }
  return im;
}

// A filled disc centred on a zero background. The seed varies the palette and the noise, so each
// icon in the batch differs.
Image Icon(int w, int h, int ct, uint32_t seed) {
  Image im{"icon", w, h, ct, {}, {}};
  const int ch = ct == 6 ? 4 : ct == 3 ? 1 : 3;
  im.pixels.resize(size_t(w) * h * ch);
  // 16 entries: index 0 is used outside the disc and 1..14 inside it.
  if (ct == 3)
    for (int i = 0; i < 16; ++i)
      im.palette.insert(im.palette.end(), {uint8_t(Hash(seed + i)), uint8_t(Hash(seed + i) >> 8), uint8_t(i * 15)});
  uint8_t* p = im.pixels.data();
  // The disc's squared radius is w*w/5; e.g. w=20 gives r2=80, a radius of about 8.9 pixels.
  const int cx = w / 2, cy = h / 2, r2 = (w * w) / 5;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      const bool in = d < r2;
      if (ct == 3) {
        *p++ = uint8_t(in ? 1 + (d * 14 / (r2 + 1)) : 0);
      } else {
        const uint32_t n = Hash(seed * 31u + uint32_t(y * w + x));
        *p++ = uint8_t(in ? 200 - d * 100 / (r2 + 1) : 0);
        *p++ = uint8_t(in ? 80 + (x * 150) / w : 0);
        *p++ = uint8_t(in ? (y * 200) / h + (n & 3) : 0);
        // Alpha is opaque inside the disc, 128 in a thin ring where d is below r2 + 2w, and 0
        // beyond, so icons carry both partial and full transparency.
        if (ch == 4) *p++ = uint8_t(in ? 255 : (d < r2 + 2 * w ? 128 : 0));
      }
    }
  return im;
}

// libpng write callback: appends each block to the Bytes that Encode registered as the io pointer.
void WriteFn(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Output goes to memory, so there is nothing to flush.
void FlushFn(png_structp) {}

// Writes a non-interlaced 8-bit PNG at compression level 6 into memory. The bench then uses it as
// input for both decoders.
Bytes Encode(const Image& im) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Must be armed before the libpng calls that can fail; any libpng error longjmps here and aborts
  // the process.
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &out, WriteFn, FlushFn);
  const int type = im.ct == 6 ? PNG_COLOR_TYPE_RGBA : im.ct == 3 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, png_uint_32(im.w), png_uint_32(im.h), 8, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (im.ct == 3)
    png_set_PLTE(png, info, reinterpret_cast<const png_color*>(im.palette.data()), int(im.palette.size() / 3));
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  const size_t stride = im.pixels.size() / size_t(im.h);
  for (int y = 0; y < im.h; ++y) png_write_row(png, im.pixels.data() + size_t(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Concatenates the payloads of the IDAT chunks after the 8-byte signature. Each chunk has a 4-byte
// big-endian length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12 + n. The
// result is a zlib stream whose 2-byte header callers drop.
Bytes Idat(const Bytes& png) {
  Bytes idat;
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t n = (uint32_t(png[pos]) << 24) | (uint32_t(png[pos + 1]) << 16) | (uint32_t(png[pos + 2]) << 8) | png[pos + 3];
    if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0) idat.insert(idat.end(), &png[pos + 8], &png[pos + 8 + n]);
    pos += 12 + n;
  }
  return idat;
}

// ---- references -----------------------------------------------------------------

size_t ZlibInflate(const Bytes& raw, Bytes& out) {  // raw deflate, no header, no Adler-32 check
  // Window bits of -15 select raw deflate, with no zlib header and no trailer check, matching the
  // header-stripped input that main builds.
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  inflateInit2(&zs, -15);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = uInt(raw.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  // A single Z_FINISH call decodes into the preallocated buffer. The return value is not used;
  // total_out gives the byte count that main compares with the expected size.
  inflate(&zs, Z_FINISH);
  const size_t n = zs.total_out;
  inflateEnd(&zs);
  return n;
}

// Read cursor over a file held in memory, handed to libpng through the io pointer.
struct MemReader {
  const uint8_t* p;
  size_t n, pos;
};
// A read past the end calls png_error, which longjmps to LibpngDecode's setjmp, so a short file
// makes LibpngDecode return false.
void ReadFn(png_structp png, png_bytep out, png_size_t len) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (r->pos + len > r->n) png_error(png, "eof");
  std::memcpy(out, r->p + r->pos, len);
  r->pos += len;
}

// libpng into the rows of the bitmap our decoder builds: BGR top row first,
// BGRA bottom row first, indices top row first; rows padded to 4 bytes.
// CRC and Adler-32 checks are off, as in our decoder.
struct LibpngOut {
  // new uint8_t[] leaves the bytes uninitialised, so no whole-buffer fill is timed; LibpngDecode
  // clears only the row padding.
  std::unique_ptr<uint8_t[]> pixels;
  size_t size = 0;
};
bool LibpngDecode(const Bytes& file, LibpngOut& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  MemReader r{file.data(), file.size(), 0};
  png_set_read_fn(png, &r, ReadFn);
  // CRC errors in both critical and ancillary chunks are ignored and the chunk data is used.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  // Turned off only where the libpng headers define this option; otherwise the Adler-32 check
  // stays.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  const int ct = png_get_color_type(png, info);
  const int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
  // Swaps colour samples to B, G, R (plus A) order. Palette images are not expanded, so rows hold
  // raw indices.
  if (ct == PNG_COLOR_TYPE_RGB || ct == PNG_COLOR_TYPE_RGBA) png_set_bgr(png);
  // Must follow the transform setup and precede any row read, so libpng applies the BGR swap.
  png_read_update_info(png, info);
  const int bits = ct == PNG_COLOR_TYPE_RGBA ? 32 : ct == PNG_COLOR_TYPE_RGB ? 24 : 8;
  // Row length padded to 4 bytes as described above; e.g. w=10 at 24 bits gives 30 bytes of pixels
  // and a stride of 32.
  const size_t stride = size_t(DibRowBytes(w, bits));
  out.size = stride * size_t(h);
  out.pixels.reset(new uint8_t[out.size]);
  rows.resize(size_t(h));
  for (int y = 0; y < h; ++y) {
    // 32-bit rows are stored bottom row first, so libpng's row y lands in memory row h-1-y.
    const int at = bits == 32 ? h - 1 - y : y;
    rows[size_t(y)] = out.pixels.get() + size_t(at) * stride;
    // libpng writes only the first w*channels bytes of each row, so zeroing the last 4 bytes first
    // leaves any padding at zero. 32-bit rows are exactly 4w bytes and need no padding.
    if (bits != 32) std::memset(rows[size_t(y)] + stride - 4, 0, 4);  // zero the padding, as ours does
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Succeeds only when Open returns Outcome::Drawn. No background source is passed.
bool OursDecode(const Bytes& file, Dib& dib) {
  Decoder d;
  return d.Open(file.data(), file.size(), WalkForm::Memory, nullptr, dib) == Outcome::Drawn;
}

// Keeps the fastest of several runs, which filters out scheduling noise; steady_clock cannot jump
// backwards during a run.
double BestMs(int runs, const std::function<void()>& f) {
  double best = 1e100;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// The ratio is ours / reference, so a value below 1.0 means ours is faster.
void Report(const char* what, const std::string& name, double ours, double ref, const char* refName) {
  std::printf("  %-8s %-26s ours %9.2f ms   %-7s %9.2f ms   ratio %.3f\n", what, name.c_str(), ours, refName, ref,
              ours / ref);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  // Profiler mode: encodes one 4096x4096 RGB image (photo, or flat when asked) and decodes it ten
  // times, with no timing or comparison.
  if (argc > 1 && std::string(argv[1]) == "--profile") {  // our decode only, for a profiler
    const Image im = argc > 2 && std::string(argv[2]) == "flat" ? Flat(4096, 4096, 2) : Photo(4096, 4096, 2);
    const Bytes file = Encode(im);
    for (int i = 0; i < 10; ++i) {
      Dib d;
      OursDecode(file, d);
    }
    return 0;
  }
  // --quick shrinks the large images to 1024x1024 and the runs to 3.
  const int size = quick ? 1024 : 4096;
  const int runs = quick ? 3 : 5;
  std::printf("png_bench: %s, %dx%d large images, best of %d runs; ratio = ours / reference\n", PNG_LIBPNG_VER_STRING,
              size, size, runs);
  std::printf("zlib %s; ours has no CRC / Adler-32 checks (on purpose), so libpng runs with them off\n", zlibVersion());

  // Four images: RGB photo, RGBA photo, flat RGB and flat palette.
  std::vector<Image> large = {Photo(size, size, 2), Photo(size, size, 6), Flat(size, size, 2), Flat(size, size, 3)};
  bool allOk = true;
  double worstInflate = 0, worstDecode = 0;
  for (const Image& im : large) {
    const Bytes file = Encode(im);
    const Bytes idat = Idat(file);
    // Drops the 2-byte zlib header. The Adler-32 trailer stays in the buffer, but zlib's raw mode
    // stops at the end of the last block.
    const Bytes raw(idat.begin() + 2, idat.end());
    // One filter-type byte plus the packed pixels per row; e.g. a 4096x4096 RGB image gives 4096 *
    // (12288 + 1) = 50,335,744 bytes.
    const size_t expected = size_t(im.h) * (im.pixels.size() / size_t(im.h) + 1);
    const std::string name = im.name + " " + std::to_string(file.size() / 1024) + " KiB";

    // inflate
    Bytes zout(expected + 256);
    ByteBuf obuf;
    Inflater inf;
    // 256 spare bytes let zlib write more than expected, so extra output shows up as zn !=
    // expected instead of being cut off at the limit.
    const size_t zn = ZlibInflate(raw, zout);
    const InflateResult r = inf.inflate(raw.data(), raw.size(), int64_t(expected), obuf);
    // All four checks must pass. On a mismatch the image is reported and skipped, with no timing
    // and no decode comparison.
    if (!r.ok() || zn != expected || obuf.size() != zn || std::memcmp(obuf.data(), zout.data(), zn) != 0) {
      std::printf("  MISMATCH inflate %s\n", name.c_str());
      allOk = false;
      continue;
    }
    // Each timed run builds a fresh decoder and buffer, so allocation is counted on both sides.
    const double ti = BestMs(runs, [&] {
      ByteBuf b;
      Inflater i2;
      i2.inflate(raw.data(), raw.size(), int64_t(expected), b);
    });
    const double tz = BestMs(runs, [&] {
      Bytes o(expected + 256);
      ZlibInflate(raw, o);
    });
    Report("inflate", name, ti, tz, "zlib");
    // Worst ratios cover only images that passed their comparison.
    worstInflate = std::max(worstInflate, ti / tz);

    // full decode into the bitmap rows
    Dib dib;
    LibpngOut ref;
    // Short-circuits: libpng decodes only after ours succeeds, and the sizes must agree before the
    // bytes are compared.
    if (!OursDecode(file, dib) || !LibpngDecode(file, ref) || dib.pixels.size() != ref.size ||
        std::memcmp(dib.pixels.data(), ref.pixels.get(), ref.size) != 0) {
      std::printf("  MISMATCH decode %s\n", name.c_str());
      allOk = false;
      continue;
    }
    const double td = BestMs(runs, [&] {
      Dib d2;
      OursDecode(file, d2);
    });
    const double tl = BestMs(runs, [&] {
      LibpngOut o;
      LibpngDecode(file, o);
    });
    Report("decode", name, td, tl, "libpng");
    worstDecode = std::max(worstDecode, td / tl);
  }

  // small icons, 16 to 48 pixels, RGBA, RGB and palette
  std::vector<Bytes> icons;
  // A fixed seed gives the same icon sizes on every run.
  std::mt19937 rng(3);
  size_t iconBytes = 0;
  for (int i = 0; i < 3000; ++i) {
    // Width and height each fall in 16..48.
    const int w = 16 + int(rng() % 33), h = 16 + int(rng() % 33);
    // Cycles through palette, RGBA and RGB icons.
    const int ct = i % 3 == 0 ? 3 : i % 3 == 1 ? 6 : 2;
    icons.push_back(Encode(Icon(w, h, ct, uint32_t(i))));
    iconBytes += icons.back().size();
  }
  bool iconsOk = true;
  for (const Bytes& f : icons) {
    Dib dib;
    LibpngOut ref;
    if (!OursDecode(f, dib) || !LibpngDecode(f, ref) || dib.pixels.size() != ref.size ||
        std::memcmp(dib.pixels.data(), ref.pixels.get(), ref.size) != 0)
      iconsOk = false;
  }
  // The batch is timed only when every icon matched.
  if (!iconsOk) {
    std::printf("  MISMATCH icons\n");
    allOk = false;
  } else {
    std::vector<Bytes> raws;
    std::vector<size_t> exps;
    for (const Bytes& f : icons) {
      const Bytes idat = Idat(f);
      raws.emplace_back(idat.begin() + 2, idat.end());
      // IHDR data starts at byte 16 (8-byte signature, 4-byte length, 4-byte type): width at
      // 16..19, height at 20..23, bit depth at 24, colour type at 25.
      const uint32_t w = (uint32_t(f[16]) << 24) | (uint32_t(f[17]) << 16) | (uint32_t(f[18]) << 8) | f[19];
      const uint32_t h = (uint32_t(f[20]) << 24) | (uint32_t(f[21]) << 16) | (uint32_t(f[22]) << 8) | f[23];
      const int ch = f[25] == 6 ? 4 : f[25] == 2 ? 3 : 1;
      exps.push_back(size_t(h) * (size_t(w) * ch + 1));
    }
    const std::string name = std::to_string(icons.size()) + " icons " + std::to_string(iconBytes / 1024) + " KiB";
    const double ti = BestMs(runs, [&] {
      for (size_t k = 0; k < raws.size(); ++k) {
        ByteBuf b;
        Inflater i2;
        i2.inflate(raws[k].data(), raws[k].size(), int64_t(exps[k]), b);
      }
    });
    const double tz = BestMs(runs, [&] {
      for (size_t k = 0; k < raws.size(); ++k) {
        Bytes o(exps[k] + 256);
        ZlibInflate(raws[k], o);
      }
    });
    Report("inflate", name, ti, tz, "zlib");
    const double td = BestMs(runs, [&] {
      for (const Bytes& f : icons) {
        Dib d2;
        OursDecode(f, d2);
      }
    });
    const double tl = BestMs(runs, [&] {
      for (const Bytes& f : icons) {
        LibpngOut o;
        LibpngDecode(f, o);
      }
    });
    Report("decode", name, td, tl, "libpng");
  }
  std::printf("large images: worst inflate ratio %.3f, worst decode ratio %.3f%s\n", worstInflate, worstDecode,
              allOk ? "" : "  (MISMATCHES: see above)");
  // A mismatch anywhere gives exit code 1, so scripts can fail on it.
  return allOk ? 0 : 1;
}
