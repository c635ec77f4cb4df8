/*
 * Supplies the real clock: local wall time, and elapsed milliseconds counted from the first call
 * of Clock::system().
 */
#include "base/Clock.h"

#include <QElapsedTimer>

namespace {
class SystemClock : public Clock
{
public:
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceStart() const override { return m_timer.elapsed(); }
private:
    QElapsedTimer m_timer;
};
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
