/*
 * Two routes lead to notifyResumed(): a periodic comparison of two clocks and, on Windows, a
 * native event filter that recognises the power broadcast. start() takes a fresh pair of readings,
 * starts the timer and installs the filter; from then on check() compares how far each clock has
 * moved and stores the new pair. The filter keeps a reference to the watcher, so the watcher's
 * destructor takes it off the application.
 */
#include "app/ui/PowerResume.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <ctime>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
#if defined(Q_OS_LINUX)
qint64 clockMs(clockid_t which)
{
    timespec ts{};
    if (clock_gettime(which, &ts) != 0)
        return 0;
    // 2 s and 345678901 ns give 2345 ms; the rest of the division is dropped.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
qint64 monotonicNow() { return clockMs(CLOCK_MONOTONIC); }
qint64 bootNow() { return clockMs(CLOCK_BOOTTIME); }
#else
// No pair of clocks: the gap stays 0 (Windows has its broadcast).
qint64 monotonicNow() { return 0; }
qint64 bootNow() { return 0; }
#endif

class ResumeBroadcastFilter : public QAbstractNativeEventFilter
{
public:
    explicit ResumeBroadcastFilter(PowerResumeWatcher &w) : m_w(w) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
#ifdef Q_OS_WIN
        if (type == "windows_generic_MSG") {
            const MSG *msg = static_cast<const MSG *>(message);
            if (PowerResumeWatcher::isResumeBroadcast(msg->message, quintptr(msg->wParam))) {
                // Outside the native handler: the search sends datagrams and starts timers.
                QTimer::singleShot(0, [w = &m_w] { w->notifyResumed(); });
                if (result)
                    *result = 0;
                // True ends the handling of this message, so Qt does not process it further.
                return true;
            }
        }
#else
        Q_UNUSED(type)
        Q_UNUSED(message)
        Q_UNUSED(result)
#endif
        return false;
    }

private:
    PowerResumeWatcher &m_w;
};
}

PowerResumeWatcher::PowerResumeWatcher() : PowerResumeWatcher(monotonicNow, bootNow) {}

PowerResumeWatcher::PowerResumeWatcher(ClockFn monotonicMs, ClockFn bootMs)
    : m_monotonic(std::move(monotonicMs)), m_boot(std::move(bootMs))
{
    m_lastMonotonic = m_monotonic();
    m_lastBoot = m_boot();
    m_timer.setInterval(CheckMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
}

PowerResumeWatcher::~PowerResumeWatcher()
{
    if (m_nativeFilter) {
        // The pointer is held as void *, so it is cast back to the filter's own type before
        // delete.
        auto *f = static_cast<ResumeBroadcastFilter *>(m_nativeFilter);
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(f);
        delete f;
    }
}

void PowerResumeWatcher::start()
{
    // Read again here, so that a sleep between construction and start() is not reported by the
    // first check.
    m_lastMonotonic = m_monotonic();
    m_lastBoot = m_boot();
    m_timer.start();
#ifdef Q_OS_WIN
    if (!m_nativeFilter && QCoreApplication::instance()) {
        auto *f = new ResumeBroadcastFilter(*this);
        QCoreApplication::instance()->installNativeEventFilter(f);
        m_nativeFilter = f;
    }
#endif
}

void PowerResumeWatcher::check()
{
    const qint64 mono = m_monotonic(), boot = m_boot();
    // Boot time 65000 ms further and monotonic 5000 ms further give a gap of 60000, a sleep. A
    // timer that fires late moves both clocks alike and gives about 0.
    const qint64 gap = (boot - m_lastBoot) - (mono - m_lastMonotonic);
    m_lastMonotonic = mono;
    m_lastBoot = boot;
    if (gap > SleepGapMs)
        notifyResumed();
}

void PowerResumeWatcher::notifyResumed()
{
    if (m_onResume)
        m_onResume();
}

bool PowerResumeWatcher::isResumeBroadcast(unsigned message, quintptr wParam)
{
    return message == 0x0218 && (wParam == 7 || wParam == 8);
}
