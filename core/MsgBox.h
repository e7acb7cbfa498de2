#pragma once
// The program's skinned modal message box and the dialog background painter.
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/MsgBoxLayout.h"
#include "platform/controls/Controls.h"

namespace tavrin::core {

class MsgBoxFrm : public controls::Form {
public:
    MsgBoxFrm();
    int16_t ButtonStyle = 0;
    int16_t IconIndex = 0;
    std::wstring MessageText;
    float PictureScale = 0.4f;

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::ImageBox* Image1 = nullptr;
    controls::Label* Label1 = nullptr;
    controls::TavrinButton* BtnEnter = nullptr;
    controls::TavrinButton* BtnCancel = nullptr;
    controls::FormTimer* InitTimer = nullptr;
    bool Laid() const { return laid_; }  // the timer's layout has run

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_DblClick() override;
    void Form_Unload(bool& cancel) override;

private:
    void InitTimer_Timer();
    void Image1_DblClick();
    void PlaceHint();
    bool laid_ = false;
};

MsgBoxFrm& MsgBoxForm();

// Returns 1 for OK and 0 for cancel, the close box, or a call made while a
// box is already open; the same value is left in MsgBoxResult.
int16_t ShowMsgBox(const std::wstring& text, const std::wstring& title, int16_t width = 300, int16_t height = 130,
                   int16_t style = 0, const controls::Picture& picture = nullptr, int16_t icon = 0, float share = 0.4f);

// Paints skin\msgbox\msgbox.bmp under `appPath` onto a W x H surface whose
// title bar is T pixels high. False when the bitmap is missing or unreadable;
// the surface is then filled with the dialog's plain back colour.
bool PaintDialogSkin(HDC dc, int W, int H, int T, const std::wstring& appPath);
// The same onto a form's persistent picture; the title height in twips.
bool PaintDialogSkin(controls::Form& form, double titleTwips);

}  // namespace tavrin::core
