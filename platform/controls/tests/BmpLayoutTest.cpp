// The bitmap layout check: files made field by field, the lengths they need,
// and every way of cutting or bending one short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/core/BmpLayout.h"

using namespace tavrin::controls;

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

struct Spec {
    int32_t width, height;
    uint16_t bits;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t infoSize = 40;
    size_t tableEntries = 0;  // colour entries written
    size_t maskBytes = 0;     // bit-field masks written after a short header
    size_t rowBytes = 0;      // padded row, as counted by hand for the case
};

// A file laid out as the format has it: 14-byte file header, info header,
// masks, colour table, rows.
std::vector<uint8_t> Make(const Spec& s) {
    const size_t entry = s.infoSize == 12 ? 3 : 4;
    const size_t off = 14 + s.infoSize + s.maskBytes + s.tableEntries * entry;
    const size_t rows = static_cast<size_t>(s.height < 0 ? -s.height : s.height);
    std::vector<uint8_t> b(off + s.rowBytes * rows, 0x5A);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 6, 0);
    Put32(b, 10, static_cast<uint32_t>(off));
    Put32(b, 14, s.infoSize);
    if (s.infoSize == 12) {
        Put16(b, 18, static_cast<uint32_t>(s.width));
        Put16(b, 20, static_cast<uint32_t>(s.height));
        Put16(b, 22, 1);
        Put16(b, 24, s.bits);
    } else {
        std::fill(b.begin() + 18, b.begin() + 14 + s.infoSize, 0);
        Put32(b, 18, static_cast<uint32_t>(s.width));
        Put32(b, 22, static_cast<uint32_t>(s.height));
        Put16(b, 26, 1);
        Put16(b, 28, s.bits);
        Put32(b, 30, s.compression);
        Put32(b, 46, s.colorsUsed);
    }
    return b;
}

const Spec kGood[] = {
    {3, 2, 24, 0, 0, 40, 0, 0, 12},   // 9 bytes a row, padded to 12
    {5, -4, 32, 0, 0, 40, 0, 0, 20},  // top-down
    {7, 3, 8, 0, 0, 40, 256, 0, 8},   // full palette
    {7, 3, 8, 0, 16, 40, 16, 0, 8},   // short palette
    {33, 2, 1, 0, 0, 40, 2, 0, 8},    // 33 bits: two words
    {9, 1, 4, 0, 0, 40, 16, 0, 8},    // 36 bits: two words
    {3, 3, 16, 3, 0, 40, 0, 12, 8},   // bit fields after a short header
    {3, 3, 32, 3, 0, 124, 0, 0, 12},  // bit fields inside a long header
    {6, 2, 24, 0, 0, 12, 0, 0, 20},   // the oldest header: 18 bytes a row, padded to 20
    {4, 2, 8, 0, 0, 12, 256, 0, 4},   // ... with three-byte colours
};

TEST(BmpLayout, WellFormedFilesGiveTheirPartsAndNeedEveryByte) {
    for (const Spec& s : kGood) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " " << s.bits << " bits, header "
                                        << s.infoSize);
        const std::vector<uint8_t> f = Make(s);
        const auto l = CheckBmp(f.data(), f.size());
        ASSERT_TRUE(l.has_value());
        const size_t entry = s.infoSize == 12 ? 3 : 4;
        EXPECT_EQ(l->infoOffset, 14u);
        EXPECT_EQ(l->infoBytes, s.infoSize + s.maskBytes + s.tableEntries * entry);
        EXPECT_EQ(l->bitsOffset, 14 + l->infoBytes);
        EXPECT_EQ(l->bitsBytes, s.rowBytes * static_cast<size_t>(s.height < 0 ? -s.height : s.height));
        EXPECT_EQ(l->width, s.width);
        EXPECT_EQ(l->height, s.height);
        EXPECT_EQ(l->bitCount, s.bits);
        // One byte short anywhere is refused: in the rows, the table or the header.
        for (size_t cut = 0; cut < f.size(); ++cut) {
            EXPECT_FALSE(CheckBmp(f.data(), cut).has_value()) << "cut to " << cut << " of " << f.size();
        }
        // Bytes after the last row are no harm.
        std::vector<uint8_t> longer = f;
        longer.resize(f.size() + 7, 0);
        EXPECT_TRUE(CheckBmp(longer.data(), longer.size()).has_value());
    }
}

TEST(BmpLayout, BentFieldsAreRefused) {
    const Spec base{4, 4, 24, 0, 0, 40, 0, 0, 12};
    struct Bend {
        const char* what;
        void (*apply)(std::vector<uint8_t>&);
    } bends[] = {
        {"not BM", [](std::vector<uint8_t>& b) { b[1] = 'X'; }},
        {"pixels start past the end", [](std::vector<uint8_t>& b) { Put32(b, 10, 0xFFFFFFF0u); }},
        {"pixels start inside the header", [](std::vector<uint8_t>& b) { Put32(b, 10, 20); }},
        {"height far beyond the file", [](std::vector<uint8_t>& b) { Put32(b, 22, 0x7FFFFFFF); }},
        {"width far beyond the file", [](std::vector<uint8_t>& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"both huge: the row count times the row would wrap",
         [](std::vector<uint8_t>& b) {
             Put32(b, 18, 0x7FFFFFFF);
             Put32(b, 22, 0x80000001u);
         }},
        {"lowest height", [](std::vector<uint8_t>& b) { Put32(b, 22, 0x80000000u); }},
        {"zero width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0); }},
        {"negative width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0xFFFFFFFFu); }},
        {"zero height", [](std::vector<uint8_t>& b) { Put32(b, 22, 0); }},
        {"two planes", [](std::vector<uint8_t>& b) { Put16(b, 26, 2); }},
        {"seven bits a pixel", [](std::vector<uint8_t>& b) { Put16(b, 28, 7); }},
        {"run-length pixels", [](std::vector<uint8_t>& b) { Put32(b, 30, 1); }},
        {"embedded PNG", [](std::vector<uint8_t>& b) { Put32(b, 30, 5); }},
        {"bit fields at 24 bits", [](std::vector<uint8_t>& b) { Put32(b, 30, 3); }},
        {"unknown header size", [](std::vector<uint8_t>& b) { Put32(b, 14, 41); }},
        {"header larger than the file",
         [](std::vector<uint8_t>& b) {
             Put32(b, 14, 124);
             b.resize(60);
         }},
        {"more colours than the bits hold",
         [](std::vector<uint8_t>& b) {
             Put16(b, 28, 1);
             Put32(b, 46, 3);
         }},
        {"a palette that runs into the pixels", [](std::vector<uint8_t>& b) { Put16(b, 28, 8); }},
    };
    const std::vector<uint8_t> good = Make(base);
    ASSERT_TRUE(CheckBmp(good.data(), good.size()).has_value());
    for (const Bend& bend : bends) {
        std::vector<uint8_t> f = good;
        bend.apply(f);
        EXPECT_FALSE(CheckBmp(f.data(), f.size()).has_value()) << bend.what;
    }
    EXPECT_FALSE(CheckBmp(nullptr, 100).has_value());
}

}  // namespace
