// The template's window-free rules: the bounds of a date search, the ids a
// delete may use, and where an exported row lands.
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>

#include "common/com/Variant.h"
#include "pages/PageLogic.h"

namespace {

using namespace tavrin::pages;

// Each case pairs a box's text with the expected result: std::nullopt means the text is refused,
// and an empty string means the box sets no bound. So blank text, including the ideographic space
// U+3000, gives no bound, while "x" is refused. An eight-digit run such as 20260331 is read as a
// date but the six-digit 202603 is not, and dates before 1900 are refused.
TEST(DateBound, ADateBoxGivesTheDayAsTheEditorsReadItNoBoundWhenEmptyAndNothingForAnImpossibleDate) {
    struct Case {
        const wchar_t* box;
        std::optional<std::wstring> bound;
    } cases[] = {
        {L"", L""},
        {L" \u3000", L""},
        {L"2010-5-1", L"2010-05-01"},
        {L" 2024-5-3 ", L"2024-05-03"},
        {L"2026/1/1", L"2026-01-01"},
        {L"2026-3-31", L"2026-03-31"},
        {L"20260331", L"2026-03-31"},
        {L"2024-02-29", L"2024-02-29"},
        // A year, or a year and month, alone stands for its first day.
        {L"2010", L"2010-01-01"},
        {L"2026-3", L"2026-03-01"},
        {L"2026/12", L"2026-12-01"},
        {L"x", std::nullopt},
        {L"bad", std::nullopt},
        {L"-1", std::nullopt},
        {L"2010-13-1", std::nullopt},
        {L"2024-13-01", std::nullopt},
        {L"20241301", std::nullopt},
        {L"2026-2-30", std::nullopt},
        {L"2025-02-29", std::nullopt},
        {L"2026-33-1", std::nullopt},
        {L"2026-11-", std::nullopt},
        {L"2026-1-1-1", std::nullopt},
        {L"202603", std::nullopt},
        {L"2026-0", std::nullopt},
        {L"1899-12-31", std::nullopt},
    };
    // The box text is streamed into the failure message, so a failing row can be found among the
    // cases.
    for (const auto& c : cases) EXPECT_EQ(DateBound(c.box), c.bound) << "box \"" << testing::PrintToString(c.box) << "\"";
}

TEST(DeleteIds, OnlyThirtyTwoBitIdsFromTheIdCells) {
    // The empty cell is skipped, while 0, values above 32767 and 2147483647 (the int32 maximum)
    // are kept in cell order, and none of them lands in refused.
    IdList ok = CollectIds({L"3", L"", L"32767", L"0", L"32768", L"40000", L"2147483647"});
    EXPECT_EQ(ok.ids, (std::vector<int32_t>{3, 32767, 0, 32768, 40000, 2147483647}));
    EXPECT_TRUE(ok.refused.empty());

    struct Case {
        const wchar_t* cell;
    } refused[] = {{L"2147483648"}, {L"70000000000"}, {L"-1"}, {L"1.5"}, {L"12a"}, {L"1e3"}, {L"１２"}};
    for (const auto& c : refused) {
        // The pointer difference gives the index of the case within the array.
        SCOPED_TRACE(testing::Message() << "cell #" << (&c - refused));
        // Each bad cell follows a good "5", so refused must hold only the bad cell and not the
        // good one.
        IdList got = CollectIds({L"5", c.cell});
        EXPECT_EQ(got.refused, std::vector<std::wstring>{c.cell});
        EXPECT_EQ(RecordIdOf(c.cell), std::nullopt);
    }
    // RowIdOf accepts 2147483648 and -1, which RecordIdOf refuses. RecordIdOf also trims
    // surrounding spaces, so " 12 " reads as 12.
    EXPECT_EQ(RowIdOf(L"2147483648"), 2147483648LL);
    EXPECT_EQ(RecordIdOf(L"40000"), 40000);
    EXPECT_EQ(RecordIdOf(L"2147483647"), 2147483647);
    EXPECT_EQ(RowIdOf(L"-1"), -1);
    EXPECT_EQ(RowIdOf(L"x"), std::nullopt);
    EXPECT_EQ(RecordIdOf(L" 12 "), 12);
}

// The expected text is empty when the lists agree. Captions, widths and aligns must each have
// count entries, and cells and idColumn must both equal count - 1. Problems are joined with "; "
// in that order, and a count of 0 yields "no columns".
TEST(ListColumns, TheParallelListsMustAgree) {
    struct Case {
        int count;
        const wchar_t* captions;
        const wchar_t* widths;
        const wchar_t* aligns;
        size_t cells;
        int idColumn;
        const wchar_t* problem;
    } cases[] = {
        {4, L"ID,名称,金额,id", L"30,120,80,0", L"2,0,2,0", 3, 3, L""},
        {4, L"ID,名称,金额", L"30,120,80,0", L"2,0,2,0", 3, 3, L"captions 3 != 4"},
        {4, L"ID,名称,金额,id", L"30,120,80,0,9", L"2,0,2,0", 3, 3, L"widths 5 != 4"},
        {4, L"ID,名称,金额,id", L"30,120,80,0", L"2,0,2", 3, 3, L"aligns 3 != 4"},
        {4, L"ID,名称,金额,id", L"30,120,80,0", L"2,0,2,0", 4, 3, L"cells 4 != 3"},
        {4, L"ID,名称,金额,id", L"30,120,80,0", L"2,0,2,0", 3, 4, L"idColumn 4 != 3"},
        {3, L"ID,名称,金额,id", L"30,120,80", L"2,0,2,0", 3, 2, L"captions 4 != 3; aligns 4 != 3; cells 3 != 2"},
        {0, L"", L"", L"", 0, 0, L"no columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lists #" << (&c - cases));
        EXPECT_EQ(ColumnListsProblem(c.count, c.captions, c.widths, c.aligns, c.cells, c.idColumn), c.problem);
    }
}

TEST(ExportCells, GridCellsToSheetColumnsAndRows) {
    // Column letters are zero-based, so 0 gives A, 25 gives Z and 26 rolls over to AA.
    EXPECT_EQ(ColumnLetter(0), L"A");
    EXPECT_EQ(ColumnLetter(1), L"B");
    EXPECT_EQ(ColumnLetter(11), L"L");
    EXPECT_EQ(ColumnLetter(12), L"M");
    EXPECT_EQ(ColumnLetter(25), L"Z");
    EXPECT_EQ(ColumnLetter(26), L"AA");
    // Grid row r lands on sheet row r + 4, so 0 maps to 4 and 2 maps to 6.
    EXPECT_EQ(SheetRowOf(0), 4);
    EXPECT_EQ(SheetRowOf(2), 6);
}

TEST(ExportCells, EveryFormTheGridShowsANumberInReadsAsThatNumber) {
    // What the grid shows of a stored number is the data library's text of
    // it, in plain and exponent forms, exact or rounded to 15 digits.
    const struct {
        double stored;
        bool shownExactly;
    } cases[] = {
        {1e15, true},
        {-1e15, true},
        {1e-07, true},
        {-2.5e-300, true},
        {1.5e308, true},
        {12.35, true},
        {-3, true},
        {0, true},
        {4294967296, true},
        {0.1, true},
        {123456789.12345679, false},
        {99999999999999.99, false},
        {0.1 + 0.2, false},
    };
    // Each stored number is turned into the text the grid shows, and that text must parse back.
    for (const auto& c : cases) {
        const std::wstring shown = tavrin::com::Variant(c.stored).Text();
        SCOPED_TRACE(testing::Message() << "shown \"" << std::string(shown.begin(), shown.end()) << "\"");
        const std::optional<double> read = ShownNumber(shown);
        ASSERT_TRUE(read.has_value());
        // Formatting the parsed value must reproduce the shown text exactly.
        EXPECT_EQ(tavrin::com::Variant(*read).Text(), shown);
        // The read value equals the stored one only when the shown text carried every digit. 0.1 +
        // 0.2, for example, shows rounded and reads back as a different double.
        EXPECT_EQ(*read == c.stored, c.shownExactly);
    }
    EXPECT_EQ(ShownNumber(L"1e+15"), 1e15);
    EXPECT_EQ(ShownNumber(L"-1e+15"), -1e15);
    EXPECT_EQ(ShownNumber(L"1e-07"), 1e-07);
    EXPECT_EQ(ShownNumber(L" 12.5 "), 12.5);
    // The refused texts are empty or blank input, a thousands separator, a lone exponent,
    // infinities, NaN, an overflow to 1e999, a leading plus, a doubled minus, full-width digits, a
    // currency suffix, hex and a second decimal point.
    const wchar_t* texts[] = {L"", L" ", L"abc", L"1,234", L"1e", L"e5", L"inf", L"-inf", L"nan", L"1e999", L"+1",
                              L"--1", L"１２", L"12元", L"0x10", L"1.2.3",
                              // the largest double rounded up to 15 digits lies beyond every double
                              L"1.79769313486232e+308"};
    for (const wchar_t* t : texts) EXPECT_EQ(ShownNumber(t), std::nullopt) << std::string(t, t + wcslen(t));
}

}  // namespace
