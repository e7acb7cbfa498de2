#pragma once
// Reads the generated 24-bit BMP files directly, for expected pixel values that do
// not go through the code under test.
#include <cstdint>
#include <string>
#include <vector>

struct BmpFile {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, top row first
    bool Load(const std::string& path);
    uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

// The bitmap NAME.bmp of the generated resources.
const BmpFile& Skin(const std::string& name);
