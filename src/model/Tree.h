#pragma once
// A small owning tree. Node addresses are stable (children are held by unique_ptr),
// so views may keep raw pointers. The root is an invisible node.
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/ActuatorData.h"
#include "model/TreeData.h"

// The tree control's own per-node state, stored with each node in tree streams.
struct NodeState
{
    quint32 states = 0;     // 16 bits in the stream, see the ns* bits
    quint8 align = 0;
    quint8 checkState = 0;  // csUnchecked / csChecked
    quint8 checkType = 0;   // ctNone / ctCheckBox
    quint32 height = 0;     // pixels

    bool operator==(const NodeState &) const = default;
};

// Node state bits
constexpr quint32 nsInitialized = 0x0001;
constexpr quint32 nsDisabled = 0x0008;
constexpr quint32 nsExpanded = 0x0020;
constexpr quint32 nsHasChildren = 0x0040;
constexpr quint32 nsVisible = 0x0080;
constexpr quint32 nsSelected = 0x0100;
constexpr quint32 nsAllChildrenHidden = 0x0400;
constexpr quint32 nsClearing = 0x0800;
constexpr quint32 nsMultiline = 0x1000;
constexpr quint32 nsToggling = 0x4000;
constexpr quint32 nsFiltered = 0x8000;
constexpr quint32 nsPersistentMask = 0xDDE9; // what a writer keeps
constexpr quint8 csUnchecked = 0;
constexpr quint8 csChecked = 2;
constexpr quint8 ctNone = 0;
constexpr quint8 ctCheckBox = 2;
constexpr quint32 kDefaultNodeHeight = 24;

template<class D>
class TreeNode
{
public:
    using Ptr = std::unique_ptr<TreeNode>;

    D data{};
    NodeState state{};

    TreeNode() = default;
    explicit TreeNode(D d) : data(std::move(d)) {}
    TreeNode(const TreeNode &) = delete;
    TreeNode &operator=(const TreeNode &) = delete;

    TreeNode *parent() const { return m_parent; }
    bool isRoot() const { return m_parent == nullptr; }
    int childCount() const { return int(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    TreeNode *child(int i) const
    {
        return (i >= 0 && i < childCount()) ? m_children[size_t(i)].get() : nullptr;
    }
    TreeNode *firstChild() const { return child(0); }
    TreeNode *lastChild() const { return child(childCount() - 1); }
    const std::vector<Ptr> &children() const { return m_children; }

    // -1 for the root.
    int indexInParent() const
    {
        if (!m_parent)
            return -1;
        const auto &sib = m_parent->m_children;
        for (size_t i = 0; i < sib.size(); ++i)
            if (sib[i].get() == this)
                return int(i);
        return -1;
    }
    // -1 for the root, 0 for its children, ...
    int level() const
    {
        int l = -1;
        for (const TreeNode *n = m_parent; n; n = n->m_parent)
            ++l;
        return l;
    }
    TreeNode *nextSibling() const { return m_parent ? m_parent->child(indexInParent() + 1) : nullptr; }
    TreeNode *previousSibling() const { return m_parent ? m_parent->child(indexInParent() - 1) : nullptr; }

    TreeNode *appendChild(Ptr node) { return insertChild(childCount(), std::move(node)); }
    TreeNode *appendChild(D d) { return appendChild(std::make_unique<TreeNode>(std::move(d))); }
    // i is clamped to 0..childCount().
    TreeNode *insertChild(int i, Ptr node)
    {
        i = std::clamp(i, 0, childCount());
        node->m_parent = this;
        TreeNode *raw = node.get();
        m_children.insert(m_children.begin() + i, std::move(node));
        return raw;
    }
    TreeNode *insertChild(int i, D d) { return insertChild(i, std::make_unique<TreeNode>(std::move(d))); }
    Ptr takeChild(int i)
    {
        if (i < 0 || i >= childCount())
            return nullptr;
        Ptr p = std::move(m_children[size_t(i)]);
        m_children.erase(m_children.begin() + i);
        p->m_parent = nullptr;
        return p;
    }
    // Detaches this node from its parent.
    Ptr takeFromParent() { return m_parent ? m_parent->takeChild(indexInParent()) : nullptr; }
    void removeChild(int i) { takeChild(i); }
    // Room for n children (an allocation hint only).
    void reserveChildren(qsizetype n) { m_children.reserve(size_t(std::max<qsizetype>(n, 0))); }
    void clearChildren() { m_children.clear(); }
    // Exchanges the children of two nodes (for example a tree read into a scratch root
    // replacing the current one in one step).
    void swapChildren(TreeNode &other)
    {
        m_children.swap(other.m_children);
        for (auto &c : m_children)
            c->m_parent = this;
        for (auto &c : other.m_children)
            c->m_parent = &other;
    }

    // Deep copy of data, state and all descendants (without a parent).
    Ptr clone() const
    {
        auto c = std::make_unique<TreeNode>(data);
        c->state = state;
        for (const auto &ch : m_children)
            c->appendChild(ch->clone());
        return c;
    }

    // Pre-order walk over the descendants (not this node). f(TreeNode&) returning
    // bool: false stops the walk. Returns false when stopped.
    template<class F>
    bool forEachDescendant(F &&f)
    {
        for (auto &ch : m_children) {
            if (!f(*ch))
                return false;
            if (!ch->forEachDescendant(f))
                return false;
        }
        return true;
    }
    template<class F>
    bool forEachDescendant(F &&f) const
    {
        for (const auto &ch : m_children) {
            if (!f(static_cast<const TreeNode &>(*ch)))
                return false;
            if (!static_cast<const TreeNode &>(*ch).forEachDescendant(f))
                return false;
        }
        return true;
    }
    // Number of descendants.
    int totalCount() const
    {
        int n = 0;
        for (const auto &ch : m_children)
            n += 1 + ch->totalCount();
        return n;
    }
    bool isAncestorOf(const TreeNode *n) const
    {
        for (const TreeNode *p = n ? n->m_parent : nullptr; p; p = p->m_parent)
            if (p == this)
                return true;
        return false;
    }

private:
    TreeNode *m_parent = nullptr;
    std::vector<Ptr> m_children;
};

using SceneNode = TreeNode<TTreeData>;
using ActuatorNode = TreeNode<TTreeDataAktor>;
