#pragma once
// The actuator registry as the manager's multi-column tree: the column texts and hints,
// the zone rows' font and height, the tints, editing of the editable cells, sorting by a
// column, and drag and drop (handed to the window, which takes the undo snapshot first).
#include <QAbstractItemModel>
#include <QStringList>

#include "actuators/ManagerOps.h"
#include "model/Tree.h"

class Configuration;

class ActuatorTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles { NodeRole = Qt::UserRole + 1, IconIndexRole, UpdateRowRole /* the row "Aktualisieren" will overwrite */ };
    static constexpr int ColumnCount = 8;

    explicit ActuatorTreeModel(Configuration &cfg, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    ActuatorNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const ActuatorNode *node, int column = 0) const;
    // After structural changes of the registry (or around them: beginReset before the
    // nodes change, endReset after).
    void reload();
    void beginReset()
    {
        beginResetModel();
        m_focused = m_update = nullptr; // the nodes may go
    }
    void endReset() { endResetModel(); }
    // Whether the node is (still) part of the registry.
    bool contains(const ActuatorNode *node) const;
    // Repaints every row (texts depend on markers, extenders, the open page...).
    void refreshAll();

    // What the texts and tints depend on.
    void setShowIndex(bool on);
    bool showIndex() const { return m_showIndex; }
    void setFocusedNode(const ActuatorNode *node); // header texts of columns 1, 3, 6, 7
    void setOpenPage(int page);                    // light green rows
    void setUpdateNode(const ActuatorNode *node);  // yellow while "Aktualisieren" asks
    void setExtenderNames(const QStringList &names) { m_extenderNames = names; }

signals:
    // A committed cell text (column 0: outcome of the rename rules).
    void cellCommitted(ActuatorNode *node, int column, const RenameOutcome &outcome);
    // The "Typ" list of an IR/433/868 actuator chose a protocol.
    void protocolChosen(ActuatorNode *node);
    // A drop on the tree (queued, after the drag finished).
    void moveRequested(ActuatorNode *dragged, ActuatorNode *target, RegistryDrop pos);

private:
    Configuration &m_cfg;
    bool m_showIndex = false;
    const ActuatorNode *m_focused = nullptr;
    const ActuatorNode *m_update = nullptr;
    int m_openPage = -1;
    QStringList m_extenderNames;
};

// The icon of a row in the program's shared icon list (a selected row uses the next one).
int ActuatorRowIcon(const TTreeDataAktor &a, bool selected);
// Whether the "Typ" cell of this actuator offers the IR/433/868 list.
bool OffersProtocolList(const TTreeDataAktor &a);
