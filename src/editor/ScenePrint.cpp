/*
 * Paints a configuration's scene tree as a two-column table over as many pages as it needs.
 * PrintSceneTree opens the painter and hands it to Pages, whose constructor fixes the scale, page
 * height and fonts before run() walks the tree depth first. The drawing methods share m_y, the top
 * of the next row in page units: header() resets it, node() advances it and text() reads it.
 */
#include "editor/ScenePrint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include "model/Configuration.h"
#include "model/ActuatorOps.h"
#include "model/ModelTexts.h"

namespace {
constexpr qreal kWidth = 800;   // the tree's print width
constexpr qreal kColumn1 = 420; // where column 1 starts
constexpr qreal kIndent = 20;   // per level
constexpr qreal kPad = 4;
constexpr qreal kRow = 20;
constexpr qreal kTallRow = 24; // triggers, as in the tree (1.2 times)
constexpr qreal kHeaderRow = 24;

// Pixel sizes of the tree's fonts at 96 dpi in page units (9, 10 and 8 point).
QFont pageFont(const QString &family, int pixels, bool bold)
{
    QFont f = family.isEmpty() ? QFont() : QFont(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

class Pages
{
public:
    Pages(QPagedPaintDevice &device, QPainter &p, const Configuration &cfg, const ScenePrintOptions &o)
        : m_device(device), m_p(p), m_cfg(cfg), m_o(o), m_byIndex(Model::ActuatorsByIndex(cfg.actuators))
    {
        const QRect page = p.viewport();
        // One factor serves both directions: a viewport 1600 wide and 2200 high gives a scale of 2
        // and a page height of 1100 units.
        const qreal scale = page.width() / kWidth;
        p.scale(scale, scale);
        m_height = page.height() / scale;
        m_normal = pageFont(o.fontFamily, 12, false);
        m_trigger = pageFont(o.fontFamily, 13, true);
        m_small = pageFont(o.fontFamily, 11, false);
    }

    void run()
    {
        header();
        for (const auto &t : m_cfg.scenes.children())
            node(*t, 0);
    }

private:
    void text(const QFont &font, qreal x, qreal right, qreal rowHeight, const QString &s)
    {
        if (s.isEmpty() || right - x <= 0)
            return;
        m_p.setFont(font);
        // Measured with the font that draws, so a long text is cut with an ellipsis before `right`
        // instead of running into the next column.
        const QString shown = QFontMetricsF(font, &m_device).elidedText(s, Qt::ElideRight, right - x);
        m_p.drawText(QRectF(x, m_y, right - x, rowHeight), Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    void header()
    {
        m_y = 0;
        const QFont bold = pageFont(m_o.fontFamily, 12, true);
        text(bold, kPad, kColumn1 - kPad, kHeaderRow, m_o.header0);
        text(bold, kColumn1 + kPad, kWidth - kPad, kHeaderRow, m_o.header1);
        m_p.drawLine(QPointF(0, kHeaderRow), QPointF(kWidth, kHeaderRow));
        m_y = kHeaderRow + 4;
    }

    void node(const SceneNode &n, int depth)
    {
        const bool trigger = depth == 0;
        // Top-level nodes of other kinds keep the bold trigger font but get the normal row height.
        const qreal h = trigger && (n.data.kind == nkManual || n.data.kind == nkTimeTrigger
                                    || n.data.kind == nkTemperatureTrigger || n.data.kind == nkSenderTrigger)
                            ? kTallRow
                            : kRow;
        // Tested before drawing, so a row that would cross the bottom edge moves whole: at height
        // 1100, a row of 20 starting at 1088 would end at 1108.
        if (m_y + h > m_height) {
            m_device.newPage();
            header();
        }
        const QFont &f0 = trigger ? m_trigger : n.data.kind == nkActuatorCommand ? m_small : m_normal;
        const QFont &f1 = trigger ? m_trigger : m_normal;
        text(f0, kPad + depth * kIndent, kColumn1 - kPad, h, Model::SceneColumnText(m_cfg, n, 0, &m_byIndex));
        text(f1, kColumn1 + kPad, kWidth - kPad, h, Model::SceneColumnText(m_cfg, n, 1, &m_byIndex));
        // Must advance before the children are drawn, as they start at m_y.
        m_y += h;
        for (const auto &c : n.children())
            node(*c, depth + 1);
    }

    QPagedPaintDevice &m_device;
    QPainter &m_p;
    const Configuration &m_cfg;
    const ScenePrintOptions &m_o;
    const ActuatorIndexMap m_byIndex;
    QFont m_normal, m_trigger, m_small;
    qreal m_height = 0;
    qreal m_y = 0;
};
}

bool Editor::PrintSceneTree(QPagedPaintDevice &device, const Configuration &cfg, const ScenePrintOptions &options)
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    Pages(device, p, cfg, options).run();
    return p.end();
}
