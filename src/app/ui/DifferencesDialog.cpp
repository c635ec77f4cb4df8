#include "app/ui/DifferencesDialog.h"

#include "app/ui/WindowTranslation.h"
#include "base/Translate.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DifferencesDialog::DifferencesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DifferencesDialog"));
    setWindowTitle(QStringLiteral("Unterschiede"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LB_Heading"));
    m_heading->setWordWrap(true);
    m_heading->setProperty("hxNoTranslate", true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LB_Differences"));
    m_list->setProperty("hxNoTranslate", true);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("BT_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_heading);
    lay->addWidget(m_list, 1);
    lay->addWidget(close, 0, Qt::AlignRight);
    resize(640, 420);
    TranslateWindow(this, true);
}

void DifferencesDialog::setLines(const QString &heading, const QStringList &lines)
{
    m_heading->setText(heading);
    m_list->clear();
    if (lines.isEmpty())
        m_list->addItem(Translate(QStringLiteral("Keine Unterschiede")));
    else
        m_list->addItems(lines);
}

QStringList DifferencesDialog::lines() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}
