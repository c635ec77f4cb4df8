#pragma once
// "Aktuelle Zugangsdaten": the login name and password every request to the gateway uses.
#include <QDialog>

class QLineEdit;

class TForm17 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm17(QWidget *parent = nullptr);
    // Fills the fields from the current access data (at start and when shown).
    void loadFromCurrent();
    QLineEdit *login() const { return m_login; }
    QLineEdit *password() const { return m_pass; }

private:
    QLineEdit *m_login = nullptr, *m_pass = nullptr;
};
