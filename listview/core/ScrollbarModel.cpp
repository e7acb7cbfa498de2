/*
 * Keeps a scrollbar's geometry, value and pointer state in one object. Setters and Relayout clamp
 * the properties, ComputeLayout places the two buttons along the bar, and RecomputeThumb derives
 * the thumb's length and offset and the page areas from the value. The window side forwards
 * button, move and timer messages to it. Presses step the value once and then repeat through the
 * delay and repeat timers, dragging the thumb maps its offset back to a value, and hover is
 * tracked by two polling timers. Visible changes go through host_ for repaint, and PaintPlan turns
 * the flags into picture states.
 */
#include "listview/core/ScrollbarModel.h"

#include <algorithm>
#include <cmath>

namespace tavrin::listview {

namespace {

constexpr uint32_t kButtonKeys = 0x0001 | 0x0002 | 0x0010;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON

// Under the default rounding mode, halves go to the even neighbour (2.5 gives 2, 3.5 gives 4);
// results beyond the int32 range saturate instead of overflowing the cast.
int32_t RoundEven(double v) {
    double r = std::nearbyint(v);
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Takes the sum in 64 bits, so a value plus or minus a step can't wrap before it is clamped.
int32_t Clamp64(int64_t v, int32_t lo, int32_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return static_cast<int32_t>(v);
}

}  // namespace

void ScrollbarModel::SetEnabled(bool v) {
    enabled_ = v;
    if (host_) host_->SetWindowEnabled(v);
    Invalidate();
}

void ScrollbarModel::RecomputeThumb() {
    thumbLen_ = ComputeThumbLength();
    thumbPos_ = ThumbPositionFromValue();
    ComputePageRects();
    Invalidate();
}

// Bounding each limit by the other keeps range_ at zero or above. The value is pulled into the new
// range, and the thumb is rebuilt because its length and offset depend on range_.
void ScrollbarModel::SetMin(int32_t v) {
    if (v > max_) v = max_;
    min_ = v;
    range_ = max_ - min_;
    if (value_ < min_) value_ = min_;
    RecomputeThumb();
}

void ScrollbarModel::SetMax(int32_t v) {
    if (v < min_) v = min_;
    max_ = v;
    range_ = max_ - min_;
    if (value_ > max_) value_ = max_;
    RecomputeThumb();
}

// Always repaints, but fires onChange only when clamping left a different value.
void ScrollbarModel::SetValue(int32_t v) {
    v = std::clamp(v, min_, max_);
    const bool changed = v != value_;
    value_ = v;
    thumbPos_ = ThumbPositionFromValue();
    ComputePageRects();
    Invalidate();
    if (changed) Fire(onChange);
}

void ScrollbarModel::SetSmallChange(int32_t v) {
    small_ = v <= 0 ? 1 : v;
    RecomputeThumb();
}

// Non-positive steps become 1; large_ is also the divisor in ComputeThumbLength.
void ScrollbarModel::SetLargeChange(int32_t v) {
    large_ = v <= 0 ? 1 : v;
    RecomputeThumb();
}

// 0 is vertical and 1 horizontal; other values are clamped to those, then the layout is redone at
// the stored size.
void ScrollbarModel::SetOrientation(int32_t v) {
    orientation_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    Relayout(w_, h_);
}

void ScrollbarModel::SetShowButtons(bool v) {
    showButtons_ = v;
    Relayout(w_, h_);
}

void ScrollbarModel::ComputeLayout() {
    thumbRoom_ = false;
    fillerShown_ = false;
    filler_ = dec_ = inc_ = Rect{};
    const bool vert = Vertical();
    const int32_t along = vert ? h_ : w_;
    const int32_t across = vert ? w_ : h_;
    const int32_t button = showButtons_ ? 18 : 0;
    auto span = [&](int32_t a, int32_t b) { return vert ? Rect{0, a, across, b} : Rect{a, 0, b, across}; };
    // Three cases by the length along the bar, with 18-px buttons (0 when hidden). With buttons,
    // 44 px or more leaves room for the 8-px minimum thumb. 40 px gives buttons at 0–18 and 22–40
    // with a filler at 18–22. 30 px is halved into 0–15 and 15–30, and 31 px gives 0–15 and 16–31
    // with a one-pixel filler at 15.
    if (along >= 2 * button + 8) {
        thumbRoom_ = true;
        dec_ = span(0, button);
        inc_ = span(along - button, along);
    } else if (along > 2 * button) {
        dec_ = span(0, button);
        inc_ = span(along - button, along);
        filler_ = span(button, along - button);
        fillerShown_ = true;
    } else {
        dec_ = span(0, along / 2);
        inc_ = span(along / 2 + along % 2, along);
        if (along % 2) {
            filler_ = span(along / 2, along / 2 + 1);
            fillerShown_ = true;
        }
    }
    // Drag tolerance: the pointer may wander 250 px across and 25 px along beyond the bar before a
    // thumb drag snaps back to the value at press.
    tolerance_ = vert ? Rect{-250, -25, w_ + 250, h_ + 25} : Rect{-25, -250, w_ + 25, h_ + 250};
    // Without thumb room the page areas and thumb are emptied so HitTest never reports them;
    // ComputePageRects leaves them that way.
    if (!thumbRoom_) pageBefore_ = pageAfter_ = thumb_ = Rect{};
}

void ScrollbarModel::Relayout(int32_t w, int32_t h) {
    w_ = w;
    h_ = h;
    ComputeLayout();
    RecomputeThumb();
}

int32_t ScrollbarModel::ComputeThumbLength() const {
    const int64_t track = IncStart() - DecEnd();
    // One thumb length per page: parts counts the pages in the range. Example: a 200-px track with
    // range 100 and large 10 gives 11 parts and an 18-px thumb; a long range falls to the 8-px
    // floor.
    const int64_t parts = static_cast<int64_t>(range_) / large_ + 1;
    int64_t len = parts == 0 ? 0 : track / parts;
    if (len < 8) len = 8;
    return static_cast<int32_t>(len);
}

int32_t ScrollbarModel::ThumbPositionFromValue() const {
    // The free track (track minus thumb) is spread linearly over the range. Example: track 200,
    // thumb 18, range 100, value 50 gives 182/100*50 = 91, so the thumb starts 91 px after the
    // decrease button. An empty range pins it to the track start.
    if (range_ == 0) return DecEnd();
    const double track = static_cast<double>(IncStart() - DecEnd());
    return DecEnd() + RoundEven((track - thumbLen_) / range_ * (static_cast<double>(value_) - min_));
}

// Inverse of ThumbPositionFromValue: an offset of 91 over a free span of 182, with range 100 and
// min 0, gives 50.
int32_t ScrollbarModel::ValueFromThumbPosition() const {
    const double span = static_cast<double>(IncStart() - DecEnd()) - thumbLen_;
    if (span == 0) return 0;
    return RoundEven(min_ + (static_cast<double>(thumbPos_) - DecEnd()) / span * range_);
}

// Page areas run from the decrease button to the thumb and from the thumb's end to the increase
// button, across the bar's full width.
void ScrollbarModel::ComputePageRects() {
    if (!thumbRoom_) return;
    const int32_t end = thumbPos_ + thumbLen_;
    if (Vertical()) {
        pageBefore_ = {0, dec_.b, w_, thumbPos_};
        pageAfter_ = {0, end, w_, inc_.t};
        thumb_ = {0, thumbPos_, w_, end};
    } else {
        pageBefore_ = {dec_.r, 0, thumbPos_, h_};
        pageAfter_ = {end, 0, inc_.l, h_};
        thumb_ = {thumbPos_, 0, end, h_};
    }
}

// Rects are half-open and tested in this order, so the first match wins; with no thumb room only
// the buttons can be hit.
int ScrollbarModel::HitTest(int32_t x, int32_t y) const {
    if (dec_.Contains(x, y)) return kDecrease;
    if (inc_.Contains(x, y)) return kIncrease;
    if (pageBefore_.Contains(x, y)) return kPageBefore;
    if (pageAfter_.Contains(x, y)) return kPageAfter;
    if (thumb_.Contains(x, y)) return kThumb;
    return kNone;
}

bool ScrollbarModel::Pressed(int part) const {
    switch (part) {
        case kDecrease: return decPressed_;
        case kIncrease: return incPressed_;
        case kPageBefore: return pbPressed_;
        case kPageAfter: return paPressed_;
        case kThumb: return thumbPressed_;
        default: return false;
    }
}

// Page areas have no hover state, so only the buttons and thumb can be hot.
bool ScrollbarModel::Hot(int part) const {
    switch (part) {
        case kDecrease: return decHot_;
        case kIncrease: return incHot_;
        case kThumb: return thumbHot_;
        default: return false;
    }
}

// Returns whether the value moved. The upper bound max(old, min_) lets the result only fall, or
// rise to min_; example: value 5, min 0, step 10 gives 0. When nothing moves, showPress still
// repaints so the pressed button's picture appears at a limit.
bool ScrollbarModel::DecreaseValue(int32_t amount, bool showPress) {
    const int32_t old = value_;
    value_ = Clamp64(static_cast<int64_t>(old) - amount, min_, std::max(old, min_));
    if (value_ == old) {
        if (showPress) Invalidate();
        return false;
    }
    thumbPos_ = ThumbPositionFromValue();
    ComputePageRects();
    Invalidate();
    Fire(onChange);
    return true;
}

// Mirror of DecreaseValue toward max_.
bool ScrollbarModel::IncreaseValue(int32_t amount, bool showPress) {
    const int32_t old = value_;
    value_ = Clamp64(static_cast<int64_t>(old) + amount, std::min(old, max_), max_);
    if (value_ == old) {
        if (showPress) Invalidate();
        return false;
    }
    thumbPos_ = ThumbPositionFromValue();
    ComputePageRects();
    Invalidate();
    Fire(onChange);
    return true;
}

// Keys of 0 make the message a no-op. Buttons step by small_ and page areas by large_ at once,
// then the delay timer is restarted; when it fires, OnTimer switches to repeating at frequency_.
void ScrollbarModel::OnLeftButtonDown(uint32_t keys, int32_t x, int32_t y) {
    if (keys == 0) return;
    px_ = x;
    py_ = y;
    pressedPart_ = HitTest(x, y);
    switch (pressedPart_) {
        case kDecrease:
            decPressed_ = true;
            decHot_ = false;
            DecreaseValue(small_, true);
            break;
        case kIncrease:
            incPressed_ = true;
            incHot_ = false;
            IncreaseValue(small_, true);
            break;
        case kPageBefore:
            pbPressed_ = true;
            DecreaseValue(large_, false);
            break;
        case kPageAfter:
            paPressed_ = true;
            IncreaseValue(large_, false);
            break;
        case kThumb:
            // Offset from the pointer to the thumb's start, so the thumb keeps its grip point
            // while dragged; no timer runs for the thumb.
            dragOffset_ = Vertical() ? thumb_.t - y : thumb_.l - x;
            valueAtPress_ = value_;
            thumbPressed_ = true;
            thumbHot_ = false;
            Invalidate();
            return;
        default:
            return;
    }
    Stop(kDelayTimer);
    Start(kDelayTimer, static_cast<uint32_t>(delay_));
}

void ScrollbarModel::OnMouseMove(uint32_t keys, int32_t x, int32_t y) {
    px_ = x;
    py_ = y;
    // Any mouse button held counts as continuing the press begun in OnLeftButtonDown.
    if (keys & kButtonKeys) {
        switch (pressedPart_) {
            case kDecrease:
            case kIncrease: {
                // The pressed picture follows whether the pointer is still over the pressed
                // button; OnTimer steps only while it is.
                bool& flag = pressedPart_ == kDecrease ? decPressed_ : incPressed_;
                const bool inside = (pressedPart_ == kDecrease ? dec_ : inc_).Contains(x, y);
                if (flag != inside) {
                    flag = inside;
                    Invalidate();
                }
                break;
            }
            case kThumb: {
                const int32_t oldValue = value_;
                const int32_t oldPos = thumbPos_;
                if (tolerance_.Contains(x, y)) {
                    // The thumb start is clamped to the track: with the track from 18 to 218 and
                    // an 18-px thumb, pos stays within 18..200.
                    int32_t pos = dragOffset_ + (Vertical() ? y : x);
                    if (pos < DecEnd()) pos = DecEnd();
                    if (pos + thumbLen_ > IncStart()) pos = IncStart() - thumbLen_;
                    thumbPos_ = pos;
                    // A thumb that fills the track gives 0; it still has to lie in the range.
                    value_ = std::clamp(ValueFromThumbPosition(), min_, max_);
                } else {
                    // Outside the tolerance the drag snaps back to the value at press until the
                    // pointer returns.
                    value_ = valueAtPress_;
                    thumbPos_ = ThumbPositionFromValue();
                }
                // Only onScroll fires while dragging; the drag's onChange is left to
                // OnLeftButtonUp.
                if (thumbPos_ != oldPos) {
                    ComputePageRects();
                    Invalidate();
                    if (value_ != oldValue) Fire(onScroll);
                }
                break;
            }
            default:
                break;
        }
        return;
    }
    // With no button held this is hover tracking; the first move inside starts the 25 ms leave
    // poll.
    hoverPart_ = HitTest(x, y);
    if (!pointerInside_) {
        pointerInside_ = true;
        Invalidate();
        // host_ is called directly because Stop would also reset the hoverPart_ just set.
        if (host_) host_->StopTimer(kLeaveTimer);
        Start(kLeaveTimer, 25);
    }
    if (hoverPart_ == kDecrease || hoverPart_ == kIncrease || hoverPart_ == kThumb) {
        if (!Hot(hoverPart_)) {
            decHot_ = hoverPart_ == kDecrease;
            incHot_ = hoverPart_ == kIncrease;
            thumbHot_ = hoverPart_ == kThumb;
            Invalidate();
            if (host_) host_->StopTimer(kHotTimer);
            Start(kHotTimer, 25);
        }
    }
}

void ScrollbarModel::OnLeftButtonUp() {
    Stop(kHotTimer);
    Stop(kDelayTimer);
    Stop(kRepeatTimer);
    // Only a thumb drag fires here; button and page steps already fired onChange one by one.
    const bool fire = pressedPart_ == kThumb && value_ != valueAtPress_;
    pressedPart_ = kNone;
    decPressed_ = incPressed_ = pbPressed_ = paPressed_ = thumbPressed_ = false;
    // Snaps the thumb from its dragged offset to the exact place of the value.
    thumbPos_ = ThumbPositionFromValue();
    ComputePageRects();
    Invalidate();
    if (fire) Fire(onChange);
}

void ScrollbarModel::OnTimer(int id) {
    switch (id) {
        case kDelayTimer:
            Stop(kDelayTimer);
            Start(kRepeatTimer, static_cast<uint32_t>(frequency_));
            break;
        case kRepeatTimer:
            switch (pressedPart_) {
                case kDecrease:
                    // Steps only while the pointer is over the button, and ends the repeat once
                    // the value hits its limit.
                    if (dec_.Contains(px_, py_) && !DecreaseValue(small_, false)) Stop(kRepeatTimer);
                    break;
                case kIncrease:
                    if (inc_.Contains(px_, py_) && !IncreaseValue(small_, false)) Stop(kRepeatTimer);
                    break;
                case kPageBefore:
                    // The page repeat continues only while the thumb hasn't reached the last
                    // pointer spot. Once the thumb passes it, the pressed picture is cleared but
                    // the timer keeps ticking until release.
                    if (thumbPos_ > (Vertical() ? py_ : px_)) {
                        pbPressed_ = true;
                        DecreaseValue(large_, false);
                    } else {
                        pbPressed_ = false;
                        Invalidate();
                    }
                    break;
                case kPageAfter:
                    if (thumbPos_ + thumbLen_ < (Vertical() ? py_ : px_)) {
                        paPressed_ = true;
                        IncreaseValue(large_, false);
                    } else {
                        paPressed_ = false;
                        Invalidate();
                    }
                    break;
                default:
                    break;
            }
            break;
        case kHotTimer: {
            int32_t x = 0, y = 0;
            // Polls the cursor; the hot part is cleared once the cursor leaves its rect, which
            // also ends polling.
            if (host_) host_->CursorClient(x, y);
            const Rect* part = decHot_ ? &dec_ : incHot_ ? &inc_ : thumbHot_ ? &thumb_ : nullptr;
            if (!part) {
                Stop(kHotTimer);
                break;
            }
            if (!part->Contains(x, y)) {
                decHot_ = incHot_ = thumbHot_ = false;
                Stop(kHotTimer);
                Invalidate();
            }
            break;
        }
        case kLeaveTimer: {
            const bool over = host_ ? host_->CursorOverSelf() : false;
            // The bar counts as left only when no press is in progress, so a drag out of the
            // window keeps the hovered look.
            if (!over && pointerInside_ && pressedPart_ == kNone) {
                pointerInside_ = false;
                Stop(kLeaveTimer);
                Invalidate();
            }
            break;
        }
        default:
            break;
    }
}

ScrollPaint ScrollbarModel::PaintPlan() const {
    ScrollPaint p;
    p.enabled = enabled_;
    p.vertical = Vertical();
    p.thumbRoom = thumbRoom_;
    p.filler = fillerShown_;
    p.dec = dec_;
    p.inc = inc_;
    p.pageBefore = pageBefore_;
    p.pageAfter = pageAfter_;
    p.thumb = thumb_;
    p.fillerRect = filler_;
    if (enabled_) {
        // Button states: 0 normal, 1 pointer over the bar, 2 hot, 3 pressed, 4 disabled; hot is
        // checked first, though a press clears it. Thumb states: 0 normal, 1 hot, 2 pressed, 3
        // disabled.
        p.decState = decHot_ ? 2 : decPressed_ ? 3 : pointerInside_ ? 1 : 0;
        p.incState = incHot_ ? 2 : incPressed_ ? 3 : pointerInside_ ? 1 : 0;
        p.pageBeforeState = pbPressed_ ? 1 : 0;
        p.pageAfterState = paPressed_ ? 1 : 0;
        p.thumbState = thumbHot_ ? 1 : thumbPressed_ ? 2 : 0;
    } else {
        p.decState = p.incState = 4;
        p.pageBeforeState = p.pageAfterState = 0;
        p.thumbState = 3;
    }
    return p;
}

}  // namespace tavrin::listview
