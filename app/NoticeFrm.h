#pragma once
// SysRegFrm: the notice that the software is free and open source, with
// links to the usage agreement beside the program and to the maker.
#include "platform/controls/Controls.h"

namespace tavrin::app {

class SysRegFrm : public controls::Form {
public:
    SysRegFrm();
    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::Label* Label4 = nullptr;
    controls::Label* Label5 = nullptr;
    controls::TavrinLink* TavrinLink2 = nullptr;
    controls::TavrinLink* TavrinLink1 = nullptr;
    controls::TavrinPngPic* PngPic1 = nullptr;
    controls::TavrinButton* BtnEnter = nullptr;
    controls::FormTimer* MyTimer = nullptr;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    void Close();
    void MyTimer_Timer();
};

}  // namespace tavrin::app
