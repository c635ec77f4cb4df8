#pragma once
// The scene tree "VST": a QTreeView over SceneTreeModel with the row delegate (fonts,
// colours, alternating rows, Hue swatch, group link), description editing, the context
// menu PM_Tree and every tree command, drag and drop and undo/redo. It is the source of
// the editing context's selection and carries out what the editors ask of the tree.
#include <QPointer>
#include <QSet>
#include <QTreeView>
#include <vector>
#include "editor/EditingContext.h"
#include "editor/SceneEditing.h"
#include "model/Tree.h"

class Configuration;
class SceneTreeModel;
class QMenu;
class QAction;
class QShortcut;

class SceneTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit SceneTreeView(EditingContext &ctx, QWidget *parent = nullptr);
    ~SceneTreeView() override;

    SceneTreeModel *sceneModel() const { return m_model; }
    Configuration &configuration() const { return m_cfg; }
    EditingContext &editingContext() const { return m_ctx; }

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

    // "Gleiche Aktoren hervorheben".
    void setMarkSameActuator(bool on);
    bool markSameActuator() const { return m_markSame; }
    void setCheckSupport(bool on);
    // The header texts for the chosen trigger page / focused node kind.
    void setHeadersForKind(int kind, bool action);
    // The context menu (the main window's "Bearbeiten" opens the same one).
    QMenu *contextMenu() const { return m_menu; }
    // Updates the menu's item states (fromMenuBar shows "Rückgängig"/"Wiederherstellen").
    void updateMenuState(bool fromMenuBar);
    QAction *menuAction(const QString &objectName) const;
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
    // Text for the first status panel (empty clears it).
    void statusText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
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
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void buildMenu();
    void onFocusChanged(SceneNode *node);
    bool dropTarget(QDropEvent *e, SceneNode **target, DropPosition *pos) const;
    void afterTreesReplaced();
    void showNode(SceneNode *node, EditingContext::ShowSteps steps);
    void selectOnly(const QSet<const SceneNode *> &nodes);
    void followEditMode(EditingContext::EditMode mode);
    // Flips a checkable menu item as a click on it would.
    void flipMenuItem(const char *name);
    void applyEmail();
    void applyGroup();
    void applyHideWeb();
    void applyHideAlexa();
    void syncMenu();

    EditingContext &m_ctx;
    Configuration &m_cfg;
    SceneTreeModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    // Ctrl+Z and Ctrl+Y while "Rückgängig" and "Wiederherstellen" are hidden from the menu
    // (a hidden action takes no key).
    QShortcut *m_undoKey = nullptr;
    QShortcut *m_redoKey = nullptr;
    bool m_markSame = false;
    std::vector<SceneNode *> m_dragged;
    QPointer<QWidget> m_editor; // the open description editor
    bool m_menuFromBar = false;
    bool m_openingHere = false; // the menu opens as the tree's context menu
    bool m_emptyPress = false; // the button went down on empty space
    int m_col0 = 300;
    class RowDelegate;
    friend class RowDelegate;
};
