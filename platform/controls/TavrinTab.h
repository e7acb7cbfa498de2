#pragma once
// TavrinTab: the page tab strip with a close box on each tab. The calls the
// program makes raise none of its events; only the user's clicks do.
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"
#include "platform/controls/core/PageTabModel.h"

namespace tavrin::controls {

class TavrinTab : public Control {
public:
    std::wstring skinpath = L"Skin\\WorkSpace\\";
    int ctlbartop = 7;

    void AddTab(const std::wstring& caption, const std::wstring& key);
    std::wstring GetTabInfo(const std::wstring& field, int16_t index = -1) const;
    void ActivateTab(int16_t index);
    int16_t GetTabIndex(const std::wstring& key) const;
    void ReLayout();
    const TabModel& Model() const { return model_; }

    std::function<void(std::wstring& key)> TabClose;
    std::function<void(long index)> TabClick;
    std::function<void(std::wstring& key, long index)> TabActivate;

    RECT TabRect(int index) const;
    RECT CloseRect(int index) const;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    TabModel model_;
    int hot_ = -1;
    bool hotClose_ = false;
    int TabWidth(int index) const;
};

}  // namespace tavrin::controls
