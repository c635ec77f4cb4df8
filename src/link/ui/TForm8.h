#pragma once
// "Fernbedienung": the length of the infrared learn sequences, the echo filter for
// wireless extenders, and a reception check that shows every infrared key the gateway
// receives while the window is open.
#include <QDialog>
#include <QTimer>

class EventChannel;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

class TForm8 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm8(EventChannel *events, QWidget *parent = nullptr);

    QTimer &decayTimer() { return m_decay; }
    int level() const;
    QString keyShown() const;

    void done(int result) override;

public slots:
    // The text after "ircheck=" of the gateway's message.
    void irCheckReceived(const QString &value);
    void TI_DecayTimer();

signals:
    // The user switched the echo filter: the next transfer carries the change.
    void echoFilterChanged(bool on);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadSettings();
    void startCheck();

    EventChannel *m_events = nullptr;
    QComboBox *m_sequences = nullptr;
    QCheckBox *m_echoFilter = nullptr;
    QLabel *m_key = nullptr;
    QProgressBar *m_level = nullptr;
    QTimer m_decay;
};
