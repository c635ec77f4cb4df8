/*
 * Shows the gateway's time, weekday, season and temperature, and lets the user set the gateway's
 * clock from the PC. Each opening resets the tick count and then, once the event loop runs,
 * readStatus() fetches the values and starts the timer if the time is usable. From there
 * onClockTick() advances the shown time locally without asking the gateway again, and closes the
 * dialog when the count is reached. Setting the clock ends in another readStatus(), so the labels
 * show what the gateway then reports. Closing passes through done(), which stops the timer.
 */
#include "link/ui/TForm4.h"

#include "base/Clock.h"
#include "base/Translate.h"
#include "link/Diagnostics.h"
#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"
#include "link/HttpExchange.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kTickMs = 1000;
constexpr int kTicksBeforeClose = 20;

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(110);
    return l;
}
}

TForm4::TForm4(QWidget *parent) : QDialog(parent), m_clock(&Clock::system())
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Uhrzeit und Temperatur"));

    auto *timeCaption = new QLabel(QStringLiteral("Uhrzeit"), this);
    timeCaption->setObjectName(QStringLiteral("LB_TimeCaption"));
    auto *tempCaption = new QLabel(QStringLiteral("Temperatur"), this);
    tempCaption->setObjectName(QStringLiteral("LB_TempCaption"));
    m_time = valueLabel(this, "LB_Time");
    m_time->setProperty("hxNoTranslate", true);
    QFont big = m_time->font();
    big.setBold(true);
    m_time->setFont(big);
    m_day = valueLabel(this, "LB_Day");
    m_dst = valueLabel(this, "LB_Dst");
    m_temp = valueLabel(this, "LB_Temp");
    m_temp->setProperty("hxNoTranslate", true);
    m_temp->setFont(big);

    auto *grid = new QGridLayout;
    grid->addWidget(timeCaption, 0, 0);
    grid->addWidget(m_time, 0, 1);
    grid->addWidget(m_day, 1, 1);
    grid->addWidget(m_dst, 2, 1);
    grid->addWidget(tempCaption, 3, 0);
    grid->addWidget(m_temp, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(14);

    m_setTime = new QPushButton(QStringLiteral("Uhrzeit stellen"), this);
    m_setTime->setObjectName(QStringLiteral("BT_SetTime"));
    connect(m_setTime, &QPushButton::clicked, this, &TForm4::BT_SetTimeClick);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(m_setTime);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    m_tick = new QTimer(this);
    m_tick->setObjectName(QStringLiteral("TI_Clock"));
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &TForm4::onClockTick);
}

void TForm4::setClock(const Clock *clock)
{
    // The pointer is kept but not owned, so the clock must outlive its use here. Null goes back to
    // the system clock, which keeps m_clock usable without a check in BT_SetTimeClick().
    m_clock = clock ? clock : &Clock::system();
}

void TForm4::setTickForTesting(int ms)
{
    // Only the interval changes: a tick still adds one second to the shown time and one to the
    // count, so 10 ms closes the window after about 200 ms.
    m_tick->setInterval(ms > 0 ? ms : kTickMs);
}

bool TForm4::clockRunning() const
{
    return m_tick->isActive();
}

void TForm4::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_ticks = 0;
    // A successful send leaves the button disabled, so a new opening has to enable it again.
    m_setTime->setEnabled(true);
    // After the window is on screen, so that its messages have a parent to show over. The
    // menu item asked for a gateway before opening; without one there is nothing to read.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && Link::CurrentGatewayTarget().selected())
            readStatus();
    });
}

void TForm4::readStatus()
{
    const GatewayTarget target = Link::CurrentGatewayTarget();
    const QString params = PostDevicePath(target, QStringLiteral("/params.json"), QString(), true);
    const QString time = Link::JsonKeyValue(params, QStringLiteral("time"));
    // The text is shown as received, even when the test below finds it unusable as a time.
    m_time->setText(time);
    const QTime value = Link::ParseGatewayTime(time);
    if (time != Link::UnsetClockText() && value.isValid()) {
        const QString day = Link::WeekdayName(Link::JsonKeyValue(params, QStringLiteral("weekday")));
        m_day->setText(day.isEmpty() ? QString() : Translate(day));
        // Only an exact "1" means summer time; a missing key therefore reads as winter time.
        const bool summer = Link::JsonKeyValue(params, QStringLiteral("is dst")) == QLatin1String("1");
        m_dst->setText(Translate(summer ? QStringLiteral("Sommerzeit") : QStringLiteral("Winterzeit")));
        m_value = value;
        // Starting a running timer restarts its interval, so the next second is counted from this
        // reading. m_ticks is left alone: reading again does not extend the time until closing.
        m_tick->start();
    } else {
        // The gateway's clock is not set (or the answer holds none): nothing runs.
        m_day->clear();
        m_dst->clear();
        m_tick->stop();
    }
    const QString weather = PostDevicePath(target, QStringLiteral("/weather.json"), QString(), true);
    m_temp->setText(Link::WeatherTemperatureText(Link::JsonKeyValue(weather, QStringLiteral("temperature"))));
}

void TForm4::onClockTick()
{
    // m_value is valid here because the timer starts only after a successful parse. addSecs()
    // wraps at midnight, from 23:59:59 to 00:00:00.
    m_value = m_value.addSecs(1);
    m_time->setText(m_value.toString(QStringLiteral("HH:mm:ss")));
    if (++m_ticks >= kTicksBeforeClose)
        reject();
}

void TForm4::BT_SetTimeClick()
{
    // Set once per opening; a failed send may be tried again.
    m_setTime->setEnabled(false);
    // The button is already disabled during the send, and a success keeps it so. The status is
    // read again in either case.
    if (!SendControl(Link::CurrentGatewayTarget(), Link::SetTimeCommand(m_clock->now())))
        m_setTime->setEnabled(true);
    readStatus();
}

void TForm4::done(int result)
{
    m_tick->stop();
    QDialog::done(result);
}
