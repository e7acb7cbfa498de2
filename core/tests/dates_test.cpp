// The dates the program writes: typed and picked dates to "yyyy-mm-dd".
#include <gtest/gtest.h>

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

TEST(StoredDate, FullYearMonthDayDatesArePaddedEverythingElseStaysAsTyped) {
    const struct {
        const wchar_t* typed;
        const wchar_t* stored;
    } cases[] = {
        {L"2024/5/9", L"2024-05-09"},
        {L"2024-5-9", L"2024-05-09"},
        {L"2024-05-09", L"2024-05-09"},
        {L" 2024/12/31 ", L"2024-12-31"},
        // Not a full date in year-month-day order: kept exactly.
        {L"2024-5", L"2024-5"},
        {L"2024", L"2024"},
        {L"9/5/2024", L"9/5/2024"},
        {L"2024-5/9", L"2024-5/9"},
        {L"2024-13-1", L"2024-13-1"},
        {L"下周五", L"下周五"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredDate(c.typed), c.stored) << testing::PrintToString(std::wstring(c.typed));
}

}  // namespace
