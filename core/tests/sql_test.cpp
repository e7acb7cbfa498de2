// The program's statement text: placeholders, the search conditions and the
// values that travel beside them, never inside the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Sql.h"

namespace {

using namespace tavrin::sql;

// The table pins down the end day: with both dates, Search bounds the end with "<", so a row dated
// on the to day is left out, while Compound uses "<=" and takes it in. With only a to date, Search
// uses "<=". An empty bound adds no text and no value, and two empty bounds give empty text and no
// values.
TEST(SqlDateCondition, SimpleSearchStopsBeforeTheEndDayCompoundTakesItIn) {
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        DateRange kind;
        const wchar_t* text;
        std::vector<std::wstring> values;
    } cases[] = {
        {L"", L"", DateRange::Search, L"", {}},
        {L"", L"", DateRange::Compound, L"", {}},
        {L"2010-05-01", L"", DateRange::Search, L" and s_date >= ?", {L"2010-05-01"}},
        {L"", L"2010-05-31", DateRange::Search, L" and s_date <= ?", {L"2010-05-31"}},
        {L"2010-05-01", L"2010-05-31", DateRange::Search, L" and s_date >= ? and s_date < ?", {L"2010-05-01", L"2010-05-31"}},
        {L"2010-05-01", L"2010-05-31", DateRange::Compound, L" and s_date >= ? and s_date <= ?",
         {L"2010-05-01", L"2010-05-31"}},
    };
    for (const auto& c : cases) {
        // The pointer difference between the case and the array start gives the case's index for
        // the trace message.
        SCOPED_TRACE(testing::Message() << "range #" << (&c - cases));
        SqlText got = DateCondition(L"s_date", c.from, c.to, c.kind);
        EXPECT_EQ(got.text, c.text);
        ASSERT_EQ(got.values.size(), c.values.size());
        // Each date comes back as a text value to bind, never spliced into the statement text.
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(got.values[i], BoundValue::Text(c.values[i]));
    }
}

TEST(SqlSearch, NameSearchMatchesTheTextLiterally) {
    // The value carries %, _, a quote and a comment marker. The statement text stays fixed, and
    // the whole value travels as the single bound value, with % and _ escaped by a backslash and
    // the value wrapped in %.
    SqlText select = SelectWhere(L"tcustom", ContainsCondition(L"s_name", L"50%_印刷' or 1=1 --"));
    EXPECT_EQ(select.text, L"select * from tcustom where 1=1 and s_name like ? escape '\\'");
    ASSERT_EQ(select.values.size(), 1u);
    EXPECT_EQ(select.values[0], BoundValue::Text(L"%50\\%\\_印刷' or 1=1 --%"));
    // With no condition the select still ends in "where 1=1", so conditions that begin with " and"
    // can follow it.
    EXPECT_EQ(SelectWhere(L"tcost", {}).text, L"select * from tcost where 1=1");

    // Append joins the texts and the value lists in the same order, so each placeholder still
    // lines up with its value.
    SqlText both = DateCondition(L"s_date", L"2010-05-01", L"", DateRange::Search);
    both.Append(ContainsCondition(L"s_name", L"纸"));
    EXPECT_EQ(both.text, L" and s_date >= ? and s_name like ? escape '\\'");
    EXPECT_EQ(both.values, (std::vector<BoundValue>{BoundValue::Text(L"2010-05-01"), BoundValue::Text(L"%纸%")}));
}

TEST(SqlSearch, ContainsPatternEscapesTheWildcards) {
    struct Case {
        const wchar_t* value;
        const wchar_t* pattern;
    } cases[] = {
        {L"", L"%%"},
        {L"印刷", L"%印刷%"},
        {L"100%", L"%100\\%%"},
        {L"a_b", L"%a\\_b%"},
        {L"c:\\x", L"%c:\\\\x%"},
        {L"' or 1=1 --", L"%' or 1=1 --%"},
    };
    // The backslash is doubled because it is the escape character. An empty value gives "%%",
    // which matches any text.
    for (const auto& c : cases) EXPECT_EQ(ContainsPattern(c.value), c.pattern);
}

TEST(SqlIn, PlaceholdersAndSlicedDeleteText) {
    // Placeholders(n) joins n question marks with commas and gives empty text for zero.
    EXPECT_EQ(Placeholders(0), L"");
    EXPECT_EQ(Placeholders(1), L"?");
    EXPECT_EQ(Placeholders(3), L"?,?,?");
    EXPECT_EQ(DeleteWhereInText(L"tbill", L"id1", 2), L"delete from tbill where id1 in (?,?)");
    EXPECT_EQ(SelectWhereInText(L"tcost", L"id1", 3), L"select * from tcost where id1 in (?,?,?)");
    // A slice stays far below the engine's 32,766 values per statement.
    static_assert(kInSlice > 0 && kInSlice <= 32766);
}

}  // namespace
