#pragma once
// What a tab looks like: its visual state, the skin pieces of its body and where they
// go for every bar side, and where its caption, icon and close button sit. Portable:
// the painters on the Windows side hand these numbers to pcMemDC and GDI.
#include <cstdint>
#include <functional>
#include <string>

#include "frametab/core/Layout.h"
#include "frametab/core/Properties.h"
#include "frametab/core/Skin.h"

namespace tavrin::frametab {

enum TabVisual : uint8_t { kTabNormal = 0, kTabHot = 1, kTabActive = 2 };

// 2 for the active tab, else 1 for the hot tab, else 0.
uint8_t TabVisualState(int16_t index, int16_t activeTab, int16_t hotTab);

// The skin pieces of one visual state.
struct TabPieces {
    SkinRect F;  // fill, stretched along the bar
    SkinRect L;  // left edge (magenta transparent)
    SkinRect R;  // right edge (magenta transparent)
    SkinRect N;  // separator between neighbours (opaque)
};
TabPieces PiecesOf(const SkinData& skin, uint8_t state);

// The pcMemDC copies the tab painter makes out of the skin bitmap onto the control
// surface (argument orders as pcMemDC has them).
class SkinBlitter {
public:
    virtual ~SkinBlitter() = default;
    virtual void StretchDraw(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                             int32_t wSrc, int32_t hSrc) = 0;
    virtual void Stretch90Draw(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                               int32_t wSrc, int32_t hSrc) = 0;
    virtual void Stretch180Draw(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                                int32_t wSrc, int32_t hSrc) = 0;
    virtual void Stretch270Draw(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                                int32_t wSrc, int32_t hSrc) = 0;
    virtual void Draw(int32_t xSrc, int32_t ySrc, int32_t wSrc, int32_t hSrc, int32_t xDst, int32_t yDst,
                      bool useMask) = 0;
    virtual void Plg90Draw(int32_t xSrc, int32_t ySrc, int32_t wSrc, int32_t hSrc, int32_t xDst, int32_t yDst,
                           bool useMask) = 0;
    virtual void Plg180Draw(int32_t xSrc, int32_t ySrc, int32_t wSrc, int32_t hSrc, int32_t xDst, int32_t yDst,
                            bool useMask) = 0;
    virtual void Plg270Draw(int32_t xSrc, int32_t ySrc, int32_t wSrc, int32_t hSrc, int32_t xDst, int32_t yDst,
                            bool useMask) = 0;
};

// The body of the visible tab at relative slot r (0 <= r < visibleCount) in the given
// visual state. With TabBorder every tab gets both edges; without it the visible run
// shares separators and only its ends get edge pieces.
void PaintTabBody(SkinBlitter& out, const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                  int visibleCount, uint8_t state);

// Room left for a caption between the state's edge pieces, in pixels.
int32_t CaptionRoomPixels(const FrameTabProperties& p, const SkinData& skin, uint8_t state);

// Rectangle of a caption on a horizontal bar; halfLine is half a text line's height in pixels.
LayoutRect HorizontalCaptionRect(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                                 uint8_t state, int32_t halfLine);

struct PointI {
    int32_t x = 0, y = 0;
    bool operator==(const PointI& o) const { return x == o.x && y == o.y; }
};

// Height of the turned caption font, in pixels.
constexpr int32_t kVerticalFontHeight = 12;

// The part of a turned caption's room before the tab's close button (the whole room
// when the tab shows none): the latest place a caption may start, since it runs upward
// from there, and the room's length up to it, in pixels.
struct CaptionRun {
    int32_t end = 0, length = 0;
};
CaptionRun VerticalCaptionBeforeButton(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                                       uint8_t state);

// Start of a turned caption on a vertical bar (the text runs upward from it); textBytes
// is the fitted caption's length in bytes of the ANSI code page.
PointI VerticalCaptionOrigin(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r,
                             uint8_t state, int32_t textBytes);

// Top-left corner of a tab icon of w x h pixels (the file's size, before any turn).
PointI IconOrigin(const LayoutState& st, const FrameTabProperties& p, const SkinData& skin, int r, uint8_t state,
                  int32_t w, int32_t h);

// Cache slots of an icon record's six kept images: the visual state, then enabled or not
// for a tab icon, then the close button's look (3 coloured, anything else grey).
int IconStateSlot(uint8_t state, bool enabled);
int CloseButtonSlot(uint8_t state, uint8_t look);

// Cuts a caption to the room it has (twips), estimating every character from the width
// of "A" (unit) and a double-byte character as two of them; a cut caption in a room
// that is not narrow ends in "...". Cuts fall between characters. measuredTwips, when
// not negative, is the whole caption's measured width: a caption that fits as measured
// is never cut, whatever the estimate says (fonts whose "A" is wider than half a
// double-byte character would otherwise lose captions that fit).
std::wstring FitCaption(const std::wstring& caption, int16_t width, double unitTwips, double ellipsisTwips,
                        const std::function<bool(wchar_t)>& isDoubleByte, double measuredTwips = -1);

}  // namespace tavrin::frametab
