/*
 * Decides before a connect, a datagram or an HTTP request whether its destination is permitted.
 * The mode is read afresh by loopbackOnly() on each check; allowAddress judges addresses,
 * allowHost judges literals and names without resolving them. The send, connect and request
 * functions ask first and reach for the network only on success. A destination denied through
 * refuse() raises one shared counter and is written to both the Qt log and LinkLog. Mode and
 * counter are atomics, so several threads can use them.
 */
#include "link/NetworkGuard.h"

#include "link/GatewayTarget.h"
#include "link/LinkLog.h"

#include <QAbstractSocket>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

#include <atomic>

namespace {
// -1 defers to the environment variable, 1 forces loopback-only mode and other non-negative values
// force it off.
std::atomic<int> g_mode{-1};
std::atomic<int> g_refusals{0};

bool isLocalhostName(const QString &host)
{
    const QString h = host.toLower();
    // The leading dot matters: "api.localhost" passes, "notlocalhost" does not.
    return h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost"));
}

void refuse(const QString &destination, QString *why)
{
    ++g_refusals;
    const QString text = NetworkGuard::refusalText(destination);
    qWarning("%s", qPrintable(text));
    LinkLog::append(text);
    if (why)
        *why = text;
}

// A reply that fails at once, without any socket.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &req, const QString &text, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(req);
        setUrl(req.url());
        setOperation(op);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(QNetworkReply::ConnectionRefusedError, text);
        setFinished(true);
        // The signals wait for the next event loop pass because the caller can connect to them
        // only after createRequest has returned the reply. With the reply as context object, the
        // timer call is dropped if the reply is deleted first.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(QNetworkReply::ConnectionRefusedError);
            emit finished();
        });
    }
    void abort() override {}
protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// Interfaces that carry a default route, from the kernel's routing table.
QStringList defaultRouteInterfaces()
{
    QStringList names;
    QFile f(QStringLiteral("/proc/net/route"));
    // An unreadable routing table gives an empty list, which adapterInventory takes as "do not
    // filter by route".
    if (!f.open(QIODevice::ReadOnly))
        return names;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Row 0 holds the column titles. In the other rows column 0 is the interface and column 1 the
    // destination in hexadecimal, where all zeros mean the default route. The size check also
    // drops the empty piece after the last line break.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines[i].simplified().split(' ');
        if (cols.size() > 2 && cols[1] == "00000000" && !names.contains(QString::fromLatin1(cols[0])))
            names << QString::fromLatin1(cols[0]);
    }
    return names;
}
}

namespace NetworkGuard {

bool loopbackOnly()
{
    const int m = g_mode.load();
    if (m >= 0)
        return m == 1;
    return qEnvironmentVariable("HARBIX_LOOPBACK_ONLY") == QLatin1String("1");
}

void setLoopbackOnlyForTesting(int mode) { g_mode = mode; }

bool isLoopback(const QHostAddress &address)
{
    return address.isLoopback();
}

bool allowAddress(const QHostAddress &address)
{
    // A null address is refused in both modes.
    if (address.isNull())
        return false;
    return !loopbackOnly() || isLoopback(address);
}

QString refusalText(const QString &destination)
{
    // An IPv6 address is named whole, in brackets (its colons are no port separator).
    QHostAddress v6;
    // "::1" is shown as "[::1]"; names and IPv4 addresses fail the test and stay as they are.
    const QString shown = v6.setAddress(destination) && v6.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + destination + QLatin1Char(']')
        : destination;
    return QStringLiteral("NETWORK GUARD: refused connection to %1 (HARBIX_LOOPBACK_ONLY=1 permits loopback only)")
        .arg(shown);
}

bool allowHost(const QString &hostIn, QString *why)
{
    // Also "host:port", "[v6]:port" and a bare IPv6 address: the host is taken whole.
    HostPort hp;
    Link::ParseHostPort(hostIn, &hp);
    const QString host = hp.host;
    // Outside loopback-only mode nothing more is checked, so even an empty host passes here.
    if (!loopbackOnly())
        return true;
    QHostAddress literal;
    // Literals are settled first; what remains is a name and is compared as text only.
    if (literal.setAddress(host)) {
        if (isLoopback(literal))
            return true;
        refuse(host, why);
        return false;
    }
    if (isLocalhostName(host))
        return true;
    refuse(host.isEmpty() ? QStringLiteral("(empty host)") : host, why);
    return false;
}

qint64 writeDatagram(QUdpSocket &socket, const QByteArray &data, const QHostAddress &to, quint16 port)
{
    // The refusal text needs address and port together, so an IPv6 address gets its brackets here;
    // refusalText would not recognise it once the port is appended.
    if (!allowAddress(to)) {
        const QString address = to.protocol() == QAbstractSocket::IPv6Protocol
            ? QLatin1Char('[') + to.toString() + QLatin1Char(']')
            : to.toString();
        refuse(QStringLiteral("%1:%2 (UDP)").arg(address).arg(port), nullptr);
        return -1;
    }
    return socket.writeDatagram(data, to, port);
}

QHostAddress listenAddress()
{
    return loopbackOnly() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
}

bool connectToHost(QAbstractSocket &socket, const QString &host, quint16 port)
{
    if (!allowHost(host))
        return false;
    // Through a proxy the socket would connect to the proxy's host instead of the one just
    // checked.
    if (loopbackOnly())
        socket.setProxy(QNetworkProxy::NoProxy);
    // The literal address spares a name lookup for localhost names, whose answer would not have
    // been checked.
    socket.connectToHost(isLocalhostName(host) && loopbackOnly() ? QStringLiteral("127.0.0.1") : host, port);
    return true;
}

QList<Adapter> adapterInventory()
{
    const QHostAddress mask24(QStringLiteral("255.255.255.0"));
    if (loopbackOnly())
        return {Adapter{QHostAddress(QStringLiteral("127.0.0.1")), mask24}};
    QList<Adapter> out;
    const QStringList routed = defaultRouteInterfaces();
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsUp) || (nif.flags() & QNetworkInterface::IsLoopBack))
            continue;
        // With no default route known, every running non-loopback interface stays in the list.
        if (!routed.isEmpty() && !routed.contains(nif.name()))
            continue;
        for (const QNetworkAddressEntry &e : nif.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            out << Adapter{e.ip(), e.netmask().isNull() ? mask24 : e.netmask()};
        }
    }
    // No usable interface was found, so the host's own name is looked up; this call blocks until
    // the lookup ends. Such addresses come without a netmask, hence the fixed one.
    if (out.isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                out << Adapter{a, mask24};
    }
    return out;
}

int refusalCount() { return g_refusals.load(); }
}

GuardedNetworkAccessManager::GuardedNetworkAccessManager(QObject *parent) : QNetworkAccessManager(parent)
{
    // The proxy is chosen once, at construction, so the mode has to be set before the manager is
    // created.
    if (NetworkGuard::loopbackOnly())
        setProxy(QNetworkProxy::NoProxy);
}

QNetworkReply *GuardedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    QString why;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        if (NetworkGuard::loopbackOnly() && !url.isLocalFile()) {
            NetworkGuard::allowHost(url.host(), &why);
            if (why.isEmpty())
                why = NetworkGuard::refusalText(url.toString());
            return new RefusedReply(op, request, why, this);
        }
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
    if (!NetworkGuard::allowHost(url.host(), &why))
        return new RefusedReply(op, request, why, this);
    if (!NetworkGuard::loopbackOnly())
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    QNetworkRequest checked = request;
    // A policy set on the request takes precedence over the manager's own.
    const auto policy = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    const bool follow = policy.isValid()
        ? policy.toInt() != QNetworkRequest::ManualRedirectPolicy
        : redirectPolicy() != QNetworkRequest::ManualRedirectPolicy;
    // Under this policy Qt holds a redirect until redirectAllowed is emitted. Automatic following
    // would open the next connection before its host could be checked.
    if (follow)
        checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, checked, outgoingData);
    if (follow) {
        // Runs for each hop, so a chain that starts on loopback still ends at the first outside
        // host. The reply is also the context object, so the connection disappears with it.
        connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
            if (NetworkGuard::allowHost(target.host()))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
    }
    return reply;
}
