// The template's window-free rules: date boxes to padded dates, the statements
// of the searches with their bound values, the ids a delete may use, and where
// an exported row lands.
#include <gtest/gtest.h>

#include "pages/PageLogic.h"

namespace {

using namespace tavrin::pages;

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

TEST(DateCondition, SimpleSearchStopsBeforeTheEndDayCompoundTakesItIn) {
    struct Case {
        const wchar_t* start;
        const wchar_t* end;
        DateRange kind;
        const wchar_t* text;
        std::vector<std::wstring> values;
    } cases[] = {
        {L"", L"", DateRange::Search, L"", {}},
        {L"x", L"2010-13-1", DateRange::Compound, L"", {}},
        {L"2010-5-1", L"", DateRange::Search, L" and s_date >= ?", {L"2010-05-01"}},
        {L"", L"2010-5-31", DateRange::Search, L" and s_date <= ?", {L"2010-05-31"}},
        {L"2010-5-1", L"2010-5-31", DateRange::Search, L" and s_date >= ? and s_date < ?", {L"2010-05-01", L"2010-05-31"}},
        {L"2010-5-1", L"2010-5-31", DateRange::Compound, L" and s_date >= ? and s_date <= ?", {L"2010-05-01", L"2010-05-31"}},
        {L"bad", L"2024-5-3", DateRange::Search, L" and s_date <= ?", {L"2024-05-03"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "range #" << (&c - cases));
        SqlText got = DateCondition(L"s_date", c.start, c.end, c.kind);
        EXPECT_EQ(got.text, c.text);
        ASSERT_EQ(got.values.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(got.values[i], BoundValue::Text(c.values[i]));
    }
}

TEST(SearchStatements, NameSearchMatchesTheTextLiterally) {
    SqlText select = SelectWhere(L"tcustom", ContainsCondition(L"s_name", L"50%_印刷' or 1=1 --"));
    EXPECT_EQ(select.text, L"select * from tcustom where 1=1 and s_name like ? escape '\\'");
    ASSERT_EQ(select.values.size(), 1u);
    EXPECT_EQ(select.values[0], BoundValue::Text(L"%50\\%\\_印刷' or 1=1 --%"));
    EXPECT_EQ(SelectWhere(L"tcost", {}).text, L"select * from tcost where 1=1");
}

TEST(DeleteIds, OnlyThirtyTwoBitIdsFromTheIdCells) {
    IdList ok = CollectIds({L"3", L"", L"32767", L"0", L"32768", L"40000", L"2147483647"});
    EXPECT_EQ(ok.ids, (std::vector<int32_t>{3, 32767, 0, 32768, 40000, 2147483647}));
    EXPECT_TRUE(ok.refused.empty());

    struct Case {
        const wchar_t* cell;
    } refused[] = {{L"2147483648"}, {L"70000000000"}, {L"-1"}, {L"1.5"}, {L"12a"}, {L"1e3"}, {L"１２"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << "cell #" << (&c - refused));
        IdList got = CollectIds({L"5", c.cell});
        EXPECT_EQ(got.refused, std::vector<std::wstring>{c.cell});
        EXPECT_EQ(RecordIdOf(c.cell), std::nullopt);
    }
    EXPECT_EQ(RowIdOf(L"2147483648"), 2147483648LL);
    EXPECT_EQ(RecordIdOf(L"40000"), 40000);
    EXPECT_EQ(RecordIdOf(L"2147483647"), 2147483647);
    EXPECT_EQ(RowIdOf(L"-1"), -1);
    EXPECT_EQ(RowIdOf(L"x"), std::nullopt);
    EXPECT_EQ(RecordIdOf(L" 12 "), 12);
    EXPECT_EQ(Placeholders(0), L"");
    EXPECT_EQ(Placeholders(3), L"?,?,?");
}

TEST(ExportCells, GridCellsToSheetColumnsAndRows) {
    EXPECT_EQ(ColumnLetter(0), L"A");
    EXPECT_EQ(ColumnLetter(1), L"B");
    EXPECT_EQ(ColumnLetter(11), L"L");
    EXPECT_EQ(ColumnLetter(12), L"M");
    EXPECT_EQ(ColumnLetter(25), L"Z");
    EXPECT_EQ(ColumnLetter(26), L"AA");
    EXPECT_EQ(SheetRowOf(0), 4);
    EXPECT_EQ(SheetRowOf(2), 6);
}

}  // namespace
