#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Numbers.h"

using namespace tavrin::core;

namespace {

struct IntCase {
    const wchar_t* text;
    int32_t integer;   // ParseInteger
    int32_t count;     // ParseCount without the flag
    int32_t countOne;  // ParseCount with the flag
    bool beyond = false;  // a number beyond 32 bits: ParseInt32 has nothing, ReadCount says so
};

TEST(Numbers, IntegerAndCountFallbacks) {
    const IntCase cases[] = {
        {L"12", 12, 12, 12},
        {L"  12  ", 12, 12, 12},
        {L"word", -1, 0, 1},
        {L"", -1, 0, 1},
        {L"0", 0, 0, 1},
        {L"-3", -3, -3, -3},
        {L"2.5", 2, 2, 2},      // halves go to the even neighbour
        {L"3.5", 4, 4, 4},
        {L"-2.5", -2, -2, -2},
        {L"1,234", 1234, 1234, 1234},
        {L"1e3", 1000, 1000, 1000},
        // No wall at 16 bits.
        {L"32767", 32767, 32767, 32767},
        {L"32768", 32768, 32768, 32768},
        {L"40000", 40000, 40000, 40000},
        {L"-32769", -32769, -32769, -32769},
        {L"2147483647", 2147483647, 2147483647, 2147483647},
        {L"-2147483648", INT32_MIN, INT32_MIN, INT32_MIN},
        {L"2147483647.4", 2147483647, 2147483647, 2147483647},
        {L"2147483646.5", 2147483646, 2147483646, 2147483646},
        // Outside 32 bits: the fallback, never a wrapped value.
        {L"2147483648", -1, 0, 1, true},
        {L"-2147483649", -1, 0, 1, true},
        {L"2147483647.5", -1, 0, 1},  // a count with a decimal mark is refused as not whole
        {L"1e10", -1, 0, 1, true},
        {L"12abc", -1, 0, 1},
        {L"1.", -1, 0, 1},
        {L"1e", -1, 0, 1},
        {L",5", -1, 0, 1},
        {L"5,", -1, 0, 1},
        {L"+7", 7, 7, 7},
        {L"--7", -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(ParseInteger(c.text), c.integer);
        EXPECT_EQ(ParseCount(c.text), c.count);
        EXPECT_EQ(ParseCount(c.text, true), c.countOne);
        EXPECT_EQ(ReadCount(c.text, {}).kind == CountText::Beyond, c.beyond);
        const bool number = c.integer != -1 || std::wstring_view(c.text).find(L"-1") == 0;
        if (c.beyond || !number) EXPECT_EQ(ParseInt32(c.text), std::nullopt);
        else EXPECT_EQ(ParseInt32(c.text), c.integer);
    }
}

TEST(Numbers, ACountWithAFractionMisplacedGroupsOrBeyond32BitsIsToldApartFromAWholeOne) {
    const struct {
        const wchar_t* text;
        CountText want;
    } cases[] = {
        {L"10", CountText::Whole},          {L" 10 ", CountText::Whole},
        {L"-3", CountText::Whole},          {L"", CountText::Whole},  // empty: 0
        // A decimal mark refuses a count whatever follows it, zeros and a whole value too.
        {L"10.0", CountText::NotWhole},     {L"2.5e1", CountText::NotWhole},
        {L"250e-1", CountText::Whole},      {L"15e-1", CountText::NotWhole},
        {L"10.5", CountText::NotWhole},     {L"0.1", CountText::NotWhole},
        {L"-2.5", CountText::NotWhole},     {L"1e-1", CountText::NotWhole},
        {L"2147483647.4", CountText::NotWhole},
        // A comma where a decimal-comma region puts its mark is no group of thousands.
        {L"10,5", CountText::NotWhole},     {L"1,23", CountText::NotWhole},
        {L"1,2345", CountText::NotWhole},   {L"1,234", CountText::Whole},
        {L"-1,234,567", CountText::Whole},
        {L"2147483648", CountText::Beyond}, {L"-1e10", CountText::Beyond},
        {L"2147483647.5", CountText::NotWhole},  // the mark is the reason, not the size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(ReadCount(c.text, {}).kind, c.want);
    }
    EXPECT_EQ(ReadCount(L"1,5", NumberFormat{L',', L'.'}).kind, CountText::NotWhole);
    EXPECT_EQ(ReadCount(L"1.500", NumberFormat{L',', L'.'}).kind, CountText::Whole);
}

// What a count reads as under each kind of region: its value, or why it is
// refused. The regions: a decimal point with "," grouping, a decimal comma
// with "." grouping, a decimal comma with blank grouping.
constexpr CountText W = CountText::Whole, F = CountText::NotWhole, B = CountText::Beyond, N = CountText::NotANumber;
struct Read {
    CountText kind;
    int32_t value = 0;
};
struct RegionRow {
    std::wstring text;
    Read underPoint, underCommaDot, underCommaBlank;
};
void ExpectReadsUnderEachRegion(const std::vector<RegionRow>& rows) {
    const NumberFormat point{L'.', L','}, commaDot{L',', L'.'}, commaBlank{L',', L' '};
    for (const RegionRow& c : rows) {
        const std::pair<const NumberFormat*, const Read*> regions[] = {
            {&point, &c.underPoint}, {&commaDot, &c.underCommaDot}, {&commaBlank, &c.underCommaBlank}};
        for (const auto& [fmt, want] : regions) {
            SCOPED_TRACE(testing::Message() << "text '" << c.text.substr(0, 12) << "' decimal '" << static_cast<char>(fmt->decimal)
                                            << "' group '" << static_cast<char>(fmt->group) << "'");
            const CountReading got = ReadCount(c.text, *fmt);
            EXPECT_EQ(got.kind, want->kind);
            EXPECT_EQ(got.value, want->value);
        }
    }
}

// Nothing reads as a silent 0, as ten times or a thousandth of itself.
TEST(Numbers, ACountIsReadWithTheRegionsMarksAsItsValueOrARefusal) {
    const std::wstring digits309(309, L'9');
    ExpectReadsUnderEachRegion({
        {L"10", {W, 10}, {W, 10}, {W, 10}},
        {L"10,5", {F}, {F}, {F}},
        {L"10.5", {F}, {F}, {F}},
        {L"1,234", {W, 1234}, {F}, {F}},
        {L"1.234", {F}, {W, 1234}, {F}},
        {L"1 234", {N}, {N}, {W, 1234}},
        // Thousands written with the other habit's mark: refused, never a thousandth.
        {L"10,000", {W, 10000}, {F}, {F}},
        {L"1,000", {W, 1000}, {F}, {F}},
        {L"10,000,000", {W, 10000000}, {F}, {F}},
        {L"10.000", {F}, {W, 10000}, {F}},
        {L"1.000", {F}, {W, 1000}, {F}},
        {L"2.0", {F}, {F}, {F}},
        {L"１０，０００", {W, 10000}, {F}, {F}},
        {L"10.", {F}, {N}, {F}},
        {L"10.5.5", {F}, {F}, {F}},
        {L"1,000.5", {F}, {F}, {F}},  // group marks after a decimal mark
        {L"1.000,5", {F}, {F}, {F}},
        {L"10,5abc", {N}, {N}, {N}},
        {L"１０", {W, 10}, {W, 10}, {W, 10}},
        {L"1e400", {B}, {B}, {B}},
        {digits309, {B}, {B}, {B}},
        {L"", {W, 0}, {W, 0}, {W, 0}},
        {L"-3", {W, -3}, {W, -3}, {W, -3}},
        {L"2147483648", {B}, {B}, {B}},
    });
}

// Group marks are in place only after a first group of one to three digits,
// with exactly three in every later group: a mark after four digits is a
// decimal mark typed by habit, never a count a thousand times too large.
TEST(Numbers, AGroupMarkAfterMoreThanThreeDigitsIsNoGroupOfThousands) {
    ExpectReadsUnderEachRegion({
        {L"1234,567", {F}, {F}, {F}},
        {L"1234.567", {F}, {F}, {F}},
        {L"1500.500", {F}, {F}, {F}},
        {L"0001.000", {F}, {F}, {F}},  // leading zeros are digits of the group
        {L"-1234.567", {F}, {F}, {F}},
        {L"１２３４．５６７", {F}, {F}, {F}},
        {L"12 345 678", {N}, {N}, {W, 12345678}},
        {L"1234 567", {N}, {N}, {F}},
        {L"1234 567 890", {N}, {N}, {F}},
        {L"1,234,567", {W, 1234567}, {F}, {F}},
        {L"1.234.567", {F}, {W, 1234567}, {F}},
        {L"123.456.789", {F}, {W, 123456789}, {F}},
        {L"1234", {W, 1234}, {W, 1234}, {W, 1234}},  // no mark: no group to judge
    });
}

// The edges of the reading: exact on the decimal text, full-width and
// ideographic marks as their plain forms, a blank group mark of any width.
TEST(Numbers, ACountIsJudgedOnItsDecimalTextNotOnARoundedDouble) {
    const NumberFormat point{L'.', L','}, commaDot{L',', L'.'}, commaBlank{L',', L' '}, commaNoBreak{L',', L'\u00A0'};
    const struct {
        std::wstring text;
        const NumberFormat* fmt;
        CountText kind;
        int32_t value = 0;
    } cases[] = {
        {L"1.0000000000000000001", &point, CountText::NotWhole},   // a double would hold 1 exactly
        {L"1.0000000000000000001", &commaDot, CountText::NotWhole},  // a misplaced group, not a size
        {L"12345678901.5", &commaDot, CountText::NotWhole},
        {L"99999999999,5", &commaBlank, CountText::NotWhole},
        {L"1.000.000.000.000", &commaDot, CountText::Beyond},
        {L"1" + std::wstring(400, L'0') + L"e-400", &point, CountText::Whole, 1},
        {L"0." + std::wstring(400, L'0') + L"1", &point, CountText::NotWhole},
        {L"-2147483648", &point, CountText::Whole, INT32_MIN},
        {L"-2147483648.5", &point, CountText::NotWhole},  // its even neighbour is in range
        {L"-2147483649", &point, CountText::Beyond},
        {L"2147483646.5", &point, CountText::NotWhole},
        {L"0002147483647", &point, CountText::Whole, INT32_MAX},
        {L"1e9999999999999999999999", &point, CountText::Beyond},
        {L"-0", &point, CountText::Whole, 0},
        {L"0.000e5", &point, CountText::NotWhole},
        {L"0e5", &point, CountText::Whole, 0},
        {L"  \u3000 ", &point, CountText::Whole, 0},  // blanks alone are empty
        {L"１，２３４", &point, CountText::Whole, 1234},
        {L"１０。５", &point, CountText::NotWhole},   // the ideographic full stop of a Chinese input method
        {L"１０．５", &point, CountText::NotWhole},
        {L"１０，５", &commaBlank, CountText::NotWhole},
        {L"－３", &point, CountText::Whole, -3},
        {L"1\u00A0234", &commaBlank, CountText::Whole, 1234},
        {L"1 234", &commaNoBreak, CountText::Whole, 1234},
        {L"1\u3000234", &commaNoBreak, CountText::Whole, 1234},
        {L"1  234", &commaBlank, CountText::NotANumber},
        {L"12abc", &point, CountText::NotANumber},
        {L"abc", &point, CountText::NotANumber},
        {L"1.", &point, CountText::NotWhole},
        {L".5", &point, CountText::NotWhole},
        {L".5", &commaDot, CountText::NotANumber},  // a group mark no digit comes before
        {L".", &point, CountText::NotANumber},
        {L"1.5e", &point, CountText::NotANumber},
        {L"1e", &point, CountText::NotANumber},
        {L"5,", &point, CountText::NotANumber},
        {L"--7", &point, CountText::NotANumber},
        {L"+7", &point, CountText::Whole, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text.substr(0, 24) << "'");
        const CountReading got = ReadCount(c.text, *c.fmt);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.value, c.value);
    }
}

TEST(Numbers, ARefusedCountSaysWhy) {
    EXPECT_EQ(CountRefusalText(CountText::Whole), L"");
    EXPECT_EQ(CountRefusalText(CountText::NotWhole), L"须为整数");
    EXPECT_EQ(CountRefusalText(CountText::Beyond), L"超出范围 (-2147483648 至 2147483647)");
    EXPECT_EQ(CountRefusalText(CountText::NotANumber), L"不是有效的数字");
}

TEST(Numbers, AmountsStayWhereCentsAreExact) {
    EXPECT_TRUE(AmountInRange(0));
    EXPECT_TRUE(AmountInRange(kMaxAmount));
    EXPECT_TRUE(AmountInRange(-kMaxAmount));
    EXPECT_FALSE(AmountInRange(1e12));
    EXPECT_FALSE(AmountInRange(-1e12));
    EXPECT_FALSE(AmountInRange(9999999.99 * 2147483647.0));
    EXPECT_FALSE(AmountInRange(std::nan("")));
    // A sum of two amounts within the bound is still a whole number of cents below 2^53.
    EXPECT_LT(2 * kMaxAmount * 100, 9007199254740992.0);
    EXPECT_EQ(AmountRangeText(), L"超出范围 (-999999999999.99 至 999999999999.99)");
}

TEST(Numbers, AnAmountIsReadAsWrittenOrRefusedWithItsReason) {
    const NumberFormat point{L'.', L','};
    const NumberFormat comma{L',', L'.'};
    const NumberFormat boxes{L'.', 0};
    const AmountText N = AmountText::Number, B = AmountText::Beyond, X = AmountText::NotANumber;
    const struct {
        const wchar_t* text;
        const NumberFormat& fmt;
        AmountText kind;
        double value;
    } cases[] = {
        {L"2.35", point, N, 2.35},
        {L" 0.35 ", point, N, 0.35},
        {L"", point, N, 0},
        {L"  ", point, N, 0},
        {L".35", point, N, 0.35},
        {L"5.", point, N, 5},
        {L"-12.75", point, N, -12.75},
        {L"+3", point, N, 3},
        {L"1,234.5", point, N, 1234.5},
        {L"12,345,678.9", point, N, 12345678.9},
        {L"１．５", point, N, 1.5},
        {L"1,5", comma, N, 1.5},
        {L"1.234,5", comma, N, 1234.5},
        {L"999999999999.99", point, N, kMaxAmount},
        {L"-999999999999.99", point, N, -kMaxAmount},
        {L"999999999999.9900", point, N, kMaxAmount},
        {L"0999999999999.98", point, N, 999999999999.98},
        {L"999999999999.981", point, N, 999999999999.981},
        {L"1,5", point, X, 0},
        {L"1,5", boxes, X, 0},
        {L"1,500", boxes, X, 0},
        {L"1234,567", point, X, 0},
        {L"1,23,456", point, X, 0},
        {L",5", point, X, 0},
        {L"5,", point, X, 0},
        {L"abc", point, X, 0},
        {L"1.2.3", point, X, 0},
        {L"1e5", point, X, 0},
        {L"1.5", comma, X, 0},
        {L".", point, X, 0},
        {L"-", point, X, 0},
        {L"1 000", point, X, 0},
        {L"12abc", point, X, 0},
        {L"1000000000000", point, B, 0},
        {L"999999999999.991", point, B, 0},
        {L"-1000000000000.00", point, B, 0},
        {L"21474836448525200", point, B, 0},
        {L"1000000000000000000000000000000000000000000", point, B, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " with '" << static_cast<char>(c.fmt.decimal)
                                        << "' as the decimal mark");
        const AmountReading r = ReadAmount(c.text, c.fmt);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.ok(), c.kind == N);
        if (r.ok()) {
            EXPECT_DOUBLE_EQ(r.value, c.value);
        }
    }
    EXPECT_EQ(AmountRefusalText(N), L"");
    EXPECT_EQ(AmountRefusalText(X), L"不是有效的数字");
    EXPECT_EQ(AmountRefusalText(B), AmountRangeText());
}

TEST(Numbers, DoubleParsing) {
    EXPECT_DOUBLE_EQ(ParseDouble(L"1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(ParseDouble(L""), 0.0);
    EXPECT_DOUBLE_EQ(ParseDouble(L"abc"), 0.0);
    EXPECT_DOUBLE_EQ(ParseDouble(L" -12.75 "), -12.75);
    EXPECT_DOUBLE_EQ(ParseDouble(L"1,234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(ParseDouble(L"1e999"), 0.0);  // overflow is not a number
}

TEST(Numbers, LocaleSeparators) {
    const NumberFormat german{L',', L'.'};
    EXPECT_DOUBLE_EQ(ParseDouble(L"1.234,5", german), 1234.5);
    EXPECT_EQ(ParseInteger(L"2,5", german), 2);
    EXPECT_DOUBLE_EQ(ParseDouble(L"1.5", german), 15.0);  // '.' is a group separator there
}

TEST(Numbers, RoundValueHalfUp) {
    const struct { double v; int16_t n; double want; } cases[] = {
        {2.5, 0, 3.0}, {-2.5, 0, -2.0}, {1.234, 2, 1.23}, {1.235, 2, 1.24},
        {1.005, 2, 1.00},  // the double nearest 1.005 lies below it
        {-1.5, 0, -1.0}, {0.0, 2, 0.0}, {123.456, 1, 123.5}, {99.995, 2, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " to " << c.n);
        EXPECT_DOUBLE_EQ(RoundValue(c.v, c.n), c.want);
    }
}

TEST(Numbers, FitImageSize) {
    const struct { int16_t bw, bh, w, h, wantW, wantH; } cases[] = {
        {3000, 1500, 6000, 1500, 3000, 750},
        {3000, 1500, 1000, 1000, 1000, 1000},  // never enlarged
        {3000, 1500, 1500, 3000, 750, 1500},
        {100, 100, 300, 150, 100, 50},
        {100, 100, 250, 100, 100, 40},
        {10, 10, 0, 20, 0, 10},  // a zero width does not divide by zero into garbage
    };
    for (const auto& c : cases) {
        int16_t w = c.bw, h = c.bh;
        FitImageSize(w, h, c.w, c.h);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

}  // namespace
