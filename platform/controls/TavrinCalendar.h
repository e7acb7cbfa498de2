#pragma once
// TavrinCalendar: a pop-up month view; a pick raises DateSelect with the
// year, month and day as texts without leading zeros.
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/PopupWindow.h"
#include "platform/controls/SkinTheme.h"
#include "platform/controls/core/CalendarMath.h"

namespace tavrin::controls {

class TavrinCalendar : public Control, private PopupHandler {
public:
    ~TavrinCalendar() override;
    void SkinPath(const std::wstring& p) { skinPath_ = p; }
    void SkinFile(const std::wstring& f) { skinFile_ = f; }
    void OwnerHwnd(HWND w) { ownerHwnd_ = w; }
    void OwnerDC(HDC dc) { ownerDc_ = dc; }
    void SetYearRange(int first, int last);
    // x, y in twips in the owner's client area.
    void ShowCalendar(double x, double y, int16_t year, int16_t month, int16_t day);
    void HideCalendar();
    bool IsOpen() const;
    HWND PopupHwnd() const { return popup_; }
    SimpleDate Shown() const { return shown_; }
    // Client pixels of a day cell of the month on show (row 0..5, column 0..6).
    RECT DayCellRect(int row, int col) const;
    RECT NavRect(int which) const;  // 0 year back, 1 month back, 2 month on, 3 year on
    void Pick(const SimpleDate& d);

    std::function<void(const std::wstring& year, const std::wstring& month, const std::wstring& day)> DateSelect;

protected:
    void OnCreate() override { Visible(false); }

private:
    void PaintPopup(HDC dc, const RECT& rc) override;
    bool PopupMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void PopupDestroyed(HWND w) override;
    Retirable* PopupBusy() override { return this; }
    std::wstring skinPath_, skinFile_ = L"skin.ini";
    HWND ownerHwnd_ = nullptr, popup_ = nullptr;
    HDC ownerDc_ = nullptr;
    int first_ = 2010, last_ = 2050;
    SimpleDate shown_{}, picked_{};
    int hot_ = -1;
    COLORREF head_ = RGB(0x2F, 0x6D, 0xB5), today_ = RGB(0xE0, 0x7B, 0x22);
};

}  // namespace tavrin::controls
