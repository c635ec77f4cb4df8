// harbix-cli discover: one search sweep; the gateways that answered, one JSON object a line.
#include "cli/CliCommand.h"

#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/WhoAmI.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

// Runs one search from start to end inside a local event loop. The datagram handler is connected
// before the search starts, so no early reply is lost, and prints each gateway at its first reply.
// A poll timer watches the sending; once it is over, one last timer leaves the loop after the wait
// time. Finding no gateway is not an error: the exit code is still 0.
static cli::Registrar reg("discover", "discover [--wait MS]", [](const QStringList &args) -> int {
    int waitMs = 1500;
    for (int i = 0; i < args.size(); ++i) {
        // A "--wait" without a number after it fails this test and ends in the usage error below.
        if (args[i] == QLatin1String("--wait") && i + 1 < args.size()) {
            bool ok = false;
            waitMs = args[++i].toInt(&ok);
            if (!ok || waitMs < 0)
                return cli::usageError("discover [--wait MS]");
        } else {
            return cli::usageError("discover [--wait MS]");
        }
    }
    DeviceListModel list;
    EventChannel channel(list);
    SweepTiming timing;
    timing.startDelayMs = 50;
    channel.setSweepTiming(timing);
    if (!channel.open(0, false)) {
        cli::printError(QStringLiteral("The event channel could not be opened: ") + channel.errorString());
        return 1;
    }
    QSet<QString> printed;
    QObject::connect(&channel, &EventChannel::datagramReceived, &channel,
                     [&printed](const QHostAddress &from, const QString &text) {
        const WhoAmIReply r = Link::ReadWhoAmI(text);
        if (!r.namesDomora())
            return;
        // An IPv4 sender reported in IPv6-mapped form is reduced to plain IPv4, so both forms
        // count as one gateway; a real IPv6 sender leaves ok false.
        bool ok = false;
        const QString address = QHostAddress(from.toIPv4Address(&ok)).toString();
        if (!ok || printed.contains(address))
            return;
        printed.insert(address);
        // Never the password.
        const QJsonObject o{{QStringLiteral("address"), address},
                            {QStringLiteral("mac"), r.mac.value_or(QString())},
                            {QStringLiteral("firmware"), r.firmware.value_or(QString())},
                            {QStringLiteral("hardware"), r.hardware.value_or(QString())},
                            {QStringLiteral("port"), r.port.value_or(QString())},
                            {QStringLiteral("login"), r.login.value_or(QString())},
                            {QStringLiteral("ssid"), r.ssid.value_or(QString())},
                            {QStringLiteral("kind"), r.kind.value_or(QString())}};
        cli::printOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    });
    QEventLoop loop;
    channel.startSearch();
    // The sweep: the start delay, one datagram per 2 ms; then wait for late replies.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!channel.sweepSending()) {
            // Stopped first, or each further tick would start another quit timer.
            poll.stop();
            QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        }
    });
    poll.start(20);
    loop.exec();
    return 0;
});
