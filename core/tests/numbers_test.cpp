#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>
#include <limits>

#include "core/Numbers.h"

using namespace tavrin::core;

namespace {

struct IntCase {
    const wchar_t* text;
    int32_t integer;   // ParseInteger
    int32_t count;     // ParseCount without the flag
    int32_t countOne;  // ParseCount with the flag
    bool beyond = false;  // a number beyond 32 bits: ParseInt32 has nothing, CheckCount says so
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
        {L"2147483647.5", -1, 0, 1, true},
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
        EXPECT_EQ(CheckCount(c.text) == CountText::Beyond, c.beyond);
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
        {L"10.0", CountText::Whole},        {L"2.5e1", CountText::Whole},
        {L"-3", CountText::Whole},          {L"", CountText::Whole},  // no number: the fallback
        {L"abc", CountText::Whole},         {L"1.", CountText::Whole},
        {L"10.5", CountText::NotWhole},     {L"0.1", CountText::NotWhole},
        {L"-2.5", CountText::NotWhole},     {L"1e-1", CountText::NotWhole},
        {L"2147483647.4", CountText::NotWhole},
        // A comma where a decimal-comma region puts its mark is no group of thousands.
        {L"10,5", CountText::NotWhole},     {L"1,23", CountText::NotWhole},
        {L"1,2345", CountText::NotWhole},   {L"1,234", CountText::Whole},
        {L"-1,234,567", CountText::Whole},
        {L"2147483648", CountText::Beyond}, {L"2147483647.5", CountText::Beyond},
        {L"-1e10", CountText::Beyond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(CheckCount(c.text), c.want);
    }
    EXPECT_EQ(CheckCount(L"1,5", NumberFormat{L',', L'.'}), CountText::NotWhole);
    EXPECT_EQ(CheckCount(L"1.500", NumberFormat{L',', L'.'}), CountText::Whole);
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
