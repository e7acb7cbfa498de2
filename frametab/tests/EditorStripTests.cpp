// The strips of the order editor and the movement editor, hosted the way the editors
// host them, with their pages' controls; the rendered forms are saved as
// docs/screens/frametab-order.png and docs/screens/frametab-movement.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "common/com/Dispatch.h"
#include "common/win/Win32.h"
#include "frametab/tests/StripTestSupport.h"

using namespace tavrin;
using namespace tavrin::frametab::test;
using com::Variant;
using olehost::CallByName;
using olehost::HostedItem;

namespace {

// A label of the editors: text on the page's background.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // One painter serves WM_PAINT and WM_PRINTCLIENT, so the label looks the same on screen and in
    // the WM_PRINT pass of Snapshot.
    auto paint = [&](HDC dc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The fill is one pixel of the skin bitmap, so labels match the page behind them. Rgb
        // packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7, as the shifts on
        // the next line unpack it.
        const uint32_t back = SkinBitmap().Rgb(7, 20);
        HBRUSH b = CreateSolidBrush(RGB(back >> 16, (back >> 8) & 255, back & 255));
        FillRect(dc, &rc, b);
        DeleteObject(b);
        const std::wstring text = tavrin::win::GetWindowString(hwnd);
        // Place stores the shared font handle in GWLP_USERDATA; the previous font is selected back
        // after drawing.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(40, 40, 40));
        // Place creates buttons with child identifier 1 and labels with 0. A button gets a raised
        // edge and centred text; a label gets text aligned right, against its edit box.
        const bool button = GetWindowLongPtrW(hwnd, GWLP_ID) == 1;
        if (button) DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_VCENTER | (button ? DT_CENTER : DT_RIGHT));
        SelectObject(dc, old);
    };
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            paint(BeginPaint(hwnd, &ps));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wp));
            return 0;
        // Returning 1 skips a separate erase: paint fills the whole client area itself.
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// The form's background picture, also handed to the strip as the picture behind it.
HBITMAP Backdrop(int w, int h) {
    // Draws a vertical gradient into a DIB. v runs from 226 in the top row to 249 in the last,
    // with red rising by up to 7 across x. For example, pixel (0,0) is RGB(214,222,250). The
    // result is copied into a screen-compatible bitmap, which outlives the local Dib.
    Dib dib(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = 226 + (y * 24) / h;
            SetPixelV(dib.dc(), x, y, RGB(v - 12 + (x * 8) / w, v - 4, 250));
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

struct Placed {
    const wchar_t* kind;  // L"label", L"button" (a label with a raised edge) or L"edit"
    const wchar_t* name;
    const wchar_t* text;
    double left, top, width, height;  // twips within the strip, as designed
};

class EditorForm {
public:
    // backdrop_ is declared before form_, so it is built first; form_ needs it already made.
    EditorForm(int w, int h) : backdrop_(Backdrop(w, h)), form_(w, h, backdrop_) {
        tavrin::win::RegisterWindowClass({L"EditorLabel", LabelProc, 0, nullptr});
        LOGFONTW lf{};
        // A negative lfHeight asks for a character height of 12 pixels.
        lf.lfHeight = -12;
        lf.lfCharSet = GB2312_CHARSET;
        lstrcpyW(lf.lfFaceName, L"宋体");
        font_ = CreateFontIndirectW(&lf);
    }
    // The host is destroyed first, so the hosted controls let go before the backdrop bitmap and
    // the font they draw with are deleted.
    ~EditorForm() {
        form_.host().Destroy();
        DeleteObject(backdrop_);
        DeleteObject(font_);
    }
    olehost::OleHost& host() { return form_.host(); }
    ComPtr<IPictureDisp> picture() { return PictureOf(backdrop_); }

    // The strip is made from a private copy of the library and kept, both as the container named
    // in Place and as the image Snapshot draws.
    HostedItem* Strip(const olehost::TwipsRect& r, const olehost::DesignValues& design) {
        strip_ = host().CreateControl(L"TavrinFrmTab1", PrivateOcx(L"tavrin_editor_strip"), r, design);
        return strip_;
    }
    void Place(const Placed& p) {
        HWND h = nullptr;
        const std::wstring kind = p.kind;
        if (kind != L"edit") {
            h = CreateWindowW(L"EditorLabel", p.text, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, form_.hwnd(),
                              reinterpret_cast<HMENU>(kind == L"button" ? 1 : 0), GetModuleHandleW(nullptr), nullptr);
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(font_));
        } else {
            h = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", p.text, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, form_.hwnd(),
                                nullptr, GetModuleHandleW(nullptr), nullptr);
            SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
        // Each window is registered as contained by TavrinFrmTab1, at its designed twips, so the
        // strip can move it when the page changes.
        ASSERT_NE(host().AddWindow(p.name, h, {p.left, p.top, p.width, p.height}, L"TavrinFrmTab1"), nullptr);
    }

    // The form as the user sees it: backdrop, the strip's image, and the controls of the
    // shown page inside the strip.
    std::unique_ptr<Dib> Snapshot() {
        RECT rc;
        GetClientRect(form_.hwnd(), &rc);
        auto shot = std::make_unique<Dib>(rc.right, rc.bottom);
        HDC mem = CreateCompatibleDC(nullptr);
        // The backdrop goes down first; the strip's image and the controls are drawn over it.
        HGDIOBJ old = SelectObject(mem, backdrop_);
        BitBlt(shot->dc(), 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        const RECT s = strip_->PixelRect();
        auto image = Render(strip_);
        BitBlt(shot->dc(), s.left, s.top, image->width(), image->height(), image->dc(), 0, 0, SRCCOPY);
        // Clip regions are in device coordinates and ignore the viewport origin, so every control
        // drawn below is cut at the strip's edges.
        HRGN clip = CreateRectRgn(s.left, s.top, s.right, s.bottom);
        SelectClipRgn(shot->dc(), clip);
        for (HostedItem* item : host().Contained(strip_)) {
            const RECT r = item->PixelRect();
            // Item rectangles are relative to the strip. A control parked a page away lies wholly
            // left of 0 or right of the strip's width, and is skipped.
            if (r.right <= 0 || r.left >= s.right - s.left) continue;
            // Each control may leave its own clipping and origin behind: restore them.
            const int saved = SaveDC(shot->dc());
            // Moves the origin to the control's place, so WM_PRINT, which draws from the control's
            // own 0,0, lands where the control sits.
            SetViewportOrgEx(shot->dc(), s.left + r.left, s.top + r.top, nullptr);
            SendMessageW(item->Window(), WM_PRINT, reinterpret_cast<WPARAM>(shot->dc()),
                         PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
            RestoreDC(shot->dc(), saved);
        }
        SelectClipRgn(shot->dc(), nullptr);
        DeleteObject(clip);
        // Finishes batched GDI drawing before the caller reads the bits.
        GdiFlush();
        return shot;
    }

    void Save(const Dib& shot, const wchar_t* file) {
        // Writes into docs/screens of the source tree, reached through drive Z:. Both folders are
        // created if absent, and a failure because they exist is ignored.
        std::wstring out = L"Z:" + WinPath(TAVRIN_SOURCE_DIR);
        CreateDirectoryW((out + L"\\docs").c_str(), nullptr);
        CreateDirectoryW((out + L"\\docs\\screens").c_str(), nullptr);
        EXPECT_TRUE(SavePng(shot.bitmap(), out + L"\\docs\\screens\\" + file));
    }

private:
    HBITMAP backdrop_;
    Form form_;
    HFONT font_ = nullptr;
    HostedItem* strip_ = nullptr;
};

// Sets one caption per index from 0, each with bRefresh true, through late binding as the editors
// do.
void SetCaptions(HostedItem* strip, const std::vector<std::wstring>& captions) {
    for (size_t i = 0; i < captions.size(); ++i)
        ASSERT_EQ(CallByName(strip->Control(), L"SetBarCaption", DISPATCH_METHOD,
                             {Variant(static_cast<short>(i)), Variant(captions[i]), Variant(true)}),
                  S_OK);
}

// Ink of a caption inside a rectangle of the image: pixels at least half-way from the
// tab body's lightest colour towards the caption colour.
int Ink(const Dib& d, const RECT& r, uint32_t rgb) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // Sums the absolute differences of the three 8-bit channels. A pixel counts when the
            // sum is under 300. Against black, 0x303030 gives 144 and counts, while 0x808080 gives
            // 384 and does not.
            const uint32_t p = d.At(x, y);
            int dist = 0;
            for (int s = 0; s <= 16; s += 8)
                dist += std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((rgb >> s) & 255));
            n += dist < 3 * 100;
        }
    return n;
}

double ItemLeft(EditorForm& f, const wchar_t* name) {
    HostedItem* item = f.host().Find(name);
    // An unknown name gives -1e9 rather than a position.
    return item ? item->Left() : -1e9;
}

TEST(EditorStripTest, OrderEditorStrip) {
    EditorForm f(630, 400);
    // At 15 twips a pixel, which the checks below expect, the rectangle is 8,32 and 609 pixels
    // wide. TabBarPos 1 is TabMiddle, so the bar is centred; the two buttons are listed in
    // FixOcxList.
    HostedItem* strip = f.Strip({120, 480, 9135, 4935}, {{L"TabCount", Variant(short(5))},
                                                        {L"ActiveTab", Variant(short(0))},
                                                        {L"TabBarPos", Variant(1)},
                                                        {L"BarWidth", Variant(short(60))},
                                                        {L"Font", Variant(static_cast<IDispatch*>(SongTi9().Get()))},
                                                        {L"CaptionPos", Variant(1)},
                                                        {L"DelButton", Variant(false)},
                                                        {L"FixOcxList", Variant(L"btnPrint,btnExport")},
                                                        {L"SkinPath", Variant(L"temp")},
                                                        {L"Picture", Variant(static_cast<IDispatch*>(f.picture().Get()))}});
    ASSERT_NE(strip, nullptr);
    const Placed page0[] = {
        {L"button", L"BtnPrint", L"打印", 240, 0, 495, 300},
        {L"button", L"BtnExport", L"导出", 720, 0, 495, 300},
        {L"label", L"Label1", L"  ＃单号：", 480, 600, 1050, 300},
        {L"edit", L"txtBillNo", L"20100503001", 1560, 600, 1575, 300},
        {L"label", L"Label2", L"客户名称：", 3360, 600, 1050, 300},
        {L"edit", L"txtCorpName", L"华文印务", 4440, 600, 1575, 300},
        {L"label", L"Label3", L"品名：", 480, 960, 1050, 300},
        {L"edit", L"txtName", L"宣传单页", 1560, 960, 4455, 300},
        {L"label", L"Label4", L"下单日期：", 480, 1320, 1050, 300},
        {L"edit", L"txtBillDate", L"2010-05-03", 1560, 1320, 1335, 300},
        {L"label", L"Label5", L"付货日期：", 3360, 1320, 1050, 300},
        {L"edit", L"txtOutDate", L"2010-05-08", 4440, 1320, 1335, 300},
        {L"label", L"Label6", L"  ￥单价：", 480, 1800, 1050, 300},
        {L"edit", L"txtPrice", L"0.35", 1560, 1800, 1575, 300},
        {L"label", L"Label7", L"Ω数  量：", 3360, 1800, 1050, 300},
        {L"edit", L"txtCount", L"2000", 4440, 1800, 1575, 300},
        {L"label", L"Label8", L"要求：", 480, 3000, 1050, 300},
        {L"edit", L"txtCondition", L"双面彩印", 1560, 3000, 4455, 300},
        {L"label", L"Label9", L"备注：", 480, 3720, 1050, 300},
        {L"edit", L"txtBillMemo", L"", 1560, 3720, 4455, 300},
        // A control of the cutting page, designed one page pitch to the left.
        {L"label", L"Label20", L"纸张：", 480 - 10000, 600, 1050, 300},
    };
    for (const Placed& p : page0) f.Place(p);
    // Pump lets the host handle its queued messages, so every window is placed before the captions
    // are set and the form is captured.
    Pump();
    SetCaptions(strip, {L"基本信息", L"裁纸", L"印刷", L"装订", L"成品"});
    Pump();

    auto shot = f.Snapshot();
    f.Save(*shot, L"frametab-order.png");

    // Five tabs of 60 pixels, centred: the bar of the 609-pixel strip starts at
    // round((609 - 300) / 2) = 154 (halves to even), 32 pixels down the form.
    const RECT s = strip->PixelRect();
    auto image = Render(strip);
    const Image& skin = SkinBitmap();
    EXPECT_EQ(s.left, 8);
    EXPECT_EQ(s.top, 32);
    // The active tab's fill column is the skin's FillPic2 column, the others FillPic0.
    EXPECT_EQ(image->At(154 + 30, 1), skin.Rgb(120, 1)) << "active body";
    EXPECT_EQ(image->At(214 + 2, 21), skin.Rgb(79, 21)) << "normal body";
    // Every caption is drawn in black, centred in its tab.
    for (int t = 0; t < 5; ++t) {
        // Tab t spans 60 pixels from 154 + 60t. Its caption box is inset 4 pixels and ends at 55,
        // over 22 rows; for example, tab 2 gives 278 to 329.
        const RECT tab{154 + 60 * t + 4, 0, 154 + 60 * t + 55, 22};
        EXPECT_GT(Ink(*image, tab, 0x000000), 20) << "caption of tab " << t;
    }
    // The frame's corners and the blend strip show the form's backdrop behind the strip.
    HDC mem = CreateCompatibleDC(nullptr);
    Dib back(630, 400);
    HBITMAP bd = Backdrop(630, 400);
    HGDIOBJ old = SelectObject(mem, bd);
    BitBlt(back.dc(), 0, 0, 630, 400, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bd);
    // A pixel of the blend area equals the backdrop at the same form position, so the strip draws
    // its Picture offset by its own place on the form.
    EXPECT_EQ(image->At(20, 3), back.At(s.left + 20, s.top + 3)) << "blend area";
    EXPECT_EQ(image->At(0, 10), back.At(s.left + 0, s.top + 10)) << "outside the rounded corner";
    // The cutting page's control is parked out of sight; the print button stays home.
    EXPECT_LT(ItemLeft(f, L"Label20"), 0);
    // Showing page 1 moves every control not in FixOcxList right by 10000 twips, the TabOffSet
    // default. Label20, designed at 480 - 10000, arrives at 480, while BtnPrint stays at 240
    // although the list spells it btnPrint.
    ASSERT_EQ(CallByName(strip->Control(), L"ActiveTab", DISPATCH_PROPERTYPUT, {Variant(short(1))}), S_OK);
    EXPECT_EQ(ItemLeft(f, L"Label20"), 480);
    EXPECT_EQ(ItemLeft(f, L"BtnPrint"), 240);
}

TEST(EditorStripTest, MovementEditorStrip) {
    EditorForm f(600, 420);
    // CaptionColor0, grey here, colours the captions of tabs that are not active.
    const olehost::DesignValues design = {
        {L"TabCount", Variant(short(2))},
        {L"ActiveTab", Variant(short(0))},
        {L"TabBarPos", Variant(1)},
        {L"BarWidth", Variant(short(80))},
        {L"CaptionPos", Variant(1)},
        {L"CaptionColor0", Variant(static_cast<long>(RGB(128, 128, 128)))},
        {L"DelButton", Variant(false)},
        {L"SkinPath", Variant(L"Temp")},
        {L"FixOcxList", Variant(L"txtMemo,label23,label1,txtinname,tavrinbutton1,btnnewstuff,label4,billno,tavrinbutton2")},
        {L"Picture", Variant(static_cast<IDispatch*>(f.picture().Get()))}};
    // 8760 twips is 584 pixels at 15 twips a pixel, the width the centring check below uses.
    HostedItem* strip = f.Strip({120, 480, 8760, 4950}, design);
    ASSERT_NE(strip, nullptr);
    const Placed controls[] = {
        {L"label", L"Label1", L"耗材名称：", 480, 600, 1050, 300},
        {L"edit", L"txtInName", L"铜版纸157g", 1560, 600, 2535, 300},
        {L"button", L"TavrinButton1", L"...", 4140, 600, 375, 300},
        {L"button", L"BtnNewStuff", L"新", 4560, 600, 375, 300},
        {L"label", L"Label5", L"  ￥单价：", 480, 1080, 1050, 300},
        {L"edit", L"txtInPrice", L"0.42", 1560, 1080, 1575, 300},
        {L"label", L"Label6", L"  Ω数量：", 3360, 1080, 1050, 300},
        {L"edit", L"txtInCount", L"5000", 4440, 1080, 1575, 300},
        {L"label", L"Label7", L"  ￥总价：", 480, 1440, 1050, 300},
        {L"edit", L"txtInSumPrice", L"2100", 1560, 1440, 1575, 300},
        {L"label", L"Label8", L"进货单位：", 3360, 1440, 1050, 300},
        {L"edit", L"txtInCorp", L"东方纸业", 4440, 1440, 1575, 300},
        {L"label", L"Label9", L"  进货人：", 480, 1800, 1050, 300},
        {L"edit", L"txtInMan", L"张三", 1560, 1800, 1575, 300},
        {L"label", L"Label10", L"进货时间：", 3360, 1800, 1050, 300},
        {L"edit", L"txtInDate", L"2010-05-03", 4440, 1800, 1335, 300},
        {L"label", L"Label4", L"＃订单号：", 480, 2400, 1050, 300},
        {L"edit", L"BillNo", L"20100503001", 1560, 2400, 1575, 300},
        {L"button", L"TavrinButton2", L"...", 3180, 2400, 375, 300},
        {L"label", L"Label23", L"备注：", 480, 2880, 1050, 300},
        {L"edit", L"txtMemo", L"", 1560, 2880, 4455, 900},
        {L"label", L"Label12", L"  ￥存货单价：", 480 - 10000, 1080, 1300, 300},
    };
    for (const Placed& p : controls) f.Place(p);
    Pump();
    SetCaptions(strip, {L"耗材购进", L"耗材支出"});
    Pump();
    auto shot = f.Snapshot();
    f.Save(*shot, L"frametab-movement.png");

    // Two tabs of 80 pixels centred in 584: the bar starts at round((584 - 160) / 2) = 212.
    auto image = Render(strip);
    // The active tab spans 212 to 292 and the other starts at 292, each box inset 4 pixels from
    // its tab's left edge.
    const RECT active{212 + 4, 0, 212 + 76, 22}, other{292 + 4, 0, 292 + 75, 22};
    EXPECT_GT(Ink(*image, active, 0x000000), 20) << "the active caption in CaptionColor1 (black)";
    EXPECT_GT(Ink(*image, other, 0x808080), 20) << "the other caption in CaptionColor0 (grey)";
    // Grey 0x808080 is 384 from black under Ink's measure, so grey ink cannot count as black here.
    EXPECT_LT(Ink(*image, other, 0x000000), 3) << "no black in the grey caption";
    const Image& skin = SkinBitmap();
    EXPECT_EQ(image->At(212 + 40, 0), skin.Rgb(120, 0));
    EXPECT_EQ(image->At(292 + 40, 0), skin.Rgb(79, 0));

    // Edit mode of an issue: page 1 shown, the receipt tab disabled.
    ASSERT_EQ(CallByName(strip->Control(), L"ActiveTab", DISPATCH_PROPERTYPUT, {Variant(short(1))}), S_OK);
    ASSERT_EQ(CallByName(strip->Control(), L"SetBarEnable", DISPATCH_METHOD, {Variant(short(0)), Variant(false)}),
              S_OK);
    // With page 1 shown, Label12, designed at -9520, is at 480, and txtInPrice of page 0 has moved
    // from 1560 to 11560. txtInName stays, matched by the list's txtinname.
    EXPECT_EQ(ItemLeft(f, L"Label12"), 480);
    EXPECT_EQ(ItemLeft(f, L"txtInName"), 1560) << "listed in FixOcxList, whatever its case";
    EXPECT_EQ(ItemLeft(f, L"txtInPrice"), 1560 + 10000);
    // A click inside tab 0, 40 pixels into the bar at 212, the tab just disabled.
    SendMessageW(strip->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(212 + 40, 10));
    Variant v;
    ASSERT_EQ(CallByName(strip->Control(), L"ActiveTab", DISPATCH_PROPERTYGET, {}, v.put()), S_OK);
    EXPECT_EQ(v.ToLong(), 1) << "a click on the disabled tab activates nothing";
}

// Every bar side with icons, close buttons, the navigation strip and turned captions,
// side by side in docs/screens/frametab-sides.png.
TEST(EditorStripTest, EveryBarSide) {
    EditorForm f(760, 520);
    struct Strip {
        const wchar_t* name;
        olehost::TwipsRect rect;
        int tabPos;
        bool border;
    };
    // tabPos follows dTabPos: 0 left, 1 right, 2 top, 3 bottom. The strips on the right use tab
    // borders with a 2-pixel gap between tabs.
    const Strip strips[] = {
        {L"Top", {150, 150, 5400, 3300}, 2, false},
        {L"Bottom", {5850, 150, 5400, 3300}, 3, true},
        {L"Left", {150, 3750, 5400, 3900}, 0, false},
        {L"Right", {5850, 3750, 5400, 3900}, 1, true},
    };
    Dib shot(760, 520);
    shot.Fill(0xE8ECF2);
    for (const Strip& s : strips) {
        // Each strip gets its own name, so the four are separate controls of one host.
        // CaptionXjust moves captions only on the horizontal bars, tabPos 2 and 3.
        HostedItem* item = f.host().CreateControl(
            s.name, PrivateOcx(L"tavrin_editor_strip"), s.rect,
            {{L"TabCount", Variant(short(6))}, {L"ActiveTab", Variant(short(1))}, {L"TabPos", Variant(s.tabPos)},
             // Captions beside the icons: moved across a horizontal bar; a turned one
             // starts half its spare room before the room's end.
             {L"BarWidth", Variant(short(70))}, {L"CaptionPos", Variant(1)},
             {L"CaptionXjust", Variant(short(s.tabPos >= 2 ? 12 : 0))},
             {L"TabBorder", Variant(s.border)}, {L"TabToTab", Variant(short(s.border ? 2 : 0))},
             {L"CaptionColor1", Variant(static_cast<long>(RGB(0, 60, 160)))},
             {L"Font", Variant(static_cast<IDispatch*>(SongTi9().Get()))},
             {L"Picture", Variant(static_cast<IDispatch*>(f.picture().Get()))}});
        ASSERT_NE(item, nullptr);
        const wchar_t* captions[] = {L"订单", L"耗材", L"客户", L"账户", L"设置", L"帮助"};
        // The captions go in with bRefresh false, then tab 0 is set again with true, after the
        // mouse move, before the strip is rendered.
        for (short i = 0; i < 6; ++i)
            ASSERT_EQ(CallByName(item->Control(), L"SetBarCaption", DISPATCH_METHOD,
                                 {Variant(i), Variant(captions[i]), Variant(false)}),
                      S_OK);
        ASSERT_EQ(CallByName(item->Control(), L"SetBarIco", DISPATCH_METHOD, {Variant(short(0)), Variant(L"sun")}),
                  S_OK);
        ASSERT_EQ(CallByName(item->Control(), L"SetBarIco", DISPATCH_METHOD, {Variant(short(2)), Variant(L"handno")}),
                  S_OK);
        ASSERT_EQ(CallByName(item->Control(), L"SetBarEnable", DISPATCH_METHOD, {Variant(short(2)), Variant(false)}),
                  S_OK);
        SendMessageW(item->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        ASSERT_EQ(CallByName(item->Control(), L"SetBarCaption", DISPATCH_METHOD,
                             {Variant(short(0)), Variant(captions[0]), Variant(true)}),
                  S_OK);
        auto image = Render(item);
        const RECT r = item->PixelRect();
        // Each strip's image is copied into the composite at its pixel place on the form.
        BitBlt(shot.dc(), r.left, r.top, image->width(), image->height(), image->dc(), 0, 0, SRCCOPY);
        // The strip draws its whole area: nothing of the test's fill colour shows.
        int untouched = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) untouched += image->At(x, y) == 0x123456;
        EXPECT_EQ(untouched, 0) << std::string(s.name, s.name + wcslen(s.name));
    }
    GdiFlush();
    f.Save(shot, L"frametab-sides.png");
}

}  // namespace
