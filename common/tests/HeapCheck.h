#pragma once
// The heap checks a test can run on itself: every heap of the process validated by the
// system. Under Wine with WINEDEBUG=warn+heap freed blocks are filled and checked, so a
// write into memory already freed shows here (and Wine reports "free block overwritten").
#include <windows.h>

#include <vector>

namespace tavrin::test {

inline bool HeapsIntact() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
    const DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (n > heaps.size()) return false;
    for (DWORD i = 0; i < n; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

}  // namespace tavrin::test
