#pragma once
// The program's own message box: an information picture, the message, "Meldung nicht
// mehr anzeigen" for numbered messages, and "OK". A numbered message the user silenced is
// not shown again ("Show Messages"/number in Harbix.ini).
#include "base/Messages.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

class TForm12 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm12(QWidget *parent = nullptr);

    // The box the program uses (created by the main window; on demand otherwise).
    static TForm12 *instance();
    static void setInstance(TForm12 *box);
    // Makes the box the presenter of every message and question (base/Messages.h).
    static void installPresenter();
    static Messages::Answer present(const Messages::Request &request);

    // Shows a German text (translated here) modally unless message `number` was silenced.
    // timeoutMs > 0 closes the box by itself after that time. Returns true when shown.
    bool showMessage(const QString &german, int number, int timeoutMs = 0);
    // The same for a text already in the user's language.
    bool showTranslated(const QString &text, int number, int timeoutMs = 0);

    QCheckBox *dontShowAgain() const { return m_check; }
    QLabel *textLabel() const { return m_text; }

private:
    void fitToText();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QCheckBox *m_check = nullptr;
    QPushButton *m_ok = nullptr;
    QTimer *m_timer = nullptr;
};
