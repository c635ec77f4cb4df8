/*
 * Splits a command line target into address and port, then turns the host into dotted IPv4, asking
 * the resolver only when it is not already an IPv4 literal. Both out and error must be non-null.
 */
#include "transfer/CliTarget.h"

#include "link/GatewayClient.h"

#include <QHostAddress>

bool ParseCliTarget(const QString &arg, CliTarget *out, QString *error)
{
    QString host = arg.trimmed();
    if (host.startsWith(QLatin1String("http://")))
        host = host.mid(7);
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // The scheme has to be gone by now, or its colon would be taken for the port separator; a
    // trailing slash would make the port number unreadable.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    out->port.clear();
    if (colon >= 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (!ok || p <= 0 || p > 65535) {
            *error = QStringLiteral("invalid port in %1").arg(arg);
            return false;
        }
        out->port = QString::number(p);
        host = host.left(colon);
    }
    QHostAddress literal;
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        out->address = literal.toString();
        return true;
    }
    const auto b = HostToAddress(host);
    // All zeros is treated as a failed lookup; port may already be set by then.
    if (b == std::array<quint8, 4>{0, 0, 0, 0}) {
        *error = QStringLiteral("cannot resolve %1").arg(host);
        return false;
    }
    out->address = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    return true;
}
