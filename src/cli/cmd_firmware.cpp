// harbix-cli firmware HOST[:PORT] (--server | --image FILE --checksum FILE): the firmware
// update as the setup page runs it, for scripts that update several gateways. The status
// lines are printed as the page's status list shows them.
#include "cli/CliCommand.h"

#include "base/Translate.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/FirmwareUpdate.h"

#include <QEventLoop>
#include <QTimer>

namespace {
const char *kUsage = "firmware HOST[:PORT] (--server | --image FILE --checksum FILE)";

int firmware(const QStringList &args)
{
    if (args.isEmpty())
        return cli::usageError(kUsage);
    bool server = false;
    QString image, checksum;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--server"))
            server = true;
        else if (args[i] == QLatin1String("--image") && i + 1 < args.size())
            image = args[++i];
        else if (args[i] == QLatin1String("--checksum") && i + 1 < args.size())
            checksum = args[++i];
        else
            return cli::usageError(kUsage);
    }
    if (server == (!image.isEmpty() || !checksum.isEmpty()) || (!server && (image.isEmpty() || checksum.isEmpty())))
        return cli::usageError(kUsage);

    GatewayTarget target;
    if (!cli::gatewayTarget(args[0], &target))
        return 1;
    // The event channel takes progress messages only from the selected gateway.
    DeviceListModel devices;
    devices.setEditText(target.host());

    EventChannel events(devices);
    if (!events.open(0, false)) {
        cli::printError(QStringLiteral("UDP event channel: ") + events.errorString());
        return 1;
    }
    // The gateway sends its progress to whoever said "D" last.
    events.sendHello(target.host());

    FirmwareUpdate update;
    update.setEventChannel(&events);
    update.setGateway(target);
    bool ok = false;
    const int silence = qEnvironmentVariable("HARBIX_FW_SILENCE_MS").toInt(&ok);
    if (ok && silence > 0)
        update.setTimingForTesting(0, silence);

    QStringList printed;
    QObject::connect(&update, &FirmwareUpdate::changed, &update, [&] {
        const QStringList now = update.state().status;
        qsizetype same = 0;
        while (same < printed.size() && same < now.size() && printed[same] == now[same])
            ++same;
        for (qsizetype i = same; i < now.size(); ++i)
            cli::printOut(now[i] + QLatin1Char('\n'));
        printed = now;
    });
    QEventLoop loop;
    QObject::connect(&update, &FirmwareUpdate::finished, &loop, [&](bool success) {
        // An update from the server that the gateway stopped reporting on ends without a
        // status line of its own.
        const QStringList &status = update.state().status;
        const QString last = status.isEmpty() ? QString() : status.last();
        if (!success && server && last != Translate(QStringLiteral("Übertragung fehlgeschlagen!"))
            && last != Translate(QStringLiteral("Firmware ungültig!")))
            cli::printError(QStringLiteral("no progress from the gateway"));
        loop.exit(success ? 0 : 1);
    });
    const bool started = server ? update.startFromServer() : update.startFromFile(image, checksum);
    if (!started)
        return 1;
    return loop.exec();
}
}

static cli::Registrar reg("firmware", kUsage, firmware);
