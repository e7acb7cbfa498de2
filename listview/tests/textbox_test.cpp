// The text box's number filter and layer layout, and the control's text shortening.
#include <gtest/gtest.h>

#include "listview/core/TextBoxModel.h"
#include "listview/core/TextFit.h"

using namespace tavrin::listview;

TEST(TextBox, NumberFilter) {
    struct Case { bool number; int16_t key, want; };
    const Case cases[] = {
        {true, '0', '0'}, {true, '9', '9'}, {true, '.', '.'}, {true, 8, 8},
        {true, 'a', 0},   {true, '-', 0},   {true, 13, 0},    {true, 22, 0}, {true, ' ', 0},
        {false, 'a', 'a'}, {false, '-', '-'}, {false, 13, 13},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterKeyAscii(c.number, c.key), c.want) << c.key;
    // Typing 1, 2, point, 5 and a letter.
    std::wstring text;
    for (int16_t k : {'1', '2', '.', '5', 'x'})
        if (int16_t passed = FilterKeyAscii(true, k)) text += static_cast<wchar_t>(passed);
    EXPECT_EQ(text, L"12.5");
}

TEST(TextBox, LayersPerBorderWidth) {
    struct Case { int32_t border; Rect label, text; };
    const Case cases[] = {
        {0, {0, 0, 65, 20}, {2, 2, 62, 19}},
        {1, {1, 1, 64, 19}, {3, 3, 61, 18}},
        {3, {3, 3, 62, 17}, {5, 5, 59, 16}},
    };
    for (const auto& c : cases) {
        auto l = ArrangeTextBox(65, 20, c.border);
        EXPECT_EQ(l.label, c.label) << c.border;
        EXPECT_EQ(l.text, c.text) << c.border;
        EXPECT_EQ(l.region, (Rect{0, 0, 66, 21}));
    }
}

TEST(TextFit, CutsByTheEstimate) {
    TextMetrics m;
    m.unit = 10;
    EXPECT_EQ(FitText(L"abcdef", 100, m), L"abcdef");
    // The sum passes 25 after "abc"; at the 4th character the text is cut to 2.
    EXPECT_EQ(FitText(L"abcdef", 25, m), L"ab");
    EXPECT_EQ(FitText(L"中文字", 25, m), L"中");
    // The last character may overshoot.
    EXPECT_EQ(FitText(L"abc", 25, m), L"abc");
    // A negative limit leaves nothing, without reading before the text.
    EXPECT_EQ(FitText(L"abc", -5, m), L"");
    EXPECT_EQ(FitText(L"", -5, m), L"");
}

TEST(TextFit, DotsOnlyWhenTooWide) {
    TextMetrics m;
    m.unit = 10;
    EXPECT_EQ(FitTextWithDots(L"abc", 30, m), L"abc");
    // 60 - 30 for the dots: the sum passes 30 at the 5th character.
    EXPECT_EQ(FitTextWithDots(L"abcdefgh", 60, m), L"abc...");
    // Narrower than the dots themselves: only the dots.
    EXPECT_EQ(FitTextWithDots(L"abcdefgh", 20, m), L"...");
}

TEST(TextFit, CaptionLinesEndWithDots) {
    TextMetrics m;
    m.unit = 6;
    // Cell 68 x 68, icon 32: (68 - 32 - 4) / 14 = 2 lines of 64 pixels.
    auto lines = CaptionLines(L"abcdefghijklmnopqrstuvwxyz0123456789", 68, 68, 32, m);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"abcdefghij");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), L"...");
    auto one = CaptionLines(L"short", 68, 68, 32, m);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], L"short");
}
