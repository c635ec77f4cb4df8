/*
 * Ties a child process to its test from both sides: a hook in the forked child requests SIGKILL
 * for the parent's death, and the guard's destructor kills and reaps it.
 */
#include "ProcessGuard.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void EndWithTestProcess(QProcess &process, std::function<void()> extraChildSetup)
{
    // Taken before the fork; in the child, getpid() would give the child's own id.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent, extra = std::move(extraChildSetup)] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have died between fork and prctl.
        if (getppid() != parent)
            _exit(127);
        if (extra)
            extra();
    });
}

ProcessGuard::ProcessGuard(QProcess &process, std::function<void()> extraChildSetup) : m_process(process)
{
    EndWithTestProcess(process, std::move(extraChildSetup));
}

ProcessGuard::~ProcessGuard()
{
    end();
}

void ProcessGuard::end()
{
    // Once reaped, the id may belong to another process.
    if (m_process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_process.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    m_process.waitForFinished(5000);
}
