#pragma once
// "Pronto Code Tabelle": for each manual scene the Pronto infrared code with which a
// universal remote control starts it on the gateway.
#include <QDialog>

class Configuration;
class QPlainTextEdit;

class TForm7 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm7(const Configuration &cfg, QWidget *parent = nullptr);
    QPlainTextEdit *memo() const { return m_memo; }
    // Fills the memo from the configuration as it is now.
    void refresh();

protected:
    void showEvent(QShowEvent *e) override;

private:
    const Configuration &m_cfg;
    QPlainTextEdit *m_memo = nullptr;
};
