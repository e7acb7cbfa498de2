#pragma once
// The library's bitmap resources.
#include <windows.h>

#include "common/memdc/MemDC.h"

namespace tavrin::listview {

// Loads a bitmap resource of this library into a surface; false when it is missing.
bool LoadSkinBitmap(const wchar_t* name, pcMemDC& into);
// The bitmap itself, owned by the caller (DeleteObject).
HBITMAP LoadSkinBitmapHandle(const wchar_t* name);

}  // namespace tavrin::listview
