#pragma once
// What the link logic needs from the windows, as replaceable hooks. The windows install
// their implementations at start; until then (and in tests, the CLI and the simulator)
// the defaults below apply: messages go to the diagnostic log and stderr, nothing is
// shown, no search window opens.
#include <QString>
#include <functional>

struct LinkHooks
{
    // Shows a message box with the given (already translated) text.
    std::function<void(const QString &text)> message;
    // RequireDevice found an empty device list: start a search and open the Setup
    // window modally.
    std::function<void()> searchAndShowSetup;
    // Whether a search is running (the search animation of the Setup window is shown).
    std::function<bool()> searchRunning;
    // The main window's HTTP progress bar: start (bar 2, 50 ms timer) and stop (bar 0).
    std::function<void(bool busy)> httpBusy;
};

LinkHooks &linkHooks();
// Calls the hook when set; otherwise logs the text and writes it to stderr.
void ShowLinkMessage(const QString &text);
