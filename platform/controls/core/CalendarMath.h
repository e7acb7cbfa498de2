#pragma once
// Date arithmetic for the pop-up calendar.
#include <array>

namespace tavrin::controls {

struct SimpleDate {
    int year = 2010, month = 1, day = 1;
    bool operator==(const SimpleDate&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// 0 Sunday ... 6 Saturday.
int DayOfWeek(int year, int month, int day);
// The date moved into [firstYear, lastYear] and into a real month and day.
SimpleDate ClampDate(SimpleDate d, int firstYear, int lastYear);
// Whole months forward (or back), the day kept within the new month.
SimpleDate AddMonths(SimpleDate d, int months, int firstYear, int lastYear);

struct MonthCell {
    SimpleDate date;
    bool inMonth = false;
};
// Six weeks starting on the Sunday on or before the first of the month.
std::array<MonthCell, 42> MonthGrid(int year, int month);

}  // namespace tavrin::controls
