/*
 * Turns twip measurements of the main window into places and sizes for its controls.
 * ArrangeMainLayout derives the splitter height first, and the status bar, the left menu and the
 * page area all build on it. ToggleLeftMenu keeps the left menu's collapsed or expanded state in a
 * text tag. ButtonPopupPoint reads a button rectangle given as text. DecimalText formats numbers
 * for pop-ups. Nothing here touches a window, so every result follows from the numbers passed in.
 */
#include "app/MainLayout.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "common/text/Trim.h"

namespace tavrin::app {

double ClampMainSide(double twips) { return twips < kMainMinTwips ? kMainMinTwips : twips; }

int TwipsToPixels(double twips, int tpp) {
    // A twips-per-pixel of zero or below falls back to 15, so the division can never be by zero;
    // for example, 1000 twips at 15 gives 66.67, truncated to 66.
    if (tpp <= 0) tpp = 15;
    return static_cast<int>(std::trunc(twips / tpp));
}

namespace {
int32_t Nearest(double v) { return static_cast<int32_t>(std::lround(v)); }
}  // namespace

MainLayout ArrangeMainLayout(const MainLayoutInput& in) {
    MainLayout out;
    const int tpp = in.twipsPerPixel > 0 ? in.twipsPerPixel : 15;
    out.tabWidth = in.width;
    out.tabTop = in.frameHeight;
    // The splitter fills the height left after the status bar, a 75-twip margin and the splitter's
    // own top; with height 9000, status 300 and top 600 that is 8025, and a window too short for
    // that gives 0 rather than a negative height.
    out.splitHeight = in.height - in.statusHeight - 75 - in.splitTop;
    if (out.splitHeight < 0) out.splitHeight = 0;
    out.splitMinPos = kSplitMinPixels;
    // The splitter may go no closer than 100 pixels to the right edge; a width of 12000 twips at
    // 15 gives 800 - 100 = 700, clamped into the int16 range.
    int maxPos = TwipsToPixels(in.width, tpp) - 100;
    out.splitMaxPos = static_cast<int16_t>(maxPos < 0 ? 0 : (maxPos > 32767 ? 32767 : maxPos));
    out.statusLeft = 15;
    out.statusTop = in.height - in.statusHeight - 45;
    out.statusWidth = in.width - 45;
    out.menuTop = in.splitTop;
    out.menuHeight = out.splitHeight + 30;
    out.menuLeft = 30;
    out.menuWidth = in.splitLeft - 60 < 0 ? 0 : in.splitLeft - 60;
    // The page area starts 30 twips right of the splitter's right edge and shares its top and
    // height; lround rounds halves away from zero.
    out.pageLeft = Nearest(in.splitWidth + in.splitLeft + 30);
    out.pageTop = Nearest(in.splitTop);
    out.pageWidth = Nearest(in.width - 30 - out.pageLeft);
    out.pageHeight = Nearest(out.splitHeight);
    return out;
}

SplitterToggle ToggleLeftMenu(std::wstring_view tag, int16_t homePos) {
    SplitterToggle t;
    // An empty tag counts as expanded, like "0", so the first toggle always collapses the menu to
    // the 30-twip position.
    if (tag.empty() || tag == L"0") {
        t.left = kSplitCollapsedTwips;
        t.tag = L"1";
        t.menuVisible = false;
    } else {
        t.left = homePos;
        t.tag = L"0";
        t.menuVisible = true;
    }
    return t;
}

std::optional<PopupPoint> ButtonPopupPoint(std::wstring_view text) {
    std::vector<long> n;
    size_t at = 0;
    // The loop runs while at is at most the text's size, so a trailing comma yields an empty part
    // and rejects the whole text.
    while (at <= text.size()) {
        size_t comma = text.find(L',', at);
        const std::wstring part(text::Trim(
            text.substr(at, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - at), text::kSpace));
        if (part.empty()) return std::nullopt;
        wchar_t* end = nullptr;
        long v = std::wcstol(part.c_str(), &end, 10);
        // The whole trimmed part must be digits for wcstol, so "12px" is refused; more than four
        // numbers are accepted, but only the first and fourth are used, so "10,20,30,40" gives the
        // point (10, 40).
        if (!end || *end != L'\0') return std::nullopt;
        n.push_back(v);
        if (comma == std::wstring_view::npos) break;
        at = comma + 1;
    }
    if (n.size() < 4) return std::nullopt;
    return PopupPoint{n[0], n[3]};
}

std::wstring DecimalText(double value) {
    wchar_t buf[48];
    // Whole values below 1e15 print with no decimal point (120.0 gives "120"); any other value
    // prints up to 15 significant digits (0.5 gives "0.5").
    if (value == std::trunc(value) && std::fabs(value) < 1e15) std::swprintf(buf, 48, L"%.0f", value);
    else std::swprintf(buf, 48, L"%.15g", value);
    return buf;
}

}  // namespace tavrin::app
