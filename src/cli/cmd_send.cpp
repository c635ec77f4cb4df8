// harbix-cli send HOST[:PORT] TEXT: post one control command to a gateway.
#include "cli/CliCommand.h"

#include "link/GatewayClient.h"

static cli::Registrar reg("send", "send HOST[:PORT] TEXT", [](const QStringList &args) -> int {
    if (args.size() != 2)
        return cli::usageError("send HOST[:PORT] TEXT");
    GatewayTarget gateway;
    if (!cli::gatewayTarget(args[0], &gateway))
        return 1;
    // The failure message (with the error) reaches stderr through the message seam.
    return SendControl(gateway, args[1]) ? 0 : 1;
});
