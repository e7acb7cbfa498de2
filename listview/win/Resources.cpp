#include "listview/win/Resources.h"

namespace tavrin::listview {

HMODULE ResourceModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ResourceModule), &m);
    return m;
}

HBITMAP LoadSkinBitmapHandle(const wchar_t* name) {
    return static_cast<HBITMAP>(LoadImageW(ResourceModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

bool LoadSkinBitmap(const wchar_t* name, pcMemDC& into) {
    HBITMAP bmp = LoadSkinBitmapHandle(name);
    if (!bmp) return false;
    into.CreateFromBitmap(bmp);
    DeleteObject(bmp);
    return into.hdc() != nullptr;
}

}  // namespace tavrin::listview
