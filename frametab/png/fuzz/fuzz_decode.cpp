// libFuzzer target over the whole decoder: chunk walk (both forms), inflate,
// unfiltering, Adam7, conversion, rotation and compositing.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frametab/png/png_core.h"

using namespace tavrin::png;

namespace {

class PatternBackground final : public BackgroundSource {
 public:
  void Read(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr) override {
    const size_t s = size_t(DibRowBytes(w, 24));
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) {
        uint8_t* p = bgr + size_t(r) * s + 3 * size_t(c);
        p[0] = uint8_t(x + c), p[1] = uint8_t(y + r), p[2] = uint8_t(c ^ r);
      }
  }
};

uint32_t Touch(const Dib& dib) {
  // Every byte of the bitmap must be readable and every pixel addressable.
  uint32_t sum = 0;
  const size_t n = dib.stride * size_t(dib.height);
  if (dib.pixels.size() < n) __builtin_trap();
  for (size_t i = 0; i < n; ++i) sum += dib.pixels.data()[i];
  for (int32_t y = 0; y < dib.height; y += 1 + dib.height / 4)
    for (int32_t x = 0; x < dib.width; x += 1 + dib.width / 4) sum += dib.PixelAt(x, y);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int16_t kDirect[5] = {0, 90, 180, 270, 45};
  uint8_t knobs = 0;
  for (size_t i = 0; i < size && i < 64; ++i) knobs = uint8_t(knobs * 31 + data[i]);
  if (size) knobs ^= data[size - 1];
  Decoder d;
  d.draw.useTrans = knobs & 1;
  d.draw.useAlpha = knobs & 2;
  d.draw.direct = kDirect[(knobs >> 2) % 5];
  d.draw.style = uint8_t(knobs >> 5) + 1;  // styles 1..8 (4 and up use cHSV)
  d.draw.backgroundX = knobs;
  d.draw.backgroundY = -int32_t(knobs);
  PatternBackground bg;
  Dib dib;
  volatile uint32_t sink = 0;
  const WalkForm first = (knobs & 0x10) ? WalkForm::File : WalkForm::Memory;
  if (d.Open(data, size, first, &bg, dib) == Outcome::Drawn) sink = sink + Touch(dib);
  else if (dib.bits != 0) __builtin_trap();  // a failed call builds nothing
  // A second call on the same object works on the state the first left.
  const WalkForm second = first == WalkForm::File ? WalkForm::Memory : WalkForm::File;
  if (d.Open(data, size, second, nullptr, dib) == Outcome::Drawn) sink = sink + Touch(dib);
  else if (dib.bits != 0) __builtin_trap();
  return 0;
}
