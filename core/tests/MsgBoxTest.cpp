// The message box: argument clamps, answers, the one-box-at-a-time rule, the
// clipboard copy, and the dialog background painter.
#include <gtest/gtest.h>

#include <string>

#include "core/ModuleState.h"
#include "common/win/Win32.h"
#include "core/Launcher.h"
#include "core/MsgBox.h"
#include "core/testing/WindowTesting.h"

using namespace tavrin::core;
using namespace tavrin::controls;

namespace {

// Turns a Unix path into its Wine form on drive Z: by prefixing "Z:" and flipping each slash, so
// "/opt/dist" becomes "Z:\opt\dist". Each byte is widened to a wide character on its own.
std::wstring WinPath(const char* unix) {
    std::wstring w = L"Z:";
    for (const char* c = unix; *c; ++c) w += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return w;
}

void UseBuildFolder() {
    // The static initializer runs the registry write once per process, however many tests call
    // this. It sets Wine's X11 driver option Managed to "N" for msgbox_tests.exe, which keeps the
    // window manager from managing the box's windows. The write's result is not checked, and the
    // lambda returns true either way.
    static const bool unmanaged = [] {
        HKEY k = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\msgbox_tests.exe\\X11 Driver", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
            // The size 4 is the bytes of L"N" with its terminating zero: two wide characters of
            // two bytes each.
            RegSetValueExW(k, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 4);
            RegCloseKey(k);
        }
        return true;
    }();
    (void)unmanaged;
    // AppPath ends in a backslash so file names can be appended to it directly. Tests that point
    // AppPath elsewhere rely on the next call here to set it back.
    Module().AppPath = WinPath(TAVRIN_DIST_DIR) + L"\\";
    // 15 twips per pixel is the 96-dots-per-inch scale (1440 / 96), the same factor the clamp test
    // passes to PixelsToTwips16.
    SetTwipsPerPixel(15, 15);
    SetDefaultSkinRoot(WinPath(TAVRIN_DIST_DIR));
}

// Runs `act` from a timer once the box has laid itself out; gives up (closes
// the box) after a bounded number of ticks.
struct Driver {
    // The timer callback gets no user data, so it finds the running driver through this
    // function-local pointer. ShowDriven sets it for the life of one box and clears it afterwards.
    static Driver*& Current() {
        static Driver* d = nullptr;
        return d;
    }
    std::function<void(MsgBoxFrm&)> act;
    int ticks = 0;
    bool acted = false;
    int after = 0;        // ticks since acting
    bool forced = false;  // the box was still open long after acting and was closed here
};

// Runs every 10 ms on the thread timer, dispatched from the box's own message loop. Before acting,
// it waits until the box is loaded, visible and laid out, then runs act once. After acting, it
// only watches for the box to unload.
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    Driver* d = Driver::Current();
    MsgBoxFrm& box = MsgBoxForm();
    // A tick that arrives after ShowDriven cleared the driver has nothing to drive, so it stops
    // its own timer.
    if (!d) {
        KillTimer(nullptr, id);
        return;
    }
    if (d->acted) {
        // An act that only posts input leaves the box to close itself; one
        // that never closes is not left hanging.
        if (!box.Loaded()) {
            KillTimer(nullptr, id);
        } else if (++d->after > 300) {
            d->forced = true;
            KillTimer(nullptr, id);
            box.Unload();
        }
        return;
    }
    // 400 ticks at the 10 ms period is about four seconds. Closing the box lets the modal
    // ShowMsgBox return, so a box that never lays out ends the test instead of hanging it.
    if (++d->ticks > 400) {
        d->acted = true;
        box.Unload();
        return;
    }
    if (box.Loaded() && box.Visible() && box.Laid()) {
        d->acted = true;
        d->act(box);
    }
}

// Shows one real box with these arguments and runs act inside it once the box is laid out, then
// returns the box's answer. SetTimer with no window makes a thread timer, whose ticks the loop
// inside ShowMsgBox dispatches. The Driver lives on this stack frame, so the pointer to it is
// cleared before returning.
int16_t ShowDriven(std::function<void(MsgBoxFrm&)> act, const std::wstring& text = L"是否确定删除？", int16_t w = 300,
                   int16_t h = 130, int16_t style = 1, int16_t icon = 2, float share = 0.4f,
                   const Picture& picture = nullptr) {
    Driver d{std::move(act)};
    Driver::Current() = &d;
    UINT_PTR id = SetTimer(nullptr, 0, 10, Tick);
    int16_t r = ShowMsgBox(text, L"系统提示", w, h, style, picture, icon, share);
    // The timer is killed here as well as in Tick, because ShowMsgBox can return before Tick has
    // seen the box unload.
    KillTimer(nullptr, id);
    Driver::Current() = nullptr;
    EXPECT_TRUE(d.acted);
    EXPECT_FALSE(d.forced) << "the box did not close";
    return r;
}

// Both messages are sent rather than posted, so the click is fully handled before Press returns.
// The point (5,5) lies inside the button's client area.
void Press(TavrinButton* b) {
    SendMessageW(b->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(b->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// Reading the table: a width below 300 or a height below 130 is raised to that minimum, while 301
// x 131 is kept. Style 2 becomes 1 and style -1 becomes 0. Icon -3 becomes 0 while 4 is kept.
// Share is held to 0.2..1, so 0 becomes 0.2 and 3 becomes 1.
TEST(MsgBoxArgs, ClampTable) {
    struct Case {
        MsgBoxArgs in, out;
    } cases[] = {
        {{200, 100, 0, 0, 0.4f}, {300, 130, 0, 0, 0.4f}},  {{301, 131, 0, 0, 0.4f}, {301, 131, 0, 0, 0.4f}},
        {{300, 130, 2, 0, 0.4f}, {300, 130, 1, 0, 0.4f}},  {{300, 130, -1, 0, 0.4f}, {300, 130, 0, 0, 0.4f}},
        {{300, 130, 0, -3, 0.0f}, {300, 130, 0, 0, 0.2f}}, {{300, 130, 0, 4, 3.0f}, {300, 130, 0, 4, 1.0f}},
    };
    for (const auto& c : cases) {
        MsgBoxArgs got = ClampMsgBoxArgs(c.in);
        EXPECT_EQ(got.width, c.out.width);
        EXPECT_EQ(got.height, c.out.height);
        EXPECT_EQ(got.style, c.out.style);
        EXPECT_EQ(got.icon, c.out.icon);
        EXPECT_FLOAT_EQ(got.share, c.out.share);
    }
    // 300 pixels × 15 is 4500 twips. 3000 × 15 is 45000, which exceeds the int16_t maximum, so the
    // result is held at 32767.
    EXPECT_EQ(PixelsToTwips16(300, 15), 4500);
    EXPECT_EQ(PixelsToTwips16(3000, 15), 32767);  // held, not wrapped
}

// OK answers 1, 取消 answers 0, and the close button in the skinned title bar also answers 0.
// Module().MsgBoxResult must carry the same answer as the return value.
TEST(MsgBoxWindow, OkCancelAndCloseBoxAnswers) {
    UseBuildFolder();
    EXPECT_EQ(ShowDriven([](MsgBoxFrm& b) { Press(b.BtnEnter); }), 1);
    EXPECT_EQ(Module().MsgBoxResult, 1);
    EXPECT_EQ(ShowDriven([](MsgBoxFrm& b) { Press(b.BtnCancel); }), 0);
    EXPECT_EQ(Module().MsgBoxResult, 0);
    int16_t r = ShowDriven([](MsgBoxFrm& b) {
        // The close button is found among the form's hit rectangles and clicked at its centre, in
        // the form window's client coordinates.
        for (const auto& h : b.TavrinForm1->Buttons())
            if (h.kind == TavrinForm::Hit::Close) {
                int x = (h.rc.left + h.rc.right) / 2, y = (h.rc.top + h.rc.bottom) / 2;
                SendMessageW(b.TavrinForm1->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                SendMessageW(b.TavrinForm1->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            }
    });
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(MsgBoxForm().Loaded());
}

// Keys as the keyboard gives them, posted to the focused window so that they
// pass through the box's own message loop.
enum class Keys { Enter, KeypadEnter, Space, Esc };
// GetFocus is read when act runs, so the keys go to whatever control the box focused.
void PostKeys(Keys k) {
    HWND to = GetFocus();
    struct Stroke {
        UINT vk;
        LPARAM down;
    } const stroke = k == Keys::Enter         ? Stroke{VK_RETURN, 0x001C0001}
                     : k == Keys::KeypadEnter ? Stroke{VK_RETURN, 0x011C0001}  // the extended-key bit
                     : k == Keys::Space       ? Stroke{VK_SPACE, 0x00390001}
                                              : Stroke{VK_ESCAPE, 0x00010001};
    PostMessageW(to, WM_KEYDOWN, stroke.vk, stroke.down);
    // A key-up's lParam also carries the previous-state and transition bits, set here by OR-ing
    // 0xC0000000 onto the key-down's value.
    PostMessageW(to, WM_KEYUP, stroke.vk, stroke.down | 0xC0000000);
}

// With a lone button (style 0 or -1), every key answers 1, Esc included. With two buttons, Esc
// answers 0, and Enter or Space answers for whichever button holds the focus.
TEST(MsgBoxWindow, TheKeyboardGivesTheAnswerTheClickWould) {
    UseBuildFolder();
    struct Case {
        int16_t style;
        Keys keys;
        bool cancelFocused;  // the focus moved onto 取 消 first
        int16_t answer;
    } const cases[] = {
        {0, Keys::Enter, false, 1},       {0, Keys::KeypadEnter, false, 1}, {0, Keys::Space, false, 1},
        {0, Keys::Esc, false, 1},  // the only button
        {-1, Keys::Esc, false, 1},        {-1, Keys::Enter, false, 1},
        {1, Keys::Enter, false, 1},       {1, Keys::KeypadEnter, false, 1}, {1, Keys::Space, false, 1},
        {1, Keys::Esc, false, 0},         {2, Keys::Enter, false, 1},       {2, Keys::Esc, false, 0},
        {1, Keys::Space, true, 0},        {1, Keys::Enter, true, 0},        {1, Keys::KeypadEnter, true, 0},
        {1, Keys::Esc, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " keys " << static_cast<int>(c.keys)
                                        << (c.cancelFocused ? " on cancel" : ""));
        bool focusInBox = false;
        // Set to -1 before each case so a value left by the previous box cannot pass the check.
        Module().MsgBoxResult = -1;
        int16_t r = ShowDriven(
            [&](MsgBoxFrm& b) {
                if (c.cancelFocused) b.BtnCancel->SetFocus();
                HWND focus = GetFocus();
                // Posted keys only reach the box if the focus is the box or one of its children,
                // so this is checked rather than assumed.
                focusInBox = focus && (focus == b.Hwnd() || IsChild(b.Hwnd(), focus));
                PostKeys(c.keys);
            },
            L"是否确定删除？", 300, 130, c.style, c.style >= 1 ? 2 : 0);
        EXPECT_TRUE(focusInBox);
        EXPECT_EQ(r, c.answer);
        EXPECT_EQ(Module().MsgBoxResult, c.answer);
        EXPECT_FALSE(MsgBoxForm().Loaded());
    }
}

// Whether the hint's text, in the label's own font and way of drawing, fits
// the label, and the label keeps clear of the buttons.
void ExpectHintWhole(MsgBoxFrm& b) {
    const std::wstring text = b.Label1->Caption();
    RECT label, ok, cancel;
    GetWindowRect(b.Label1->Hwnd(), &label);
    GetWindowRect(b.BtnEnter->Hwnd(), &ok);
    GetWindowRect(b.BtnCancel->Hwnd(), &cancel);
    const LONG room = label.right - label.left, high = label.bottom - label.top;
    HDC dc = GetDC(b.Label1->Hwnd());
    // Selecting the UI font makes the measurement match the label's drawing. The old object is put
    // back before the DC is released.
    HGDIOBJ old = SelectObject(dc, UiFont());
    RECT need{0, 0, room, 0};
    // With DT_CALCRECT, DrawTextW draws nothing and writes back the size the text needs. With
    // DT_WORDBREAK it wraps within room and sets the bottom; with DT_SINGLELINE it extends right
    // to the whole line. Either kind of overflow fails the checks below.
    DrawTextW(dc, text.c_str(), -1, &need,
              DT_CALCRECT | DT_NOPREFIX | (b.Label1->wordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(b.Label1->Hwnd(), dc);
    EXPECT_LE(need.right, room) << tavrin::win::ToUtf8(text);
    EXPECT_LE(need.bottom, high) << tavrin::win::ToUtf8(text);
    EXPECT_LE(label.right, ok.left);
    // A hidden 取消 takes no room beside the label, so its rectangle is checked only while visible.
    if (b.BtnCancel->Visible()) {
        EXPECT_LE(label.right, cancel.left);
    }
}

TEST(MsgBoxWindow, TheHintShowsWholeBesideOneOrTwoButtons) {
    UseBuildFolder();
    for (int16_t style : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        ShowDriven(
            [&](MsgBoxFrm& b) {
                ExpectHintWhole(b);
                // The text that replaces it after a double click shows whole too.
                SendMessageW(b.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 60));
                EXPECT_EQ(b.Label1->Caption(), L"文字已复制到粘贴板.");
                ExpectHintWhole(b);
                Press(b.BtnEnter);
            },
            L"是否确定删除？", 300, 130, style, style ? 2 : 0);
    }
}

TEST(MsgBoxWindow, SizesButtonsAndASecondCallWhileOpen) {
    UseBuildFolder();
    RECT rc{};
    bool cancelShown = true;
    // Starts at -1 so a nested call that never ran cannot pass as 0.
    int16_t nested = -1;
    ShowDriven(
        [&](MsgBoxFrm& b) {
            GetWindowRect(b.Hwnd(), &rc);
            cancelShown = b.BtnCancel->Visible();
            // While the first box is open, this second call answers 0 at once instead of showing a
            // box.
            nested = ShowMsgBox(L"第二个", L"系统提示", 300, 130, 1, nullptr, 2, 0.4f);
            Press(b.BtnEnter);
        },
        L"已保存!", 200, 100, -1, 0);
    EXPECT_EQ(rc.right - rc.left, 300);
    EXPECT_EQ(rc.bottom - rc.top, 130);
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(nested, 0);
    ShowDriven([&](MsgBoxFrm& b) {
        GetWindowRect(b.Hwnd(), &rc);
        cancelShown = b.BtnCancel->Visible();
        RECT ok, cancel;
        GetWindowRect(b.BtnEnter->Hwnd(), &ok);
        GetWindowRect(b.BtnCancel->Hwnd(), &cancel);
        // 取消 sits 5 pixels in from the window's right edge and 6 up from its bottom. OK ends 5
        // pixels left of 取消. All of these are screen coordinates.
        EXPECT_EQ(cancel.right, rc.right - 5);
        EXPECT_EQ(cancel.bottom, rc.bottom - 6);
        EXPECT_EQ(ok.right, cancel.left - 5);
        Press(b.BtnCancel);
    }, L"是否打开已导出文件？", 301, 131, 2, 2);
    EXPECT_EQ(rc.right - rc.left, 301);
    EXPECT_EQ(rc.bottom - rc.top, 131);
    EXPECT_TRUE(cancelShown);
}

TEST(MsgBoxWindow, DoubleClickCopiesTheChineseText) {
    UseBuildFolder();
    std::wstring clip, hint;
    ShowDriven([&](MsgBoxFrm& b) {
        SendMessageW(b.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 60));
        // The clipboard is opened with no owner window. The text is copied out of the locked
        // memory before GlobalUnlock.
        if (OpenClipboard(nullptr)) {
            if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
                clip = static_cast<const wchar_t*>(GlobalLock(h));
                GlobalUnlock(h);
            }
            CloseClipboard();
        }
        hint = b.Label1->Caption();
        Press(b.BtnEnter);
    }, L"单号自动生成, 不能修改.", 300, 130, 0, 3);
    EXPECT_EQ(clip, L"单号自动生成, 不能修改.");
    EXPECT_EQ(hint, L"文字已复制到粘贴板.");
}

using tavrin::wintest::FileBytes;
using tavrin::wintest::WriteBytes;

// A double click on the caller's picture saves it as msgboxIco.bmp in the
// program folder, in place of the one saved before, and opens it. A link a
// neighbour put at that name, leading to a file elsewhere, is no picture of
// the box's: the file it leads to stays as it was, nothing is written through
// the link or opened, and the hint says the picture was not saved.
TEST(MsgBoxWindow, APictureIsSavedInPlaceOfTheOldOneAndNeverThroughALink) {
    UseBuildFolder();
    const Picture picture = LoadPicture(WinPath(TAVRIN_DIST_DIR) + L"\\skin\\msgbox\\ico0.bmp");
    ASSERT_TRUE(picture);
    const std::wstring folder = tavrin::wintest::OutDir() + L"msgbox-picture\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    Module().AppPath = folder;
    const std::wstring saved = folder + L"msgboxIco.bmp", elsewhere = folder + L"elsewhere.txt";
    std::vector<std::wstring> opened;
    // The launcher is replaced so nothing really opens. Each target asked for is recorded instead,
    // and the launch reports 0, meaning success.
    SetLauncher([&](const LaunchRequest& r) {
        opened.push_back(r.target);
        return DWORD(0);
    });
    enum class There { Nothing, OldPicture, Link };
    for (There there : {There::Nothing, There::OldPicture, There::Link}) {
        SCOPED_TRACE(static_cast<int>(there));
        // Each round starts with no saved picture and with elsewhere.txt rewritten to known bytes.
        // A write through the link would therefore show as changed bytes.
        DeleteFileW(saved.c_str());
        WriteBytes(elsewhere, "a file outside the picture's name");
        if (there == There::OldPicture) WriteBytes(saved, "the picture saved before");
        if (there == There::Link) {
            ASSERT_TRUE(tavrin::wintest::LinkFromLinux(saved, elsewhere));
        }
        opened.clear();
        std::wstring hint;
        ShowDriven(
            [&](MsgBoxFrm& b) {
                SendMessageW(b.Image1->Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
                hint = b.Label1->Caption();
                Press(b.BtnEnter);
            },
            L"双击图片", 300, 130, 0, 0, 0.4f, picture);
        EXPECT_TRUE(FileBytes(elsewhere) == "a file outside the picture's name")
            << "the file the link leads to changed";
        if (there == There::Link) {
            EXPECT_TRUE(opened.empty());
            // rfind at position 0 matches only at the start, so this checks that the hint begins
            // with 图片未能保存.
            EXPECT_EQ(hint.rfind(L"图片未能保存", 0), 0u) << tavrin::win::ToUtf8(hint);
            // The link is removed so that neither the next round nor the cleanup acts through it.
            EXPECT_TRUE(tavrin::wintest::UnlinkFromLinux(saved));
            continue;
        }
        EXPECT_EQ(opened, std::vector<std::wstring>{saved});
        EXPECT_EQ(hint, L"图片保存至 程序目录 MsgBoxIco.BMP");
        const std::string bmp = FileBytes(saved);
        // 54 bytes is the 14-byte BITMAPFILEHEADER plus the 40-byte BITMAPINFOHEADER, so a longer
        // file holds at least one pixel byte.
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        BITMAPINFOHEADER bi;
        // The info header is copied out with memcpy because the bytes after the file header need
        // not be aligned for the struct.
        memcpy(&bi, bmp.data() + sizeof(BITMAPFILEHEADER), sizeof bi);
        EXPECT_EQ(bi.biWidth, picture->width());
        EXPECT_EQ(bi.biHeight, picture->height());
    }
    // The shell launcher is restored so later tests are not routed through this capture.
    SetLauncher(nullptr);
    DeleteFileW(saved.c_str());
    DeleteFileW(elsewhere.c_str());
}

// A bitmap whose regions each have their own colour: edges, band under the
// title, fill, bottom band.
std::wstring WriteProbeSkin(int pw, int ph) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The folder is named by width so that skins of different widths do not overwrite each other.
    std::wstring root = std::wstring(tmp) + L"tavrin_probe_" + std::to_wstring(pw) + L"\\";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"skin").c_str(), nullptr);
    CreateDirectoryW((root + L"skin\\msgbox").c_str(), nullptr);
    // Each 24-bit row is padded to a multiple of 4 bytes. 20 pixels take 60 bytes. 4 pixels give
    // 12 + 3 = 15, rounded down to 12. 5 pixels give 15 + 3 = 18, rounded down to 16.
    int row = (pw * 3 + 3) & ~3;
    std::vector<BYTE> body(static_cast<size_t>(row) * ph);
    // The tests run in order, so the last row wins over everything else, and the first and last
    // columns win over the bands. Row 38 takes the band colour because the band is tested before
    // the fill. Rows no region claims are grey.
    auto colour = [&](int x, int y) -> COLORREF {
        if (y == ph - 1) return RGB(200, 0, 0);      // last row
        if (x == 0) return RGB(0, 200, 0);           // first column
        if (x == pw - 1) return RGB(0, 0, 200);      // last column
        if (y >= 29 && y < 39) return RGB(200, 200, 0);  // band
        if (y >= 38 && y < 78) return RGB(0, 200, 200);  // fill
        if (y >= 80 && y < 110) return RGB(200, 0, 200); // bottom band
        return RGB(90, 90, 90);
    };
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            COLORREF c = colour(x, y);
            // Bitmap rows are stored bottom-up, so picture row y goes to stored row ph-1-y. Each
            // pixel is written in blue, green, red order.
            BYTE* d = &body[static_cast<size_t>(ph - 1 - y) * row + x * 3];
            d[0] = GetBValue(c);
            d[1] = GetGValue(c);
            d[2] = GetRValue(c);
        }
    BITMAPINFOHEADER bi{sizeof(bi), pw, ph, 1, 24, BI_RGB, static_cast<DWORD>(body.size()), 0, 0, 0, 0};
    // 0x4D42 is "BM" in little-endian order. The pixel data starts right after the two headers.
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(sizeof(fh) + sizeof(bi) + body.size()), 0, 0, sizeof(fh) + sizeof(bi)};
    HANDLE f = CreateFileW((root + L"skin\\msgbox\\msgbox.bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(f, &fh, sizeof(fh), &n, nullptr);
    WriteFile(f, &bi, sizeof(bi), &n, nullptr);
    WriteFile(f, body.data(), static_cast<DWORD>(body.size()), &n, nullptr);
    CloseHandle(f);
    return root;
}

// Packs a COLORREF as 0xRRGGBB, the layout compared against surface pixels masked to their low 24
// bits.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A 20 x 112 probe skin is painted onto a 300 x 130 surface with a 29-pixel title.
TEST(PaintDialogSkin, EveryRegionLandsWhereTheAlgorithmPutsIt) {
    std::wstring root = WriteProbeSkin(20, 112);
    const int W = 300, H = 130, T = 29;
    Surface s(W, H);
    ASSERT_TRUE(PaintDialogSkin(s.dc(), W, H, T, root));
    // Surface pixels are read row-major, W words per row.
    auto at = [&](int x, int y) { return s.bits()[y * W + x] & 0xFFFFFF; };
    struct Probe {
        int x, y;
        COLORREF expect;
    } probes[] = {
        {50, 10, RGB(0, 200, 200)},    // fill tile rows 0..39 (source rows 38..77)
        {50, T + 3, RGB(200, 200, 0)},  // band right under the title
        {50, H - 20, RGB(200, 0, 200)}, // bottom band
        {0, 60, RGB(0, 200, 0)},        // left edge
        {W - 1, 60, RGB(0, 0, 200)},    // right edge
        {100, H - 1, RGB(200, 0, 0)},   // bottom edge
        {17, 10, RGB(0, 200, 200)},     // second fill tile begins at 16
    };
    for (const auto& p : probes) EXPECT_EQ(at(p.x, p.y), Rgb(p.expect)) << p.x << "," << p.y;
}

TEST(PaintDialogSkin, NarrowOrMissingBitmapsFallBackWithoutDividingByZero) {
    const int W = 120, H = 130;
    Surface s(W, H);
    // On a 4-pixel-wide skin the edge columns still come through, while the middle at (50,60)
    // shows the plain back colour 0xF6F9FC.
    ASSERT_TRUE(PaintDialogSkin(s.dc(), W, H, 29, WriteProbeSkin(4, 112)));
    EXPECT_EQ(s.bits()[60 * W + 0] & 0xFFFFFF, Rgb(RGB(0, 200, 0)));  // the edges still come
    EXPECT_EQ(s.bits()[60 * W + 50] & 0xFFFFFF, Rgb(RGB(0xF6, 0xF9, 0xFC)));
    // A folder with no skin makes the paint return false and leaves the plain back colour in
    // place.
    EXPECT_FALSE(PaintDialogSkin(s.dc(), W, H, 29, L"Z:\\no\\such\\folder\\"));
    EXPECT_EQ(s.bits()[60 * W + 50] & 0xFFFFFF, Rgb(RGB(0xF6, 0xF9, 0xFC)));
    EXPECT_TRUE(DialogSkinBlits(4, 112, W, H, 29).size() > 0);
    // Every blit planned for the 4-wide skin copies one column, except the one-row blits from
    // column 0, which copy all 4.
    for (const auto& b : DialogSkinBlits(4, 112, W, H, 29)) EXPECT_EQ(b.w, b.sx == 0 && b.h == 1 ? 4 : 1);
    // A 0 x 0 bitmap plans no blits at all, so nothing is divided by its width.
    EXPECT_TRUE(DialogSkinBlits(0, 0, W, H, 29).empty());
}

TEST(PaintDialogSkin, ACutBitmapIsAMissingOneAndThePlainBackShows) {
    const int W = 300, H = 130;
    const std::wstring root = WriteProbeSkin(20, 112);
    const std::wstring file = root + L"skin\\msgbox\\msgbox.bmp";
    HANDLE f = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER half{};
    GetFileSizeEx(f, &half);
    // The file is cut at half its size, which leaves the headers whole but the pixel rows short.
    half.QuadPart /= 2;
    SetFilePointerEx(f, half, nullptr, FILE_BEGIN);
    SetEndOfFile(f);
    CloseHandle(f);
    Surface s(W, H);
    EXPECT_FALSE(PaintDialogSkin(s.dc(), W, H, 29, root));
    // After the failed paint, the top row, the middle and the bottom row at x = 50 all show the
    // plain back colour.
    for (int y : {0, 60, H - 1}) EXPECT_EQ(s.bits()[y * W + 50] & 0xFFFFFF, Rgb(RGB(0xF6, 0xF9, 0xFC))) << y;
}

}  // namespace
