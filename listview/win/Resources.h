#pragma once
// The library's bitmap resources.
#include <windows.h>

#include "common/gdi/GdiHandles.h"
#include "common/memdc/MemDC.h"

namespace tavrin::listview {

// Loads a bitmap resource of this library into a surface; false when it is missing.
bool LoadSkinBitmap(const wchar_t* name, pcMemDC& into);
// The bitmap itself; none when it is missing.
gdi::Bitmap LoadSkinBitmapHandle(const wchar_t* name);

}  // namespace tavrin::listview
