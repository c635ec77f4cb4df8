/*
 * Shows the marker condition of the focused node, one row per marker plus the choice of AND or OR,
 * and writes it to the selected nodes. refresh goes from the node to the controls; a change in a
 * list, a shape or a radio button goes the other way through applyCondition, which gathers all
 * rows again. m_loading separates the two directions: while it is set, index changes in the lists
 * are not applied. placeRows sets the column and window widths, and dockTo and followMain place
 * the window beside the main window.
 */
#include "editor/ui/TForm20.h"

#include "base/Translate.h"
#include "editor/EditingContext.h"
#include "model/Configuration.h"
#include "model/TreeData.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// The rounded 17 x 17 shape of a row.
class MarkerShape : public QWidget
{
public:
    MarkerShape(TForm20 *owner, int marker, QWidget *parent) : QWidget(parent), m_owner(owner), m_marker(marker)
    {
        setFixedSize(17, 17);
        setObjectName(QStringLiteral("sh_marker") + QString::number(marker));
    }
    // Invalid means neither on nor off; paintEvent then falls back to the button colour of the
    // palette.
    QColor colour = QColor();

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colour.isValid() ? colour : palette().color(QPalette::Button));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    void mouseReleaseEvent(QMouseEvent *e) override { m_owner->shapeReleased(m_marker, e->button()); }

private:
    TForm20 *m_owner;
    int m_marker;
};

namespace {
QColor fromBgr(qint32 bgr) { return QColor::fromRgb(Markers::bgrToRgb(bgr)); }

class ClickLabel : public QLabel
{
public:
    ClickLabel(std::function<void()> onClick, QWidget *parent) : QLabel(parent), m_click(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && m_click)
            m_click();
    }

private:
    std::function<void()> m_click;
};
}

TForm20::TForm20(EditingContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_cfg(ctx.configuration())
{
    setObjectName(QStringLiteral("TForm20"));
    setWindowTitle(QStringLiteral("Marker Auswahl"));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SB_Markers"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("PN_Markers"));

    auto *caption = new QLabel(QStringLiteral("Verknüpfung:"), content);
    caption->setObjectName(QStringLiteral("LB_Link"));
    caption->move(12, 12);
    m_and = new QRadioButton(QStringLiteral("UND"), content);
    m_and->setObjectName(QStringLiteral("RB_And"));
    m_and->setChecked(true);
    m_and->move(12, 36);
    m_or = new QRadioButton(QStringLiteral("ODER"), content);
    m_or->setObjectName(QStringLiteral("RB_Or"));
    m_or->move(100, 36);
    connect(m_and, &QRadioButton::clicked, this, &TForm20::applyCondition);
    connect(m_or, &QRadioButton::clicked, this, &TForm20::applyCondition);
    auto *line = new QFrame(content);
    line->setObjectName(QStringLiteral("BV_Separator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 70, 250, 2);

    // The order is tied to Markers::State: an entry's index is cast to a state and back, so the
    // entries cannot be reordered on their own.
    const QStringList items{QStringLiteral("egal"), QStringLiteral("EIN"), QStringLiteral("AUS")};
    for (int i = 0; i < Markers::kCount; ++i) {
        // Row 0 stands at 90 and row 63 at 90 + 30 * 63 = 1980, just above the end label at 2010.
        const int y = 90 + 30 * i;
        auto *label = new ClickLabel([this, i] { emit configureMarker(i); }, content);
        label->setObjectName(QStringLiteral("lb_marker") + QString::number(i));
        label->setText(QStringLiteral("Marker ") + QString::number(i + 1) + QLatin1Char(':'));
        label->setGeometry(12, y, 154, 21);
        auto *list = new QComboBox(content);
        list->setObjectName(QStringLiteral("cb_marker") + QString::number(i));
        list->addItems(items);
        list->setGeometry(170, y - 4, 64, 24);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Connected after addItems, because the first entry moves the index from -1 to 0 and would
        // start applyCondition before the shapes exist.
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                applyCondition();
        });
        // The mouse wheel scrolls the window; it changes a list only while that has the focus.
        list->setFocusPolicy(Qt::StrongFocus);
        list->installEventFilter(this);
        auto *shape = new MarkerShape(this, i, content);
        shape->move(240, y - 2 + 2);
        m_labels[size_t(i)] = label;
        m_lists[size_t(i)] = list;
        m_shapes[size_t(i)] = shape;
    }
    // An empty label below the last row extends the scroll range.
    auto *end = new QLabel(content);
    end->setObjectName(QStringLiteral("LB_End"));
    end->setGeometry(12, 2010, 10, 13);
    content->resize(270, 2030);
    scroll->setWidget(content);
    m_scroll = scroll;

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(scroll);
    placeRows();
    resize(width(), 600);
    refresh();
    // The rows show the focused node's condition.
    connect(&m_ctx, &EditingContext::focusedNodeChanged, this, [this] {
        // A hidden window does not follow the focus, so its rows may belong to an earlier node
        // until refresh runs again.
        if (isVisible())
            refresh();
    });
}

bool TForm20::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *list = qobject_cast<QComboBox *>(watched);
        if (list && !list->hasFocus()) {
            // The event goes straight to the scroll bar, and returning true keeps it from the
            // list, whose entry would otherwise change while the user only means to scroll.
            QCoreApplication::sendEvent(m_scroll->verticalScrollBar(), event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *TForm20::rowShape(int marker) const { return m_shapes[size_t(marker)]; }

Markers::States TForm20::rowStates() const
{
    Markers::States s{};
    for (int i = 0; i < Markers::kCount; ++i)
        s[size_t(i)] = Markers::State(qBound(0, m_lists[size_t(i)]->currentIndex(), 2));
    return s;
}

void TForm20::rewriteLabels()
{
    for (int i = 0; i < Markers::kCount; ++i)
        m_labels[size_t(i)]->setText(Markers::displayName(m_cfg, i) + QLatin1Char(':'));
    placeRows();
}

void TForm20::placeRows()
{
    // The lists are as wide as their longest entry in the language in use (at least the
    // design's 64 pixels); the shapes and the window follow.
    int listWidth = 64;
    for (QComboBox *list : m_lists)
        listWidth = qMax(listWidth, list->sizeHint().width());
    for (int i = 0; i < Markers::kCount; ++i) {
        QComboBox *list = m_lists[size_t(i)];
        list->setGeometry(list->x(), list->y(), listWidth, list->height());
        m_shapes[size_t(i)]->move(list->x() + listWidth + 6, m_shapes[size_t(i)]->y());
    }
    QWidget *content = m_scroll->widget();
    // With lists of 64 pixels the sum is 170 + 64 + 6 + 17 + 13 = 270, the design width; lists of
    // 80 pixels give 286. The fixed window width adds the vertical scroll bar, so the rows fit
    // without horizontal scrolling.
    content->resize(qMax(270, 170 + listWidth + 6 + 17 + 13), content->height());
    setFixedWidth(content->width() + m_scroll->verticalScrollBar()->sizeHint().width() + 4);
}

void TForm20::refresh()
{
    SceneNode *node = m_ctx.focusedNode();
    // setCurrentIndex emits currentIndexChanged, and without the guard the first changed row would
    // write a half-loaded condition back to the selected nodes. The radio buttons need no guard:
    // they are connected to clicked, which setChecked does not emit.
    m_loading = true;
    if (node) {
        const Markers::States s = Markers::statesOf(node->data);
        for (int i = 0; i < Markers::kCount; ++i) {
            m_lists[size_t(i)]->setCurrentIndex(int(s[size_t(i)]));
            m_lists[size_t(i)]->setEnabled(true);
        }
        (node->data.markerOr ? m_or : m_and)->setChecked(true);
    } else {
        for (QComboBox *list : m_lists)
            list->setEnabled(false);
    }
    m_loading = false;
    rewriteLabels();
    paintShapes();
}

void TForm20::paintShapes()
{
    for (int i = 0; i < Markers::kCount; ++i) {
        const MarkerInfo &m = m_cfg.markers[size_t(i)];
        QColor c;
        switch (Markers::State(m_lists[size_t(i)]->currentIndex())) {
        case Markers::State::On: c = fromBgr(m.markerOnColor); break;
        case Markers::State::Off: c = fromBgr(m.markerOffColor); break;
        default: break;
        }
        m_shapes[size_t(i)]->colour = c;
        m_shapes[size_t(i)]->update();
    }
}

void TForm20::applyCondition()
{
    paintShapes();
    // All rows, not just the changed one, are passed on for the whole selection, so selected nodes
    // that differed from the focused one take over the condition shown here.
    const std::vector<SceneNode *> nodes = m_ctx.selectedNodes();
    Markers::applyCondition(m_cfg, nodes, rowStates(), m_or->isChecked());
    emit conditionApplied();
}

void TForm20::shapeReleased(int marker, Qt::MouseButton button)
{
    QComboBox *list = m_lists[size_t(marker)];
    if (button == Qt::LeftButton) {
        if (!list->isEnabled())
            return;
        // With the list's own handler quiet, applyCondition runs once, at the end, and it also
        // runs when the index did not change, as after a right click on a row already at "egal".
        m_loading = true;
        list->setCurrentIndex(int(Markers::nextState(Markers::State(list->currentIndex()))));
        m_loading = false;
    } else if (button == Qt::RightButton) {
        m_loading = true;
        list->setCurrentIndex(0);
        m_loading = false;
    } else {
        return;
    }
    applyCondition();
}

void TForm20::dockTo(QWidget *main)
{
    if (!main)
        return;
    const QScreen *screen = main->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int w = frameGeometry().width();
    if (main->isMaximized() || main->frameGeometry().width() >= avail.width()) {
        // A maximised window has to return to normal before it can take a new geometry. Example:
        // with an available area from 0 to 1920, w = 300 and a geometry 1920 wide, the left edge
        // goes to 305 and the width to 1605, so the right edge lies at 1910.
        if (main->isMaximized())
            main->showNormal();
        QRect g = main->geometry();
        g.moveTop(avail.top() + 1);
        g.moveLeft(avail.left() + w + 5);
        g.setWidth(g.width() - (w + 15));
        g.setHeight(g.height() - 16);
        main->setGeometry(g);
    }
    // A main window closer to the screen edge than this window is wide is pushed right: with w =
    // 300 and a gap of 100 it moves to 316, which leaves 16 pixels to the left of this window.
    if (main->frameGeometry().left() - avail.left() < w)
        main->move(avail.left() + w + 16, main->y());
    followMain(main);
}

void TForm20::followMain(QWidget *main)
{
    if (!main)
        return;
    const QRect m = main->frameGeometry();
    const int h = m.height();
    // resize sets the size without the window frame, so the frame's share is taken off: for a main
    // window 800 high and a frame share of 30, 770 remain and both windows end up equally high.
    resize(width(), h - (frameGeometry().height() - height()));
    move(m.left() - frameGeometry().width(), m.top() + (m.height() - frameGeometry().height()) / 2);
}
