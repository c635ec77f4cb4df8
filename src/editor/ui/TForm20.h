#pragma once
// "Marker Auswahl": the marker condition of the selected scene-tree nodes, one row per
// marker ("egal", "EIN", "AUS"), combined with "UND" or "ODER". Docks to the left of the
// main window. The nodes are the editing context's selection.
#include <QWidget>
#include <array>

#include "editor/MarkerLogic.h"
#include "model/Tree.h"

class Configuration;
class EditingContext;
class QComboBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class MarkerShape;

class TForm20 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm20(EditingContext &ctx, QWidget *parent = nullptr);

    // Shows the focused node's condition (all lists disabled without one), rewrites the labels.
    void refresh();
    void rewriteLabels();
    // Writes the rows' condition into every selected node, repaints, marks changed.
    void applyCondition();

    // Docks the window to the left of the main window (moving the main window first when
    // it fills the screen); then followMain keeps it there.
    void dockTo(QWidget *main);
    void followMain(QWidget *main);

    QComboBox *rowList(int marker) const { return m_lists[size_t(marker)]; }
    QLabel *rowLabel(int marker) const { return m_labels[size_t(marker)]; }
    QWidget *rowShape(int marker) const;
    QRadioButton *andButton() const { return m_and; }
    QRadioButton *orButton() const { return m_or; }
    Markers::States rowStates() const;

    // A mouse button released on a row's shape.
    void shapeReleased(int marker, Qt::MouseButton button);

signals:
    // A label was clicked: "Marker konfigurieren" for that marker.
    void configureMarker(int marker);
    // The condition was written (the tree repaints the nodes, the status strip redraws).
    void conditionApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintShapes();
    void placeRows();

    EditingContext &m_ctx;
    Configuration &m_cfg;
    QRadioButton *m_and = nullptr, *m_or = nullptr;
    std::array<QLabel *, Markers::kCount> m_labels{};
    std::array<QComboBox *, Markers::kCount> m_lists{};
    std::array<MarkerShape *, Markers::kCount> m_shapes{};
    bool m_loading = false;
    QScrollArea *m_scroll = nullptr;
};
