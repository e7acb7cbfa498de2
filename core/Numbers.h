#pragma once
// Number rules shared by every window: typed text never fails to convert, it
// falls back to a fixed value, and counts stay within 16 bits.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::core {

// The user's locale separators; '.' and ',' unless the caller knows better.
struct NumberFormat {
    wchar_t decimal = L'.';
    wchar_t group = L',';
};

// The text's value when it is a number (blanks around it allowed, group
// separators only between digits, optional fraction and exponent).
std::optional<double> NumericValue(std::wstring_view text, const NumberFormat& fmt = {});

int16_t ParseInteger(std::wstring_view text, const NumberFormat& fmt = {});
int16_t ParseCount(std::wstring_view text, bool zeroIsOne = false, const NumberFormat& fmt = {});
double ParseDouble(std::wstring_view text, const NumberFormat& fmt = {});

// Half up: floor(v * 10^n + 0.5) / 10^n, on the double as it is.
double RoundValue(double value, int16_t decimals);

// Shrinks a picture of w x h to fit a box of boxW x boxH, keeping its aspect;
// a picture that fits is never enlarged. Results land in boxW and boxH.
void FitImageSize(int16_t& boxW, int16_t& boxH, int16_t w, int16_t h);

}  // namespace tavrin::core
