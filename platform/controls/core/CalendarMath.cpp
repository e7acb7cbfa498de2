/*
 * Gives calendar arithmetic on plain year, month and day integers: leap years, month lengths,
 * weekdays, clamping, month steps and the six-week grid a month view paints.
 */
#include "platform/controls/core/CalendarMath.h"

#include <algorithm>

namespace tavrin::controls {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gets 30 days instead of indexing past the table.
    if (m < 1 || m > 12) return 30;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

int DayOfWeek(int y, int m, int d) {
    // Sakamoto's method.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    // Worked example, 2010-01-01: y becomes 2009, so 2009+502-20+5+0+1 = 2497 and 2497 % 7 = 5,
    // Friday.
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

SimpleDate ClampDate(SimpleDate d, int firstYear, int lastYear) {
    if (lastYear < firstYear) std::swap(firstYear, lastYear);
    d.year = std::clamp(d.year, firstYear, lastYear);
    d.month = std::clamp(d.month, 1, 12);
    // The day is clamped last, against the clamped year and month. So 2011-02-30 becomes
    // 2011-02-28.
    d.day = std::clamp(d.day, 1, DaysInMonth(d.year, d.month));
    return d;
}

SimpleDate AddMonths(SimpleDate d, int months, int firstYear, int lastYear) {
    // Months are counted from year 0 so a step can cross years. Adding 1 to 2010-01-31 gives
    // 2010-02, and the day then drops to 28.
    int index = d.year * 12 + (d.month - 1) + months;
    int lo = firstYear * 12, hi = lastYear * 12 + 11;
    index = std::clamp(index, lo, hi);
    d.year = index / 12;
    d.month = index % 12 + 1;
    d.day = std::min(d.day, DaysInMonth(d.year, d.month));
    return d;
}

std::array<MonthCell, 42> MonthGrid(int year, int month) {
    std::array<MonthCell, 42> cells{};
    int lead = DayOfWeek(year, month, 1);
    int py = month == 1 ? year - 1 : year, pm = month == 1 ? 12 : month - 1;
    int ny = month == 12 ? year + 1 : year, nm = month == 12 ? 1 : month + 1;
    int prevDays = DaysInMonth(py, pm);
    int days = DaysInMonth(year, month);
    for (int i = 0; i < 42; ++i) {
        // Cells before the first take the previous month's tail. For February 2010, lead is 1, so
        // cell 0 is 2010-01-31.
        int n = i - lead + 1;
        if (n < 1) cells[i] = {{py, pm, prevDays + n}, false};
        else if (n > days) cells[i] = {{ny, nm, n - days}, false};
        else cells[i] = {{year, month, n}, true};
    }
    return cells;
}

}  // namespace tavrin::controls
