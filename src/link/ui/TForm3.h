#pragma once
// "Empfänger Einstellungen": the 433 MHz frequency and the receivers' thresholds. A slider
// change reaches the gateway 500 ms after the last one; closing stores the settings on the
// gateway and switches its reception LED off again.
#include <QDialog>
#include <QSlider>
#include <QTimer>

struct WhoAmIReply;
class QGroupBox;
class QLabel;
class QRadioButton;

// A threshold slider; its marks (ticks at the chosen values, the zero) are drawn by
// SliderMarks below it.
class ThresholdSlider : public QSlider
{
    Q_OBJECT
public:
    explicit ThresholdSlider(QWidget *parent = nullptr);
    void setTickValues(const QList<int> &values);
    QList<int> tickValues() const { return m_ticks; }
    // The x coordinate of a value's handle centre.
    int xOfValue(int value) const;
    QSize sizeHint() const override;

private:
    QList<int> m_ticks;
};

class SliderMarks : public QWidget
{
    Q_OBJECT
public:
    explicit SliderMarks(ThresholdSlider *slider, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    ThresholdSlider *m_slider;
};

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    bool insta() const; // 433.42 MHz (INSTA Funkbus) chosen
    QGroupBox *sensitivityGroup() const { return m_sensitivity; }
    QTimer &sendTimer() { return m_sendTimer; }
    // The thresholds of the selected gateway's WhoAmI reply; only while the window is not
    // open, and nothing is sent back.
    void applyReply(const WhoAmIReply &reply);

    void done(int result) override;

public slots:
    void TB_Change();
    void TI_SendTimer();

private:
    QString valueText(int value) const;

    QRadioButton *m_standard = nullptr;
    QRadioButton *m_instaButton = nullptr;
    QGroupBox *m_sensitivity = nullptr;
    ThresholdSlider *m_433 = nullptr;
    ThresholdSlider *m_868 = nullptr;
    QLabel *m_433Value = nullptr;
    QLabel *m_868Value = nullptr;
    QTimer m_sendTimer;
    bool m_applying = false;
};
