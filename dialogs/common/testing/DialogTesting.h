#pragma once
// What the window tests of the shared dialogs add to the page test support: OLE for
// the hosted list view, the control's image drawn through its view object, bitmaps
// read from their files (the expected pixels come from the files, never from the code
// under test), mouse input for a window, and screenshots into docs/screens.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Drawing.h"
#include "platform/olehost/FormControl.h"

namespace tavrin::dialogs::testing {

// OLE for the whole test program (in-place activation and pictures need it).
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};

// 0xRRGGBB pixels, top row first.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};
// A bitmap file as it stands; empty when it cannot be read.
Pixels ReadBitmapFile(const std::wstring& file);
// The hosted control as it draws itself (its view object), at its window's size.
Pixels RenderControl(olehost::FormControl& control);
// Top-left corners where `image` appears pixel for pixel, top to bottom, left to right.
std::vector<POINT> Find(const Pixels& haystack, const Pixels& image);

// Where the item picker's list shows its row `i` (found by the picture drawn
// beside every row), or a point outside the list when it shows fewer rows.
POINT PickerRow(olehost::FormControl& list, size_t i);

void ClickAt(HWND w, POINT p);
void DoubleClickAt(HWND w, POINT p);

// The window as it is on screen, after it has painted.
std::unique_ptr<controls::Surface> CaptureWindow(HWND window);
// Saves a picture as docs/screens/<file> of the source tree.
bool SaveScreen(const controls::Surface& shot, const wchar_t* file);
// Moves the form to (40, 40), lets it draw, and takes its place on the screen into
// docs/screens/<file>.
bool SaveScreenshot(controls::Form& form, const wchar_t* file);

}  // namespace tavrin::dialogs::testing
