// The strip hosted on a form: painted with the default skin and probed pixel by pixel,
// and driven by window messages with its events reaching the host. Every expected colour
// comes from the skin's bitmap or PNG files as the build wrote them (read here by our
// own readers), composited by the decoder's documented rules, never from the painter.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "common/com/Dispatch.h"
#include "common/tests/BareSite.h"
#include "common/tests/HeapCheck.h"
#include "frametab/TavrinFrmTab_h.h"
#include "frametab/tests/StripTestSupport.h"

using namespace tavrin;
using namespace tavrin::frametab::test;
using com::Variant;
using olehost::CallByName;
using olehost::HostedItem;

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

uint32_t Skin(int x, int y) { return SkinBitmap().Rgb(x, y); }
uint32_t Back() { return Skin(7, 20); }  // FBackPic

// A pattern no skin colour repeats: where it shows, it came from the picture.
uint32_t PatternAt(int x, int y) { return (x & 255) << 16 | (y & 255) << 8 | ((x * 7 + y * 3) & 255); }

HBITMAP PatternBitmap(int w, int h) {
    Dib dib(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = PatternAt(x, y);
            SetPixelV(dib.dc(), x, y, RGB(c >> 16, (c >> 8) & 255, c & 255));
        }
    HDC screen = GetDC(nullptr);
    HBITMAP out = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, out);
    BitBlt(mem, 0, 0, w, h, dib.dc(), 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return out;
}

// A strip of W x H pixels at (30, 20) on a hidden form; four tabs, tab 1 active, no
// captions, unless the test says otherwise.
class HostedStrip : public ::testing::Test {
protected:
    void Make(int w, int h, olehost::DesignValues design, bool withPicture = false) {
        if (withPicture) {
            pattern = PatternBitmap(700, 500);
            picture = PictureOf(pattern);
            design.push_back({L"Picture", Variant(static_cast<IDispatch*>(picture.Get()))});
        }
        form = std::make_unique<Form>(700, 500);
        form->host().SetEventHandler([this](const std::wstring&, const std::wstring& ev, DISPID, DISPPARAMS* p) {
            std::wstring line = ev + L"(";
            for (UINT i = 0; p && i < p->cArgs; ++i) {
                const VARIANT& a = p->rgvarg[p->cArgs - 1 - i];
                line += (i ? L"," : L"") + std::to_wstring(V_VT(&a) == (VT_I2 | VT_BYREF) ? *V_I2REF(&a) : -999);
            }
            events.lines.push_back(line + L")");
            if (handler) handler(ev, p);
        });
        strip = form->host().CreateControl(L"TavrinFrmTab1", PrivateOcx(L"tavrin_strip_pixels"),
                                           {450, 300, w * 15.0, h * 15.0}, design);
        ASSERT_NE(strip, nullptr);
        Pump();
    }
    void TearDown() override {
        form.reset();
        if (pattern) DeleteObject(pattern);
    }
    void Put(const wchar_t* name, Variant v) {
        ASSERT_EQ(CallByName(strip->Control(), name, DISPATCH_PROPERTYPUT, {v}), S_OK) << name;
    }
    long Get(const wchar_t* name) {
        Variant v;
        EXPECT_EQ(CallByName(strip->Control(), name, DISPATCH_PROPERTYGET, {}, v.put()), S_OK) << name;
        return v.ToLong(-999);
    }
    void Call(const wchar_t* name, std::vector<Variant> args) {
        ASSERT_EQ(CallByName(strip->Control(), name, DISPATCH_METHOD, std::move(args)), S_OK) << name;
    }
    void Captions(std::initializer_list<const wchar_t*> list) {
        short i = 0;
        for (const wchar_t* c : list) Call(L"SetBarCaption", {Variant(i++), Variant(c), Variant(true)});
    }
    void Send(UINT msg, WPARAM wp, int x, int y) { SendMessageW(strip->Window(), msg, wp, MAKELPARAM(x, y)); }

    // Checks a skin piece drawn at (x, y) of the image, through a mapping of its pixels;
    // magenta pixels of the piece must show what `under` says.
    void ExpectPiece(const Dib& img, int sx, int sy, int sw, int sh, const std::function<POINT(int, int)>& at,
                     const std::function<uint32_t(int, int)>& under, const char* what) {
        int bad = 0;
        for (int j = 0; j < sh; ++j)
            for (int i = 0; i < sw; ++i) {
                const POINT p = at(i, j);
                const uint32_t src = Skin(sx + i, sy + j);
                const uint32_t want = src == kMagenta ? under(p.x, p.y) : src;
                if (img.At(p.x, p.y) != want && bad++ < 3)
                    ADD_FAILURE() << what << " at " << p.x << "," << p.y << ": " << std::hex << img.At(p.x, p.y)
                                  << " instead of " << want;
            }
        EXPECT_EQ(bad, 0) << what;
    }
    // An icon composited over the body the painter drew under it.
    void ExpectIcon(const Dib& img, const Image& icon, int x0, int y0, int columns, int style,
                    const std::function<uint32_t(int, int)>& body, const char* what) {
        int bad = 0;
        for (int j = 0; j < icon.h; ++j)
            for (int i = 0; i < columns; ++i) {
                if (y0 + j < 0 || y0 + j >= img.height() || x0 + i >= img.width()) continue;
                const uint32_t want = Composite(icon.At(i, j), body(x0 + i, y0 + j), style);
                const uint32_t got = img.At(x0 + i, y0 + j);
                if (got != want && bad++ < 3)
                    ADD_FAILURE() << what << " at " << x0 + i << "," << y0 + j << ": " << std::hex << got
                                  << " instead of " << want;
            }
        EXPECT_EQ(bad, 0) << what;
    }

    std::unique_ptr<Form> form;
    HostedItem* strip = nullptr;
    HBITMAP pattern = nullptr;
    ComPtr<IPictureDisp> picture;
    EventLog events;
    std::function<void(const std::wstring&, DISPPARAMS*)> handler;
};

const olehost::DesignValues kFourTabs = {{L"TabCount", Variant(short(4))},
                                         {L"ActiveTab", Variant(short(1))},
                                         {L"DelButton", Variant(false)}};

const olehost::DesignValues kSixTabs = {{L"TabCount", Variant(short(6))}, {L"ActiveTab", Variant(short(1))}};

// Default skin, top bar, tabs from the left, 300 x 200: BarRect {6, 0, 86, 22},
// BlendRect {0, 0, 300, 10}, FrameRect {0, 10, 300, 199}.
TEST_F(HostedStrip, TopBarFrameAndBodiesComeFromTheSkin) {
    Make(300, 200, kFourTabs);
    Captions({L"", L"", L"", L""});
    auto img = Render(strip);
    EXPECT_EQ(img->At(150, 100), Back()) << "background";
    EXPECT_EQ(img->At(150, 5), Back()) << "blend area without a picture";
    EXPECT_EQ(img->At(0, 100), Skin(0, 60)) << "left line";
    EXPECT_EQ(img->At(299, 100), Skin(213, 40)) << "right line";
    for (int y = 10; y <= 12; ++y) EXPECT_EQ(img->At(150, y), Skin(11, y)) << "top line row " << y;
    EXPECT_EQ(img->At(150, 199), Skin(50, 155)) << "bottom line";
    auto back = [](int, int) { return Back(); };
    ExpectPiece(*img, 0, 10, 6, 6, [](int i, int j) { return POINT{i, 10 + j}; }, back, "top-left corner");
    ExpectPiece(*img, 208, 10, 6, 6, [](int i, int j) { return POINT{294 + i, 10 + j}; }, back, "top-right corner");
    ExpectPiece(*img, 0, 150, 6, 6, [](int i, int j) { return POINT{i, 194 + j}; }, back, "bottom-left corner");
    ExpectPiece(*img, 208, 150, 6, 6, [](int i, int j) { return POINT{294 + i, 194 + j}; }, back,
                "bottom-right corner");
    // Tab 0, the first: its left edge, then its fill.
    ExpectPiece(*img, 13, 0, 4, 22, [](int i, int j) { return POINT{6 + i, j}; }, back, "first tab's left edge");
    for (int y = 0; y < 22; ++y) {
        EXPECT_EQ(img->At(12, y), Skin(79, y)) << "normal fill, row " << y;
        EXPECT_EQ(img->At(25, y), Skin(115, y)) << "separator drawn by the active tab, row " << y;
        EXPECT_EQ(img->At(30, y), Skin(120, y)) << "active fill, row " << y;
        EXPECT_EQ(img->At(45, y), Skin(61, 166 + y)) << "normal separator, row " << y;
        EXPECT_EQ(img->At(70, y), Skin(79, y)) << "last tab's fill, row " << y;
    }
    ExpectPiece(*img, 206, 166, 5, 22, [](int i, int j) { return POINT{81 + i, j}; }, back, "last tab's right edge");
}

// A container that prints or zooms draws the whole control into larger bounds: every
// pixel of the window's image becomes a 2 x 2 block.
TEST_F(HostedStrip, DrawScalesTheWholeControlIntoItsBounds) {
    Make(300, 200, kFourTabs);
    Captions({L"", L"", L"", L""});
    const auto one = Render(strip);
    const auto two = Render(strip, 2);
    ASSERT_EQ(two->width(), 600);
    int bad = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            for (int k = 0; k < 4; ++k) {
                const uint32_t got = two->At(2 * x + (k & 1), 2 * y + (k >> 1));
                if (got != one->At(x, y) && bad++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " instead of "
                                  << one->At(x, y);
            }
    EXPECT_EQ(bad, 0);
    EXPECT_NE(two->At(599, 399), 0x123456u) << "the far corner is drawn over";
}

TEST_F(HostedStrip, AHotTabShowsAtTheNextRepaintWithItsSeparator) {
    Make(300, 200, kFourTabs);
    Captions({L"", L"", L"", L""});
    Send(WM_MOUSEMOVE, 0, 50, 15);
    EXPECT_EQ(events.Last(), L"TabMove(2)");
    auto before = Render(strip);
    EXPECT_EQ(before->At(50, 15), Skin(79, 15)) << "hovering repaints nothing";
    Call(L"SetBarCaption", {Variant(short(0)), Variant(L""), Variant(true)});
    auto img = Render(strip);
    for (int y = 0; y < 22; ++y) {
        EXPECT_EQ(img->At(50, y), Skin(120, y)) << "hot fill, row " << y;
        EXPECT_EQ(img->At(45, y), Skin(115, y)) << "the hot tab draws the separator before it, row " << y;
        EXPECT_EQ(img->At(65, y), Skin(61, 166 + y)) << "the next, normal tab draws the one after it, row " << y;
    }
}

TEST_F(HostedStrip, ThePictureShowsWhereTheControlIsTransparent) {
    // Bordered tabs 3 pixels apart: the gaps, the blend area and the rounded corners show
    // the picture at the control's own place on the form (30, 20).
    olehost::DesignValues d = kFourTabs;
    d.push_back({L"TabBorder", Variant(true)});
    d.push_back({L"TabToTab", Variant(short(3))});
    Make(300, 200, d, true);
    Captions({L"", L"", L"", L""});
    auto img = Render(strip);
    auto pic = [](int x, int y) { return PatternAt(30 + x, 20 + y); };
    for (int y = 0; y <= 20; ++y)
        for (int x = 23; x <= 25; ++x) EXPECT_EQ(img->At(x, y), pic(x, y)) << "gap at " << x << "," << y;
    for (int x = 90; x < 300; x += 37) EXPECT_EQ(img->At(x, 4), pic(x, 4)) << "blend area at " << x;
    EXPECT_EQ(img->At(2, 4), pic(2, 4)) << "blend area before the bar";
    ExpectPiece(*img, 0, 10, 6, 6, [](int i, int j) { return POINT{i, 10 + j}; }, pic, "top-left corner");
    ExpectPiece(*img, 208, 10, 6, 6, [](int i, int j) { return POINT{294 + i, 10 + j}; }, pic, "top-right corner");
    ExpectPiece(*img, 0, 150, 6, 6, [](int i, int j) { return POINT{i, 194 + j}; }, pic, "bottom-left corner");
    ExpectPiece(*img, 208, 150, 6, 6, [](int i, int j) { return POINT{294 + i, 194 + j}; }, pic,
                "bottom-right corner");
    // Bordered tab 0: left edge at 6, fill 8 wide from 10, right edge from 18.
    ExpectPiece(*img, 13, 0, 4, 22, [](int i, int j) { return POINT{6 + i, j}; }, pic, "left edge");
    ExpectPiece(*img, 206, 166, 5, 22, [](int i, int j) { return POINT{18 + i, j}; }, pic, "right edge");
    EXPECT_EQ(img->At(14, 7), Skin(79, 7));
    // Active tab 1 (slot from 26): its own edges, 4 wide each.
    ExpectPiece(*img, 0, 166, 4, 22, [](int i, int j) { return POINT{26 + i, j}; }, pic, "active left edge");
    ExpectPiece(*img, 197, 0, 4, 22, [](int i, int j) { return POINT{39 + i, j}; }, pic, "active right edge");
}

// A child window without a background of its own (a label of the editors) asks its
// parent to print what lies behind it: the strip prints the image it shows.
TEST_F(HostedStrip, PrintsItsImageForTheWindowsOnIt) {
    Make(300, 200, kFourTabs, true);
    Captions({L"一", L"二", L"三", L"四"});
    auto img = Render(strip);
    Dib printed(300, 200);
    printed.Fill(0x123456);
    SendMessageW(strip->Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT);
    GdiFlush();
    int bad = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (printed.At(x, y) != img->At(x, y) && bad++ < 3)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << printed.At(x, y) << " instead of "
                              << img->At(x, y);
    EXPECT_EQ(bad, 0);
}

TEST_F(HostedStrip, BodiesOnTheOtherBarSides) {
    struct Case {
        int tabPos;
        const char* name;
    };
    for (const Case c : {Case{3, "bottom"}, Case{0, "left"}, Case{1, "right"}}) {
        olehost::DesignValues d = kFourTabs;
        d.push_back({L"TabPos", Variant(c.tabPos)});
        Make(300, 200, d);
        Captions({L"", L"", L"", L""});
        auto img = Render(strip);
        auto back = [](int, int) { return Back(); };
        const std::string what = c.name;
        switch (c.tabPos) {
            case 3:  // BarRect {6, 178, 86, 200}: upside down
                for (int y = 0; y < 22; ++y) {
                    EXPECT_EQ(img->At(12, 178 + y), Skin(79, 21 - y)) << what << " fill row " << y;
                    EXPECT_EQ(img->At(30, 178 + y), Skin(120, 21 - y)) << what << " active fill row " << y;
                }
                ExpectPiece(*img, 13, 0, 4, 22, [](int i, int j) { return POINT{6 + i, 178 + 21 - j}; }, back,
                            "bottom left edge");
                EXPECT_EQ(img->At(150, 0), Skin(11, 10)) << "the frame's top line at the top";
                break;
            case 0:  // BarRect {0, 6, 22, 86}: turned, the fill's top at the left
                for (int x = 0; x < 22; ++x) {
                    EXPECT_EQ(img->At(x, 12), Skin(79, x)) << what << " fill column " << x;
                    EXPECT_EQ(img->At(x, 30), Skin(120, x)) << what << " active fill column " << x;
                }
                ExpectPiece(*img, 13, 0, 4, 22, [](int i, int j) { return POINT{j, 6 + i}; }, back, "left-bar edge");
                EXPECT_EQ(img->At(10, 150), Skin(0, 60)) << "the frame's left line beside the bar";
                break;
            default:  // BarRect {278, 6, 300, 86}: turned the other way
                for (int x = 0; x < 22; ++x) {
                    EXPECT_EQ(img->At(278 + x, 12), Skin(79, 21 - x)) << what << " fill column " << x;
                    EXPECT_EQ(img->At(278 + x, 30), Skin(120, 21 - x)) << what << " active fill column " << x;
                }
                ExpectPiece(*img, 13, 0, 4, 22, [](int i, int j) { return POINT{278 + 21 - j, 6 + i}; }, back,
                            "right-bar edge");
                EXPECT_EQ(img->At(289, 150), Skin(213, 40)) << "the frame's right line beside the bar";
                break;
        }
        form.reset();
    }
}

// Tab icons are the skin's PNGs over the tab body: own colours on an enabled tab, grey
// from the blue channel on a disabled one; a repaint copies the kept image.
TEST_F(HostedStrip, IconsInTheirLooks) {
    Make(300, 200, kFourTabs);
    Captions({L"", L"", L"", L""});
    Call(L"SetBarIco", {Variant(short(0)), Variant(L"sun")});
    Call(L"SetBarIco", {Variant(short(3)), Variant(L"handno")});
    Call(L"SetBarEnable", {Variant(short(3)), Variant(false)});
    for (int pass = 0; pass < 2; ++pass) {
        Call(L"SetBarCaption", {Variant(short(1)), Variant(L""), Variant(true)});
        auto img = Render(strip);
        const std::string what = pass ? "kept image" : "first drawing";
        auto fill = [](int, int y) { return Skin(79, y); };
        // Tab 0: x = 6 + LeftPic0 4, y = Int((22 - 20) / 2) = 1; the part left of tab 1's separator.
        ExpectIcon(*img, SkinIcon("sun.png"), 10, 1, 15, 3, fill, (what + ": sun").c_str());
        // Tab 3, disabled: x = 66 + 4, over its fill up to the right edge at 81.
        ExpectIcon(*img, SkinIcon("handno.png"), 70, 1, 11, 0, fill, (what + ": grey handno").c_str());
    }
}

// An icon larger than the usual 20 x 20 is kept and copied whole.
TEST_F(HostedStrip, KeptIconsAreCopiedAtTheirOwnSize) {
    Image big;
    big.w = big.h = 24;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) big.px.push_back(0xFF000000u | (x * 10) << 16 | (y * 10) << 8 | 0x40);
    const std::wstring skinPath = MakeSkinFolder(L"tavrin_strip_pixels", L"BigIcons", {{"Big", big}});
    olehost::DesignValues d = kFourTabs;
    d.push_back({L"BarWidth", Variant(short(60))});
    d.push_back({L"SkinPath", Variant(skinPath)});
    Make(300, 200, d);
    Captions({L"", L"", L"", L""});
    Call(L"SetBarIco", {Variant(short(0)), Variant(L"big")});
    for (int pass = 0; pass < 2; ++pass) {
        Call(L"SetBarCaption", {Variant(short(0)), Variant(L""), Variant(true)});
        // At 6 + 4 across; Int((22 - 24) / 2) = -1 down, so its first row lies above the control.
        auto img = Render(strip);
        ExpectIcon(*img, big, 10, -1, 24, 3, [](int, int y) { return Skin(79, y); },
                   pass ? "kept image" : "first drawing");
    }
}

// Six tabs in 130 pixels: four visible. Close buttons 12 x 12 at {13 + 20 r, 0};
// navigation strip at 86 (left), 96 (right), 108 (menu).
TEST_F(HostedStrip, CloseButtonsAndNavigationStrip) {
    Make(130, 100, {{L"TabCount", Variant(short(6))}, {L"ActiveTab", Variant(short(1))}});
    Captions({L"", L"", L"", L"", L"", L""});
    const Image& del = SkinIcon("delete1.png");
    auto normal = [](int, int y) { return Skin(79, y); };
    auto active = [](int, int y) { return Skin(120, y); };
    // Behind the strip: the background, crossed by the frame's top line (rows 10 to 12).
    auto behind = [](int, int y) { return y >= 10 && y <= 12 ? Skin(11, y) : Back(); };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass) Call(L"SetBarCaption", {Variant(short(0)), Variant(L""), Variant(true)});
        auto img = Render(strip);
        ExpectIcon(*img, del, 13, 0, 12, 0, normal, "grey close button on a normal tab");
        ExpectIcon(*img, del, 33, 0, 12, 0, active, "grey close button on the active tab");
        // Copied at its own size: the body below the button is untouched.
        for (int y = 12; y < 22; ++y) EXPECT_EQ(img->At(20, y), Skin(79, y)) << "below the button, row " << y;
        ExpectIcon(*img, SkinIcon("bar0.png"), 86, 0, 10, 1, behind, "left arrow, nothing to scroll back to");
        ExpectIcon(*img, SkinIcon("bar1.png"), 96, 0, 10, 3, behind, "right arrow");
        ExpectIcon(*img, SkinIcon("menubar.png"), 108, 0, 11, 3, behind, "menu button");
    }
    // The mouse on tab 2's button colours it; leaving it turns it grey again.
    Send(WM_MOUSEMOVE, 0, 60, 5);
    ExpectIcon(*Render(strip), del, 53, 0, 12, 3, normal, "coloured close button under the mouse");
    Send(WM_MOUSEMOVE, 0, 50, 18);
    ExpectIcon(*Render(strip), del, 53, 0, 12, 0, normal, "grey again beside it");
    Send(WM_MOUSEMOVE, 0, 60, 5);
    SendMessageW(strip->Window(), WM_MOUSELEAVE, 0, 0);
    ExpectIcon(*Render(strip), del, 53, 0, 12, 0, normal, "grey again when the mouse leaves the control");

    // Pressing the right arrow scrolls one tab and keeps it drawn pressed until release.
    events.lines.clear();
    Send(WM_MOUSEMOVE, 0, 100, 5);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 5);
    EXPECT_EQ(events.Last(), L"NextTabDown(1)");
    auto pressed = Render(strip);
    ExpectIcon(*pressed, SkinIcon("bar1.png"), 96, 0, 10, 4, behind, "right arrow pressed");
    ExpectIcon(*pressed, del, 13, 0, 12, 0, active, "tab 1, active, now in the first slot");
    Send(WM_LBUTTONUP, 0, 100, 5);
    auto released = Render(strip);
    ExpectIcon(*released, SkinIcon("bar0.png"), 86, 0, 10, 3, behind, "left arrow, now active");
    ExpectIcon(*released, SkinIcon("bar1.png"), 96, 0, 10, 3, behind, "right arrow released");
    EXPECT_EQ(Get(L"ActiveTab"), 1) << "scrolling never activates";
}

// Half-transparent navigation buttons: however often they are pressed and released,
// each look is blended over what lies behind the strip, not over its earlier look.
TEST_F(HostedStrip, NavigationButtonsBlendOverWhatLiesBehindThem) {
    Image soft;
    soft.w = 10;
    soft.h = 17;
    soft.px.assign(10 * 17, 0x80286EC8u);  // (40, 110, 200) at alpha 128
    const std::wstring skinPath = MakeSkinFolder(L"tavrin_strip_pixels", L"SoftArrows", {});
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    ASSERT_TRUE(WritePngRgba8(std::wstring(tmp) + L"tavrin_strip_pixels\\SoftArrows\\bar1.png", soft));
    olehost::DesignValues d = kSixTabs;
    d.push_back({L"SkinPath", Variant(skinPath)});
    Make(130, 100, d);
    auto behind = [](int, int y) { return y >= 10 && y <= 12 ? Skin(11, y) : Back(); };
    for (int press = 0; press < 3; ++press) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 5);
        Send(WM_LBUTTONUP, 0, 100, 5);
    }
    EXPECT_EQ(events.Count(L"NextTabDown"), 2u) << "two tabs were hidden after the visible ones";
    ExpectIcon(*Render(strip), soft, 96, 0, 10, 1, behind, "right arrow, nothing more to scroll to");
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 90, 5);
    ExpectIcon(*Render(strip), soft, 96, 0, 10, 1, behind, "still, after the left arrow was pressed");
    Send(WM_LBUTTONUP, 0, 90, 5);
    ExpectIcon(*Render(strip), soft, 96, 0, 10, 3, behind, "right arrow active again");
}

// Ink of a colour in a rectangle: pixels within 100 per channel on average of it.
int Ink(const Dib& d, const RECT& r, uint32_t rgb) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = d.At(x, y);
            int dist = 0;
            for (int s = 0; s <= 16; s += 8)
                dist += std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((rgb >> s) & 255));
            n += dist < 3 * 100;
        }
    return n;
}

// The smallest box {left, top, right, bottom} (inclusive) holding every pixel of r
// where `hit` holds; right < left when there is none.
template <class Hit>
RECT BoxWhere(const RECT& r, Hit hit) {
    RECT box{r.right, r.bottom, r.left - 1, r.top - 1};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!hit(x, y)) continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x);
            box.bottom = std::max<LONG>(box.bottom, y);
        }
    return box;
}

RECT InkBox(const Dib& d, const RECT& r, uint32_t rgb) {
    return BoxWhere(r, [&](int x, int y) {
        const uint32_t p = d.At(x, y);
        int dist = 0;
        for (int s = 0; s <= 16; s += 8)
            dist += std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((rgb >> s) & 255));
        return dist < 3 * 100;
    });
}

TEST_F(HostedStrip, HorizontalCaptionsInTheirColoursAndPlaces) {
    Make(400, 200, {{L"TabCount", Variant(short(3))},
                    {L"ActiveTab", Variant(short(1))},
                    {L"BarWidth", Variant(short(80))},
                    {L"CaptionPos", Variant(1)},
                    {L"CaptionColor0", Variant(static_cast<long>(RGB(220, 0, 0)))},
                    {L"CaptionColor1", Variant(static_cast<long>(RGB(0, 0, 220)))},
                    {L"DelButton", Variant(false)},
                    {L"Font", Variant(static_cast<IDispatch*>(SongTi9().Get()))}});
    Captions({L"耗材购进", L"耗材支出", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    auto img = Render(strip);
    // Text rectangles: left after the left edge (4), right before RightPic0 (5).
    const RECT t0{6 + 4, 0, 6 + 75, 22}, t1{86 + 4, 0, 86 + 75, 22}, t2{166 + 4, 0, 166 + 75, 22};
    EXPECT_GT(Ink(*img, t0, 0xDC0000), 25) << "ordinary caption in CaptionColor0";
    EXPECT_EQ(Ink(*img, t0, 0x0000DC), 0);
    EXPECT_GT(Ink(*img, t1, 0x0000DC), 25) << "the active caption in CaptionColor1";
    EXPECT_EQ(Ink(*img, t1, 0xDC0000), 0);
    // Centred: as much room on either side of the ink (within a pixel).
    const RECT b0 = InkBox(*img, t0, 0xDC0000);
    EXPECT_LE(std::abs((b0.left - t0.left) - (t0.right - 1 - b0.right)), 2) << b0.left << ".." << b0.right;
    // A caption too long for the tab is cut and stays inside its rectangle.
    const RECT b2 = InkBox(*img, t2, 0xDC0000);
    EXPECT_GE(b2.left, t2.left);
    EXPECT_LT(b2.right, t2.right);
    EXPECT_EQ(Ink(*img, {t2.right, 0, t2.right + 5, 22}, 0xDC0000), 0) << "nothing beyond the rectangle";
    Variant whole;
    ASSERT_EQ(CallByName(strip->Control(), L"GetTabCaption", DISPATCH_METHOD, {Variant(short(2))}, whole.put()), S_OK);
    EXPECT_EQ(whole.ToString(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZ") << "the stored caption stays whole";
}

// Where two images of the strip differ (see BoxWhere).
RECT DiffBox(const Dib& a, const Dib& b) {
    return BoxWhere({0, 0, a.width(), a.height()}, [&](int x, int y) { return a.At(x, y) != b.At(x, y); });
}

// Captions are plain text on one line: "&" is drawn as itself, CR/LF start no second
// line, and a turned caption that fills its room stops before the close button. What a
// caption drew is found by drawing the same strip without it.
TEST_F(HostedStrip, CaptionsArePlainTextOnOneLine) {
    const olehost::DesignValues horizontal = {
        {L"TabCount", Variant(short(2))},  {L"ActiveTab", Variant(short(1))},
        {L"BarWidth", Variant(short(80))}, {L"CaptionColor0", Variant(static_cast<long>(RGB(220, 0, 0)))},
        {L"DelButton", Variant(false)},    {L"Font", Variant(static_cast<IDispatch*>(SongTi9().Get()))}};
    auto drawn = [this](const olehost::DesignValues& design, const wchar_t* caption) {
        Make(300, 200, design);
        Captions({caption, L""});
        return Render(strip);
    };
    const auto bare = drawn(horizontal, L"");
    const RECT ab = DiffBox(*drawn(horizontal, L"AB"), *bare);
    const RECT amp = DiffBox(*drawn(horizontal, L"A&B"), *bare);
    ASSERT_GE(ab.right, ab.left);
    EXPECT_GE(amp.right - amp.left, ab.right - ab.left + 4) << "the & is drawn between A and B";
    const RECT crlf = DiffBox(*drawn(horizontal, L"A\r\nB"), *bare);
    ASSERT_GE(crlf.right, crlf.left);
    EXPECT_LE(crlf.bottom - crlf.top, ab.bottom - ab.top + 1) << "one line";
    EXPECT_LT(crlf.bottom, 22) << "nothing over the frame below the bar";

    // A left bar whose tabs are long enough for a close button and a caption before it.
    olehost::DesignValues vertical = {{L"TabCount", Variant(short(2))}, {L"ActiveTab", Variant(short(1))},
                                      {L"TabPos", Variant(0)},          {L"BarWidth", Variant(short(90))},
                                      {L"CaptionPos", Variant(0)},      {L"DelButton", Variant(false)}};
    const auto plain = drawn(vertical, L"");
    vertical.back().second = Variant(true);
    const auto withButton = drawn(vertical, L"");
    const RECT button = DiffBox(*withButton, *plain);
    ASSERT_GE(button.right, button.left) << "the close button is drawn";
    for (const wchar_t* caption : {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", L"ABCDEFGHIJK", L"AB&C\r\nD"}) {
        const RECT text = DiffBox(*drawn(vertical, caption), *withButton);
        ASSERT_GE(text.right, text.left) << "the caption is drawn";
        EXPECT_LT(text.bottom, button.top) << "the caption stops before the close button";
        EXPECT_LE(text.right - text.left, 14) << "one turned line";
    }
}

TEST_F(HostedStrip, TurnedCaptionsRunUpTheBarWithTheirCharacters) {
    Make(300, 300, {{L"TabCount", Variant(short(2))},
                    {L"ActiveTab", Variant(short(0))},
                    {L"TabPos", Variant(0)},
                    {L"BarWidth", Variant(short(70))},
                    {L"CaptionPos", Variant(2)},
                    {L"CaptionColor0", Variant(static_cast<long>(RGB(220, 0, 0)))},
                    {L"DelButton", Variant(false)}});
    Captions({L"", L"基本信息"});
    auto img = Render(strip);
    // Left bar {0, 6, 22, 146}; tab 1's room ends at 76 + 70 - 5 = 141, the text starts
    // there and runs upward; across the bar it starts at (22 - 12) \ 2 = 5.
    const RECT area{0, 76, 22, 146};
    const RECT box = InkBox(*img, area, 0xDC0000);
    EXPECT_GE(box.left, 5);
    EXPECT_LE(box.right, 5 + 12);
    EXPECT_LE(box.bottom, 141);
    EXPECT_GE(box.top, 141 - 4 * 13);
    EXPECT_GT(box.bottom - box.top, 30) << "four characters along the bar";
    // The same text turned by the platform, over the same body, in a font that has its
    // characters: a font without them would draw boxes with far less ink.
    Dib ref(22, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 22; ++x) {
            const uint32_t c = Skin(79, x);
            SetPixelV(ref.dc(), x, y, RGB(c >> 16, (c >> 8) & 255, c & 255));
        }
    LOGFONTW lf{};
    lf.lfHeight = 12;
    lf.lfEscapement = 900;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(ref.dc(), f);
    SetBkMode(ref.dc(), TRANSPARENT);
    SetTextColor(ref.dc(), RGB(220, 0, 0));
    TextOutW(ref.dc(), 5, 65, L"基本信息", 4);
    SelectObject(ref.dc(), old);
    DeleteObject(f);
    GdiFlush();
    // Ink: pixels that differ from the body under them.
    auto ink = [](const Dib& d, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint32_t p = d.At(x, y), b = Skin(79, x - x0);
                int dist = 0;
                for (int s = 0; s <= 16; s += 8)
                    dist += std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((b >> s) & 255));
                n += dist > 90;
            }
        return n;
    };
    // Tab 1 is the last tab: its right edge lies from 141 on, below the text.
    const int want = ink(ref, 0, 0, 22, 70), got = ink(*img, 0, 76, 22, 65);
    EXPECT_GT(want, 100);
    EXPECT_GT(got, want * 9 / 10) << "ink " << got << " against " << want;
    EXPECT_LT(got, want * 11 / 10) << "ink " << got << " against " << want;
}

// --- input through window messages, events through the container ---

// 130 x 100: four of six tabs visible in {6, 0, 86, 22}; close buttons at {13 + 20 r, 0};
// navigation strip: left at 86, right at 96, menu at 108.
TEST_F(HostedStrip, EventsReachTheHostWithTheirArguments) {
    Make(130, 100, kSixTabs);
    Send(WM_MOUSEMOVE, 0, 50, 18);
    EXPECT_EQ(events.Last(), L"TabMove(2)");
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 50, 18);
    Send(WM_RBUTTONUP, 0, 50, 18);
    EXPECT_EQ(events.Last(), L"TabDown(2,2)");
    EXPECT_EQ(Get(L"ActiveTab"), 2);
    EXPECT_EQ(GetFocus(), strip->Window()) << "a click gives the strip the focus";
    Send(WM_MOUSEMOVE, 0, 80, 5);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 80, 5);
    Send(WM_LBUTTONUP, 0, 80, 5);
    EXPECT_EQ(events.Last(), L"TabClose(3)");
    EXPECT_EQ(Get(L"TabCount"), 5);
    EXPECT_EQ(Get(L"ActiveTab"), 0) << "a removal shows tab 0";
    events.lines.clear();
    for (POINT p : {POINT{90, 5}, POINT{100, 5}, POINT{90, 5}, POINT{112, 5}}) {
        Send(WM_MOUSEMOVE, 0, p.x, p.y);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
        Send(WM_LBUTTONUP, 0, p.x, p.y);
    }
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{L"NextTabDown(1)", L"PreTabDown(0)", L"DownBarDown()"}))
        << "the left arrow answers nothing while no tab is hidden before the first";
    events.lines.clear();
    SendMessageW(strip->Window(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(events.Last(), L"TabDown(1,0)");
    SendMessageW(strip->Window(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(events.Last(), L"TabDown(2,0)");
    SendMessageW(strip->Window(), WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(events.Last(), L"TabDown(1,0)");
    EXPECT_EQ(Get(L"ActiveTab"), 1);
}

TEST_F(HostedStrip, TheWheelReadsItsDeltaAsASignedWord) {
    Make(130, 100, kSixTabs);
    struct Case {
        WPARAM wp;
        long after;
    };
    const WPARAM high = static_cast<WPARAM>(0xABCD) << 32;  // bits a 64-bit WPARAM may carry
    const Case cases[] = {
        {MAKEWPARAM(0, WHEEL_DELTA), 2},
        {MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), 1},
        {high | MAKEWPARAM(0, WHEEL_DELTA), 2},
        {high | MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)), 1},
        {MAKEWPARAM(MK_LBUTTON, 0), 0},  // no turn: one step back, whatever the keys
    };
    for (const Case& c : cases) {
        SendMessageW(strip->Window(), WM_MOUSEWHEEL, c.wp, 0);
        EXPECT_EQ(Get(L"ActiveTab"), c.after) << std::hex << c.wp;
        EXPECT_EQ(events.Last().rfind(L"TabDown(" + std::to_wstring(c.after) + L",0)", 0), 0u) << events.Last();
    }
}

TEST_F(HostedStrip, AHandlerThatClosesTheTabItselfClosesNoOther) {
    Make(130, 100, kSixTabs);
    handler = [this](const std::wstring& ev, DISPPARAMS* p) {
        if (ev == L"TabClose") Call(L"RemoveTab", {Variant(*V_I2REF(&p->rgvarg[0]))});
    };
    Send(WM_MOUSEMOVE, 0, 60, 5);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 60, 5);
    EXPECT_EQ(events.Last(), L"TabClose(2)");
    EXPECT_EQ(Get(L"TabCount"), 5);
    Variant c;
    ASSERT_EQ(CallByName(strip->Control(), L"GetTabCaption", DISPATCH_METHOD, {Variant(short(2))}, c.put()), S_OK);
    EXPECT_EQ(c.ToString(), L"Tab3");
}

// A host may unload the form from inside any event; the strip finishes its step
// without its window and container.
TEST_F(HostedStrip, HandlersMayReleaseTheControl) {
    struct Case {
        const wchar_t* event;
        std::function<void(HWND)> input;
    };
    const Case cases[] = {
        {L"TabMove", [](HWND w) { SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(50, 18)); }},
        {L"TabDown", [](HWND w) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 18)); }},
        {L"TabClose", [](HWND w) {
             SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(60, 5));
             SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
         }},
        {L"NextTabDown", [](HWND w) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 5)); }},
        {L"DownBarDown", [](HWND w) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(112, 5)); }},
        {L"TabDown", [](HWND w) { SendMessageW(w, WM_KEYDOWN, VK_RIGHT, 0); }},
        {L"TabDown", [](HWND w) { SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }},
    };
    for (const Case& c : cases) {
        Make(130, 100, kSixTabs);
        const std::wstring wanted = c.event;
        bool released = false;
        handler = [&](const std::wstring& ev, DISPPARAMS*) {
            if (ev != wanted || released) return;
            released = true;
            form->host().Destroy();
        };
        HWND w = strip->Window();
        c.input(w);
        EXPECT_TRUE(released) << "no " << std::string(wanted.begin(), wanted.end());
        EXPECT_FALSE(IsWindow(w)) << "the strip's window went with the container";
        Pump();
        // Nothing wrote into the released control (run under WINEDEBUG=warn+heap as well).
        EXPECT_TRUE(test::HeapsIntact()) << "after " << std::string(wanted.begin(), wanted.end());
        form.reset();
    }
}

constexpr RECT kBareSitePlace{300, 20, 500, 120};

// A strip made straight from the library, loaded with a saved design (so the wheel's
// subclassing is set up as at run time) and made active in place on a bare site of form;
// `ole` is the only reference to it.
void PlaceOnBareSite(test::BareSite& site, HWND form, ComPtr<IOleObject>& ole, HWND& window) {
    const CLSID frameTab = {0xF0EEFC63, 0x2DEE, 0x4FBE, {0xAC, 0x87, 0x5D, 0x71, 0xCF, 0x58, 0x08, 0x98}};
    ole = test::CreateFromLibrary(PrivateOcx(L"tavrin_strip_pixels"), frameTab);
    ASSERT_TRUE(ole);
    ASSERT_EQ(ole->SetClientSite(&site), S_OK);
    auto bag = com::MemoryPropertyBag::Create();
    for (const auto& [key, value] : kSixTabs) bag->Set(key, value);
    ASSERT_EQ(ole.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);
    RECT pos = kBareSitePlace;
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, form, &pos), S_OK);
    ASSERT_EQ(ole.As<IOleInPlaceObject>()->GetWindow(&window), S_OK);
}

// A container that makes a strip active in place, with a window placed on it, and then
// drops its last reference without Close or SetClientSite(nullptr): the strip is
// destroyed with its window and what lay on it, lets go of the site, the heaps stay
// intact (run under WINEDEBUG=warn+heap too) and the strip beside it goes on working.
TEST_F(HostedStrip, AContainerMayDropTheActiveStripWithoutClosingIt) {
    Make(130, 100, kSixTabs);
    test::BareSite site(form->hwnd(), kBareSitePlace);
    HWND window = nullptr, placed = nullptr;
    {
        ComPtr<IOleObject> ole;
        ASSERT_NO_FATAL_FAILURE(PlaceOnBareSite(site, form->hwnd(), ole, window));
        placed =
            CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 30, 40, 20, window, nullptr, nullptr, nullptr);
        ASSERT_NE(placed, nullptr);
        SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
        Pump();
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(placed));
    EXPECT_EQ(site.Held(), 0u) << "the strip let go of its site";
    Pump();
    EXPECT_TRUE(test::HeapsIntact());
    Put(L"ActiveTab", Variant(short(3)));
    EXPECT_EQ(Get(L"ActiveTab"), 3);
}

// A property change notice whose sink holds what a host counts: its own references,
// and a callback run on each notice.
class NoticeSink final : public IPropertyNotifySink {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IPropertyNotifySink) return E_NOINTERFACE;
        *out = static_cast<IPropertyNotifySink*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }
    STDMETHODIMP OnChanged(DISPID id) override {
        ++notices;
        if (onChanged) onChanged(id);
        return S_OK;
    }
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
    // References the strip holds; negative when it let go of more than it took.
    long Held() const { return refs_ - 1; }

    int notices = 0;
    std::function<void(DISPID)> onChanged;

private:
    long refs_ = 1;
};

// A host whose change notice lets go of its only reference to the strip, during puts that
// rebuild or repaint after the notice: the put ends, and the strip is destroyed once after
// it, its window gone and its site and sink each let go of once. Run under
// WINEDEBUG=warn+heap too: nothing writes into the released strip.
TEST(StripLifetime, AHostMayLetGoOfTheStripInsideAChangeNotice) {
    struct Case {
        const char* property;
        DISPID id;
        Variant value;
        HRESULT (*early)(_TavrinFrameTab*);  // the same put through the vtable
    };
    const Case cases[] = {
        {"TabCount", 0x6803001B, Variant(short(8)), [](_TavrinFrameTab* t) { return t->put_TabCount(8); }},
        {"ActiveTab", 0x6803001A, Variant(short(3)), [](_TavrinFrameTab* t) { return t->put_ActiveTab(3); }},
        {"BarWidth", 0x68030016, Variant(short(40)), [](_TavrinFrameTab* t) { return t->put_BarWidth(40); }},
        {"TabPos", 0x68030017, Variant(3L), [](_TavrinFrameTab* t) { return t->put_TabPos(WindowBottom); }},
    };
    Form form(700, 500);
    for (const Case& c : cases) {
        for (const bool early : {false, true}) {
            SCOPED_TRACE(std::string(c.property) + (early ? " early-bound" : " late-bound"));
            test::BareSite site(form.hwnd(), kBareSitePlace);
            NoticeSink sink;
            _TavrinFrameTab* strip = nullptr;  // the host's only reference
            HWND window = nullptr;
            {
                ComPtr<IOleObject> ole;
                ASSERT_NO_FATAL_FAILURE(PlaceOnBareSite(site, form.hwnd(), ole, window));
                ComPtr<IConnectionPoint> point;
                ASSERT_EQ(
                    ole.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.Put()),
                    S_OK);
                DWORD cookie = 0;
                ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
                ASSERT_EQ(ole->QueryInterface(IID__TavrinFrameTab, reinterpret_cast<void**>(&strip)), S_OK);
            }
            ASSERT_EQ(sink.Held(), 1);
            sink.onChanged = [&](DISPID) {
                if (_TavrinFrameTab* last = std::exchange(strip, nullptr)) last->Release();
            };
            EXPECT_EQ(early ? c.early(strip) : com::PutProperty(strip, c.id, *c.value.get()), S_OK);
            Pump();
            EXPECT_EQ(strip, nullptr) << "the notice came";
            EXPECT_EQ(sink.notices, 1);
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(site.Held(), 0u) << "the strip let go of its site";
            EXPECT_EQ(sink.Held(), 0) << "the strip was destroyed, once";
            EXPECT_TRUE(test::HeapsIntact());
        }
    }
}

}  // namespace
