/*
 * Loads this module's bitmap resources as DIB sections, either as an owned handle or drawn into a
 * memory surface.
 */
#include "listview/win/Resources.h"

#include "common/win/Win32.h"

namespace tavrin::listview {

gdi::Bitmap LoadSkinBitmapHandle(const wchar_t* name) {
    return gdi::Bitmap(
        static_cast<HBITMAP>(LoadImageW(win::ThisModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

bool LoadSkinBitmap(const wchar_t* name, pcMemDC& into) {
    const gdi::Bitmap bmp = LoadSkinBitmapHandle(name);
    if (!bmp) return false;
    into.CreateFromBitmap(bmp.get());
    // Also false when the surface got no DC.
    return into.hdc() != nullptr;
}

}  // namespace tavrin::listview
