#include "listview/win/Resources.h"

#include "common/win/Win32.h"

namespace tavrin::listview {

HBITMAP LoadSkinBitmapHandle(const wchar_t* name) {
    return static_cast<HBITMAP>(LoadImageW(win::ThisModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

bool LoadSkinBitmap(const wchar_t* name, pcMemDC& into) {
    HBITMAP bmp = LoadSkinBitmapHandle(name);
    if (!bmp) return false;
    into.CreateFromBitmap(bmp);
    DeleteObject(bmp);
    return into.hdc() != nullptr;
}

}  // namespace tavrin::listview
