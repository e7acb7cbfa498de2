#pragma once
// TavrinStatusBar: panels with icons and texts, drawn from a skin strip.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"

namespace tavrin::controls {

// One cut record of the skin strip: the first two fields are the x range of
// a piece of the strip (record 0 the bar background, record 1 the divider).
struct StatusSkinRect {
    int16_t from = 0, to = 0, reserved1 = 0, reserved2 = 0;
};

struct StatusPanel {
    std::wstring Text;
    int16_t Width = 0;
    std::wstring IconKey;
    long Weight = 0;  // share of the room left over
};

class TavrinStatusBar : public Control {
public:
    TavrinStatusBar();
    void SkinPicture(const Picture& strip);
    void SetSkinRects(const std::array<StatusSkinRect, 15>& rects);
    void AddIcon(const Picture& icon, const std::wstring& key);
    void SetPanelIcon(int16_t panel, const std::wstring& key, long, long);
    // (width, text, -, -, -, weight); the bar starts with one panel.
    void AddPanel(int16_t width, const std::wstring& text, bool, bool, long, long weight);
    void SetPanelText(int16_t panel, long mode, const std::wstring& text);
    StatusPanel GetPanelText(int16_t panel) const;
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    RECT PanelRect(int panel) const;

    std::function<void(long panel)> PanelClick;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    std::vector<StatusPanel> panels_;
    std::array<StatusSkinRect, 15> rects_{};
    std::map<std::wstring, Picture> icons_;
    Picture strip_;
};

}  // namespace tavrin::controls
