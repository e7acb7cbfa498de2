#pragma once
// The dates the program writes: "yyyy-mm-dd", so that texts order as dates and
// the date searches find them. Portable: no window code.
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::core {

// Years a typed or picked date may carry: the calendar offers 2010 to 2050,
// and a ledger keeps dates from long before it was installed.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2099;

// A date box's text as "yyyy-mm-dd", or "-1" when it is not a date: parts split
// at `separator` and trimmed, digits only, a four-character year in range, a
// month 1 to 12 and a day 1 to 31 (not checked against the month). "2010" and
// "2010-5" stand for the first day of that year or month.
std::wstring NormalizeDate(std::wstring_view text, wchar_t separator = L'-');
// A calendar pick as the date boxes store it.
std::wstring PaddedDate(int year, int month, int day);
// A date box's text as it is stored: a real calendar date (a year in range,
// the day within its month) typed with "-" or "/" between year, month and day
// ("2024/5/9", "2024-5-9") or as eight digits ("20240509") becomes
// "2024-05-09"; an empty text (blanks only) stays empty. Nothing for any other
// text ("2024-59", "2024-19-39", "2024-02-30"): the save refuses it, for a
// text that is no date is never found by a date range.
std::optional<std::wstring> StoredDate(std::wstring_view typed);
// Why a date box's text is refused, for a message that names the box first.
std::wstring DateRefusalText();

}  // namespace tavrin::core
