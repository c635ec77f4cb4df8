/*
 * Checks a gateway's hardware step by step and puts a mark beside each check. runSequence clears
 * the window, runs the button check at once and starts m_stepTimer, whose ticks run the remaining
 * checks up to TempCheck; the other buttons call runCheck directly. The order of Check serves as
 * grid row, array index and step number alike, so these must change together. A failed check sets
 * m_failed, which stays set until the next sequence, and the temperature check at the end turns it
 * into the red shape.
 */
#include "link/ui/TForm11.h"

#include "base/Translate.h"
#include "link/Diagnostics.h"
#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kStepMs = 2500;
constexpr const char *kTempCaption = "Temp Sensor Check";

// The /spi.htm test words of the transceiver checks.
QString spiBody(TForm11::Check c)
{
    switch (c) {
    case TForm11::ButtonCheck: return QStringLiteral("testbtn");
    case TForm11::IrCheck: return QStringLiteral("testir");
    case TForm11::Rf433Check: return QStringLiteral("test433");
    case TForm11::Rf868Check: return QStringLiteral("test868");
    // The LED and temperature checks do not use these words; runCheck sends them by other
    // requests.
    default: return {};
    }
}
}

TForm11::TForm11(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Funktionstest"));

    // The rows must stand in the order of Check, because the loop turns its index into the check.
    static const struct
    {
        const char *name;
        const char *caption;
    } rows[CheckCount] = {{"BT_ButtonCheck", "Button Check (and all other)"},
                          {"BT_LedCheck", "RGB LED Check"},
                          {"BT_IrCheck", "IR Transceiver Check"},
                          {"BT_433Check", "433 MHz Transceiver Check"},
                          {"BT_868Check", "868 MHz Transceiver Check"},
                          {"BT_TempCheck", kTempCaption}};
    auto *grid = new QGridLayout;
    for (int i = 0; i < CheckCount; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(rows[i].caption), this);
        b->setObjectName(QString::fromLatin1(rows[i].name));
        b->setMinimumWidth(260);
        auto *m = new QLabel(this);
        // Derives the mark's name from the button's: "BT_LedCheck" gives "LB_MarkLedCheck".
        m->setObjectName(QString::fromLatin1(rows[i].name).replace(QLatin1String("BT_"), QLatin1String("LB_Mark")));
        m->setProperty("hxNoTranslate", true);
        m->setFixedWidth(24);
        m->setAlignment(Qt::AlignCenter);
        QFont f = m->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        m->setFont(f);
        grid->addWidget(b, i, 0);
        grid->addWidget(m, i, 1);
        m_buttons[size_t(i)] = b;
        m_markLabels[size_t(i)] = m;
        const Check c = Check(i);
        connect(b, &QPushButton::clicked, this, [this, c] {
            // The first button stands for the whole sequence, so the button check has no start of
            // its own.
            if (c == ButtonCheck)
                runSequence();
            else
                runCheck(c);
        });
    }

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PB_Progress"));
    // Shows m_step + 1, which runs from 1 for the button check to 6 for the temperature.
    m_progress->setRange(0, 6);
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);
    m_failedShape = new QFrame(this);
    m_failedShape->setObjectName(QStringLiteral("SH_Failed"));
    m_failedShape->setFixedHeight(24);
    m_failedShape->setAutoFillBackground(true);
    QPalette pal = m_failedShape->palette();
    pal.setColor(QPalette::Window, Qt::red);
    m_failedShape->setPalette(pal);
    m_failedShape->setVisible(false);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(m_progress);
    lay->addWidget(m_failedShape);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    m_stepTimer = new QTimer(this);
    m_stepTimer->setObjectName(QStringLiteral("TI_Step"));
    m_stepTimer->setInterval(kStepMs);
    connect(m_stepTimer, &QTimer::timeout, this, &TForm11::onStepTimer);
    resetMarks();
}

// False also while a timed check is at work, since onStepTimer stops the timer around it.
bool TForm11::sequenceRunning() const
{
    return m_stepTimer->isActive();
}

void TForm11::setTimingForTesting(int stepMs, int ledWaitMs)
{
    m_stepTimer->setInterval(stepMs > 0 ? stepMs : kStepMs);
    m_ledWaitMs = ledWaitMs > 0 ? ledWaitMs : 2000;
}

void TForm11::resetMarks()
{
    for (int i = 0; i < CheckCount; ++i) {
        m_marks[size_t(i)] = Blank;
        showMark(Check(i));
    }
}

void TForm11::showMark(Check c)
{
    QLabel *l = m_markLabels[c];
    switch (m_marks[c]) {
    case Blank:
        l->clear();
        break;
    case Good:
        l->setText(QString(QChar(0x2714))); // heavy check mark
        l->setStyleSheet(QStringLiteral("color: #008000;"));
        break;
    case Failed:
        l->setText(QString(QChar(0x2718))); // heavy ballot X
        l->setStyleSheet(QStringLiteral("color: #d00000;"));
        break;
    }
}

// A good result leaves m_failed alone, so an earlier failure is not forgotten.
void TForm11::setMark(Check c, bool good)
{
    m_marks[c] = good ? Good : Failed;
    if (!good)
        m_failed = true;
    showMark(c);
}

void TForm11::runSequence()
{
    // A second click during a sequence restarts it; the old timer must not tick into the new run.
    m_stepTimer->stop();
    // Without a gateway nothing is tested (and no transfer started): one message only.
    if (!RequireDevice())
        return;
    resetMarks();
    m_buttons[TempCheck]->setText(Translate(QString::fromLatin1(kTempCaption)));
    m_progress->setValue(1);
    m_progress->setVisible(true);
    m_failedShape->setVisible(false);
    m_failed = false;

    const GatewayTarget target = Link::CurrentGatewayTarget();
    // An unanswered probe starts the transfer if one is set, but the sequence goes on either way.
    if (!ProbeDevicePath(target, QStringLiteral("control")) && startTransfer)
        startTransfer();
    runCheck(ButtonCheck);
    m_step = 0;
    m_stepTimer->start();
}

void TForm11::onStepTimer()
{
    // The first tick moves from 0 to LedCheck and sets the bar to 2; the last reaches TempCheck
    // and 6.
    ++m_step;
    m_progress->setValue(m_step + 1);
    // The timer waits while a check runs (the requests keep the event loop going), so
    // each check gets its full interval.
    m_stepTimer->stop();
    runCheck(Check(m_step));
    // The window can be closed while a check keeps the event loop running; without the visibility
    // test the timer would start again behind a hidden window.
    if (m_step < TempCheck && isVisible())
        m_stepTimer->start();
}

void TForm11::runCheck(Check c)
{
    // The target is read afresh for each check. Without a device the mark stays unchanged.
    const GatewayTarget target = Link::CurrentGatewayTarget();
    if (!RequireDevice(target))
        return;
    switch (c) {
    case ButtonCheck:
        setMark(c, Link::ButtonTestPassed(PostDevicePath(target, QStringLiteral("/spi.htm"), spiBody(c), false)));
        break;
    case LedCheck: {
        SendControl(target, QStringLiteral("testled"));
        // A local event loop keeps the window responsive during the wait. No answer is evaluated,
        // so the mark tells that the wait has ended.
        QEventLoop wait;
        QTimer::singleShot(m_ledWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
        setMark(c, true);
        break;
    }
    case IrCheck:
    case Rf433Check:
    case Rf868Check:
        setMark(c, Link::TransceiverTestPassed(PostDevicePath(target, QStringLiteral("/spi.htm"), spiBody(c), false)));
        break;
    case TempCheck: {
        const QString answer = PostDevicePath(target, QStringLiteral("/temp.htm"), QString(), false);
        // The reading goes onto the button: an answer of "21.5" gives "Temp Sensor Check 21.5°C".
        m_buttons[TempCheck]->setText(Translate(QString::fromLatin1(kTempCaption)) + QLatin1Char(' ') + answer.trimmed()
                                      + QStringLiteral("°C"));
        setMark(c, Link::TemperatureTestPassed(answer));
        // Tested after setMark, so this check's own failure counts. Without a failure the full bar
        // stays visible.
        if (m_failed) {
            m_progress->setVisible(false);
            m_failedShape->setVisible(true);
            QApplication::beep();
        }
        break;
    }
    case CheckCount:
        break;
    }
}

void TForm11::done(int result)
{
    m_stepTimer->stop();
    QDialog::done(result);
}

void TForm11::hideEvent(QHideEvent *event)
{
    // Also covers a hide that does not pass through done.
    m_stepTimer->stop();
    QDialog::hideEvent(event);
}
