// harbix-cli download HOST[:PORT] OUT: the configuration copy a gateway keeps, written to
// OUT (decompressed).
#include "cli/CliCommand.h"

#include "base/Translate.h"
#include "link/ConfigDownload.h"

#include <QDir>

// Fetches the configuration from the gateway named by the first argument and has the link layer
// write it to the second; exit code 1 covers a bad target and a failed download.
static cli::Registrar reg("download", "download [--password-stdin] HOST[:PORT] OUT", [](const QStringList &args) -> int {
    if (args.size() != 2)
        return cli::usageError("download [--password-stdin] HOST[:PORT] OUT");
    GatewayTarget gateway;
    if (!cli::gatewayTarget(args[0], &gateway))
        return 1;
    DownloadSource src;
    src.access = gateway.access;
    src.hostWithPort = gateway.hostWithPort();
    // A relative OUT is resolved against the current directory here.
    const DownloadResult r = Link::DownloadConfigurationTo(src, QDir(args[1]).absolutePath());
    if (!r.ok) {
        cli::printError(Translate(r.message));
        return 1;
    }
    return 0;
});
