#pragma once
// The editing state that the scene tree view, the trigger and action editors and the
// marker windows share, so that none of them needs another: the edit mode, the selection
// the editors follow, the undo points, the "Kopieren" nodes, and what one of them asks of
// the others (show a node, select a page's triggers, load a node into the editors). The
// widgets observe it through its signals; the main window creates it and hands it to each
// of them, and the actuator manager attaches to it as well.
#include <QObject>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include "editor/SceneEditing.h"
#include "model/Tree.h"

class Configuration;
class UndoStore;

class EditingContext : public QObject
{
    Q_OBJECT
public:
    // What "Hinzufügen" does: add a node, or rewrite the focused trigger or action once
    // its "Aktualisieren" was confirmed.
    enum class EditMode { Adding, UpdatingTrigger, UpdatingAction };
    Q_ENUM(EditMode)

    // How the tree shows a node an editor added or rewrote, in this order.
    enum ShowStep {
        CollapseOthers = 0x1, // collapse every node
        ExpandParent = 0x2,   // open the node's parent
        Focus = 0x4,          // the node becomes the focused and only selected node
        ScrollTo = 0x8,
    };
    Q_DECLARE_FLAGS(ShowSteps, ShowStep)

    // The gateway as the editors reach it. Unset functions use the selected gateway
    // (RequireDevice, SendControl); without selectedHost the encoder gets no host.
    struct GatewayLink
    {
        std::function<bool()> requireDevice;
        std::function<bool(const QString &text)> sendControl;
        std::function<QString()> selectedHost; // DeviceHost without port
    };

    EditingContext(Configuration &cfg, const QString &undoFolder, QObject *parent = nullptr);
    ~EditingContext() override;

    Configuration &configuration() const { return m_cfg; }

    // ---- edit mode: shared by both editors and drawn by the tree
    EditMode editMode() const { return m_mode; }
    void setEditMode(EditMode mode);
    void resetEditMode() { setEditMode(EditMode::Adding); }

    // ---- the selection the editors follow; the tree view is its source
    using FocusSource = std::function<SceneNode *()>;
    using SelectionSource = std::function<std::vector<SceneNode *>()>;
    void setSelectionSource(FocusSource focused, SelectionSource selected);
    SceneNode *focusedNode() const;
    std::vector<SceneNode *> selectedNodes() const; // in tree order
    SceneNode *firstSelected() const;
    // The tree view: another node got the focus (nullptr: none). The editors load it
    // unless loading is suppressed.
    void focusMoved(SceneNode *node);
    bool isLoadSuppressed() const { return m_suppressLoad > 0; }
    // While one lives, a focus change does not load the node into the editors (an
    // editor's own "Hinzufügen" moves the focus).
    class SuppressLoad
    {
    public:
        explicit SuppressLoad(EditingContext &ctx) : m_ctx(&ctx) { ++ctx.m_suppressLoad; }
        ~SuppressLoad() { release(); }
        void release()
        {
            if (m_ctx)
                --m_ctx->m_suppressLoad;
            m_ctx = nullptr;
        }
        SuppressLoad(const SuppressLoad &) = delete;
        SuppressLoad &operator=(const SuppressLoad &) = delete;
    private:
        EditingContext *m_ctx;
    };
    // Both editors load the node as on an unsuppressed focus change.
    void loadIntoEditors(SceneNode *node);

    // ---- what the editors ask of the tree view
    void showNode(SceneNode *node, ShowSteps steps);
    // Exactly the top-level nodes of these kinds become selected (a trigger page was chosen).
    void selectTriggersOfKinds(const QList<quint8> &kinds);
    void focusTree();
    void startDescriptionEdit(SceneNode *node);
    void endDescriptionEdit();
    // The column headers for a node kind (a trigger page, or an action).
    void showHeadersFor(int kind, bool action);

    // ---- structural edits go through the tree view's model, which announces each change
    // (without a view the tree is edited directly)
    SceneTreeOps &treeOps() { return m_ops ? *m_ops : m_plainOps; }
    void setTreeOps(SceneTreeOps *ops) { m_ops = ops; }

    // ---- undo points and the remembered "Kopieren" nodes
    UndoStore &undoStore() { return *m_undo; }
    bool canUndo() const;
    bool canRedo() const;
    void SaveUndoPoint();
    // Replace both trees from the previous / next point (trees and registry replaced) and
    // mark the configuration changed.
    void undo();
    void redo();
    SceneClipboard &clipboard() { return m_clipboard; }

    // ---- changes
    void MarkChanged();
    // Both trees were replaced (open, "Neu", undo, redo): the views rebuild, the
    // copies are forgotten.
    void treesWereReplaced();
    // The actuator registry changed (actuator manager, undo): lists and texts follow.
    void actuatorRegistryChanged();

    // ---- the action editor's current choice, for "Gleiche Aktoren hervorheben": the
    // action kind (actuator or marker command, 0 none) and its target
    void setCommandChoice(int kind, int target);
    int choiceKind() const { return m_choiceKind; }
    int choiceTarget() const { return m_choiceTarget; }

    // ---- gateway and actuator manager
    void setLink(GatewayLink link) { m_link = std::move(link); }
    bool requireDevice() const;
    bool sendControl(const QString &text) const;
    QString selectedHost() const;
    // Opens the actuator manager (index > 0 focuses that actuator); false with a message
    // while none is attached.
    bool openActuatorManager(int index);

signals:
    void editModeChanged(EditingContext::EditMode mode);
    void focusedNodeChanged(SceneNode *node);
    void loadRequested(SceneNode *node);
    void showNodeRequested(SceneNode *node, EditingContext::ShowSteps steps);
    void selectionRequested(const QSet<const SceneNode *> &nodes);
    void treeFocusRequested();
    void descriptionEditRequested(SceneNode *node);
    void descriptionEditEndRequested();
    void headersRequested(int kind, bool action);
    void undoStateChanged(bool canUndo, bool canRedo);
    void treesReplaced();
    void actuatorsChanged();
    void commandChoiceChanged(int kind, int target);
    void actuatorManagerRequested(int index);

private:
    void afterUndoOrRedo();

    Configuration &m_cfg;
    std::unique_ptr<UndoStore> m_undo;
    SceneClipboard m_clipboard;
    EditMode m_mode = EditMode::Adding;
    FocusSource m_focusSource;
    SelectionSource m_selectionSource;
    int m_suppressLoad = 0;
    SceneTreeOps m_plainOps;
    SceneTreeOps *m_ops = nullptr;
    int m_choiceKind = 0;
    int m_choiceTarget = -1;
    GatewayLink m_link;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EditingContext::ShowSteps)
