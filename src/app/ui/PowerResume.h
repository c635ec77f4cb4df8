#pragma once
// Notices when the computer wakes from suspend or standby, so the program can search for
// its gateways again (the network may have changed meanwhile). On Windows the system's
// power broadcast says so; elsewhere the watcher compares a clock that goes on during
// suspend (boot time) with one that stops (monotonic): a gap between them is a sleep.
#include <QTimer>
#include <functional>

class PowerResumeWatcher
{
public:
    using ClockFn = std::function<qint64()>; // milliseconds
    static constexpr int CheckMs = 5000;
    static constexpr qint64 SleepGapMs = 3000; // boot time ahead of monotonic by more: a sleep

    // The system clocks; tests pass their own and call check() themselves.
    PowerResumeWatcher();
    PowerResumeWatcher(ClockFn monotonicMs, ClockFn bootMs);
    ~PowerResumeWatcher();
    PowerResumeWatcher(const PowerResumeWatcher &) = delete;
    PowerResumeWatcher &operator=(const PowerResumeWatcher &) = delete;

    // Called after a sleep (on the user-interface thread).
    void setOnResume(std::function<void()> fn) { m_onResume = std::move(fn); }

    // Starts the periodic check (and, on Windows, listens to the power broadcast).
    void start();
    // Compares the two clocks since the last check; reports a resume after a sleep.
    void check();

    // Windows: the power broadcast (0x0218) with wParam 7 (resume from suspend) or 8 (resume
    // from standby) counts as a resume.
    static bool isResumeBroadcast(unsigned message, quintptr wParam);

    // Reports a resume (the Windows broadcast calls it).
    void notifyResumed();

private:
    ClockFn m_monotonic, m_boot;
    qint64 m_lastMonotonic = 0, m_lastBoot = 0;
    std::function<void()> m_onResume;
    QTimer m_timer;
    void *m_nativeFilter = nullptr;
};
