// harbix-cli history [GATEWAY]: the transfer history, newest first, one entry a line
// (time, address, MAC, program version, summary, file).
#include "cli/CliCommand.h"

#include "base/AppPaths.h"
#include "transfer/TransferHistory.h"

namespace {

int history(const QStringList &args)
{
    if (args.size() > 1)
        return cli::usageError("history [GATEWAY]");
    const TransferHistory h(TransferHistory::folderIn(AppPaths::settingsFolder()));
    QString out;
    for (const TransferHistoryEntry &e : h.entries(args.value(0)))
        out += TransferHistory::listLine(e) + QLatin1Char('\t') + e.path + QLatin1Char('\n');
    cli::printOut(out);
    return 0;
}

cli::Registrar reg("history", "history [GATEWAY]", history);

} // namespace
