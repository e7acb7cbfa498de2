#pragma once
// Number rules shared by every window: the helpers of the form slots' module
// (ParseInteger, ParseCount, ParseDouble) never fail to convert, they fall
// back to a fixed value; whole numbers are 32-bit. A count the user typed is
// stored only through ReadCount, which refuses rather than falls back.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::core {

// A number's decimal and group marks: '.' and ',' (amounts are stored so),
// or the user's region's (core/RegionFormat.h) for a typed count. A group
// mark of 0 groups nothing.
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
// The one reading of a count the user typed, where it is stored as a whole
// 32-bit number: in a count box, a count cell of a grid, a sum over such
// cells. The text is read with the marks of the user's region (`fmt`), and
// full-width digits, signs and marks (an input method's "１０", "，", "．",
// "。") as their plain forms. It is a count (Whole, with its value) or
// refused with the reason:
//   Whole       a whole number in range; an empty text (blanks only) is 0.
//   NotWhole    a number written with a decimal mark, whatever digits follow
//               it ("10,5", "10,000" and "10," where "," is the decimal mark;
//               "10.000" wherever "." does not group thousands), one whose
//               group marks are out of place (a first group of more than
//               three digits or a later one of other than three: "10,5" and
//               "1234,567" where "," groups thousands, a decimal mark typed
//               by habit), or one with a fraction by its exponent ("15e-1").
//   Beyond      a number without such a mark whose nearest whole one lies
//               beyond 32 bits ("2147483648", "1e400", a run of 309 digits).
//   NotANumber  anything else ("10,5abc", "1 000" where " " groups nothing).
// A decimal mark is the region's own and the point or the comma that is not
// the region's group mark: a clerk who writes thousands the other way round
// is refused, never stored a thousand times smaller.
// The decision is exact on the decimal text: no rounding to a double makes
// "1.0000000000000000001" whole or a long run of digits infinite.
enum class CountText { Whole, NotWhole, Beyond, NotANumber };
struct CountReading {
    CountText kind = CountText::Whole;
    int32_t value = 0;  // the count, when kind is Whole
    bool whole() const { return kind == CountText::Whole; }
};
CountReading ReadCount(std::wstring_view text, const NumberFormat& fmt);
// Why a refused count is refused, for a message that names its place first
// ("须为整数", "超出范围 (-2147483648 至 2147483647)", "不是有效的数字"); empty for Whole.
std::wstring CountRefusalText(CountText kind);
double ParseDouble(std::wstring_view text, const NumberFormat& fmt = {});

// Money is held in doubles rounded to cents. Every amount up to this bound,
// and every sum of two such, is a whole number of cents that a double holds
// exactly (far below 2^53 cents), so rounding after each step loses nothing.
// An amount stored, and every customer's or material's sum it goes into,
// stays within it; what would leave it is refused, naming the box.
constexpr double kMaxAmount = 999'999'999'999.99;
// The value lies within [-kMaxAmount, kMaxAmount] (NaN does not).
bool AmountInRange(double value);
// Why an amount beyond the bound is refused, for a message that names its
// place first: "超出范围 (-999999999999.99 至 999999999999.99)".
std::wstring AmountRangeText();

// The one reading of an amount or a price a box holds, where it is stored:
// a number written with the marks of `fmt` (group marks only between digits,
// in groups of three after the first), a sign at most, no exponent, and full-
// width digits and marks read as their plain forms. A mark with no digit on
// one side is read as a clerk means it (".35" is 0.35, "5." is 5); an empty
// text (blanks only) is 0. It is the amount (Number, with its value) or
// refused with the reason:
//   Beyond      a number beyond kMaxAmount either way, judged on the decimal
//               text, so no rounding to a double brings it back in range.
//   NotANumber  anything else ("1,5" where "," groups thousands, "abc",
//               "1.2.3", "1e5").
enum class AmountText { Number, Beyond, NotANumber };
struct AmountReading {
    AmountText kind = AmountText::Number;
    double value = 0;  // the amount, when kind is Number
    bool ok() const { return kind == AmountText::Number; }
};
AmountReading ReadAmount(std::wstring_view text, const NumberFormat& fmt = {});
// Why a refused amount is refused, for a message that names its place first
// ("不是有效的数字", or AmountRangeText()); empty for Number.
std::wstring AmountRefusalText(AmountText kind);
// The marks an amount box's text is written with: the point the boxes store
// whatever the region, and the region's group mark where it is not the point.
NumberFormat AmountBoxFormat(const NumberFormat& region);

// Half up: floor(v * 10^n + 0.5) / 10^n, on the double as it is.
double RoundValue(double value, int16_t decimals);

// Shrinks a picture of w x h to fit a box of boxW x boxH, keeping its aspect;
// a picture that fits is never enlarged. Results land in boxW and boxH.
void FitImageSize(int16_t& boxW, int16_t& boxH, int16_t w, int16_t h);

}  // namespace tavrin::core
