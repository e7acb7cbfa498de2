/*
 * Shared helpers for the dialogs: one attaches the skinned frame to a dialog window, and the
 * others show the program's message box as a notice, or as an OK/cancel question that is true only
 * when the box answers 1.
 */
#include "dialogs/common/DialogFrame.h"

#include "core/ModuleState.h"
#include "core/MsgBox.h"

namespace tavrin::dialogs {

void AttachDialogFrame(controls::TavrinForm& frame, controls::Form& dialog) {
    frame.SkinRoot(core::AppFolder());
    frame.AttachForm(dialog.Hwnd());
}

void DialogNotice(const std::wstring& text, int16_t icon) {
    core::ShowMsgBox(text, L"系统提示", 300, 130, 0, nullptr, icon, 0.4f);
}

bool DialogQuestion(const std::wstring& text, int16_t width, int16_t height) {
    return core::ShowMsgBox(text, L"系统提示", width, height, 1, nullptr, 2, 0.4f) == 1;
}

}  // namespace tavrin::dialogs
