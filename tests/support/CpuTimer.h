#pragma once
// CPU time spent by this process (all its threads, so work handed to Qt's thread pool
// counts too), for tests that bound the cost of some work. Unlike wall-clock time it does
// not grow when other tests load the machine (ctest -j2 on a 2-core runner), so the bound
// can stay as strict as the requirement.
#include <QtGlobal>
#include <time.h>

class CpuTimer
{
public:
    CpuTimer() { start(); }
    void start() { m_start = now(); }
    qint64 elapsed() const { return (now() - m_start) / 1000000; }
    // Milliseconds since the last start; starts again.
    qint64 restart()
    {
        const qint64 t = now();
        const qint64 ms = (t - m_start) / 1000000;
        m_start = t;
        return ms;
    }

private:
    static qint64 now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 m_start = 0;
};
