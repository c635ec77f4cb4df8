#pragma once
// "Systeminformationen": the program version and what the selected gateway told about itself.
#include <QDialog>

class QLabel;
class QGroupBox;

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    // Values of the gateway's self-description ("-" until known).
    void setDeviceInfo(const QString &firmware, const QString &hardware, const QString &mac);
    // The MAC address as the clipboard gets it: without "-", lower case.
    static QString clipboardMac(const QString &mac);

signals:
    // A double click on the group: the function test window (when it exists).
    void functionTestRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *m_group = nullptr;
    QLabel *m_firmware = nullptr, *m_hardware = nullptr, *m_mac = nullptr;
};
