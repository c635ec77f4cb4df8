#pragma once
// What the link logic needs from the windows, as replaceable hooks. The windows install
// their implementations at start; until then (and in tests, the CLI and the simulator)
// nothing is shown and no search window opens.
#include <QString>
#include <functional>

struct LinkHooks
{
    // RequireDevice found an empty device list: start a search and open the Setup
    // window modally.
    std::function<void()> searchAndShowSetup;
    // Whether a search is running (the search animation of the Setup window is shown).
    std::function<bool()> searchRunning;
    // The main window's HTTP progress bar: start (bar 2, 50 ms timer) and stop (bar 0).
    std::function<void(bool busy)> httpBusy;
    // Set while the debug window is open: a line for it (the configuration download's
    // "Start decompress"). Callable from any thread.
    std::function<void(const QString &line)> debugWindowLine;
};

namespace Link {
LinkHooks &linkHooks();
// A message of the link (already translated) through the program's message seam. Without
// a presenter (harbix-cli, tests) the text is also appended to the diagnostic log, and
// what reaches stderr has its secrets masked.
void ShowLinkMessage(const QString &text);
} // namespace Link
