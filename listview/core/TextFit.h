#pragma once
// Text shortening by the control's width estimate. Portable: no Windows headers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin::listview {

// Width estimate: unit is the width of "A"; a double-byte character of the system
// code page counts twice.
struct TextMetrics {
    int32_t unit = 7;
    std::function<bool(wchar_t)> isDoubleByte;            // null: everything above 0x7F
    std::function<int32_t(const std::wstring&)> measure;  // null: the estimate itself
    bool DoubleByte(wchar_t c) const { return isDoubleByte ? isDoubleByte(c) : c > 0x7F; }
    int32_t Measure(const std::wstring& s) const;
};

// Cuts text once the running estimate exceeds limit (keeping two characters less
// than the one that crossed it); a negative or tiny limit gives an empty text.
std::wstring FitText(const std::wstring& text, double limit, const TextMetrics& m);
// FitText with "..." appended when the measured text is wider than limit.
std::wstring FitTextWithDots(const std::wstring& text, double limit, const TextMetrics& m);
// The caption lines of an icon cell.
std::vector<std::wstring> CaptionLines(const std::wstring& name, int32_t cellW, int32_t cellH, int32_t icoH,
                                       const TextMetrics& m);
// Bytes of a text in the system code page, by the same double-byte test.
size_t CodePageBytes(const std::wstring& s, const TextMetrics& m);

}  // namespace tavrin::listview
