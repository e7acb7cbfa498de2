// The splash: its window, the picture's alpha as the layered window gets
// it, dragging, and the main window closing it exactly once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "app/DataTimers.h"
#include "app/MainFrm.h"
#include "app/SplashFrm.h"
#include "app/tests/FrameFixture.h"
#include "core/ModuleState.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::app;
using namespace tavrin::core;
using namespace tavrin::app::test;
using namespace tavrin::controls;

namespace {

// Standard PNG CRC-32 (reflected polynomial 0xEDB88320) over `d` from `from` to its end. `0u - (c
// & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in only
// then.
uint32_t Crc(const std::vector<uint8_t>& d, size_t from) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = from; i < d.size(); ++i) {
        c ^= d[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
// Appends `v` most significant byte first, as PNG and zlib require: 0x12345678 becomes 12 34 56
// 78.
void Be32(std::vector<uint8_t>& d, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) d.push_back(static_cast<uint8_t>(v >> s));
}
// Length, tag, body, then the CRC. `start` marks where the tag begins, so the CRC covers tag and
// body but not the length field.
void Chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    Be32(out, static_cast<uint32_t>(body.size()));
    size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, Crc(out, start));
}

// An RGBA PNG with straight alpha, its data in one stored (uncompressed) deflate block.
std::wstring WritePng(const std::wstring& file, int w, int h, const std::vector<uint32_t>& rgba) {
    // Each scanline is filter byte 0 (none) followed by `w` pixels of four bytes (R, G, B, A). The
    // 4×2 picture below gives 2 × (1 + 16) = 34 bytes.
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) Be32(raw, rgba[static_cast<size_t>(y) * w + x]);
    }
    // zlib header 0x78 0x01, then one final stored block (0x01) with LEN and its complement NLEN,
    // low byte first. Only two bytes of each are written, so `raw` must stay within 65535 bytes.
    std::vector<uint8_t> z = {0x78, 0x01, 0x01, static_cast<uint8_t>(raw.size()), static_cast<uint8_t>(raw.size() >> 8),
                              static_cast<uint8_t>(~raw.size()), static_cast<uint8_t>(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed bytes, which zlib appends big-endian after the data.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(w));
    Be32(ihdr, static_cast<uint32_t>(h));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, png.data(), static_cast<DWORD>(png.size()), &n, nullptr);
    CloseHandle(f);
    return file;
}

class SplashTest : public FrameTest {
protected:
    SysFlashFrm& Splash() { return Instance<SysFlashFrm>(); }
};

TEST_F(SplashTest, BorderlessTopmostLayeredAndWithoutTaskbarEntry) {
    Splash().Show();
    HWND w = Splash().Hwnd();
    ASSERT_NE(w, nullptr);
    LONG style = GetWindowLongW(w, GWL_STYLE), ex = GetWindowLongW(w, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    RECT rc, work;
    GetClientRect(w, &rc);
    // The expected size is given in twips at 15 per pixel: 4680 / 15 = 312 by 3090 / 15 = 206,
    // matching the 312-pixel width checked in the next test.
    EXPECT_EQ(rc.right, 4680 / 15);
    EXPECT_EQ(rc.bottom, 3090 / 15);
    GetWindowRect(w, &rc);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centred on the work area, with 1 pixel allowed for integer halving.
    EXPECT_NEAR((rc.left + rc.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((rc.top + rc.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST_F(SplashTest, ThePictureKeepsItsAlphaPerPixel) {
    Splash().Show();
    // The shipped picture: transparent round the card and inside the
    // registration mark, opaque on the card.
    const uint32_t* px = Splash().Pixels();
    ASSERT_NE(px, nullptr);
    SIZE s = Splash().PixelSize();
    ASSERT_EQ(s.cx, 312);
    // `Pixels()` holds one 0xAARRGGBB word per pixel in rows `s.cx` wide, so alpha is the top
    // byte.
    auto alpha = [&](int x, int y) { return px[y * s.cx + x] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u);
    EXPECT_EQ(alpha(s.cx - 1, 0), 0u);
    EXPECT_EQ(alpha(57, 57), 0u);    // inside the mark, off its cross
    EXPECT_EQ(alpha(50, 57), 255u);  // the cross itself
    EXPECT_EQ(alpha(150, 100), 255u);
    EXPECT_GT(alpha(150, s.cy - 5), 0u);  // the soft shadow under the card
    EXPECT_LT(alpha(150, s.cy - 5), 128u);

    // A picture of our own: every pixel arrives premultiplied, the rest stays clear.
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::vector<uint32_t> rgba = {
        0xFF000080u, 0x00FF00FFu, 0x0000FF00u, 0xFFFFFF40u,
        0x20406080u, 0xFFFFFFFFu, 0x80808001u, 0x336699CCu,
    };
    std::wstring file = WritePng(std::wstring(tmp) + L"tavrin-splash-probe.png", 4, 2, rgba);
    Splash().DrawLayeredPng(file);
    DeleteFileW(file.c_str());
    px = Splash().Pixels();
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // The input is 0xRRGGBBAA. For 0xFF000080, a = 128, and red 255 should become 255 ×
            // 128 / 255 = 128. The 1.01 tolerance allows rounding either way.
            uint32_t in = rgba[y * 4 + x];
            uint32_t a = in & 0xFF;
            uint32_t got = px[y * s.cx + x];
            SCOPED_TRACE(testing::Message() << x << "," << y << std::hex << " in " << in << " got " << got);
            EXPECT_EQ(got >> 24, a);
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t c = (in >> (24 - 8 * ch)) & 0xFF;
                double want = c * a / 255.0;
                uint32_t have = (got >> (16 - 8 * ch)) & 0xFF;
                EXPECT_NEAR(static_cast<double>(have), want, 1.01) << "channel " << ch;
            }
        }
    // The picture fills only the top-left 4×2 of a buffer still indexed with the 312-pixel row
    // width; pixels outside it, such as row 2 or (10, 5), must be zero.
    EXPECT_EQ(px[5 * s.cx + 10], 0u);
    EXPECT_EQ(px[2 * s.cx + 0], 0u);
    EXPECT_TRUE(GetWindowLongW(Splash().Hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(SplashTest, AMissingPictureLeavesTheWindowEmpty) {
    // No picture can be found under this folder. The form still loads but gets no pixels and no
    // layered style.
    Module().AppPath = L"Z:\\no\\such\\folder\\";
    Splash().Show();
    ASSERT_TRUE(Splash().Loaded());
    EXPECT_EQ(Splash().Pixels(), nullptr);
    EXPECT_FALSE(GetWindowLongW(Splash().Hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

int g_drags = 0;
// Counts caption hits and returns at once, so `SendMessageW` comes back without entering the
// system's modal move loop.
LRESULT CALLBACK CatchDrag(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (m == WM_NCLBUTTONDOWN && wp == HTCAPTION) {
        ++g_drags;
        return 0;  // the move loop itself is the system's
    }
    return DefSubclassProc(w, m, wp, lp);
}

TEST_F(SplashTest, AnyMouseButtonDragsIt) {
    Splash().Show();
    HWND w = Splash().Hwnd();
    ASSERT_TRUE(SetWindowSubclass(w, CatchDrag, 1, 0));
    g_drags = 0;
    const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // Each button press must turn into one caption drag request. The later mouse move must add
    // none.
    for (UINT m : downs) SendMessageW(w, m, 0, MAKELPARAM(100, 80));
    EXPECT_EQ(g_drags, 3);
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(100, 80));
    EXPECT_EQ(g_drags, 3);
    RemoveWindowSubclass(w, CatchDrag, 1);
}

TEST_F(SplashTest, TheMainWindowClosesItOnceAfterLoading) {
    int before = Splash().Unloads();
    Splash().Show();
    MainWindow().Show();
    ASSERT_NE(MainWindow().MyTimer, nullptr);
    EXPECT_NE(dynamic_cast<LibraryTimer*>(MainWindow().MyTimer), nullptr) << "a data-library timer";
    EXPECT_EQ(MainWindow().MyTimer->Tag(), L"Flash");
    EXPECT_EQ(MainWindow().MyTimer->Interval(), 500);
    EXPECT_TRUE(Splash().Loaded());
    // The 500 ms timer, not the test, closes the splash, so messages are pumped until it has.
    ASSERT_TRUE(PumpUntil([&] { return !Splash().Loaded(); }));
    EXPECT_EQ(Splash().Unloads(), before + 1);
    EXPECT_FALSE(MainWindow().MyTimer->Enabled());
    // A further tick finds nothing to close.
    MainWindow().MyTimer->Fire();
    EXPECT_EQ(Splash().Unloads(), before + 1);
    EXPECT_TRUE(MainWindow().Visible());
}

}  // namespace
