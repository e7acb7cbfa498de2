/*
 * Hosts the list view's ListModel in a Win32 window. It owns the fonts, the skin bitmaps, an
 * off-screen surface, two scroll bars, the find and edit boxes and a splitter child. The model
 * decides what to draw and calls the primitives here, which draw into surface_ and invalidate what
 * they touched; WM_PAINT then copies the invalid area to the screen and draws the marquee over it.
 * Mouse and key messages go through OnMessage and OnMouse to the model and to the ListEvents sink.
 * The constructor prepares everything that needs no window; Attach creates the child windows and
 * sizes the surface, and Detach undoes Attach.
 */
#include "listview/win/ListViewWindow.h"

#include <olectl.h>
#include <windowsx.h>
// windowsx.h names a macro SubclassWindow, which is the engine's member.
#undef SubclassWindow

#include <algorithm>
#include <cmath>

#include "common/com/Guard.h"
#include "common/com/Picture.h"
#include "common/win/Win32.h"
#include "listview/win/Resources.h"

namespace tavrin::listview {

namespace {

// Window class of the splitter, registered in Attach and served by SplitterProc.
const wchar_t kSplitterClass[] = L"TavrinListSplitter";
const wchar_t kDefaultTitle[] = L"Tavrin 列表";
constexpr COLORREF kFrame = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kGrid = RGB(212, 208, 200);
constexpr COLORREF kWhite = RGB(255, 255, 255);

int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// True only for an existing path that is not a directory; DrawPicture passes it to ResolvePicture.
bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Pixel size of a picture's bitmap.
bool PictureSize(IPicture* pic, int32_t& w, int32_t& h) {
    // Returns false when the type or handle cannot be read, the handle is zero, or the size is not
    // positive.
    OLE_HANDLE handle = 0;
    SHORT type = 0;
    if (FAILED(pic->get_Type(&type)) || FAILED(pic->get_Handle(&handle)) || !handle) return false;
    // For a bitmap the GDI object's own pixel size is used; the 32-bit OLE_HANDLE is widened
    // through UINT_PTR to an HBITMAP.
    if (type == PICTYPE_BITMAP) {
        BITMAP bm{};
        if (!GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof(bm), &bm)) return false;
        w = bm.bmWidth;
        h = bm.bmHeight;
        return true;
    }
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    // Other picture types use their HIMETRIC size converted to screen pixels; a failed read leaves
    // 0, so the function returns false.
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    const SIZE natural = win::HimetricToScreenPixels(hw, hh);
    w = natural.cx;
    h = natural.cy;
    return w > 0 && h > 0;
}

}  // namespace

ListViewWindow::ListViewWindow(ListEvents* events)
    : events_(events), model_(*this, kDefaultTitle) {
    // font_ is used for the surface and for measuring; boxFont_ differs only in its GB2312 charset
    // and goes to the find and edit boxes.
    font_.reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体"));
    boxFont_.reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体"));
    // A 1x1 memory DC holding font_, so text can be measured before any window or surface exists.
    measure_.Create(1, 1);
    measure_.UseFont(font_.get());
    SIZE a{};
    GetTextExtentPoint32W(measure_.dc(), L"A", 1, &a);
    TextMetrics& m = model_.Metrics();
    // The width of "A" becomes the model's text unit, with 6 when the extent comes back as zero.
    m.unit = a.cx > 0 ? a.cx : 6;
    m.isDoubleByte = &win::IsDoubleByte;
    // The model measures through this lambda, so measure_ must stay alive as long as model_ may
    // measure.
    m.measure = [this](const std::wstring& s) {
        SIZE sz{};
        GetTextExtentPoint32W(measure_.dc(), s.c_str(), static_cast<int>(s.size()), &sz);
        return static_cast<int32_t>(sz.cx);
    };

    // Creation: image 0, the three drawing surfaces and the fifteen button pictures.
    Picture first;
    // Image 0 is the TAVRIN skin bitmap; DelBitIco keeps it and DrawPicture falls back to it.
    first.surface = std::make_unique<pcMemDC>();
    LoadSkinBitmap(L"TAVRIN", *first.surface);
    first.w = first.surface->width();
    first.h = first.surface->height();
    images_.push_back(std::move(first));
    model_.SetImageCount(1);
    LoadSkinBitmap(L"SELECT", select_);
    LoadSkinBitmap(L"TOOLBAR", toolbar_);
    LoadSkinBitmap(L"HOTTOOLBAR", hotToolbar_);
    LoadSkinBitmap(L"BARBACK", barBack_);
    static const wchar_t* const names[5] = {L"LISTBAR", L"NEW", L"EDIT", L"DEL", L"SEARCH"};
    // Button i uses buttons_[i*3+k] loaded from the name plus digit k: per PaintToolbar, k 0 is
    // the active picture, 1 the mask and 2 the inactive picture; "EDIT2" lands in buttons_[5].
    for (size_t i = 0; i < 5; ++i)
        for (size_t k = 0; k < 3; ++k)
            LoadSkinBitmap((std::wstring(names[i]) + static_cast<wchar_t>(L'0' + k)).c_str(), buttons_[i * 3 + k]);

    splitterCursor_ = static_cast<HCURSOR>(LoadImageW(nullptr, L"..\\Skin\\move.cur", IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    // Only a cursor loaded from the file is destroyed in the destructor; the shared system cursor
    // from LoadCursorW is not.
    splitterCursorOwned_ = splitterCursor_ != nullptr;
    if (!splitterCursor_) splitterCursor_ = LoadCursorW(nullptr, IDC_SIZEWE);

    // The scroll bars wrap the model's scroll state; their windows are created in Attach.
    left_ = std::make_unique<ScrollbarWindow>(model_.Scroll(Bar::Left));
    bottom_ = std::make_unique<ScrollbarWindow>(model_.Scroll(Bar::Bottom));
}

ListViewWindow::~ListViewWindow() {
    Detach();
    if (splitterCursorOwned_) DestroyCursor(splitterCursor_);
}

bool ListViewWindow::Attach(HWND hwnd) {
    // A second Attach with the same window succeeds and changes nothing; a different window is
    // refused.
    if (hwnd_) return hwnd_ == hwnd;
    hwnd_ = hwnd;
    HINSTANCE inst = win::ThisModule();
    left_->Create(hwnd_);
    bottom_->Create(hwnd_);
    // Visibility set by SetScrollVisible before attaching is kept in visible_ and applied here.
    left_->SetVisible(visible_[0]);
    bottom_->SetVisible(visible_[1]);
    find_.Create(hwnd_, boxFont_.get());
    edit_.Create(hwnd_, boxFont_.get());
    // Enter in the find box runs the model's search; Enter in the edit box ends the item edit and
    // gives focus back to the control.
    find_.onKeyDown = [this](int16_t& key, int16_t&) {
        if (key == VK_RETURN) model_.HandleFindEnter();
    };
    edit_.onKeyDown = [this](int16_t& key, int16_t&) {
        if (key == VK_RETURN) {
            model_.EndItemEdit();
            if (hwnd_) SetFocus(hwnd_);
        }
    };
    win::RegisterWindowClass({kSplitterClass, &SplitterProc, 0, nullptr, GetSysColorBrush(COLOR_BTNFACE)});
    // Created without WS_VISIBLE; this is passed as creation data so SplitterProc can find its
    // owner on WM_NCCREATE.
    splitter_ = CreateWindowExW(0, kSplitterClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 2, 10, hwnd_, nullptr, inst,
                                this);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // When the window is too small, EnforceMinimum grows it and the WM_SIZE that follows does the
    // resize; otherwise it happens now.
    if (!EnforceMinimum(rc.right, rc.bottom)) Resize(rc.right, rc.bottom);
    return true;
}

bool ListViewWindow::EnforceMinimum(int32_t w, int32_t h) {
    // Returns true only when it resized the window, telling callers to skip Resize.
    if (w >= kMinSize && h >= kMinSize) return false;
    // Below the minimum the control makes itself larger; a new WM_SIZE follows.
    SetWindowPos(hwnd_, nullptr, 0, 0, std::max(w, kMinSize), std::max(h, kMinSize),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void ListViewWindow::Detach() {
    // The wheel hook goes first, then the child windows and the surface; hwnd_ becomes null, so
    // Invalidate and OnMessage do nothing afterwards.
    engine_.UnsubclassAll();
    if (left_) left_->Destroy();
    if (bottom_) bottom_->Destroy();
    find_.Destroy();
    edit_.Destroy();
    if (splitter_ && IsWindow(splitter_)) DestroyWindow(splitter_);
    splitter_ = nullptr;
    surface_.Reset();
    hwnd_ = nullptr;
}

void ListViewWindow::EnableWheel() {
    // The window is subclassed at most once; a found record means the wheel hook already exists.
    if (!hwnd_ || engine_.FindSubclassRecord(hwnd_, false) >= 0) return;
    engine_.SubclassWindow(hwnd_);
    engine_.AddWindowMsg(hwnd_, WM_MOUSEWHEEL, subclass::WhenBefore);
}

void ListViewWindow::zSubclass_Proc(bool bBefore, bool&, LRESULT&, HWND& hWnd, UINT& uMsg, WPARAM& wParam, LPARAM&) {
    // Never marked handled: the window's own procedure sees the wheel as well.
    if (bBefore && hWnd == hwnd_ && uMsg == WM_MOUSEWHEEL)
        model_.HandleWheel(static_cast<int32_t>(static_cast<uint32_t>(wParam & 0xFFFFFFFFu)));
}

void ListViewWindow::Resize(int32_t w, int32_t h) {
    // A zero size, as when minimised, keeps the current surface.
    if (w < 1 || h < 1) return;
    surface_.Create(w, h);
    // Stretch mode, transparent background and font are set after every Create, before the model
    // draws on the new surface.
    SetStretchBltMode(surface_.dc(), COLORONCOLOR);
    SetBkMode(surface_.dc(), TRANSPARENT);
    surface_.UseFont(font_.get());
    FillSolid(0, 0, w, h, kWhite);
    model_.SetSize(w, h, w, h);
    model_.Start();
    model_.Display();
}

// --- window messages ----------------------------------------------------------------

LRESULT ListViewWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    handled = false;
    if (!hwnd_) return 0;
    switch (msg) {
        // Erasing is suppressed because WM_PAINT covers the area from surface_.
        case WM_ERASEBKGND:
            handled = true;
            return 1;
        case WM_PAINT: {
            {
                PaintScope ps(hwnd_);
                HDC dc = ps.get();
                const RECT& area = ps.area();
                // Only the invalid area is copied, at the same position in both.
                if (surface_.dc()) {
                    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, surface_.dc(),
                           area.left, area.top, SRCCOPY);
                }
                // The marquee goes onto the screen DC only, never into surface_, so invalidating
                // the window removes it. Rectangle leaves out its right and bottom edge, hence the
                // +1.
                if (marquee_) {
                    Pen pen(CreatePen(PS_DOT, 1, RGB(0x3C, 0x78, 0xC8)));
                    Selected sp(dc, pen.get());
                    Selected sb(dc, GetStockObject(NULL_BRUSH));
                    SetBkMode(dc, TRANSPARENT);
                    Rectangle(dc, marqueeRect_.left, marqueeRect_.top, marqueeRect_.right + 1,
                              marqueeRect_.bottom + 1);
                }
            }
            handled = true;
            return 0;
        }
        case WM_SIZE: {
            // WM_SIZE is not marked handled, so default processing still sees it.
            const int32_t w = LOWORD(lp), h = HIWORD(lp);
            if (!EnforceMinimum(w, h)) Resize(w, h);
            return 0;
        }
        case WM_GETDLGCODE:
            handled = true;
            // Asks a dialog to pass arrow keys and characters to the control instead of using them
            // for navigation.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
            OnMouse(msg, wp, lp);
            handled = true;
            return 0;
        case WM_KEYDOWN: {
            const int16_t key = static_cast<int16_t>(wp), shift = ShiftState();
            // The KeyDown event is raised only when the model's HandleKeyDown returns true.
            if (model_.HandleKeyDown(key, shift) && events_) events_->OnKeyDown(key, shift);
            handled = true;
            return 0;
        }
        case WM_CHAR: {
            int16_t ascii = static_cast<int16_t>(wp);
            if (events_) events_->OnKeyPress(ascii);
            handled = true;
            return 0;
        }
        case WM_KEYUP:
            if (events_) events_->OnKeyUp(static_cast<int16_t>(wp), ShiftState());
            handled = true;
            return 0;
        default:
            return 0;
    }
}

void ListViewWindow::OnMouse(UINT msg, WPARAM wp, LPARAM lp) {
    const float x = static_cast<float>(GET_X_LPARAM(lp)), y = static_cast<float>(GET_Y_LPARAM(lp));
    // Shift bits: 1 Shift, 2 Ctrl, 4 Alt, with Alt read from GetKeyState because mouse wParam has
    // no Alt flag. Held bits: 1 left, 2 right, 4 middle.
    int16_t shift = 0;
    if (wp & MK_SHIFT) shift |= 1;
    if (wp & MK_CONTROL) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    int16_t held = 0;
    if (wp & MK_LBUTTON) held |= 1;
    if (wp & MK_RBUTTON) held |= 2;
    if (wp & MK_MBUTTON) held |= 4;
    switch (msg) {
        case WM_MOUSEMOVE:
            // The event is raised before the model handles the move.
            if (events_) events_->OnMouseMove(held, shift, x, y);
            model_.HandleMouseMove(held, x, y);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const int16_t button = msg == WM_LBUTTONDOWN ? 1 : msg == WM_RBUTTONDOWN ? 2 : 4;
            // Focus and capture make moves and the release outside the control still arrive here;
            // the pending click is armed again.
            if (GetFocus() != hwnd_) SetFocus(hwnd_);
            SetCapture(hwnd_);
            suppressClick_ = false;
            // Only the left button drives the model; the event then reports the ClickId that this
            // press produced.
            if (button == 1) model_.HandleLeftDown(shift, x, y);
            if (events_) events_->OnMouseDown(button, shift, x, y, model_.ClickId());
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const int16_t button = msg == WM_LBUTTONUP ? 1 : msg == WM_RBUTTONUP ? 2 : 4;
            // Capture is kept while another button is still down, e.g. releasing left with right
            // held.
            if (held == 0 && GetCapture() == hwnd_) ReleaseCapture();
            model_.HandleMouseUp(button, x, y);
            if (events_) events_->OnMouseUp(button, shift, x, y);
            // Click only for the left button and not for the release after a double click's second
            // press; the flag is then cleared so the next pair clicks again.
            if (button == 1 && !suppressClick_ && events_) events_->OnClick(model_.ClickId());
            suppressClick_ = false;
            break;
        }
        case WM_LBUTTONDBLCLK:
            // The second press of a double click raises DblClick instead of MouseDown and Click.
            SetCapture(hwnd_);
            // Capture is taken for the release that follows; suppressClick_ blocks its Click.
            suppressClick_ = true;
            // DblClick is raised only when the model says the double click applies.
            if (model_.DblClickApplies() && events_) events_->OnDblClick(model_.ClickId());
            break;
        default:
            break;
    }
}

// --- pictures -----------------------------------------------------------------------

void ListViewWindow::SetBitIco(IPicture* pic) {
    // Appends the next image, whose index is the previous count; a null picture adds an empty
    // entry of size 0 that DrawPicture draws nothing for.
    Picture p;
    p.surface = std::make_unique<pcMemDC>();
    if (pic) {
        p.surface->CreateFromPicture(pic);
        // When the picture gives no size, the surface's own size is used.
        if (!PictureSize(pic, p.w, p.h)) {
            p.w = p.surface->width();
            p.h = p.surface->height();
        }
    }
    images_.push_back(std::move(p));
    model_.SetImageCount(ImageCount());
}

void ListViewWindow::DelBitIco() {
    // Drops every image but image 0.
    images_.resize(1);
    model_.SetImageCount(1);
}

void ListViewWindow::DrawPicture(const std::wstring& picText, int32_t x, int32_t y, int32_t w, int32_t h) {
    HDC dc = surface_.dc();
    std::wstring s = picText;
    // Picture text resolves to a file, an image index or neither, checked against the image count
    // and FileExists.
    const PictureRef r = model_.Store().ResolvePicture(s, ImageCount(), &FileExists);
    if (r.kind == PictureRef::File) {
        // Loaded again at every drawing; a file the loader cannot read shows image 0.
        if (const ComPtr<IPicture> pic = com::LoadPictureFile(r.path)) {
            int32_t pw = 0, ph = 0;
            const bool sized = PictureSize(pic.Get(), pw, ph);
            // filePicture_ is rebuilt from each file drawn; a file without a usable size falls
            // through to the image table.
            filePicture_.CreateFromPicture(pic.Get());
            if (sized && pw > 0 && ph > 0) {
                filePicture_.StretchDraw(dc, x, y, w, h, 0, 0, pw, ph);
                return;
            }
        }
    }
    // An out-of-range or non-image result draws image 0; with three images, index 7 draws image 0.
    const Picture& p = images_[r.kind == PictureRef::Image && r.image < ImageCount() ? static_cast<size_t>(r.image) : 0];
    if (p.surface && p.w > 0 && p.h > 0) p.surface->StretchDraw(dc, x, y, w, h, 0, 0, p.w, p.h);
}

// --- drawing primitives --------------------------------------------------------------

void ListViewWindow::Invalidate(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (!hwnd_) return;
    RECT rc{l, t, r, b};
    // FALSE: the background is not erased, since painting copies from surface_.
    InvalidateRect(hwnd_, &rc, FALSE);
}

void ListViewWindow::InvalidateAll() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ListViewWindow::FillSolid(int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c) {
    if (!surface_.dc()) return;
    RECT rc{l, t, r, b};
    SetBkColor(surface_.dc(), c);
    // ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour.
    ExtTextOutW(surface_.dc(), 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void ListViewWindow::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF c) {
    HDC dc = surface_.dc();
    Pen pen(CreatePen(PS_SOLID, 1, c));
    // Declared after pen, so it is undone before the pen is deleted.
    Selected s(dc, pen.get());
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void ListViewWindow::DrawText(const std::wstring& s, int32_t l, int32_t t, int32_t r, int32_t b, UINT align) {
    if (s.empty()) return;
    RECT rc{l, t, r, b};
    SetTextColor(surface_.dc(), RGB(0, 0, 0));
    ::DrawTextW(surface_.dc(), s.c_str(), static_cast<int>(s.size()), &rc,
                align | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

void ListViewWindow::DrawMasked(int32_t x, int32_t y, pcMemDC& picture, pcMemDC& mask) {
    HDC dc = surface_.dc();
    // ANDs the mask onto the surface, then XORs the picture; where the mask is white and the
    // picture black, the surface is unchanged.
    BitBlt(dc, x, y, mask.width(), mask.height(), mask.hdc(), 0, 0, SRCAND);
    BitBlt(dc, x, y, picture.width(), picture.height(), picture.hdc(), 0, 0, SRCINVERT);
}

void ListViewWindow::ClearSurface() {
    if (!surface_.dc()) return;
    FillSolid(0, 0, surface_.width(), surface_.height(), kWhite);
    InvalidateAll();
}

void ListViewWindow::DrawBorderLines() {
    if (!surface_.dc()) return;
    const int32_t sw = model_.SW(), sh = model_.SH();
    // Right and left frame lines; the left one starts at 22, below the title bar, and only these
    // one-pixel strips are invalidated.
    Line(sw - 1, 0, sw - 1, sh, kFrame);
    Line(0, 22, 0, sh, kFrame);
    Invalidate(sw - 1, 0, sw, sh);
    Invalidate(0, 22, 1, sh);
}

// --- the whole control -----------------------------------------------------------------

void ListViewWindow::Repaint() {
    HDC dc = surface_.dc();
    if (!dc) return;
    const int32_t sw = model_.SW(), sh = model_.SH();
    {
        // The scope ends here so the pen and brush are deselected and freed before cells draw.
        Pen pen(CreatePen(PS_SOLID, 1, kFrame));
        Brush brush(CreateSolidBrush(kWhite));
        Selected sp(dc, pen.get());
        Selected sb(dc, brush.get());
        Rectangle(dc, 0, 0, sw, sh);
    }
    const auto cells = model_.CellsToDraw();
    if (!cells.empty()) {
        for (const CellRef& c : cells) DrawCell(c.pos, c.row0, c.col0);
        // ViewStyle 2 is details; the header is drawn after the rows so they cannot cover it, and
        // also when no cells are drawn but items exist and TopPos is at least 1.
        if (model_.ViewStyle() == 2) DrawDetailsHeader();
    } else if (model_.ViewStyle() == 2 && model_.Store().GetItemCount() > 0 && model_.TopPos() >= 1) {
        DrawDetailsHeader();
    }
    // The tip shows the first field of position 1.
    DrawTip(1);
    DrawTitle();
    if (model_.ToolbarShown()) PaintToolbar();
    DrawBorderLines();
    InvalidateAll();
}

void ListViewWindow::DrawTitle() {
    if (!model_.TitleVisible() || !surface_.dc()) return;
    HDC dc = surface_.dc();
    const int32_t wo = model_.Wo();
    // Draw takes source x, y, width, height, then destination x, y: a 2-px left cap, column 3
    // stretched over the middle, and a 2-px right cap from source x 6.
    toolbar_.Draw(dc, 0, 0, 2, 22, 0, 0);
    toolbar_.StretchDraw(dc, 2, 0, wo - 4, 22, 3, 0, 1, 22);
    toolbar_.Draw(dc, 6, 0, 2, 22, wo - 2, 0);
    // Fitted to wo-34 and drawn twice one pixel apart to look bold.
    const std::wstring t = FitTextWithDots(model_.TitleText(), wo - 34, model_.Metrics());
    DrawText(t, 10, 4, wo - 24, 20, DT_LEFT);
    DrawText(t, 11, 4, wo - 24, 20, DT_LEFT);
    Invalidate(0, 0, wo, 22);
}

void ListViewWindow::PaintToolbar() {
    if (!surface_.dc() || !model_.ToolbarShown()) return;
    const int32_t left = model_.ToolbarLeft();
    for (int i = 0; i < 5; ++i) {
        // Buttons sit 24 px apart from ToolbarLeft; button 3 sits at left+72 and uses buttons_[9]
        // when active, else [11], with mask [10].
        pcMemDC& img = buttons_[static_cast<size_t>(i) * 3 + (model_.ButtonActive(i) ? 0 : 2)];
        DrawMasked(left + 24 * i, 3, img, buttons_[static_cast<size_t>(i) * 3 + 1]);
    }
    Invalidate(left, 3, model_.SW() - 1, 20);
}

void ListViewWindow::DrawButtonFrame(int button, bool pressed) {
    if (!surface_.dc() || button < 0 || button > 4) return;
    const int32_t x = model_.ToolbarLeft() + 24 * button;
    // An 18x18 frame from hotToolbar_ column 19*button, row 19 when pressed and 0 otherwise.
    hotToolbar_.Draw(surface_.dc(), 19 * button, pressed ? 19 : 0, 18, 18, x - 1, 2, true);
    // The button's picture stays visible on its frame.
    DrawMasked(x, 3, buttons_[static_cast<size_t>(button) * 3], buttons_[static_cast<size_t>(button) * 3 + 1]);
    Invalidate(model_.ToolbarLeft() - 1, 0, model_.SW(), model_.TitleHeight());
}

void ListViewWindow::RestoreButton(int button) {
    if (!surface_.dc() || button < 0 || button > 4) return;
    const int32_t x = model_.ToolbarLeft() + 24 * button;
    // Stretches title-bar column 3 over the button's slot to clear the frame, then draws the
    // active picture again.
    toolbar_.StretchDraw(surface_.dc(), x - 1, 0, 18, 22, 3, 0, 1, 22);
    DrawMasked(x, 3, buttons_[static_cast<size_t>(button) * 3], buttons_[static_cast<size_t>(button) * 3 + 1]);
    Invalidate(model_.ToolbarLeft() - 1, 2, model_.Wo() - 4, 20);
}

void ListViewWindow::DrawTip(int32_t pos) {
    HDC dc = surface_.dc();
    if (!dc) return;
    const int32_t sw = model_.SW(), sh = model_.SH(), wo = model_.Wo(), ho = model_.Ho();
    // The bottom frame line is drawn in every case; with the tip hidden only that line is
    // invalidated.
    Line(0, sh - 1, sw, sh - 1, kFrame);
    if (!model_.TipVisible()) {
        Invalidate(0, sh - 1, sw, sh);
        return;
    }
    // The tip bar is 20 px high at the bottom of the outer area; its text starts at x 24.
    const int32_t y = ho - 20;
    toolbar_.Draw(dc, 9, 0, 2, 20, 0, y);
    toolbar_.StretchDraw(dc, 2, y, wo - 4, 20, 12, 0, 1, 20);
    toolbar_.Draw(dc, 17, 0, 2, 20, wo - 2, y);
    toolbar_.Draw(dc, 20, 0, 16, 20, 2, y);
    toolbar_.StretchDraw(dc, 20, ho - 20, wo - 22, 20, 12, 0, 1, 20);
    DrawText(model_.Store().FirstField(pos), 24, ho - 16, wo - 4, ho - 4, DT_LEFT);
    Invalidate(0, y, wo, ho);
}

// --- cells -----------------------------------------------------------------------------

void ListViewWindow::DrawCell(int32_t pos, int32_t row0, int32_t col0) {
    // Invalid positions are ignored; ViewStyle 0 draws icons, 1 the list, any other value details.
    if (!surface_.dc() || !model_.Store().IsValidPos(pos)) return;
    switch (model_.ViewStyle()) {
        case 0: DrawIconCell(pos, row0, col0); break;
        case 1: DrawListCell(pos, row0, col0); break;
        default: DrawDetailsRow(pos, row0); break;
    }
}

void ListViewWindow::DrawIconCell(int32_t p, int32_t row, int32_t col) {
    HDC dc = surface_.dc();
    const ListItem& it = model_.Store().Item(p);
    const int32_t cw = model_.CellW(), ch = model_.CellH(), iw = model_.IcoW(), ih = model_.IcoH();
    const int32_t L = model_.OriginX() + cw * col, T = model_.TitleHeight() + ch * row;
    FillSolid(L, T, L + cw, T + ch, kWhite);
    // Centres the icon in the cell: cw 72, iw 32, L 10 gives 36-16+10 = 30.
    const int32_t xi = RoundEven(cw / 2.0 - iw / 2.0 + L);
    if (it.selected) {
        // Rows above the cut feed the icon part, rows below it the caption part; the cut
        // is kept inside the bitmap so both parts have rows.
        const int32_t last = barBack_.height() - 1;
        // With a 40-row barBack_, last is 39 and the cut is kept in 1..37; a cut of 20 stretches
        // rows 0..19 over the icon part, rows 21..38 over the caption and row 39 into a one-pixel
        // line.
        const int32_t hot = std::clamp<int32_t>(model_.HotBarHeight(), 1, last - 2);
        barBack_.StretchDraw(dc, L, T, cw, ih + 6, 0, 0, barBack_.width(), hot);
        barBack_.StretchDraw(dc, L, T + ih + 6, cw, ch - ih - 6, 0, hot + 1, barBack_.width(), last - hot - 1);
        barBack_.StretchDraw(dc, L, T + ch - 2, cw, 1, 0, last, barBack_.width(), 1);
        // Selected items draw pic1, others pic0.
        DrawPicture(it.pic1, xi, T + 4, iw, ih);
    } else {
        DrawPicture(it.pic0, xi, T + 4, iw, ih);
    }
    const auto lines = CaptionLines(model_.Store().FirstField(p), cw, ch, ih, model_.Metrics());
    for (size_t j = 0; j < lines.size(); ++j) {
        // Caption lines are 14 px apart and 12 px high, from 8 px below the icon.
        const int32_t ty = T + ih + 8 + 14 * static_cast<int32_t>(j);
        DrawText(lines[j], L, ty, L + cw, ty + 12, DT_CENTER);
    }
    Invalidate(L, T, L + cw, T + ch);
}

void ListViewWindow::DrawListCell(int32_t p, int32_t row, int32_t col) {
    HDC dc = surface_.dc();
    const ListItem& it = model_.Store().Item(p);
    // List cells are 200 px wide and 22 px high.
    const int32_t x = model_.OriginX() + 200 * col, y = model_.TitleHeight() + 22 * row + 2;
    if (it.selected) {
        // Selected: 2-px caps with the middle stretched to 190 px.
        select_.Draw(dc, 0, 0, 2, 18, x - 1, y);
        select_.StretchDraw(dc, x, y, 190, 18, 3, 0, 6, 18);
        select_.Draw(dc, 10, 0, 2, 18, x + 190, y);
        DrawPicture(it.pic1, x, y + 1, 16, 16);
    } else {
        // Unselected: the slot from x-2 to x+198 is cleared.
        FillSolid(x - 2, y, x + 198, y + 22, kWhite);
        DrawPicture(it.pic0, x, y + 1, 16, 16);
    }
    // The text is fitted to 175 px and starts after the 16-px icon.
    DrawText(FitTextWithDots(model_.Store().FirstField(p), 175, model_.Metrics()), x + 18, y + 4, x + 198, y + 16,
             DT_LEFT);
    Invalidate(x - 2, y, x + 198, y + 22);
}

void ListViewWindow::DrawColumnSeparators() {
    const auto& cols = model_.Store().Columns();
    const int32_t th = model_.TitleHeight(), sh = model_.SH();
    // Widths add up as doubles from OriginX+4 and each line truncates; none follows the last
    // column. Widths 100.5 and 80 with OriginX 0 give one line at 104.
    double x = model_.OriginX() + 4;
    for (size_t i = 0; i + 1 < cols.size(); ++i) {
        x += cols[i].width;
        const int32_t xi = static_cast<int32_t>(x);
        Line(xi, th + 4, xi, sh, kGrid);
        // Grid line below the header and a white stroke across it.
        Line(xi, th, xi, th + 19, kWhite);
    }
}

void ListViewWindow::DrawDetailsHeader() {
    const int32_t th = model_.TitleHeight(), sw = model_.SW();
    // The header is a 20-px band under the title in the scroll bar colour, captions centred over
    // each column.
    FillSolid(1, th, sw - 1, th + 20, GetSysColor(COLOR_SCROLLBAR));
    const auto& cols = model_.Store().Columns();
    double x = model_.OriginX() + 4;
    for (const Column& c : cols) {
        const int32_t xi = static_cast<int32_t>(x);
        DrawText(c.caption, xi, th + 4, static_cast<int32_t>(x + c.width), th + 16, DT_CENTER);
        x += c.width;
    }
    DrawColumnSeparators();
    Invalidate(1, th, sw - 1, th + 20);
}

void ListViewWindow::DrawDetailsRow(int32_t p, int32_t row) {
    HDC dc = surface_.dc();
    const ListItem& it = model_.Store().Item(p);
    const int32_t th = model_.TitleHeight(), sw = model_.SW(), ox = model_.OriginX();
    // Row 0 starts 22 px below the title; rows are 20 px apart.
    const int32_t y = th + 20 * row + 22;
    if (it.selected) {
        // Selected: a band stretched across the width, then the selection piece behind the icon.
        select_.StretchDraw(dc, 1, y - 3, sw - 1, 23, 3, 0, 6, 18);
        select_.Draw(dc, 0, 0, 2, 18, ox - 1, y - 1);
        select_.StretchDraw(dc, ox, y - 1, 16, 18, 3, 0, 5, 18);
        select_.Draw(dc, 10, 0, 2, 18, ox + 15, y - 1);
        DrawPicture(it.pic1, ox, y, 16, 16);
    } else {
        // Unselected: the band comes from select_ column 2, which covers the grid, so grid lines
        // and separators are drawn again.
        select_.StretchDraw(dc, 1, y - 4, sw - 1, 23, 2, 0, 1, 18);
        DrawPicture(it.pic0, ox, y, 16, 16);
        Line(1, y - 2, sw - 1, y - 2, kGrid);
        Line(1, y + 19, sw - 1, y + 19, kGrid);
        DrawColumnSeparators();
    }
    const auto& cols = model_.Store().Columns();
    double before = 0;
    for (size_t c = 0; c < cols.size(); ++c) {
        const double w = cols[c].width;
        // Column 0 text starts after the icon at ox+20, the others 8 px in; text is fitted to
        // floor(width-20).
        const int32_t x = c == 0 ? ox + 20 : static_cast<int32_t>(ox + before + 8);
        const int32_t right = static_cast<int32_t>(ox + before + w);
        const std::wstring text = FitTextWithDots(model_.Store().Field(p, c), std::floor(w - 20), model_.Metrics());
        // The right edge is kept at least x so a narrow column never gives an inverted rectangle.
        DrawText(text, x, th + 20 * row + 24, std::max(right, x), th + 20 * row + 36, DT_LEFT);
        before += w;
    }
    Invalidate(0, y - 4, sw, y + 20);
}

// --- scroll bars, marquee, boxes, splitter ------------------------------------------------

bool ListViewWindow::ScrollVisible(Bar b) const { return visible_[b == Bar::Left ? 0 : 1]; }

void ListViewWindow::SetScrollVisible(Bar b, bool v) {
    // Also stored in visible_ so Attach can apply it to windows created later.
    visible_[b == Bar::Left ? 0 : 1] = v;
    ScrollWindow(b).SetVisible(v);
}

void ListViewWindow::PlaceScroll(Bar b, int32_t l, int32_t t, int32_t w, int32_t h) {
    ScrollWindow(b).Place(l, t, w, h);
}

void ListViewWindow::SetMarquee(bool visible, PointF from, PointF to) {
    if (marquee_) {
        // The old marquee is removed by invalidating the whole window; the new one is drawn on the
        // next paint.
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    marquee_ = visible;
    // Normalised so the drag direction does not matter; coordinates truncate toward zero.
    marqueeRect_ = {static_cast<LONG>(std::min(from.x, to.x)), static_cast<LONG>(std::min(from.y, to.y)),
                    static_cast<LONG>(std::max(from.x, to.x)), static_cast<LONG>(std::max(from.y, to.y))};
    if (visible && hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

bool ListViewWindow::BoxVisible(Box b) const {
    return b == Box::Find ? find_.Visible() : edit_.Visible();
}

void ListViewWindow::ShowBox(Box b, int32_t l, int32_t t, int32_t w, int32_t h) { TextBoxOf(b).Show(l, t, w, h); }

void ListViewWindow::HideBox(Box b) { TextBoxOf(b).Hide(); }

std::wstring ListViewWindow::BoxText(Box b) const { return b == Box::Find ? find_.Text() : edit_.Text(); }

void ListViewWindow::SetBoxText(Box b, const std::wstring& s) { TextBoxOf(b).SetText(s); }

void ListViewWindow::ShowSplitter(int32_t x, int32_t top, int32_t h) {
    if (!splitter_) return;
    // Brought to the top and shown, at least one pixel high.
    SetWindowPos(splitter_, HWND_TOP, x, top, 2, std::max(h, 1), SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ListViewWindow::HideSplitter() {
    if (splitter_) ShowWindow(splitter_, SW_HIDE);
}

void ListViewWindow::FireToolBarUp(int16_t index, float x, float y) {
    if (events_) events_->OnToolBarUp(index, x, y);
}

LRESULT CALLBACK ListViewWindow::SplitterProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    // Messages before WM_NCCREATE, or for a window that is not this owner's splitter, go to the
    // default procedure.
    auto* self = reinterpret_cast<ListViewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || self->splitter_ != hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT answer = 0;
    bool handled = true;
    // A handler that threw leaves the message to the default procedure.
    const bool done = com::Completed([&] {
        switch (msg) {
            case WM_SETCURSOR:
                SetCursor(self->splitterCursor_);
                answer = TRUE;
                break;
            case WM_LBUTTONDOWN:
                // Where in the splitter the drag started, so that spot stays under the cursor.
                self->splitterGrab_ = GET_X_LPARAM(lp);
                SetCapture(hwnd);
                break;
            case WM_MOUSEMOVE:
                if ((wp & MK_LBUTTON) && GetCapture() == hwnd) {
                    RECT r;
                    GetWindowRect(hwnd, &r);
                    MapWindowPoints(nullptr, self->hwnd_, reinterpret_cast<POINT*>(&r), 2);
                    // Left in parent coordinates plus the cursor offset from the grab: left 150,
                    // grab 1, cursor at 5 gives 154. The height leaves out the title, the 20-px
                    // tip and, when shown, the 17-px bottom bar.
                    const int32_t left = r.left + GET_X_LPARAM(lp) - self->splitterGrab_;
                    ListModel& m = self->model_;
                    const int32_t h = m.SH() - m.TitleHeight() - 20 - (self->ScrollVisible(Bar::Bottom) ? 17 : 0);
                    SetWindowPos(hwnd, HWND_TOP, left, m.TitleHeight(), 2, std::max(h, 1), SWP_NOACTIVATE);
                }
                break;
            case WM_LBUTTONUP: {
                if (GetCapture() == hwnd) ReleaseCapture();
                RECT r;
                GetWindowRect(hwnd, &r);
                MapWindowPoints(nullptr, self->hwnd_, reinterpret_cast<POINT*>(&r), 2);
                // The final left edge in the control's coordinates goes to the model.
                self->model_.HandleSplitterRelease(r.left);
                break;
            }
            default:
                handled = false;
                break;
        }
    });
    // Unhandled messages, or a handler that threw, get the default procedure.
    return done && handled ? answer : DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace tavrin::listview
