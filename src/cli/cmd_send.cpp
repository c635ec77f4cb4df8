// harbix-cli send HOST[:PORT] TEXT: post one control command to a gateway.
#include "cli/CliCommand.h"

#include "link/GatewayClient.h"

static cli::Registrar reg("send", "send [--password-stdin] HOST[:PORT] TEXT", [](const QStringList &args) -> int {
    if (args.size() != 2)
        return cli::usageError("send [--password-stdin] HOST[:PORT] TEXT");
    // The windows cut a longer text; a script is told instead of sending half a command.
    if (args[1].size() > MaxCommandLength) {
        cli::printError(QStringLiteral("The command text has %1 characters; a gateway command holds at most %2.")
                            .arg(args[1].size())
                            .arg(MaxCommandLength));
        return 1;
    }
    GatewayTarget gateway;
    if (!cli::gatewayTarget(args[0], &gateway))
        return 1;
    // The failure message (with the error) reaches stderr through the message seam.
    return SendControl(gateway, args[1]) ? 0 : 1;
});
