/*
 * Presents the program's messages and questions. A request that reaches present() from another
 * thread is first moved to the GUI thread; there an information message with just an OK button
 * goes to one shared box, and every other request to a temporary QMessageBox. The shared box drops
 * silenced numbers, fits itself to the text and runs modally. Because it is reused, each showing
 * sets text, tick and size afresh and stops the timer afterwards.
 */
#include "app/ui/TForm12.h"

#include "base/IniFile.h"
#include "base/ShowMessages.h"
#include "base/Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the box is deleted, for instance together with its parent window, so
// instance() then builds a new box instead of returning a dangling pointer.
QPointer<TForm12> g_box;
}

TForm12::TForm12(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Harbix"));
    setModal(true);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("IM_Info"));
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_icon->setAlignment(Qt::AlignTop);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("LB_Message"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(270);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shows the characters as they are; with automatic detection a message containing something
    // like a tag could be rendered as rich text.
    m_text->setTextFormat(Qt::PlainText);

    m_check = new QCheckBox(QStringLiteral("Meldung nicht mehr anzeigen"), this);
    m_check->setObjectName(QStringLiteral("CB_DontShow"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BT_OK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addWidget(m_text, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_check);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(bottom);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    // Running out of time ends exec() in the same way as a click on OK.
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
}

TForm12 *TForm12::instance()
{
    if (!g_box) {
        QWidget *parent = QApplication::activeWindow();
        g_box = new TForm12(parent);
    }
    return g_box;
}

void TForm12::setInstance(TForm12 *box) { g_box = box; }

bool TForm12::showMessage(const QString &german, int number, int timeoutMs)
{
    return showTranslated(Translate(german), number, timeoutMs);
}

bool TForm12::showTranslated(const QString &text, int number, int timeoutMs)
{
    // Number 0 stands for a message without a number: it is never looked up as silenced and gets
    // no check box. A silenced message leaves here before the box is touched.
    if (number != 0 && ShowMessages::isSuppressed(IniFile::harbix(), number))
        return false;
    m_check->setVisible(number != 0);
    m_check->setChecked(false);
    m_text->setText(text);
    fitToText();
    // Centred on the window that owns the box.
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        move(owner->frameGeometry().center() - rect().center());
    // Has to start before exec(), which blocks until the box closes. With a timeout of 0 or less
    // the box waits for the user.
    if (timeoutMs > 0)
        m_timer->start(timeoutMs);
    exec();
    // After an early click on OK the timer is still running and would close the next message shown
    // in this reused box.
    m_timer->stop();
    // The tick counts however the box was closed, by OK, Escape or timeout, since the result of
    // exec() is not looked at.
    if (number != 0 && m_check->isChecked()) {
        IniFile ini = IniFile::harbix();
        ShowMessages::suppress(ini, number);
    }
    return true;
}

void TForm12::fitToText()
{
    // Sized to this text every time (a word-wrapped label alone keeps the height of the
    // previous one): the width of its longest line within limits, and the height the
    // wrapped text needs at that width.
    constexpr int kMinTextWidth = 270, kMaxTextWidth = 460;
    const QFontMetrics fm(m_text->font());
    // Two average characters are added as slack to each line. With an average of 7 pixels, a
    // longest line of 300 gives 314; one of 100 stays at the minimum of 270, and one of 600 is cut
    // to 460 and wraps.
    int w = kMinTextWidth;
    for (const QString &line : m_text->text().split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line) + 2 * fm.averageCharWidth());
    w = qMin(w, kMaxTextWidth);
    m_text->setFixedWidth(w);
    // The width must be settled first, because the number of wrapped lines follows from it.
    m_text->setFixedHeight(m_text->heightForWidth(w));
    // The layout caches its size hints; without a recalculation the resize below could still use
    // those of the previous text.
    layout()->invalidate();
    layout()->activate();
    resize(sizeHint().expandedTo(minimumSizeHint()));
}

Messages::Answer TForm12::present(const Messages::Request &request)
{
    // Widgets may be used on the GUI thread only. The blocking call keeps the calling thread
    // waiting until the answer is there, which is also why the lambda may capture its local
    // variables by reference.
    if (QThread::currentThread() != qApp->thread()) {
        Messages::Answer answer = Messages::Answer::None;
        QMetaObject::invokeMethod(
            qApp, [&] { answer = present(request); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    // Both conditions must match exactly: OK together with Cancel, or a warning with OK alone,
    // takes the standard box further down. Number and timeout are used on this path only.
    if (request.buttons == Messages::OkButton && request.kind == Messages::Kind::Information) {
        const QString german = request.text;
        TForm12 *box = instance();
        if (request.translated)
            box->showTranslated(request.text, int(request.number), request.timeoutMs);
        else
            box->showMessage(german, int(request.number), request.timeoutMs);
        // Also the answer for a silenced message, so the caller carries on as if it had been
        // confirmed.
        return Messages::Answer::Ok;
    }
    // Questions: a standard box with the program's title.
    const QString text = request.translated ? request.text : Translate(request.text);
    QMessageBox::StandardButtons buttons;
    // The button values are flags and can be combined; Yes, No and Cancel together give a box with
    // three buttons.
    if (request.buttons & Messages::OkButton) buttons |= QMessageBox::Ok;
    if (request.buttons & Messages::CancelButton) buttons |= QMessageBox::Cancel;
    if (request.buttons & Messages::YesButton) buttons |= QMessageBox::Yes;
    if (request.buttons & Messages::NoButton) buttons |= QMessageBox::No;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.kind) {
    case Messages::Kind::Information: icon = QMessageBox::Information; break;
    case Messages::Kind::Question: icon = QMessageBox::Question; break;
    case Messages::Kind::Warning: icon = QMessageBox::Warning; break;
    case Messages::Kind::Critical: icon = QMessageBox::Critical; break;
    }
    QMessageBox box(icon, QStringLiteral("Harbix"), text, buttons, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TForm12_Question"));
    switch (box.exec()) {
    case QMessageBox::Ok: return Messages::Answer::Ok;
    case QMessageBox::Cancel: return Messages::Answer::Cancel;
    case QMessageBox::Yes: return Messages::Answer::Yes;
    case QMessageBox::No: return Messages::Answer::No;
    // Any other result counts as the cautious answer.
    default: return Messages::Answer::Cancel;
    }
}

void TForm12::installPresenter() { Messages::setPresenter(&TForm12::present); }
