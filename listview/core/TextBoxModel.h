#pragma once
// The skinned text box's key filter and layer layout. Portable: no Windows headers.
#include <cstdint>

#include "listview/core/ScrollbarModel.h"  // Rect

namespace tavrin::listview {

// With the number filter on, only digits, "." and Backspace pass; anything else becomes 0.
inline int16_t FilterKeyAscii(bool numberOnly, int16_t keyAscii) {
    if (!numberOnly) return keyAscii;
    if ((keyAscii >= 48 && keyAscii <= 57) || keyAscii == 46 || keyAscii == 8) return keyAscii;
    return 0;
}

struct TextBoxLayout {
    Rect label;   // the light inner layer
    Rect text;    // the edit field
    Rect region;  // the rounded window region (right/bottom exclusive), corners 2 x 2
};

// w, h: the control's inner size; border: the frame width.
inline TextBoxLayout ArrangeTextBox(int32_t w, int32_t h, int32_t border) {
    TextBoxLayout l;
    const int32_t b = border;
    l.label = {b, b, b + (w - 2 * b), b + (h - 2 * b)};
    l.text = {b + 2, b + 2, b + 2 + (w - 2 * b - 5), b + 2 + (h - 2 * b - 3)};
    l.region = {0, 0, w + 1, h + 1};
    return l;
}

}  // namespace tavrin::listview
