#pragma once
// Structural edits of the scene tree: delete, paste, drag and drop, sort, the context
// menu's commands and their enabled/checked states. The tree is changed through
// SceneTreeOps so that an item model can announce each change; the plain implementation
// edits the tree directly (tests, CLI).
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include "model/SceneOps.h"
#include "model/Tree.h"

class Configuration;

class SceneTreeOps
{
public:
    virtual ~SceneTreeOps() = default;
    // Inserts `node` as child `row` of `parent` (row == childCount appends).
    virtual SceneNode *insert(SceneNode *parent, int row, std::unique_ptr<SceneNode> node);
    virtual std::unique_ptr<SceneNode> take(SceneNode *node);
    // A node's record changed (repaint).
    virtual void changed(SceneNode *node) { (void)node; }
};

namespace Editor {
// All nodes of the tree in tree order (parents before children).
std::vector<SceneNode *> TreeOrder(SceneNode &root);
// Sorts a selection into tree order.
void SortInTreeOrder(SceneNode &root, std::vector<SceneNode *> &nodes);

// Whether a node is a trigger (top-level kinds).
bool IsTriggerNode(const SceneNode *node);
} // namespace Editor

// The remembered "Kopieren" nodes (live references; pasting copies them as they are then).
class SceneClipboard
{
public:
    void set(std::vector<const SceneNode *> nodes) { m_nodes = std::move(nodes); }
    void clear() { m_nodes.clear(); }
    bool isEmpty() const { return m_nodes.empty(); }
    // Nodes removed from the tree since "Kopieren" are skipped.
    std::vector<const SceneNode *> liveNodes(const SceneNode &root) const;
    void forget(const SceneNode *node);
private:
    std::vector<const SceneNode *> m_nodes;
};

// "Einfügen": returns the nodes to select (the copies and their children); empty when
// nothing was pasted. `saveUndo` is called first.
struct PasteResult { bool pasted = false; std::vector<SceneNode *> selected; SceneNode *expand = nullptr; };
namespace Editor {
PasteResult PasteNodes(Configuration &cfg, SceneTreeOps &ops, const SceneClipboard &clip,
                       const std::vector<SceneNode *> &selected, const std::function<void()> &saveUndo);
} // namespace Editor

// "Löschen": `isVisible` tells whether a node is shown (its parents expanded).
struct TreeDeleteResult { bool deletedAny = false; SceneNode *focus = nullptr; QString message; };
namespace Editor {
TreeDeleteResult DeleteSelectedNodes(Configuration &cfg, SceneTreeOps &ops, const std::vector<SceneNode *> &selected,
                         const std::function<bool(const SceneNode *)> &isVisible,
                         const std::function<void()> &saveUndo, SceneClipboard *clip = nullptr);
} // namespace Editor

// Drag and drop.
enum class DropPosition { Above, On, Below };
namespace Editor {
bool DropAccepted(const SceneNode *dragged, const SceneNode *target, DropPosition pos);
// Moves (or copies) the dragged nodes; returns the dropped nodes (empty: refused).
std::vector<SceneNode *> DropNodes(Configuration &cfg, SceneTreeOps &ops, const std::vector<SceneNode *> &dragged,
                                   SceneNode *target, DropPosition pos, bool copy);

// Header click: all levels by sceneNumber, stably.
void SortScenesByNumber(SceneNode &root);
} // namespace Editor

// Context menu states.
struct MenuItemState { bool enabled = false; bool checked = false; };
struct TreeMenuState
{
    MenuItemState copy, paste, del, extraTriggers;
    MenuItemState shortPress, longPress, powerLoss;
    MenuItemState onlyEvening, onlyDaytime;
    MenuItemState emailStandard, emailAlarm;
    MenuItemState group, hideWeb, hideAlexa, fastRepeat;
};
namespace Editor {
TreeMenuState ComputeTreeMenuState(const Configuration &cfg, const SceneNode *focused,
                                   const std::vector<SceneNode *> &selected);

// Menu commands on the first selected node (return true when something changed).
// The role of the selected manual scene (see ToggleSceneRole).
bool ToggleRole(Configuration &cfg, const SceneNode *scene, SceneRole role);
bool ToggleOnlyEvening(SceneNode *node);
bool ToggleOnlyDaytime(SceneNode *node);
// Sets emailFlags bits 0/1 to the two items' states (not for kind 1).
bool SetEmailFlags(SceneNode *node, bool standard, bool alarm);
// Groups the scene with the next selected manual scene, or ungroups it.
bool ToggleGroup(Configuration &cfg, SceneNode *scene, SceneNode *next);
void SetHideWeb(const std::vector<SceneNode *> &selected, bool on);
bool ToggleFastRepeat(SceneNode *node);
} // namespace Editor
