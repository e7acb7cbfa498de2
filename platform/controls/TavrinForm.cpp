/*
 * Draws a skinned title bar across the top of a form and turns clicks on it into window actions
 * and callbacks. Buttons() computes every clickable region, tool buttons, system icon and caption
 * buttons, from the current width and settings on each call, and HitTest, Paint,
 * GetToolBarButtonRect and the mouse handlers all use it, so the layout lives in one place. Hover
 * and press state are kept as Hit values compared by kind, index and item. AttachForm loads the
 * skin when needed and sets up the owning form, while ReLayout and ApplyRegion keep the bar's
 * width and the rounded window region in step with the form.
 */
#include "platform/controls/TavrinForm.h"

#include <algorithm>

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

// Changing the root reloads every skin image and the ini at once.
void TavrinForm::SkinRoot(const std::wstring& root) {
    skinRoot_ = root;
    LoadSkin();
}

void TavrinForm::LoadSkin() {
    // An empty root means the default skin root, the same rule SkinPath applies.
    std::wstring root = skinRoot_.empty() ? DefaultSkinRoot() : skinRoot_;
    titleImg_ = SkinImage(SkinPath(skinpath, L"title.png", root));
    capsImg_ = SkinImage(SkinPath(skinpath, L"captionbtn.png", root));
    toolImg_ = SkinImage(SkinPath(skinpath, L"toolbtn.png", root));
    sysImg_ = SkinImage(SkinPath(skinpath, L"sysicon.png", root));
    ini_ = LoadSkinIni(SkinPath(skinpath, L"skin.ini", root));
}

void TavrinForm::AttachForm(HWND hwnd) {
    attached_ = hwnd;
    // The skin loads on first attach unless SkinRoot already loaded it; a missing title image
    // triggers another load.
    if (!titleImg_) LoadSkin();
    Form& f = Owner();
    // A simple form is never resizable, whatever canresize says.
    f.resizable = canresize && !bsimple;
    f.FrameColor(ini_.GetColor(L"frame", L"border", theme::BorderDark), true);
    ReLayout();
    Redraw();
}

void TavrinForm::ReLayout() {
    Form& f = Owner();
    if (!f.Hwnd()) return;
    // The bar spans the form's full width; its height keeps any existing value and otherwise is
    // titleh pixels converted to twips.
    Move(0, 0, f.Width(), Height() > 0 ? Height() : titleh * TwipsPerPixelY());
    ApplyRegion();
}

void TavrinForm::ApplyRegion() {
    Form& f = Owner();
    HWND w = f.Hwnd();
    // Child windows get no region; only top-level forms get the rounded corners.
    if (!w || (GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) return;
    RECT r;
    GetWindowRect(w, &r);
    int W = r.right - r.left, H = r.bottom - r.top;
    // A maximised window drops its region so it is drawn as a plain rectangle.
    if (IsZoomed(w)) {
        SetWindowRgn(w, nullptr, TRUE);
        return;
    }
    // Rounded top corners, square bottom.
    Region top(CreateRoundRectRgn(0, 0, W + 1, std::min(H, 20) + 1, 9, 9));
    Region rest(CreateRectRgn(0, std::min(H, 10), W, H));
    Region both(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(both.get(), top.get(), rest.get(), RGN_OR);
    SetWindowRgn(w, both.release(), TRUE);  // the window owns the region now
}

void TavrinForm::Redraw() {
    // RDW_UPDATENOW paints at once instead of waiting for WM_PAINT.
    if (Hwnd()) RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TavrinForm::Title(const std::wstring& t) {
    title = t;
    // The form's own caption is kept in step with the drawn title.
    Owner().Caption(t);
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void TavrinForm::AddToolBarButton(const std::wstring& key, bool enabled, const std::wstring& tip) {
    entries_.push_back({key, tip, enabled});
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

std::vector<TavrinForm::Hit> TavrinForm::Buttons() const {
    std::vector<Hit> out;
    int W = PixelWidth();
    // Layout runs left to right: user buttons (index 1, item = entry position), a 6-pixel gap,
    // then built-in buttons, each toolbarbtnw wide with 2 pixels between them.
    int x = toolbarleft;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Hit h;
        h.kind = Hit::Tool;
        h.index = 1;
        h.item = static_cast<int>(i);
        h.rc = {x, toolbarbtntop, x + toolbarbtnw, toolbarbtntop + toolbarbtnh};
        out.push_back(h);
        x += toolbarbtnw + 2;
    }
    if (!entries_.empty()) x += 6;
    // toolbarbtns lists built-in glyph numbers separated by commas; entries that do not parse or
    // fall outside 2 to 9 are skipped, so "3,12,5" adds buttons 3 and 5.
    for (const auto& part : Split(toolbarbtns, L',')) {
        long long idx = 0;
        if (!ParseInt(part, idx) || idx < 2 || idx > 9) continue;
        Hit h;
        h.kind = Hit::Tool;
        h.index = static_cast<int>(idx);
        h.rc = {x, toolbarbtntop, x + toolbarbtnw, toolbarbtntop + toolbarbtnh};
        out.push_back(h);
        x += toolbarbtnw + 2;
    }
    // Caption buttons are 30 wide and at most 24 high: titleh 30 gives 24, titleh 20 gives 18.
    int cw = 30, ch = std::min(titleh - 2, 24);
    // They are placed right to left from 4 pixels inside the right edge: close always, maximise
    // only when enabled and not simple, minimise unless simple.
    int right = W - 4;
    Hit close;
    close.kind = Hit::Close;
    close.rc = {right - cw, 1, right, 1 + ch};
    out.push_back(close);
    right -= cw;
    if (maxenabled && !bsimple) {
        Hit mx;
        mx.kind = Hit::Max;
        mx.rc = {right - cw, 1, right, 1 + ch};
        out.push_back(mx);
        right -= cw;
    }
    if (!bsimple) {
        Hit mn;
        mn.kind = Hit::Min;
        mn.rc = {right - cw, 1, right, 1 + ch};
        out.push_back(mn);
    }
    Hit sys;
    sys.kind = Hit::Sys;
    // The 20-pixel system icon sits 4 pixels from the left, centred vertically in the title row.
    sys.rc = {4, (titleh - 20) / 2, 24, (titleh - 20) / 2 + 20};
    out.push_back(sys);
    return out;
}

TavrinForm::Hit TavrinForm::HitTest(POINT p) const {
    // The first matching region wins, in Buttons() order.
    for (const Hit& h : Buttons())
        if (PtInRect(&h.rc, p)) return h;
    Hit none;
    // Points in the title row that hit no button are Caption; points below it stay None.
    if (p.y >= 0 && p.y < titleh) none.kind = Hit::Caption;
    return none;
}

std::wstring TavrinForm::GetToolBarButtonRect(int index) const {
    RECT box{};
    bool any = false;
    for (const Hit& h : Buttons()) {
        // Several buttons may share one index (every user button is index 1), so their rectangles
        // are united into one box.
        if (h.kind != Hit::Tool || h.index != index) continue;
        if (!any) box = h.rc;
        else UnionRect(&box, &box, &h.rc);
        any = true;
    }
    if (!any) return L"0,0,0,0";
    // Pixels in the window's client area (the frame sits at the window's top left).
    POINT o{0, 0};
    // The offset maps the box from this control's client area to the form's; without both windows
    // it stays at 0,0.
    if (Hwnd() && Owner().Hwnd()) MapWindowPoints(Hwnd(), Owner().Hwnd(), &o, 1);
    return RectText(box.left + o.x, box.top + o.y, box.right + o.x, box.bottom + o.y);
}

namespace {
// Hits are equal by kind, index and item; the rectangle is ignored, so a layout change keeps the
// hover.
bool Same(const TavrinForm::Hit& a, const TavrinForm::Hit& b) {
    return a.kind == b.kind && a.index == b.index && a.item == b.item;
}

// Kind numbers double as built-in tool button indexes, so button 3 draws bars and 4 a chevron; any
// other number, such as the 9 callers pass as a fallback, draws a filled dot.
void Glyph(HDC dc, const RECT& r, int kind, COLORREF c) {
    Pen pen(CreatePen(PS_SOLID, 1, c));
    Select sp(dc, pen.get());
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (kind) {
        case 0:  // close
            // Each diagonal is drawn twice, one pixel apart, to make the cross two pixels thick.
            for (int d = -1; d <= 0; ++d) {
                MoveToEx(dc, cx - 5 + d + 1, cy - 5, nullptr);
                LineTo(dc, cx + 5 + d + 1, cy + 5);
                MoveToEx(dc, cx + 4 + d + 1, cy - 5, nullptr);
                LineTo(dc, cx - 6 + d + 1, cy + 5);
            }
            break;
        case 1: {  // max
            RECT b{cx - 5, cy - 5, cx + 5, cy + 5};
            FrameRect(dc, b, c);
            RECT t{cx - 5, cy - 4, cx + 5, cy - 3};
            FillSolid(dc, t, c);
            break;
        }
        case 2: {  // min
            RECT b{cx - 5, cy + 3, cx + 5, cy + 5};
            FillSolid(dc, b, c);
            break;
        }
        case 3:  // menu: three bars
            for (int i = -1; i <= 1; ++i) {
                RECT b{cx - 6, cy + i * 4 - 1, cx + 6, cy + i * 4 + 1};
                FillSolid(dc, b, c);
            }
            break;
        case 4:  // more: chevron
            for (int k = 0; k < 2; ++k) {
                MoveToEx(dc, cx - 5 + k * 5, cy - 4, nullptr);
                LineTo(dc, cx - 1 + k * 5, cy);
                LineTo(dc, cx - 6 + k * 5, cy + 5);
            }
            break;
        case 5: {  // switch user: a head and a return arrow
            Brush b(CreateSolidBrush(c));
            Select sb(dc, b.get());
            Ellipse(dc, cx - 3, cy - 7, cx + 3, cy - 1);
            RoundRect(dc, cx - 6, cy, cx + 6, cy + 7, 6, 6);
            break;
        }
        default: {
            Brush b(CreateSolidBrush(c));
            Select sb(dc, b.get());
            Ellipse(dc, cx - 4, cy - 4, cx + 4, cy + 4);
        }
    }
}
}  // namespace

void TavrinForm::Paint(HDC dc, const RECT& rc) {
    // Title row from the skin (left cap, stretched middle, right cap); the
    // rest of the frame control is a soft band the menu bar can sit on.
    RECT row{0, 0, rc.right, std::min<LONG>(titleh, rc.bottom)};
    // A title image at least 24 pixels wide is cut into three equal columns, the ends drawn as
    // caps and the middle stretched; a 90-pixel image gives 30-pixel caps and a 30-pixel middle
    // stretched to width - 60.
    if (titleImg_ && titleImg_->width() >= 24) {
        int cap = titleImg_->width() / 3;
        int h = titleImg_->height();
        titleImg_->Draw(dc, 0, 0, cap, row.bottom, 0, 0, cap, h);
        titleImg_->Draw(dc, cap, 0, std::max<LONG>(0, row.right - 2 * cap), row.bottom, cap, 0, titleImg_->width() - 2 * cap, h);
        titleImg_->Draw(dc, row.right - cap, 0, cap, row.bottom, titleImg_->width() - cap, 0, cap, h);
    } else {
        FillGradient(dc, row, theme::AccentLight, theme::AccentDark);
    }
    // Below the title row the band colours come from the ini's band section, with built-in
    // fallbacks.
    if (rc.bottom > titleh) {
        RECT band{0, titleh, rc.right, rc.bottom};
        FillGradient(dc, band, ini_.GetColor(L"band", L"top", RGB(0x3F, 0x7C, 0xC2)),
                     ini_.GetColor(L"band", L"bottom", RGB(0x2E, 0x64, 0xA6)));
    }
    RECT edge{0, 0, rc.right, rc.bottom};
    // Only the left and right edges get a one-pixel border line.
    FrameRect(dc, RECT{edge.left, edge.top, edge.left + 1, edge.bottom}, theme::BorderDark);
    FrameRect(dc, RECT{edge.right - 1, edge.top, edge.right, edge.bottom}, theme::BorderDark);

    // The title text starts at 30 pixels, or 10 pixels past the rightmost tool button.
    int textLeft = 30;
    for (const Hit& h : Buttons()) {
        // A button looks pressed only while the mouse is still over the button that was pressed.
        bool isHot = Same(h, hot_), isDown = pressing_ && Same(h, pressed_) && isHot;
        int state = isDown ? 2 : isHot ? 1 : 0;
        switch (h.kind) {
            case Hit::Sys:
                if (sysImg_) sysImg_->Draw(dc, h.rc.left + (20 - sysImg_->width()) / 2, h.rc.top + (20 - sysImg_->height()) / 2);
                else Glyph(dc, h.rc, 9, theme::White);
                break;
            case Hit::Tool: {
                // Built-in buttons are always enabled; user buttons follow their entry, and
                // disabled ones get no hover frame.
                bool enabled = h.index != 1 || (h.item < static_cast<int>(entries_.size()) && entries_[h.item].enabled);
                if (state && enabled) {
                    if (toolImg_) toolImg_->DrawFrame(dc, h.rc, state, 3, false, 4);
                    else RoundFrame(dc, h.rc, 5, RGB(0x9D, 0xC3, 0xEE), Mix(theme::Accent, theme::White, state == 2 ? 0.1 : 0.25), true);
                }
                RECT ir = h.rc;
                if (h.index == 1) {
                    std::wstring root = skinRoot_.empty() ? DefaultSkinRoot() : skinRoot_;
                    // A user button looks for tb_<key>.png, key in lower case, under the skin
                    // folder on every paint; without it a dot is drawn, muted when disabled.
                    auto icon = SkinImage(SkinPath(skinpath, L"tb_" + Lower(entries_[h.item].key) + L".png", root));
                    if (icon) icon->Draw(dc, ir.left + (toolbarbtnw - icon->width()) / 2, ir.top + (toolbarbtnh - icon->height()) / 2);
                    else Glyph(dc, ir, 9, enabled ? theme::White : theme::TextMuted);
                } else {
                    Glyph(dc, ir, h.index, theme::White);
                }
                textLeft = std::max<int>(textLeft, h.rc.right + 10);
                break;
            }
            case Hit::Min:
            case Hit::Max:
            case Hit::Close: {
                if (state) {
                    // The close button uses frame states 3 and 4 of the caption image, the other
                    // buttons 1 and 2.
                    if (capsImg_) capsImg_->DrawFrame(dc, h.rc, h.kind == Hit::Close ? state + 2 : state, 5, false, 3);
                    else FillSolid(dc, h.rc, h.kind == Hit::Close ? RGB(0xE0, 0x4B, 0x4B) : Mix(theme::Accent, theme::White, 0.25));
                }
                int g = h.kind == Hit::Close ? 0 : h.kind == Hit::Max ? 1 : 2;
                Glyph(dc, h.rc, g, theme::White);
                break;
            }
            default:
                break;
        }
    }
    // 110 pixels are reserved on the right for the caption buttons; the text is drawn twice, a
    // dark copy one pixel down and right under the white one as a shadow, and cut with an
    // ellipsis.
    RECT tr{textLeft, 0, rc.right - 110, titleh};
    DrawTextIn(dc, title, RECT{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1}, RGB(0x1D, 0x47, 0x7A),
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, UiBoldFont());
    DrawTextIn(dc, title, tr, theme::White, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, UiBoldFont());
}

void TavrinForm::RaiseHover(const Hit& h, bool enter) {
    // Only tool buttons raise hover events; the tip comes from the entry for user buttons and is
    // empty for built-in ones.
    if (h.kind != Hit::Tool) return;
    std::wstring tip = h.index == 1 && h.item < static_cast<int>(entries_.size()) ? entries_[h.item].tip : std::wstring();
    POINT o{h.rc.left, h.rc.top};
    // The button's top-left corner is reported in the form's client pixels.
    MapWindowPoints(Hwnd(), Owner().Hwnd(), &o, 1);
    if (enter && ToolBarButtonHover) ToolBarButtonHover(h.index, h.item, o.x, o.y, tip);
    if (!enter && ToolBarButtonLeave) ToolBarButtonLeave(h.index, h.item, o.x, o.y, tip);
}

LRESULT TavrinForm::OnMessage(UINT m, WPARAM wp, LPARAM lp) {
    // Coordinates go through short so points left of or above the control stay negative while the
    // mouse is captured.
    POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    switch (m) {
        case WM_MOUSEMOVE: {
            // The base class handles the move before the hit test.
            Control::OnMessage(m, wp, lp);
            Hit h = HitTest(p);
            if (!Same(h, hot_)) {
                Hit old = hot_;
                hot_ = h;
                // Leave is raised for the old button before enter for the new one.
                RaiseHover(old, false);
                RaiseHover(h, true);
                InvalidateRect(Hwnd(), nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSELEAVE: {
            Hit old = hot_;
            hot_ = {};
            RaiseHover(old, false);
            return Control::OnMessage(m, wp, lp);
        }
        case WM_LBUTTONDOWN: {
            Hit h = HitTest(p);
            if (h.kind == Hit::Caption || h.kind == Hit::None) {
                HWND w = Owner().Hwnd();
                // Pressing the caption of a top-level, non-maximised form drags it: capture is
                // released and a caption press is sent so the system runs the move.
                if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD) && !IsZoomed(w)) {
                    ReleaseCapture();
                    SendMessageW(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
                }
                return 0;
            }
            // Any button press is captured so the release is seen even outside the control.
            pressed_ = h;
            hot_ = h;
            pressing_ = true;
            SetCapture(Hwnd());
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            Hit h = HitTest(p);
            // A double click on the caption toggles maximise when allowed; on a button it counts
            // as another press.
            if ((h.kind == Hit::Caption || h.kind == Hit::None) && maxenabled && !bsimple) {
                HWND w = Owner().Hwnd();
                ShowWindow(w, IsZoomed(w) ? SW_RESTORE : SW_MAXIMIZE);
                return 0;
            }
            return OnMessage(WM_LBUTTONDOWN, wp, lp);
        }
        case WM_LBUTTONUP: {
            // A release without a press on this control is ignored.
            if (!pressing_) return 0;
            pressing_ = false;
            ReleaseCapture();
            Hit h = HitTest(p);
            Hit was = pressed_;
            pressed_ = {};
            InvalidateRect(Hwnd(), nullptr, FALSE);
            // The action runs only when released over the button that was pressed; moving off it
            // cancels the click.
            if (!Same(h, was)) return 0;
            HWND w = Owner().Hwnd();
            POINT lowLeft{h.rc.left, h.rc.bottom};
            MapWindowPoints(Hwnd(), w, &lowLeft, 1);
            // Callbacks get the button's lower-left corner in the form's client area, in twips.
            double x = lowLeft.x * TwipsPerPixelX(), y = lowLeft.y * TwipsPerPixelY();
            switch (h.kind) {
                case Hit::Close:
                    if (CloseClick) CloseClick();
                    break;
                case Hit::Min:
                    ShowWindow(w, SW_MINIMIZE);
                    break;
                case Hit::Max:
                    ShowWindow(w, IsZoomed(w) ? SW_RESTORE : SW_MAXIMIZE);
                    break;
                case Hit::Sys:
                    if (SysMenuClick) SysMenuClick(x, y);
                    break;
                case Hit::Tool:
                    // Disabled user buttons, or items past the end of entries_, do nothing.
                    if (h.index == 1 && (h.item >= static_cast<int>(entries_.size()) || !entries_[h.item].enabled)) break;
                    if (ToolBarButtonClick) ToolBarButtonClick(h.index, h.item, x, y);
                    break;
                default:
                    break;
            }
            return 0;
        }
        case WM_SIZE:
            // The form's region is rebuilt from its current window size.
            ApplyRegion();
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return 0;
        default:
            return Control::OnMessage(m, wp, lp);
    }
}

}  // namespace tavrin::controls
