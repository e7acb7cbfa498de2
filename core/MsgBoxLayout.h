#pragma once
// The message box's arithmetic: argument clamps, twips, and the pieces the
// dialog background is built from. No window code here.
#include <cstdint>
#include <vector>

namespace tavrin::core {

struct MsgBoxArgs {
    int16_t width = 300, height = 130;  // pixels
    int16_t style = 0;
    int16_t icon = 0;
    float share = 0.4f;
};

MsgBoxArgs ClampMsgBoxArgs(MsgBoxArgs a);

// Pixels to twips within 16 bits: a size that would not fit is held at 32767.
int16_t PixelsToTwips16(int pixels, int twipsPerPixel);

// One copy from the skin bitmap onto the window.
struct SkinBlit {
    int dx, dy, w, h, sx, sy;
};

// The copies PaintDialogSkin makes for a bitmap of pw x ph on a window of
// W x H with a title bar T high. Pieces that would read outside the bitmap
// are left out, and a bitmap too narrow for the fill (pw <= 4) gives no fill
// or band pieces instead of a division by zero.
std::vector<SkinBlit> DialogSkinBlits(int pw, int ph, int W, int H, int T);

}  // namespace tavrin::core
