#pragma once
// The differences of two configurations, one readable line each: "Vergleichen" of the
// transfer history, and the question before "Übertragen" ("Übertragen" goes on,
// "Abbrechen" stops, "Nicht mehr anzeigen" silences it as the program's message box does).
#include "base/Messages.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QLabel;
class QPushButton;

class DifferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DifferencesDialog(QWidget *parent = nullptr, bool question = false);
    // heading: what is compared with what (already translated); no lines: "Keine Unterschiede".
    void setLines(const QString &heading, const QStringList &lines);
    QStringList lines() const;
    QCheckBox *dontShow() const { return m_dontShow; }

    // The presenter of the question TransferDifferences: its text is the heading, a blank
    // line and the lines (CR LF), as the transfer asks it.
    static Messages::Answer presentQuestion(const Messages::Request &request);
    // Hands every other request to the program's message box.
    static void installPresenter();

private:
    QLabel *m_heading = nullptr;
    QListWidget *m_list = nullptr;
    QCheckBox *m_dontShow = nullptr;
};
