// harbix-cli transfer FILE HOST[:PORT]: the LAN transfer of a configuration file with its
// steps, the upload progress and the final message, with the settings of Harbix.ini.
#include "cli/CliCommand.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "link/GatewayClient.h"
#include "link/NetworkGuard.h"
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
    const QString fw = Link::JsonKeyValue(text, QStringLiteral("firmware ver"));
    if (fw.contains(QLatin1Char('~')))
        return v;
    if (fw.size() == 3)
        v.firmwareShown = fw;
    v.macLabel = Link::JsonKeyValue(text, QStringLiteral("mac addr"));
    return v;
}

constexpr char kUsage[] = "transfer [--password-stdin] [--wait SECONDS] FILE HOST[:PORT]";

QString connectionFailed(const QString &detail)
{
    return Translate(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")) + QStringLiteral("\r\n\r\n") + detail;
}

int transfer(const QStringList &argsIn)
{
    QStringList args = argsIn;
    int waitSeconds = 60;
    if (const qsizetype w = args.indexOf(QStringLiteral("--wait")); w >= 0) {
        bool ok = false;
        waitSeconds = args.value(w + 1).toInt(&ok);
        if (!ok || waitSeconds < 0 || waitSeconds > 86400)
            return cli::usageError(kUsage);
        args.remove(w, 2);
    }
    if (args.size() != 2)
        return cli::usageError(kUsage);
    GatewayTarget gateway;
    if (!cli::gatewayTarget(args[1], &gateway))
        return 1;
    // A refusal of the network guard does not pass with time.
    if (QString why; !NetworkGuard::allowHost(gateway.host(), &why)) {
        cli::printError(connectionFailed(why));
        return 1;
    }

    Configuration cfg;
    if (!cli::loadConfiguration(args[0], cfg))
        return 1;
    TransferRequest req = Transfer::BuildTransferRequest(IniFile::harbix(), cli::secrets(), cfg, gateway,
                                               AppPaths::settingsFolder(), AppPaths::programFolder(),
                                               statusRead(gateway));
    // The window waits for the gateway's ping until "Abbrechen"; a script at most --wait
    // seconds (at least one ping).
    req.pingWaitMs = qMax(1, waitSeconds * 1000);

    TransferHooks hooks;
    // HOST is an extender: the transfer goes to its master, as in the program.
    // A device-list entry is an address alone; the port stays that of the access data.
    hooks.selectEntryContaining = [](const QString &master) {
        HostPort hp;
        Link::ParseHostPort(master, &hp);
        const QString entry = hp.host;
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

cli::Registrar reg("transfer", kUsage, transfer);

} // namespace
