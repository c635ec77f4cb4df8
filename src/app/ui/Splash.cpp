/*
 * Draws the start picture once into a pixmap and fades it out with a single timer. start() waits
 * 300 ms for the first tick, which runs the callback and then shortens the interval to 20 ms. Each
 * tick lowers the opacity until the window closes and, through WA_DeleteOnClose, deletes itself.
 */
#include "app/ui/Splash.h"

#include "app/ui/ProgramVersion.h"
#include "app/ui/WindowTranslation.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {
QPixmap drawPicture(qreal scale)
{
    const QSize size(int(420 * scale), int(240 * scale));
    QPixmap pm(size);
    // The area outside the rounded card has to be transparent; a new pixmap's content is
    // undefined.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the coordinates are those of a 420 x 240 card, whatever the scale.
    p.scale(scale, scale);
    QPainterPath card;
    card.addRoundedRect(QRectF(2, 2, 416, 236), 18, 18);
    QLinearGradient g(0, 0, 0, 240);
    g.setColorAt(0, QColor(0x2B, 0x5F, 0x8E));
    g.setColorAt(1, QColor(0x14, 0x2F, 0x4A));
    p.fillPath(card, g);
    // A small house as the emblem.
    QPainterPath house;
    house.moveTo(60, 120);
    house.lineTo(110, 72);
    house.lineTo(160, 120);
    house.lineTo(148, 120);
    house.lineTo(148, 168);
    house.lineTo(72, 168);
    house.lineTo(72, 120);
    house.closeSubpath();
    p.fillPath(house, QColor(0xF2, 0xB1, 0x34));
    p.fillRect(QRectF(100, 136, 20, 32), QColor(0x14, 0x2F, 0x4A));
    p.setPen(Qt::white);
    QFont title(UiFontFamily(), 34, QFont::Bold);
    p.setFont(title);
    p.drawText(QRectF(180, 80, 230, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Harbix"));
    QFont small(UiFontFamily(), 11);
    p.setFont(small);
    p.drawText(QRectF(182, 140, 230, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version ") + kProgramVersion);
    return pm;
}
}

Splash::Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TSplash"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 120 dpi give a scale of 1.25 and a picture of 525 x 300 pixels; without a screen the scale
    // is 1.
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    m_picture = drawPicture(dpi > 0 ? dpi / 96.0 : 1.0);
    setFixedSize(m_picture.size());
    if (screen)
        move(screen->geometry().center() - rect().center());
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Splash::tick);
}

void Splash::start(std::function<void()> onFirstTick)
{
    m_onFirstTick = std::move(onFirstTick);
    m_timer->start(300);
}

void Splash::tick()
{
    if (m_first) {
        m_first = false;
        if (m_onFirstTick)
            m_onFirstTick();
        // Changed after the callback, so the short interval begins with the fade itself.
        m_timer->setInterval(20);
    }
    m_alpha -= 10;
    // From 255 the 24th tick leaves 15, which is still shown; the 25th gives 5 and closes the
    // window.
    if (m_alpha <= 10) {
        m_timer->stop();
        close();
        return;
    }
    setWindowOpacity(m_alpha / 255.0);
}

void Splash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}
