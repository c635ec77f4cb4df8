/*
 * Turns a chosen device entry or a typed argument into the target that requests are sent to. An
 * argument is split by ParseHostPort(), then taken as an IPv4 literal or resolved through
 * HostToAddress(), so a target built this way holds a dotted IPv4 entry. The port stays apart in
 * access.port, and DeviceHost() combines the two when a host text is asked for.
 */
#include "link/GatewayTarget.h"

#include "link/DeviceEntry.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "link/NetworkGuard.h"

#include <QHostAddress>

bool GatewayTarget::isCloud() const
{
    return !entry.isEmpty() && entry == DeviceListModel::cloudCaption();
}

QString GatewayTarget::host() const
{
    return DeviceHost(entry, false, access.port);
}

QString GatewayTarget::hostWithPort() const
{
    return DeviceHost(entry, true, access.port);
}

GatewayTarget Link::CurrentGatewayTarget()
{
    return GatewayTarget{DeviceListModel::instance().currentText(), CurrentAccess::get()};
}

// Splits "[::1]:8080" into ::1 and 8080. An empty out->port means none was given. On failure the
// host is already filled in, but the port stays empty.
bool Link::ParseHostPort(const QString &textIn, HostPort *out, QString *error)
{
    QString text = textIn.trimmed();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text = text.mid(7);
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    out->host.clear();
    out->port.clear();
    QString portText;
    bool hasPort = false;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // An unclosed bracket is not an error here; the whole text is passed on as the host.
        if (close < 0) {
            out->host = text;
            return true;
        }
        out->host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        hasPort = !rest.isEmpty();
        // After the bracket only a colon may follow: "[::1]8080" is refused.
        if (hasPort && !rest.startsWith(QLatin1Char(':'))) {
            if (error)
                *error = QStringLiteral("invalid port in %1").arg(textIn);
            return false;
        }
        portText = rest.mid(1);
    } else if (text.count(QLatin1Char(':')) > 1) {
        out->host = text; // a bare IPv6 address carries no port
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        hasPort = colon >= 0;
        out->host = hasPort ? text.left(colon) : text;
        portText = hasPort ? text.mid(colon + 1) : QString();
    }
    if (!hasPort)
        return true;
    bool ok = false;
    // "host:" fails too, as empty text is no number. Storing the number again normalises it:
    // "0080" becomes "80".
    const int port = portText.toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        if (error)
            *error = QStringLiteral("invalid port in %1").arg(textIn);
        return false;
    }
    out->port = QString::number(port);
    return true;
}

bool Link::GatewayTargetFromArgument(const QString &argument, const AccessData &access, GatewayTarget *out, QString *error)
{
    HostPort hp;
    if (!Link::ParseHostPort(argument, &hp, error))
        return false;
    out->access = access;
    // A port in the argument wins over the one in access.
    if (!hp.port.isEmpty())
        out->access.port = hp.port;
    QHostAddress literal;
    if (literal.setAddress(hp.host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        out->entry = literal.toString();
        return true;
    }
    // A name leaves literal without a protocol, so it passes this test and goes on to the
    // resolver.
    if (literal.protocol() == QAbstractSocket::IPv6Protocol) {
        // A device entry holds an IPv4 address; the guard's refusal comes first.
        QString why;
        if (error)
            *error = NetworkGuard::allowHost(hp.host, &why)
                ? QStringLiteral("[%1] is an IPv6 address; a gateway is reached by its IPv4 address").arg(hp.host)
                : why;
        return false;
    }
    const auto b = HostToAddress(hp.host);
    if (b == std::array<quint8, 4>{0, 0, 0, 0}) {
        if (error)
            *error = QStringLiteral("cannot resolve %1").arg(hp.host);
        return false;
    }
    out->entry = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    return true;
}
