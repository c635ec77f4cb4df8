/*
 * A modal dialog that records one remote-control code and draws it as bars. learn() calls start(),
 * which clears the last result and arms a short timer; when that fires, the learning command goes
 * to the gateway, and the code comes back over the event channel into onLearnedCode or
 * onHomematicFrame. A code learned through onLearnedCode is drawn bar by bar, after which the
 * window may fade out and press OK itself. m_running records whether the gateway must still be
 * told to stop, which done() checks on closing.
 */
#include "link/ui/TForm21.h"

#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Translate.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int PictureWidth = 391;
constexpr int PictureHeight = 45;
const QColor Background(80, 80, 80);
const QColor NoteBand(40, 40, 40);
} // namespace

// ---------------------------------------------------------------- picture

CodePicture::CodePicture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("IM_IR"));
    setFixedSize(PictureWidth, PictureHeight);
}

void CodePicture::clear()
{
    m_bars.clear();
    m_shown = 0;
    m_note = Note::None;
    update();
}

// The new bars also remove a note, because paintEvent draws no bars while one is set.
void CodePicture::setBars(const QList<Link::CodeBar> &bars, qsizetype shown)
{
    m_bars = bars;
    m_note = Note::None;
    setShown(shown);
}

void CodePicture::setShown(qsizetype shown)
{
    // The draw timer asks for one bar more on each tick, and the clamp ends the count at the last
    // bar. With an empty list it stays 0, so drawing finishes on the first tick.
    m_shown = qBound<qsizetype>(0, shown, m_bars.size());
    update();
}

void CodePicture::setNote(Note note)
{
    m_note = note;
    update();
}

void CodePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Background);
    if (m_note != Note::None) {
        if (m_note == Note::CodeOk)
            p.fillRect(QRect(0, 0, 390, 39), NoteBand);
        QFont font(QStringLiteral("Microsoft Sans Serif"));
        font.setPointSize(20);
        p.setFont(font);
        p.setPen(QColor(Qt::yellow)); // both notes in the same font and colour
        const QString text = m_note == Note::CodeOk ? QStringLiteral("Code OK!") : QStringLiteral("Bitte erneut drücken!");
        p.drawText(QRect(10, 4, width() - 10, height() - 4), Qt::AlignLeft | Qt::AlignTop, Translate(text));
        return;
    }
    for (qsizetype i = 0; i < m_shown; ++i) {
        const Link::CodeBar &b = m_bars[i];
        p.setPen(QColor(b.red, b.green, b.blue));
        p.drawLine(b.x, b.top, b.x, b.bottom);
    }
}

// ---------------------------------------------------------------- window

TForm21::TForm21(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm21"));
    setWindowTitle(QStringLiteral("Code lernen"));
    setModal(true);

    auto *menuBar = new QMenuBar(this);
    auto *options = menuBar->addMenu(QStringLiteral("Optionen"));
    options->setObjectName(QStringLiteral("MI_Options"));
    m_importPronto = options->addAction(QStringLiteral("Pronto Hex Code importieren"));
    m_importPronto->setObjectName(QStringLiteral("MI_ImportPronto"));
    m_autoClose = options->addAction(QStringLiteral("Fenster automatisch schließen"));
    m_autoClose->setObjectName(QStringLiteral("MI_AutoClose"));
    m_autoClose->setCheckable(true);
    m_autoClose->setChecked(Settings().autoClose());

    m_picture = new CodePicture(this);
    m_marquee = new QProgressBar(this);
    m_marquee->setObjectName(QStringLiteral("PB_learn"));
    m_marquee->setTextVisible(false);
    m_marquee->setFixedWidth(PictureWidth);
    m_marquee->hide();
    m_prompt = new QLabel(QStringLiteral("Bitte drücken Sie jetzt eine Taste auf der Fernbedienung!"), this);
    m_prompt->setObjectName(QStringLiteral("LB_startLearn"));
    m_prompt->hide();
    m_code1 = new QLineEdit(this);
    m_code1->setObjectName(QStringLiteral("ED_Code1"));
    m_code1->hide();
    m_code2 = new QLineEdit(this);
    m_code2->setObjectName(QStringLiteral("ED_Code2"));
    m_code2->hide();

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise Enter in one of the code fields could click a button, as QDialog makes
        // auto-default buttons react to it.
        b->setAutoDefault(false);
        return b;
    };
    m_test = button("BT_Test", QStringLiteral("Test"));
    m_relearn = button("BT_Relearn", QStringLiteral("Erneut lernen"));
    m_ok = button("BT_OK", QStringLiteral("OK"));
    m_cancel = button("BT_Cancel", QStringLiteral("Abbrechen"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addWidget(m_relearn);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_marquee, 0, Qt::AlignHCenter);
    layout->addWidget(m_prompt);
    layout->addWidget(m_code1);
    layout->addWidget(m_code2);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows and shrinks as the marquee and the
    // prompt are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_startTimer = new QTimer(this);
    m_startTimer->setObjectName(QStringLiteral("TI_Start"));
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(100);
    m_drawTimer = new QTimer(this);
    m_drawTimer->setInterval(1);
    m_autoCloseTimer = new QTimer(this);
    m_autoCloseTimer->setObjectName(QStringLiteral("TI_AutoClose"));
    m_autoCloseTimer->setInterval(20);

    connect(m_startTimer, &QTimer::timeout, this, &TForm21::TI_StartTimer);
    connect(m_autoCloseTimer, &QTimer::timeout, this, &TForm21::TI_AutoCloseTimer);
    // Draws one more bar per tick. The countdown to closing starts only once the picture is
    // complete, and only if drawAnimated was asked for it.
    connect(m_drawTimer, &QTimer::timeout, this, [this] {
        m_picture->setShown(m_picture->shownBars() + 1);
        if (m_picture->shownBars() < m_picture->barCount())
            return;
        m_drawTimer->stop();
        if (m_autoCloseAfterDraw) {
            m_autoCloseTicks = 0;
            m_autoCloseTimer->start();
        }
    });
    connect(m_test, &QPushButton::clicked, this, &TForm21::BT_TestClick);
    connect(m_relearn, &QPushButton::clicked, this, &TForm21::BT_RelearnClick);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_autoCloseTimer->stop();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_importPronto, &QAction::triggered, this, &TForm21::MI_ImportProntoClick);
    connect(m_autoClose, &QAction::toggled, this, [](bool on) { Settings().setAutoClose(on); });
}

void TForm21::setEventChannel(EventChannel *channel)
{
    // Dropping the old connections first means that passing the same channel again does not
    // deliver each code twice. A null channel just detaches the dialog.
    if (m_channel)
        disconnect(m_channel, nullptr, this, nullptr);
    m_channel = channel;
    if (!channel)
        return;
    connect(channel, &EventChannel::learnedCode, this, &TForm21::onLearnedCode);
    connect(channel, &EventChannel::homematicFrame, this, &TForm21::onHomematicFrame);
}

QString TForm21::code() const
{
    return m_code1->text();
}

QString TForm21::secondCode() const
{
    return m_code2->text();
}

bool TForm21::learn(Link::LearnKind kind, QWidget *over)
{
    m_kind = kind;
    // Picks up a setting changed since the dialog was built. If this raises toggled, the handler
    // only writes the same value back.
    m_autoClose->setChecked(Settings().autoClose());
    // The size has to be settled before the centring below, which takes half of it.
    adjustSize();
    if (over) {
        const QRect frame = over->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    // start() only arms the timer, so the learning command goes out inside exec(). A reject() on
    // failure therefore has a running dialog to end.
    start();
    return exec() == QDialog::Accepted;
}

void TForm21::start()
{
    // The empty fields matter beyond the display: onHomematicFrame tells from them whether a frame
    // is the first or the second.
    m_code1->clear();
    m_code2->clear();
    m_drawTimer->stop();
    m_picture->clear();
    setWindowTitle(Translate(Link::LearningCaption(m_kind)));
    m_prompt->hide();
    m_startTimer->start();
}

bool TForm21::send(const QString &command)
{
    if (m_hooks.sendControl)
        return m_hooks.sendControl(command);
    return SendControl(Link::CurrentGatewayTarget(), command);
}

void TForm21::TI_StartTimer()
{
    // The gateway sends learned codes to the PC that last said "D".
    if (m_channel)
        m_channel->sendHello(Link::CurrentGatewayTarget().host());
    if (send(Link::LearningCommand(m_kind))) {
        m_running = true;
        // A range of 0 to 0 puts the progress bar in its busy state, as the length of the wait is
        // unknown. stopMarquee sets 0 to 1 to end that.
        m_marquee->setRange(0, 0);
        m_marquee->show();
        m_prompt->show();
    } else {
        stopMarquee();
        reject();
    }
}

void TForm21::stopMarquee()
{
    m_marquee->setRange(0, 1);
    m_marquee->hide();
}

void TForm21::drawAnimated(const QString &code, bool thenAutoClose)
{
    m_autoCloseAfterDraw = thenAutoClose;
    // A countdown left from an earlier code must not close the window while the new one is being
    // drawn.
    m_autoCloseTimer->stop();
    m_picture->setBars(Link::CodeBars(code, PictureWidth, PictureHeight), 0);
    m_drawTimer->start();
}

void TForm21::onLearnedCode(const QString &, const QString &code)
{
    // The channel stays connected while the dialog is closed, so codes that arrive then are
    // ignored here.
    if (!isVisible())
        return;
    // Cleared without a stop command: once a code is here, done() sends none either.
    m_running = false;
    m_code1->setText(code);
    drawAnimated(code, true);
}

void TForm21::onHomematicFrame(const QString &text)
{
    if (!isVisible() || !text.startsWith(QLatin1String("hmraw=")))
        return;
    // Cuts off the six characters of "hmraw=", so "hmraw=1A0B" leaves "1A0B".
    const QString frame = text.mid(6);
    if (!Link::ParseHomematicFrame(frame))
        return; // longer than a frame can be, or no frame at all
    // Homematic learning takes two frames. The first is kept and the user is asked to press again;
    // the second is matched against it, and the result replaces the first field. With both fields
    // filled, further frames are ignored.
    if (m_code1->text().isEmpty() && m_code2->text().isEmpty()) {
        m_code1->setText(frame);
        m_picture->setNote(CodePicture::Note::PressAgain);
        stopMarquee();
    } else if (m_code2->text().isEmpty()) {
        m_code2->setText(frame);
        const std::optional<QString> masked = Link::MatchHomematicFrames(m_code1->text(), frame);
        if (!masked) {
            // Without a match only the second field is emptied, so the next frame is compared with
            // the same first one.
            m_code2->clear();
            return;
        }
        m_code1->setText(*masked);
        // Unlike onLearnedCode, this path sends the stop command itself, and it starts no
        // countdown to closing.
        send(Link::StopLearningCommand());
        m_running = false;
        m_picture->setNote(CodePicture::Note::CodeOk);
        stopMarquee();
    }
}

void TForm21::TI_AutoCloseTimer()
{
    // Read on each tick, so unticking the menu entry stops a countdown that is already running.
    if (!m_autoClose->isChecked()) {
        m_autoCloseTimer->stop();
        return;
    }
    // The first 20 ticks of 20 ms only wait, about 400 ms. Then the opacity falls by 10 per tick:
    // from 255 it reaches 15 after 24 steps and 5 after the 25th, which is below the limit. OK is
    // thus clicked on tick 45, after about 900 ms.
    if (++m_autoCloseTicks <= 20)
        return;
    setOpacityStep(m_alpha - 10);
    if (m_alpha <= 9) {
        m_autoCloseTimer->stop();
        m_autoCloseTicks = 0;
        m_ok->click();
    }
}

void TForm21::setOpacityStep(int alpha)
{
    m_alpha = qBound(0, alpha, 255);
    setWindowOpacity(m_alpha / 255.0);
}

void TForm21::BT_TestClick()
{
    // Someone who tests the code is still working with the window, so a running countdown ends and
    // a half-faded window becomes opaque again.
    m_autoCloseTimer->stop();
    setOpacityStep(255);
    if (m_hooks.test)
        m_hooks.test(m_code1->text());
}

void TForm21::BT_RelearnClick()
{
    m_autoCloseTimer->stop();
    setOpacityStep(255);
    start();
}

void TForm21::MI_ImportProntoClick()
{
    send(Link::StopLearningCommand());
    m_running = false;
    // An import within the first 100 ms finds the start timer still pending; left running, it
    // would put the gateway into learning mode after the stop command.
    m_startTimer->stop();
    stopMarquee();
    m_prompt->hide();
    const QString text = m_hooks.clipboardText ? m_hooks.clipboardText() : QGuiApplication::clipboard()->text();
    const Link::ProntoImport imported = Link::ImportPronto(text);
    if (imported.status != Link::ProntoStatus::Ok) {
        // A rejected text leaves the first code field as it was.
        ShowMessageBox(Link::ProntoRejectionText(imported.status));
        return;
    }
    m_code1->setText(imported.code);
    // No countdown after an import: the window stays open until the user closes it.
    drawAnimated(imported.code, false);
}

void TForm21::done(int result)
{
    m_startTimer->stop();
    m_drawTimer->stop();
    m_autoCloseTimer->stop();
    // Without a code the gateway would stay in learning mode; when the learning command
    // never arrived (or "stoplearn" went out already) there is nothing to stop.
    if (m_code1->text().isEmpty() && m_running) {
        send(Link::StopLearningCommand());
        m_running = false;
    }
    // The same dialog serves later learn() calls, so a fade must not leave it transparent.
    setOpacityStep(255);
    QDialog::done(result);
}
