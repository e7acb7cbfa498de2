// The drawing surface's font: text on it is drawn in the font it was given, and the font
// goes back out of the surface's DC before the DC goes, so its owner can delete it.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/gdi/GdiHandles.h"

using namespace tavrin;

namespace {

LONG TextWidth(HDC dc) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, L"WWWW", 4, &sz);
    return sz.cx;
}

TEST(DibSectionTest, UsesTheFontItIsGivenAndGivesItBack) {
    gdi::Font big(CreateFontW(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial"));
    ASSERT_TRUE(big);
    gdi::DibSection s;
    ASSERT_TRUE(s.Create(8, 8));
    const HGDIOBJ own = GetCurrentObject(s.dc(), OBJ_FONT);
    const LONG plain = TextWidth(s.dc());
    s.UseFont(big.get());
    EXPECT_EQ(GetCurrentObject(s.dc(), OBJ_FONT), big.get());
    EXPECT_GT(TextWidth(s.dc()), plain);
    s.UseFont(big.get());  // again: the DC's own font is still the one that goes back
    ASSERT_TRUE(s.Create(16, 16)) << "made again: a new DC with its own font";
    EXPECT_NE(GetCurrentObject(s.dc(), OBJ_FONT), big.get());
    EXPECT_EQ(GetCurrentObject(s.dc(), OBJ_FONT), own);
    s.UseFont(big.get());
    s.Reset();
    HFONT f = big.release();
    EXPECT_TRUE(DeleteObject(f));
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(f, sizeof lf, &lf), 0) << "deleted, not waiting for a DC to let go";
}

}  // namespace
