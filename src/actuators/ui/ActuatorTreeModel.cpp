/*
 * Presents the actuator tree of the configuration to a Qt view and takes edits, sorting and drags
 * back from it. An index carries the address of its node, and the root is never a row: the invalid
 * index stands for it. Cell edits are written straight into the node and then announced by
 * signals, while a drop only asks for a move through moveRequested. The focused node, the open
 * page, the update node and the index switch are view state that changes headers, colours and
 * texts but not the tree. As indexes hold raw node addresses, code that adds or removes nodes
 * elsewhere must have the model reset.
 */
#include "actuators/ui/ActuatorTreeModel.h"

#include "base/Translate.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QMetaObject>
#include <QMimeData>
#include <QSize>

#include <algorithm>

namespace {
const QString kMime = QStringLiteral("application/x-harbix-actuator-node");

// Only these pages have their matching actuators tinted in the tree; with another page open,
// data() gives no green background.
bool tintedPage(int page)
{
    switch (page) {
    case ManagerPage::FS20:
    case ManagerPage::Trust:
    case ManagerPage::Uniroll:
    case ManagerPage::Sonos:
    case ManagerPage::IrRfLan:
    case ManagerPage::Camera:
    case ManagerPage::Gira: return true;
    default: return false;
    }
}

// The row icons: one small glyph per kind of row, a brighter one for selected rows
// (the icon after it in the shared list).
QIcon rowIcon(int icon)
{
    // Each icon is painted once and then served from the cache. The key is the even base number,
    // since the brighter variant is stored in the same QIcon under its Selected mode.
    static QHash<int, QIcon> cache;
    if (icon < 0)
        return {};
    auto it = cache.find(icon);
    if (it != cache.end())
        return *it;
    struct Kind { int icon; QColor colour; char glyph; };
    static const Kind kinds[] = {{8, QColor(90, 110, 140), 'Z'},  {10, QColor(120, 90, 50), 'J'},
                                 {12, QColor(40, 120, 60), 'S'},  {14, QColor(150, 80, 150), 'I'},
                                 {16, QColor(200, 150, 30), 'D'}, {18, QColor(60, 60, 60), 'K'},
                                 {20, QColor(180, 40, 40), 'R'},  {22, QColor(30, 100, 180), 'L'},
                                 {24, QColor(80, 80, 160), 'P'},  {26, QColor(0, 140, 160), 'A'}};
    // Grey with a question mark remains for a number that is not in the table.
    QColor colour(128, 128, 128);
    char glyph = '?';
    for (const Kind &k : kinds)
        if (k.icon == icon)
            colour = k.colour, glyph = k.glyph;
    auto paint = [&](bool selected) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(selected ? colour.lighter(140) : colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(glyph)));
        return pm;
    };
    QIcon i;
    i.addPixmap(paint(false), QIcon::Normal);
    i.addPixmap(paint(true), QIcon::Selected);
    return *cache.insert(icon, i);
}

bool showsCodes(quint8 p)
{
    return p == ActProto::IR || p == ActProto::Rf433 || p == ActProto::Rf868 || p == ActProto::Homematic
        || p == ActProto::PcCommand;
}
}

// Maps the switch type to an even icon number, and the odd number after it is the selected
// variant: type 13 gives 20, or 21 when selected. Unlisted types give -1, for which rowIcon
// returns an empty icon.
int ActuatorRowIcon(const TTreeDataAktor &a, bool selected)
{
    int icon = -1;
    switch (a.SwitchType) {
    case 0: case 33: icon = 12; break;
    case 1: icon = 16; break;
    case 8: icon = 8; break;
    case 10: case 11: icon = 10; break;
    case 13: case 19: case 20: case 25: icon = 20; break;
    case 14: icon = 18; break;
    case 17: icon = 22; break;
    case 28: icon = 26; break;
    case 29: icon = 14; break;
    case 31: icon = 24; break;
    default: break;
    }
    return icon < 0 ? -1 : icon + (selected ? 1 : 0);
}

// These are the same three protocols that setData can write from the list, so both places must
// change together.
bool OffersProtocolList(const TTreeDataAktor &a)
{
    return !a.isZone() && (a.Protocol == ActProto::IR || a.Protocol == ActProto::Rf433 || a.Protocol == ActProto::Rf868);
}

ActuatorTreeModel::ActuatorTreeModel(Configuration &cfg, QObject *parent) : QAbstractItemModel(parent), m_cfg(cfg) {}

ActuatorNode *ActuatorTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ActuatorNode *>(index.internalPointer()) : nullptr;
}

// The row is worked out from the node's present position, so the index is valid only until the
// tree changes. Null and the root both give the invalid index.
QModelIndex ActuatorTreeModel::indexOf(const ActuatorNode *node, int column) const
{
    if (!node || node->isRoot())
        return {};
    return createIndex(node->indexInParent(), column, const_cast<ActuatorNode *>(node));
}

QModelIndex ActuatorTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const ActuatorNode *p = parent.isValid() ? nodeOf(parent) : &m_cfg.actuators;
    if (!p || column < 0 || column >= ColumnCount)
        return {};
    ActuatorNode *c = p->child(row);
    return c ? createIndex(row, column, c) : QModelIndex();
}

QModelIndex ActuatorTreeModel::parent(const QModelIndex &child) const
{
    const ActuatorNode *n = nodeOf(child);
    // A top-level node hangs under the root, which has no index of its own, so its parent is the
    // invalid index.
    if (!n || !n->parent() || n->parent()->isRoot())
        return {};
    return indexOf(n->parent());
}

int ActuatorTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children; the other cells of a row report none.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const ActuatorNode *p = parent.isValid() ? nodeOf(parent) : &m_cfg.actuators;
    return p ? p->childCount() : 0;
}

int ActuatorTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant ActuatorTreeModel::data(const QModelIndex &index, int role) const
{
    const ActuatorNode *n = nodeOf(index);
    if (!n)
        return {};
    const TTreeDataAktor &a = n->data;
    switch (role) {
    case Qt::DisplayRole:
        // The index number is left out while the node is being edited, even when the switch for it
        // is on.
        return Model::ActuatorColumnText(m_cfg, *n, index.column(), m_showIndex && !a.Editing, m_extenderNames);
    case Qt::EditRole:
        // The editor starts with the plain name, without the index number; setData compares
        // against this same text to detect an unchanged commit.
        if (index.column() == 0)
            return Model::NodeDisplayName(a);
        return Model::ActuatorColumnText(m_cfg, *n, index.column(), false, m_extenderNames);
    case Qt::ToolTipRole: {
        const QString hint = Model::ActuatorHint(*n, index.column());
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::FontRole:
        if (a.isZone()) {
            QFont f;
            f.setPointSize(10);
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::SizeHintRole:
        // Zone rows are a fifth higher than the default, cut to whole pixels; the width of -1
        // leaves the column width open.
        if (a.isZone())
            return QSize(-1, int(kDefaultNodeHeight * 1.2));
        return {};
    case Qt::BackgroundRole:
        // Tested first, so the yellow of the row being updated wins over the green of the open
        // page.
        if (n == m_update)
            return QBrush(QColor(255, 255, 160));
        if (!a.isZone() && tintedPage(m_openPage) && Actuators::PageOfProtocol(a.Protocol) == m_openPage)
            return QBrush(QColor(220, 245, 220));
        return {};
    case Qt::DecorationRole:
        // The unselected number is enough here, because the icon already holds the pixmap for
        // selected rows.
        if (index.column() == 0)
            return rowIcon(ActuatorRowIcon(a, false));
        return {};
    case NodeRole: return QVariant::fromValue<void *>(const_cast<ActuatorNode *>(n));
    case IconIndexRole: return ActuatorRowIcon(a, false);
    case UpdateRowRole: return n == m_update;
    default: return {};
    }
}

bool ActuatorTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ActuatorNode *n = nodeOf(index);
    if (!n || role != Qt::EditRole)
        return false;
    // Cleared before the value is looked at, so editing ends whether or not the new text is
    // accepted.
    n->data.Editing = false;
    const int col = index.column();
    RenameOutcome outcome;
    if (col == 0) {
        // The shown name can differ from the stored one, so writing it back would replace a
        // placeholder with its displayed text. The row is still repainted, and cellCommitted is
        // not sent.
        const QString typed = value.toString();
        // Committing the shown name unchanged keeps the stored one (placeholders included).
        if (Actuators::CleanCellText(typed) == Model::NodeDisplayName(n->data)) {
            emit dataChanged(this->index(index.row(), 0, index.parent()),
                             this->index(index.row(), ColumnCount - 1, index.parent()));
            return true;
        }
        outcome = Actuators::CommitNodeName(m_cfg, *n, typed, n->data.Name);
    } else if (col == 2 && OffersProtocolList(n->data)) {
        // The position in this array is the position in the offered list: 0 infrared, 1 Rf433, 2
        // Rf868.
        static const quint8 protos[] = {ActProto::IR, ActProto::Rf433, ActProto::Rf868};
        const int choice = value.toInt();
        if (choice < 0 || choice > 2)
            return false;
        n->data.Protocol = protos[choice];
        emit dataChanged(this->index(index.row(), 0, index.parent()),
                         this->index(index.row(), ColumnCount - 1, index.parent()));
        // This path reports through protocolChosen instead of cellCommitted.
        emit protocolChosen(n);
        return true;
    } else if (Actuators::IsCellEditable(n->data, col)) {
        Actuators::CommitCellText(n->data, col, value.toString());
        outcome.accepted = true;
    } else {
        return false;
    }
    // The whole row is announced, since one edit can change the text of other columns too.
    emit dataChanged(this->index(index.row(), 0, index.parent()), this->index(index.row(), ColumnCount - 1, index.parent()));
    // Also sent when a rename was refused, so the receiver has to read the outcome to know whether
    // to show a message or refresh markers.
    emit cellCommitted(n, col, outcome);
    return true;
}

QVariant ActuatorTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles follow the focused node: a zone shows other captions than an actuator in columns
    // 1 and 3, and the protocol decides columns 6 and 7.
    const bool zone = m_focused && m_focused->data.isZone();
    const quint8 p = m_focused && !zone ? m_focused->data.Protocol : 0;
    switch (section) {
    case 0: return Translate(QStringLiteral("Beschreibung"));
    case 1: return Translate(zone ? QStringLiteral("Hintergrund") : QStringLiteral("Geräte ID"));
    case 2: return Translate(QStringLiteral("Typ"));
    case 3: return Translate(zone ? QStringLiteral("Sensor") : QStringLiteral("Extender"));
    case 4: return Translate(QStringLiteral("Marker"));
    case 5: return Translate(QStringLiteral("Notiz"));
    case 6:
    case 7: {
        // Sections 6 and 7 become the numbers 1 and 2.
        const QString n = QString::number(section - 5);
        if (p == ActProto::Lan)
            return QStringLiteral("URL ") + n;
        if (showsCodes(p))
            return QStringLiteral("Code ") + n;
        return QString();
    }
    default: return {};
    }
}

Qt::ItemFlags ActuatorTreeModel::flags(const QModelIndex &index) const
{
    const ActuatorNode *n = nodeOf(index);
    // The invalid index is the root; it has to accept drops so that a node can be dropped between
    // top-level rows.
    if (!n)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (Actuators::IsCellEditable(n->data, index.column()) || (index.column() == 2 && OffersProtocolList(n->data)))
        f |= Qt::ItemIsEditable;
    return f;
}

// Reorders the stored tree itself, level by level, and not just its display. The model reset
// around it is needed because rows move at every depth.
void ActuatorTreeModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    std::function<void(ActuatorNode &)> sortChildren = [&](ActuatorNode &parent) {
        // The texts are taken while the nodes are still in the tree.
        std::vector<std::pair<QString, ActuatorNode::Ptr>> kids;
        std::vector<QString> keys;
        for (const auto &ch : parent.children())
            keys.push_back(Model::ActuatorColumnText(m_cfg, *ch, column, false, m_extenderNames));
        // Taking child 0 each time removes the nodes in the order in which the keys were read, so
        // every key stays with its node.
        for (const QString &key : keys)
            kids.emplace_back(key, parent.takeChild(0));
        // The stable sort leaves nodes with equal texts in their previous order. Descending order
        // swaps the comparison rather than reversing the list, so this holds in both directions.
        std::stable_sort(kids.begin(), kids.end(), [&](const auto &x, const auto &y) {
            const int c = QString::localeAwareCompare(x.first, y.first);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        for (auto &k : kids) {
            // The pointer in the pair is empty after the move, so the recursion works on the node
            // returned by appendChild.
            ActuatorNode *kept = parent.appendChild(std::move(k.second));
            sortChildren(*kept);
        }
    };
    sortChildren(m_cfg.actuators);
    endResetModel();
}

QStringList ActuatorTreeModel::mimeTypes() const
{
    return {kMime};
}

// Packs only the first valid index; further selected rows are not part of the drag. With no valid
// index the result is null and no drag data exists.
QMimeData *ActuatorTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // Moves stay within this tree: the node's address is enough.
    for (const QModelIndex &i : indexes)
        if (ActuatorNode *n = nodeOf(i)) {
            auto *m = new QMimeData;
            m->setData(kMime, QByteArray::number(quint64(quintptr(n))));
            return m;
        }
    return nullptr;
}

bool ActuatorTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &) const
{
    return data && data->hasFormat(kMime) && action == Qt::MoveAction;
}

bool ActuatorTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                     const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    // The address is only compared with the nodes of the tree until contains has found it, and is
    // not dereferenced before that.
    auto *dragged = reinterpret_cast<ActuatorNode *>(quintptr(data->data(kMime).toULongLong()));
    // Only a node of this tree is accepted.
    if (!contains(dragged))
        return false;
    ActuatorNode *holder = parent.isValid() ? nodeOf(parent) : &m_cfg.actuators;
    ActuatorNode *target = nullptr;
    RegistryDrop pos = RegistryDrop::On;
    // Translates Qt's row into a target and a side. With three children, row 1 means above the
    // second, row 3 below the third, and -1 on the holder itself. A holder without children is
    // always the target itself.
    if (row < 0) {
        target = holder;
    } else if (row < holder->childCount()) {
        target = holder->child(row);
        pos = RegistryDrop::Above;
    } else if (holder->hasChildren()) {
        target = holder->lastChild();
        pos = RegistryDrop::Below;
    } else {
        target = holder;
    }
    // A drop on the empty area ends up at the root, which is no target for a move.
    if (!target || target->isRoot())
        return false;
    // The view would remove the dragged rows after a successful move; the window moves
    // the node itself once the drag has ended.
    QMetaObject::invokeMethod(this, [this, dragged, target, pos] {
        // Checked again because the call runs later from the event queue, and either node may have
        // been deleted by then.
        if (contains(dragged) && contains(target))
            emit moveRequested(dragged, target, pos);
    }, Qt::QueuedConnection);
    return false;
}

void ActuatorTreeModel::reload()
{
    beginReset();
    endReset();
}

// Walks the tree comparing addresses only, so it can be asked about a pointer whose node may be
// gone. The walk stops at the match, which keeps found from being overwritten by a later node.
bool ActuatorTreeModel::contains(const ActuatorNode *node) const
{
    bool found = false;
    m_cfg.actuators.forEachDescendant([&](const ActuatorNode &n) {
        found = &n == node;
        return !found;
    });
    return found;
}

// Makes the view fetch texts, sizes and colours again while selection and expanded rows stay. No
// index is remapped, so this suits changes of display only, not moved, added or removed nodes.
void ActuatorTreeModel::refreshAll()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void ActuatorTreeModel::setShowIndex(bool on)
{
    m_showIndex = on;
    refreshAll();
}

void ActuatorTreeModel::setFocusedNode(const ActuatorNode *node)
{
    // headerData reads through this pointer, so it must be null or a living node; set it anew
    // before the node is deleted. Only the titles depend on it, so the rows need no refresh.
    m_focused = node;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void ActuatorTreeModel::setOpenPage(int page)
{
    m_openPage = page;
    refreshAll();
}

void ActuatorTreeModel::setUpdateNode(const ActuatorNode *node)
{
    // Only compared with row addresses in data(), where it selects the yellow background; null
    // marks no row.
    m_update = node;
    refreshAll();
}
