/*
 * Shows the Pronto code table as read-only text, built anew from the configuration each time the
 * window is shown. The configuration is held by reference, so it must outlive the dialog.
 */
#include "link/ui/TForm7.h"

#include "link/ProntoTable.h"
#include "model/Configuration.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm7::TForm7(const Configuration &cfg, QWidget *parent) : QDialog(parent), m_cfg(cfg)
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Pronto Code Tabelle"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MM_Hexcode"));
    m_memo->setReadOnly(true);
    m_memo->setProperty("hxNoTranslate", true); // scene names and codes
    // The font has to be set before the width is measured below, because fontMetrics() follows the
    // font in use at that moment.
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // One code line fits without scrolling sideways.
    const int line = m_memo->fontMetrics().horizontalAdvance(Link::ProntoSceneCode(0));
    m_memo->setMinimumSize(line + 40, 360);

    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("BT_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_memo, 1);
    lay->addLayout(buttons);
}

void TForm7::refresh()
{
    m_memo->setPlainText(Link::ProntoTableText(m_cfg));
}

void TForm7::showEvent(QShowEvent *e)
{
    // Filled before the base class handles the event, so a reopened window does not start with the
    // previous table.
    refresh();
    QDialog::showEvent(e);
}
