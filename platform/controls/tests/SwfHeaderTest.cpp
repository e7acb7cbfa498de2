// The movie header reader: frame size, background colour, and data that is
// not a movie or is cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/core/SwfHeader.h"

using namespace tavrin::controls;

namespace {

// An uncompressed movie built the way the format lays it out: a bit-packed
// frame rectangle, frame rate and count, then tags.
std::vector<uint8_t> Movie(int wTwips, int hTwips, std::vector<uint8_t> tags) {
    std::vector<int> fields = {0, wTwips, 0, hTwips};
    int nbits = 1;
    for (int v : fields)
        while ((1 << (nbits - 1)) <= v) ++nbits;
    std::vector<int> bits;
    for (int i = 4; i >= 0; --i) bits.push_back((nbits >> i) & 1);
    for (int v : fields)
        for (int i = nbits - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
    while (bits.size() % 8) bits.push_back(0);
    std::vector<uint8_t> body;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>((b << 1) | bits[i + k]);
        body.push_back(b);
    }
    body.insert(body.end(), {0, 12, 1, 0});  // 12 frames per second, one frame
    body.insert(body.end(), tags.begin(), tags.end());
    uint32_t len = static_cast<uint32_t>(8 + body.size());
    std::vector<uint8_t> out = {'F', 'W', 'S', 6, static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                                static_cast<uint8_t>(len >> 16), static_cast<uint8_t>(len >> 24)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Tag(int code, std::vector<uint8_t> body, bool longForm = false) {
    std::vector<uint8_t> t;
    if (!longForm && body.size() < 63) {
        uint16_t head = static_cast<uint16_t>((code << 6) | body.size());
        t = {static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8)};
    } else {
        uint16_t head = static_cast<uint16_t>((code << 6) | 0x3F);
        uint32_t n = static_cast<uint32_t>(body.size());
        t = {static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8), static_cast<uint8_t>(n),
             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
    }
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SwfHeader, SizeAndBackgroundOfWellFormedMovies) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int w, h;
        bool background;
        uint8_t r, g, b;
    } cases[] = {
        {"white 300x120", Movie(6000, 2400, Join({Tag(9, {0xFF, 0xFF, 0xFF}), Tag(1, {}), Tag(0, {})})), 300, 120, true, 255, 255, 255},
        {"blue 400x300", Movie(8000, 6000, Join({Tag(9, {0x1F, 0x3F, 0x6F}), Tag(1, {})})), 400, 300, true, 0x1F, 0x3F, 0x6F},
        // A long-form tag before the colour is stepped over by its stated length.
        {"long tag first", Movie(2000, 2000, Join({Tag(77, std::vector<uint8_t>(70, 0xAB), true), Tag(9, {1, 2, 3}), Tag(1, {})})),
         100, 100, true, 1, 2, 3},
        // A colour after the first shown frame is not the background.
        {"colour after frame", Movie(2000, 2000, Join({Tag(1, {}), Tag(9, {9, 9, 9})})), 100, 100, false, 0, 0, 0},
        {"no tags", Movie(2000, 1000, {}), 100, 50, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto info = ReadSwfHeader(c.data.data(), c.data.size());
        ASSERT_TRUE(info.has_value());
        EXPECT_FALSE(info->compressed);
        EXPECT_EQ(info->version, 6);
        EXPECT_EQ(info->widthPx, c.w);
        EXPECT_EQ(info->heightPx, c.h);
        EXPECT_EQ(info->hasBackground, c.background);
        if (c.background) {
            EXPECT_EQ(info->r, c.r);
            EXPECT_EQ(info->g, c.g);
            EXPECT_EQ(info->b, c.b);
        }
    }
}

TEST(SwfHeader, DamagedOrForeignDataNeverReadsPastItsEnd) {
    std::vector<uint8_t> good = Movie(6000, 2400, Join({Tag(9, {0xFF, 0, 0}), Tag(1, {})}));
    // Every cut of a good movie either fails or gives what it could read.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);  // its own buffer: overreads show under sanitizers
        auto info = ReadSwfHeader(cut.data(), cut.size());
        // 8 header bytes, then 5 + 4 x 14 bits of frame rectangle in 8 bytes.
        EXPECT_EQ(info.has_value(), n >= 16) << n;
        if (info) {
            EXPECT_EQ(info->widthPx, 300) << n;
        }
        if (info && info->hasBackground) {
            EXPECT_EQ(info->r, 0xFF) << n;
        }
    }
    const std::vector<uint8_t> foreign[] = {
        {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0},
        {'F', 'W', 'S'},
        {},
    };
    for (const auto& f : foreign) EXPECT_FALSE(ReadSwfHeader(f.data(), f.size()).has_value());
    EXPECT_FALSE(ReadSwfHeader(nullptr, 100).has_value());
    // A tag whose stated length runs past the end stops the walk without a colour.
    std::vector<uint8_t> lying = Movie(2000, 2000, Join({Tag(9, {1, 2, 3})}));
    lying[lying.size() - 5] = static_cast<uint8_t>((9 << 6) | 40);  // the tag's low header byte
    auto info = ReadSwfHeader(lying.data(), lying.size());
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->hasBackground);
    // Compressed movies are recognised but not opened.
    const uint8_t cws[] = {'C', 'W', 'S', 10, 0, 1, 0, 0, 0x78, 0x9C};
    auto c = ReadSwfHeader(cws, sizeof cws);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->compressed);
    EXPECT_EQ(c->version, 10);
    EXPECT_EQ(c->widthPx, 0);
}

}  // namespace
