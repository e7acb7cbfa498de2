#pragma once
// Number rules shared by every window: typed text never fails to convert, it
// falls back to a fixed value; whole numbers are 32-bit, and a form that must
// refuse a number beyond that, or a count with a fraction, asks ParseInt32 or
// CheckCount.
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

// The text's value rounded to the nearest whole number (halves to even): -1
// (ParseInteger) or 0 (ParseCount) for a text that is no number or whose value
// lies beyond 32 bits; ParseCount's flag turns a 0 into 1.
int32_t ParseInteger(std::wstring_view text, const NumberFormat& fmt = {});
int32_t ParseCount(std::wstring_view text, bool zeroIsOne = false, const NumberFormat& fmt = {});
// The same rounded value, or nothing for a text that is no number or lies beyond 32 bits.
std::optional<int32_t> ParseInt32(std::wstring_view text, const NumberFormat& fmt = {});
// How a typed count stands where it is stored as a whole 32-bit number: whole
// (a text that is no number stores ParseCount's fallback); not whole, for a
// number with a fraction or with group marks out of place ("10,5", which a
// user whose decimal mark is "," types for ten and a half); or beyond, for one
// whose rounded value lies beyond 32 bits. A form refuses the last two with a
// message rather than store a rounded, regrouped or fallback value.
enum class CountText { Whole, NotWhole, Beyond };
CountText CheckCount(std::wstring_view text, const NumberFormat& fmt = {});
double ParseDouble(std::wstring_view text, const NumberFormat& fmt = {});

// Half up: floor(v * 10^n + 0.5) / 10^n, on the double as it is.
double RoundValue(double value, int16_t decimals);

// Shrinks a picture of w x h to fit a box of boxW x boxH, keeping its aspect;
// a picture that fits is never enlarged. Results land in boxW and boxH.
void FitImageSize(int16_t& boxW, int16_t& boxH, int16_t w, int16_t h);

}  // namespace tavrin::core
