#pragma once
// The images the strip painter keeps of the skin's icons: for each icon record, one bitmap
// per look (six looks: a state blended over a tab body of one state). They are owned here
// and deleted when released, replaced or dropped with the painter; the skin tables
// (core/Skin.h) describe the icons and hold no handles.
#include <windows.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/gdi/GdiHandles.h"
#include "frametab/core/Skin.h"

namespace tavrin::frametab {

class KeptIcons {
public:
    // The kept image of one look of one icon; null when none is kept.
    HBITMAP Get(int16_t icon, int slot) const {
        return Valid(icon, slot) && static_cast<size_t>(icon) < icons_.size()
                   ? icons_[static_cast<size_t>(icon)][static_cast<size_t>(slot)].get()
                   : nullptr;
    }
    // Keeps bmp for one look of one icon, in place of what was kept there; a look that
    // does not exist takes nothing (the bitmap is deleted with `bmp`).
    void Keep(int16_t icon, int slot, gdi::Bitmap bmp) {
        if (!Valid(icon, slot)) return;
        if (static_cast<size_t>(icon) >= icons_.size()) icons_.resize(static_cast<size_t>(icon) + 1);
        icons_[static_cast<size_t>(icon)][static_cast<size_t>(slot)] = std::move(bmp);
    }
    // Every look of one icon, or of all of them.
    void Release(int16_t icon) {
        if (icon >= 0 && static_cast<size_t>(icon) < icons_.size())
            for (auto& b : icons_[static_cast<size_t>(icon)]) b.reset();
    }
    void ReleaseAll() { icons_.clear(); }

private:
    static bool Valid(int16_t icon, int slot) { return icon >= 0 && slot >= 0 && slot < kIconBitmapSlots; }
    std::vector<std::array<gdi::Bitmap, kIconBitmapSlots>> icons_;
};

}  // namespace tavrin::frametab
