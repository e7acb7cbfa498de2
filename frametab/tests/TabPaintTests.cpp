// What a tab looks like: its body's piece sequence for every bar side, its caption's
// cut and place, its icon's place and the kept-image slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frametab/core/TabPaint.h"

using namespace tavrin::frametab;

namespace {

// --- FitCaption ---

bool Wide(wchar_t c) { return c >= 0x80; }

TEST(FitCaptionTest, CutsByTheEstimate) {
    // TextWidth("A") = 120 and TextWidth("...") = 90 twips.
    struct Case {
        const wchar_t* caption;
        int16_t width;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"ABCDEFGHIJ", 900, L"ABCDEF..."},
        {L"一二三四五六七", 900, L"一二三..."},
        {L"ABCDEFGH", 960, L"ABCDEFGH"},    // exactly the estimate: not cut
        {L"ABCDEFGHI", 960, L"ABCDEFG..."},  // one more letter: cut, 870 left for the letters
        {L"ABCDEF", 400, L"ABC"},           // narrow room: no "..."
        {L"AB", 400, L"AB"},
        {L"一二", 300, L"一"},
        {L"一二", 200, L""},                // narrower than the first character
        {L"", 900, L""},
        {L"A一B", 600, L"A一B"},           // 120 + 240 + 120 fits
        {L"基本信息", 765, L"基本信..."},     // the 60-pixel tab of the order editor (765 twips)
        {L"AB一CD", 470, L"AB一"},          // narrow (470 < 3 x 120 + 120): the double-byte one overshoots
        {L"AB一CD", 480, L"AB一..."},       // not narrow: 390 left for the characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitCaption(c.caption, c.width, 120, 90, Wide), c.expected) << c.width;
}

TEST(FitCaptionTest, RoundsTheMeasuresAndHonoursAWholeMeasuredFit) {
    // 119.5 rounds to 120 (halves to even) and 90.5 to 90: the same cut as above.
    EXPECT_EQ(FitCaption(L"ABCDEFGHIJ", 900, 119.5, 90.5, Wide), L"ABCDEF...");
    // A caption that measures within the room is never cut, though the estimate says so.
    EXPECT_EQ(FitCaption(L"基本信息", 765, 105, 135, Wide, 720), L"基本信息");
    EXPECT_EQ(FitCaption(L"基本信息", 765, 105, 135, Wide, 766), L"基本信...");
    EXPECT_EQ(FitCaption(L"基本信息", 765, 105, 135, Wide, -1), L"基本信...") << "no measure: the estimate rules";
    EXPECT_EQ(FitCaption(L"", 765, 105, 135, Wide, 0), L"");
}

// --- geometry of captions and icons ---

SkinData Pieces() {
    SkinData s;
    auto set = [&](int i, int l, int r, int t, int b) { s.Rects[i] = {l, t, r, b, r - l + 1, b - t + 1}; };
    set(FillPic0, 79, 79, 0, 21);
    set(FillPic1, 120, 120, 0, 21);
    set(FillPic2, 120, 120, 0, 21);
    set(LeftPic0, 13, 16, 0, 21);
    set(LeftPic1, 0, 3, 166, 187);
    set(LeftPic2, 0, 2, 166, 187);  // 3 wide, to tell the states apart
    set(RightPic0, 206, 210, 166, 187);
    set(RightPic1, 197, 200, 0, 21);
    set(RightPic2, 197, 199, 0, 21);  // 3 wide
    set(Line0, 61, 61, 166, 187);
    set(Line1, 115, 115, 0, 21);
    set(Line2, 115, 115, 0, 21);
    return s;
}

LayoutState Bar(TabPosValue pos, int l, int t, int r, int b) {
    LayoutState st;
    st.HorizontalBar = pos == kWindowTop || pos == kWindowBottom;
    st.BarRect.Set(l, t, r, b);
    st.VisibleTabCount = 4;
    return st;
}

TEST(CaptionPlaceTest, HorizontalRectangles) {
    struct Case {
        int slot;
        uint8_t state;
        int32_t half;
        int16_t xj, yj, gap;
        int l, t, r, b;
    };
    const Case cases[] = {
        // top = 22 / 2 + 0 - 7 = 4; left past the state's left edge; right before RightPic0.
        {0, 0, 7, 2, -1, 0, 12, 3, 21, 26},
        {1, 2, 7, 0, 0, 0, 29, 4, 41, 26},
        {1, 2, 7, 0, 0, 3, 29, 4, 38, 26},
        // A line taller than the bar starts at the bar's top.
        {0, 1, 20, 0, 0, 0, 10, 0, 21, 22},
    };
    const SkinData skin = Pieces();
    for (const Case& c : cases) {
        FrameTabProperties p;
        p.CaptionXjust = c.xj;
        p.CaptionYjust = c.yj;
        p.TabToTab = c.gap;
        const LayoutRect r = HorizontalCaptionRect(Bar(kWindowTop, 6, 0, 86, 22), p, skin, c.slot, c.state, c.half);
        EXPECT_EQ(r.Left, c.l) << c.slot;
        EXPECT_EQ(r.Top, c.t) << c.slot;
        EXPECT_EQ(r.Right, c.r) << c.slot;
        EXPECT_EQ(r.Bottom, c.b) << c.slot;
    }
}

TEST(CaptionPlaceTest, TurnedCaptionsStartAtTheirRoomsEnd) {
    struct Case {
        TabPosValue pos;
        int32_t captionPos;
        int32_t bytes;
        int x, y;
    };
    // Slot 0 from y 6, 20 long, state 0: the room ends at 6 + 20 - 5 = 21 and is
    // 20 - 5 - 4 = 11 long; the text is estimated at 6 pixels a byte.
    const Case cases[] = {
        {kWindowLeft, 0, 1, 6, 16},   // 21 - |11 - 6|
        {kWindowLeft, 1, 1, 6, 19},   // 21 - round(2.5) = 21 - 2
        {kWindowLeft, 2, 1, 6, 21},
        {kWindowLeft, 7, 1, 6, 21},   // any other alignment as right
        {kWindowLeft, 0, 4, 6, 8},    // 21 - |11 - 24|
        {kWindowLeft, 1, 4, 6, 15},   // 21 - round(6.5) = 21 - 6
        {kWindowRight, 2, 1, 284, 21},
    };
    const SkinData skin = Pieces();
    for (const Case& c : cases) {
        FrameTabProperties p;
        p.TabPos = c.pos;
        p.CaptionPos = c.captionPos;
        p.CaptionXjust = 1;
        const LayoutState st = c.pos == kWindowLeft ? Bar(kWindowLeft, 0, 6, 22, 86) : Bar(kWindowRight, 278, 6, 300, 86);
        const PointI o = VerticalCaptionOrigin(st, p, skin, 0, 0, c.bytes);
        EXPECT_EQ(o.x, c.x) << c.pos << "/" << c.captionPos << "/" << c.bytes;
        EXPECT_EQ(o.y, c.y) << c.pos << "/" << c.captionPos << "/" << c.bytes;
    }
    // A fill narrower than the font: on a left bar (9 - 12) \ 2 truncates to -1, on a
    // right bar Int(-1.5) rounds down to -2; CaptionYjust moves along the bar.
    SkinData thin = Pieces();
    thin.Rects[FillPic0].Height = 9;
    FrameTabProperties p;
    p.TabPos = kWindowLeft;
    p.CaptionYjust = -3;
    p.CaptionPos = 2;
    EXPECT_EQ(VerticalCaptionOrigin(Bar(kWindowLeft, 0, 6, 22, 86), p, thin, 1, 0, 2), (PointI{0 + 13 - 1, 41 - 3}));
    p.TabPos = kWindowRight;
    EXPECT_EQ(VerticalCaptionOrigin(Bar(kWindowRight, 278, 6, 300, 86), p, thin, 1, 0, 2), (PointI{278 - 2, 41 - 3}));
}

// A turned caption runs upward from where it starts: it may start no later than the
// close button's near edge. Slot 0 of a left bar from y 6; the button is 12 long and
// ends at the slot's end less DelBtnYJust and the 1-pixel line.
TEST(CaptionPlaceTest, TurnedCaptionsStopBeforeTheCloseButton) {
    struct Case {
        bool delButton;
        int16_t barWidth, delBtnYJust;
        int32_t end, length;
    };
    const Case cases[] = {
        {false, 40, 0, 41, 31},   // no button: the whole room, 6 + 40 - 5 long 40 - 4 - 5
        {true, 40, 0, 33, 23},    // button from 6 + 40 - 1 - 12 = 33
        {true, 40, 10, 23, 13},   // moved 10 towards the caption
        {true, 40, -10, 41, 31},  // moved past the room's end: the room stays whole
        {true, 20, 0, 13, 3},     // a short tab keeps 3 pixels
    };
    SkinData skin = Pieces();
    skin.Icons.push_back({L"DELETE", L"delete.png", 12, 12});
    skin.DeleteIcon = 0;
    for (const Case& c : cases) {
        FrameTabProperties p;
        p.TabPos = kWindowLeft;
        p.DelButton = c.delButton;
        p.BarWidth = c.barWidth;
        p.DelBtnYJust = c.delBtnYJust;
        const CaptionRun run = VerticalCaptionBeforeButton(Bar(kWindowLeft, 0, 6, 22, 200), p, skin, 0, 0);
        EXPECT_EQ(run.end, c.end) << c.delButton << "/" << c.barWidth << "/" << c.delBtnYJust;
        EXPECT_EQ(run.length, c.length) << c.delButton << "/" << c.barWidth << "/" << c.delBtnYJust;
    }
}

TEST(IconPlaceTest, IconsOnEveryBarSide) {
    struct Case {
        TabPosValue pos;
        uint8_t state;
        int w, h;
        PointI at;
    };
    SkinData skin = Pieces();
    skin.Rects[FillPic0].Height = 18;  // normal tabs 4 lower than the active one on a top bar
    const Case cases[] = {
        {kWindowTop, 2, 20, 20, {6 + 3 + 1, 0 + -1 + 0}},    // y: Int((18 - 20) / 2) = -1
        {kWindowTop, 0, 16, 16, {6 + 4 + 1, 0 + 1 + 4}},     // + FillPic2 - F = 22 - 18
        {kWindowBottom, 0, 16, 16, {6 + 4 + 1, 178 + 1}},    // no lift on a bottom bar
        {kWindowLeft, 2, 20, 20, {0 + 1 + 1 + 0, 6 + 3 + 2}}, // x: Int((22 - 20) / 2) + IcoXjust, on the left + W - F = 0
        {kWindowLeft, 0, 16, 16, {0 + 1 + 1 + 4, 6 + 4 + 2}}, // F of state 0 is 18: + 22 - 18
        {kWindowRight, 0, 16, 16, {278 + 1 + 1, 6 + 4 + 2}},
    };
    for (const Case& c : cases) {
        FrameTabProperties p;
        p.TabPos = c.pos;
        p.IcoXjust = 1;
        p.IcoYjust = 2;
        LayoutState st;
        switch (c.pos) {
            case kWindowTop: st = Bar(c.pos, 6, 0, 86, 22); break;
            case kWindowBottom: st = Bar(c.pos, 6, 178, 86, 200); break;
            case kWindowLeft: st = Bar(c.pos, 0, 6, 22, 86); break;
            default: st = Bar(c.pos, 278, 6, 300, 86); break;
        }
        EXPECT_EQ(IconOrigin(st, p, skin, 0, c.state, c.w, c.h), c.at) << c.pos << "/" << int(c.state);
    }
}

TEST(KeptImageTest, SlotsOfIconsAndCloseButtons) {
    // Icon looks "00", "03", "10", "13", "20", "23"; close-button looks "00" ... "21".
    EXPECT_EQ(IconStateSlot(0, false), 0);
    EXPECT_EQ(IconStateSlot(0, true), 1);
    EXPECT_EQ(IconStateSlot(1, false), 2);
    EXPECT_EQ(IconStateSlot(1, true), 3);
    EXPECT_EQ(IconStateSlot(2, false), 4);
    EXPECT_EQ(IconStateSlot(2, true), 5);
    EXPECT_EQ(CloseButtonSlot(0, 0), 0);
    EXPECT_EQ(CloseButtonSlot(0, 3), 1);
    EXPECT_EQ(CloseButtonSlot(1, 0), 2);
    EXPECT_EQ(CloseButtonSlot(1, 3), 3);
    EXPECT_EQ(CloseButtonSlot(2, 1), 4) << "any look but 3 is the grey one";
    EXPECT_EQ(CloseButtonSlot(2, 3), 5);
    EXPECT_EQ(TabVisualState(3, 3, 3), kTabActive) << "active wins over hot";
    EXPECT_EQ(TabVisualState(2, 3, 2), kTabHot);
    EXPECT_EQ(TabVisualState(1, 3, 2), kTabNormal);
}

// --- tab bodies through a recording pcMemDC ---

class Recorder final : public SkinBlitter {
public:
    std::vector<std::string> calls;
    void StretchDraw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                     int32_t hs) override {
        Stretch("Stretch", x, y, w, h, xs, ys, ws, hs);
    }
    void Stretch90Draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                       int32_t hs) override {
        Stretch("Stretch90", x, y, w, h, xs, ys, ws, hs);
    }
    void Stretch180Draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                        int32_t hs) override {
        Stretch("Stretch180", x, y, w, h, xs, ys, ws, hs);
    }
    void Stretch270Draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                        int32_t hs) override {
        Stretch("Stretch270", x, y, w, h, xs, ys, ws, hs);
    }
    void Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool m) override {
        Copy("Draw", xs, ys, ws, hs, x, y, m);
    }
    void Plg90Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool m) override {
        Copy("Plg90", xs, ys, ws, hs, x, y, m);
    }
    void Plg180Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool m) override {
        Copy("Plg180", xs, ys, ws, hs, x, y, m);
    }
    void Plg270Draw(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool m) override {
        Copy("Plg270", xs, ys, ws, hs, x, y, m);
    }

private:
    static std::string N(std::initializer_list<int32_t> v) {
        std::string s;
        for (int32_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
        return s;
    }
    void Stretch(const char* op, int32_t x, int32_t y, int32_t w, int32_t h, int32_t xs, int32_t ys, int32_t ws,
                 int32_t hs) {
        calls.push_back(std::string(op) + "(" + N({x, y, w, h}) + "<-" + N({xs, ys, ws, hs}) + ")");
    }
    void Copy(const char* op, int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t x, int32_t y, bool m) {
        calls.push_back(std::string(op) + "(" + N({xs, ys, ws, hs}) + "->" + N({x, y}) + (m ? " mask)" : ")"));
    }
};

// Pieces of different heights, so that every alignment rule shows: the normal fill is
// 18 high, the normal edges 20, the active pieces 22.
SkinData BodySkin() {
    SkinData s;
    auto set = [&](int i, int l, int r, int t, int b) { s.Rects[i] = {l, t, r, b, r - l + 1, b - t + 1}; };
    set(FillPic0, 79, 79, 4, 21);
    set(FillPic2, 120, 120, 0, 21);
    set(LeftPic0, 13, 16, 2, 21);
    set(LeftPic2, 0, 3, 166, 187);
    set(RightPic0, 206, 210, 168, 187);
    set(RightPic2, 197, 200, 0, 21);
    set(Line0, 61, 61, 166, 187);
    set(Line2, 115, 115, 0, 21);
    return s;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// Three visible tabs of 30 pixels: slot 0 the first, 1 another, 2 the last. Horizontal
// bars start at x 10 (top y 5), vertical ones at y 10 (left x 4). TabToTab 2.
TEST(TabBodyTest, PieceSequencePerBarSideBorderAndPlace) {
    struct Case {
        TabPosValue pos;
        bool border;
        int slot;
        uint8_t state;
        const char* expected;
    };
    const Case cases[] = {
        // Top bar, every tab with both edges, each piece on the active piece's base line.
        {kWindowTop, true, 0, 0, "Stretch(14,9,19,18<-79,4,1,18) Draw(13,2,4,20->10,7 mask) Draw(206,168,5,20->33,7 mask)"},
        {kWindowTop, true, 1, 0, "Stretch(44,9,19,18<-79,4,1,18) Draw(13,2,4,20->40,7 mask) Draw(206,168,5,20->63,7 mask)"},
        {kWindowTop, true, 2, 0, "Stretch(74,9,19,18<-79,4,1,18) Draw(13,2,4,20->70,7 mask) Draw(206,168,5,20->93,7 mask)"},
        {kWindowTop, true, 1, 2, "Stretch(44,5,20,22<-120,0,1,22) Draw(0,166,4,22->40,5 mask) Draw(197,0,4,22->64,5 mask)"},
        // Top bar without borders: shared separators, edges only at the run's ends, all at y 5.
        {kWindowTop, false, 0, 0, "Stretch(14,5,25,18<-79,4,1,18) Draw(13,2,4,20->10,5 mask)"},
        {kWindowTop, false, 1, 0, "Stretch(40,5,29,18<-79,4,1,18) Draw(61,166,1,22->39,5)"},
        {kWindowTop, false, 2, 0, "Stretch(70,5,25,18<-79,4,1,18) Draw(206,168,5,20->95,5 mask) Draw(61,166,1,22->69,5)"},
        {kWindowTop, false, 1, 2, "Stretch(40,5,29,22<-120,0,1,22) Draw(115,0,1,22->39,5)"},
        // Bottom bar: the pieces upside down, all starting at the bar's top.
        {kWindowBottom, true, 0, 0, "Stretch180(14,5,19,18<-79,4,1,18) Plg180(13,2,4,20->10,5 mask) Plg180(206,168,5,20->33,5 mask)"},
        {kWindowBottom, true, 1, 0, "Stretch180(44,5,19,18<-79,4,1,18) Plg180(13,2,4,20->40,5 mask) Plg180(206,168,5,20->63,5 mask)"},
        {kWindowBottom, true, 2, 0, "Stretch180(74,5,19,18<-79,4,1,18) Plg180(13,2,4,20->70,5 mask) Plg180(206,168,5,20->93,5 mask)"},
        {kWindowBottom, false, 0, 0, "Stretch180(14,5,25,18<-79,4,1,18) Plg180(13,2,4,20->10,5 mask)"},
        {kWindowBottom, false, 1, 0, "Stretch180(40,5,29,18<-79,4,1,18) Plg180(61,166,1,22->39,5)"},
        {kWindowBottom, false, 2, 0, "Stretch180(70,5,25,18<-79,4,1,18) Plg180(206,168,5,20->95,5 mask) Plg180(61,166,1,22->69,5)"},
        // Left bar: turned a quarter; with borders every piece takes the fill's x (4 + 22 - 18).
        {kWindowLeft, true, 0, 0, "Stretch90(8,14,18,19<-79,4,1,18) Plg90(13,2,4,20->8,10 mask) Plg90(206,168,5,20->8,33 mask)"},
        {kWindowLeft, true, 1, 0, "Stretch90(8,44,18,19<-79,4,1,18) Plg90(13,2,4,20->8,40 mask) Plg90(206,168,5,20->8,63 mask)"},
        {kWindowLeft, true, 2, 0, "Stretch90(8,74,18,19<-79,4,1,18) Plg90(13,2,4,20->8,70 mask) Plg90(206,168,5,20->8,93 mask)"},
        {kWindowLeft, true, 1, 2, "Stretch90(4,44,22,20<-120,0,1,22) Plg90(0,166,4,22->4,40 mask) Plg90(197,0,4,22->4,64 mask)"},
        {kWindowLeft, false, 0, 0, "Stretch90(4,14,18,25<-79,4,1,18) Plg90(13,2,4,20->4,10 mask)"},
        {kWindowLeft, false, 1, 0, "Stretch90(4,40,18,29<-79,4,1,18) Plg90(61,166,1,22->4,39)"},
        {kWindowLeft, false, 2, 0, "Stretch90(4,70,18,25<-79,4,1,18) Plg90(206,168,5,20->4,95 mask) Plg90(61,166,1,22->4,69)"},
        // Right bar: turned the other way, all pieces at the bar's left.
        {kWindowRight, true, 0, 0, "Stretch270(4,14,18,19<-79,4,1,18) Plg270(13,2,4,20->4,10 mask) Plg270(206,168,5,20->4,33 mask)"},
        {kWindowRight, true, 1, 0, "Stretch270(4,44,18,19<-79,4,1,18) Plg270(13,2,4,20->4,40 mask) Plg270(206,168,5,20->4,63 mask)"},
        {kWindowRight, true, 2, 0, "Stretch270(4,74,18,19<-79,4,1,18) Plg270(13,2,4,20->4,70 mask) Plg270(206,168,5,20->4,93 mask)"},
        {kWindowRight, false, 0, 0, "Stretch270(4,14,18,25<-79,4,1,18) Plg270(13,2,4,20->4,10 mask)"},
        {kWindowRight, false, 1, 0, "Stretch270(4,40,18,29<-79,4,1,18) Plg270(61,166,1,22->4,39)"},
        {kWindowRight, false, 2, 0, "Stretch270(4,70,18,25<-79,4,1,18) Plg270(206,168,5,20->4,95 mask) Plg270(61,166,1,22->4,69)"},
    };
    const SkinData skin = BodySkin();
    for (const Case& c : cases) {
        FrameTabProperties p;
        p.TabPos = c.pos;
        p.TabBorder = c.border;
        p.TabToTab = 2;
        p.BarWidth = 30;
        LayoutState st = c.pos == kWindowTop || c.pos == kWindowBottom ? Bar(c.pos, 10, 5, 100, 27)
                                                                       : Bar(c.pos, 4, 10, 26, 100);
        Recorder rec;
        PaintTabBody(rec, st, p, skin, c.slot, 3, c.state);
        EXPECT_EQ(Join(rec.calls), c.expected) << "TabPos " << c.pos << " border " << c.border << " slot " << c.slot
                                               << " state " << int(c.state);
    }
}

TEST(TabBodyTest, ALoneVisibleTabIsTheFirst) {
    FrameTabProperties p;
    p.BarWidth = 30;
    p.TabToTab = 2;
    Recorder rec;
    PaintTabBody(rec, Bar(kWindowTop, 10, 5, 40, 27), p, BodySkin(), 0, 1, 0);
    EXPECT_EQ(Join(rec.calls), "Stretch(14,5,25,18<-79,4,1,18) Draw(13,2,4,20->10,5 mask)")
        << "its left edge, a fill ending a separator short, and no right edge";
}

}  // namespace
