#pragma once
// The clock is injected so that logic and tests agree on "now".
#include <QDateTime>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
    virtual qint64 msecsSinceStart() const = 0;
    static Clock &system();
};

// A clock that stands still until a test moves it.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime t = {}) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    qint64 msecsSinceStart() const override { return m_msecs; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceMsecs(qint64 ms) { m_msecs += ms; m_now = m_now.addMSecs(ms); }
private:
    QDateTime m_now;
    qint64 m_msecs = 0;
};
