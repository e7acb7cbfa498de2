#pragma once
// TavrinScrollbar's window: receives its messages through the subclassing engine,
// feeds them to ScrollbarModel, runs its timers and paints with cScrollbarDraw.
#include <windows.h>

#include <array>
#include <memory>

#include "common/memdc/MemDC.h"
#include "common/subclass/Subclass.h"
#include "listview/core/ScrollbarModel.h"
#include "listview/win/Gdi.h"

namespace tavrin::listview {

// The painter: the twelve skin bitmaps in memory surfaces, loaded once.
class ScrollbarPainter {
public:
    ScrollbarPainter();
    bool Ok() const { return ok_; }
    void DrawTrack(HDC dc, bool vertical, int state, const Rect& r);
    void DrawThumb(HDC dc, bool vertical, int state, const Rect& r);
    void DrawDecreaseArrow(HDC dc, bool vertical, int state, const Rect& r);
    void DrawIncreaseArrow(HDC dc, bool vertical, int state, const Rect& r);

private:
    void DrawArrow(HDC dc, bool vertical, int state, const Rect& r, pcMemDC& glyph);
    enum { BackH, ThumbH, GripH, ArrowH, ArrowHL, ArrowHR, BackV, ThumbV, GripV, ArrowV, ArrowVT, ArrowVB, kCount };
    std::array<pcMemDC, kCount> pieces_;
    bool ok_ = true;
};

class ScrollbarWindow final : public subclass::SubclassOwner, public ScrollHost {
public:
    explicit ScrollbarWindow(ScrollbarModel& model);
    ~ScrollbarWindow() override;
    ScrollbarWindow(const ScrollbarWindow&) = delete;
    ScrollbarWindow& operator=(const ScrollbarWindow&) = delete;

    bool Create(HWND parent);
    void Destroy();
    HWND hwnd() const { return hwnd_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Place(int32_t l, int32_t t, int32_t w, int32_t h);
    // Paints the whole bar into dc (client coordinates).
    void PaintBar(HDC dc);
    ScrollbarModel& Model() { return model_; }

    // ScrollHost
    void StartTimer(int id, uint32_t ms) override;
    void StopTimer(int id) override;
    void Invalidate() override;
    void SetWindowEnabled(bool v) override;
    void CursorClient(int32_t& x, int32_t& y) override;
    bool CursorOverSelf() override;

    void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND& hWnd, UINT& uMsg, WPARAM& wParam,
                        LPARAM& lParam) override;

private:
    ScrollbarModel& model_;
    subclass::SubclassEngine engine_{*this};
    std::unique_ptr<ScrollbarPainter> painter_;  // made at the first paint
    Brush pattern_;
    HWND hwnd_ = nullptr;
    bool visible_ = false;
};

}  // namespace tavrin::listview
