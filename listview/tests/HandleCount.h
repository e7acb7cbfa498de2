#pragma once
// Live GDI and USER objects of this process. GetGuiResources answers them on Windows;
// where it answers 0 (Wine), GDI objects are counted in the process's shared GDI handle
// table (24-byte entries whose type byte is set) and USER objects as this thread's windows.
#include <windows.h>

#include <cstdint>

namespace handles {

inline size_t GdiTableEntries() {
    // 16384 entries under Wine; Windows' table is larger but Windows has GetGuiResources.
    return 16384;
}

inline DWORD Gdi() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
    // GCC takes the fixed gs offset for an array access and warns; the read is sound.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    const auto* peb = reinterpret_cast<const uint8_t*>(__readgsqword(0x60));
#pragma GCC diagnostic pop
    const auto* table = *reinterpret_cast<const uint8_t* const*>(peb + 0xF8);  // GdiSharedHandleTable
    if (!table) return 0;
    DWORD n = 0;
    for (size_t i = 0; i < GdiTableEntries(); ++i) {
        const uint8_t* e = table + i * 24;
        if (e[14] != 0) ++n;  // the entry's object type
    }
    return n;
}

inline BOOL CALLBACK CountChild(HWND, LPARAM n) {
    ++*reinterpret_cast<DWORD*>(n);
    return TRUE;
}

inline BOOL CALLBACK CountTop(HWND h, LPARAM n) {
    ++*reinterpret_cast<DWORD*>(n);
    EnumChildWindows(h, CountChild, n);
    return TRUE;
}

inline DWORD User() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return n;
    DWORD n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountTop, reinterpret_cast<LPARAM>(&n));
    return n;
}

}  // namespace handles
