// harbix-cli transfer FILE HOST[:PORT]: the LAN transfer of a configuration file with its
// steps, the upload progress and the final message, with the settings of Harbix.ini.
#include "cli/CliCommand.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "generate/DeviceSettings.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/HttpExchange.h"
#include "link/LinkHooks.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "transfer/CliTarget.h"
#include "transfer/CloudTransfer.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferPipeline.h"

#include <QEventLoop>

namespace {

// What the setup window's status read would show: the firmware version (three
// characters, else "-/-") and the MAC of /params.json.
void statusRead(const QString &hostWithPort, const AccessData &access, QString *firmware, QString *mac)
{
    *firmware = QStringLiteral("-/-");
    mac->clear();
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://") + hostWithPort + QStringLiteral("/params.json"));
    call.basicAuth = true;
    call.access = access;
    call.timeoutMs = 5000;
    call.maxAnswerBytes = 64 * 1024;
    const HttpAnswer r = PerformHttp(call);
    if (!r.deliveredToGateway())
        return;
    const QString text = QString::fromUtf8(r.body);
    if (!text.contains(QLatin1String("firmware ver")))
        return;
    const QString fw = JsonKeyValue(text, QStringLiteral("firmware ver"));
    if (fw.contains(QLatin1Char('~')))
        return;
    if (fw.size() == 3)
        *firmware = fw;
    *mac = JsonKeyValue(text, QStringLiteral("mac addr"));
}

int transfer(const QStringList &args)
{
    if (args.size() != 2)
        return cli::usageError("transfer FILE HOST[:PORT]");
    CurrentAccess::loadFromSettings();
    CliTarget target;
    QString error;
    if (!ParseCliTarget(args[1], &target, &error)) {
        cli::printError(error);
        return 1;
    }
    if (!target.port.isEmpty())
        CurrentAccess::setPort(target.port);
    DeviceListModel::instance().setEditText(target.address);

    Configuration cfg;
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    const LoadResult res = LoadConfiguration(args[0], cfg, o);
    if (!res.ok) {
        cli::printError(res.message);
        return 1;
    }
    const IniFile ini = IniFile::harbix();
    TransferRequest req;
    req.cfg = &cfg;
    req.settings = LoadDeviceSettings(ini, cfg, &CredentialStore::instance());
    req.selectedEntry = target.address;
    req.access = CurrentAccess::get();
    req.settings.selectedDevice = target.address;
    req.settings.httpPort = req.access.port;
    statusRead(DeviceHost(target.address, true, req.access.port), req.access, &req.settings.firmwareShown, &req.macLabel);
    req.wlanSelected = req.settings.ssid;
    req.serviceNetwork = ini.readString(Transfer::kConfigSection, Transfer::kServiceNetworkKey);
    req.cloudBaseUrl = CloudBaseAddressSetting();
    req.baseFolder = AppPaths::settingsFolder();
    req.programFolder = AppPaths::programFolder();

    int shownMessages = 0;
    TransferHooks hooks;
    hooks.message = [&shownMessages](const QString &text, int) {
        ++shownMessages;
        cli::printError(text);
    };
    // HOST is an extender: the transfer goes to its master, as in the program.
    // A device-list entry is an address alone; the port stays that of the access data.
    hooks.selectEntryContaining = [](const QString &master) {
        const QString entry = master.section(QLatin1Char(':'), 0, 0).trimmed();
        cli::printOut(QStringLiteral("Master: %1\n").arg(entry));
        DeviceListModel::instance().setEditText(entry);
        return entry;
    };
    linkHooks().message = [](const QString &text) { cli::printError(text); };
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
    linkHooks().message = nullptr;
    return pipeline.failed() ? 1 : 0;
}

cli::Registrar reg("transfer", "transfer FILE HOST[:PORT]", transfer);

} // namespace
