/*
 * Shows log lines in a read-only text field. The window is registered with LinkLog only while it
 * is shown, so lines logged while it is hidden do not reach it that way. Each line passes through
 * linkLog(), which queues it to the window's own thread, and then appendLine().
 */
#include "app/ui/TForm16.h"

#include "app/ui/TForm12.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm16::TForm16(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TForm16"));
    setWindowTitle(QStringLiteral("Log Screen"));
    setMinimumSize(200, 480);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("MM_Log"));
    m_log->setReadOnly(true);
    // Once 20000 lines are reached, the oldest ones are dropped as new ones arrive, which bounds
    // the memory used in a long run.
    m_log->setMaximumBlockCount(20000);
    m_log->setProperty("hxNoTranslate", true);
    auto *clear = new QPushButton(QStringLiteral("Löschen"), this);
    clear->setObjectName(QStringLiteral("BT_Clear"));
    auto *copy = new QPushButton(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("BT_Copy"));
    connect(clear, &QPushButton::clicked, this, &TForm16::BT_ClearClick);
    connect(copy, &QPushButton::clicked, this, &TForm16::BT_CopyClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_log, 1);
    lay->addLayout(buttons);
    resize(280, 480);
}

// LinkLog must not keep a pointer to a destroyed window, even if no hide event came before.
TForm16::~TForm16() { LinkLog::removeSink(this); }

void TForm16::linkLog(const QString &line)
{
    // Lines may come from worker threads; the memo is touched on its own thread only.
    QMetaObject::invokeMethod(this, [this, line] { appendLine(line); }, Qt::QueuedConnection);
}

void TForm16::appendLine(const QString &line) { m_log->appendPlainText(line); }

void TForm16::BT_ClearClick() { m_log->clear(); }

void TForm16::BT_CopyClick()
{
    // The selection only shows the user what was copied; the clipboard gets the whole text,
    // whatever was selected before.
    m_log->selectAll();
    QApplication::clipboard()->setText(m_log->toPlainText());
    ShowMessageBox(QStringLiteral("Das Protokoll wurde in die Zwischenablage kopiert!"));
}

void TForm16::showEvent(QShowEvent *e)
{
    LinkLog::addSink(this);
    QWidget::showEvent(e);
}

void TForm16::hideEvent(QHideEvent *e)
{
    LinkLog::removeSink(this);
    QWidget::hideEvent(e);
}
