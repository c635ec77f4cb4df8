#pragma once
// The start picture: borderless, always on top, centred; it fades out in steps of 10 every
// 20 ms after 300 ms. Its first tick applies the saved window states.
#include <QWidget>
#include <functional>

class QTimer;

class Splash : public QWidget
{
    Q_OBJECT
public:
    explicit Splash(QWidget *parent = nullptr);
    // Starts the fade; onFirstTick runs on the first tick, while the picture is still opaque.
    void start(std::function<void()> onFirstTick);
    int alpha() const { return m_alpha; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void tick();

    QTimer *m_timer = nullptr;
    int m_alpha = 255;
    bool m_first = true;
    std::function<void()> m_onFirstTick;
    QPixmap m_picture;
};
