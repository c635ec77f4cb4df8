/*
 * Talks to gateways over HTTP and finds hosts by ping and DNS. A command runs through
 * SendControl(), which builds the request, performs it on a worker thread and waits in a local
 * event loop; the other helpers call PerformHttp() directly on the caller's thread.
 * RequireDevice() stands before the requests that need a chosen gateway. PingDevice() relies on
 * HostToAddress(), while ResolveByPublicDns() bypasses the system resolver with its own DNS
 * message builder and parser.
 */
#include "link/GatewayClient.h"

#include "base/Cp1252.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "link/DeviceList.h"
#include "link/LinkHooks.h"
#include "link/LinkLog.h"
#include "link/NetworkGuard.h"
#include "link/platform/IcmpEcho.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUdpSocket>

#include <atomic>

namespace {

// Without an application object any thread counts as the user-interface thread, so runOnUi() calls
// directly instead of posting to a null object.
bool onUiThread()
{
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs fn on the user-interface thread and waits for it.
void runOnUi(const std::function<void()> &fn)
{
    // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
    // From a worker, the user-interface thread must be processing events or this waits on.
    if (onUiThread())
        fn();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

// The main window's HTTP progress bar.
void showHttpBusy(bool busy)
{
    if (Link::linkHooks().httpBusy)
        runOnUi([busy] { Link::linkHooks().httpBusy(busy); });
}

// Zero means no override. Atomic because worker threads may read the values while a test sets
// them.
std::atomic<int> g_commandTimeout{0};
std::atomic<int> g_statusTimeout{0};

// A refusal proves the host is there; in loopback-only mode every 127.x address
// refuses, so there only an accepted connection counts (a simulated gateway that is
// "down" does not listen).
bool tcpProbe(const QHostAddress &to, quint16 port, int timeoutMs)
{
    const bool refusalCounts = !NetworkGuard::loopbackOnly();
    QTcpSocket s;
    if (!NetworkGuard::connectToHost(s, to.toString(), port))
        return false;
    const bool connected = s.waitForConnected(timeoutMs);
    const bool refused = !connected && s.error() == QAbstractSocket::ConnectionRefusedError;
    s.abort();
    return connected || (refused && refusalCounts);
}
}

namespace GatewayTimeouts {
void setForTesting(int commandMs, int statusMs)
{
    g_commandTimeout = commandMs;
    g_statusTimeout = statusMs;
}
// Zero and negative overrides give the constant: setForTesting(0, 50) leaves command() at 10000
// and makes status() 50.
int command() { return g_commandTimeout > 0 ? g_commandTimeout.load() : Command; }
int status() { return g_statusTimeout > 0 ? g_statusTimeout.load() : Status; }
}

QString Link::ConnectionFailureMessage(const HttpAnswer &answer)
{
    return Translate(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")) + QStringLiteral("\r\n\r\n")
        + Link::NetworkFailureText(answer);
}

bool RequireDevice(const GatewayTarget &target)
{
    if (target.selected())
        return true;
    // While a search runs the message is left out, but the result is still false. The search hook
    // is called only after the message and only when the device list is empty.
    runOnUi([] {
        const bool searching = Link::linkHooks().searchRunning && Link::linkHooks().searchRunning();
        if (searching)
            return;
        Link::ShowLinkMessage(Translate(QStringLiteral("Bitte wählen Sie zunächst einen Domora aus!")));
        if (DeviceListModel::instance().rowCount() == 0 && Link::linkHooks().searchAndShowSetup)
            Link::linkHooks().searchAndShowSetup();
    });
    return false;
}

bool RequireDevice()
{
    return RequireDevice(Link::CurrentGatewayTarget());
}

ThttpThread::ThttpThread(HttpCall call, QObject *parent) : QThread(parent), m_call(std::move(call)) {}

// Runs on the worker thread. answer() may be read only once the thread has ended, as nothing locks
// m_answer.
void ThttpThread::run()
{
    m_answer = Link::PerformHttp(m_call);
}

// Other events of the calling thread are handled during the wait, so callers must expect their own
// objects to be used or changed before this returns.
HttpAnswer Link::PerformHttpOnWorker(const HttpCall &call)
{
    ThttpThread thread(call);
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start();
    // If the worker ends between this check and exec(), nothing is lost: the signal comes from
    // another thread, so quit() is queued and handled once the loop runs.
    if (!thread.isFinished())
        loop.exec();
    // finished() is emitted shortly before the thread really ends, and destroying a running
    // QThread aborts the program. The wait also makes the worker's write to m_answer visible here.
    thread.wait();
    return thread.answer();
}

HttpCall Link::ControlRequest(const QString &hostWithPort, const QByteArray &body, const AccessData &access, int timeoutMs)
{
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://") + hostWithPort + QStringLiteral("/control"));
    call.body = body;
    call.contentType = "application/x-www-form-urlencoded";
    call.basicAuth = true;
    call.access = access;
    call.timeoutMs = timeoutMs;
    call.maxAnswerBytes = 1024 * 1024;
    return call;
}

bool SendControl(const GatewayTarget &target, const QString &command, bool reportSuccess, QString *error)
{
    if (!RequireDevice(target)) {
        if (error)
            *error = QStringLiteral("no device selected");
        return false;
    }
    LinkLog::append(command);
    // The cut counts characters before encoding. The log above has the full text, so for a longer
    // command it shows more than was sent.
    const QString text = command.left(MaxCommandLength);
    // No return may be placed between the two showHttpBusy() calls, or the progress bar would stay
    // on.
    showHttpBusy(true);
    const HttpAnswer answer = Link::PerformHttpOnWorker(
        Link::ControlRequest(target.hostWithPort(), Cp1252::fromUnicode(text), target.access, GatewayTimeouts::command()));
    showHttpBusy(false);

    const bool success = answer.deliveredToGateway();
    if (!success)
        Link::ShowLinkMessage(Link::ConnectionFailureMessage(answer));
    else if (reportSuccess)
        Link::ShowLinkMessage(Translate(QStringLiteral("Die Daten wurden erfolgreich übertragen!")));
    if (error)
        *error = success ? QString() : answer.error;
    return success;
}

// An empty result can mean no device, a failed request or an empty answer; the caller cannot tell
// them apart.
QString PostDevicePath(const GatewayTarget &target, const QString &path, const QString &body, bool showErrors)
{
    if (!RequireDevice(target))
        return {};
    const QString url = QStringLiteral("http://") + target.hostWithPort() + path;
    LinkLog::append(url + QStringLiteral(" Data: ") + body);
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(url);
    call.body = Cp1252::fromUnicode(body);
    call.basicAuth = true;
    call.access = target.access;
    call.timeoutMs = GatewayTimeouts::status();
    call.maxAnswerBytes = 4 * 1024 * 1024;
    const HttpAnswer a = Link::PerformHttp(call);
    // A 404 counts as delivered, so it shows no error even with showErrors set, though the text
    // returned below is empty.
    if (!a.deliveredToGateway() && showErrors)
        Link::ShowLinkMessage(Link::ConnectionFailureMessage(a));
    // A 404 carries the gateway's error page, not an answer.
    const QString text = (a.ok() || a.kind == HttpAnswer::GracefulClose) ? Cp1252::toUnicode(a.body) : QString();
    LinkLog::append(text);
    return text;
}

bool ProbeDevicePath(const GatewayTarget &target, const QString &path)
{
    if (!RequireDevice(target))
        return false;
    HttpCall call;
    call.method = "POST";
    // The slash is added here, so path comes without one, unlike in PostDevicePath(). The URL uses
    // host(), so a port set in the target is not used.
    call.url = QUrl(QStringLiteral("http://") + target.host() + QLatin1Char('/') + path);
    call.basicAuth = true;
    call.access = target.access;
    call.timeoutMs = GatewayTimeouts::status();
    call.maxAnswerBytes = 1024 * 1024;
    return Link::PerformHttp(call).deliveredToGateway();
}

QString GetUrlText(const QString &address, bool *failed)
{
    HttpCall call;
    call.url = QUrl(QStringLiteral("http://") + address);
    call.timeoutMs = GatewayTimeouts::status();
    call.maxAnswerBytes = 4 * 1024 * 1024;
    const HttpAnswer a = Link::PerformHttp(call);
    // Same test as for the returned text, so empty text with *failed false means the body really
    // was empty.
    if (failed)
        *failed = !a.ok() && a.kind != HttpAnswer::GracefulClose;
    return a.ok() || a.kind == HttpAnswer::GracefulClose ? QString::fromUtf8(a.body) : QString();
}

bool PingDevice(const GatewayTarget &target)
{
    const auto b = HostToAddress(target.host());
    // The first octet goes into the top byte: 192, 168, 0, 10 becomes 0xC0A8000A. The casts
    // matter, because a quint8 is promoted to a signed int and 192 << 24 would overflow it.
    const QHostAddress to{quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]};
    // Zero is what HostToAddress() gives for an unknown host; that case returns without asking the
    // guard to log a refusal.
    if (to.toIPv4Address() == 0 || !NetworkGuard::allowAddress(to)) {
        if (to.toIPv4Address() != 0)
            NetworkGuard::allowHost(to.toString()); // logs the refusal
        return false;
    }
    // A missing echo reply is a final no. Only Unavailable falls through to the TCP probe.
    if (!NetworkGuard::loopbackOnly()) {
        const IcmpEchoResult r = SendIcmpEcho(to.toIPv4Address(), GatewayTimeouts::Ping);
        if (r != IcmpEchoResult::Unavailable)
            return r == IcmpEchoResult::Answered;
    }
    int port = target.access.port.toInt();
    // toInt() gives 0 for empty or non-numeric text. The upper limit matters too: 70000 would wrap
    // to 4464 in a quint16.
    if (port <= 0 || port > 65535)
        port = 80;
    return tcpProbe(to, quint16(port), GatewayTimeouts::Ping);
}

std::array<quint8, 4> HostToAddress(const QString &hostIn, QString *internalError)
{
    std::array<quint8, 4> out{0, 0, 0, 0};
    // Without a port; an IPv6 address stays whole (and has no IPv4 address).
    HostPort hp;
    // The result can be ignored, because the host is filled in before the port is checked.
    Link::ParseHostPort(hostIn, &hp);
    const QString host = hp.host;
    QHostAddress addr;
    if (!addr.setAddress(host)) {
        // In loopback-only mode the name is checked first, so a refused name is not passed to the
        // system resolver.
        if (NetworkGuard::loopbackOnly() && !NetworkGuard::allowHost(host)) {
            if (internalError)
                *internalError = QStringLiteral("Error getting HostName");
            return out;
        }
        const QHostInfo info = QHostInfo::fromName(host);
        if (info.error() != QHostInfo::NoError) {
            if (internalError)
                *internalError = QStringLiteral("Error getting HostName");
            return out;
        }
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                addr = a;
                break;
            }
        if (addr.isNull()) {
            if (internalError)
                *internalError = QStringLiteral("Error getting IP from HostName");
            return out;
        }
    }
    if (addr.protocol() != QAbstractSocket::IPv4Protocol)
        return out;
    const quint32 v = addr.toIPv4Address();
    out = {quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v)};
    return out;
}

QByteArray Link::BuildDnsQuery(const QString &name, quint16 id)
{
    QByteArray q;
    // Numbers go out high byte first: id 0x1234 becomes 12 34.
    q.append(char(id >> 8)).append(char(id & 0xFF));
    q.append('\x01').append('\x00');                 // recursion desired
    q.append('\x00').append('\x01');                 // one question
    // Zero counts for the answer, authority and additional sections complete the 12-byte header.
    q.append(QByteArray(6, '\0'));
    for (const QString &label : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        // Each label is a length byte and its text: "gw.local" becomes 2 "gw" 5 "local", then the
        // closing 0 below. Longer labels are cut to 63 bytes, as the top two bits of the length
        // byte mark a compression pointer.
        const QByteArray l = label.toUtf8().left(63);
        q.append(char(l.size())).append(l);
    }
    q.append('\0');
    q.append('\x00').append('\x01'); // A
    q.append('\x00').append('\x01'); // IN
    return q;
}

namespace {
// Skips a (possibly compressed) name; returns the position after it or -1.
qsizetype skipDnsName(const QByteArray &m, qsizetype pos)
{
    // A name of at most 255 bytes has at most 127 labels and the closing zero, so 128 rounds are
    // enough.
    for (int guard = 0; guard < 128; ++guard) {
        if (pos >= m.size())
            return -1;
        const auto len = quint8(m[pos]);
        // A pointer takes two bytes and ends the name. Its target is not followed, so pointer
        // loops cannot arise.
        if ((len & 0xC0) == 0xC0)
            return pos + 2 <= m.size() ? pos + 2 : -1;
        if (len & 0xC0)
            return -1;
        if (len == 0)
            return pos + 1;
        // This may pass the end of the message; the size check of the next round catches it.
        pos += 1 + len;
    }
    return -1;
}
// Does no bounds check: p + 1 must lie inside m.
quint16 be16(const QByteArray &m, qsizetype p) { return quint16(quint8(m[p]) << 8 | quint8(m[p + 1])); }
}

QString Link::ParseDnsAnswer(const QByteArray &m, quint16 id)
{
    // Requires a whole header, our id, the response bit and response code 0.
    if (m.size() < 12 || be16(m, 0) != id || !(quint8(m[2]) & 0x80) || (quint8(m[3]) & 0x0F) != 0)
        return {};
    const int qd = be16(m, 4);
    const int an = be16(m, 6);
    qsizetype pos = 12;
    for (int i = 0; i < qd; ++i) {
        pos = skipDnsName(m, pos);
        if (pos < 0 || pos + 4 > m.size())
            return {};
        // Type and class of the question, two bytes each.
        pos += 4;
    }
    for (int i = 0; i < an; ++i) {
        pos = skipDnsName(m, pos);
        // The fixed part of a record is type 2, class 2, lifetime 4 and data length 2 bytes, so
        // the length stands at pos + 8.
        if (pos < 0 || pos + 10 > m.size())
            return {};
        const quint16 type = be16(m, pos);
        const quint16 cls = be16(m, pos + 2);
        const quint16 rdlen = be16(m, pos + 8);
        pos += 10;
        if (pos + rdlen > m.size())
            return {};
        if (type == 1 && cls == 1 && rdlen == 4)
            return QStringLiteral("%1.%2.%3.%4")
                .arg(quint8(m[pos])).arg(quint8(m[pos + 1])).arg(quint8(m[pos + 2])).arg(quint8(m[pos + 3]));
        // Other records, such as an alias placed before the address, are stepped over by their
        // length.
        pos += rdlen;
    }
    return {};
}

QString ResolveByPublicDns(const QString &name, const QHostAddress &server, quint16 port, int timeoutMs)
{
    QUdpSocket sock;
    if (!sock.bind(NetworkGuard::loopbackOnly() ? QHostAddress::LocalHost : QHostAddress::AnyIPv4, 0)) {
        LinkLog::append(QStringLiteral("DNS: ") + sock.errorString());
        return {};
    }
    const quint16 id = quint16(QRandomGenerator::global()->generate());
    if (NetworkGuard::writeDatagram(sock, Link::BuildDnsQuery(name, id), server, port) < 0) {
        LinkLog::append(QStringLiteral("DNS: query for %1 could not be sent").arg(name));
        return {};
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Waits only for the rest of the limit: after 1500 of 2000 ms, 500 remain, so foreign
        // datagrams cannot extend it. The minimum of 1 matters because time passes between the two
        // elapsed() calls, and a wait of -1 would have no end.
        if (!sock.hasPendingDatagrams() && !sock.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed()))))
            break;
        while (sock.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 fromPort = 0;
            // pendingDatagramSize() can be -1, which must not become a buffer size.
            QByteArray buf(int(qMax<qint64>(0, qMin<qint64>(sock.pendingDatagramSize(), 65536))), '\0');
            const qint64 n = sock.readDatagram(buf.data(), buf.size(), &from, &fromPort);
            if (n < 0 || !(from.isEqual(server, QHostAddress::TolerantConversion)) || fromPort != port)
                continue; // only the server we asked may answer
            buf.resize(n);
            // The first reply with our id decides. If it holds no A record the result is empty at
            // once, without waiting for another.
            if (buf.size() >= 2 && be16(buf, 0) == id)
                return Link::ParseDnsAnswer(buf, id);
        }
    }
    LinkLog::append(QStringLiteral("DNS: no answer for %1").arg(name));
    return {};
}

QString ResolveByPublicDns(const QString &name)
{
    const QString setting = IniFile::harbix().readString(QStringLiteral("Config"), QStringLiteral("Public DNS Server")).trimmed();
    if (setting.isEmpty()) {
        LinkLog::append(QStringLiteral("DNS: no public DNS server configured"));
        return {};
    }
    HostPort hp;
    QString error;
    if (!Link::ParseHostPort(setting, &hp, &error)) {
        LinkLog::append(QStringLiteral("DNS: ") + error);
        return {};
    }
    QHostAddress server;
    // setAddress() accepts literals only, so a server given by name is refused here rather than
    // looked up.
    if (!server.setAddress(hp.host)) {
        LinkLog::append(QStringLiteral("DNS: the public DNS server must be an address: %1").arg(hp.host));
        return {};
    }
    // ParseHostPort() has already limited the port to 1 to 65535, so the narrowing loses nothing.
    return ResolveByPublicDns(name, server, hp.port.isEmpty() ? quint16(53) : quint16(hp.port.toUInt()));
}
