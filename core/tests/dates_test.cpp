// The dates the program writes: typed and picked dates to "yyyy-mm-dd".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Dates.h"

namespace {

using namespace tavrin::core;

TEST(NormalizeDate, DateBoxTextsToPaddedDates) {
    struct Case {
        const wchar_t* text;
        const wchar_t* want;
    } cases[] = {
        {L"2010", L"2010-01-01"},
        {L" 2010-5 ", L"2010-05-01"},
        {L"2010-5-3", L"2010-05-03"},
        {L"2010 - 05 - 03", L"2010-05-03"},
        {L"2010-12-31", L"2010-12-31"},
        {L"2010-2-31", L"2010-02-31"},   // the day is not checked against the month
        {L"2021-1-1", L"2021-01-01"},    // this year and the calendar's years are dates
        {L"2050-12-31", L"2050-12-31"},
        {L"2099-1-1", L"2099-01-01"},
        {L"1900-1-1", L"1900-01-01"},
        {L"2010-010-3", L"2010-10-03"},  // written as the number it is, so it orders as a date
        {L"10-5-3", L"-1"},              // the year must have four characters
        {L"02010-5-3", L"-1"},
        {L"1899-12-1", L"-1"},
        {L"2100-1-1", L"-1"},
        {L"2010-13-1", L"-1"},
        {L"2010-0-1", L"-1"},
        {L"2010-5-0", L"-1"},
        {L"2010-5-32", L"-1"},
        {L"2010-5-3-1", L"-1"},
        {L"2010-5a-3", L"-1"},
        {L"2010-5.5-3", L"-1"},
        {L"2010--3", L"-1"},
        {L"2010-+5-3", L"-1"},
        {L"", L"-1"},
        {L"   ", L"-1"},
        {L"2010/5/3", L"-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "date #" << (&c - cases));
        EXPECT_EQ(NormalizeDate(c.text), c.want);
    }
    EXPECT_EQ(NormalizeDate(L"2010/5/3", L'/'), L"2010-05-03");
    EXPECT_EQ(PaddedDate(2010, 5, 3), L"2010-05-03");
    EXPECT_EQ(PaddedDate(2050, 12, 1), L"2050-12-01");
}

// What a date box stores: a real calendar date, padded, or nothing at all
// (the save refuses it), for a text that is no date is never found by a date
// range. An empty box stores the empty text.
TEST(StoredDate, ARealCalendarDateIsStoredPaddedAnyOtherTextIsRefused) {
    const std::optional<std::wstring> refused;
    const struct {
        const wchar_t* typed;
        std::optional<std::wstring> stored;
    } cases[] = {
        {L"2024/5/9", L"2024-05-09"},
        {L"2024-5-9", L"2024-05-09"},
        {L"2024-05-09", L"2024-05-09"},
        {L"20240509", L"2024-05-09"},
        {L" 2024/12/31 ", L"2024-12-31"},
        {L"2024 - 5 - 9", L"2024-05-09"},
        {L"2024-02-29", L"2024-02-29"},  // a leap year
        {L"2000-2-29", L"2000-02-29"},
        {L"1900-01-01", L"1900-01-01"},
        {L"2099-12-31", L"2099-12-31"},
        {L"", L""},
        {L"   ", L""},
        // No real date: what the movement boxes make of one-digit months and days, and the rest.
        {L"2024-59", refused},
        {L"2024-19-39", refused},
        {L"2024-02-30", refused},
        {L"2023-02-29", refused},
        {L"1900-02-29", refused},
        {L"2024-04-31", refused},
        {L"2024-13-01", refused},
        {L"2024-00-10", refused},
        {L"2024-05-00", refused},
        {L"20241301", refused},
        {L"2024059", refused},
        {L"202405090", refused},
        {L"1899-12-31", refused},
        {L"2100-01-01", refused},
        {L"2024-5", refused},
        {L"2024", refused},
        {L"9/5/2024", refused},
        {L"24-5-9", refused},
        {L"2024-5/9", refused},
        {L"2024-5-9-1", refused},
        {L"2024-5a-9", refused},
        {L"下周五", refused},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredDate(c.typed), c.stored) << testing::PrintToString(std::wstring(c.typed));
}

}  // namespace
