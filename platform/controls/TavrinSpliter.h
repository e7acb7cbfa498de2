#pragma once
// TavrinSpliter: a splitter bar the user drags between two limits, or clicks.
#include <cstdint>
#include <functional>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

class TavrinSpliter : public Control {
public:
    int direct = 1;   // 1: a vertical bar that moves left and right; 0: a horizontal bar
    int16_t minx = 180;

    void Start();
    void Redraw();
    int16_t HomePos() const { return home_; }
    void HomePos(int16_t v) { home_ = v; }
    int16_t EndPos() const { return end_; }
    void EndPos(int16_t v) { end_ = v; }
    int16_t MinPos() const { return min_; }  // pixels in the parent
    void MinPos(int16_t v) { min_ = v; }
    int16_t MaxPos() const { return max_; }
    void MaxPos(int16_t v) { max_ = v; }

    std::function<void(long button, long shift, long position)> MoveEnd;
    std::function<void(long button)> BarClick;

protected:
    void OnCreate() override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    int16_t home_ = 0, end_ = 0, min_ = 180, max_ = 32767;
    bool down_ = false, dragging_ = false;
    POINT start_{};
    int startPos_ = 0;
};

}  // namespace tavrin::controls
