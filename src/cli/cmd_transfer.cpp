// harbix-cli transfer FILE HOST[:PORT]: the LAN transfer of a configuration file with its
// steps, the upload progress and the final message, with the settings of Harbix.ini.
#include "cli/CliCommand.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "link/GatewayClient.h"
#include "model/Configuration.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferPipeline.h"

#include <QEventLoop>

namespace {

// What the setup window's status read would show: the firmware version (three
// characters, else "-/-") and the MAC of /params.json.
TransferSetupValues statusRead(const GatewayTarget &gateway)
{
    TransferSetupValues v;
    const QString text = PostDevicePath(gateway, QStringLiteral("/params.json"), QString(), false);
    if (!text.contains(QLatin1String("firmware ver")))
        return v;
    const QString fw = JsonKeyValue(text, QStringLiteral("firmware ver"));
    if (fw.contains(QLatin1Char('~')))
        return v;
    if (fw.size() == 3)
        v.firmwareShown = fw;
    v.macLabel = JsonKeyValue(text, QStringLiteral("mac addr"));
    return v;
}

int transfer(const QStringList &args)
{
    if (args.size() != 2)
        return cli::usageError("transfer FILE HOST[:PORT]");
    GatewayTarget gateway;
    if (!cli::gatewayTarget(args[1], &gateway))
        return 1;

    Configuration cfg;
    if (!cli::loadConfiguration(args[0], cfg))
        return 1;
    const TransferRequest req = BuildTransferRequest(IniFile::harbix(), CredentialStore::instance(), cfg, gateway,
                                                     AppPaths::settingsFolder(), AppPaths::programFolder(),
                                                     statusRead(gateway));

    TransferHooks hooks;
    // HOST is an extender: the transfer goes to its master, as in the program.
    // A device-list entry is an address alone; the port stays that of the access data.
    hooks.selectEntryContaining = [](const QString &master) {
        const QString entry = master.section(QLatin1Char(':'), 0, 0).trimmed();
        cli::printOut(QStringLiteral("Master: %1\n").arg(entry));
        return entry;
    };
    TransferPipeline pipeline(hooks);
    QString lastLabel;
    QObject::connect(&pipeline, &TransferPipeline::showProgress, [](const QString &label) {
        cli::printOut(Translate(QStringLiteral("Konfiguration übertragen")) + QLatin1Char(' ') + label + QLatin1Char('\n'));
    });
    QObject::connect(&pipeline, &TransferPipeline::boxChanged, [](int box, bool ticked) {
        cli::printOut((ticked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + Translate(Transfer::boxCaption(box))
                      + QLatin1Char('\n'));
    });
    QObject::connect(&pipeline, &TransferPipeline::byteLabelChanged, [&lastLabel](const QString &label) {
        if (label != lastLabel)
            cli::printOut(label + QLatin1Char('\n'));
        lastLabel = label;
    });
    QObject::connect(&pipeline, &TransferPipeline::uploadStarted, [](qint64 total) {
        cli::printOut(QStringLiteral("Upload: %1 bytes\n").arg(total));
    });
    QEventLoop loop;
    QObject::connect(&pipeline, &TransferPipeline::finished, &loop, &QEventLoop::quit);
    const TransferPipeline::Outcome outcome = pipeline.start(req);
    if (outcome == TransferPipeline::Outcome::CloudPath) {
        cli::printError(QStringLiteral("harbix-cli transfer sends to a gateway on the LAN only"));
        return 1;
    }
    if (outcome != TransferPipeline::Outcome::Started)
        return 1;
    loop.exec();
    return pipeline.failed() ? 1 : 0;
}

cli::Registrar reg("transfer", "transfer FILE HOST[:PORT]", transfer);

} // namespace
