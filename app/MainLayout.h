#pragma once
// The main window's geometry: where the tab strip, the splitter, the left
// menu, the status bar and the page area go for a window size, the smallest
// size it keeps, and the left menu's collapse and expand. No window code:
// everything here is arithmetic on twips.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::app {

// The smallest width and height of the main window, twips.
constexpr double kMainMinTwips = 6000;

// A side below the minimum comes back to it.
double ClampMainSide(double twips);

// What the layout reads from the window and its controls (twips).
struct MainLayoutInput {
    double width = 0, height = 0;     // the window's outer size
    double frameHeight = 0;           // the skinned title bar with its menu band
    double tabHeight = 0;
    double statusHeight = 0;
    double splitLeft = 0, splitTop = 0, splitWidth = 0;
    int twipsPerPixel = 15;
};

struct MainLayout {
    double tabWidth = 0, tabTop = 0;
    double splitHeight = 0;
    int16_t splitMinPos = 0, splitMaxPos = 0;   // pixels
    double statusLeft = 0, statusTop = 0, statusWidth = 0;
    double menuLeft = 0, menuTop = 0, menuWidth = 0, menuHeight = 0;
    int32_t pageLeft = 0, pageTop = 0, pageWidth = 0, pageHeight = 0;
};

MainLayout ArrangeMainLayout(const MainLayoutInput& in);

// Twips to whole pixels, the fraction dropped toward zero.
int TwipsToPixels(double twips, int twipsPerPixel);

// The splitter's place where the left menu starts: its minimum position.
constexpr int16_t kSplitMinPixels = 180;
// The splitter's place while the left menu is collapsed, twips.
constexpr double kSplitCollapsedTwips = 30;

// Left menu state kept in the splitter: Tag "" or "0" expanded, "1" collapsed.
struct SplitterToggle {
    double left = 0;       // the splitter's new Left, twips
    std::wstring tag;      // its new Tag
    bool menuVisible = true;
};
SplitterToggle ToggleLeftMenu(std::wstring_view tag, int16_t homePos);

// "left,top,right,bottom" in pixels as the window frame reports a title-bar
// button; the pop-up point below it (left, bottom), or nothing when the text
// does not hold four numbers.
struct PopupPoint {
    long x = 0, y = 0;  // pixels
};
std::optional<PopupPoint> ButtonPopupPoint(std::wstring_view rectText);

// A number handed to a pop-up as text: decimal, no blanks.
std::wstring DecimalText(double value);

}  // namespace tavrin::app
