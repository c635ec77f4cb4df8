#pragma once
// Ends a test's child process on every path. The guard kills it by process id when it
// goes out of scope (also when a failed check leaves the test function early), and the
// kernel kills it when the test process itself dies (a crash, a watchdog abort, the
// time-out of ctest), so no simulator or program outlives its test.
//
//   QProcess p;
//   ProcessGuard guard(p); // before p.start()
#include <functional>

class QProcess;

class ProcessGuard
{
public:
    // extraChildSetup runs in the child before exec (resource limits); it must only make
    // async-signal-safe calls.
    explicit ProcessGuard(QProcess &process, std::function<void()> extraChildSetup = {});
    ~ProcessGuard();
    ProcessGuard(const ProcessGuard &) = delete;
    ProcessGuard &operator=(const ProcessGuard &) = delete;

    // Kills the process by its id if it still runs and reaps it.
    void end();

private:
    QProcess &m_process;
};

// Only the second half: the child ends with the test process (for a QProcess whose owner
// ends it itself).
void EndWithTestProcess(QProcess &process, std::function<void()> extraChildSetup = {});
