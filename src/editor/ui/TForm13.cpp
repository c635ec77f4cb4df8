/*
 * Edits one marker's entry in the configuration in place, without a working copy. loadMarker picks
 * the entry and fills the controls; after that the check boxes, the colours and the name reset
 * write to it at once, and only a typed name waits for BT_OKClick. Closing the dialog without OK
 * therefore undoes none of the immediate changes. Clicks on a colour arrive through eventFilter,
 * go on to pickColour and end in paintShapes, which recolours both frames from the stored values.
 */
#include "editor/ui/TForm13.h"

#include "editor/MarkerLogic.h"
#include "model/Configuration.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QColor fromBgr(qint32 bgr) { return QColor::fromRgb(Markers::bgrToRgb(bgr)); }
}

TForm13::TForm13(Configuration &cfg, QWidget *parent) : QDialog(parent), m_cfg(cfg)
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Marker konfigurieren"));

    auto *nameCaption = new QLabel(QStringLiteral("Bezeichnung:"), this);
    nameCaption->setObjectName(QStringLiteral("LB_Name"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ed_newMarkerName"));
    m_name->setMaxLength(255);
    connect(m_name, &QLineEdit::returnPressed, this, &TForm13::BT_OKClick);
    m_clear = new QPushButton(QStringLiteral("x"), this);
    m_clear->setObjectName(QStringLiteral("BT_ClearMarkerName"));
    m_clear->setToolTip(QStringLiteral("Bezeichnung zurücksetzen"));
    // Return in the name field already runs BT_OKClick; as an auto-default button of the dialog
    // this one could be clicked by the same key and reset the name.
    m_clear->setAutoDefault(false);
    m_clear->setFixedWidth(28);
    connect(m_clear, &QPushButton::clicked, this, &TForm13::BT_ClearMarkerNameClick);

    auto shape = [this](const char *name) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFixedSize(40, 22);
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        f->setCursor(Qt::PointingHandCursor);
        f->installEventFilter(this);
        return f;
    };
    m_on = shape("sh_mkOn");
    m_off = shape("sh_mkOff");
    m_onLabel = new QLabel(QStringLiteral("Ein"), this);
    m_onLabel->setObjectName(QStringLiteral("LB_mkOn"));
    m_onLabel->installEventFilter(this);
    m_offLabel = new QLabel(QStringLiteral("Aus"), this);
    m_offLabel->setObjectName(QStringLiteral("LB_mkOff"));
    m_offLabel->installEventFilter(this);

    m_touch = new QCheckBox(QStringLiteral("Toggeln per Berührung zulassen"), this);
    m_touch->setObjectName(QStringLiteral("cb_touchToggle"));
    m_hide = new QCheckBox(QStringLiteral("Im Web-Interface verbergen"), this);
    m_hide->setObjectName(QStringLiteral("cb_hideMarker"));
    // Stored at once; only a click by the user marks the configuration changed.
    connect(m_touch, &QCheckBox::clicked, this, [this](bool on) {
        // m_marker is read at the moment of the click, so this one connection serves whichever
        // marker loadMarker chose last.
        m_cfg.markers[size_t(m_marker)].markerTouchToggle = on;
        m_cfg.MarkChanged();
    });
    connect(m_hide, &QCheckBox::clicked, this, [this](bool on) {
        m_cfg.markers[size_t(m_marker)].markerHidden = on;
        m_cfg.MarkChanged();
    });

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BT_OK"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TForm13::BT_OKClick);

    auto *grid = new QGridLayout;
    grid->addWidget(nameCaption, 0, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_clear);
    grid->addLayout(nameRow, 0, 1, 1, 3);
    grid->addWidget(m_onLabel, 1, 0);
    grid->addWidget(m_on, 1, 1);
    grid->addWidget(m_offLabel, 1, 2, Qt::AlignRight);
    grid->addWidget(m_off, 1, 3);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(m_touch);
    lay->addWidget(m_hide);
    lay->addWidget(m_ok, 0, Qt::AlignRight);
    setMinimumWidth(340);

    m_picker = [](QColor &colour, QWidget *owner) {
        // Custom slots 0 and 1 offer the default on and off colours, taken from a freshly built
        // MarkerInfo. The slots are shared by the colour dialogs of the application, so they are
        // filled again before each opening.
        QColorDialog::setCustomColor(0, fromBgr(MarkerInfo{}.markerOnColor));
        QColorDialog::setCustomColor(1, fromBgr(MarkerInfo{}.markerOffColor));
        const QColor c = QColorDialog::getColor(colour, owner);
        if (!c.isValid())
            return false;
        colour = c;
        return true;
    };
}

void TForm13::loadMarker(int marker)
{
    // An index out of range is clamped, so -1 edits marker 0; the clamped index is also what
    // marker() and markerConfigured report.
    m_marker = qBound(0, marker, Markers::kCount - 1);
    const MarkerInfo &m = m_cfg.markers[size_t(m_marker)];
    m_name->setText(Markers::displayName(m_cfg, m_marker));
    m_name->selectAll();
    m_name->setFocus();
    m_touch->setChecked(m.markerTouchToggle);
    m_hide->setChecked(m.markerHidden);
    paintShapes();
}

void TForm13::paintShapes()
{
    const MarkerInfo &m = m_cfg.markers[size_t(m_marker)];
    auto fill = [](QFrame *f, qint32 bgr) {
        QPalette p = f->palette();
        p.setColor(QPalette::Window, fromBgr(bgr));
        f->setPalette(p);
    };
    fill(m_on, m.markerOnColor);
    fill(m_off, m.markerOffColor);
}

void TForm13::BT_ClearMarkerNameClick()
{
    // The stored name is emptied right away, not on OK. The field then shows the default name, and
    // unless it is edited BT_OKClick hands that text to applyName.
    m_cfg.markers[size_t(m_marker)].markerName.clear();
    m_name->setText(Markers::defaultName(m_marker));
    m_cfg.MarkChanged();
}

void TForm13::BT_OKClick()
{
    // The name has to be in the configuration before markerConfigured goes out, since the
    // receivers rewrite their labels on that signal.
    Markers::applyName(m_cfg, m_marker, m_name->text());
    Markers::setListChanged(true);
    m_cfg.MarkChanged();
    emit markerConfigured(m_marker);
    accept();
}

void TForm13::pickColour(bool on)
{
    // c is a copy for the picker to change. Only when the picker returns true is the colour
    // stored, with the alpha byte masked off and the byte order swapped back: opaque red
    // 0xFFFF0000 becomes 0xFF0000 and is stored as 0x0000FF.
    MarkerInfo &m = m_cfg.markers[size_t(m_marker)];
    QColor c = fromBgr(on ? m.markerOnColor : m.markerOffColor);
    if (!m_picker || !m_picker(c, this))
        return;
    (on ? m.markerOnColor : m.markerOffColor) = Markers::rgbToBgr(c.rgb() & 0xFFFFFF);
    paintShapes();
    m_cfg.MarkChanged();
    emit coloursChanged();
}

void TForm13::sh_mkOnClick() { pickColour(true); }
void TForm13::sh_mkOffClick() { pickColour(false); }

bool TForm13::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QMouseEvent holds only for mouse events. Frames
    // and labels have no clicked signal, so the release stands in for it, and returning true ends
    // its handling here.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_on || watched == m_onLabel) {
            sh_mkOnClick();
            return true;
        }
        if (watched == m_off || watched == m_offLabel) {
            sh_mkOffClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
