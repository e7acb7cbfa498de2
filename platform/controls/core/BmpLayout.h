#pragma once
// Where the parts of a bitmap file lie, checked against the file's length
// before any of it is handed to the system: the system's own reader trusts the
// header and reads pixels past the end of a cut file.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrin::controls {

struct BmpLayout {
    size_t infoOffset = 0;      // the info header, followed by its masks and colour table
    size_t infoBytes = 0;       // header, masks and colour table together
    size_t bitsOffset = 0;      // the pixel rows
    size_t bitsBytes = 0;       // every row, padded to four bytes
    int width = 0, height = 0;  // height < 0: rows top-down
    int bitCount = 0;
};

// Nothing unless the file is a plain (uncompressed or bit-field) bitmap whose
// header, colour table and every pixel row lie inside `size` bytes.
std::optional<BmpLayout> CheckBmp(const uint8_t* data, size_t size);

}  // namespace tavrin::controls
