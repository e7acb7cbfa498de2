// pcMemDC against per-pixel references computed here from the source pattern.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <functional>

#include "common/gdi/GdiHandles.h"
#include "common/memdc/MemDC.h"

using tavrin::pcMemDC;

namespace {

// A 32-bit top-down DIB section to draw into and read back.
class Dib {
public:
    // The indexing in Set and Get takes rows of exactly w_ pixels from the top down; a 32-bit row
    // needs no padding, since w * 4 bytes is always a multiple of 4. The old object is kept so the
    // destructor can put it back.
    Dib(int w, int h) : w_(w), h_(h) {
        const BITMAPINFO bi = tavrin::gdi::TopDownDib32(w, h);
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bmp_);
    }
    // The bitmap is selected out before DeleteObject because GDI will not delete a bitmap still
    // selected into a DC; the DC goes last.
    ~Dib() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bmp_; }
    void Set(int x, int y, COLORREF c) {
        // A 32-bit DIB pixel read as a uint32 is 0x00RRGGBB, while a COLORREF is 0x00BBGGRR, so
        // the channels are moved. For example, RGB(10, 30, 200) is stored as 0x000A1EC8.
        bits_[y * w_ + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    COLORREF Get(int x, int y) const {
        // GdiFlush makes GDI drawing still held in the batch reach the bits before they are read.
        GdiFlush();
        uint32_t p = bits_[y * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void Fill(const std::function<COLORREF(int, int)>& f) {
        // The flush comes first so that GDI work still pending cannot land on the bits after these
        // direct writes.
        GdiFlush();
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) Set(x, y, f(x, y));
    }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

// Magenta is the colour a masked draw leaves out, as the masked cases below expect. kBack differs
// from every Pattern pixel and from magenta.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBack = RGB(1, 2, 3);
// Every pixel gets a colour of its own while x and y stay below 13; for example, Pattern(2, 1) is
// RGB(50, 30, 200). Its blue of 200 keeps it apart from magenta.
COLORREF Pattern(int x, int y) { return RGB(10 + x * 20, 10 + y * 20, 200); }

// A surface of w x h holding Pattern, with magenta where hole says so.
void Load(pcMemDC& m, int w, int h, const std::function<bool(int, int)>& hole = nullptr) {
    // The size is set before the DC is asked for; the blit needs a surface at least w by h.
    m.width(w);
    m.height(h);
    ASSERT_NE(m.hdc(), nullptr);
    Dib src(w, h);
    src.Fill([&](int x, int y) { return hole && hole(x, y) ? kMagenta : Pattern(x, y); });
    BitBlt(m.hdc(), 0, 0, w, h, src.dc(), 0, 0, SRCCOPY);
}

void ExpectImage(const Dib& d, const std::function<COLORREF(int, int)>& expected, const char* what) {
    // Every mismatch is counted, but only the first five are reported, so a wholly wrong image
    // gives a short log; the final check still fails with the full count.
    int bad = 0;
    for (int y = 0; y < d.h(); ++y)
        for (int x = 0; x < d.w(); ++x)
            if (d.Get(x, y) != expected(x, y) && bad++ < 5)
                ADD_FAILURE() << what << " pixel (" << x << "," << y << ") is " << std::hex << d.Get(x, y)
                              << " expected " << expected(x, y);
    EXPECT_EQ(bad, 0) << what;
}

TEST(MemDCTest, GrowsOnlyAndKeepsPixelsWhenAskedToShrink) {
    pcMemDC m;
    EXPECT_EQ(m.width(), 0);
    EXPECT_EQ(m.hdc(), nullptr);
    Load(m, 6, 4);
    m.width(3);
    m.height(2);
    EXPECT_EQ(m.width(), 6);
    EXPECT_EQ(m.height(), 4);
    // The corner pixel survives the ignored shrink, so the surface was neither remade nor cleared.
    EXPECT_EQ(GetPixel(m.hdc(), 5, 3), Pattern(5, 3));
    m.width(8);
    EXPECT_EQ(m.width(), 8);
    EXPECT_EQ(m.height(), 4);
    m.pDestroy();
    EXPECT_EQ(m.width(), 0);
    EXPECT_EQ(m.hdc(), nullptr);
}

TEST(MemDCTest, PlainAndMaskedDraw) {
    pcMemDC m;
    // The holes fall where x + y is even, in a checkerboard.
    Load(m, 4, 3, [](int x, int y) { return (x + y) % 2 == 0; });
    Dib d(8, 6);
    d.Fill([](int, int) { return kBack; });
    m.Draw(d.dc(), 0, 0, 0, 0, 2, 1, true);  // sizes 0: the whole surface
    // Destination (2, 1) is source (0, 0), a hole, so it stays kBack; destination (3, 1) is source
    // (1, 0) and gets Pattern(1, 0).
    ExpectImage(d, [](int x, int y) {
        int sx = x - 2, sy = y - 1;
        if (sx < 0 || sy < 0 || sx >= 4 || sy >= 3) return kBack;
        return (sx + sy) % 2 == 0 ? kBack : Pattern(sx, sy);
    }, "masked draw");
    d.Fill([](int, int) { return kBack; });
    // This is a 2 by 2 piece from source (1, 1) to the destination origin without a mask.
    // Destination (0, 0) is source (1, 1), whose sum of 2 is even, so magenta is copied through as
    // it is.
    m.Draw(d.dc(), 1, 1, 2, 2, 0, 0, false);
    ExpectImage(d, [](int x, int y) {
        if (x >= 2 || y >= 2) return kBack;
        return (x + 1 + y + 1) % 2 == 0 ? kMagenta : Pattern(x + 1, y + 1);
    }, "plain draw");
}

TEST(MemDCTest, AllMagentaSourceLeavesTheDestination) {
    pcMemDC m;
    Load(m, 3, 3, [](int, int) { return true; });
    Dib d(3, 3);
    d.Fill(Pattern);
    // Both the plain masked draw and the turned masked draw must leave the whole destination as it
    // was.
    m.Draw(d.dc(), 0, 0, 3, 3, 0, 0, true);
    m.Plg90Draw(d.dc(), 0, 0, 3, 3, 0, 0, true);
    ExpectImage(d, Pattern, "all-magenta source");
}

struct TurnCase {
    const char* name;
    // The pointer to member lets one loop drive all three turned draws, which share this
    // signature.
    void (pcMemDC::*draw)(HDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool);
    // Destination (x, y) of source (i, j) in a W x H piece.
    std::function<POINT(int i, int j, int W, int H)> map;
    bool swapsSize;
};

TEST(MemDCTest, TurnedCopiesPixelForPixel) {
    // Plg90 swaps i and j; Plg270 also flips the rows, so with H = 2 piece (0, 0) lands at (1, 0);
    // Plg180 flips rows only.
    const TurnCase cases[] = {
        {"Plg90", &pcMemDC::Plg90Draw, [](int i, int j, int, int) { return POINT{j, i}; }, true},
        {"Plg270", &pcMemDC::Plg270Draw, [](int i, int j, int, int H) { return POINT{H - 1 - j, i}; }, true},
        {"Plg180", &pcMemDC::Plg180Draw, [](int i, int j, int, int H) { return POINT{i, H - 1 - j}; }, false},
    };
    // ox and oy are the destination origin; the source corner (1, 1) is passed as literals in the
    // call below.
    const int W = 3, H = 2, ox = 1, oy = 2;  // a 3 by 2 piece taken from (1, 1) of the surface
    for (const auto& c : cases) {
        for (bool mask : {false, true}) {
            // A fresh surface for each case and mask keeps one draw from showing in the next.
            pcMemDC m;
            // One magenta pixel inside the piece: source (1, 0) of the piece.
            Load(m, 5, 4, [](int x, int y) { return x == 2 && y == 1; });
            Dib d(8, 8);
            d.Fill([](int, int) { return kBack; });
            (m.*c.draw)(d.dc(), 1, 1, W, H, ox, oy, mask);
            COLORREF expected[8][8];
            for (auto& row : expected)
                for (auto& px : row) px = kBack;
            for (int i = 0; i < W; ++i)
                for (int j = 0; j < H; ++j) {
                    POINT p = c.map(i, j, W, H);
                    // The magenta pixel is surface (2, 1), which is piece (1, 0). Under Plg90 it
                    // maps to (0, 1), which is destination (1, 3).
                    const bool hole = (1 + i == 2 && 1 + j == 1);
                    // A masked draw skips the hole, so that cell keeps kBack.
                    if (hole && mask) continue;
                    expected[oy + p.y][ox + p.x] = hole ? kMagenta : Pattern(1 + i, 1 + j);
                }
            ExpectImage(d, [&](int x, int y) { return expected[y][x]; },
                        (std::string(c.name) + (mask ? " masked" : "")).c_str());
        }
    }
}

TEST(MemDCTest, StretchedColumnDrawings) {
    pcMemDC m;
    Load(m, 4, 3);
    // The source is column xSrc, 3 pixels high, and the destination area starts at (1, 2).
    const int H = 3, xSrc = 2, HeightDst = 5, WidthDst = 4;
    struct Case {
        const char* name;
        void (pcMemDC::*draw)(HDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
        // The expected pixel is given in the destination's own coordinates, and w by h is the area
        // compared. Stretch90 lays each source row out as one destination column, Stretch270 does
        // the same in reverse order, and Stretch180 turns each source row into a full-width
        // destination row, bottom row first.
        std::function<COLORREF(int x, int y)> expected;  // relative to the destination origin
        int w, h;
    };
    const Case cases[] = {
        {"Stretch90", &pcMemDC::Stretch90Draw, [&](int x, int) { return Pattern(xSrc, x); }, H, HeightDst},
        {"Stretch270", &pcMemDC::Stretch270Draw, [&](int x, int) { return Pattern(xSrc, H - 1 - x); }, H, HeightDst},
        {"Stretch180", &pcMemDC::Stretch180Draw, [&](int, int y) { return Pattern(xSrc, H - 1 - y); }, WidthDst, H},
    };
    for (const auto& c : cases) {
        Dib d(10, 10);
        d.Fill([](int, int) { return kBack; });
        // Stretch90 first stretches the 1-wide piece over HeightDst x HeightDst... its loop then
        // overwrites the columns it reaches; compare only the part the loop writes.
        (m.*c.draw)(d.dc(), 1, 2, WidthDst, HeightDst, xSrc, 0, 1, 0);
        int bad = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (d.Get(1 + x, 2 + y) != c.expected(x, y)) ++bad;
        EXPECT_EQ(bad, 0) << c.name;
        // Stretch90 is left out here because of its wider first stretch noted above. The others
        // are checked at (0, 0) and at the first column right of the compared area.
        if (c.draw != &pcMemDC::Stretch90Draw) {
            EXPECT_EQ(d.Get(0, 0), kBack) << c.name << " draws nothing outside its area";
            EXPECT_EQ(d.Get(1 + c.w, 2), kBack) << c.name;
        }
    }
}

TEST(MemDCTest, Stretch270RedTopBlueBottom) {
    pcMemDC m;
    m.width(1);
    m.height(2);
    // The 1 by 2 surface is red above and blue below. Turned by Stretch270, the top pixel goes to
    // the right-hand column and the bottom pixel to the left, over all 10 rows.
    SetPixelV(m.hdc(), 0, 0, RGB(255, 0, 0));
    SetPixelV(m.hdc(), 0, 1, RGB(0, 0, 255));
    Dib d(2, 10);
    m.Stretch270Draw(d.dc(), 0, 0, 0, 10, 0, 0, 0, 0);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(d.Get(1, y), RGB(255, 0, 0));
        EXPECT_EQ(d.Get(0, y), RGB(0, 0, 255));
    }
}

TEST(MemDCTest, StretchDrawOfOnePixelFillsTheArea) {
    pcMemDC m;
    Load(m, 3, 3);
    Dib d(6, 4);
    d.Fill([](int, int) { return kBack; });
    // The one source pixel (2, 1) is stretched over 4 by 2 at (1, 1), so every pixel there must be
    // Pattern(2, 1), which is RGB(50, 30, 200).
    m.StretchDraw(d.dc(), 1, 1, 4, 2, 2, 1, 1, 1);
    ExpectImage(d, [](int x, int y) { return (x >= 1 && x < 5 && y >= 1 && y < 3) ? Pattern(2, 1) : kBack; },
                "stretch");
}

TEST(MemDCTest, PictureSmallerThanTheSurfaceFillsOnlyTheCorner) {
    pcMemDC m;
    Load(m, 5, 5);
    Dib pic(2, 3);
    pic.Fill([](int, int) { return RGB(0, 255, 0); });
    // The picture object must own a bitmap of its own.
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(pic.bitmap(), IMAGE_BITMAP, 0, 0, 0));
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_BITMAP, {}};
    pd.bmp.hbitmap = copy;
    IPicture* p = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, reinterpret_cast<void**>(&p)), S_OK);
    m.CreateFromPicture(p);
    // The test drops its reference to the picture before any check below runs.
    p->Release();
    // The surface keeps its 5 by 5 size, because loading a smaller picture does not shrink it;
    // only the 2 by 3 corner is replaced.
    EXPECT_EQ(m.width(), 5);
    EXPECT_EQ(m.height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(GetPixel(m.hdc(), x, y), (x < 2 && y < 3) ? RGB(0, 255, 0) : Pattern(x, y)) << x << "," << y;
}

}  // namespace
