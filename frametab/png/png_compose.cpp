// Styles, class cHSV, background compositing and rotation.
#include <cmath>
#include <cstring>

#include "frametab/png/png_core.h"

namespace tavrin::png {

// Turns channels 0..255 into Hue in degrees (0 to below 360), with Saturation and Brightness as
// 0..100; e.g. (0, 255, 0) gives h = 2 + 1 - 1 = 2, so hue 120.
void cHSV::ToHsv() {
  const float r = float(Red) / 255.0f, g = float(Green) / 255.0f, b = float(Blue) / 255.0f;
  float mx = r;
  if (g > mx) mx = g;
  if (b > mx) mx = b;
  float mn = r;
  if (g < mn) mn = g;
  if (b < mn) mn = b;
  // Black gives s = 0, which avoids dividing by zero; any grey also lands on s = 0 with hue 0.
  const float s = mx == 0.0f ? 0.0f : (mx - mn) / mx;
  if (s == 0.0f) {
    Hue = 0.0f;
  } else {
    const float d = mx - mn;
    const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    float h;
    if (mx == r)
      h = bc - gc;
    else if (mx == g)
      h = 2.0f + rc - bc;
    else
      h = 4.0f + gc - rc;
    h = h * 60.0f;
    // Negative sector values wrap around; e.g. r=255, g=0, b=128 gives about -30, stored as about
    // 330.
    if (h < 0.0f) h = h + 360.0f;
    Hue = h;
  }
  Saturation = s * 100.0f;
  Brightness = mx * 100.0f;
}

// Splits hue into six 60-degree sectors. fi picks the sector and f is the position within it; p, q
// and t are the falling and rising channel levels.
void cHSV::ToRgb() {
  const float s = Saturation / 100.0f, v = Brightness / 100.0f;
  float r, g, b;
  if (Saturation == 0.0f) {
    r = g = b = v;
  } else {
    float h = Hue / 60.0f;
    // Hue 360 maps to sector 0 instead of an out-of-range sector 6.
    if (h == 6.0f) h = 0.0f;
    const float fi = std::floor(h);
    const float f = h - fi;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (int(fi)) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      case 5: r = v, g = p, b = q; break;
      // Hue outside 0 to below 360 gives black.
      default: r = g = b = 0.0f; break;
    }
  }
  // the last multiplication in double precision, then rounded down
  Red = int16_t(std::floor(double(r) * 255.9999));
  Green = int16_t(std::floor(double(g) * 255.9999));
  Blue = int16_t(std::floor(double(b) * 255.9999));
}

// Returns 0xRRGGBB. Styles 0..2 repeat one channel as grey (e.g. style 1 with g=0x40 gives
// 0x404040), and style 3 keeps the colour. Higher styles go through HSV with the brightness
// replaced: 80 for style 4, and 0 for every style above it, which ToRgb turns into 0 on each
// channel.
uint32_t StyleColor(uint8_t style, uint8_t b, uint8_t g, uint8_t r) {
  switch (style) {
    case 0: return uint32_t(b) * 0x010101u;
    case 1: return uint32_t(g) * 0x010101u;
    case 2: return uint32_t(r) * 0x010101u;
    case 3: return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    default: {
      cHSV hsv;
      hsv.Red = r;
      hsv.Green = g;
      hsv.Blue = b;
      hsv.ToHsv();
      hsv.Brightness = style == 4 ? 80.0f : 0.0f;
      hsv.ToRgb();
      return (uint32_t(uint8_t(hsv.Red)) << 16) | (uint32_t(uint8_t(hsv.Green)) << 8) | uint8_t(hsv.Blue);
    }
  }
}

// Input is tightly packed BGRA rows of 4*w bytes. The background and the output are 24-bit rows
// padded to the DibRowBytes stride.
void CompositeImage(const uint8_t* bgra, int32_t w, int32_t h, uint8_t style, const uint8_t* background,
                    uint8_t* out) {
  const size_t s = size_t(DibRowBytes(w, 24));
  // The sentinel can never equal a 24-bit key, so the first pixel always converts. Runs of equal
  // colours then reuse one HSV round trip.
  uint32_t lastIn = 0xFFFFFFFFu, lastOut = 0;  // styles 4 and above: one conversion per colour run
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = bgra + size_t(y) * 4 * size_t(w);
    const uint8_t* bg = background + size_t(y) * s;
    uint8_t* o = out + size_t(y) * s;
    for (int32_t x = 0; x < w; ++x, src += 4, bg += 3, o += 3) {
      uint32_t rgb;
      if (style == 3) {
        rgb = (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
      } else if (style < 3) {
        rgb = StyleColor(style, src[0], src[1], src[2]);
      } else {
        const uint32_t key = src[0] | (uint32_t(src[1]) << 8) | (uint32_t(src[2]) << 16);
        if (key != lastIn) {
          lastIn = key;
          lastOut = StyleColor(style, src[0], src[1], src[2]);
        }
        rgb = lastOut;
      }
      const unsigned B = rgb & 0xFF, G = (rgb >> 8) & 0xFF, R = (rgb >> 16) & 0xFF;
      const unsigned a = src[3];
      // Opaque and fully transparent pixels skip the blend and copy the style colour or the
      // background as they are.
      if (a == 255) {
        o[0] = uint8_t(B), o[1] = uint8_t(G), o[2] = uint8_t(R);
      } else if (a == 0) {
        o[0] = bg[0], o[1] = bg[1], o[2] = bg[2];
      } else {
        const unsigned na = 255 - a;
        // Adding 255 and shifting right by 8 stands in for division by 255; e.g. B=200, a=128,
        // background 0 gives (25600 + 255) >> 8 = 100.
        o[0] = uint8_t((B * a + bg[0] * na + 255) >> 8);
        o[1] = uint8_t((G * a + bg[1] * na + 255) >> 8);
        o[2] = uint8_t((R * a + bg[2] * na + 255) >> 8);
      }
    }
    // Clears each output row's padding bytes.
    for (size_t k = size_t(w) * 3; k < s; ++k) out[size_t(y) * s + k] = 0;
  }
}

// Only 90, 180 and 270 rotate. Any other angle returns true with the image unchanged. If
// allocation fails it returns false and leaves the image as it was.
bool RotateImage(ByteBuf& bgra, int32_t& width, int32_t& height, int16_t direct) {
  if (direct != 90 && direct != 180 && direct != 270) return true;
  const size_t w = size_t(width), h = size_t(height);
  ByteBuf out;
  if (!out.allocate(w * h * 4)) return false;
  const uint32_t* src = reinterpret_cast<const uint32_t*>(bgra.data());
  uint32_t* dst = reinterpret_cast<uint32_t*>(out.data());
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      uint32_t px;
      // Copies each pixel as 4 bytes through memcpy, so the byte buffer is never read as a
      // uint32_t directly.
      std::memcpy(&px, src + y * w + x, 4);
      size_t to;
      // At 90, source (x, y) goes to row x, column h-1-y of an h-wide image; e.g. w=3, h=2 sends
      // (0, 0) to index 1.
      if (direct == 90)
        to = x * h + h - 1 - y;
      else if (direct == 270)
        to = (w - 1 - x) * h + y;
      else
        to = (h - 1 - y) * w + (w - 1 - x);
      std::memcpy(dst + to, &px, 4);
    }
  }
  out.setSize(w * h * 4);
  bgra = std::move(out);
  // Quarter turns swap the dimensions; a half turn keeps them.
  if (direct != 180) std::swap(width, height);
  return true;
}

// Maps sample v at a given bit depth onto 0..255 with a whole-number step; e.g. depth 2: step 85,
// v=3 gives 255; depth 3: step round(36.43) = 36, v=7 gives 252. Depth 16 uses 256 levels. Depths
// outside 1..16 and out-of-range v return -1.
int32_t GreyRampLevel(int32_t depth, int64_t v) {
  int64_t n;
  if (depth == 16)
    n = 256;
  else if (depth >= 1 && depth <= 15)
    n = int64_t(1) << depth;
  else
    return -1;
  if (v < 0 || v > n - 1) return -1;
  const double step = std::nearbyint(255.0 / double(n - 1));  // a whole number, halves to even
  return int32_t(v * int64_t(step));
}

// Returns the pixel at picture row y as 0xRRGGBB. Bottom-up bitmaps read memory row height-1-y.
uint32_t Dib::PixelAt(int32_t x, int32_t y) const {
  const uint8_t* row = MemoryRow(topDown ? y : height - 1 - y);
  // colour-table entries are blue | green << 8 | red << 16, that is 0xRRGGBB
  switch (bits) {
    // 1-bit rows are most significant bit first; e.g. x=10 reads byte 1 shifted right by 5.
    case 1: return colors[(row[x >> 3] >> (7 - (x & 7))) & 1] & 0xFFFFFFu;
    // 4-bit rows keep the left pixel in the high nibble.
    case 4: return colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15] & 0xFFFFFFu;
    case 8: return colors[row[x]] & 0xFFFFFFu;
    case 24: return (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
    // The alpha byte of 32-bit pixels is dropped.
    case 32: return (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 1]) << 8) | row[4 * x];
    default: return 0;
  }
}

}  // namespace tavrin::png
