/*
 * Reads 24-bit BMP files into a top-down array of 0xRRGGBB pixels, and Skin keeps one loaded image
 * per resource name.
 */
#include "listview/tests/BmpFile.h"

#include <cstdio>
#include <cstring>
#include <map>

bool BmpFile::Load(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> d;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    // The header fields read below lie within the first 54 bytes; only 24 bits per pixel and
    // positive (bottom-up) sizes are accepted.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    auto u32 = [&](size_t o) { uint32_t v; std::memcpy(&v, &d[o], 4); return v; };
    auto i32 = [&](size_t o) { int32_t v; std::memcpy(&v, &d[o], 4); return v; };
    const uint32_t off = u32(10);
    w = i32(18);
    h = i32(22);
    if (d[28] != 24 || w <= 0 || h <= 0) return false;
    // Rows are padded to 4 bytes: width 5 needs 15 bytes, stored as 16.
    const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        // File rows run bottom to top, with bytes in blue, green, red order.
        const unsigned char* r = &d[off + (static_cast<size_t>(h) - 1 - static_cast<size_t>(y)) * row];
        for (int32_t x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                (uint32_t{r[3 * x + 2]} << 16) | (uint32_t{r[3 * x + 1]} << 8) | r[3 * x];
    }
    return true;
}

const BmpFile& Skin(const std::string& name) {
    static std::map<std::string, BmpFile> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    BmpFile b;
    // Load's result isn't checked; the entry is cached either way, so each name is read from disk
    // at most once.
    b.Load(std::string(TAVRIN_LV_RES_DIR) + "/" + name + ".bmp");
    return cache.emplace(name, std::move(b)).first->second;
}
