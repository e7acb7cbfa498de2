// The window side: the scrollbar painted in each state and the list view's surface,
// checked pixel by pixel against the generated bitmaps read straight from their files;
// the text box's filter through a real edit field; handles given back at teardown.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/win/Win32.h"
#include "listview/tests/BmpFile.h"
#include "listview/tests/HandleCount.h"
#include "listview/win/ListViewWindow.h"
#include "listview/win/Resources.h"
#include "listview/win/ScrollbarWindow.h"
#include "listview/win/TextBox.h"

using namespace tavrin::listview;

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

HWND MakeParent(int w, int h) {
    static bool registered = false;
    if (!registered) {
        tavrin::win::RegisterWindowClass({L"LvWinTestParent", DefWindowProcW, 0, nullptr});
        registered = true;
    }
    return CreateWindowExW(0, L"LvWinTestParent", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, w, h, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

bool AnyMagenta(const DibSurface& s) {
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x)
            if (s.Pixel(x, y) == kMagenta) return true;
    return false;
}

// --- scrollbar ---------------------------------------------------------------------

struct TestBar {
    HWND parent;
    ScrollbarModel model;
    std::unique_ptr<ScrollbarWindow> win;
    DibSurface out;
    int32_t w, h;
    TestBar(int32_t w_, int32_t h_, int orientation) : w(w_), h(h_) {
        parent = MakeParent(300, 300);
        model.SetOrientation(orientation);
        win = std::make_unique<ScrollbarWindow>(model);
        win->Create(parent);
        win->Place(0, 0, w, h);
        out.Create(w, h);
    }
    ~TestBar() {
        win.reset();
        DestroyWindow(parent);
    }
    void Paint() {
        RECT r{0, 0, w, h};
        FillRect(out.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        win->PaintBar(out.dc());
    }
};

// The bar as it must look, from the bitmaps alone. along/across: coordinates along and
// across the bar; the horizontal pieces are the vertical ones turned, so one rule serves.
uint32_t ExpectedBar(const ScrollPaint& p, int32_t x, int32_t y) {
    const bool v = p.vertical;
    const int32_t along = v ? y : x, across = v ? x : y;
    auto pick = [&](const BmpFile& b, int32_t a, int32_t c) { return v ? b.At(c, a) : b.At(a, c); };
    auto in = [&](const Rect& r) { return r.Contains(x, y); };
    if (in(p.dec) || in(p.inc)) {
        const bool dec = in(p.dec);
        const Rect& r = dec ? p.dec : p.inc;
        const int32_t s = dec ? p.decState : p.incState;
        const int32_t a = along - (v ? r.t : r.l);
        const BmpFile& glyph = Skin(v ? (dec ? "SCRARROWVT" : "SCRARROWVB") : (dec ? "SCRARROWHL" : "SCRARROWHR"));
        const uint32_t g = pick(glyph, 18 * s + a, across);
        return g != kMagenta ? g : pick(Skin(v ? "SCRARROWV" : "SCRARROWH"), 18 * s + a, across);
    }
    if (p.thumbRoom && in(p.thumb)) {
        const int32_t len = v ? p.thumb.b - p.thumb.t : p.thumb.r - p.thumb.l;
        const int32_t a = along - (v ? p.thumb.t : p.thumb.l);
        const int32_t srcA = a < 3 ? a : a >= len - 3 ? 12 + (a - (len - 3)) : 7;
        const int32_t s = p.thumbState;
        if (len >= 16) {
            const int32_t g0 = static_cast<int32_t>(std::nearbyint((len - 10) / 2.0 + (v ? p.thumb.t : p.thumb.l)));
            const int32_t c0 = 4;  // (17 - 9) / 2 across
            if (along >= g0 && along < g0 + 10 && across >= c0 && across < c0 + 9) {
                // Grip states are stacked in both pictures: 9 x 10 upright, 10 x 9 lying.
                const uint32_t g = v ? Skin("SCRGRIPV").At(across - c0, 10 * s + along - g0)
                                     : Skin("SCRGRIPH").At(along - g0, 9 * s + across - c0);
                if (g != kMagenta) return g;
            }
        }
        // Thumb states lie across the bar: side by side upright, stacked lying.
        return v ? Skin("SCRTHUMBV").At(17 * s + across, srcA) : Skin("SCRTHUMBH").At(srcA, 17 * s + across);
    }
    if (p.thumbRoom && (in(p.pageBefore) || in(p.pageAfter))) {
        const int32_t s = in(p.pageBefore) ? p.pageBeforeState : p.pageAfterState;
        return pick(Skin(v ? "SCRBACKV" : "SCRBACKH"), 2 * s, across);
    }
    return 0;  // background left black
}

void ExpectBarMatches(TestBar& b, const char* what) {
    b.Paint();
    const ScrollPaint p = b.model.PaintPlan();
    int bad = 0;
    for (int32_t y = 0; y < b.h && bad < 5; ++y)
        for (int32_t x = 0; x < b.w && bad < 5; ++x) {
            const uint32_t want = ExpectedBar(p, x, y), got = b.out.Pixel(x, y);
            if (want != got) {
                ++bad;
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got << ", expected " << want;
            }
        }
    EXPECT_FALSE(AnyMagenta(b.out)) << what;
}

}  // namespace

TEST(ScrollbarPaint, EveryStateMatchesTheBitmaps) {
    ASSERT_TRUE(Skin("SCRARROWV").w == 17) << "generated bitmaps not found in " << TAVRIN_LV_RES_DIR;
    for (int orientation = 0; orientation < 2; ++orientation) {
        const int32_t w = orientation ? 160 : 17, h = orientation ? 17 : 160;
        auto along = [&](int32_t a) { return orientation ? std::pair<int32_t, int32_t>{a, 8} : std::pair<int32_t, int32_t>{8, a}; };
        struct Case {
            const char* what;
            std::function<void(ScrollbarModel&)> act;
        };
        const Case cases[] = {
            {"normal", [](ScrollbarModel&) {}},
            {"pointer inside", [&](ScrollbarModel& m) { auto [x, y] = along(100); m.OnMouseMove(0, x, y); }},
            {"hot decrease", [&](ScrollbarModel& m) { auto [x, y] = along(5); m.OnMouseMove(0, x, y); }},
            {"pressed increase", [&](ScrollbarModel& m) { auto [x, y] = along(150); m.OnLeftButtonDown(1, x, y); }},
            {"hot thumb", [&](ScrollbarModel& m) { auto [x, y] = along(25); m.OnMouseMove(0, x, y); }},
            {"dragged thumb", [&](ScrollbarModel& m) { auto [x, y] = along(25); m.OnLeftButtonDown(1, x, y); }},
            {"pressed page", [&](ScrollbarModel& m) { auto [x, y] = along(120); m.OnLeftButtonDown(1, x, y); }},
            {"disabled", [](ScrollbarModel& m) { m.SetEnabled(false); }},
        };
        for (const auto& c : cases) {
            TestBar b(w, h, orientation);
            b.model.SetLargeChange(50);  // a thumb long enough for its grip
            c.act(b.model);
            ExpectBarMatches(b, (std::string(c.what) + (orientation ? " (horizontal)" : " (vertical)")).c_str());
        }
    }
}

TEST(ScrollbarPaint, ShortBarsShowTheFillerPattern) {
    TestBar b(17, 41, 0);  // buttons of 18 and a 5-pixel filler
    b.Paint();
    const ScrollPaint p = b.model.PaintPlan();
    ASSERT_TRUE(p.filler);
    // The checkerboard alternates black and white pixel by pixel.
    const uint32_t a = b.out.Pixel(5, 19), c = b.out.Pixel(6, 19), d = b.out.Pixel(5, 20);
    EXPECT_NE(a, c);
    EXPECT_EQ(c, d);
    EXPECT_TRUE((a == 0 && c == 0xFFFFFF) || (a == 0xFFFFFF && c == 0));
    EXPECT_FALSE(AnyMagenta(b.out));
}

TEST(ScrollbarWindowMessages, DoubleClickStepsTwiceAndRightPressOnlyRaisesMouseDown) {
    TestBar b(17, 160, 0);
    b.model.SetValue(50);
    int downs = 0, changes = 0;
    b.model.onMouseDown = [&] { ++downs; };
    b.model.onChange = [&] { ++changes; };
    const LPARAM inc = MAKELPARAM(8, 150);
    ASSERT_TRUE(IsWindow(b.win->hwnd()));
    SendMessageW(b.win->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, inc);
    SendMessageW(b.win->hwnd(), WM_LBUTTONUP, 0, inc);
    SendMessageW(b.win->hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, inc);
    SendMessageW(b.win->hwnd(), WM_LBUTTONUP, 0, inc);
    EXPECT_EQ(b.model.Value(), 52);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(downs, 2);
    SendMessageW(b.win->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, inc);
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(b.model.Value(), 52);
    // Teardown leaves no timer behind: a held button started one.
    SendMessageW(b.win->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, inc);
    HWND h = b.win->hwnd();
    b.win->Destroy();
    EXPECT_FALSE(IsWindow(h));
}

// --- the list view on a window -----------------------------------------------------------

namespace {

struct Recorder : ListEvents {
    std::vector<std::string> log;
    void OnClick(int32_t id) override { log.push_back("Click " + std::to_string(id)); }
    void OnDblClick(int32_t id) override { log.push_back("DblClick " + std::to_string(id)); }
    void OnMouseDown(int16_t b, int16_t, float, float, int32_t id) override {
        log.push_back("MouseDown " + std::to_string(b) + " " + std::to_string(id));
    }
    void OnMouseMove(int16_t, int16_t, float, float) override {}
    void OnMouseUp(int16_t b, int16_t, float, float) override { log.push_back("MouseUp " + std::to_string(b)); }
    void OnKeyDown(int16_t k, int16_t s) override { log.push_back("KeyDown " + std::to_string(k) + " " + std::to_string(s)); }
    void OnKeyPress(int16_t&) override {}
    void OnKeyUp(int16_t, int16_t) override {}
    void OnToolBarUp(int16_t i, float, float) override { log.push_back("ToolBarUp " + std::to_string(i)); }
};

LRESULT CALLBACK ListHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* lv = reinterpret_cast<ListViewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (lv && lv->hwnd() == hwnd) {
        bool handled = false;
        LRESULT r = lv->OnMessage(msg, wp, lp, handled);
        if (handled) return r;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

struct ListHost {
    Recorder events;
    std::unique_ptr<ListViewWindow> lv;
    HWND hwnd = nullptr;
    ListHost(int w = 300, int h = 200) {
        static bool registered = false;
        if (!registered) {
            tavrin::win::RegisterWindowClass({L"LvWinTestList", ListHostProc, CS_DBLCLKS, nullptr});
            registered = true;
        }
        lv = std::make_unique<ListViewWindow>(&events);
        hwnd = CreateWindowExW(0, L"LvWinTestList", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, w, h, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(lv.get()));
        lv->Attach(hwnd);
    }
    ~ListHost() {
        lv->Detach();
        DestroyWindow(hwnd);
    }
    ListModel& M() { return lv->Model(); }
    void Add(const std::wstring& text, const std::wstring& pic0 = L"", const std::wstring& pic1 = L"") {
        int32_t p = 0;
        M().Store().AddItem(text, pic0, pic1, 1, -1, L"", p);
    }
    uint32_t Px(int32_t x, int32_t y) { return lv->Surface().Pixel(x, y); }
};

// True when the painted pixel is one of the source pixels around the point a
// nearest-neighbour stretch maps it to (the rounding of the mapping may differ by one).
::testing::AssertionResult StretchedFrom(uint32_t got, const BmpFile& src, double sx, double sy) {
    const int32_t cx = static_cast<int32_t>(std::floor(sx)), cy = static_cast<int32_t>(std::floor(sy));
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t x = cx + dx, y = cy + dy;
            if (x >= 0 && y >= 0 && x < src.w && y < src.h && src.At(x, y) == got) return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << std::hex << got << " is not near source pixel " << std::dec << sx << ","
                                         << sy;
}

}  // namespace

TEST(ListViewPaint, SelectedIconCellComesFromTheBitmaps) {
    ListHost h;
    for (auto t : {L"项目一", L"项目二", L"项目三"}) h.Add(t);
    h.M().Start();
    h.M().SetItemData(2, true, L"-1", L"", L"", -1);
    const BmpFile& back = Skin("BARBACK");
    const BmpFile& icon = Skin("TAVRIN");
    const int32_t L = 10 + 68, T = 22, hot = 37, ih = 32;
    // The icon part: rows 0..36 over 38 rows; the caption part: rows 38..62 over 30 rows.
    EXPECT_TRUE(StretchedFrom(h.Px(L + 3, T + 2), back, 3 * 64.0 / 68, 2.0 * hot / (ih + 6)));
    EXPECT_TRUE(StretchedFrom(h.Px(L + 3, T + ih + 6 + 5), back, 3 * 64.0 / 68, hot + 1 + 5.0 * 25 / 30));
    EXPECT_EQ(h.Px(L + 30, T + 68 - 2), back.At(30, 63));
    // The picture: image 0 stretched from 48 to 32 at (96, 26).
    const int32_t xi = L + 18, yi = T + 4;
    for (auto [ix, iy] : {std::pair{6, 27}, std::pair{16, 4}, std::pair{4, 12}}) {
        EXPECT_TRUE(StretchedFrom(h.Px(xi + ix, yi + iy), icon, ix * 1.5, iy * 1.5)) << ix << "," << iy;
    }
    // The unselected neighbour stays white, around its own picture.
    EXPECT_EQ(h.Px(10 + 3, T + 2), 0xFFFFFFu);
    // Title bar and status bar come from TOOLBAR.
    const BmpFile& tb = Skin("TOOLBAR");
    EXPECT_EQ(h.Px(140, 1), tb.At(3, 1));
    EXPECT_EQ(h.Px(250, 200 - 10), tb.At(12, 10));
    EXPECT_FALSE(AnyMagenta(h.lv->Surface()));
}

TEST(ListViewPaint, ListAndDetailsSelectionBars) {
    ListHost h;
    h.M().Store().SetTitle(L"名称", 120);
    h.M().Store().SetTitle(L"规格", 80);
    for (auto t : {L"甲,1", L"乙,2", L"丙,3"}) h.Add(t);
    h.M().SetItemData(2, false, L"-1", L"", L"", -1);
    const BmpFile& sel = Skin("SELECT");
    h.M().ChangeStyle(1);
    // Row 1 of the list: y = 22 + 22 + 2; the bar's body stretched from columns 3..8 over 190.
    EXPECT_EQ(h.Px(10 + 100, 46 + 9), sel.At(5, 9));
    h.M().ChangeStyle(2);
    // Details row 1: body over (1, y - 3) 23 rows high, y = 22 + 20 + 22.
    const int32_t y = 22 + 20 + 22;
    EXPECT_TRUE(StretchedFrom(h.Px(250, y + 8), sel, 5, 11.0 * 18 / 23 + 0.5));
    // An unselected row is white with grid lines above and below it.
    EXPECT_EQ(h.Px(250, y - 20 + 5), 0xFFFFFFu);
    EXPECT_EQ(h.Px(250, y + 19 + 20), static_cast<uint32_t>((212 << 16) | (208 << 8) | 200));
    EXPECT_FALSE(AnyMagenta(h.lv->Surface()));
}

TEST(ListViewPaint, ToolbarHoverAndHiddenToolbar) {
    ListHost h;
    h.Add(L"一");
    h.M().SetToolBar(1, true);
    h.M().Display();
    // Hover frame over "new": its frame pixel where the frame bitmap is not magenta.
    const int32_t bx = 300 - 120 + 24;
    SendMessageW(h.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(bx + 5, 10));
    const BmpFile& hot = Skin("HOTTOOLBAR");
    EXPECT_EQ(h.Px(bx - 1 + 9, 2 + 0), hot.At(19 * 1 + 9, 0));
    EXPECT_FALSE(AnyMagenta(h.lv->Surface()));
    // Without the toolbar the title bar shows its plain body where the buttons were.
    h.M().SetTypeToolBar(false);
    h.M().Display();
    const BmpFile& tb = Skin("TOOLBAR");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(h.Px(300 - 120 + 24 * i + 8, 11), tb.At(3, 11)) << i;
}

// Pictures named by file are read again at every drawing: a file that is a picture is
// drawn, one that is not shows image 0, and neither leaves a handle behind.
TEST(ListViewPaint, PictureFilesDrawnEveryTimeLeaveNoHandles) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring red = std::wstring(dir) + L"lv_red_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    const std::wstring junk = std::wstring(dir) + L"lv_junk_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    {
        // An 8 x 8 red 24-bit BMP, and a file that only bears the extension.
        std::string bmp(54 + 8 * 8 * 3, '\0');
        const int32_t info[] = {40, 8, 8, 1 | (24 << 16), 0, 8 * 8 * 3, 0, 0, 0, 0};
        bmp[0] = 'B';
        bmp[1] = 'M';
        const int32_t size = static_cast<int32_t>(bmp.size()), offset = 54;
        memcpy(&bmp[2], &size, 4);
        memcpy(&bmp[10], &offset, 4);
        memcpy(&bmp[14], info, sizeof info);
        for (size_t i = 54; i < bmp.size(); i += 3) bmp[i + 2] = static_cast<char>(0xFF);
        for (auto [path, bytes] : {std::pair{red, bmp}, std::pair{junk, std::string("no picture here")}}) {
            HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD done = 0;
            WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
            CloseHandle(f);
        }
    }
    ListHost h;
    h.Add(L"红", red, red);
    h.Add(L"坏", junk, junk);
    h.Add(L"默认");
    h.M().Start();
    h.M().Display();
    // Icons of 32 x 32 at x = 10 + 18 (+ 68 for each further cell), y = 26.
    const auto icon = [&](int cell, int x, int y) { return h.Px(28 + 68 * cell + x, 26 + y); };
    EXPECT_EQ(icon(0, 16, 16), 0xFF0000u);
    for (auto [x, y] : {std::pair{6, 27}, std::pair{16, 4}, std::pair{16, 16}})
        EXPECT_EQ(icon(1, x, y), icon(2, x, y)) << "the unreadable file shows image 0 at " << x << "," << y;
    const DWORD before = handles::Gdi();
    for (int i = 0; i < 20; ++i) h.M().Display();
    EXPECT_EQ(handles::Gdi(), before);
    DeleteFileW(red.c_str());
    DeleteFileW(junk.c_str());
}

TEST(ListViewPaint, DefaultTitleBeforeSetHeader) {
    ListHost h;
    h.M().Display();
    EXPECT_EQ(h.M().TitleHeight(), 22);
    EXPECT_FALSE(h.M().TitleText().empty());
    // Text pixels in the title: something darker than the bar between x 10 and 60.
    int dark = 0;
    for (int x = 10; x < 60; ++x)
        for (int y = 4; y < 20; ++y)
            if ((h.Px(x, y) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 10);
}

TEST(ListViewWindowInput, ClickAndDoubleClickOrder) {
    ListHost h;
    for (auto t : {L"a", L"b"}) h.Add(t);
    h.M().Start();
    h.M().Display();
    const LPARAM at = MAKELPARAM(80, 40);
    SendMessageW(h.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(h.hwnd, WM_LBUTTONUP, 0, at);
    SendMessageW(h.hwnd, WM_MOUSEMOVE, 0, at);
    SendMessageW(h.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(h.hwnd, WM_LBUTTONUP, 0, at);
    const std::vector<std::string> want = {"MouseDown 1 2", "MouseUp 1", "Click 2", "DblClick 2", "MouseUp 1"};
    EXPECT_EQ(h.events.log, want);
    h.events.log.clear();
    // A double click on the title bar: no DblClick.
    SendMessageW(h.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 10));
    SendMessageW(h.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 10));
    SendMessageW(h.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    EXPECT_EQ(h.events.log, (std::vector<std::string>{"MouseUp 1"}));
}

TEST(ListViewWindowInput, MinimumSize) {
    ListHost h(50, 40);
    RECT r;
    GetClientRect(h.hwnd, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(h.M().SW(), 100);
}

TEST(ListViewWindowInput, FindBoxEnterSelects) {
    ListHost h;
    for (auto t : {L"北京", L"上海", L"广州"}) h.Add(t);
    h.M().Start();
    h.M().SetToolBar(4, true);
    h.M().Display();
    h.M().SearchDo();
    TextBox& find = h.lv->TextBoxOf(Box::Find);
    ASSERT_TRUE(find.Visible());
    find.SetText(L"上海");
    SendMessageW(find.edit(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(h.M().Store().Selection(), (std::vector<int32_t>{2}));
}

TEST(TextBoxWindow, NumberFilterOnTypedCharacters) {
    HWND parent = MakeParent(200, 100);
    TextBox box;
    ASSERT_TRUE(box.Create(parent, nullptr));
    box.SetNumberOnly(true);
    std::vector<int16_t> seen;
    box.onKeyPress = [&](int16_t& k) { seen.push_back(k); };
    for (wchar_t c : std::wstring(L"12.5a-")) SendMessageW(box.edit(), WM_CHAR, c, 0);
    EXPECT_EQ(box.Text(), L"12.5");
    EXPECT_EQ(seen, (std::vector<int16_t>{'1', '2', '.', '5', 0, 0}));
    SendMessageW(box.edit(), WM_CHAR, 8, 0);  // Backspace still deletes
    EXPECT_EQ(box.Text(), L"12.");
    // A host that clears the key suppresses it, filter or not.
    box.SetNumberOnly(false);
    box.onKeyPress = [](int16_t& k) { if (k == 'x') k = 0; };
    SendMessageW(box.edit(), WM_CHAR, 'x', 0);
    SendMessageW(box.edit(), WM_CHAR, 'y', 0);
    EXPECT_EQ(box.Text(), L"12.y");
    box.Destroy();
    DestroyWindow(parent);
}

TEST(Teardown, HandlesComeBack) {
    auto life = [](int i) {
        ListHost h;
        for (int k = 0; k < 30; ++k) h.Add(L"项目" + std::to_wstring(k), L"1", L"2");
        h.M().Start();
        h.M().ChangeStyle(i % 3);
        h.M().SetItemData(3, true, L"-1", L"", L"", -1);
        h.M().SetToolBar(4, true);
        h.M().SearchDo();
        SendMessageW(h.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(300 - 120 + 5, 10));
        RedrawWindow(h.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // A held scrollbar button leaves timers running until teardown.
        if (h.M().Scroll(Bar::Left).Max() > 0)
            SendMessageW(h.lv->ScrollWindow(Bar::Left).hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 5));
    };
    // Once first: the system makes some objects lazily on first use (a focused edit field).
    life(0);
    // The counter itself must see objects come and go.
    const DWORD base = handles::Gdi();
    ASSERT_GT(base, 0u);
    HBRUSH probe[10];
    for (auto& b : probe) b = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(handles::Gdi(), base + 10);
    for (auto& b : probe) DeleteObject(b);
    const DWORD gdi0 = handles::Gdi();
    const DWORD user0 = handles::User();
    EXPECT_EQ(gdi0, base);
    for (int i = 0; i < 9; ++i) life(i);
    EXPECT_EQ(handles::Gdi(), gdi0);
    EXPECT_EQ(handles::User(), user0);
}
