#pragma once
// What every shared dialog does with its window frame and its messages.
#include <cstdint>
#include <string>

#include "platform/controls/Controls.h"

namespace tavrin::dialogs {

// The frame draws its skin from the program folder and takes over the dialog's title
// bar and border.
void AttachDialogFrame(controls::TavrinForm& frame, controls::Form& dialog);

// The program's message box as the dialogs show it: "系统提示", 300 by 130 pixels,
// one button, no picture, picture share 0.4.
void DialogNotice(const std::wstring& text, int16_t icon);

}  // namespace tavrin::dialogs
