#pragma once
// Item model over Configuration::scenes: two columns, triggers at the top level and their
// actions below. Texts come from the model's text functions; the model never resets on an
// ordinary edit, only when the trees are replaced (open, "Neu", undo/redo).
#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <unordered_map>
#include <vector>
#include "editor/SceneEditing.h"
#include "model/Tree.h"

class Configuration;

class SceneTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Extra roles for the row delegate.
    enum Roles {
        NodeKindRole = Qt::UserRole + 1, // quint8 kind
        InactiveRole,                    // inactive trigger or action under one
        HueColorRole,                    // QColor of a Hue "Farbe" action (column 1), else invalid
    };

    explicit SceneTreeModel(Configuration &cfg, QObject *parent = nullptr);
    ~SceneTreeModel() override;

    Configuration &configuration() const { return m_cfg; }
    SceneNode *nodeFromIndex(const QModelIndex &index) const;
    QModelIndex indexFromNode(const SceneNode *node, int column = 0) const;

    // Check boxes shown ("Szenen deaktivieren").
    void setCheckSupport(bool on);
    bool checkSupport() const { return m_checks; }
    void setHeaderTexts(const QString &col0, const QString &col1);
    // Row height at 96 dpi is 24; triggers of kinds 0, 2, 3, 9 are 1.2 times as high.
    void setDefaultRowHeight(int px);
    int defaultRowHeight() const { return m_rowHeight; }

    // The trees were replaced from outside: rebuild everything.
    void reload();
    // One node's fields changed: repaint its row.
    void nodeChanged(const SceneNode *node);
    // All texts may have changed (language, actuator or marker names).
    void allChanged();

    // Structural edits; each keeps the view's state for the rest of the tree.
    SceneNode *insertNode(SceneNode *parent, int row, std::unique_ptr<SceneNode> node);
    std::unique_ptr<SceneNode> takeNode(SceneNode *node);
    void removeNode(SceneNode *node);
    // Replaces the order of all levels (sort): emits layout signals.
    void sortByNumber();
    // Edits for the logic functions: every insert/take is announced to the views.
    SceneTreeOps &ops() { return *m_ops; }

    // "Gleiche Aktoren hervorheben": rows of this kind (1 or 8) and target get the
    // highlight background; kind 0 switches it off.
    void setHighlight(int kind, int target);
    // The node being updated ("Aktualisieren") is drawn in the update colours.
    void setUpdatingNode(const SceneNode *node);
    const SceneNode *updatingNode() const { return m_updating; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

signals:
    // A trigger's description was edited or its check box toggled.
    void descriptionEdited(SceneNode *node);
    void activeToggled(SceneNode *node);

private:
    class Ops;
    QIcon iconFor(quint8 kind) const;
    // The node's row among its siblings; remembered, and checked on every use, so that
    // large sibling lists are not searched again for each index.
    int rowOf(const SceneNode *node) const;
    mutable std::unordered_map<const SceneNode *, int> m_rows;
    size_t m_rowLimit = 100000;
    std::unique_ptr<SceneTreeOps> m_ops;
    int m_highlightKind = 0;
    int m_highlightTarget = -1;
    const SceneNode *m_updating = nullptr;

    Configuration &m_cfg;
    bool m_checks = false;
    QString m_header[2];
    int m_rowHeight = 24;
    mutable QIcon m_icons[8];
    mutable bool m_iconsLoaded = false;
};
