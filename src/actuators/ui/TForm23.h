#pragma once
// "PC Kommandos": the on or off command of a PC-command actuator, the program, document or
// address the PC opens when a scene of the gateway asks for it. The actuator manager opens
// it for the key being configured; closing it writes the text back into that key's field.
#include <QDialog>

#include <functional>

#include "actuators/ManagerOps.h"

class QLineEdit;
class QPushButton;
class TForm9;

class TForm23 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm23(QWidget *parent = nullptr);

    void setManager(TForm9 *manager) { m_manager = manager; }
    // "...": the file chooser, preset with the current text; returns the chosen path or an
    // empty text. Default: the platform's open-file dialog.
    using FileChooser = std::function<QString(const QString &current)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Shows the window modally, centred over the manager, with the key's command; on close
    // the text is written into fields.
    void edit(int key, KeyFields &fields);
    QString command() const;
    // The key being edited while the window is open (0 when closed).
    int openKey() const { return isVisible() ? m_key : 0; }

    void BT_BrowseClick();
    void BT_TestClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TForm9 *m_manager = nullptr;
    FileChooser m_chooser;
    int m_key = 1;
    QLineEdit *m_command = nullptr;
};
