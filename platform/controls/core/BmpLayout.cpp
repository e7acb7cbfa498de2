/*
 * Checks a bitmap file's headers and works out where its info block and pixel rows lie, using only
 * byte reads bounded by the file length. It returns a BmpLayout only when every part fits; any bad
 * field or short file gives nothing.
 */
#include "platform/controls/core/BmpLayout.h"

namespace tavrin::controls {

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

constexpr size_t kFileHeader = 14;
constexpr uint32_t kRgb = 0, kBitFields = 3;

}  // namespace

std::optional<BmpLayout> CheckBmp(const uint8_t* data, size_t size) {
    // Twenty-six bytes cover the file header and the 12-byte core header. That is enough to read
    // the pixel offset at 10 and the info size at 14.
    if (!data || size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const uint64_t bitsOffset = Le32(data + 10);
    const uint32_t infoSize = Le32(data + 14);
    const uint8_t* info = data + kFileHeader;
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return std::nullopt;
    // Once the whole info header is known to lie inside the file, every field read below it stays
    // in bounds.
    if (kFileHeader + infoSize > size) return std::nullopt;

    int64_t width, height;
    uint32_t planes, bitCount, compression = kRgb, colorsUsed = 0;
    if (core) {
        // Core headers hold unsigned 16-bit sizes, so their height is never negative.
        width = Le16(info + 4);
        height = Le16(info + 6);
        planes = Le16(info + 8);
        bitCount = Le16(info + 10);
    } else {
        width = static_cast<int32_t>(Le32(info + 4));
        height = static_cast<int32_t>(Le32(info + 8));
        planes = Le16(info + 12);
        bitCount = Le16(info + 14);
        compression = Le32(info + 16);
        colorsUsed = Le32(info + 32);
    }
    // INT32_MIN is refused because negating it for the row count below would overflow.
    if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    // Run-length and embedded JPEG/PNG pixels have no length to check: the skins use neither.
    if (compression != kRgb && !(compression == kBitFields && (bitCount == 16 || bitCount == 32))) return std::nullopt;

    uint64_t colors = colorsUsed;
    if (bitCount <= 8) {
        // A zero colour count means the full table, for example 256 entries at 8 bits. A larger
        // count than that is refused.
        const uint64_t most = uint64_t{1} << bitCount;
        if (colors == 0) colors = most;
        if (colors > most) return std::nullopt;
    }
    // A short header carries its three masks after it.
    const uint64_t masks = compression == kBitFields && infoSize == 40 ? 12 : 0;
    // Core headers use three bytes per colour and the others four. A table is also counted for 16
    // to 32 bits when colorsUsed asks for one.
    const uint64_t infoBytes = infoSize + masks + colors * (core ? 3 : 4);
    if (kFileHeader + infoBytes > bitsOffset) return std::nullopt;

    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    // Rows are padded to four bytes. For example, 3 pixels at 24 bits gives (72+31)/32*4 = 12.
    // Since width is at least 1, the stride is at least 4, so the division below is never by zero.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    if (bitsOffset > size || rows > (size - bitsOffset) / stride) return std::nullopt;  // divided: no overflow
    const uint64_t bitsBytes = stride * rows;

    BmpLayout l;
    l.infoOffset = kFileHeader;
    l.infoBytes = static_cast<size_t>(infoBytes);
    l.bitsOffset = static_cast<size_t>(bitsOffset);
    l.bitsBytes = static_cast<size_t>(bitsBytes);
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);
    l.bitCount = static_cast<int>(bitCount);
    return l;
}

}  // namespace tavrin::controls
