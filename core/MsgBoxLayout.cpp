/*
 * Pure arithmetic behind the message box: clamping its arguments, converting pixels to 16-bit
 * twips, and listing the bitmap copies that build the dialog background.
 */
#include "core/MsgBoxLayout.h"

#include <algorithm>

namespace tavrin::core {

// Sizes at or below the minimum become 300 x 130. share is held within 0.2..1 and style within
// 0..1. icon loses only negative values.
MsgBoxArgs ClampMsgBoxArgs(MsgBoxArgs a) {
    if (a.icon < 0) a.icon = 0;
    if (a.share < 0.2f) a.share = 0.2f;
    if (a.share > 1.0f) a.share = 1.0f;
    if (a.style < 0) a.style = 0;
    if (a.style > 1) a.style = 1;
    if (a.width <= 300) a.width = 300;
    if (a.height <= 130) a.height = 130;
    return a;
}

int16_t PixelsToTwips16(int pixels, int tpp) {
    // The product is computed in 64 bits, so it cannot overflow before clamping: 3000 pixels at 15
    // gives 45000, which is held at 32767.
    long long v = static_cast<long long>(pixels) * tpp;
    return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767));
}

std::vector<SkinBlit> DialogSkinBlits(int pw, int ph, int W, int H, int T) {
    std::vector<SkinBlit> out;
    if (pw <= 0 || ph <= 0 || W <= 0 || H <= 0) return out;
    auto add = [&](int dx, int dy, int w, int h, int sx, int sy) {
        if (w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx + w > pw || sy + h > ph) return;
        out.push_back({dx, dy, w, h, sx, sy});
    };
    // Fill tiles are pw-4 wide, cut from column 2 in rows of 40 starting at source row 38. One
    // extra tile per row covers the remainder. A 10-pixel band goes under the title, from row 29.
    if (pw > 4) {
        int tile = pw - 4;
        for (int r = 0; r <= H / 40; ++r)
            for (int c = 0; c <= W / tile; ++c) add(c * tile, 40 * r, tile, 40, 2, 38);
        for (int i = 0; i <= W / pw + 1; ++i) {
            add(2 + i * tile, T, tile, 10, 2, 29);
            // A bitmap shorter than 110 rows loses this bottom band, since row 80 plus 30 rows
            // reads past it.
            add(2 + i * tile, H - 31, tile, 30, 2, 80);
        }
    }
    for (int j = 0; j <= H / ph + 1; ++j) {
        // Each left and right edge piece copies the bitmap's first or last column, one full bitmap
        // height at a time.
        add(0, j * ph, 1, ph, 0, 0);
        add(W - 1, j * ph, 1, ph, pw - 1, 0);
    }
    for (int k = 0; k <= W / pw + 1; ++k) add(k * pw, H - 1, pw, 1, 0, ph - 1);
    return out;
}

}  // namespace tavrin::core
