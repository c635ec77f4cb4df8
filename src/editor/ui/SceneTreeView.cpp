/*
 * Shows the scene tree and turns mouse, keyboard, menu and drag input into edits of the
 * configuration. The current row is the focused node: when it moves to another node, the edit mode
 * is reset, the context is told so that the editors can load the node, and the column headers
 * follow. In return the context asks the view through signals to show, select or edit nodes.
 * Structural edits go through the model's ops, so the views hear of them, and the menu items'
 * check marks serve as input for several of the commands.
 */
#include "editor/ui/SceneTreeView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <utility>
#include "base/Messages.h"
#include "base/Translate.h"
#include "editor/UndoStore.h"
#include "editor/ui/SceneTreeModel.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"

namespace {
// While editing a description, Ctrl+V puts the clipboard's text in as the new description.
class DescriptionEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // The whole text is replaced, where the base class would insert at the cursor: with
        // "Licht" in the field and "Flur" on the clipboard the result is "Flur".
        if (e->matches(QKeySequence::Paste)) {
            setText(QApplication::clipboard()->text());
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};
}

// Paints a row in the usual style and adds what the style can't know: the update colours of the
// node being rewritten and the colour square of a Hue action. It also hands the open description
// editor to the view, which needs it for endDescriptionEdit.
class SceneTreeView::RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(SceneTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Heights only: texts are not measured, so large trees lay out quickly.
        return QSize(100, index.data(Qt::SizeHintRole).toSize().height());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        const bool inactive = index.data(SceneTreeModel::InactiveRole).toBool();
        const SceneNode *node = m_view->m_model->nodeFromIndex(index);
        // The update colours need a selected row as well, so they vanish when the selection leaves
        // the node even if the model still names it.
        const bool updating = selected && node && node == m_view->m_model->updatingNode();
        // The style draws selected text in HighlightedText and passes over the model's foreground
        // colour, so the grey of inactive scenes has to be put in here.
        if (selected) {
            const QColor text = inactive ? QColor(Qt::lightGray) : QColor(Qt::white);
            opt.palette.setColor(QPalette::HighlightedText, text);
        }
        if (updating) {
            const QColor caption(0x99, 0xB4, 0xD1);
            // Both colour groups are set because the keyboard focus may be in an editor while the
            // node is being updated.
            opt.palette.setColor(QPalette::Active, QPalette::Highlight, caption);
            opt.palette.setColor(QPalette::Inactive, QPalette::Highlight, caption);
        }
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        if (updating) {
            p->save();
            p->setPen(QPen(QColor(0xFF, 0xFF, 0x00), 1));
            // A 1 pixel pen draws one pixel beyond the rectangle's width and height, hence the
            // reduction by 1. The frame comes after drawControl, which would otherwise paint over
            // it.
            p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
        const QVariant hue = index.data(SceneTreeModel::HueColorRole);
        if (hue.isValid()) {
            p->save();
            // The square has a fixed place, 130 pixels into the command column, whatever the
            // length of the text.
            const QRect sq(opt.rect.left() + 130, opt.rect.top() + 2, 19, 19);
            p->setPen(Qt::black);
            p->setBrush(hue.value<QColor>());
            p->drawRect(sq.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new DescriptionEdit(parent);
        e->setObjectName(QStringLiteral("ED_Description"));
        e->setFrame(false);
        m_view->m_editor = e;
        return e;
    }

private:
    SceneTreeView *m_view;
};

SceneTreeView::SceneTreeView(EditingContext &ctx, QWidget *parent)
    : QTreeView(parent), m_ctx(ctx), m_cfg(ctx.configuration()), m_model(new SceneTreeModel(m_cfg, this))
{
    setObjectName(QStringLiteral("VST"));
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Some triggers are higher than actions, so the view must ask for the height of each row.
    setUniformRowHeights(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 255));
    pal.setColor(QPalette::AlternateBase, Qt::white);
    // The selection of an inactive tree is grey, in the cells and in the indent area alike
    // (the view paints the indent, the delegate the cells).
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Button).darker(125));
    setPalette(pal);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setMouseTracking(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    setColumnWidth(0, m_col0);
    // 24 pixels at 96 dpi, 36 at 144 dpi.
    const int h = qRound(24 * logicalDpiY() / 96.0);
    m_model->setDefaultRowHeight(h);
    // A click on either header sorts the whole tree by number; the column makes no difference.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int) { sortTree(); });
    // The menu's first state is worked out from focus and selection, so the model must be set by
    // now.
    buildMenu();
    setHeadersForKind(nkManual, false);

    // The tree is the context's selection and carries out what the editors ask of it.
    m_ctx.setSelectionSource([this] { return focusedNode(); }, [this] { return selectedNodes(); });
    m_ctx.setTreeOps(&m_model->ops());
    connect(&m_ctx, &EditingContext::editModeChanged, this, &SceneTreeView::followEditMode);
    connect(&m_ctx, &EditingContext::showNodeRequested, this, &SceneTreeView::showNode);
    connect(&m_ctx, &EditingContext::selectionRequested, this, &SceneTreeView::selectOnly);
    connect(&m_ctx, &EditingContext::treeFocusRequested, this, [this] { setFocus(); });
    connect(&m_ctx, &EditingContext::descriptionEditRequested, this, &SceneTreeView::startDescriptionEdit);
    connect(&m_ctx, &EditingContext::descriptionEditEndRequested, this, &SceneTreeView::endDescriptionEdit);
    connect(&m_ctx, &EditingContext::headersRequested, this, &SceneTreeView::setHeadersForKind);
    connect(&m_ctx, &EditingContext::treesReplaced, this, &SceneTreeView::afterTreesReplaced);
    connect(&m_ctx, &EditingContext::actuatorsChanged, this, &SceneTreeView::refreshAll);
    connect(&m_ctx, &EditingContext::commandChoiceChanged, this, &SceneTreeView::updateHighlight);
    // The context holds callbacks into this view and a pointer to the model's ops, which must go
    // when the view does. The signal comes from the QObject destructor, when this class's members
    // are already gone, so the lambda captures the context and not the view. With the context as
    // receiver, the connection ends by itself if the context is destroyed first.
    connect(this, &QObject::destroyed, &m_ctx, [ctx = &m_ctx] {
        ctx->setSelectionSource({}, {});
        ctx->setTreeOps(nullptr);
    });
}

SceneTreeView::~SceneTreeView() = default;

// Qt returns the rows in the order of selection; here they are put into tree order. Commands that
// use the first or second selected node rely on that: clicking scene 5 and then scene 2 still
// gives 2 first.
std::vector<SceneNode *> SceneTreeView::selectedNodes() const
{
    std::vector<SceneNode *> out;
    if (!selectionModel())
        return out;
    for (const QModelIndex &i : selectionModel()->selectedRows(0))
        if (SceneNode *n = m_model->nodeFromIndex(i))
            out.push_back(n);
    Editor::SortInTreeOrder(m_cfg.scenes, out);
    return out;
}

SceneNode *SceneTreeView::firstSelected() const
{
    const auto s = selectedNodes();
    return s.empty() ? nullptr : s.front();
}

SceneNode *SceneTreeView::focusedNode() const
{
    return m_model->nodeFromIndex(currentIndex());
}

// Moves the current row, which leads through currentChanged to onFocusChanged when the node is a
// new one. With select the row is also selected, alone or in addition; clearOthers without select
// empties the selection, and with neither the selection stays. A null node gives an invalid index
// and so removes the focus.
void SceneTreeView::setFocusedNode(SceneNode *node, bool select, bool clearOthers)
{
    const QModelIndex idx = m_model->indexFromNode(node);
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::NoUpdate;
    if (select)
        f = (clearOthers ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | QItemSelectionModel::Rows;
    else if (clearOthers)
        f = QItemSelectionModel::Clear;
    selectionModel()->setCurrentIndex(idx, f);
}

namespace {
// Both columns of each node's row.
template<class Nodes>
QItemSelection rowsOf(const SceneTreeModel &model, const Nodes &nodes)
{
    // Nodes without an index are skipped, so callers may pass a list that has such nodes in it.
    QItemSelection sel;
    for (const SceneNode *n : nodes) {
        const QModelIndex a = model.indexFromNode(n, 0);
        if (a.isValid())
            sel.select(a, model.indexFromNode(n, 1));
    }
    return sel;
}
}

// Changes the selection alone: the focused node stays as it is and the editors load nothing.
void SceneTreeView::selectNodes(const std::vector<SceneNode *> &nodes, bool clearOthers)
{
    selectionModel()->select(rowsOf(*m_model, nodes),
                             (clearOthers ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                                 | QItemSelectionModel::Rows);
}

void SceneTreeView::clearNodeSelection()
{
    selectionModel()->clearSelection();
}

void SceneTreeView::scrollToNode(SceneNode *node)
{
    const QModelIndex i = m_model->indexFromNode(node);
    if (i.isValid())
        scrollTo(i);
}

void SceneTreeView::startDescriptionEdit(SceneNode *node)
{
    // Descriptions can be edited on triggers alone; the model would refuse the text of an action
    // as well.
    if (!Editor::IsTriggerNode(node))
        return;
    const QModelIndex i = m_model->indexFromNode(node, 1);
    if (i.isValid())
        edit(i);
}

// The commit ends in the model's setData, which cleans the text and emits descriptionEdited.
// Without an open editor this does nothing, so it can be called as a precaution.
void SceneTreeView::endDescriptionEdit()
{
    // Commit what was typed, then close the editor.
    if (state() == QAbstractItemView::EditingState && m_editor) {
        QWidget *editor = m_editor;
        emit itemDelegate()->commitData(editor);
        emit itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void SceneTreeView::followEditMode(EditingContext::EditMode mode)
{
    // The node an "Aktualisieren" rewrites is drawn in the update colours.
    const bool updating = mode != EditingContext::EditMode::Adding;
    // The node is taken at the moment the mode changes. A later move of the focus resets the mode
    // first, so the marking does not wander to another row.
    m_model->setUpdatingNode(updating ? focusedNode() : nullptr);
    if (!updating)
        viewport()->update();
}

// The order of the steps matters: collapsing after expanding would hide the node again, and
// scrolling needs the rows already laid out as they will stay. For ExpandParent the node must not
// be null; a trigger's parent is the root, whose invalid index expands nothing.
void SceneTreeView::showNode(SceneNode *node, EditingContext::ShowSteps steps)
{
    if (steps & EditingContext::CollapseOthers)
        collapseAll();
    if (steps & EditingContext::ExpandParent)
        expand(m_model->indexFromNode(node->parent()));
    if (steps & EditingContext::Focus)
        setFocusedNode(node, true, true);
    if (steps & EditingContext::ScrollTo)
        scrollToNode(node);
}

void SceneTreeView::selectOnly(const QSet<const SceneNode *> &nodes)
{
    // The focus stays where it is; nodes missing from the set lose their selection.
    selectionModel()->select(rowsOf(*m_model, nodes), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SceneTreeView::setMarkSameActuator(bool on)
{
    m_markSame = on;
    updateHighlight();
}

// Runs when the option is switched and when the command editor's choice changes, so the
// highlighted rows follow the choice. Kind 0 stands for no choice.
void SceneTreeView::updateHighlight()
{
    if (!m_markSame || m_ctx.choiceKind() == 0)
        m_model->setHighlight(0, -1);
    else
        m_model->setHighlight(m_ctx.choiceKind(), m_ctx.choiceTarget());
}

void SceneTreeView::setCheckSupport(bool on)
{
    m_model->setCheckSupport(on);
}

// The action flag goes before the kind, so an action gets the actuator and command headers
// whatever its kind is. For triggers the first header depends on the kind and the second stays the
// description.
void SceneTreeView::setHeadersForKind(int kind, bool action)
{
    QString c0, c1 = Translate(QStringLiteral("Beschreibung"));
    if (action) {
        c0 = Translate(QStringLiteral("Aktor"));
        c1 = Translate(QStringLiteral("Befehl"));
    } else if (kind == nkTimeTrigger) {
        c0 = Translate(QStringLiteral("Uhrzeit"));
    } else if (kind == nkTemperatureTrigger || kind == nkHumidityTrigger) {
        c0 = Translate(QStringLiteral("Temperatur")) + QStringLiteral(" / ") + Translate(QStringLiteral("Luftfeuchte"));
    } else if (kind == nkSenderTrigger) {
        c0 = Translate(QStringLiteral("Sender ID"));
    } else {
        c0 = Translate(QStringLiteral("Szene"));
    }
    m_model->setHeaderTexts(c0, c1);
}

void SceneTreeView::setColumn0Width(int px)
{
    m_col0 = px;
    setColumnWidth(0, px);
}

// Tells whether the branches above the node are open, not whether the row is scrolled into view. A
// trigger has just the root above it and so counts as visible.
bool SceneTreeView::isNodeVisible(const SceneNode *node) const
{
    if (!node)
        return false;
    for (const SceneNode *p = node->parent(); p && !p->isRoot(); p = p->parent())
        if (!isExpanded(m_model->indexFromNode(p)))
            return false;
    return true;
}

void SceneTreeView::refreshAll()
{
    m_model->allChanged();
    // The model reports the top level alone; this repaints the actions on screen too.
    viewport()->update();
}

void SceneTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Many rows at once (every text, the highlight, the check boxes; row heights stay):
    // the shown rows are painted again. The base class would find the rectangle row by row,
    // each row's position by adding up the heights of all rows above it, which grows with
    // the square of an expanded large tree.
    constexpr int kManyRows = 64;
    // Rows 0 to 63 differ by 63 and still go to the base class; from 0 to 64 on the viewport is
    // repainted instead.
    if (topLeft.isValid() && bottomRight.row() - topLeft.row() >= kManyRows) {
        viewport()->update();
        return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void SceneTreeView::afterTreesReplaced()
{
    // The remembered drag nodes belong to the old tree and must go before anything can use them.
    m_dragged.clear();
    m_model->reload();
    // A model reset clears the current row without a currentChanged signal, so the loss of the
    // focus is passed on by hand.
    onFocusChanged(nullptr);
}

// ---- focus and mouse -------------------------------------------------------------------

void SceneTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // The current cell moved from one column to the other within a row. That is no new focus, and
    // treating it as one would reset the edit mode and load the node again.
    if (current.isValid() && previous.isValid() && current.internalPointer() == previous.internalPointer())
        return;
    onFocusChanged(m_model->nodeFromIndex(current));
}

// The one place where a change of focus takes effect. The edit mode is reset first, so that an
// update begun on the old node can't carry over to the new one. Without a node the tree is
// collapsed and the context told; the headers then stay as they were.
void SceneTreeView::onFocusChanged(SceneNode *node)
{
    m_ctx.resetEditMode();
    if (!node) {
        collapseAll();
        m_ctx.focusMoved(nullptr);
        return;
    }
    emit statusText(QString());
    // The editors load the node (unless their own "Hinzufügen" moved the focus).
    m_ctx.focusMoved(node);
    setHeadersForKind(node->data.kind, !Editor::IsTriggerNode(node));
    viewport()->update(); // the group link follows the focus
}

void SceneTreeView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    m_emptyPress = !idx.isValid();
    if (!idx.isValid()) {
        // A click on empty space: collapse, no focus, both "Aktualisieren" off.
        endDescriptionEdit();
        clearNodeSelection();
        // Removing a current row reaches onFocusChanged through currentChanged. If there was none,
        // no signal comes and the call is made directly, so a click on empty space has the same
        // effect in both cases.
        if (currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        else
            onFocusChanged(nullptr);
        emit statusText(QString());
        return;
    }
    // The base class first moves focus and selection to the row; the editor opened below then
    // belongs to the focused scene.
    QTreeView::mousePressEvent(e);
    SceneNode *n = m_model->nodeFromIndex(idx);
    // An empty description of a trigger opens for typing at the first plain click; a filled one
    // waits for a click on the already selected row. Ctrl and Shift are left to the selection.
    if (e->button() == Qt::LeftButton && idx.column() == 1 && Editor::IsTriggerNode(n) && n->data.text.isEmpty()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        edit(idx);
}

void SceneTreeView::mouseMoveEvent(QMouseEvent *e)
{
    // The view never saw that press: a move would select from an older press position.
    if (m_emptyPress && (e->buttons() & Qt::LeftButton))
        return;
    QTreeView::mouseMoveEvent(e);
}

void SceneTreeView::mouseReleaseEvent(QMouseEvent *e)
{
    // The flag is read and cleared in one step, so a release after a click on empty space is
    // swallowed and the next press starts afresh.
    if (std::exchange(m_emptyPress, false))
        return;
    QTreeView::mouseReleaseEvent(e);
}

void SceneTreeView::focusInEvent(QFocusEvent *e)
{
    // Getting the keyboard focus (the window shown, an editor closed, a click on empty
    // space) focuses no row: with no focused node none stays focused.
    if (currentIndex().isValid() || !selectionModel()) {
        QTreeView::focusInEvent(e);
        return;
    }
    {
        // With no current row the base class makes the first one current. The blocked signals keep
        // that from reaching onFocusChanged, which would load the first scene into the editors,
        // and the current row is taken away again before they are released. The view hears nothing
        // of either step, hence the repaint below.
        const QSignalBlocker quiet(selectionModel());
        QTreeView::focusInEvent(e);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

void SceneTreeView::mouseDoubleClickEvent(QMouseEvent *e)
{
    SceneNode *n = m_model->nodeFromIndex(indexAt(e->position().toPoint()));
    // The double click is used up here, so the base class neither expands nor edits the row.
    if (n && !Editor::IsTriggerNode(n) && n->data.kind == nkActuatorCommand) {
        m_ctx.openActuatorManager(n->data.target);
        return;
    }
    QTreeView::mouseDoubleClickEvent(e);
}

void SceneTreeView::keyPressEvent(QKeyEvent *e)
{
    // Escape leaves an update and returns to adding. In adding mode the key goes on to the base
    // class.
    if (e->key() == Qt::Key_Escape && m_ctx.editMode() != EditingContext::EditMode::Adding) {
        m_ctx.resetEditMode();
        e->accept();
        return;
    }
    // While a description is being edited, Delete belongs to the text field; the menu action makes
    // the same check.
    if (e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        deleteNodes();
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

bool SceneTreeView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        // Row hints stay up to 10 s.
        auto *he = static_cast<QHelpEvent *>(e);
        const QModelIndex idx = indexAt(he->pos());
        const QString hint = idx.data(Qt::ToolTipRole).toString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), hint, viewport(), visualRect(idx), 10000);
        // Returning true keeps the base class from showing its own tip with the default duration.
        // Passing the cell's rectangle makes the tip vanish when the mouse leaves that cell.
        return true;
    }
    return QTreeView::viewportEvent(e);
}

void SceneTreeView::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu's aboutToShow handler updates the state again and reads this flag to tell the tree
    // from the menu bar. exec returns when the menu has closed, so the flag covers the whole time
    // it is open.
    m_openingHere = true;
    updateMenuState(false);
    m_menu->exec(e->globalPos());
    m_openingHere = false;
}

void SceneTreeView::resizeEvent(QResizeEvent *e)
{
    // A tree 600 pixels wide gets a first column of 320. A change in height alone keeps a width
    // the user has dragged.
    QTreeView::resizeEvent(e);
    // With the window, column 0 becomes half the tree's width + 20; column 1 fills the rest.
    if (e->oldSize().width() != e->size().width())
        setColumnWidth(0, width() / 2 + 20);
}

void SceneTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    // 40 pixels of empty space below the last row; a tree whose rows and that space fit
    // into the view needs no scrolling.
    QScrollBar *v = verticalScrollBar();
    // The rows already overflow, so the extra space is simply added: 500 pixels of rows in a view
    // of 300 give 200, and with the space 240.
    if (v->maximum() > 0) {
        v->setMaximum(v->maximum() + 40);
        return;
    }
    QModelIndex last;
    // Finds the lowest row shown by going from the last scene to its last child as long as the
    // branch is expanded. An empty model gives an invalid index at once and leaves the loop
    // unused.
    for (QModelIndex i = model() ? model()->index(model()->rowCount() - 1, 0) : QModelIndex(); i.isValid();) {
        last = i;
        const int n = isExpanded(i) ? model()->rowCount(i) : 0;
        i = n > 0 ? model()->index(n - 1, 0, i) : QModelIndex();
    }
    if (!last.isValid())
        return;
    // visualRect counts from the viewport's top, so the scroll offset is added to get the full
    // height. With 280 pixels of rows, a view of 300 gets a maximum of 20 and a view of 400 gets
    // 0.
    const int content = visualRect(last).bottom() + 1 + verticalOffset();
    v->setMaximum(std::max(0, content + 40 - viewport()->height()));
}

void SceneTreeView::paintEvent(QPaintEvent *e)
{
    // The link is drawn over the finished rows, from the focused scene to its group partner; with
    // the base call later the rows would cover it.
    QTreeView::paintEvent(e);
    SceneNode *f = focusedNode();
    if (!Editor::IsTriggerNode(f) || f->data.kind != nkManual || f->data.groupPartner <= 0)
        return;
    SceneNode *partner = Model::GroupPartnerNode(m_cfg, *f);
    if (!partner || partner == f)
        return;
    // Finds the point for the dot: 4 pixels left of where the style would start the text in column
    // 0, at half the row's height. The decoration is switched on in the option so that the style
    // leaves room for the icon.
    auto centre = [&](SceneNode *n) {
        const QRect r = visualRect(m_model->indexFromNode(n, 0));
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = r;
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
        const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
        return QPoint(text.left() - 20 + 16, r.center().y());
    };
    const QPoint a = centre(f), b = centre(partner);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 190, 190), 2));
    p.drawLine(a, b);
    p.setBrush(Qt::red);
    p.drawEllipse(a, 5, 5);
    p.drawEllipse(b, 5, 5);
}

// ---- drag and drop ---------------------------------------------------------------------

void SceneTreeView::startDrag(Qt::DropActions)
{
    // The nodes travel in this member and not in the mime data. It is filled just while exec runs,
    // so a filled list tells the drop handlers that the drag began in this tree.
    m_dragged = selectedNodes();
    if (m_dragged.empty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData({}));
    // The base class is not called: after a move it would remove the source rows itself, but
    // DropNodes has already moved the nodes by then.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    m_dragged.clear();
}

// Splits the row under the mouse into three zones. Empty space gives false and leaves the two
// results untouched, so callers must check the return value first.
bool SceneTreeView::dropTarget(QDropEvent *e, SceneNode **target, DropPosition *pos) const
{
    const QPoint pt = e->position().toPoint();
    const QModelIndex idx = indexAt(pt);
    SceneNode *t = m_model->nodeFromIndex(idx);
    if (!t)
        return false;
    const QRect r = visualRect(idx);
    // A row of 24 pixels gets a margin of 4: pixels 0 to 3 mean above, 20 to 23 below and the 16
    // between them on the row.
    const int margin = std::clamp(qRound(r.height() / 5.5), 2, 12);
    if (pt.y() - r.top() < margin)
        *pos = DropPosition::Above;
    else if (r.bottom() - pt.y() < margin)
        *pos = DropPosition::Below;
    else
        *pos = DropPosition::On;
    *target = t;
    return true;
}

void SceneTreeView::dragEnterEvent(QDragEnterEvent *e)
{
    // The same format from another tree is refused, because this view has no nodes for it.
    if (!m_dragged.empty() && e->mimeData()->hasFormat(m_model->mimeTypes().first()))
        QTreeView::dragEnterEvent(e);
    else
        e->ignore();
}

void SceneTreeView::dragMoveEvent(QDragMoveEvent *e)
{
    // The base class does the scrolling at the edges and the drop indicator. Its verdict is
    // replaced below by the stricter rule that the target must accept each dragged node.
    QTreeView::dragMoveEvent(e);
    SceneNode *t = nullptr;
    DropPosition pos{};
    bool ok = !m_dragged.empty() && dropTarget(e, &t, &pos);
    // Once ok is false the check is skipped, so DropAccepted is not called with the null target.
    for (SceneNode *d : m_dragged)
        ok = ok && Editor::DropAccepted(d, t, pos);
    if (ok)
        e->accept();
    else
        e->ignore();
}

void SceneTreeView::dropEvent(QDropEvent *e)
{
    SceneNode *t = nullptr;
    DropPosition pos{};
    // Ctrl asks for a copy even if the proposed action still says move.
    const bool copy = e->dropAction() == Qt::CopyAction || (e->modifiers() & Qt::ControlModifier);
    const bool ok = !m_dragged.empty() && dropTarget(e, &t, &pos) && dropDragged(t, pos, copy);
    // The base class is not called, so the end of the drag is handled here: without these lines
    // the view would go on scrolling and stay in its dragging state.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (ok) {
        e->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

bool SceneTreeView::dropDragged(SceneNode *target, DropPosition pos, bool copy)
{
    std::vector<SceneNode *> dragged = m_dragged;
    Editor::SortInTreeOrder(m_cfg.scenes, dragged);
    if (dragged.empty() || !target)
        return false;
    // All nodes are checked before the first change. A single refusal stops the whole drop, with
    // the tree untouched and no undo point saved.
    for (SceneNode *d : dragged)
        if (!Editor::DropAccepted(d, target, pos))
            return false;
    m_ctx.SaveUndoPoint();
    // Compared before the drop, since moving the nodes may change their level.
    const bool betweenLevels = target->level() != dragged.front()->level();
    const auto dropped = Editor::DropNodes(m_cfg, m_model->ops(), dragged, target, pos, copy);
    if (dropped.empty())
        return false;
    selectNodes(dropped);
    // Actions dropped on a trigger land in a branch that may be closed, so it is opened and its
    // first row brought into view.
    if (betweenLevels && target->firstChild()) {
        expand(m_model->indexFromNode(target));
        scrollToNode(target->firstChild());
    }
    return true;
}

// ---- commands --------------------------------------------------------------------------

void SceneTreeView::copyNodes()
{
    const auto sel = selectedNodes();
    m_ctx.clipboard().set(std::vector<const SceneNode *>(sel.begin(), sel.end()));
}

void SceneTreeView::pasteNodes()
{
    if (state() == QAbstractItemView::EditingState)
        return; // the description editor takes Ctrl+V itself
    const auto sel = selectedNodes();
    bool collapsed = false;
    // Passes the edits on to the model's ops but collapses the tree just before the first insert.
    // If the paste inserts nothing, the user's expanded branches stay open.
    struct CollapsingOps : SceneTreeOps
    {
        SceneTreeView *v;
        bool *collapsed;
        SceneNode *insert(SceneNode *p, int row, std::unique_ptr<SceneNode> n) override
        {
            if (!*collapsed) {
                v->collapseAll();
                *collapsed = true;
            }
            return v->m_model->ops().insert(p, row, std::move(n));
        }
        std::unique_ptr<SceneNode> take(SceneNode *n) override { return v->m_model->ops().take(n); }
        void changed(SceneNode *n) override { v->m_model->ops().changed(n); }
    } ops;
    ops.v = this;
    ops.collapsed = &collapsed;
    // The undo point is handed over as a function, so that the paste code can choose the moment
    // for it.
    const PasteResult r = Editor::PasteNodes(m_cfg, ops, m_ctx.clipboard(), sel, [this] { m_ctx.SaveUndoPoint(); });
    if (!r.pasted)
        return;
    selectNodes(r.selected);
    // Expanding comes before scrolling, because the new rows may lie in a branch that was just
    // collapsed. The code relies on a successful paste naming at least one node to select.
    if (r.expand && !r.expand->isRoot())
        expand(m_model->indexFromNode(r.expand));
    scrollToNode(r.selected.front());
}

void SceneTreeView::deleteNodes()
{
    const auto sel = selectedNodes();
    if (sel.empty())
        return;
    // The delete code knows nothing of the view: it asks through the first function whether a
    // node's branch is open, saves the undo point through the second, and names the node to focus
    // next in its result.
    const TreeDeleteResult r = Editor::DeleteSelectedNodes(
        m_cfg, m_model->ops(), sel, [this](const SceneNode *n) { return isNodeVisible(n); },
        [this] { m_ctx.SaveUndoPoint(); }, &m_ctx.clipboard());
    if (!r.message.isEmpty())
        ShowMessageBox(r.message);
    if (r.deletedAny) {
        refreshAll(); // roles of other scenes may have changed
        // With no node left to focus, the current row and the selection are both removed.
        if (r.focus)
            setFocusedNode(r.focus);
        else
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
}

void SceneTreeView::sortTree()
{
    // The undo point must be saved first, to hold the old order.
    m_ctx.SaveUndoPoint();
    m_model->sortByNumber();
    m_cfg.MarkChanged();
}

void SceneTreeView::collapseAllNodes()
{
    collapseAll();
}

void SceneTreeView::expandAllNodes()
{
    expandAll();
}

// ---- context menu ----------------------------------------------------------------------

QAction *SceneTreeView::menuAction(const QString &name) const
{
    // The search goes through the submenu too. An unknown name gives null, which the callers do
    // not expect, so names used here must match those given in buildMenu.
    return m_menu->findChild<QAction *>(name);
}

void SceneTreeView::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PM_Tree"));
    // The same menu opens from the tree and, as "Bearbeiten", from the menu bar; only the
    // latter shows "Rückgängig" and "Wiederherstellen".
    connect(m_menu, &QMenu::aboutToShow, this, [this] { updateMenuState(!m_openingHere); });
    auto add = [this](QMenu *menu, const char *name, const char *text, bool checkable = false) {
        // The menu owns the actions, including those shown in the submenu.
        auto *a = new QAction(QString::fromUtf8(text), m_menu);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        menu->addAction(a);
        return a;
    };
    QAction *undoA = add(m_menu, "mi_Undo", "Rückgängig");
    undoA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction *redoA = add(m_menu, "mi_Redo", "Wiederherstellen");
    redoA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_menu->addSeparator();
    QAction *copyA = add(m_menu, "mi_Copy", "Kopieren");
    copyA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction *pasteA = add(m_menu, "mi_Paste", "Einfügen");
    pasteA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction *delA = add(m_menu, "mi_Delete", "Löschen");
    delA->setShortcut(QKeySequence(Qt::Key_Delete));
    m_menu->addSeparator();
    QMenu *extra = m_menu->addMenu(QStringLiteral("Zusätzliche Auslöser"));
    extra->menuAction()->setObjectName(QStringLiteral("mi_ExtraTriggers"));
    QAction *shortA = add(extra, "mi_ShortPress", "Taster kurz drücken", true);
    QAction *longA = add(extra, "mi_LongPress", "Taster lang drücken", true);
    QAction *powerA = add(extra, "mi_PowerLoss", "Nach Stromausfall", true);
    m_menu->addSeparator();
    QAction *eveA = add(m_menu, "mi_OnlyEvening", "Nur abends", true);
    QAction *dayA = add(m_menu, "mi_OnlyDaytime", "Nur tagsüber", true);
    m_menu->addSeparator();
    QAction *mailA = add(m_menu, "mi_EmailStandard", "E-Mail senden (Standard)", true);
    QAction *alarmA = add(m_menu, "mi_EmailAlarm", "E-Mail senden (Alarm)", true);
    QAction *fastA = add(m_menu, "mi_FastRepeat", "Schnelle Wiederholung zulassen", true);
    m_menu->addSeparator();
    QAction *groupA = add(m_menu, "mi_Group", "Im Web-Interface gruppieren", true);
    QAction *webA = add(m_menu, "mi_HideWeb", "Im Web-Interface verbergen", true);
    QAction *alexaA = add(m_menu, "mi_HideAlexa", "Vor Alexa verbergen", true);

    // The shortcuts work while the tree (or its description editor) has the focus.
    for (QAction *a : {undoA, redoA, copyA, pasteA, delA}) {
        // The actions are also added to the tree, because a shortcut with this context needs a
        // widget in whose area it works.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(undoA, &QAction::triggered, &m_ctx, &EditingContext::undo);
    connect(redoA, &QAction::triggered, &m_ctx, &EditingContext::redo);
    // A new point or an undo changes what the two items can do, also while the menu is closed.
    connect(&m_ctx, &EditingContext::undoStateChanged, this, [undoA, redoA](bool canUndo, bool canRedo) {
        undoA->setEnabled(canUndo);
        redoA->setEnabled(canRedo);
    });
    // A hidden action does not answer to its shortcut, and undo and redo are hidden except when
    // the menu opens from the menu bar. These two separate shortcuts keep Ctrl+Z and Ctrl+Y
    // working in between.
    m_undoKey = new QShortcut(undoA->shortcut(), this);
    m_redoKey = new QShortcut(redoA->shortcut(), this);
    for (QShortcut *key : {m_undoKey, m_redoKey})
        key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_undoKey, &QShortcut::activated, this, [this] {
        if (m_ctx.canUndo())
            m_ctx.undo();
    });
    connect(m_redoKey, &QShortcut::activated, this, [this] {
        if (m_ctx.canRedo())
            m_ctx.redo();
    });
    connect(copyA, &QAction::triggered, this, &SceneTreeView::copyNodes);
    connect(pasteA, &QAction::triggered, this, &SceneTreeView::pasteNodes);
    connect(delA, &QAction::triggered, this, [this] {
        if (state() != QAbstractItemView::EditingState)
            deleteNodes();
    });
    connect(shortA, &QAction::triggered, this, &SceneTreeView::toggleShortPress);
    connect(longA, &QAction::triggered, this, &SceneTreeView::toggleLongPress);
    connect(powerA, &QAction::triggered, this, &SceneTreeView::togglePowerLoss);
    connect(eveA, &QAction::triggered, this, &SceneTreeView::toggleOnlyEvening);
    connect(dayA, &QAction::triggered, this, &SceneTreeView::toggleOnlyDaytime);
    connect(fastA, &QAction::triggered, this, &SceneTreeView::toggleFastRepeat);
    // These items toggle themselves; the record follows the item.
    connect(mailA, &QAction::triggered, this, &SceneTreeView::applyEmail);
    connect(alarmA, &QAction::triggered, this, &SceneTreeView::applyEmail);
    connect(groupA, &QAction::triggered, this, &SceneTreeView::applyGroup);
    connect(webA, &QAction::triggered, this, &SceneTreeView::applyHideWeb);
    connect(alexaA, &QAction::triggered, this, &SceneTreeView::applyHideAlexa);
    updateMenuState(false);
}

// Brings the items in line with the current focus and selection. It must run before code that
// reads the check marks, since they may still describe another scene.
void SceneTreeView::updateMenuState(bool fromMenuBar)
{
    // Kept for syncMenu, which refreshes the items without changing which of them are shown.
    m_menuFromBar = fromMenuBar;
    menuAction(QStringLiteral("mi_Undo"))->setVisible(fromMenuBar);
    menuAction(QStringLiteral("mi_Redo"))->setVisible(fromMenuBar);
    // One of the two takes the key at a time: two active ones for a key would take none.
    if (m_undoKey) {
        m_undoKey->setEnabled(!fromMenuBar);
        m_redoKey->setEnabled(!fromMenuBar);
    }
    menuAction(QStringLiteral("mi_Undo"))->setEnabled(m_ctx.canUndo());
    menuAction(QStringLiteral("mi_Redo"))->setEnabled(m_ctx.canRedo());
    const TreeMenuState st = Editor::ComputeTreeMenuState(m_cfg, focusedNode(), selectedNodes());
    auto apply = [this](const char *name, const MenuItemState &s) {
        QAction *a = menuAction(QString::fromLatin1(name));
        a->setEnabled(s.enabled);
        // Setting the mark by code emits no triggered signal, so the connected commands do not run
        // from here.
        if (a->isCheckable())
            a->setChecked(s.checked);
    };
    apply("mi_Copy", st.copy);
    apply("mi_Paste", st.paste);
    apply("mi_Delete", st.del);
    apply("mi_ExtraTriggers", st.extraTriggers);
    apply("mi_ShortPress", st.shortPress);
    apply("mi_LongPress", st.longPress);
    apply("mi_PowerLoss", st.powerLoss);
    apply("mi_OnlyEvening", st.onlyEvening);
    apply("mi_OnlyDaytime", st.onlyDaytime);
    apply("mi_EmailStandard", st.emailStandard);
    apply("mi_EmailAlarm", st.emailAlarm);
    apply("mi_Group", st.group);
    apply("mi_HideWeb", st.hideWeb);
    apply("mi_HideAlexa", st.hideAlexa);
    apply("mi_FastRepeat", st.fastRepeat);
    // The editing shortcuts stay usable while the menu is closed.
    menuAction(QStringLiteral("mi_Copy"))->setEnabled(true);
    menuAction(QStringLiteral("mi_Paste"))->setEnabled(true);
    // Disabled, the action would not answer to its key. Without a focused node it stays usable,
    // and deleteNodes returns at once if nothing is selected.
    menuAction(QStringLiteral("mi_Delete"))->setEnabled(st.del.enabled || !focusedNode());
    menuAction(QStringLiteral("mi_Undo"))->setEnabled(m_ctx.canUndo());
}

void SceneTreeView::syncMenu()
{
    updateMenuState(m_menuFromBar);
}

void SceneTreeView::toggleShortPress()
{
    // Acts on the first selected node in tree order. The whole tree is repainted, not one row,
    // because a role can change on other scenes too.
    if (Editor::ToggleRole(m_cfg, firstSelected(), SceneRole::ShortPress))
        refreshAll();
}

void SceneTreeView::toggleLongPress()
{
    if (Editor::ToggleRole(m_cfg, firstSelected(), SceneRole::LongPress))
        refreshAll();
}

void SceneTreeView::togglePowerLoss()
{
    if (Editor::ToggleRole(m_cfg, firstSelected(), SceneRole::PowerLoss))
        refreshAll();
}

void SceneTreeView::toggleOnlyEvening()
{
    SceneNode *n = firstSelected();
    // The row is repainted and the configuration marked only if the toggle reports a change.
    if (Editor::ToggleOnlyEvening(n)) {
        m_model->nodeChanged(n);
        m_cfg.MarkChanged();
    }
}

void SceneTreeView::toggleOnlyDaytime()
{
    SceneNode *n = firstSelected();
    if (Editor::ToggleOnlyDaytime(n)) {
        m_model->nodeChanged(n);
        m_cfg.MarkChanged();
    }
}

// Reads both e-mail marks from the menu and writes them to the first selected node together. The
// marks must therefore match that node, which the menu ensures when it opens and flipMenuItem when
// the call comes from elsewhere.
void SceneTreeView::applyEmail()
{
    SceneNode *n = firstSelected();
    if (Editor::SetEmailFlags(n, menuAction(QStringLiteral("mi_EmailStandard"))->isChecked(),
                      menuAction(QStringLiteral("mi_EmailAlarm"))->isChecked())) {
        m_model->nodeChanged(n);
        m_cfg.MarkChanged();
    }
}

// Does what a click on the item would do to its mark. Syncing comes first, because otherwise the
// mark of an earlier selection would be flipped. setChecked does not emit triggered, so the caller
// must run the matching apply function itself.
void SceneTreeView::flipMenuItem(const char *name)
{
    syncMenu();
    QAction *a = menuAction(QString::fromLatin1(name));
    a->setChecked(!a->isChecked());
}

void SceneTreeView::toggleEmailStandard()
{
    flipMenuItem("mi_EmailStandard");
    applyEmail();
}

void SceneTreeView::toggleEmailAlarm()
{
    flipMenuItem("mi_EmailAlarm");
    applyEmail();
}

void SceneTreeView::applyGroup()
{
    const auto sel = selectedNodes();
    if (sel.empty())
        return;
    m_ctx.SaveUndoPoint();
    // The first two selected nodes in tree order are offered as partners; further ones are
    // ignored, and with a single node the partner is null.
    SceneNode *scene = sel[0];
    SceneNode *next = sel.size() > 1 ? sel[1] : nullptr;
    if (Editor::ToggleGroup(m_cfg, scene, next)) {
        m_cfg.MarkChanged();
        refreshAll();
    }
}

void SceneTreeView::toggleGroup()
{
    flipMenuItem("mi_Group");
    applyGroup();
}

void SceneTreeView::applyHideWeb()
{
    const auto sel = selectedNodes();
    // One value goes to the whole selection: if the mark is set, a mixed selection is not inverted
    // scene by scene but handed over as hidden.
    Editor::SetHideWeb(sel, menuAction(QStringLiteral("mi_HideWeb"))->isChecked());
    for (SceneNode *n : sel)
        m_model->nodeChanged(n);
    m_cfg.MarkChanged();
}

void SceneTreeView::toggleHideWeb()
{
    flipMenuItem("mi_HideWeb");
    applyHideWeb();
}

void SceneTreeView::applyHideAlexa()
{
    SceneNode *n = firstSelected();
    // The option exists for manual triggers alone; with another first node nothing is written.
    if (!Editor::IsTriggerNode(n) || n->data.kind != nkManual)
        return;
    n->data.hideAlexa = menuAction(QStringLiteral("mi_HideAlexa"))->isChecked();
    m_model->nodeChanged(n);
    m_cfg.setChangedFlagOnly();
}

void SceneTreeView::toggleHideAlexa()
{
    flipMenuItem("mi_HideAlexa");
    applyHideAlexa();
}

void SceneTreeView::toggleFastRepeat()
{
    SceneNode *n = firstSelected();
    if (Editor::ToggleFastRepeat(n)) {
        // The record is switched first and the mark follows it, the reverse of the apply
        // functions. The command therefore works the same from the menu, where the click has
        // already flipped the mark, and from elsewhere.
        menuAction(QStringLiteral("mi_FastRepeat"))->setChecked(n->data.fastRepeat);
        m_model->nodeChanged(n);
        m_cfg.MarkChanged();
    }
}
