#pragma once
// TavrinToolTip: a balloon with a caption and a text, shown at a point of its owner window.
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/PopupWindow.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinToolTip : public Control, private PopupHandler {
public:
    ~TavrinToolTip() override;
    int maxcharcount = 50;
    int tipdirection = 1;  // 1: the balloon hangs below the point

    void SkinRoot(const std::wstring& root) { root_ = root; }
    void SkinPath(const std::wstring& path) { path_ = path; }
    void SkinFile(const std::wstring& file) { file_ = file; }
    void OwnerDC(HDC dc) { ownerDc_ = dc; }
    void OwnerHwnd(HWND w) { ownerHwnd_ = w; }
    void LoadSkin();
    // x, y in twips in the owner's client area.
    void ShowTip(const std::wstring& ownerName, const std::wstring& text, long x, long y, const std::wstring& caption);
    void HideTip();
    bool TipVisible() const;
    HWND TipHwnd() const { return tip_; }
    const std::wstring& TipText() const { return text_; }

protected:
    void OnCreate() override;

private:
    void PaintPopup(HDC dc, const RECT& rc) override;
    bool PopupMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void PopupDestroyed(HWND w) override;
    std::wstring root_, path_ = L"skin\\ToolTip", file_ = L"skin.ini";
    HDC ownerDc_ = nullptr;
    HWND ownerHwnd_ = nullptr, tip_ = nullptr;
    std::wstring text_, caption_;
    COLORREF back_ = RGB(0xFF, 0xFB, 0xE8), border_ = RGB(0xC9, 0xA7, 0x4E), fore_ = theme::Text;
};

}  // namespace tavrin::controls
