#pragma once
// Nodes of the tree control. Nodes are numbered from 1 in the order they are
// added and keep their number until removed; numbers are not reused.
//
// Data fields, as text (GetNodeData / SetNodeData):
//   0 text, 1 parent, 2 expanded ("True"/"False"), 3 level, 4 first child,
//   5 last child, 6 previous sibling, 7 next sibling, 8 icon, 9 child count,
//   10 selected ("True"/"False"), 11 open mark, 12 key,
//   13 "True" while the children are still to be loaded, 14 the kind tag
//   (seventh argument of AddNode), 15 the eighth argument.
// Node links read -1 when there is no such node. Fields 0, 8, 11, 12, 13, 14
// and 15 can be written.
#include <functional>
#include <string>
#include <vector>

namespace tavrin::controls {

struct TreeNode {
    std::wstring text, key, icon;
    long parent = 0;  // 0: a root
    long firstChild = -1, lastChild = -1, prev = -1, next = -1;
    bool expanded = false;
    bool alive = false;
    std::wstring openMark = L"0", pending = L"False", kindTag, extra;
};

class TreeModel {
public:
    long AddNode(std::wstring text, std::wstring key, long parent, std::wstring icon, bool childrenPending,
                 std::wstring kindTag = {}, std::wstring extra = {});
    bool Exists(long node) const;
    const TreeNode* Node(long node) const;
    long FirstRoot() const { return firstRoot_; }
    int Level(long node) const;
    int ChildCount(long node) const;
    std::wstring Path(long node) const;  // non-empty keys from the root, joined by "\"
    std::wstring GetData(long node, int field) const;
    bool SetData(long node, const std::wstring& value, int field);
    bool SetExpanded(long node, bool expanded);
    bool Remove(long node);  // the node and everything below it
    void Clear();
    long Selected() const { return selected_; }
    bool Select(long node);
    // The nodes on show, top to bottom (children of expanded nodes only).
    std::vector<long> VisibleNodes() const;
    bool HasChildMark(long node) const;  // children, or children still to load
    long NodeCount() const;

private:
    std::vector<TreeNode> nodes_{TreeNode{}};  // slot 0 unused
    long firstRoot_ = -1, lastRoot_ = -1;
    long selected_ = -1;
    void Unlink(long node);
};

}  // namespace tavrin::controls
