// harbix-cli download HOST[:PORT] OUT: the configuration copy a gateway keeps, written to
// OUT (decompressed).
#include "cli/CliCommand.h"

#include "base/Translate.h"
#include "link/AccessData.h"
#include "link/ConfigDownload.h"
#include "link/DeviceEntry.h"
#include "transfer/CliTarget.h"

#include <QDir>

static cli::Registrar reg("download", "download HOST[:PORT] OUT", [](const QStringList &args) -> int {
    if (args.size() != 2)
        return cli::usageError("download HOST[:PORT] OUT");
    CurrentAccess::loadFromSettings();
    CliTarget target;
    QString error;
    if (!ParseCliTarget(args[0], &target, &error)) {
        cli::printError(error);
        return 1;
    }
    if (!target.port.isEmpty())
        CurrentAccess::setPort(target.port);
    DownloadSource src;
    src.access = CurrentAccess::get();
    src.hostWithPort = DeviceHost(target.address, true, src.access.port);
    const DownloadResult r = DownloadConfigurationTo(src, QDir(args[1]).absolutePath());
    if (!r.ok) {
        cli::printError(Translate(r.message));
        return 1;
    }
    return 0;
});
