#pragma once
// Helpers the window tests share: the skin folder, clicks and keys sent as
// window messages, and driving a modal loop from inside.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Drawing.h"

namespace tavrin::controls::test {

// The program folder of the build (skins), as a Windows path.
std::wstring DistDir();
// Points the runtime at the build's skins and fixes 15 twips per pixel.
void UseBuildSkins();

void Click(HWND w, int x, int y);
void DoubleClick(HWND w, int x, int y);
void RightClick(HWND w, int x, int y);
void TypeText(HWND w, const std::wstring& text);  // WM_CHAR per character
// What an input method hands the window `w` when its user ends a composition
// of `text` ("１０" in full-width mode): `text` is made the composition string
// of the window's input context and completed. The system hands it on as
// WM_IME_CHAR, the window's default handling of which posts WM_CHAR; this
// returns once those have run. No X keyboard is involved, so nothing depends
// on when Wine reads a keyboard map. False when `w` has no input context.
bool ComposeText(HWND w, const std::wstring& text);
void Key(HWND w, UINT vk);
// Puts the text on the clipboard, as a copy in another program does; false
// when the clipboard could not be had.
bool PutOnClipboard(HWND owner, const std::wstring& text);
// Puts the text on the clipboard and pastes it into the edit window as Ctrl+V
// would (WM_PASTE); false when the clipboard could not be had.
bool PasteText(HWND edit, const std::wstring& text);
// The keypad's decimal key on a keyboard whose layout types `mark` with it
// ("," on a decimal-comma layout): key down, its character, key up.
void KeypadDecimal(HWND w, wchar_t mark);
// A key as the keyboard gives it: posted, then through the forms' message
// loop (Enter reaches a form's default button there).
void PressKey(HWND w, UINT vk);
// Lets queued messages run.
void Pump();

// The beeps of text boxes refusing input, counted instead of sounded while
// the object lives.
class RefusalBeeps {
public:
    RefusalBeeps();
    ~RefusalBeeps();
    RefusalBeeps(const RefusalBeeps&) = delete;
    RefusalBeeps& operator=(const RefusalBeeps&) = delete;
    int count() const { return count_; }

private:
    int count_ = 0;
    std::function<void()> previous_;
};

// Calls `step` from a thread timer inside whatever message loop runs (a
// modal form's) until it returns true; after `maxTicks` ticks `giveUp` runs
// so that no modal loop is left hanging. Returns when `run` returns.
void DriveModal(const std::function<void()>& run, const std::function<bool()>& step,
                const std::function<void()>& giveUp, int maxTicks = 300);

// What the screen shows inside `rect` (null when the rectangle is empty).
std::unique_ptr<Surface> CaptureScreen(const RECT& rect);
// Saves a picture as docs\screens\<file> of the source tree (PNG).
bool SaveScreen(const Surface& shot, const std::wstring& file);
// Both: what the screen shows inside `rect`, saved as docs\screens\<file>;
// its pixels (0xAARRGGBB, rows top-down) in `pixels` if given.
bool SaveScreenshot(const RECT& rect, const std::wstring& file, std::vector<uint32_t>* pixels = nullptr);

}  // namespace tavrin::controls::test
