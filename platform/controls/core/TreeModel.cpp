/*
 * Keeps a tree of nodes in one vector indexed by node number. Slot 0 is never used. Each node
 * links to its parent, its first and last child and both siblings, and the roots form their own
 * sibling chain between firstRoot_ and lastRoot_. AddNode appends at the end of a chain. Remove
 * unlinks a node and marks its whole subtree dead without freeing slots, so numbers stay valid and
 * are only reused after Clear. Exists guards the public calls, and VisibleNodes walks the chains
 * depth first through expanded nodes.
 */
#include "platform/controls/core/TreeModel.h"

#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

// Node 0, numbers past the vector and removed nodes all count as missing; a -1 link fails the
// first test.
bool TreeModel::Exists(long n) const { return n > 0 && n < static_cast<long>(nodes_.size()) && nodes_[n].alive; }
const TreeNode* TreeModel::Node(long n) const { return Exists(n) ? &nodes_[n] : nullptr; }

long TreeModel::AddNode(std::wstring text, std::wstring key, long parent, std::wstring icon, bool childrenPending,
                        std::wstring kindTag, std::wstring extra) {
    // A missing parent, including 0 or -1, makes the node a root.
    if (!Exists(parent)) parent = 0;
    TreeNode n;
    n.text = std::move(text);
    n.key = std::move(key);
    n.icon = std::move(icon);
    n.parent = parent;
    n.alive = true;
    // Stored as text so SetData field 13 can write any value; HasChildMark only honours exactly
    // "True".
    n.pending = childrenPending ? L"True" : L"False";
    n.kindTag = std::move(kindTag);
    n.extra = std::move(extra);
    long id = static_cast<long>(nodes_.size());
    nodes_.push_back(std::move(n));  // may move every node: links are taken after it
    long& first = parent ? nodes_[parent].firstChild : firstRoot_;
    long& last = parent ? nodes_[parent].lastChild : lastRoot_;
    // With an empty chain, last is -1, so the node becomes both first and last; a second child
    // gets the first child as prev.
    nodes_[id].prev = last;
    if (last > 0) nodes_[last].next = id;
    else first = id;
    last = id;
    return id;
}

int TreeModel::Level(long n) const {
    int level = 0;
    // Counts parent steps up to a root (parent 0): a root is level 0, its child level 1.
    while (Exists(n) && nodes_[n].parent) {
        n = nodes_[n].parent;
        ++level;
    }
    return level;
}

int TreeModel::ChildCount(long n) const {
    if (!Exists(n)) return 0;
    int c = 0;
    // Walks the sibling chain, so the cost grows with the number of children.
    for (long k = nodes_[n].firstChild; k > 0; k = nodes_[k].next) ++c;
    return c;
}

long TreeModel::NodeCount() const {
    long c = 0;
    // Removed slots stay in the vector, so only live ones are counted.
    for (const auto& n : nodes_) c += n.alive;
    return c;
}

std::wstring TreeModel::Path(long n) const {
    std::vector<std::wstring> keys;
    // Each non-empty key goes to the front, root-most first; keyless ancestors drop out, giving
    // C:\Windows\System32 under a keyless Home.
    for (long k = n; Exists(k); k = nodes_[k].parent)
        if (!nodes_[k].key.empty()) keys.insert(keys.begin(), nodes_[k].key);
    return Join(keys, L'\\');
}

std::wstring TreeModel::GetData(long n, int field) const {
    if (!Exists(n)) return {};
    const TreeNode& t = nodes_[n];
    // Any non-positive link, including a root's parent 0, reads -1.
    auto link = [](long v) { return std::to_wstring(v > 0 ? v : -1); };
    switch (field) {
        case 0: return t.text;
        case 1: return link(t.parent);
        case 2: return t.expanded ? L"True" : L"False";
        case 3: return std::to_wstring(Level(n));
        case 4: return link(t.firstChild);
        case 5: return link(t.lastChild);
        case 6: return link(t.prev);
        case 7: return link(t.next);
        case 8: return t.icon;
        case 9: return std::to_wstring(ChildCount(n));
        case 10: return selected_ == n ? L"True" : L"False";
        case 11: return t.openMark;
        case 12: return t.key;
        case 13: return t.pending;
        case 14: return t.kindTag;
        case 15: return t.extra;
        default: return {};
    }
}

bool TreeModel::SetData(long n, const std::wstring& value, int field) {
    if (!Exists(n)) return false;
    TreeNode& t = nodes_[n];
    switch (field) {
        // Only stored text fields are writable; links, level, count, expanded and selected return
        // false.
        case 0: t.text = value; return true;
        case 8: t.icon = value; return true;
        case 11: t.openMark = value; return true;
        case 12: t.key = value; return true;
        case 13: t.pending = value; return true;
        case 14: t.kindTag = value; return true;
        case 15: t.extra = value; return true;
        default: return false;
    }
}

bool TreeModel::SetExpanded(long n, bool e) {
    if (!Exists(n)) return false;
    nodes_[n].expanded = e;
    return true;
}

// Patches the neighbours, or the parent's or root first/last when the node is at an end; the
// parent field is left as it was.
void TreeModel::Unlink(long n) {
    TreeNode& t = nodes_[n];
    long& first = t.parent ? nodes_[t.parent].firstChild : firstRoot_;
    long& last = t.parent ? nodes_[t.parent].lastChild : lastRoot_;
    if (t.prev > 0) nodes_[t.prev].next = t.next;
    else first = t.next;
    if (t.next > 0) nodes_[t.next].prev = t.prev;
    else last = t.prev;
    t.prev = t.next = -1;
}

bool TreeModel::Remove(long n) {
    if (!Exists(n)) return false;
    Unlink(n);
    std::vector<long> stack{n};
    while (!stack.empty()) {
        long k = stack.back();
        stack.pop_back();
        // Descendants keep their links but become unreachable once the top node is unlinked; a
        // selection anywhere in the subtree is cleared.
        for (long c = nodes_[k].firstChild; c > 0; c = nodes_[c].next) stack.push_back(c);
        nodes_[k].alive = false;
        if (selected_ == k) selected_ = -1;
    }
    return true;
}

void TreeModel::Clear() {
    // Only slot 0 is kept, so numbering restarts at 1.
    nodes_.assign(1, TreeNode{});
    firstRoot_ = lastRoot_ = selected_ = -1;
}

bool TreeModel::Select(long n) {
    if (!Exists(n)) return false;
    selected_ = n;
    return true;
}

std::vector<long> TreeModel::VisibleNodes() const {
    std::vector<long> out;
    std::vector<long> stack;
    // The chain is pushed in reverse so its first sibling pops first, giving top-to-bottom order.
    auto pushSiblings = [&](long first) {
        std::vector<long> sib;
        for (long k = first; k > 0; k = nodes_[k].next) sib.push_back(k);
        for (auto it = sib.rbegin(); it != sib.rend(); ++it) stack.push_back(*it);
    };
    pushSiblings(firstRoot_);
    while (!stack.empty()) {
        long k = stack.back();
        stack.pop_back();
        out.push_back(k);
        // Children of collapsed nodes are never pushed.
        if (nodes_[k].expanded) pushSiblings(nodes_[k].firstChild);
    }
    return out;
}

bool TreeModel::HasChildMark(long n) const {
    return Exists(n) && (nodes_[n].firstChild > 0 || nodes_[n].pending == L"True");
}

}  // namespace tavrin::controls
