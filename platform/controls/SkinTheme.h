#pragma once
// Skin folders, skin.ini files and the colours of our theme.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/controls/Drawing.h"
#include "platform/controls/core/SkinIni.h"

namespace tavrin::controls {

// A picture handed to a control (what a window loads with LoadPicture).
using Picture = std::shared_ptr<Image>;
Picture LoadPicture(const std::wstring& file);  // null when missing or unreadable

// Reads a skin.ini; a missing or unreadable file gives an empty description.
SkinIni LoadSkinIni(const std::wstring& file);

// <root>\<folder>\<file>, the root defaulting to the program folder.
std::wstring SkinPath(const std::wstring& folder, const std::wstring& file, const std::wstring& root = {});

namespace theme {
constexpr COLORREF Back = RGB(0xF4, 0xF7, 0xFB);
constexpr COLORREF Panel = RGB(0xE8, 0xEE, 0xF6);
constexpr COLORREF Border = RGB(0xA9, 0xBC, 0xD6);
constexpr COLORREF BorderDark = RGB(0x2B, 0x5C, 0x99);
constexpr COLORREF Text = RGB(0x22, 0x2B, 0x38);
constexpr COLORREF TextMuted = RGB(0x7A, 0x86, 0x96);
constexpr COLORREF Accent = RGB(0x2F, 0x6D, 0xB5);
constexpr COLORREF AccentDark = RGB(0x24, 0x58, 0x92);
constexpr COLORREF AccentLight = RGB(0x5B, 0x93, 0xD3);
constexpr COLORREF Hot = RGB(0xE3, 0xEE, 0xFB);
constexpr COLORREF Select = RGB(0xCF, 0xE2, 0xF8);
constexpr COLORREF RowAlt = RGB(0xF6, 0xF9, 0xFD);
constexpr COLORREF HeaderTop = RGB(0xF3, 0xF6, 0xFA);
constexpr COLORREF HeaderBottom = RGB(0xDC, 0xE5, 0xF0);
constexpr COLORREF White = RGB(0xFF, 0xFF, 0xFF);
}  // namespace theme

}  // namespace tavrin::controls
