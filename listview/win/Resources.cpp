#include "win/Resources.h"

namespace tavrin::listview {

HMODULE ResourceModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ResourceModule), &m);
    return m;
}

gdi::Bitmap LoadSkinBitmapHandle(const wchar_t* name) {
    return gdi::Bitmap(
        static_cast<HBITMAP>(LoadImageW(ResourceModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

bool LoadSkinBitmap(const wchar_t* name, pcMemDC& into) {
    const gdi::Bitmap bmp = LoadSkinBitmapHandle(name);
    if (!bmp) return false;
    into.CreateFromBitmap(bmp.get());
    return into.hdc() != nullptr;
}

}  // namespace tavrin::listview
