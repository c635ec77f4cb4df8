/*
 * Presents the scene tree to Qt views and announces changes made to it. Indexes carry the node
 * pointer itself, so a node is found from an index directly, while the way back needs the node's
 * row, which comes from a self-checking cache. Structural edits run through insertNode and
 * takeNode, called directly or through the ops object, so that the begin and end signals surround
 * the change. Changes to a node's fields are written first and then reported with nodeChanged or
 * allChanged.
 */
#include "editor/ui/SceneTreeModel.h"

#include <QColor>
#include <QFont>
#include <QMimeData>
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

// Q_INIT_RESOURCE must not be used inside a namespace, hence this function at file scope.
static void initEditorIcons()
{
    Q_INIT_RESOURCE(editor_icons);
}

namespace {
const char *const kMime = "application/x-harbix-scene-rows";

// Which picture pair a kind uses: 0 bmp1, 1 bmp2, 2 bmp3, 3 bmp4, 4 bmp15, 5 bmp16, 6 bmp17, 7 bmp18.
int pictureFor(quint8 kind)
{
    switch (kind) {
    case nkManual: return 0;
    case nkTimeTrigger: return 1;
    case nkTemperatureTrigger: case nkHumidityTrigger: return 2;
    case nkSenderTrigger: return 3;
    case nkActuatorCommand: return 4;
    case nkShortPause: case nkLongPause: return 5;
    case nkMarkerCommand: return 6;
    case nkRepeatScene: return 7;
    default: return -1;
    }
}

// An action counts as inactive when the top-level trigger above it is switched off; its own active
// flag plays no part. The loop climbs until the parent is the root, and if it ends on n itself,
// n's own flag decides, provided n is a trigger.
bool triggerInactive(const SceneNode *n)
{
    const SceneNode *t = n;
    while (t && t->parent() && !t->parent()->isRoot())
        t = t->parent();
    return t && t != n ? !t->data.active : (n->data.isTrigger() && !n->data.active);
}
}

// Lets the editing functions change the tree without knowing the model. Ownership follows the
// unique_ptr: insert hands the node to the tree and returns a plain pointer to it, take hands it
// back to the caller.
class SceneTreeModel::Ops : public SceneTreeOps
{
public:
    explicit Ops(SceneTreeModel &m) : m_m(m) {}
    SceneNode *insert(SceneNode *parent, int row, std::unique_ptr<SceneNode> node) override
    {
        return m_m.insertNode(parent, row, std::move(node));
    }
    std::unique_ptr<SceneNode> take(SceneNode *node) override { return m_m.takeNode(node); }
    void changed(SceneNode *node) override { m_m.nodeChanged(node); }
private:
    SceneTreeModel &m_m;
};

SceneTreeModel::SceneTreeModel(Configuration &cfg, QObject *parent)
    : QAbstractItemModel(parent), m_ops(std::make_unique<Ops>(*this)), m_cfg(cfg)
{
    m_header[0] = QStringLiteral("Szene");
    m_header[1] = QStringLiteral("Beschreibung");
}

SceneTreeModel::~SceneTreeModel() = default;

// An index of another model gives null, since its internal pointer would not be a SceneNode.
SceneNode *SceneTreeModel::nodeFromIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<SceneNode *>(index.internalPointer());
}

int SceneTreeModel::rowOf(const SceneNode *node) const
{
    const SceneNode *p = node->parent();
    if (!p)
        return -1;
    // A remembered row counts only if the parent still has this very node there. Inserts, removals
    // and sorting therefore need not touch the cache: if a row is inserted above row 3, the entry
    // 3 fails the check and the siblings are numbered again.
    auto it = m_rows.find(node);
    if (it != m_rows.end() && p->child(it->second) == node)
        return it->second;
    // Fill in the whole sibling list at once: the next look-ups are direct.
    if (m_rows.size() > m_rowLimit)
        m_rows.clear(); // entries of deleted nodes pile up otherwise
    // The loop runs on after the match, because the remaining siblings are to be remembered as
    // well.
    int found = -1;
    for (int i = 0; i < p->childCount(); ++i) {
        const SceneNode *c = p->child(i);
        m_rows[c] = i;
        if (c == node)
            found = i;
    }
    return found;
}

QModelIndex SceneTreeModel::indexFromNode(const SceneNode *node, int column) const
{
    // The root has no index of its own; the invalid index stands for it, as Qt expects of
    // top-level parents.
    if (!node || node->isRoot())
        return {};
    const int row = rowOf(node);
    if (row < 0)
        return {};
    return createIndex(row, column, const_cast<SceneNode *>(node));
}

void SceneTreeModel::setCheckSupport(bool on)
{
    if (m_checks == on)
        return;
    m_checks = on;
    allChanged();
}

void SceneTreeModel::setHeaderTexts(const QString &col0, const QString &col1)
{
    if (m_header[0] == col0 && m_header[1] == col1)
        return;
    m_header[0] = col0;
    m_header[1] = col1;
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

void SceneTreeModel::setDefaultRowHeight(int px)
{
    // No signal is sent, so set the height before the rows are laid out, as the tree view does in
    // its constructor.
    m_rowHeight = std::max(1, px);
}

void SceneTreeModel::setHighlight(int kind, int target)
{
    if (m_highlightKind == kind && m_highlightTarget == target)
        return;
    m_highlightKind = kind;
    m_highlightTarget = target;
    allChanged();
}

void SceneTreeModel::setUpdatingNode(const SceneNode *node)
{
    if (m_updating == node)
        return;
    // The new node is stored before either row is reported, so that a repaint of the old row
    // already finds it without the update colours.
    const SceneNode *old = m_updating;
    m_updating = node;
    if (old)
        nodeChanged(old);
    if (node)
        nodeChanged(node);
}

void SceneTreeModel::reload()
{
    beginResetModel();
    // Cleared directly and not through setUpdatingNode, which would look up the row of a node from
    // the replaced tree. The row cache is emptied for the same reason: its keys are node
    // addresses.
    m_updating = nullptr;
    m_rows.clear();
    // Leaves room for stale entries before rowOf empties the cache: a tree of 1000 nodes gets a
    // limit of 104000.
    m_rowLimit = 4 * size_t(m_cfg.scenes.totalCount()) + 100000;
    endResetModel();
}

void SceneTreeModel::nodeChanged(const SceneNode *node)
{
    const QModelIndex a = indexFromNode(node, 0);
    if (a.isValid())
        emit dataChanged(a, indexFromNode(node, 1));
}

void SceneTreeModel::allChanged()
{
    // One signal over the top level: a view repaints its whole viewport for a range, and
    // rows are painted from data() when shown, so the actions below need no signal of
    // their own (one per trigger made this quadratic in a large tree).
    const int n = m_cfg.scenes.childCount();
    if (n == 0)
        return;
    emit dataChanged(index(0, 0), index(n - 1, 1));
}

// A null parent means the top level, and the row is clamped: with 3 children, row 10 appends at 3
// and row -1 inserts at 0. The clamping must come before beginInsertRows, which has to announce
// the row really used.
SceneNode *SceneTreeModel::insertNode(SceneNode *parent, int row, std::unique_ptr<SceneNode> node)
{
    if (!parent)
        parent = &m_cfg.scenes;
    row = std::clamp(row, 0, parent->childCount());
    beginInsertRows(parent->isRoot() ? QModelIndex() : indexFromNode(parent), row, row);
    SceneNode *n = parent->insertChild(row, std::move(node));
    endInsertRows();
    return n;
}

std::unique_ptr<SceneNode> SceneTreeModel::takeNode(SceneNode *node)
{
    if (!node || !node->parent())
        return nullptr;
    SceneNode *parent = node->parent();
    const int row = node->indexInParent();
    // The caller may delete the taken branch, so the updating pointer must not stay on the node or
    // on something below it.
    if (m_updating && (m_updating == node || node->isAncestorOf(m_updating)))
        m_updating = nullptr;
    beginRemoveRows(parent->isRoot() ? QModelIndex() : indexFromNode(parent), row, row);
    auto p = parent->takeChild(row);
    endRemoveRows();
    return p;
}

void SceneTreeModel::removeNode(SceneNode *node)
{
    // The returned owner is dropped at once, which deletes the node and its children.
    takeNode(node);
}

void SceneTreeModel::sortByNumber()
{
    emit layoutAboutToBeChanged();
    // Views keep selection, focus and expansion in persistent indexes that hold row numbers. The
    // nodes behind them are noted before the sort and turned into indexes with their new rows
    // afterwards; without this the view's state would stick to row positions instead of scenes.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<SceneNode *, int>> nodes;
    nodes.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        nodes.emplace_back(nodeFromIndex(i), i.column());
    Editor::SortScenesByNumber(m_cfg.scenes);
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &[n, col] : nodes)
        after.append(indexFromNode(n, col));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

QModelIndex SceneTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column > 1)
        return {};
    const SceneNode *p = parent.isValid() ? nodeFromIndex(parent) : &m_cfg.scenes;
    // Children hang below column 0 alone, the usual rule for tree models; rowCount keeps to it as
    // well.
    if (!p || (parent.isValid() && parent.column() != 0))
        return {};
    SceneNode *c = p->child(row);
    return c ? createIndex(row, column, c) : QModelIndex();
}

QModelIndex SceneTreeModel::parent(const QModelIndex &child) const
{
    const SceneNode *n = nodeFromIndex(child);
    if (!n || !n->parent() || n->parent()->isRoot())
        return {};
    return indexFromNode(n->parent(), 0);
}

int SceneTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_cfg.scenes.childCount();
    if (parent.column() != 0)
        return 0;
    const SceneNode *n = nodeFromIndex(parent);
    return n ? n->childCount() : 0;
}

int SceneTreeModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QIcon SceneTreeModel::iconFor(quint8 kind) const
{
    // The icons are loaded on the first request and kept. The "b" picture is the one shown on
    // selected rows.
    if (!m_iconsLoaded) {
        initEditorIcons();
        static const char *const names[8] = {"bmp1", "bmp2", "bmp3", "bmp4", "bmp15", "bmp16", "bmp17", "bmp18"};
        for (int i = 0; i < 8; ++i) {
            const QString base = QStringLiteral(":/editor/icons/") + QLatin1String(names[i]);
            m_icons[i].addFile(base + QStringLiteral(".svg"), QSize(16, 16), QIcon::Normal);
            m_icons[i].addFile(base + QStringLiteral("b.svg"), QSize(16, 16), QIcon::Selected);
        }
        m_iconsLoaded = true;
    }
    const int p = pictureFor(kind);
    return p < 0 ? QIcon() : m_icons[p];
}

QVariant SceneTreeModel::data(const QModelIndex &index, int role) const
{
    const SceneNode *n = nodeFromIndex(index);
    if (!n)
        return {};
    const int col = index.column();
    const TTreeData &d = n->data;
    const bool trigger = n->parent() && n->parent()->isRoot();
    switch (role) {
    case Qt::DisplayRole:
        return Model::SceneColumnText(m_cfg, *n, col);
    case Qt::EditRole:
        // The description is edited as stored, while the display text is put together by the
        // model's text functions.
        return col == 1 ? d.text : Model::SceneColumnText(m_cfg, *n, col);
    case Qt::ToolTipRole: {
        const QString h = Model::SceneHint(m_cfg, *n, col);
        return h.isEmpty() ? QVariant() : QVariant(h);
    }
    case Qt::DecorationRole:
        return col == 0 ? QVariant(iconFor(d.kind)) : QVariant();
    case Qt::FontRole: {
        if (trigger) {
            QFont f;
            f.setPointSize(10);
            f.setBold(true);
            return f;
        }
        if (col == 0 && d.kind == nkActuatorCommand) {
            QFont f;
            f.setPointSize(8);
            return f;
        }
        return {};
    }
    case Qt::ForegroundRole:
        if (triggerInactive(n))
            return QColor(Qt::lightGray);
        return trigger ? QColor(0x44, 0x44, 0x44) : QColor(Qt::black);
    case Qt::BackgroundRole:
        // Triggers are left out, so the highlight marks just actions that match in both kind and
        // target.
        if (m_highlightKind != 0 && !trigger && d.kind == m_highlightKind && d.target == m_highlightTarget)
            return QColor(208, 255, 208);
        return {};
    case Qt::CheckStateRole:
        if (col == 0 && m_checks && trigger && n->state.checkType == ctCheckBox)
            return n->state.checkState == csChecked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::SizeHintRole: {
        // At a row height of 24 these triggers get 29 pixels (28.8 rounded); a humidity trigger
        // keeps the plain height.
        const bool tall = trigger && (d.kind == nkManual || d.kind == nkTimeTrigger || d.kind == nkTemperatureTrigger
                                      || d.kind == nkSenderTrigger);
        return QSize(-1, tall ? qRound(m_rowHeight * 1.2) : m_rowHeight);
    }
    case NodeKindRole:
        return int(d.kind);
    case InactiveRole:
        return triggerInactive(n);
    case HueColorRole:
        if (col == 1 && d.kind == nkActuatorCommand && d.command == 7) {
            const ActuatorNode *a = Model::FindActuatorByIndex(m_cfg, d.target);
            if (a && a->data.Protocol == ActProto::Hue) {
                const quint32 c = quint32(d.hueColor);
                // Red is in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
                return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
            }
        }
        return {};
    default:
        return {};
    }
}

// Accepts edits of top-level nodes alone: the description in column 1 and the check box in column
// 0. The node is written and reported to the views before the signal goes out, so receivers
// already see the new value.
bool SceneTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    SceneNode *n = nodeFromIndex(index);
    if (!n || !n->parent() || !n->parent()->isRoot())
        return false;
    if (role == Qt::EditRole && index.column() == 1) {
        QString t = value.toString();
        // Quotes are removed before trimming, so blanks that stood inside them go too: a text of
        // quote, blank, Licht, quote becomes Licht.
        t.remove(QLatin1Char('"'));
        t = t.trimmed();
        n->data.text = t;
        m_cfg.MarkChanged();
        nodeChanged(n);
        emit descriptionEdited(n);
        return true;
    }
    if (role == Qt::CheckStateRole && index.column() == 0) {
        const bool on = value.toInt() == Qt::Checked;
        n->state.checkState = on ? csChecked : csUnchecked;
        // The check box state and the active flag are kept equal; the grey text of inactive rows
        // depends on the latter.
        n->data.active = on;
        m_cfg.MarkChanged();
        nodeChanged(n);
        // The actions take their colour from the trigger's flag, so their rows need a repaint too.
        for (const auto &c : n->children())
            nodeChanged(c.get());
        emit activeToggled(n);
        return true;
    }
    return false;
}

Qt::ItemFlags SceneTreeModel::flags(const QModelIndex &index) const
{
    const SceneNode *n = nodeFromIndex(index);
    // Empty space lets a drop through here; the tree view's own drop code then refuses it because
    // no row is hit.
    if (!n)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const bool trigger = n->parent() && n->parent()->isRoot();
    if (trigger && index.column() == 1)
        f |= Qt::ItemIsEditable;
    if (trigger && index.column() == 0 && m_checks && n->state.checkType == ctCheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SceneTreeModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return m_header[section];
    return {};
}

Qt::DropActions SceneTreeModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions SceneTreeModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList SceneTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kMime)};
}

QMimeData *SceneTreeModel::mimeData(const QModelIndexList &) const
{
    // The rows themselves travel inside the view (drags stay within the tree).
    auto *m = new QMimeData;
    // The content is a mere marker for the format check; the caller takes ownership of the object.
    m->setData(QString::fromLatin1(kMime), QByteArray("rows"));
    return m;
}
