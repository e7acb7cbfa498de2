#pragma once
// SysShowAdFrm, the home page the main window keeps as its first tab, and
// SysAboutFrm, the about box. Both write the two movie files out of
// dll\res.dll shortly after they appear and then play the logo movie.
#include "platform/controls/Controls.h"

namespace tavrin::app {

// Writes BoxEngine.swf and Logo.swf into the program folder and returns the
// path the player is given: the folder without its backslash, then "/logo.swf".
std::wstring WriteMovieFiles();

class SysShowAdFrm : public controls::Form {
public:
    SysShowAdFrm();
    controls::MoviePlayer* ShockwaveFlash1 = nullptr;
    controls::FormTimer* MyTimer = nullptr;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    void MyTimer_Timer();
};

class SysAboutFrm : public controls::Form {
public:
    SysAboutFrm();
    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::ImageBox* PicBk = nullptr;
    controls::MoviePlayer* ShockwaveFlash1 = nullptr;
    controls::TavrinFrame* Frame1 = nullptr;
    controls::TavrinLink* TavrinLink1 = nullptr;
    controls::FormTimer* MyTimer = nullptr;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    void MyTimer_Timer();
};

}  // namespace tavrin::app
