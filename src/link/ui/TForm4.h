#pragma once
// "Uhrzeit und Temperatur": the gateway's clock (read once, then advanced here every
// second), its weekday, summer or winter time and temperature; "Uhrzeit stellen" sets the
// gateway's clock from the PC's. The window closes itself after twenty seconds.
#include <QDialog>
#include <QTime>

class Clock;
class QLabel;
class QPushButton;
class QTimer;

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // The PC's clock ("Uhrzeit stellen"); the system clock unless a test sets another.
    void setClock(const Clock *clock);
    // A shorter clock tick for tests (0 keeps 1000 ms).
    void setTickForTesting(int ms);
    bool clockRunning() const;

    // Reads /params.json and /weather.json into the labels.
    void readStatus();
    // "Uhrzeit stellen".
    void BT_SetTimeClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void onClockTick();

    const Clock *m_clock = nullptr;
    QLabel *m_time = nullptr, *m_day = nullptr, *m_dst = nullptr, *m_temp = nullptr;
    QPushButton *m_setTime = nullptr;
    QTimer *m_tick = nullptr;
    QTime m_value;
    int m_ticks = 0;
};
