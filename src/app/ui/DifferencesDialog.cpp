/*
 * Shows a heading and a list of lines, either for reading only or as a question with a transfer
 * and a cancel button. installPresenter() puts itself in front of the program's message box: the
 * request about transfer differences goes to presentQuestion(), which splits its text, runs the
 * dialog and turns the result into an answer. The mode is fixed in the constructor, and the check
 * box exists only in question mode.
 */
#include "app/ui/DifferencesDialog.h"

#include "app/ui/TForm12.h"
#include "app/ui/WindowTranslation.h"
#include "base/IniFile.h"
#include "base/ShowMessages.h"
#include "base/Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

DifferencesDialog::DifferencesDialog(QWidget *parent, bool question) : QDialog(parent)
{
    setObjectName(QLatin1String(question ? "DifferencesQuestion" : "DifferencesDialog"));
    setWindowTitle(QStringLiteral("Unterschiede"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LB_Heading"));
    m_heading->setWordWrap(true);
    m_heading->setProperty("hxNoTranslate", true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LB_Differences"));
    m_list->setProperty("hxNoTranslate", true);
    auto *buttons = new QHBoxLayout;
    if (question) {
        m_dontShow = new QCheckBox(QStringLiteral("Nicht mehr anzeigen"), this);
        m_dontShow->setObjectName(QStringLiteral("CB_DontShow"));
        buttons->addWidget(m_dontShow);
    }
    buttons->addStretch(1);
    if (question) {
        auto *go = new QPushButton(QStringLiteral("Übertragen"), this);
        go->setObjectName(QStringLiteral("BT_Transfer"));
        go->setDefault(true);
        connect(go, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(go);
    }
    auto *close = new QPushButton(QLatin1String(question ? "Abbrechen" : "Schließen"), this);
    close->setObjectName(QLatin1String(question ? "BT_Cancel" : "BT_Close"));
    connect(close, &QPushButton::clicked, this, question ? &QDialog::reject : &QDialog::accept);
    buttons->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_heading);
    lay->addWidget(m_list, 1);
    lay->addLayout(buttons);
    resize(640, 420);
    TranslateWindow(this, true);
}

void DifferencesDialog::setLines(const QString &heading, const QStringList &lines)
{
    m_heading->setText(heading);
    m_list->clear();
    // lines() returns this placeholder as well, so an empty comparison reads back as one line, not
    // none.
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

Messages::Answer DifferencesDialog::presentQuestion(const Messages::Request &request)
{
    // With H, a blank line, A and B as the text, the first part is H and the second holds A and B,
    // which become two list rows. Without a blank line value(1) is empty and the placeholder
    // appears.
    const QStringList parts = request.text.split(QStringLiteral("\r\n\r\n"));
    DifferencesDialog box(QApplication::activeWindow(), true);
    box.setLines(parts.value(0), parts.value(1).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    const bool go = box.exec() == QDialog::Accepted;
    // Read for both answers: a cancelled question with the box ticked is silenced too.
    if (box.m_dontShow->isChecked()) {
        IniFile ini = IniFile::harbix();
        ShowMessages::suppress(ini, request.number);
    }
    return go ? Messages::Answer::Ok : Messages::Answer::Cancel;
}

void DifferencesDialog::installPresenter()
{
    Messages::setPresenter([](const Messages::Request &request) {
        // Widgets may be used only in the GUI thread, so the same question from a worker thread is
        // left to TForm12 as well.
        if (request.number == ShowMessages::TransferDifferences && QThread::currentThread() == qApp->thread())
            return presentQuestion(request);
        return TForm12::present(request);
    });
}
