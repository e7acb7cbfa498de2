#pragma once
// Pictures OLE reads (BMP, JPG, GIF, ICO, WMF) loaded from bytes in memory or from a file,
// through a stream on a global memory block. Every handle is owned for its whole life: no
// return path leaves the block, the file or the stream behind.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstddef>
#include <string>

#include "common/com/ComPtr.h"

namespace tavrin::com {

// Null when the bytes are empty, 1 GB or more, or no picture OLE reads.
ComPtr<IPicture> LoadPicture(const void* bytes, size_t size);
// Null when the file cannot be read whole, is empty or 1 GB or larger, or is no picture.
ComPtr<IPicture> LoadPictureFile(const std::wstring& path);

}  // namespace tavrin::com
