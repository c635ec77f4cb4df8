#pragma once
// The marker condition of the focused node in the status bar: two rows of 32 cells,
// markers 1 to 32 above and 33 to 64 below; a taking-part marker's cell is filled with its
// on or off colour and shows its number; with "ODER" each such cell gets a blue frame. The
// node is the editing context's focused node.
#include <QWidget>

#include "model/Tree.h"

class Configuration;
class EditingContext;
class QPainter;

// Paints the strip into r (also used for printing and tests).
void PaintMarkerStrip(QPainter &p, const QRect &r, const Configuration &cfg, const TTreeData *node,
                      const QColor &face);

class MarkerStrip : public QWidget
{
    Q_OBJECT
public:
    explicit MarkerStrip(EditingContext &ctx, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    EditingContext &m_ctx;
};
