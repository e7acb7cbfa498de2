/*
 * Declares a control that draws a window frame from skin pictures: a title row, a strip of
 * title-bar buttons and the system, minimise, maximise and close boxes. Design fields such as
 * skinpath, titleh and toolbarbtns are set first. The caller then gives the control the window to
 * frame through AttachForm. HitTest and Buttons report each frame part as a Hit, with its kind,
 * index, item and client-pixel rectangle. The std::function members are the events raised for
 * those parts.
 */
#pragma once
// TavrinForm: the skinned window frame (title bar, title-bar buttons, close box).
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinForm : public Control {
public:
    // Design settings.
    std::wstring skinpath = L"Skin\\Form\\";
    std::wstring title;
    int titleh = 28;          // title row height, pixels
    int toolbarleft = 50;     // first title-bar button, pixels from the left
    // Title-bar button width, height and top offset, all in pixels.
    int toolbarbtnw = 22, toolbarbtnh = 22, toolbarbtntop = 3;
    bool maxenabled = true, canresize = true, bsimple = false;
    std::wstring toolbarbtns = L"3";  // built-in buttons shown: 2 skin, 3 menu/help, 4 more, 5 switch user

    void SkinRoot(const std::wstring& root);
    const std::wstring& SkinRoot() const { return skinRoot_; }
    void AttachForm(HWND hwnd);
    void ReLayout();
    void Redraw();
    void Title(const std::wstring& t);
    const std::wstring& Title() const { return title; }
    void AddToolBarButton(const std::wstring& key, bool enabled, const std::wstring& tip);
    std::wstring GetToolBarButtonRect(int index) const;

    std::function<void(int index, int item, long x, long y, const std::wstring& tip)> ToolBarButtonHover;
    std::function<void(int index, int item, long x, long y, const std::wstring& tip)> ToolBarButtonLeave;
    // The click handler gets x and y by reference, so it can change the values before the control
    // goes on.
    std::function<void(int index, int item, double& x, double& y)> ToolBarButtonClick;
    std::function<void()> CloseClick;
    std::function<void(double& x, double& y)> SysMenuClick;

    // One frame part under a point: which kind it is, which toolbar button and item it belongs to,
    // and its rectangle in client pixels.
    struct Hit {
        enum Kind { None, Sys, Tool, Min, Max, Close, Caption } kind = None;
        int index = 0, item = 0;
        RECT rc{};
    };
    Hit HitTest(POINT p) const;  // client pixels
    std::vector<Hit> Buttons() const;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    struct Entry {
        std::wstring key, tip;
        bool enabled = true;
    };
    std::vector<Entry> entries_;
    std::wstring skinRoot_;
    HWND attached_ = nullptr;
    // The part under the mouse and the part pressed. pressing_ is set while a press is in
    // progress.
    Hit hot_{}, pressed_{};
    bool pressing_ = false;
    void LoadSkin();
    Picture titleImg_, capsImg_, toolImg_, sysImg_;
    SkinIni ini_;
    void ApplyRegion();
    void RaiseHover(const Hit& h, bool enter);
};

}  // namespace tavrin::controls
