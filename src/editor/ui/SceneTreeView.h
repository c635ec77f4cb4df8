#pragma once
// The scene tree "VST": a QTreeView over SceneTreeModel with the row delegate (fonts,
// colours, alternating rows, Hue swatch, group link), description editing, the context
// menu PM_Tree and every tree command, drag and drop and undo/redo.
#include <QPointer>
#include <QTreeView>
#include <memory>
#include <vector>
#include "editor/SceneEditing.h"
#include "editor/UndoStore.h"
#include "model/Tree.h"

class Configuration;
class SceneTreeModel;
class TriggerEditor;
class ActionEditor;
class QMenu;
class QAction;

class SceneTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit SceneTreeView(Configuration &cfg, QWidget *parent = nullptr);
    ~SceneTreeView() override;

    SceneTreeModel *sceneModel() const { return m_model; }
    Configuration &configuration() const { return m_cfg; }
    // Connects the two editors (they load the focused node; their buttons edit the tree).
    void setEditors(TriggerEditor *triggers, ActionEditor *actions);
    TriggerEditor *triggerEditor() const { return m_triggers; }
    ActionEditor *actionEditor() const { return m_actions; }

    // Selection in tree order, focused node.
    std::vector<SceneNode *> selectedNodes() const;
    SceneNode *firstSelected() const;
    SceneNode *focusedNode() const;
    void setFocusedNode(SceneNode *node, bool select = true, bool clearOthers = true);
    void selectNodes(const std::vector<SceneNode *> &nodes, bool clearOthers = true);
    void clearNodeSelection();
    void scrollToNode(SceneNode *node);
    void startDescriptionEdit(SceneNode *node);
    void endDescriptionEdit();
    bool isEditingDescription() const { return state() == QAbstractItemView::EditingState; }

    // Edit mode shared by both editors: 0 adding, 1 updating a trigger, 2 updating an action.
    int editMode() const { return m_editMode; }
    void setEditMode(int mode);
    void resetEditMode();

    // Undo store in the settings folder (the actuator manager saves points too).
    UndoStore &undoStore() { return *m_undo; }
    // The remembered "Kopieren" nodes.
    SceneClipboard &clipboard() { return m_clipboard; }

    // "Gleiche Aktoren hervorheben".
    void setMarkSameActuator(bool on);
    bool markSameActuator() const { return m_markSame; }
    void setCheckSupport(bool on);
    // The header texts for the chosen trigger page / focused node kind.
    void setHeadersForKind(int kind, bool action);
    // The trees were replaced (open, "Neu"): rebuild and forget copies.
    void reload();
    // The context menu (the main window's "Bearbeiten" opens the same one).
    QMenu *contextMenu() const { return m_menu; }
    // Updates the menu's item states (fromMenuBar shows "Rückgängig"/"Wiederherstellen").
    void updateMenuState(bool fromMenuBar);
    QAction *menuAction(const QString &objectName) const;
    // While set, a focus change does not load the node into the editors (the editors'
    // own "Hinzufügen" is running).
    void setLoadSuppressed(bool on) { m_suppressLoad = on; }
    // The column widths follow the tree's width (column 1 fills the rest).
    void setColumn0Width(int px);
    // Whether a node is shown (all its parents expanded).
    bool isNodeVisible(const SceneNode *node) const;
    // Refreshes every row (texts follow the language, actuator and marker names).
    void refreshAll();
    // Drag and drop of rows: the dragged rows are remembered when the drag starts;
    // dropDragged applies a drop (also used by tests).
    void beginDragOf(const std::vector<SceneNode *> &nodes) { m_dragged = nodes; }
    bool dropDragged(SceneNode *target, DropPosition pos, bool copy);
    // "Gleiche Aktoren hervorheben": the action editor's current choice.
    void updateHighlight();

public slots:
    void SaveUndoPoint();
    void undo();
    void redo();
    void copyNodes();
    void pasteNodes();
    void deleteNodes();
    void sortTree();
    void toggleShortPress();
    void toggleLongPress();
    void togglePowerLoss();
    void toggleOnlyEvening();
    void toggleOnlyDaytime();
    void toggleEmailStandard();
    void toggleEmailAlarm();
    void toggleGroup();
    void toggleHideWeb();
    void toggleHideAlexa();
    void toggleFastRepeat();
    void collapseAllNodes();
    void expandAllNodes();

signals:
    // A node got the focus (nullptr: the focus left all nodes).
    void focusedNodeChanged(SceneNode *node);
    // Text for the first status panel (empty clears it).
    void statusText(const QString &text);
    // The marker strip and a visible marker condition window should refresh.
    void markerViewsChanged();
    // Undo/redo availability for the main window's menus.
    void undoAvailable(bool on);
    void redoAvailable(bool on);
    // Undo or redo replaced both trees (the actuator manager reloads its tree).
    void treesReplaced();
    // The edit mode changed (an "Aktualisieren" started or ended).
    void editModeChanged(int mode);
    // A double click on an actuator command.
    void actuatorDoubleClicked(int index);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void startDrag(Qt::DropActions actions) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent *e) override;

private:
    void buildMenu();
    void onFocusChanged(SceneNode *node);
    bool dropTarget(QDropEvent *e, SceneNode **target, DropPosition *pos) const;
    void afterTreesReplaced();
    void refreshEditorLists();
    void applyEmail();
    void applyGroup();
    void applyHideWeb();
    void applyHideAlexa();
    void syncMenu();

    Configuration &m_cfg;
    SceneTreeModel *m_model = nullptr;
    TriggerEditor *m_triggers = nullptr;
    ActionEditor *m_actions = nullptr;
    QMenu *m_menu = nullptr;
    std::unique_ptr<UndoStore> m_undo;
    SceneClipboard m_clipboard;
    int m_editMode = 0;
    bool m_markSame = false;
    std::vector<SceneNode *> m_dragged;
    bool m_suppressLoad = false;
    QPointer<QWidget> m_editor; // the open description editor
    bool m_menuFromBar = false;
    int m_col0 = 300;
    class RowDelegate;
    friend class RowDelegate;
};

// Connects a tree and the two editors in both directions.
void LinkSceneEditors(SceneTreeView *tree, TriggerEditor *triggers, ActionEditor *actions);
