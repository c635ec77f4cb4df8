/*
 * Edits the text of one PC command in a modal window. edit() shows the text of the given key,
 * waits in exec() and writes the text back however the window was closed. The path can come from a
 * file dialog or from an installed chooser, and the test button sends the current text through the
 * manager, which must have been set for that.
 */
#include "actuators/ui/TForm23.h"

#include "actuators/ui/TForm9.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm23::TForm23(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QStringLiteral("PC Kommandos"));

    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("ED_pcCommand"));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("BT_Browse"));
    browse->setProperty("hxNoTranslate", true);
    // Without this a dialog button can become the default while it has the focus, and Enter would
    // press it instead of OK.
    browse->setAutoDefault(false);
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(browse->text()) + 24);
    connect(browse, &QPushButton::clicked, this, &TForm23::BT_BrowseClick);
    auto *note = new QLabel(QStringLiteral("Zum Ausführen von PC Kommandos muss der PC laufen und Harbix aktiv sein."), this);
    note->setObjectName(QStringLiteral("LB_Note"));
    note->setWordWrap(true);

    auto *test = new QPushButton(QStringLiteral("Test"), this);
    test->setObjectName(QStringLiteral("BT_Test"));
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &TForm23::BT_TestClick);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BT_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(m_command, 1);
    row->addWidget(browse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(test);
    buttons->addWidget(ok);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addWidget(note);
    lay->addStretch(1);
    lay->addLayout(buttons);
    setMinimumWidth(460);
}

void TForm23::edit(int key, KeyFields &fields)
{
    // Kept for BT_TestClick(), and reported by openKey() while the window is visible.
    m_key = key;
    m_command->setText(fields.code);
    exec();
    // Every way of closing keeps the text.
    fields.code = command();
}

QString TForm23::command() const
{
    return m_command->text();
}

void TForm23::BT_BrowseClick()
{
    // An installed chooser replaces the platform dialog. Both get the current text as their
    // starting point.
    const QString chosen = m_chooser ? m_chooser(m_command->text())
                                     : QFileDialog::getOpenFileName(this, QString(), m_command->text());
    // An empty result means the choice was cancelled, and the old text stays. A chosen path is
    // shown with the separators of the platform.
    if (!chosen.isEmpty())
        m_command->setText(QDir::toNativeSeparators(chosen));
}

void TForm23::BT_TestClick()
{
    if (!m_manager)
        return;
    // Starts from the manager's fields of this key and replaces just the command, so the test uses
    // the text in the window although it is not stored yet.
    KeyFields f = m_manager->keyFields(m_key);
    f.code = command();
    m_manager->testFromKeyWindow(m_key, f, false);
}

void TForm23::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres over the manager, or over the parent while the manager is not visible. This follows
    // the base call, so it has the last word on the position.
    if (QWidget *over = m_manager && m_manager->isVisible() ? static_cast<QWidget *>(m_manager) : parentWidget())
        move(over->frameGeometry().center() - rect().center());
}
