/*
 * A top-level log window that gathers text lines in a list. Lines come from the event channel's
 * signal and from a hook shared through linkHooks(); both pass through addLine, which moves them
 * to the window's own thread and drops them while the window is hidden. The hook is set on show
 * and cleared on a real hide or in the destructor, with m_hooked recording whether this window
 * holds it. The first show also places the window and writes a header.
 */
#include "link/ui/TForm18.h"

#include "link/EventChannel.h"
#include "link/LinkHooks.h"
#include "link/SetupCommand.h"

#include <QApplication>
#include <QClipboard>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

TForm18::TForm18(EventChannel *events, QWidget *mainWindow) : QWidget(mainWindow, Qt::Window), m_main(mainWindow)
{
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("Debug"));
    m_lines = new QListWidget(this);
    m_lines->setObjectName(QStringLiteral("LB_Debug"));
    m_lines->setProperty("hxNoTranslate", true);
    m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lines->setUniformItemSizes(true);
    auto *clear = new QPushButton(QStringLiteral("Löschen"), this);
    clear->setObjectName(QStringLiteral("BT_Clear"));
    auto *copy = new QPushButton(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("BT_Copy"));
    connect(clear, &QPushButton::clicked, this, &TForm18::BT_ClearClick);
    connect(copy, &QPushButton::clicked, this, &TForm18::BT_CopyClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_lines, 1);
    lay->addLayout(buttons);
    resize(320, 480);
    if (events)
        connect(events, &EventChannel::debugLine, this, &TForm18::addLine);
}

TForm18::~TForm18()
{
    // The hook's lambda captures this, so it must not outlive the window. m_hooked keeps a window
    // that was never shown from clearing a hook it did not set.
    if (m_hooked)
        Link::linkHooks().debugWindowLine = nullptr;
}

QStringList TForm18::lineTexts() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i)
        out << m_lines->item(i)->text();
    return out;
}

void TForm18::addLine(const QString &line)
{
    // Widgets may only be touched in their own thread, so a call from another thread queues
    // itself. Visibility is checked when the queued call runs, not when the line was produced.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, line] { addLine(line); }, Qt::QueuedConnection);
        return;
    }
    if (isVisible())
        append(line);
}

void TForm18::append(const QString &line)
{
    m_lines->addItem(line);
    m_lines->scrollToBottom();
}

void TForm18::BT_ClearClick() { m_lines->clear(); }

void TForm18::BT_CopyClick()
{
    QApplication::clipboard()->setText(lineTexts().join(QLatin1Char('\n')));
}

void TForm18::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_hooked) {
        Link::linkHooks().debugWindowLine = [this](const QString &line) { addLine(line); };
        m_hooked = true;
    }
    if (m_shownOnce)
        return;
    // Later shows skip the rest, so the window stays where the user put it and the header is not
    // repeated.
    m_shownOnce = true;
    placeBesideMainWindow();
    writeHeader();
    // The main window keeps the keyboard; the log only looks on.
    if (m_main)
        QTimer::singleShot(0, m_main, [main = m_main] {
            if (main) {
                main->activateWindow();
                main->raise();
            }
        });
}

void TForm18::hideEvent(QHideEvent *e)
{
    // A minimised main window hides its windows too; only a real hide ends the log.
    if (!e->spontaneous() && m_hooked) {
        Link::linkHooks().debugWindowLine = nullptr;
        m_hooked = false;
    }
    QWidget::hideEvent(e);
}

void TForm18::placeBesideMainWindow()
{
    if (!m_main)
        return;
    const QRect main = m_main->frameGeometry();
    const QRect own = frameGeometry();
    // resize() takes the size without the frame, so the frame's share is taken off. With 520
    // outside and 480 inside it is 40; a main window 700 high then gives 660, and the outer
    // heights match.
    const int frameExtraH = own.height() - height();
    resize(width(), qMax(minimumHeight(), m_main->frameGeometry().height() - frameExtraH));
    move(main.left() - own.width(), main.top());
}

void TForm18::writeHeader()
{
    const QScreen *screen = m_main && m_main->screen() ? m_main->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the header shows -1 for both sizes, as a default QSize is invalid, and
    // 96 as the resolution.
    const QSize size = screen ? screen->size() : QSize();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    append(QStringLiteral("Width: ") + QString::number(size.width()));
    append(QStringLiteral("Height: ") + QString::number(size.height()));
    append(QStringLiteral("PixelsPerInch: ") + QString::number(dpi));
    append(QStringLiteral("MAC: ") + Link::PlainMac(gatewayMac ? gatewayMac() : QString()));
    append(QString());
}
