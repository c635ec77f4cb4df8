/*
 * Carries out edits of the scene tree: paste, delete, drag and drop, sorting, and the flags behind
 * the context menu. Triggers are level 0 and their actions level 1, and most rules here compare
 * these levels. Paste, delete and drop run their checks, then change the tree through SceneTreeOps
 * so that an attached view can announce each step, and finally mark the configuration changed.
 * Sorting and the flag functions work on the nodes directly, so their callers have to refresh the
 * view. Selections are raw pointers, which is why delete and drop first match them against the
 * tree.
 */
#include "editor/SceneEditing.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include "editor/EditorModelOps.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"

SceneNode *SceneTreeOps::insert(SceneNode *parent, int row, std::unique_ptr<SceneNode> node)
{
    return parent->insertChild(row, std::move(node));
}

std::unique_ptr<SceneNode> SceneTreeOps::take(SceneNode *node)
{
    return node->takeFromParent();
}

std::vector<SceneNode *> Editor::TreeOrder(SceneNode &root)
{
    std::vector<SceneNode *> out;
    root.forEachDescendant([&](SceneNode &n) {
        out.push_back(&n);
        return true;
    });
    return out;
}

// Besides ordering, this removes duplicates and pointers that are no longer in the tree, so the
// result can be shorter than the input.
void Editor::SortInTreeOrder(SceneNode &root, std::vector<SceneNode *> &nodes)
{
    // Only the selection is looked up (a pointer no longer in the tree is never followed),
    // and the walk ends when every selected node was met: a few nodes of a large tree cost
    // a short walk, not a table of the whole tree.
    const std::unordered_set<const SceneNode *> wanted(nodes.begin(), nodes.end());
    std::vector<SceneNode *> ordered;
    ordered.reserve(wanted.size());
    if (!wanted.empty()) {
        root.forEachDescendant([&](SceneNode &n) {
            if (wanted.count(&n))
                ordered.push_back(&n);
            return ordered.size() < wanted.size();
        });
    }
    nodes.swap(ordered);
}

bool Editor::IsTriggerNode(const SceneNode *node)
{
    return node && node->parent() && node->parent()->isRoot();
}

std::vector<const SceneNode *> SceneClipboard::liveNodes(const SceneNode &root) const
{
    // As above: the copied nodes are looked for in the tree, never followed.
    const std::unordered_set<const SceneNode *> copied(m_nodes.begin(), m_nodes.end());
    std::unordered_set<const SceneNode *> present;
    if (!copied.empty()) {
        root.forEachDescendant([&](const SceneNode &n) {
            if (copied.count(&n))
                present.insert(&n);
            return present.size() < copied.size();
        });
    }
    std::vector<const SceneNode *> out;
    // Runs over the copied list rather than the tree, so the result keeps the order in which the
    // nodes were copied.
    for (const SceneNode *n : m_nodes)
        if (present.count(n))
            out.push_back(n);
    return out;
}

void SceneClipboard::forget(const SceneNode *node)
{
    // Descendants are found through their parent links, so this must run while the node and its
    // children still exist.
    std::erase_if(m_nodes, [&](const SceneNode *n) { return n == node || (node && node->isAncestorOf(n)); });
}

namespace {
void collectWithChildren(SceneNode *n, std::vector<SceneNode *> &out)
{
    out.push_back(n);
    for (const auto &c : n->children())
        collectWithChildren(c.get(), out);
}

// Drops nodes whose ancestor is in the list too (they travel with it).
std::vector<SceneNode *> withoutDescendants(const std::vector<SceneNode *> &nodes)
{
    std::unordered_set<const SceneNode *> set(nodes.begin(), nodes.end());
    std::vector<SceneNode *> out;
    for (SceneNode *n : nodes) {
        bool covered = false;
        // Starts at the parent, because a node would otherwise find itself in the set and be
        // dropped.
        for (const SceneNode *p = n->parent(); p; p = p->parent())
            if (set.count(p)) {
                covered = true;
                break;
            }
        if (!covered)
            out.push_back(n);
    }
    return out;
}
}

PasteResult Editor::PasteNodes(Configuration &cfg, SceneTreeOps &ops, const SceneClipboard &clip,
                       const std::vector<SceneNode *> &selected, const std::function<void()> &saveUndo)
{
    PasteResult r;
    // Comes before the checks, so a paste that is then refused has saved an undo point too.
    if (saveUndo)
        saveUndo();
    if (selected.empty())
        return r;
    SceneNode *first = selected.front();
    const int s = int(selected.size());
    // The trigger whose actions are counted: the first selected node itself, or its parent if that
    // node is an action.
    const SceneNode *holder = Editor::IsTriggerNode(first) ? first : first->parent();
    const int c = holder ? holder->childCount() : 0;
    // With a limit of 250 and three selected nodes, the trigger may already hold up to 247
    // actions. The loop below checks the limit again for each copy it inserts.
    if (s >= kMaxActionsPerTrigger + 1 || c > kMaxActionsPerTrigger - s)
        return r;
    SceneNode *t = selected.back();
    const auto sources = clip.liveNodes(cfg.scenes);
    if (sources.empty())
        return r;

    // Copy first, so that pasting a node next to itself copies it as it was.
    std::vector<std::pair<int, std::unique_ptr<SceneNode>>> copies;
    // The level is noted from the source, since a clone is not yet attached to a parent.
    for (const SceneNode *src : sources)
        copies.emplace_back(src->level(), src->clone());

    // The variable t is the moving insertion point. An action pasted on a trigger is appended and
    // t stays, so several actions keep their order. A node of the same level goes behind t and
    // becomes the new t. A trigger pasted on an action goes behind that action's trigger and
    // becomes t, so actions that follow it in the list land inside the new trigger.
    for (auto &[level, copy] : copies) {
        const int lt = t->level();
        SceneNode *placed = nullptr;
        if (level == lt + 1) {
            // A full trigger skips only this copy; later ones may still find a place.
            if (t->childCount() >= kMaxActionsPerTrigger)
                continue;
            placed = ops.insert(t, t->childCount(), std::move(copy));
        } else if (level == lt) {
            // The limit applies to actions only; the number of top-level nodes is not checked.
            if (lt == 1 && t->parent()->childCount() >= kMaxActionsPerTrigger)
                continue;
            placed = ops.insert(t->parent(), t->indexInParent() + 1, std::move(copy));
            t = placed;
        } else if (level == lt - 1) {
            SceneNode *p = t->parent();
            placed = ops.insert(p->parent(), p->indexInParent() + 1, std::move(copy));
            t = placed;
        } else {
            continue;
        }
        collectWithChildren(placed, r.selected);
    }
    if (r.selected.empty())
        return r;
    r.pasted = true;
    // A clone still carries its source's number. Numbering happens after insertion and one node at
    // a time, so that each search sees the numbers just given: with 5 as the highest, two pasted
    // scenes become 6 and 7.
    for (SceneNode *n : r.selected)
        if (Editor::IsTriggerNode(n) && n->data.kind == nkManual) {
            n->data.sceneNumber = quint8(EditorOps::nextSceneNumber(cfg));
            ops.changed(n);
        }
    r.expand = r.selected.front()->parent();
    cfg.MarkChanged();
    return r;
}

TreeDeleteResult Editor::DeleteSelectedNodes(Configuration &cfg, SceneTreeOps &ops, const std::vector<SceneNode *> &selectedIn,
                         const std::function<bool(const SceneNode *)> &isVisible,
                         const std::function<void()> &saveUndo, SceneClipboard *clip)
{
    // The node to focus is chosen before anything is removed, because the search needs the
    // siblings and levels of the doomed nodes.
    TreeDeleteResult r;
    if (selectedIn.empty())
        return r;
    std::vector<SceneNode *> selected = selectedIn;
    Editor::SortInTreeOrder(cfg.scenes, selected);
    if (selected.empty())
        return r;
    const std::unordered_set<const SceneNode *> doomed(selected.begin(), selected.end());
    // A node also goes away when one of its ancestors is deleted, so the whole parent chain is
    // tested.
    auto goingAway = [&](const SceneNode *n) {
        for (const SceneNode *p = n; p; p = p->parent())
            if (doomed.count(p))
                return true;
        return false;
    };
    auto visible = [&](const SceneNode *n) { return isVisible ? isVisible(n) : true; };

    // The node to focus afterwards.
    SceneNode *first = selected.front();
    const int level = first->level();
    SceneNode *focus = nullptr;
    // First choice is the nearest earlier sibling that is visible and stays.
    for (SceneNode *p = first->previousSibling(); p; p = p->previousSibling())
        if (visible(p) && !goingAway(p)) {
            focus = p;
            break;
        }
    // Otherwise walk back from the last selected node to one of the same level. If actions 1 and 3
    // of a trigger are deleted, this finds action 2; if its only action is deleted, it can find an
    // action of an earlier trigger.
    if (!focus) {
        const auto order = Editor::TreeOrder(cfg.scenes);
        auto it = std::find(order.begin(), order.end(), selected.back());
        while (it != order.begin()) {
            --it;
            if ((*it)->level() == level && visible(*it) && !goingAway(*it)) {
                focus = *it;
                break;
            }
        }
    }
    // Last choice for an action is its trigger, which the next test discards if it is being
    // deleted as well.
    if (!focus && !first->parent()->isRoot())
        focus = first->parent();
    if (focus && goingAway(focus))
        focus = nullptr;

    bool undoSaved = false;
    for (SceneNode *n : withoutDescendants(selected)) {
        // A locked scene ends the loop. Nodes removed before it stay removed, and the
        // configuration is still marked changed for them.
        if (n->level() == 0 && n->data.kind == nkManual && n->data.groupLock) {
            r.message = QStringLiteral("Bitte zunächst die Gruppierung entfernen!");
            break;
        }
        // Saved just before the first removal, so a delete refused at once leaves no undo point.
        if (!undoSaved && saveUndo) {
            saveUndo();
            undoSaved = true;
        }
        if (n->level() == 0 && n->data.kind == nkManual) {
            Model::ClearRolesOfDeletedScene(cfg, n->data);
        }
        if (clip)
            clip->forget(n);
        // The returned owner is discarded, which destroys the node with its children. The role and
        // clipboard calls above read the node and therefore have to come first.
        ops.take(n);
        r.deletedAny = true;
    }
    r.focus = focus;
    if (r.deletedAny)
        cfg.MarkChanged();
    return r;
}

bool Editor::DropAccepted(const SceneNode *dragged, const SceneNode *target, DropPosition pos)
{
    // A node dropped into its own subtree would be cut off from the tree together with its new
    // parent.
    if (!dragged || !target || dragged == target || dragged->isAncestorOf(target))
        return false;
    const int ld = dragged->level(), lt = target->level();
    switch (pos) {
    case DropPosition::Above:
        return ld == lt;
    case DropPosition::On:
        // Only an action can be dropped on a node, and only on a trigger.
        return lt < ld && lt == 0;
    case DropPosition::Below:
        // An action dropped below a trigger is accepted too and becomes one of its first children.
        return ld == lt || (ld == 1 && lt == 0);
    }
    return false;
}

// All checks come before the first change, so a drop is carried out completely or not at all. No
// undo point is saved here; that is up to the caller. The result lists the placed nodes in tree
// order of their sources.
std::vector<SceneNode *> Editor::DropNodes(Configuration &cfg, SceneTreeOps &ops, const std::vector<SceneNode *> &draggedIn,
                                   SceneNode *target, DropPosition pos, bool copy)
{
    std::vector<SceneNode *> dragged = draggedIn;
    Editor::SortInTreeOrder(cfg.scenes, dragged);
    dragged = withoutDescendants(dragged);
    if (dragged.empty() || !target)
        return {};
    for (SceneNode *d : dragged)
        if (!Editor::DropAccepted(d, target, pos))
            return {};
    SceneNode *newParent = nullptr;
    // If the target itself becomes the parent, the loop below inserts children; otherwise it
    // inserts siblings of the target.
    if (pos == DropPosition::On || (pos == DropPosition::Below && target->level() < dragged.front()->level()))
        newParent = target;
    else
        newParent = target->parent();
    // A trigger takes at most 250 actions.
    if (!newParent->isRoot()) {
        // A move within the same trigger adds nothing and is not counted. With 249 actions
        // present, one from elsewhere still fits and two are refused.
        int incoming = 0;
        for (SceneNode *d : dragged)
            if (copy || d->parent() != newParent)
                ++incoming;
        if (newParent->childCount() + incoming > kMaxActionsPerTrigger)
            return {};
    }

    std::vector<SceneNode *> out;
    SceneNode *anchor = target; // insert after this (Below same level)
    int firstChildRow = 0;
    for (SceneNode *d : dragged) {
        // A move detaches the node first, so the row numbers read below already allow for the gap
        // it left.
        std::unique_ptr<SceneNode> n = copy ? d->clone() : ops.take(d);
        SceneNode *placed = nullptr;
        if (pos == DropPosition::On) {
            placed = ops.insert(newParent, newParent->childCount(), std::move(n));
        } else if (newParent == target) {
            // The rising row puts the nodes at the top of the trigger in their old order.
            placed = ops.insert(newParent, firstChildRow++, std::move(n));
        } else if (pos == DropPosition::Above) {
            // The target moves down with each insertion, so A and then B dropped above T give A,
            // B, T.
            placed = ops.insert(newParent, target->indexInParent(), std::move(n));
        } else {
            placed = ops.insert(newParent, anchor->indexInParent() + 1, std::move(n));
            // The next node goes behind this one; keeping the target as anchor would reverse the
            // order.
            anchor = placed;
        }
        out.push_back(placed);
    }
    cfg.MarkChanged();
    return out;
}

void Editor::SortScenesByNumber(SceneNode &root)
{
    std::vector<std::unique_ptr<SceneNode>> kids;
    // Taken from the end and then reversed, which restores the old order that the stable sort
    // keeps for equal numbers. The nodes themselves are moved, not copied, so pointers to them
    // remain valid.
    while (root.childCount() > 0)
        kids.push_back(root.takeChild(root.childCount() - 1));
    std::reverse(kids.begin(), kids.end());
    std::stable_sort(kids.begin(), kids.end(),
                     [](const auto &a, const auto &b) { return a->data.sceneNumber < b->data.sceneNumber; });
    for (auto &k : kids) {
        SceneNode *n = root.appendChild(std::move(k));
        Editor::SortScenesByNumber(*n);
    }
}

TreeMenuState Editor::ComputeTreeMenuState(const Configuration &cfg, const SceneNode *focused,
                                   const std::vector<SceneNode *> &selected)
{
    // Without a focused node the menu keeps its default state. The pairs assigned below are the
    // enabled state followed by the check mark.
    TreeMenuState m;
    if (!focused)
        return m;
    m.copy.enabled = m.paste.enabled = m.del.enabled = m.extraTriggers.enabled = true;
    const TTreeData &d = focused->data;
    const bool trigger = Editor::IsTriggerNode(focused);
    auto email = [&] {
        m.emailStandard = {true, bool(d.emailFlags & kEmailStandard)};
        m.emailAlarm = {true, bool(d.emailFlags & kEmailAlarm)};
    };
    if (trigger && d.kind == nkManual) {
        // Number 0 is excluded, or a scene without a number would appear to hold a role whose
        // field is 0.
        m.shortPress = {true, d.sceneNumber != 0 && cfg.shortPressScene == d.sceneNumber};
        m.longPress = {true, d.sceneNumber != 0 && cfg.longPressScene == d.sceneNumber};
        m.powerLoss = {true, d.sceneNumber != 0 && cfg.powerLossScene == d.sceneNumber};
        m.hideWeb = {true, d.hideWeb};
        m.hideAlexa = {true, d.hideAlexa};
        email();
        // Grouping needs exactly two selected scenes, while an existing group can be dissolved
        // from one of them.
        m.group = {selected.size() == 2 || d.groupPartner > 0, d.groupPartner > 0};
        // Matches DeleteSelectedNodes, which refuses a locked scene.
        if (d.groupLock)
            m.del.enabled = false;
    } else if (!trigger && (d.kind == nkActuatorCommand || d.kind == nkShortPause || d.kind == nkMarkerCommand
                            || d.kind == nkLongPause || d.kind == nkRepeatScene)) {
        m.onlyEvening = {true, d.onlyEvening};
        m.onlyDaytime = {true, d.onlyDaytime};
    } else if (trigger && (d.kind == nkTimeTrigger || d.kind == nkTemperatureTrigger || d.kind == nkHumidityTrigger)) {
        email();
    } else if (trigger && d.kind == nkSenderTrigger) {
        email();
        m.fastRepeat = {true, d.fastRepeat};
    }
    // Only the enabled states are withdrawn for a multiple selection; the check marks still show
    // the focused node.
    if (selected.size() >= 2) {
        m.shortPress.enabled = m.longPress.enabled = m.powerLoss.enabled = false;
        m.onlyEvening.enabled = m.onlyDaytime.enabled = false;
    }
    return m;
}

bool Editor::ToggleRole(Configuration &cfg, const SceneNode *scene, SceneRole role)
{
    if (!Editor::IsTriggerNode(scene) || scene->data.kind != nkManual)
        return false;
    Model::ToggleSceneRole(cfg, role, scene->data.sceneNumber);
    return true;
}

static bool flagKind(const SceneNode *node)
{
    const quint8 k = node->data.kind;
    return k == nkActuatorCommand || k == nkShortPause || k == nkMarkerCommand || k == nkLongPause;
}

// "Nur abends" and "Nur tagsüber" exclude each other.
static bool toggleTimeOfDay(SceneNode *node, bool TTreeData::*flag, bool TTreeData::*other)
{
    if (!node || Editor::IsTriggerNode(node) || !flagKind(node))
        return false;
    // The other flag is cleared in both directions, so afterwards both can be off but not both on.
    node->data.*flag = !(node->data.*flag);
    node->data.*other = false;
    return true;
}

bool Editor::ToggleOnlyEvening(SceneNode *node)
{
    return toggleTimeOfDay(node, &TTreeData::onlyEvening, &TTreeData::onlyDaytime);
}

bool Editor::ToggleOnlyDaytime(SceneNode *node)
{
    return toggleTimeOfDay(node, &TTreeData::onlyDaytime, &TTreeData::onlyEvening);
}

bool Editor::SetEmailFlags(SceneNode *node, bool standard, bool alarm)
{
    if (!node || node->data.kind == nkActuatorCommand)
        return false;
    // Clears just the two e-mail bits before setting them, so other bits in the field survive.
    node->data.emailFlags = quint8((node->data.emailFlags & ~quint8(kEmailStandard | kEmailAlarm))
                                   | (standard ? kEmailStandard : 0) | (alarm ? kEmailAlarm : 0));
    return true;
}

bool Editor::ToggleGroup(Configuration &cfg, SceneNode *scene, SceneNode *next)
{
    if (!Editor::IsTriggerNode(scene) || scene->data.kind != nkManual)
        return false;
    if (scene->data.groupPartner > 0) {
        // The partner may no longer exist; the scene's own link is cleared regardless.
        SceneNode *partner = FindSceneByNumber(cfg, scene->data.groupPartner, nullptr);
        scene->data.groupPartner = 0;
        if (partner && partner != scene)
            partner->data.groupPartner = 0;
        return true;
    }
    // A link is stored as a scene number and 0 means ungrouped, so both scenes need a number.
    // Grouping 4 with 9 stores 9 in scene 4 and 4 in scene 9.
    if (!Editor::IsTriggerNode(next) || next == scene || next->data.kind != nkManual || next->data.sceneNumber == 0
        || scene->data.sceneNumber == 0)
        return false;
    scene->data.groupPartner = next->data.sceneNumber;
    next->data.groupPartner = scene->data.sceneNumber;
    return true;
}

void Editor::SetHideWeb(const std::vector<SceneNode *> &selected, bool on)
{
    // Sets one value instead of toggling, so a mixed selection ends up uniform; nodes other than
    // manual scenes are passed over.
    for (SceneNode *n : selected)
        if (Editor::IsTriggerNode(n) && n->data.kind == nkManual)
            n->data.hideWeb = on;
}

bool Editor::ToggleFastRepeat(SceneNode *node)
{
    if (!Editor::IsTriggerNode(node) || node->data.kind != nkSenderTrigger)
        return false;
    node->data.fastRepeat = !node->data.fastRepeat;
    return true;
}
