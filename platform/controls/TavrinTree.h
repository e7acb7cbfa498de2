#pragma once
// TavrinTree: a folder-style tree with a title bar and a status line.
#include <functional>
#include <string>

#include "platform/controls/Form.h"
#include "platform/controls/SkinTheme.h"
#include "platform/controls/core/TreeModel.h"

namespace tavrin::controls {

class TavrinTree : public Control {
public:
    std::wstring skinpath = L"Skin\\Tree\\";

    void TitleCaption(const std::wstring& t) { title_ = t; }
    void RefreshTitle();
    // (text, key, parent, -, icon key, children to load, kind tag, extra)
    long AddNode(const std::wstring& text, const std::wstring& key, long parent, bool, const std::wstring& icon,
                 long childrenFlag = 0, const std::wstring& kindTag = {}, const std::wstring& extra = {});
    long AddNode(const std::wstring& text, const std::wstring& key, long parent, bool b, long iconNumber,
                 long childrenFlag = 0, const std::wstring& kindTag = {}, const std::wstring& extra = {}) {
        return AddNode(text, key, parent, b, std::to_wstring(iconNumber), childrenFlag, kindTag, extra);
    }
    std::wstring GetNodePath(long node, bool = false) const { return model_.Path(node); }
    long GetSelectedNode() const { return model_.Selected(); }
    void SelectNode(long node);
    std::wstring GetNodeData(long node, int field) const { return model_.GetData(node, field); }
    void SetNodeData(long node, const std::wstring& value, int field) { model_.SetData(node, value, field); }
    // Opens (or closes) a node; NodeExpand is raised before this returns.
    void ExpandNode(long node, bool expand = true);
    void ExpandSelected(bool expand);
    void RemoveNode(long node);
    void RefreshTree();
    const TreeModel& Model() const { return model_; }
    RECT NodeRect(long node) const;
    // The rows lie between the title at the top and the status bar at the foot.
    int TitleH() const { return 24; }
    int StatusH() const { return 22; }
    int RowH() const { return 20; }

    std::function<void(int button, int shift, float x, float y)> TreeMouseDown;
    std::function<void(long node, long, long, long)> NodeSelect;
    std::function<void(long flag, long node)> NodeExpand;
    std::function<void(const std::wstring& text)> StatusBarClick;

protected:
    bool TabStop() const override { return true; }
    DWORD Style() const override { return Control::Style() | WS_VSCROLL; }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override;

private:
    TreeModel model_;
    std::wstring title_;
    int scroll_ = 0;
    int VisibleRows() const;
    void UpdateScroll();
    void Choose(long node);
};

}  // namespace tavrin::controls
