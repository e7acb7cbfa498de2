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
// The program's question (OK and cancel, the question icon), titled "系统提示"; true for
// OK. A question that names a path may take a larger box (pixels).
bool DialogQuestion(const std::wstring& text, int16_t width = 300, int16_t height = 130);

}  // namespace tavrin::dialogs
