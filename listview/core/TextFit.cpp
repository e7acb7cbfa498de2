/*
 * Shortens names to a pixel width by a per-character estimate in which double-byte characters
 * count twice, and splits icon captions into lines, putting dots only on the last one.
 */
#include "listview/core/TextFit.h"

namespace tavrin::listview {

// A caller-supplied measure replaces the estimate here, but FitText always uses the estimate.
int32_t TextMetrics::Measure(const std::wstring& s) const {
    if (measure) return measure(s);
    int32_t w = 0;
    for (wchar_t c : s) w += DoubleByte(c) ? 2 * unit : unit;
    return w;
}

std::wstring FitText(const std::wstring& text, double limit, const TextMetrics& m) {
    double sum = 0;
    for (size_t i = 1; i <= text.size(); ++i) {
        // When checked, sum holds the width of the first i-1 characters. Example: unit 7, limit
        // 20, "ABCDE" reaches 21 at i=4 and returns "AB".
        if (sum > limit) {
            // i - 2 may be negative for a negative limit: nothing fits then.
            return i >= 2 ? text.substr(0, i - 2) : std::wstring();
        }
        sum += m.DoubleByte(text[i - 1]) ? 2.0 * m.unit : m.unit;
    }
    return text;
}

std::wstring FitTextWithDots(const std::wstring& text, double limit, const TextMetrics& m) {
    if (m.Measure(text) > limit) {
        limit -= m.Measure(L"...");
        return FitText(text, limit, m) + L"...";
    }
    return text;
}

std::vector<std::wstring> CaptionLines(const std::wstring& name, int32_t cellW, int32_t cellH, int32_t icoH,
                                       const TextMetrics& m) {
    std::vector<std::wstring> lines;
    // Allows 14 px per line below the icon, less 4 px: a cell 80 high with a 32-px icon gives 3
    // lines.
    int32_t lineCount = (cellH - icoH - 4) / 14;
    std::wstring rest = name;
    for (int32_t j = 0; j < lineCount && !rest.empty(); ++j) {
        std::wstring line = j + 1 < lineCount ? FitText(rest, cellW - 4, m) : FitTextWithDots(rest, cellW - 4, m);
        lines.push_back(line);
        if (j + 1 < lineCount) rest = line.size() <= rest.size() ? rest.substr(line.size()) : std::wstring();
    }
    return lines;
}

size_t CodePageBytes(const std::wstring& s, const TextMetrics& m) {
    size_t n = 0;
    for (wchar_t c : s) n += m.DoubleByte(c) ? 2 : 1;
    return n;
}

}  // namespace tavrin::listview
