#pragma once
#include <windows.h>

namespace tavrin::listview {

// The about box: a modal window showing only the library's about picture at its own
// size; a click anywhere closes it.
void ShowAboutPicture(HWND owner);
// The about box while it is shown (for tests), else null.
HWND OpenAboutBox();

}  // namespace tavrin::listview
