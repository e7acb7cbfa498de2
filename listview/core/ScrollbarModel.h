#pragma once
// The skinned scrollbar's layout, thumb arithmetic and mouse/timer state machine.
// Portable: no Windows headers. The window side feeds it messages and paints what
// PaintPlan() says; timers, invalidation and the cursor go through ScrollHost.
#include <cstdint>
#include <functional>

namespace tavrin::listview {

struct Rect {
    int32_t l = 0, t = 0, r = 0, b = 0;
    bool Contains(int32_t x, int32_t y) const { return l <= x && x < r && t <= y && y < b; }
    bool Empty() const { return r <= l || b <= t; }
    bool operator==(const Rect&) const = default;
};

// Timer identifiers of the scrollbar's window.
enum ScrollTimer : int { kDelayTimer = 1, kRepeatTimer = 2, kHotTimer = 3, kLeaveTimer = 4 };
// Part codes of the hit test, in matching order.
enum ScrollPart : int { kNone = 0, kDecrease = 1, kIncrease = 2, kPageBefore = 3, kPageAfter = 4, kThumb = 5 };

class ScrollHost {
public:
    virtual ~ScrollHost() = default;
    virtual void StartTimer(int id, uint32_t ms) = 0;
    virtual void StopTimer(int id) = 0;
    virtual void Invalidate() = 0;
    virtual void SetWindowEnabled(bool) {}
    // Cursor in client coordinates, and whether the window under it is the bar's own.
    virtual void CursorClient(int32_t& x, int32_t& y) = 0;
    virtual bool CursorOverSelf() = 0;
};

// Which picture of each piece to draw.
struct ScrollPaint {
    bool enabled = true;
    bool vertical = true;
    bool thumbRoom = false;
    bool filler = false;
    int decState = 0, incState = 0, pageBeforeState = 0, pageAfterState = 0, thumbState = 0;
    Rect dec, inc, pageBefore, pageAfter, thumb, fillerRect;
};

class ScrollbarModel {
public:
    ScrollbarModel() = default;
    void SetHost(ScrollHost* host) { host_ = host; }

    // Properties, with the control's own clamping.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    int32_t Value() const { return value_; }
    int32_t SmallChange() const { return small_; }
    int32_t LargeChange() const { return large_; }
    int32_t ChangeDelay() const { return delay_; }
    int32_t ChangeFrequency() const { return frequency_; }
    int32_t Orientation() const { return orientation_; }
    bool ShowButtons() const { return showButtons_; }
    void SetMin(int32_t v);
    void SetMax(int32_t v);
    void SetValue(int32_t v);
    void SetSmallChange(int32_t v);
    void SetLargeChange(int32_t v);
    void SetChangeDelay(int32_t v) { delay_ = v < 0 ? 0 : v; }
    void SetChangeFrequency(int32_t v) { frequency_ = v < 25 ? 25 : v; }
    void SetOrientation(int32_t v);
    void SetShowButtons(bool v);

    // Events: Change, Scroll, MouseDown (any button, before the bar's own handling).
    std::function<void()> onChange, onScroll, onMouseDown;

    // Window size changed (client pixels).
    void Relayout(int32_t w, int32_t h);

    // Messages. keys is the message's key state (MK_* bits).
    void OnLeftButtonDown(uint32_t keys, int32_t x, int32_t y);
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y);
    void OnLeftButtonUp();
    void OnTimer(int id);

    ScrollPaint PaintPlan() const;

    // Read-outs for the painter and tests.
    bool Vertical() const { return orientation_ == 0; }
    bool ThumbRoom() const { return thumbRoom_; }
    int32_t ThumbPos() const { return thumbPos_; }
    int32_t ThumbLength() const { return thumbLen_; }
    int32_t Range() const { return range_; }
    int ThumbDrag() const { return pressedPart_; }
    int PressedPart() const { return pressedPart_; }
    int HoverPart() const { return hoverPart_; }
    bool PointerInside() const { return pointerInside_; }
    bool Pressed(int part) const;
    bool Hot(int part) const;
    const Rect& DecRect() const { return dec_; }
    const Rect& IncRect() const { return inc_; }
    const Rect& PageBeforeRect() const { return pageBefore_; }
    const Rect& PageAfterRect() const { return pageAfter_; }
    const Rect& ThumbRect() const { return thumb_; }
    const Rect& FillerRect() const { return filler_; }
    bool FillerShown() const { return fillerShown_; }
    const Rect& DragTolerance() const { return tolerance_; }
    int HitTest(int32_t x, int32_t y) const;

    // The thumb arithmetic, exposed for tests.
    int32_t ComputeThumbLength() const;
    int32_t ThumbPositionFromValue() const;
    int32_t ValueFromThumbPosition() const;

private:
    void ComputeLayout();
    void ComputePageRects();
    void RecomputeThumb();
    bool DecreaseValue(int32_t amount, bool showPress);
    bool IncreaseValue(int32_t amount, bool showPress);
    int32_t DecEnd() const { return Vertical() ? dec_.b : dec_.r; }
    int32_t IncStart() const { return Vertical() ? inc_.t : inc_.l; }
    void Invalidate() { if (host_) host_->Invalidate(); }
    void Start(int id, uint32_t ms) { if (host_) host_->StartTimer(id, ms); }
    void Stop(int id) {
        if (host_) host_->StopTimer(id);
        hoverPart_ = kNone;
    }
    void Fire(const std::function<void()>& f) { if (f) f(); }

    ScrollHost* host_ = nullptr;
    bool enabled_ = true;
    int32_t min_ = 0, max_ = 100, value_ = 0, small_ = 1, large_ = 10;
    int32_t delay_ = 500, frequency_ = 50, orientation_ = 0;
    bool showButtons_ = true;

    int32_t w_ = 0, h_ = 0;
    bool thumbRoom_ = false, fillerShown_ = false;
    Rect filler_, dec_, inc_, pageBefore_, pageAfter_, thumb_, tolerance_;
    int32_t dragOffset_ = 0;
    bool decPressed_ = false, incPressed_ = false, pbPressed_ = false, paPressed_ = false, thumbPressed_ = false;
    bool decHot_ = false, incHot_ = false, thumbHot_ = false;
    bool pointerInside_ = false;
    int32_t range_ = 100;
    int32_t thumbPos_ = 0, thumbLen_ = 8;
    int pressedPart_ = kNone, hoverPart_ = kNone;
    int32_t px_ = 0, py_ = 0;
    int32_t valueAtPress_ = 0;
};

}  // namespace tavrin::listview
