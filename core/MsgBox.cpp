/*
 * Shows the program's skinned modal message box and paints its background. ShowMsgBox clamps the
 * caller's sizes, loads the single MsgBoxFrm, fills in the picture or icon index, button style and
 * text, and then runs the box modally. The buttons and the close box store 1 or 0 in
 * Module().MsgBoxResult, which ShowMsgBox returns. Layout waits for a timer started in Form_Load
 * that disables itself when it fires. That handler titles and skins the form, sizes the picture or
 * icon, draws the message onto the form's surface and places the hint label beside the buttons.
 * Double-clicks copy the text or save and open the picture.
 */
#include "core/MsgBox.h"

#include <algorithm>

#include "common/win/FileHandles.h"
#include "common/win/Win32.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/Numbers.h"

namespace tavrin::core {

using namespace tavrin::controls;

namespace {
const wchar_t kHint[] = L"双击图或文字以查看或复制";
constexpr COLORREF kPlainBack = RGB(0xF6, 0xF9, 0xFC);

// Writes the picture into a new file `file`: 0, or the system's code for why not.
DWORD SaveBitmapFile(const Picture& pic, const std::wstring& file) {
    // An empty picture writes nothing, and the caller turns this code into its hint.
    if (!pic) return ERROR_INVALID_DATA;
    int w = pic->width(), h = pic->height();
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof(bi);
    bi.biWidth = w;
    bi.biHeight = h;
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    // Each 24-bit row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, which
    // rounds up to 16.
    int row = (w * 3 + 3) & ~3;
    std::vector<BYTE> body(static_cast<size_t>(row) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A positive biHeight means rows are stored bottom-up, so file row y takes picture row
            // h-1-y. The pixel's low byte is written first.
            uint32_t p = pic->Pixel(x, h - 1 - y);
            BYTE* d = &body[static_cast<size_t>(y) * row + x * 3];
            d[0] = p & 0xFF;
            d[1] = (p >> 8) & 0xFF;
            d[2] = (p >> 16) & 0xFF;
        }
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(bi);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(body.size());
    // Never through whatever stands at the name: only a file made here is written.
    HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The call fails with the system's code when anything already has this name, which is why
    // Image1_DblClick removes its earlier save first.
    if (f == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD n = 0;
    const bool ok = WriteFile(f, &fh, sizeof(fh), &n, nullptr) && WriteFile(f, &bi, sizeof(bi), &n, nullptr) &&
                    WriteFile(f, body.data(), static_cast<DWORD>(body.size()), &n, nullptr);
    // The code is read before CloseHandle, so it is that of the failed write.
    const DWORD code = ok ? 0 : GetLastError();
    CloseHandle(f);
    return code;
}
}  // namespace

bool PaintDialogSkin(HDC dc, int W, int H, int T, const std::wstring& appPath) {
    std::wstring file = appPath + L"skin\\msgbox\\msgbox.bmp";
    Bitmap bmp = LoadBitmapFile(file);
    BITMAP info{};
    // A missing file, an unreadable object or a zero width or height all leave the plain colour. A
    // negative height is accepted and made positive by abs below.
    if (!bmp || !GetObjectW(bmp.get(), sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight == 0) {
        FillSolid(dc, RECT{0, 0, W, H}, kPlainBack);
        return false;
    }
    HDC mem = CreateCompatibleDC(dc);
    {
        Select keep(mem, bmp.get());
        if (info.bmWidth <= 4) FillSolid(dc, RECT{0, 0, W, H}, kPlainBack);  // too narrow to tile
        for (const SkinBlit& b : DialogSkinBlits(info.bmWidth, std::abs(info.bmHeight), W, H, T))
            BitBlt(dc, b.dx, b.dy, b.w, b.h, mem, b.sx, b.sy, SRCCOPY);
    }
    DeleteDC(mem);
    return true;
}

bool PaintDialogSkin(Form& form, double titleTwips) {
    HDC dc = form.hDC();
    if (!dc) return false;
    RECT rc;
    GetClientRect(form.Hwnd(), &rc);
    // Title height goes from twips to pixels, truncated: 435 twips at 15 twips per pixel gives 29.
    int T = static_cast<int>(titleTwips / TwipsPerPixelY());
    bool ok = PaintDialogSkin(dc, rc.right, rc.bottom, T, Module().AppPath);
    form.Refresh();
    return ok;
}

MsgBoxFrm::MsgBoxFrm() : Form(L"MsgBoxFrm") {
    SetDesignSize(4500, 1950);
    autoRedraw = true;
    showInTaskbar = false;
}

MsgBoxFrm& MsgBoxForm() { return Instance<MsgBoxFrm>(); }

void MsgBoxFrm::Design() {
    // Laid() reports false until the timer's layout has run for this load.
    laid_ = false;
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 435);
    TavrinForm1->skinpath = L"Skin\\Msgbox\\";
    TavrinForm1->titleh = 29;
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->toolbarbtns = L"";
    TavrinForm1->CloseClick = [this] {
        // The close box answers 0, the same as cancel.
        Module().MsgBoxResult = 0;
        Unload();
    };
    Image1 = &Add<ImageBox>(L"Image1", 120, 960, 1695, 1695);
    Image1->Visible(false);
    Image1->DblClick = [this] { Image1_DblClick(); };
    Label1 = &Add<Label>(L"Label1", 150, 1500, 2000, 300);
    Label1->Caption(kHint);
    Label1->foreColor = RGB(0x6A, 0x78, 0x8C);
    BtnEnter = &Add<TavrinButton>(L"BtnEnter", 2400, 1500, 975, 300);
    BtnEnter->Caption(L"确 定");
    BtnEnter->Click = [this] {
        Module().MsgBoxResult = 1;
        Unload();
    };
    BtnCancel = &Add<TavrinButton>(L"BtnCancel", 3400, 1500, 975, 300);
    BtnCancel->Caption(L"取 消");
    BtnCancel->Click = [this] {
        Module().MsgBoxResult = 0;
        Unload();
    };
    // Enter answers OK, as the click would; Esc is set with the style.
    DefaultButton = BtnEnter;
}

void MsgBoxFrm::Form_Load() {
    // A box closed any other way than by a button answers "no".
    Module().MsgBoxResult = 0;
    TavrinForm1->SkinRoot(AppFolder());
    TavrinForm1->AttachForm(Hwnd());
    // Layout is deferred to the timer because ShowMsgBox sets the size, text, style and picture
    // only after Load returns.
    InitTimer = &NewTimer(20, true);
    InitTimer->Timer = [this] { InitTimer_Timer(); };
}

void MsgBoxFrm::Form_Resize() {
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
    double px = TwipsPerPixelX(), py = TwipsPerPixelY();
    // Buttons sit 6 pixels above the bottom edge and 5 pixels in from the right. With cancel
    // present, OK goes 5 pixels to the left of it.
    double top = Height() - 6 * py - BtnEnter->Height();
    if (ButtonStyle >= 1) {
        BtnCancel->Move(Width() - 5 * px - BtnCancel->Width(), top, BtnCancel->Width(), BtnCancel->Height());
        BtnEnter->Move(BtnCancel->Left() - 5 * px - BtnEnter->Width(), top, BtnEnter->Width(), BtnEnter->Height());
    } else {
        BtnEnter->Move(Width() - 5 * px - BtnEnter->Width(), top, BtnEnter->Width(), BtnEnter->Height());
    }
}

void MsgBoxFrm::InitTimer_Timer() {
    // The timer is disabled first, so the layout runs once per load.
    InitTimer->Enabled(false);
    // Style 0 is the single-button box.
    if (ButtonStyle == 0) BtnCancel->Visible(false);
    // The keyboard answers from the start: Space presses the focused button.
    BtnEnter->SetFocus();
    // The title is set here because ShowMsgBox assigns MsgBoxTitle after Load.
    TavrinForm1->Title(Module().MsgBoxTitle);
    TavrinForm1->AttachForm(Hwnd());
    PaintDialogSkin(*this, TavrinForm1->Height());

    RECT rc;
    GetClientRect(Hwnd(), &rc);
    int W = rc.right, H = rc.bottom;
    int T = static_cast<int>(TavrinForm1->Height() / TwipsPerPixelY());
    int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    bool placed = false;
    controls::Picture pic = Image1->GetPicture();
    // ShowMsgBox sets IconIndex to 99 only when the caller passed a picture.
    if (pic && IconIndex == 99) {
        // The picture is allowed PictureScale of the width less 80 pixels, and the height below
        // the title less 50. FitImageSize shrinks a larger picture proportionally. Example: W=400
        // with scale 0.4 allows 128 pixels of width.
        int16_t boxW = PixelsToTwips16(static_cast<int>((W - 80) * PictureScale), tx);
        int16_t boxH = PixelsToTwips16(H - T - 50, ty);
        FitImageSize(boxW, boxH, PixelsToTwips16(pic->width(), tx), PixelsToTwips16(pic->height(), ty));
        Image1->stretch = true;
        Image1->Width(boxW);
        Image1->Height(boxH);
        placed = true;
    } else {
        Image1->stretch = false;
        Image1->SetPicture(nullptr);
        std::wstring file = Module().AppPath + L"skin\\msgbox\\ico" + std::to_wstring(IconIndex) + L".bmp";
        // When the icon file is missing, the image stays hidden.
        if (controls::Picture icon = LoadPicture(file)) {
            Image1->SetPicture(icon);
            Image1->Width(icon->width() * tx);
            Image1->Height(icon->height() * ty);
            placed = true;
        }
    }
    if (placed) {
        int h = static_cast<int>(Image1->Height() / ty);
        Image1->Left(10.0 * tx);
        // The image is centred between the title and 30 pixels above the bottom. Example: H=130,
        // T=29, h=32 gives 29 + (35 - 16) = 48 pixels.
        Image1->Top((T + ((H - T - 30) / 2 - h / 2)) * static_cast<double>(ty));
        Image1->Visible(true);
    }
    // The text starts 40 pixels right of the image box, shown or not, and ends 10 pixels from the
    // right and 30 above the bottom, where the buttons stand.
    int imageRight = static_cast<int>((Image1->Left() + Image1->Width()) / tx);
    RECT textRc{imageRight + 40, T + 8, W - 10, H - 30};
    HDC dc = hDC();
    // The text is drawn onto the form's surface, not into a control. DT_NOPREFIX keeps an
    // ampersand literal.
    DrawTextIn(dc, MessageText, textRc, ForeColor(), DT_WORDBREAK | DT_EDITCONTROL | DT_LEFT | DT_NOPREFIX);

    PlaceHint();
    laid_ = true;
    Refresh();
}

void MsgBoxFrm::PlaceHint() {
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    Label1->Left(10.0 * tx);
    // The width runs up to the leftmost visible button, less 20 pixels.
    double leftmost = BtnCancel->Visible() ? std::min(BtnEnter->Left(), BtnCancel->Left()) : BtnEnter->Left();
    Label1->Width(std::max(0.0, leftmost - 20.0 * tx - Label1->Left()));
    // A hint longer than the room beside the buttons (two buttons leave less
    // than the hint's own width) wraps, and grows upwards from the buttons'
    // bottom rather than losing its end behind them.
    const int room = static_cast<int>(Label1->Width() / tx);
    HDC dc = GetDC(Hwnd());
    // The caption's single-line width decides whether wrapping is needed.
    const bool fits = MeasureText(dc, Label1->Caption()).cx <= room;
    RECT need{0, 0, room, 0};
    if (!fits) {
        Select font(dc, UiFont());
        DrawTextW(dc, Label1->Caption().c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    ReleaseDC(Hwnd(), dc);
    Label1->wordWrap = !fits;
    // Example: a wrapped hint needing 40 pixels at 15 twips per pixel gets 600 twips, which is
    // taller than a 300-twip button, so its top rises above the button's top.
    const double height = fits ? BtnEnter->Height() : std::max<double>(BtnEnter->Height(), need.bottom * ty);
    Label1->Top(BtnEnter->Top() + BtnEnter->Height() - height);
    Label1->Height(height);
    Label1->Refresh();
}

void MsgBoxFrm::Form_DblClick() {
    if (OpenClipboard(Hwnd())) {
        EmptyClipboard();
        // The byte count includes the terminating null that CF_UNICODETEXT needs.
        size_t bytes = (MessageText.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* p = GlobalLock(h)) {
                memcpy(p, MessageText.c_str(), bytes);
                GlobalUnlock(h);
                // Once SetClipboardData succeeds the clipboard owns the memory, so the memory is
                // freed here only on failure.
                if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
            } else {
                GlobalFree(h);
            }
        }
        CloseClipboard();
    }
    Label1->Caption(L"文字已复制到粘贴板.");
    // The new caption has a different length, so the label is measured and placed again.
    PlaceHint();
}

void MsgBoxFrm::Image1_DblClick() {
    std::wstring file = Module().AppPath + L"msgboxIco.bmp";
    // The picture saved before goes; anything else found at its name (a link
    // to a file elsewhere among them) stays, and the picture is not saved
    // through it.
    win::RemoveFoundFile(file);
    std::wstring hint = L"图片保存至 程序目录 MsgBoxIco.BMP";
    // This box is the one the launcher would tell a failure in: its hint says it.
    if (const DWORD saved = SaveBitmapFile(Image1->GetPicture(), file); saved != 0) {
        hint = L"图片未能保存: " + win::SystemReason(saved, file);
    } else if (const DWORD code = TryLaunch({L"Open", file, Module().AppPath, SW_SHOWNORMAL, Hwnd()})) {
        hint = LaunchFailureText(file, code);
    }
    Label1->Caption(hint);
    PlaceHint();
}

void MsgBoxFrm::Form_Unload(bool&) {
    // The timer pointer and laid_ are cleared, so nothing refers to this load's timer and Laid()
    // reads false.
    InitTimer = nullptr;
    laid_ = false;
}

int16_t ShowMsgBox(const std::wstring& text, const std::wstring& title, int16_t width, int16_t height, int16_t style,
                   const Picture& picture, int16_t icon, float share) {
    MsgBoxFrm& box = MsgBoxForm();
    // One box at a time: a call while one is open (a timer of another window) answers "no".
    if (box.Loaded()) return 0;
    MsgBoxArgs a = ClampMsgBoxArgs({width, height, style, icon, share});
    // Sizes are converted after clamping. At 15 twips per pixel the minimum 300 x 130 pixels
    // become 4500 x 1950 twips, the design size.
    int16_t wt = PixelsToTwips16(a.width, TwipsPerPixelX());
    int16_t ht = PixelsToTwips16(a.height, TwipsPerPixelY());
    box.Load();
    // A load that did not complete answers 0 without showing anything.
    if (!box.Loaded()) return 0;
    if (picture) {
        box.IconIndex = 99;
        box.Image1->SetPicture(picture);
    } else {
        box.IconIndex = a.icon;
    }
    box.PictureScale = a.share;
    box.ButtonStyle = a.style;
    // Esc gives the answer of cancel where the box has it, else of its only button.
    box.CancelButton = a.style >= 1 ? box.BtnCancel : box.BtnEnter;
    box.Width(wt);
    box.Height(ht);
    Module().MsgBoxTitle = title;
    box.MessageText = text;
    // This blocks until a button or the close box unloads the form; the result is read afterwards.
    box.ShowModal();
    return Module().MsgBoxResult;
}

}  // namespace tavrin::core
