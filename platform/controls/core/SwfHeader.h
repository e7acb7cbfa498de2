#pragma once
// What the movie placeholder reads of a Flash movie: its kind, frame size
// and background colour. Only the header and the first tags are looked at;
// a compressed movie gives its kind and nothing else.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrin::controls {

struct SwfInfo {
    bool compressed = false;  // "CWS" or "ZWS": the body is not read
    int version = 0;
    int widthPx = 0, heightPx = 0;   // frame size (twentieths of a pixel in the file)
    int frameCount = 0;
    bool hasBackground = false;
    uint8_t r = 0, g = 0, b = 0;     // SetBackgroundColor
};

// Nothing for data that is not a movie or is cut short before its frame size.
std::optional<SwfInfo> ReadSwfHeader(const uint8_t* data, size_t size);

}  // namespace tavrin::controls
