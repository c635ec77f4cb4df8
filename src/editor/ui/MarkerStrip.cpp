/*
 * Draws the marker condition of one tree node as a strip of small numbered cells. The widget
 * repaints when the context reports a new focused node and hands that node to the free paint
 * function, which keeps no state and can draw into any painter. Without a node just the background
 * is drawn.
 */
#include "editor/ui/MarkerStrip.h"

#include "editor/EditingContext.h"
#include "editor/MarkerLogic.h"
#include "model/Configuration.h"
#include "model/TreeData.h"

#include <QPainter>

void PaintMarkerStrip(QPainter &p, const QRect &r, const Configuration &cfg, const TTreeData *node, const QColor &face)
{
    p.fillRect(r, face);
    if (!node)
        return;
    // One pixel per column is the gap: a width of 320 gives cells of 9 pixels at a pitch of 10. A
    // rectangle too small for a 1 pixel cell stays blank.
    const int cellW = r.width() / 32 - 1;
    const int rowH = r.height() / 2;
    if (cellW < 1 || rowH < 1)
        return;
    QFont f = p.font();
    f.setPointSize(6);
    p.setFont(f);
    for (int i = 0; i < Markers::kCount; ++i) {
        const Markers::State s = Markers::stateOf(*node, i);
        if (s == Markers::State::DontCare)
            continue;
        const MarkerInfo &m = cfg.markers[size_t(i)];
        // Index 37 lands in column 5 of the second row and is labelled 38.
        const int col = i % 32, row = i / 32;
        const QRect cell(r.left() + col * (cellW + 1), r.top() + row * rowH, cellW, rowH - 1);
        const qint32 bgr = s == Markers::State::On ? m.markerOnColor : m.markerOffColor;
        p.fillRect(cell, QColor::fromRgb(Markers::bgrToRgb(bgr)));
        if (node->markerOr) {
            p.setPen(Qt::blue);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        p.setPen(Qt::black);
        p.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
    }
}

MarkerStrip::MarkerStrip(EditingContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SB_MarkerStrip"));
    connect(&m_ctx, &EditingContext::focusedNodeChanged, this, [this] { update(); });
}

void MarkerStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    SceneNode *node = m_ctx.focusedNode();
    PaintMarkerStrip(p, rect(), m_ctx.configuration(), node ? &node->data : nullptr,
                     palette().color(QPalette::Button));
}
