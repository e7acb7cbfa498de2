/*
 * Pulls a Flash movie's kind, frame size, frame count and background colour out of its first
 * bytes. A bit reader walks the packed frame rectangle, whose field width comes from its first
 * five bits. The whole byte after the rectangle starts the frame rate and count. Tags are then
 * walked, keeping a colour tag's values, until the first frame or end tag stops the walk.
 */
#include "platform/controls/core/SwfHeader.h"

namespace tavrin::controls {

namespace {

class Bits {
public:
    Bits(const uint8_t* d, size_t n, size_t at) : d_(d), n_(n), byte_(at) {}
    // Reads count bits, most significant first, crossing byte boundaries as needed; it returns
    // false when the bytes run out.
    bool Read(int count, uint32_t& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (byte_ >= n_) return false;
            int bit = (d_[byte_] >> (7 - bit_)) & 1;
            out = (out << 1) | static_cast<uint32_t>(bit);
            if (++bit_ == 8) {
                bit_ = 0;
                ++byte_;
            }
        }
        return true;
    }
    // The next whole byte; the rest of a partly used byte is skipped.
    size_t NextByte() const { return bit_ ? byte_ + 1 : byte_; }

private:
    const uint8_t* d_;
    size_t n_;
    size_t byte_;
    int bit_ = 0;
};

int32_t Signed(uint32_t v, int bits) {
    if (bits == 0) return 0;
    // Sign-extends a value that is bits wide: with 5 bits, 30 (11110) becomes -2.
    if (bits < 32 && (v >> (bits - 1)) & 1) return static_cast<int32_t>(v | ~((1u << bits) - 1));
    return static_cast<int32_t>(v);
}

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

std::optional<SwfInfo> ReadSwfHeader(const uint8_t* d, size_t n) {
    if (!d || n < 8) return std::nullopt;
    SwfInfo info;
    if ((d[0] == 'C' || d[0] == 'Z') && d[1] == 'W' && d[2] == 'S') {
        info.compressed = true;
        info.version = d[3];
        return info;
    }
    if (d[0] != 'F' || d[1] != 'W' || d[2] != 'S') return std::nullopt;
    info.version = d[3];
    // The file states its own length; never read past what is really there.
    size_t end = Le32(d + 4);
    if (end > n) end = n;
    Bits bits(d, end, 8);
    uint32_t nbits = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (!bits.Read(5, nbits) || !bits.Read(nbits, xmin) || !bits.Read(nbits, xmax) || !bits.Read(nbits, ymin) ||
        !bits.Read(nbits, ymax))
        return std::nullopt;
    const int nb = static_cast<int>(nbits);
    long long w = static_cast<long long>(Signed(xmax, nb)) - Signed(xmin, nb);
    long long h = static_cast<long long>(Signed(ymax, nb)) - Signed(ymin, nb);
    // For example, a width of 11000 gives 550; an empty or inverted rectangle gives 0.
    info.widthPx = w > 0 ? static_cast<int>(w / 20) : 0;
    info.heightPx = h > 0 ? static_cast<int>(h / 20) : 0;
    size_t at = bits.NextByte();
    if (at + 4 > end) return info;
    // Two bytes of frame rate come first, then the 16-bit frame count.
    info.frameCount = static_cast<int>(Le16(d + at + 2));
    at += 4;
    // Tags up to the first shown frame: the background colour is set there.
    for (int guard = 0; guard < 4096 && at + 2 <= end; ++guard) {
        uint32_t head = Le16(d + at);
        at += 2;
        // The top ten bits are the tag code and the low six its length; a length of 0x3F means a
        // 32-bit length follows.
        uint32_t code = head >> 6, len = head & 0x3F;
        if (len == 0x3F) {
            if (at + 4 > end) break;
            len = Le32(d + at);
            at += 4;
        }
        // The check is written as a subtraction so that a huge stated length cannot make the sum
        // wrap past end.
        if (len > end - at) break;
        if (code == 9 && len >= 3) {
            info.hasBackground = true;
            info.r = d[at];
            info.g = d[at + 1];
            info.b = d[at + 2];
        }
        if (code == 0 || code == 1) break;  // End, ShowFrame
        at += len;
    }
    return info;
}

}  // namespace tavrin::controls
