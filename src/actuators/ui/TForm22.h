#pragma once
// "LAN Kommandos": the on or off command of a LAN actuator (an HTTP request, a UDP or TCP
// datagram, a Wake-on-LAN packet). The actuator manager opens it for the key being
// configured; closing it writes the command back into that key's fields.
#include <QDialog>

#include <vector>

#include "actuators/ManagerOps.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TForm9;

class TForm22 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm22(QWidget *parent = nullptr);

    // The manager it sits over and whose test-send "Test" uses.
    void setManager(TForm9 *manager) { m_manager = manager; }
    // Shows the window modally, centred over the manager, with the key's command; on
    // close the command (address cleaned up) is written into fields.
    void edit(int key, KeyFields &fields);

    // The controls' values, the address cleaned up for the HTTP kinds.
    KeyFields fields() const;
    void load(const KeyFields &fields);
    int method() const;
    void setMethod(int method);
    void BT_TestClick();
    // Empties the address and data fields ("Neu").
    void clearCommand();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void methodChanged();
    void normalizeAddress();
    bool filterAddressKey(QKeyEvent *key);
    bool filterDataKey(QKeyEvent *key);
    void limitData();

    TForm9 *m_manager = nullptr;
    int m_key = 1;
    int m_method = 0;
    std::vector<QRadioButton *> m_methods;
    QLabel *m_urlLabel = nullptr;
    QLineEdit *m_url = nullptr;
    QCheckBox *m_noEncode = nullptr;
    QLabel *m_dataLabel = nullptr;
    QPlainTextEdit *m_data = nullptr;
    QLabel *m_hexNote = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_ok = nullptr;
    QGridLayout *m_grid = nullptr;
};
