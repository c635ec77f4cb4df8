/*
 * A dialog that picks one of two 433 MHz frequencies and holds the thresholds of two receivers in
 * a hidden group. A slider change runs through TB_Change, which refreshes the labels and restarts
 * a single-shot timer; when it fires, one command carries the frequency choice and both thresholds
 * to the gateway. applyReply works the other way and puts the gateway's values into the sliders,
 * with m_applying set so that they are not sent back. done() first sends a waiting change, then
 * the close command.
 */
#include "link/ui/TForm3.h"

#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"
#include "link/MonitorCommands.h"
#include "link/WhoAmI.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace {
constexpr int kTickLength = 4;
}

ThresholdSlider::ThresholdSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(ReceiverSettings::MinThreshold, ReceiverSettings::MaxThreshold);
    setTickPosition(QSlider::NoTicks); // SliderMarks draws them at the chosen values
    setPageStep(2);
}

void ThresholdSlider::setTickValues(const QList<int> &values)
{
    m_ticks = values;
    updateGeometry();
}

QSize ThresholdSlider::sizeHint() const
{
    const QSize s = QSlider::sizeHint();
    return {qMax(s.width(), 240), s.height()};
}

// The handle's centre starts half a handle inside the groove and travels the groove's width less
// one handle. With a groove from 0 to 240 and a handle of 20, the minimum lies at 10 and the
// maximum at 230. The rectangles come from the style, so the marks fit whichever style is in use.
int ThresholdSlider::xOfValue(int value) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    return groove.left() + handle.width() / 2
        + QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, opt.upsideDown);
}

SliderMarks::SliderMarks(ThresholdSlider *slider, QWidget *parent) : QWidget(parent), m_slider(slider)
{
    // The name is built from the slider's, so the slider must be named before its marks are
    // created.
    setObjectName(slider->objectName() + QStringLiteral("Marks"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SliderMarks::sizeHint() const
{
    // Room for the tick, one pixel of gap and a line of text. The width of 0 leaves the width to
    // the layout.
    return {0, kTickLength + 1 + fontMetrics().height()};
}

void SliderMarks::paintEvent(QPaintEvent *)
{
    // Beside the slider in the same column: its x coordinates, shifted by the offset.
    const int dx = m_slider->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    for (const int v : m_slider->tickValues()) {
        // dx turns slider coordinates into this widget's. With the slider at 80 and the marks at
        // 76 in the window, dx is 4, and a handle centre at 120 is drawn at 124.
        const int x = dx + m_slider->xOfValue(v);
        p.drawLine(x, 0, x, kTickLength - 1);
    }
    const QString zero = QStringLiteral("0");
    const int w = fontMetrics().horizontalAdvance(zero);
    // The box reaches one digit's width to either side of the zero position, so the centred text
    // stands exactly below the handle's centre.
    p.drawText(QRect(dx + m_slider->xOfValue(0) - w, 0, 2 * w, height()), Qt::AlignHCenter | Qt::AlignTop, zero);
}

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Empfänger Einstellungen"));

    auto *frequency = new QGroupBox(this);
    frequency->setObjectName(QStringLiteral("RG_Frequency"));
    m_standard = new QRadioButton(QStringLiteral("433.92 MHz (Standard)"), frequency);
    m_standard->setObjectName(QStringLiteral("RB_43392"));
    m_standard->setChecked(true);
    m_instaButton = new QRadioButton(QStringLiteral("433.42 MHz (INSTA Funkbus)"), frequency);
    m_instaButton->setObjectName(QStringLiteral("RB_43342"));
    auto *fl = new QVBoxLayout(frequency);
    fl->addWidget(m_standard);
    fl->addWidget(m_instaButton);

    // Hidden in this version; the gateway's replies still set it.
    m_sensitivity = new QGroupBox(this);
    m_sensitivity->setObjectName(QStringLiteral("GB_Sensitivity"));
    auto *grid = new QGridLayout(m_sensitivity);
    QList<int> ticks;
    // Gives 28 marks, every second value from -34 to 22. Zero is left out because SliderMarks
    // writes a digit there.
    for (int v = -34; v <= 22; v += 2)
        if (v != 0)
            ticks << v;
    // Builds one band and stores its slider and label in the members passed by reference. Each
    // band takes two grid rows, the slider in 2 * r and its marks below in the same column, so two
    // bands fill rows 0 to 3 and the captions follow in row 4.
    auto row = [&](int r, const QString &band, ThresholdSlider *&slider, QLabel *&value, const char *name) {
        auto *caption = new QLabel(band, m_sensitivity);
        caption->setObjectName(QStringLiteral("LB_%1Caption").arg(QLatin1String(name)));
        slider = new ThresholdSlider(m_sensitivity);
        slider->setObjectName(QStringLiteral("TB_%1").arg(QLatin1String(name)));
        slider->setTickValues(ticks); // once
        slider->setValue(0);
        value = new QLabel(m_sensitivity);
        value->setObjectName(QStringLiteral("LB_%1").arg(QLatin1String(name)));
        value->setProperty("hxNoTranslate", true);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-36 dB")) + 4);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, 2 * r, 0);
        grid->addWidget(slider, 2 * r, 1);
        grid->addWidget(value, 2 * r, 2);
        grid->addWidget(new SliderMarks(slider, m_sensitivity), 2 * r + 1, 1);
        // Connected last, because TB_Change reads the sliders and labels of both bands, and some
        // of these members are still null while the rows are being built.
        connect(slider, &QSlider::valueChanged, this, &TForm3::TB_Change);
    };
    row(0, QStringLiteral("433 MHz"), m_433, m_433Value, "433");
    row(1, QStringLiteral("868 MHz"), m_868, m_868Value, "868");
    auto *more = new QLabel(QStringLiteral("< empfindlicher"), m_sensitivity);
    more->setObjectName(QStringLiteral("LB_MoreSensitive"));
    auto *less = new QLabel(QStringLiteral("unempfindlicher >"), m_sensitivity);
    less->setObjectName(QStringLiteral("LB_LessSensitive"));
    // Plain text: a leading "<" would be taken for markup.
    more->setTextFormat(Qt::PlainText);
    less->setTextFormat(Qt::PlainText);
    // Both captions share one cell and are pushed to its opposite ends.
    grid->addWidget(more, 4, 1, Qt::AlignLeft);
    grid->addWidget(less, 4, 1, Qt::AlignRight);
    auto *note = new QLabel(QStringLiteral("Die LED signalisiert Funkempfang. Sie soll nicht dauerhaft flackern."), m_sensitivity);
    note->setObjectName(QStringLiteral("LB_Note"));
    note->setWordWrap(true);
    grid->addWidget(note, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Hiding the group does not take the sliders out of use: their values still go into the
    // threshold command.
    m_sensitivity->setVisible(false);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BT_OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frequency);
    lay->addWidget(m_sensitivity);
    lay->addStretch();
    lay->addWidget(buttons);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    m_sendTimer.setObjectName(QStringLiteral("TI_SendTimer"));
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(ReceiverSettings::SendDelayMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &TForm3::TI_SendTimer);
    // Fills both labels once; the flag keeps this first call from starting the send timer.
    m_applying = true;
    TB_Change();
    m_applying = false;
}

// Changing the frequency alone starts no timer. The choice goes out with the next threshold
// command or with the close command.
bool TForm3::insta() const { return m_instaButton->isChecked(); }

QString TForm3::valueText(int value) const { return QString::number(value) + QStringLiteral(" dB"); }

void TForm3::TB_Change()
{
    m_433Value->setText(valueText(m_433->value()));
    m_868Value->setText(valueText(m_868->value()));
    if (!m_applying)
        m_sendTimer.start(); // restarts: only the last of a quick series goes out
}

void TForm3::TI_SendTimer()
{
    // Needed when done() calls this early: the timer is still active then and would send the same
    // values again.
    m_sendTimer.stop();
    SendControl(Link::CurrentGatewayTarget(), Link::ReceiverThresholdCommand(insta(), m_433->value(), m_868->value()));
}

void TForm3::applyReply(const WhoAmIReply &reply)
{
    // While the window is open the user's own settings take precedence over a reply.
    if (isVisible())
        return;
    // setValue raises valueChanged at once, so TB_Change runs inside this bracket: the labels
    // follow, but nothing is sent. A threshold that yields no value leaves its slider alone.
    m_applying = true;
    if (const auto v = Link::ThresholdFromReply(reply.threshold433))
        m_433->setValue(*v);
    if (const auto v = Link::ThresholdFromReply(reply.threshold868))
        m_868->setValue(*v);
    m_applying = false;
}

void TForm3::done(int result)
{
    // A change still waiting for its timer goes out before the settings are stored.
    if (m_sendTimer.isActive())
        TI_SendTimer();
    QDialog::done(result);
    // Sent whatever the result is, so dismissing the dialog does not discard the choice.
    SendControl(Link::CurrentGatewayTarget(), Link::ReceiverCloseCommand(insta()));
}
