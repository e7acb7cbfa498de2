// The skinned scrollbar's clamping, layout, thumb arithmetic and state machine, with
// the window timers run by a fake clock.
#include <gtest/gtest.h>

#include <map>

#include "listview/core/ScrollbarModel.h"

using namespace tavrin::listview;

namespace {

// Key-state bit for the left button. The model acts on a press or drag only when this bit is set
// in the key state it receives; NoKeyStateNoPress shows a state of 0 being ignored.
constexpr uint32_t kLeft = 0x0001;

// Window timers on a clock we move by hand: a timer fires every interval after it started.
struct FakeHost : ScrollHost {
    // Model that Advance delivers OnTimer calls to. It must be set before any timer fires.
    ScrollbarModel* bar = nullptr;
    uint64_t now = 0;
    std::map<int, std::pair<uint32_t, uint64_t>> timers;  // id -> (interval, next due)
    int invalidates = 0;
    // Cursor position handed back by CursorClient. The starting -100, -100 lies outside every bar
    // these tests build.
    int32_t cx = -100, cy = -100;
    // Answer given by CursorOverSelf, which the hover and leave timers consult.
    bool over = false;

    // Restarting an id replaces its old schedule, so the first firing comes one full interval
    // after the restart.
    void StartTimer(int id, uint32_t ms) override { timers[id] = {ms, now + ms}; }
    void StopTimer(int id) override { timers.erase(id); }
    void Invalidate() override { ++invalidates; }
    void CursorClient(int32_t& x, int32_t& y) override { x = cx; y = cy; }
    bool CursorOverSelf() override { return over; }
    bool Running(int id) const { return timers.count(id) != 0; }
    // Fires every timer due within the next ms milliseconds, earliest first. Two timers due at the
    // same moment fire in ascending id order, because the map is ordered and only a strictly
    // earlier due time replaces the pick. For example, a 50 ms timer started at time 0 and then
    // Advance(120) fires it at 50 and 100 and leaves the clock at 120.
    void Advance(uint64_t ms) {
        const uint64_t end = now + ms;
        while (true) {
            int id = 0;
            uint64_t due = UINT64_MAX;
            for (auto& [i, t] : timers)
                if (t.second < due) { due = t.second; id = i; }
            // With no timers left the due time stays at UINT64_MAX, so this also ends the loop.
            if (due > end) break;
            now = due;
            // The next due time is set before OnTimer runs. A StopTimer or StartTimer made inside
            // OnTimer for the same id therefore overrides this rescheduling.
            timers[id].second += timers[id].first;
            bar->OnTimer(id);
        }
        now = end;
    }
};

// Fixture that wires a FakeHost to a model and counts its onChange and onScroll callbacks.
struct Bar {
    FakeHost host;
    ScrollbarModel m;
    int changes = 0, scrolls = 0;
    Bar(int32_t w, int32_t h, int32_t orientation = 0) {
        // The host learns its model first, so any timer started by a later call is delivered.
        host.bar = &m;
        m.SetHost(&host);
        m.onChange = [this] { ++changes; };
        m.onScroll = [this] { ++scrolls; };
        m.SetOrientation(orientation);
        // Layout runs last so it uses the orientation just set. Orientation 0 lays the parts out
        // along y, and 1 lays them out along x.
        m.Relayout(w, h);
    }
};

}  // namespace

// Setters clamp instead of refusing. Repeat frequency is raised to at least 25, delay to at least
// 0, both change steps to at least 1, and orientation is forced into 0..1.
TEST(Scrollbar, PropertyClamping) {
    Bar b(17, 200);
    b.m.SetChangeFrequency(10);
    EXPECT_EQ(b.m.ChangeFrequency(), 25);
    b.m.SetChangeDelay(-5);
    EXPECT_EQ(b.m.ChangeDelay(), 0);
    b.m.SetLargeChange(0);
    EXPECT_EQ(b.m.LargeChange(), 1);
    b.m.SetSmallChange(-3);
    EXPECT_EQ(b.m.SmallChange(), 1);
    b.m.SetOrientation(5);
    EXPECT_EQ(b.m.Orientation(), 1);
    b.m.SetOrientation(-2);
    EXPECT_EQ(b.m.Orientation(), 0);
}

// Range changes pull the value back inside Min..Max without raising onChange. Only SetValue raises
// it, and only when the clamped value differs from the current one.
TEST(Scrollbar, RangeMovesTheValueWithoutChange) {
    Bar b(17, 200);
    b.m.SetMin(10);
    b.m.SetMax(5);  // below Min: becomes Min
    EXPECT_EQ(b.m.Max(), 10);
    EXPECT_EQ(b.m.Value(), 10);
    EXPECT_EQ(b.changes, 0);
    b.m.SetMax(50);
    b.m.SetValue(40);
    EXPECT_EQ(b.changes, 1);
    b.m.SetMax(30);
    EXPECT_EQ(b.m.Value(), 30);
    EXPECT_EQ(b.changes, 1);
    b.m.SetMin(60);  // above Max: becomes Max
    EXPECT_EQ(b.m.Min(), 30);
    b.m.SetValue(30);
    EXPECT_EQ(b.changes, 1);  // same value: no event
    b.m.SetMin(0);
    // 1000 clamps to Max 30, which equals the current value, so no event fires. -1000 then clamps
    // to 0 and is the second event.
    b.m.SetValue(1000);
    EXPECT_EQ(b.m.Value(), 30);
    b.m.SetValue(-1000);
    EXPECT_EQ(b.m.Value(), 0);
    EXPECT_EQ(b.changes, 2);
}

// along is the bar's length in the direction of travel; buttons are 18 long when there is space.
// Below 36 the two buttons split the length: 30 gives 15 and 15, and 31 leaves one pixel of filler
// between them. A 4 pixel gap between full buttons shows as filler with no thumb, while an 8 pixel
// gap holds a thumb. Without buttons both button rects are empty, one at each end, and the whole
// length is track.
TEST(Scrollbar, LayoutTable) {
    struct Case { int32_t along; bool buttons; Rect dec, inc; bool room, filler; Rect fill; };
    const Case cases[] = {
        {40, true, {0, 0, 17, 18}, {0, 22, 17, 40}, false, true, {0, 18, 17, 22}},
        {30, true, {0, 0, 17, 15}, {0, 15, 17, 30}, false, false, {}},
        {31, true, {0, 0, 17, 15}, {0, 16, 17, 31}, false, true, {0, 15, 17, 16}},
        {44, true, {0, 0, 17, 18}, {0, 26, 17, 44}, true, false, {}},
        {100, false, {0, 0, 17, 0}, {0, 100, 17, 100}, true, false, {}},
    };
    for (const auto& c : cases) {
        Bar b(17, c.along);
        b.m.SetShowButtons(c.buttons);
        SCOPED_TRACE(c.along);
        EXPECT_EQ(b.m.DecRect(), c.dec);
        EXPECT_EQ(b.m.IncRect(), c.inc);
        EXPECT_EQ(b.m.ThumbRoom(), c.room);
        EXPECT_EQ(b.m.FillerShown(), c.filler);
        if (c.filler) { EXPECT_EQ(b.m.FillerRect(), c.fill); }
        if (!c.room) { EXPECT_TRUE(b.m.ThumbRect().Empty()); }
    }
    Bar h(200, 17, 1);
    EXPECT_EQ(h.m.DecRect(), (Rect{0, 0, 18, 17}));
    EXPECT_EQ(h.m.IncRect(), (Rect{182, 0, 200, 17}));
    // The drag tolerance grows the bar by 25 pixels along its length and by 250 across it.
    // ThumbDrag shows what leaving it does.
    EXPECT_EQ(h.m.DragTolerance(), (Rect{-25, -250, 225, 267}));
    Bar v(17, 200);
    EXPECT_EQ(v.m.DragTolerance(), (Rect{-250, -25, 267, 225}));
}

TEST(Scrollbar, ThumbArithmetic) {
    Bar b(17, 236);  // track 200
    EXPECT_EQ(b.m.ThumbLength(), 200 / 11);
    b.m.SetLargeChange(1000);
    EXPECT_EQ(b.m.ThumbLength(), 200);
    b.m.SetLargeChange(1);  // 200 \ 101 = 1, raised to 8
    EXPECT_EQ(b.m.ThumbLength(), 8);
    b.m.SetLargeChange(10);
    struct Case { int32_t value, pos; };
    // position = 18 + (200 - 18) / 100 * value, halves to even
    for (Case c : {Case{0, 18}, Case{50, 18 + 91}, Case{100, 200}, Case{25, 18 + 46}, Case{1, 18 + 2}}) {
        // The thumb travels 200 - 18 = 182 pixels over 100 steps. Value 25 therefore gives 45.5,
        // which halves to even as 46, and value 1 gives 1.82, rounded to 2.
        b.m.SetValue(c.value);
        EXPECT_EQ(b.m.ThumbPos(), c.pos) << c.value;
        EXPECT_EQ(b.m.ThumbRect(), (Rect{0, c.pos, 17, c.pos + 18}));
        EXPECT_EQ(b.m.PageBeforeRect(), (Rect{0, 18, 17, c.pos}));
        // The page areas fill the track on each side of the thumb, up to 218 where the increase
        // button starts.
        EXPECT_EQ(b.m.PageAfterRect(), (Rect{0, c.pos + 18, 17, 218}));
    }
    // A range of 0 puts the thumb at the start of the track.
    b.m.SetMax(0);
    EXPECT_EQ(b.m.ThumbPos(), 18);
}

// A press at y 5 lands on the decrease button. The results match a default 500 ms delay and 50 ms
// repeat: one step on press, no step when the delay timer hands over to the repeat timer, then one
// step per tick. That makes 5 steps in all, from 5 down to 0.
TEST(Scrollbar, HeldArrowRepeatsOnTheClock) {
    Bar b(17, 236);
    b.m.SetValue(5);
    b.changes = 0;
    b.m.OnLeftButtonDown(kLeft, 8, 5);
    EXPECT_EQ(b.m.Value(), 4);  // one step at once
    EXPECT_TRUE(b.host.Running(kDelayTimer));
    b.host.Advance(499);
    EXPECT_EQ(b.m.Value(), 4);
    b.host.Advance(1);  // the delay passed: repeat starts, no step yet
    EXPECT_FALSE(b.host.Running(kDelayTimer));
    EXPECT_TRUE(b.host.Running(kRepeatTimer));
    EXPECT_EQ(b.m.Value(), 4);
    b.host.Advance(50);  // delay + frequency
    EXPECT_EQ(b.m.Value(), 3);
    b.host.Advance(150);
    EXPECT_EQ(b.m.Value(), 0);
    EXPECT_EQ(b.changes, 5);
    // The tick that finds the value already at Min stops the repeat timer instead of stepping.
    b.host.Advance(50);  // at Min the repeat stops
    EXPECT_FALSE(b.host.Running(kRepeatTimer));
    b.m.OnLeftButtonUp();
    // Release stops every timer the press started.
    EXPECT_TRUE(b.host.timers.empty());
}

TEST(Scrollbar, HeldArrowOutsideTheButtonPauses) {
    Bar b(17, 236);
    b.m.SetValue(50);
    // y 230 is inside the increase button, which spans 218..236.
    b.m.OnLeftButtonDown(kLeft, 8, 230);  // increase button
    EXPECT_EQ(b.m.Value(), 51);
    EXPECT_TRUE(b.m.Pressed(kIncrease));
    b.m.OnMouseMove(kLeft, 8, 100);
    EXPECT_FALSE(b.m.Pressed(kIncrease));
    // While the pointer is off the button its pressed look is gone, and the ticks in these 1000 ms
    // leave the value alone.
    b.host.Advance(1000);
    EXPECT_EQ(b.m.Value(), 51);
    b.m.OnMouseMove(kLeft, 8, 228);
    b.host.Advance(100);
    // Back on the button, the two ticks in the following 100 ms raise 51 to 53.
    EXPECT_EQ(b.m.Value(), 53);
}

TEST(Scrollbar, HeldPageRepeatsUntilTheThumbReachesThePointer) {
    Bar b(17, 236);
    b.m.SetChangeDelay(100);
    // The thumb starts at 18..36, so y 150 hits the page-after area, and the first page is applied
    // at once.
    b.m.OnLeftButtonDown(kLeft, 8, 150);  // page after, pointer at y 150
    EXPECT_EQ(b.m.Value(), 10);
    EXPECT_TRUE(b.m.Pressed(kPageAfter));
    // A 100 ms delay plus 20 ticks of 50 ms allows more pages than needed. Each page adds
    // LargeChange 10. At 60 the thumb spans 127..145, still short of 150. At 70 it spans 145..163
    // and covers the pointer, so paging stops there.
    b.host.Advance(100 + 50 * 20);
    // The thumb now covers the pointer: the area shows as not pressed, the value stays.
    EXPECT_LE(b.m.ThumbPos(), 150);
    EXPECT_GE(b.m.ThumbPos() + b.m.ThumbLength(), 150);
    EXPECT_FALSE(b.m.Pressed(kPageAfter));
    const int32_t v = b.m.Value();
    EXPECT_GT(v, 10);
    b.host.Advance(500);
    EXPECT_EQ(b.m.Value(), v);
    EXPECT_TRUE(b.host.Running(kRepeatTimer));  // keeps running until release
    b.m.OnLeftButtonUp();
    EXPECT_FALSE(b.host.Running(kRepeatTimer));
}

TEST(Scrollbar, ThumbDrag) {
    Bar b(17, 236);
    b.m.SetValue(0);
    b.changes = 0;
    // Grabbing the thumb starts no delay timer; the thumb then keeps the same offset to the
    // pointer, so a 40 pixel move puts it at 58.
    b.m.OnLeftButtonDown(kLeft, 8, 20);  // on the thumb (18..36)
    ASSERT_EQ(b.m.PressedPart(), kThumb);
    EXPECT_FALSE(b.host.Running(kDelayTimer));
    b.m.OnMouseMove(kLeft, 8, 60);
    EXPECT_EQ(b.m.ThumbPos(), 58);
    EXPECT_EQ(b.m.Value(), 22);  // (58 - 18) / 182 * 100 = 21.98
    // Each of these moves that changes the value raises onScroll.
    EXPECT_EQ(b.scrolls, 1);
    b.m.OnMouseMove(kLeft, 8, 1000);  // far past the end, beyond the tolerance: back to the start
    EXPECT_EQ(b.m.Value(), 0);
    EXPECT_EQ(b.m.ThumbPos(), 18);
    EXPECT_EQ(b.scrolls, 2);
    b.m.OnMouseMove(kLeft, 8, 240);  // past the end but inside the tolerance: clamped
    EXPECT_EQ(b.m.ThumbPos(), 200);
    EXPECT_EQ(b.m.Value(), 100);
    EXPECT_EQ(b.changes, 0);  // no Change while dragging
    // Release raises the single onChange for the whole drag.
    b.m.OnLeftButtonUp();
    EXPECT_EQ(b.changes, 1);
    // A drag that ends where it began raises no Change.
    b.m.OnLeftButtonDown(kLeft, 8, 205);
    b.m.OnMouseMove(kLeft, 8, 150);
    b.m.OnMouseMove(kLeft, 8, 205);
    b.m.OnLeftButtonUp();
    EXPECT_EQ(b.changes, 1);
}

TEST(Scrollbar, ThumbFillingTheTrackDragsToZeroInsideTheRange) {
    {
        Bar b(17, 236);
        b.m.SetMin(-10);
        b.m.SetMax(5);
        b.m.SetLargeChange(50);  // the thumb fills the track
        b.m.SetValue(3);
        b.changes = 0;
        b.m.OnLeftButtonDown(kLeft, 8, 100);
        ASSERT_EQ(b.m.PressedPart(), kThumb);
        b.m.OnMouseMove(kLeft, 8, 110);
        b.m.OnMouseMove(kLeft, 8, 90);
        EXPECT_EQ(b.m.Value(), 0);
        b.m.OnLeftButtonUp();
        EXPECT_EQ(b.changes, 1);
    }
    {
        Bar b(17, 236);
        b.m.SetMax(60);
        b.m.SetMin(40);
        b.m.SetLargeChange(50);
        b.m.OnLeftButtonDown(kLeft, 8, 100);
        b.m.OnMouseMove(kLeft, 8, 90);
        b.m.OnMouseMove(kLeft, 8, 95);
        // Range 40..60 excludes 0, so the same drag lands on Min 40 instead.
        EXPECT_EQ(b.m.Value(), 40);  // never outside Min..Max
    }
}

TEST(Scrollbar, HoverTimersAndPaintStates) {
    Bar b(17, 236);
    // Moving with key state 0 only tracks hover. In PaintPlan an arrow reads 0 with the pointer
    // outside, 1 inside, 2 hot, 3 pressed and 4 disabled. The thumb reads 1 hot, 2 dragged and 3
    // disabled, and a page area reads 1 while pressed.
    b.m.OnMouseMove(0, 8, 5);
    EXPECT_TRUE(b.m.PointerInside());
    EXPECT_TRUE(b.m.Hot(kDecrease));
    EXPECT_EQ(b.m.PaintPlan().decState, 2);
    EXPECT_EQ(b.m.PaintPlan().incState, 1);
    b.host.over = true;
    b.host.cx = 8;
    b.host.cy = 100;  // the cursor left the button
    // The hot timer, due within 25 ms, sees the cursor over the bar but off the button. It drops
    // the hot state and hands over to the leave timer.
    b.host.Advance(25);
    EXPECT_FALSE(b.m.Hot(kDecrease));
    EXPECT_FALSE(b.host.Running(kHotTimer));
    EXPECT_TRUE(b.host.Running(kLeaveTimer));
    b.host.over = false;
    // The leave timer then finds the cursor off the bar and clears PointerInside.
    b.host.Advance(25);
    EXPECT_FALSE(b.m.PointerInside());
    EXPECT_EQ(b.m.PaintPlan().decState, 0);
    // Pressed arrow and dragged thumb.
    b.m.OnLeftButtonDown(kLeft, 8, 230);
    EXPECT_EQ(b.m.PaintPlan().incState, 3);
    b.m.OnLeftButtonUp();
    b.m.OnMouseMove(0, 8, 25);
    EXPECT_EQ(b.m.PaintPlan().thumbState, 1);
    b.m.OnLeftButtonDown(kLeft, 8, 25);
    EXPECT_EQ(b.m.PaintPlan().thumbState, 2);
    b.m.OnLeftButtonUp();
    b.m.OnLeftButtonDown(kLeft, 8, 150);
    EXPECT_EQ(b.m.PaintPlan().pageAfterState, 1);
    b.m.OnLeftButtonUp();
    // Disabling overrides hover and press states, and the page area falls back to 0.
    b.m.SetEnabled(false);
    auto p = b.m.PaintPlan();
    EXPECT_EQ(p.decState, 4);
    EXPECT_EQ(p.incState, 4);
    EXPECT_EQ(p.thumbState, 3);
    EXPECT_EQ(p.pageAfterState, 0);
}

TEST(Scrollbar, NoKeyStateNoPress) {
    Bar b(17, 236);
    b.m.SetValue(5);
    b.m.OnLeftButtonDown(0, 8, 5);
    EXPECT_EQ(b.m.Value(), 5);
    EXPECT_EQ(b.m.PressedPart(), kNone);
}
