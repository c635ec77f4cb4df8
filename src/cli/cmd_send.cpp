// harbix-cli send HOST[:PORT] TEXT: post one control command to a gateway.
#include "cli/CliCommand.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"

#include <QHostAddress>

namespace {
// Splits HOST[:PORT]; the host becomes a dotted address (names through the resolver).
bool targetOf(const QString &arg, QString *address, QString *port, QString *error)
{
    QString host = arg;
    if (host.startsWith(QLatin1String("http://")))
        host = host.mid(7);
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (!ok || p <= 0 || p > 65535) {
            *error = QStringLiteral("invalid port in %1").arg(arg);
            return false;
        }
        *port = QString::number(p);
        host = host.left(colon);
    }
    QHostAddress literal;
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        *address = literal.toString();
        return true;
    }
    const auto b = HostToAddress(host);
    if (b == std::array<quint8, 4>{0, 0, 0, 0}) {
        *error = QStringLiteral("cannot resolve %1").arg(host);
        return false;
    }
    *address = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    return true;
}
}

static cli::Registrar reg("send", "send HOST[:PORT] TEXT", [](const QStringList &args) -> int {
    if (args.size() != 2)
        return cli::usageError("send HOST[:PORT] TEXT");
    CurrentAccess::loadFromSettings();
    QString address, port, error;
    if (!targetOf(args[0], &address, &port, &error)) {
        cli::printError(error);
        return 1;
    }
    if (!port.isEmpty())
        CurrentAccess::setPort(port);
    DeviceListModel::instance().setEditText(address);
    QStringList messages;
    linkHooks().message = [&messages](const QString &text) { messages << text; };
    const bool ok = SendControl(args[1], false, &error);
    linkHooks().message = nullptr;
    if (!ok) {
        cli::printError(messages.isEmpty() ? error : messages.join(QLatin1Char('\n')));
        return 1;
    }
    return 0;
});
