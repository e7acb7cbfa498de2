/*
 * Shows a month grid in a skinned pop-up and reports the chosen date. ShowCalendar reads colours
 * from skin.ini, clamps the start date into the year range, creates the pop-up once and keeps it
 * inside the work area; HideCalendar only hides it. While a calendar is open, a thread mouse hook
 * closes it on a button press outside the pop-up; g_open and g_hook are shared by all instances,
 * so only the most recently shown calendar is tracked. PaintPopup and PopupMessage share hit
 * codes: 0 to 41 day cells, 100 to 103 the arrows, 200 the footer, -1 nothing.
 */
#include "platform/controls/TavrinCalendar.h"

#include <windowsx.h>

namespace tavrin::controls {

namespace {
// Pop-up layout in pixels: width, header row, weekday row, day cell height and footer; six rows of
// cells give a height of 30 + 22 + 6*24 + 26 = 222.
constexpr int kW = 224, kHead = 30, kWeek = 22, kCell = 24, kFoot = 26;
HHOOK g_hook = nullptr;
TavrinCalendar* g_open = nullptr;

// Runs for every mouse message on this thread; WM_NCLBUTTONDOWN counts as a press, so clicking
// another window's title bar also closes the calendar. The hook chain is always continued.
LRESULT CALLBACK CloseHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && g_open) {
        auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lp);
        bool press = wp == WM_LBUTTONDOWN || wp == WM_RBUTTONDOWN || wp == WM_NCLBUTTONDOWN;
        if (press && info->hwnd != g_open->PopupHwnd()) g_open->HideCalendar();
    }
    return CallNextHookEx(g_hook, code, wp, lp);
}
}  // namespace

TavrinCalendar::~TavrinCalendar() {
    // Hiding first removes the shared hook when this instance owns it.
    HideCalendar();
    if (popup_ && IsWindow(popup_)) {
        SetWindowLongPtrW(popup_, GWLP_USERDATA, 0);
        DestroyWindow(popup_);
    }
}

void TavrinCalendar::SetYearRange(int first, int last) {
    // A reversed range is swapped, so SetYearRange(2030, 2020) keeps 2020 to 2030.
    if (first > last) std::swap(first, last);
    first_ = first;
    last_ = last;
}

bool TavrinCalendar::IsOpen() const { return popup_ && IsWindowVisible(popup_); }

void TavrinCalendar::ShowCalendar(double x, double y, int16_t year, int16_t month, int16_t day) {
    // With no skin path set, the ini is looked up under skin\calendar in the default root; keys it
    // lacks keep the current colours, so values from earlier calls persist.
    SkinIni ini = LoadSkinIni(JoinPath(skinPath_.empty() ? JoinPath(DefaultSkinRoot(), L"skin\\calendar") : skinPath_, skinFile_));
    head_ = ini.GetColor(L"calendar", L"head", head_);
    today_ = ini.GetColor(L"calendar", L"today", today_);
    // The month on show and the highlighted pick both start at the given date run through
    // ClampDate with the year range.
    shown_ = picked_ = ClampDate({year, month, day}, first_, last_);
    // An explicit OwnerHwnd wins over the owning form; with neither, nothing is shown.
    HWND owner = ownerHwnd_ ? ownerHwnd_ : Owner().Hwnd();
    if (!owner) return;
    RegisterPopupClass(L"TavrinCalendarPopup", true);
    if (!popup_ || !IsWindow(popup_))
        popup_ = CreatePopup(L"TavrinCalendarPopup", GetAncestor(owner, GA_ROOT), kW, kHead + kWeek + 6 * kCell + kFoot, this);
    if (!popup_) return;
    // PxX and PxY turn the twip coordinates into pixels of the owner's client area before they are
    // mapped to the screen.
    POINT at{PxX(x), PxY(y)};
    ClientToScreen(owner, &at);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int h = kHead + kWeek + 6 * kCell + kFoot;
    // Clamping keeps the whole pop-up inside the work area; with a right edge at 1920, x is at
    // most 1920 - 224 = 1696.
    at.x = std::clamp<LONG>(at.x, work.left, work.right - kW);
    at.y = std::clamp<LONG>(at.y, work.top, work.bottom - h);
    SetWindowPos(popup_, HWND_TOPMOST, at.x, at.y, kW, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(popup_, nullptr, FALSE);
    // g_open is replaced, so the hook now closes only this calendar; the hook itself is installed
    // only when none is active.
    g_open = this;
    if (!g_hook) g_hook = SetWindowsHookExW(WH_MOUSE, CloseHook, nullptr, GetCurrentThreadId());
}

void TavrinCalendar::HideCalendar() {
    // Only the calendar the hook tracks removes it; hiding any other instance leaves the hook in
    // place.
    if (g_open == this) {
        g_open = nullptr;
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
    if (popup_ && IsWindow(popup_)) ShowWindow(popup_, SW_HIDE);
}

RECT TavrinCalendar::DayCellRect(int row, int col) const {
    // Seven 30-pixel columns are centred in the 224-pixel width, giving a left margin of (224 -
    // 210) / 2 = 7.
    int left = (kW - 7 * 30) / 2;
    int top = kHead + kWeek + row * kCell;
    return RECT{left + col * 30, top, left + col * 30 + 30, top + kCell};
}

RECT TavrinCalendar::NavRect(int which) const {
    switch (which) {
        // Two buttons sit at each end of the header, each 22 pixels wide and inset 4 pixels top
        // and bottom.
        case 0: return RECT{4, 4, 26, kHead - 4};
        case 1: return RECT{28, 4, 50, kHead - 4};
        case 2: return RECT{kW - 50, 4, kW - 28, kHead - 4};
        default: return RECT{kW - 26, 4, kW - 4, kHead - 4};
    }
}

void TavrinCalendar::Pick(const SimpleDate& d) {
    // The pop-up is hidden before DateSelect runs, and BusyScope keeps this control busy, so not
    // retired, while the callback runs.
    HideCalendar();
    BusyScope busy(*this);
    if (DateSelect) DateSelect(std::to_wstring(d.year), std::to_wstring(d.month), std::to_wstring(d.day));
}

void TavrinCalendar::PaintPopup(HDC dc, const RECT& rc) {
    FillSolid(dc, rc, theme::White);
    RECT head{0, 0, rc.right, kHead};
    // The header gradient runs from head_ lightened toward white down to head_ itself.
    FillGradient(dc, head, Mix(head_, theme::White, 0.2), head_);
    const wchar_t* arrows[4] = {L"«", L"‹", L"›", L"»"};
    for (int i = 0; i < 4; ++i) {
        RECT r = NavRect(i);
        // A hovered arrow gets a filled rounded highlight; hot_ codes 100 to 103 match NavRect
        // indexes 0 to 3.
        if (hot_ == 100 + i) RoundFrame(dc, r, 6, theme::White, Mix(head_, theme::White, 0.35), true);
        DrawTextIn(dc, arrows[i], r, theme::White, DT_CENTER | DT_VCENTER | DT_SINGLELINE, UiBoldFont());
    }
    std::wstring title = std::to_wstring(shown_.year) + L"年" + std::to_wstring(shown_.month) + L"月";
    DrawTextIn(dc, title, head, theme::White, DT_CENTER | DT_VCENTER | DT_SINGLELINE, UiBoldFont());
    const wchar_t* week[7] = {L"日", L"一", L"二", L"三", L"四", L"五", L"六"};
    FillSolid(dc, RECT{0, kHead, rc.right, kHead + kWeek}, theme::Panel);
    for (int c = 0; c < 7; ++c) {
        // Weekday labels reuse the day columns but sit in the weekday row; columns 0 and 6 are
        // drawn red, so each week starts on column 0.
        RECT r = DayCellRect(0, c);
        r.top = kHead;
        r.bottom = kHead + kWeek;
        DrawTextIn(dc, week[c], r, c == 0 || c == 6 ? RGB(0xC0, 0x3A, 0x2B) : theme::TextMuted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The grid is read as 42 cells in row order, with days outside the shown month flagged by
    // inMonth.
    auto cells = MonthGrid(shown_.year, shown_.month);
    for (int i = 0; i < 42; ++i) {
        RECT r = DayCellRect(i / 7, i % 7);
        const auto& cell = cells[i];
        bool isPicked = cell.date == picked_;
        bool isToday = cell.date == SimpleDate{now.wYear, now.wMonth, now.wDay};
        RECT in{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
        // The picked date wins over hover, and hover wins over today's outline.
        if (isPicked) RoundFrame(dc, in, 6, theme::AccentDark, theme::Accent, true);
        else if (hot_ == i) RoundFrame(dc, in, 6, RGB(0xA8, 0xC8, 0xEE), theme::Hot, true);
        else if (isToday) RoundFrame(dc, in, 6, today_, theme::White, false);
        COLORREF fg = isPicked ? theme::White : !cell.inMonth ? RGB(0xB8, 0xC0, 0xCC) : theme::Text;
        DrawTextIn(dc, std::to_wstring(cell.date.day), r, fg, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RECT foot{0, rc.bottom - kFoot, rc.right, rc.bottom};
    FillSolid(dc, foot, theme::Panel);
    std::wstring todayText = L"今天: " + std::to_wstring(now.wYear) + L"-" + std::to_wstring(now.wMonth) + L"-" + std::to_wstring(now.wDay);
    DrawTextIn(dc, todayText, foot, hot_ == 200 ? theme::Accent : theme::Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    FrameRect(dc, rc, theme::BorderDark);
}

void TavrinCalendar::PopupDestroyed(HWND w) {
    if (popup_ == w) popup_ = nullptr;
}

bool TavrinCalendar::PopupMessage(HWND w, UINT m, WPARAM, LPARAM lp, LRESULT* result) {
    // Coordinates are read from lp for every message, but only the mouse messages below use them.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    auto hit = [&]() -> int {
        for (int i = 0; i < 4; ++i) {
            RECT r = NavRect(i);
            if (PtInRect(&r, p)) return 100 + i;
        }
        for (int i = 0; i < 42; ++i) {
            RECT r = DayCellRect(i / 7, i % 7);
            if (PtInRect(&r, p)) return i;
        }
        RECT rc;
        GetClientRect(w, &rc);
        // The footer starts at 222 - 26 = 196 pixels, exactly where the sixth row of cells ends.
        if (p.y >= rc.bottom - kFoot) return 200;
        return -1;
    };
    switch (m) {
        case WM_MOUSEMOVE: {
            int h = hit();
            if (h != hot_) {
                hot_ = h;
                InvalidateRect(w, nullptr, FALSE);
            }
            *result = 0;
            return true;
        }
        case WM_LBUTTONUP: {
            int h = hit();
            if (h >= 100 && h < 104) {
                // The arrows step a year back, a month back, a month on or a year on; AddMonths is
                // given the year range too.
                static const int steps[4] = {-12, -1, 1, 12};
                shown_ = AddMonths(shown_, steps[h - 100], first_, last_);
                InvalidateRect(w, nullptr, FALSE);
            } else if (h >= 0 && h < 42) {
                auto cells = MonthGrid(shown_.year, shown_.month);
                SimpleDate d = cells[h].date;
                // Cells outside first_ to last_ are ignored, such as a leading December of the
                // year before first_.
                if (d.year >= first_ && d.year <= last_) Pick(d);
            } else if (h == 200) {
                SYSTEMTIME now;
                GetLocalTime(&now);
                // The footer picks today's date, clamped into the year range.
                Pick(ClampDate({now.wYear, now.wMonth, now.wDay}, first_, last_));
            }
            *result = 0;
            return true;
        }
        default:
            // Returning false sends every other message to DefWindowProc through the shared
            // procedure.
            return false;
    }
}

}  // namespace tavrin::controls
