// Portable core of the tab-strip library's PNG decoder.
// No <windows.h>: the Win32 facade (LoadPNG.h) supplies the device contexts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::png {

// ---------------------------------------------------------------------------
// Byte buffer without zero initialisation: `size()` bytes are valid; the
// allocation may be larger (slack for word-wide copies).
class ByteBuf {
 public:
  bool allocate(size_t capacity);  // false when the memory cannot be had
  void reset();
  uint8_t* data() { return p_.get(); }
  const uint8_t* data() const { return p_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return cap_; }
  void setSize(size_t n) { size_ = n; }

 private:
  std::unique_ptr<uint8_t[]> p_;
  size_t size_ = 0;
  size_t cap_ = 0;
};

// ---------------------------------------------------------------------------
// Inflate.

enum class InflateFailure : uint8_t {
  None,
  TableBuild,        // early return kept on purpose: a Huffman table could not be built
  PastInput,         // bits read past the end of the input
  InvalidCode,       // a bit pattern that matches no code
  LiteralPastLimit,  // a literal written past the output limit
  DistanceTooFar,    // a distance reaching before the first output byte
  NoMemory,
};

struct InflateResult {
  int32_t status = 0;  // 0, -1 (stopped) or -2 (stored NLEN mismatch)
  InflateFailure failure = InflateFailure::None;
  int32_t tableCode = 0;  // the nonzero table result on TableBuild (-1, -5, -6 or a distance build's)
  int32_t tableLeft = 0;  // BuildTable's result for the table that failed (< 0 over-subscribed, > 0 incomplete)
  bool limitCut = false;  // output cut at expected + 100 inside a match
  bool ok() const { return failure == InflateFailure::None; }
};

class Inflater {
 public:
  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Decodes the raw deflate stream in[0..len) (no zlib header). The output
  // never holds more than expected + 101 bytes (the output limit).
  // On success `out` holds the produced bytes; on a failure its contents are
  // unspecified.
  InflateResult inflate(const uint8_t* in, size_t len, int64_t expected, ByteBuf& out);

  // Upper bound of what any stream of `len` bytes can inflate to (258 bytes
  // per two bits, plus a margin).
  static uint64_t maxOutput(size_t len) { return uint64_t(len) * 1032u + 1032u; }

  struct Tables;

 private:
  std::unique_ptr<Tables> dyn_;
};

// ---------------------------------------------------------------------------
// Scan-line unfiltering and de-interlacing.

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c);
// Undoes one row's filter in place; `prev` is the unfiltered previous row or
// nullptr for zeros; `bpp` is the filter distance. Unknown types leave the row.
void UnfilterRow(unsigned filterType, uint8_t* row, const uint8_t* prev, size_t n, unsigned bpp);

int64_t BitsPerPixel(int32_t colorType, int32_t depth);  // 0 for an unknown colour type
int64_t DibRowBytes(int64_t width, int64_t bits);        // ((bits * width + 31) \ 32) * 4

struct Adam7Pass {
  int32_t width, height;  // pixels and rows of the pass (0 when empty)
  int64_t rowBytes;       // stored bytes of one row, without its filter byte
};
void Adam7Passes(int32_t width, int32_t height, int64_t bitsPerPixel, Adam7Pass out[7]);
int64_t Adam7DataSize(int32_t width, int32_t height, int64_t bitsPerPixel);  // exact, filter bytes included

// ---------------------------------------------------------------------------
// Colours, styles and compositing.

struct cHSV {  // class cHSV, single precision on purpose (the colours depend on it)
  int16_t Red = 0, Green = 0, Blue = 0;
  float Hue = 0, Saturation = 0, Brightness = 0;
  void ToHsv();
  void ToRgb();
};

// Red, green, blue drawn for a source pixel by `Style` (0xRRGGBB).
uint32_t StyleColor(uint8_t style, uint8_t b, uint8_t g, uint8_t r);

// Device-independent bitmap in the layout the tab strip draws.
struct Dib {
  int32_t width = 0, height = 0;
  int32_t bits = 0;  // 1, 4, 8, 24 or 32
  bool topDown = true;
  size_t stride = 0;  // DibRowBytes(width, bits)
  int32_t colorCount = 0;  // 2, 16 or 256 entries for bits <= 8
  std::array<uint32_t, 256> colors{};  // RGBQUAD values: blue | green << 8 | red << 16
  ByteBuf pixels;  // stride * height bytes

  // Displayed colour (0xRRGGBB) of column x, row y counted from the top; alpha
  // of a 32-bit bitmap is ignored as the copy to the target does.
  uint32_t PixelAt(int32_t x, int32_t y) const;
  const uint8_t* MemoryRow(int32_t y) const { return pixels.data() + size_t(y) * stride; }
};

// Source of the background pixels of the blend (the Win32 facade reads a DC).
class BackgroundSource {
 public:
  virtual ~BackgroundSource() = default;
  // Fill `bgr` (w x h pixels, 24 bits, rows of DibRowBytes(w, 24), bottom row
  // first, zeroed on entry) with the w x h area at (x, y).
  virtual void Read(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr) = 0;
};

// Blends BGRA pixels (bottom row first, 4*w per row) over `background`
// (24-bit, DibRowBytes(w,24) per row, bottom row first) into `out` (same
// layout as the background), recolouring by `style`.
void CompositeImage(const uint8_t* bgra, int32_t w, int32_t h, uint8_t style, const uint8_t* background,
                    uint8_t* out);

// Turns a BGRA image held bottom row first by `direct` degrees (0, 90, 180,
// 270; other values are treated as 0). Returns false on an allocation failure.
bool RotateImage(ByteBuf& bgra, int32_t& width, int32_t& height, int16_t direct);

// Grey level `v` of the ramp of depth `depth` (as MakeGreyRamp builds it), or -1.
int32_t GreyRampLevel(int32_t depth, int64_t v);

// ---------------------------------------------------------------------------
// PNG reader.

struct DrawSettings {
  uint8_t style = 0;
  int16_t direct = 0;
  bool useTrans = false;
  bool useAlpha = false;
  int32_t backgroundX = 0, backgroundY = 0;
};

// State the chunk walk fills; it deliberately persists between calls.
struct PngState {
  int32_t width = 0, height = 0, bitDepth = 0, colorType = 0, compression = 0, filter = 0, interlacing = 0;
  int32_t errorNumber = 0;
  std::vector<uint8_t> idat;  // IdatData; IdatLength is idat.size()
  std::vector<uint8_t> palette, transData, bkgdBytes;
  bool haveTransparence = false;
  bool hasBkgd = false;
  bool haveAlpha = false;
  int32_t bkgdColor = 0;
  int32_t gammaRaw = 0;
  std::string modiTime;
  // Each tEXt chunk's bytes, and per zTXt chunk its keyword and its inflated
  // text, as raw ANSI bytes; the facade converts each piece and appends NUL.
  std::vector<std::string> textPieces;
  std::vector<std::string> zTextPieces;
};

enum class Outcome {
  Drawn,   // a bitmap was built
  Error,   // ErrorNumber 1, 3 or 4 was set: nothing decoded
  Failed,  // the call failed (corrupt or truncated data): nothing built
};

enum class WalkForm { File, Memory };

class Decoder {
 public:
  PngState state;
  DrawSettings draw;

  // Walks `bytes` (a whole file or the memory form's buffer) and, after IEND,
  // decodes and builds `dib`. `background` may be null (black).
  Outcome Open(const uint8_t* bytes, size_t n, WalkForm form, BackgroundSource* background, Dib& dib);

  // The decode pipeline after IEND on the current state.
  bool DecodeImage(BackgroundSource* background, Dib& dib);

 private:
  bool ReadZText(const uint8_t* d, size_t n);
  void ReadBkgdColor();
  Inflater inflater_;
  ByteBuf raw_;
};

}  // namespace tavrin::png
