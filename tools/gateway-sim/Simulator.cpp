/*
 * Imitates a gateway on loopback addresses: an HTTP server, a UDP socket and an optional
 * line-based control port, driven by one event loop. start() opens them; an HTTP request is
 * gathered by onConnRead, judged and recorded by handleRequest, and answered once by respond. The
 * device's state lives in the options m_o, which control parameters and command() change and the
 * answers read back, while an accepted upload replaces the served files. Events go by UDP to the
 * address that last sent "D". A firmware download runs in its own thread, which hands its reports
 * and records back to the object's thread.
 */
#include "Simulator.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <sys/socket.h>

namespace sim {

namespace {
// Bounds what one connection may buffer while the blank line that ends the header has not arrived.
constexpr qsizetype MaxHeader = 64 * 1024;
// Compared with the announced Content-Length, so a larger body is refused before it is gathered.
constexpr qsizetype MaxBody = 16 * 1024 * 1024;

// Codes without an entry, such as the 413 and 431 sent by onConnRead or a number chosen by a
// status fault, go out with the phrase "Status".
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Only the part after the last dot counts, in any case: "app.min.JS" is served as JavaScript. A
// name with no dot or an unlisted suffix, such as "config.hbc", falls through to the binary type.
QByteArray contentTypeFor(const QString &name)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("htm") || ext == QLatin1String("html")) return "text/html";
    if (ext == QLatin1String("js")) return "application/javascript";
    if (ext == QLatin1String("css")) return "text/css";
    if (ext == QLatin1String("json")) return "application/json";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return "image/jpeg";
    if (ext == QLatin1String("png")) return "image/png";
    if (ext == QLatin1String("gif")) return "image/gif";
    if (ext == QLatin1String("svg")) return "image/svg+xml";
    if (ext == QLatin1String("xml")) return "text/xml";
    if (ext == QLatin1String("ico")) return "image/x-icon";
    return "application/octet-stream";
}

// Body texts may carry secrets; keep them in the record file but never on stderr.
QString maskForLog(const QString &text)
{
    // Replaces each value from behind its key up to the next "&": "a=1&WPA2KEY=xyz&b=2" becomes
    // "a=1&WPA2KEY=***&b=2". Only this copy changes; the record gets the full text.
    QString out = text;
    static const char *keys[] = {"LOGINPASS=", "WPA2KEY=", "password=", "pass=", "setpass="};
    for (const char *k : keys) {
        qsizetype p = 0;
        while ((p = out.indexOf(QLatin1String(k), p, Qt::CaseInsensitive)) >= 0) {
            // Stepping past the key lets the next search start at the value; from the old position
            // the same key would be found again without end.
            p += qsizetype(strlen(k));
            qsizetype e = out.indexOf(QLatin1Char('&'), p);
            // The last value has no "&" behind it and runs to the end of the text.
            if (e < 0) e = out.size();
            out.replace(p, e - p, QStringLiteral("***"));
        }
    }
    return out;
}

// Splits at the first "=" only and does no percent-decoding. "a=1&b&a=2" gives a as "2", since a
// later duplicate overwrites, and b as the boolean true, which toString() later reads as an empty
// string.
QJsonObject paramsOf(const QString &body)
{
    QJsonObject o;
    for (const QString &part : body.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            o.insert(part, true);
        else
            o.insert(part.left(eq), part.mid(eq + 1));
    }
    return o;
}
}

// Turns a fault text into a mode and a number: "status=503" gives Status with 503, "delay=200"
// gives Delay with 200 milliseconds. The result counts, not *f: a malformed number still writes a
// fault with value 0 and returns false, while an unknown word leaves *f as it was.
bool ParseFault(const QString &t, Fault *f)
{
    bool ok = true;
    // "404" is a short form of "status=404"; mid(7) and mid(6) below cut off exactly "status=" and
    // "delay=".
    if (t == QLatin1String("404")) *f = {Fault::Status, 404};
    else if (t.startsWith(QLatin1String("status="))) *f = {Fault::Status, t.mid(7).toInt(&ok)};
    else if (t == QLatin1String("close")) *f = {Fault::Close, 0};
    else if (t == QLatin1String("reset")) *f = {Fault::Reset, 0};
    else if (t.startsWith(QLatin1String("delay="))) *f = {Fault::Delay, t.mid(6).toInt(&ok)};
    else if (t == QLatin1String("silence")) *f = {Fault::Silence, 0};
    else if (t == QLatin1String("none")) *f = {Fault::None, 0};
    else ok = false;
    return ok;
}

// What is kept for one HTTP socket from its acceptance until it disconnects. m_conns holds the
// only lasting pointer, and the disconnected handler deletes it.
struct Simulator::Conn
{
    // Header and body as received so far; a request may arrive in several pieces.
    QByteArray buf;
    // Set before the request is answered or handed on, so that bytes arriving later cannot start a
    // second answer on the same connection.
    bool done = false;
};

Simulator::Simulator(Options o, QObject *parent) : QObject(parent), m_o(std::move(o))
{
    // Every record's "t" counts milliseconds from this moment.
    m_clock.start();
    // Events go to the configured address and the UDP port until a "D" datagram names another
    // receiver.
    m_pc = m_o.pcAddress;
    m_pcPort = m_o.udpPort;
}

// The result speaks for the main port only: a failure on port 80 is reported on stderr and the
// simulator goes on. The isListening test lets "http up" call this again while port 80 is still
// served.
bool Simulator::listenHttp()
{
    // The port stays the same across "http down" / "http up".
    if (!m_http.listen(m_o.address, m_o.httpPort))
        return false;
    // With port 0 the system picks a free one; keeping its number here makes the next listen ask
    // for the same port.
    m_o.httpPort = m_http.serverPort();
    // The program moves gateways to port 80; serve there too when the system allows it.
    if (m_o.alsoPort80 && m_o.httpPort != 80 && !m_http80.isListening()
        && !m_http80.listen(m_o.address, 80))
        std::fprintf(stderr, "gateway-sim: port 80 of %s not available (%s); serving on %u only\n",
                     qPrintable(m_o.address.toString()), qPrintable(m_http80.errorString()), unsigned(m_o.httpPort));
    return true;
}

// Must succeed before readyInfo() is of use. It stops at the first step that fails and leaves the
// cause in *error.
bool Simulator::start(QString *error)
{
    if (!m_o.address.isLoopback()) {
        *error = QStringLiteral("the simulator binds loopback addresses only (127.0.0.0/8)");
        return false;
    }
    if (!m_o.recordPath.isEmpty()) {
        m_record.setFileName(m_o.recordPath);
        // Append mode lets several runs add to one record file; record() writes nothing when no
        // path was given.
        if (!m_record.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            *error = QStringLiteral("cannot write the record file %1").arg(m_o.recordPath);
            return false;
        }
    }
    if (!m_o.configPath.isEmpty()) {
        QFile f(m_o.configPath);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(m_o.configPath);
            return false;
        }
        // Packed once here, because "/config.hbc" sends these bytes as they stand. An uploaded
        // image that holds a config.hbc replaces them.
        m_configGz = Gzip(f.readAll());
    }
    connect(&m_http, &QTcpServer::newConnection, this, &Simulator::onHttpConnection);
    connect(&m_http80, &QTcpServer::newConnection, this, &Simulator::onHttpConnection);
    // With a fixed port and a down time, listening is left to the timer below. Port 0 needs one
    // listen even then, since only the system can tell the number that readyInfo() has to report.
    if (m_o.httpPort == 0 || m_o.downMs <= 0) {
        if (!listenHttp()) {
            *error = QStringLiteral("HTTP %1:%2: %3").arg(m_o.address.toString()).arg(m_o.httpPort).arg(m_http.errorString());
            return false;
        }
        if (m_o.downMs > 0) {
            // The port was chosen now; close it again until the gateway is "up".
            m_o.httpPort = m_http.serverPort();
            m_http.close();
        }
    }
    if (m_o.downMs > 0)
        QTimer::singleShot(m_o.downMs, this, [this] {
            // Runs from the event loop, so start() has long returned and the caller can try the
            // port while HTTP is still down.
            listenHttp();
            record({{QStringLiteral("type"), QStringLiteral("http-up")}});
        });
    // Both flags ask for the port even where another socket that also allows sharing holds it.
    if (!m_udp.bind(m_o.address, m_o.udpPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        *error = QStringLiteral("UDP %1:%2: %3").arg(m_o.address.toString()).arg(m_o.udpPort).arg(m_udp.errorString());
        return false;
    }
    connect(&m_udp, &QUdpSocket::readyRead, this, &Simulator::onUdp);
    if (m_o.controlPortWanted) {
        if (!m_control.listen(QHostAddress::LocalHost, m_o.controlPort)) {
            *error = QStringLiteral("control port: %1").arg(m_control.errorString());
            return false;
        }
        connect(&m_control, &QTcpServer::newConnection, this, &Simulator::onControlConnection);
    }
    return true;
}

QJsonObject Simulator::readyInfo() const
{
    // While HTTP is down there is no server port to ask, so the number kept in the options is
    // given. The UDP number comes from the socket and is the real one even when 0 was asked for.
    QJsonObject o{{QStringLiteral("ready"), true},
                  {QStringLiteral("address"), m_o.address.toString()},
                  {QStringLiteral("http"), int(m_http.isListening() ? m_http.serverPort() : m_o.httpPort)},
                  {QStringLiteral("udp"), int(m_udp.localPort())}};
    if (m_control.isListening())
        o.insert(QStringLiteral("control"), int(m_control.serverPort()));
    return o;
}

// Writes one compact JSON object per line, stamped with the time since construction. It has to run
// in the object's thread, which is why the firmware thread goes through its log helper.
void Simulator::record(QJsonObject o)
{
    o.insert(QStringLiteral("t"), double(m_clock.elapsed()));
    if (m_record.isOpen()) {
        m_record.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        // Flushed at once so that a test can read the line while the simulator is still running.
        m_record.flush();
    }
}

// ---------------------------------------------------------------- HTTP

void Simulator::onHttpConnection()
{
    // One slot serves both listeners, and the sender tells which of them has the new connection.
    auto *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    // Several connections may be waiting behind one signal, so the queue is emptied.
    while (QTcpSocket *s = server->nextPendingConnection()) {
        auto *c = new Conn;
        m_conns.insert(s, c);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onConnRead(s); });
        // take() removes the entry before it is deleted, so a late onConnRead finds no Conn and
        // returns. The socket is still emitting this signal, hence deleteLater instead of delete.
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            delete m_conns.take(s);
            s->deleteLater();
        });
    }
}

// Called for every piece that arrives; it returns without effect until the header and the
// announced body are complete, then hands the request on exactly once.
void Simulator::onConnRead(QTcpSocket *s)
{
    Conn *c = m_conns.value(s);
    if (!c || c->done)
        return;
    c->buf += s->readAll();
    const qsizetype headEnd = c->buf.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Without this a client that never ends its header would make the buffer grow without
        // bound.
        if (c->buf.size() > MaxHeader) {
            c->done = true;
            respond(s, 431, "header too large");
        }
        return;
    }
    qint64 length = 0;
    // Each line still carries its "\r", which trimmed() removes. The 15 characters cut off are
    // "content-length:". If the field comes twice the last one counts; if it is missing or no
    // number, the length is 0.
    for (const QByteArray &line : c->buf.left(headEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // Decided from the announced length alone, so the answer goes out without waiting for the
    // body.
    if (length < 0 || length > MaxBody) {
        c->done = true;
        respond(s, 413, "too large");
        return;
    }
    // The 4 bytes are the "\r\n\r\n" itself: with headEnd 100 and a length of 20 the buffer must
    // reach 124 bytes before the request is handled.
    if (c->buf.size() - (headEnd + 4) < length)
        return;
    // Set before the call, because a reset fault inside handleRequest can end the connection and
    // delete this Conn; it must not be touched afterwards.
    c->done = true;
    handleRequest(s, *c);
}

// Each connection carries one answer. The body goes out exactly as given, so a caller that adds
// Content-Encoding must pass packed bytes, and no caller may write to the socket afterwards.
void Simulator::respond(QTcpSocket *s, int status, const QByteArray &body, const QByteArray &type,
                        const QList<QPair<QByteArray, QByteArray>> &extra)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &h : extra)
        out += h.first + ": " + h.second + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    s->write(out);
    // Closes only after the queued bytes have been written, so the answer is not cut short.
    s->disconnectFromHost();
}

// Works in three stages: parse the request into a record, choose a fault for the path, then let
// finish answer now, after a delay or not at all. Each branch writes the record before it answers,
// so a client that has its reply finds the request already in the record file.
void Simulator::handleRequest(QTcpSocket *s, Conn &c)
{
    ++m_httpRequests;
    const qsizetype headEnd = c.buf.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = c.buf.left(headEnd).split('\n');
    const QByteArray body = c.buf.mid(headEnd + 4);
    // value() gives empty strings for missing words, so a malformed request line leads to an empty
    // method or path instead of an access out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QString method = QString::fromLatin1(requestLine.value(0));
    const QUrl url(QString::fromLatin1(requestLine.value(1)));
    const QString path = url.path();
    QByteArray contentType, authHeader;
    QJsonObject headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // A line without a colon, or with nothing before it, is no header field and is skipped.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "content-type")
            contentType = value;
        if (key == "authorization")
            authHeader = value;
        if (key != "authorization")
            headers.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    }

    QJsonObject rec{{QStringLiteral("type"), QStringLiteral("http")},
                    {QStringLiteral("method"), method},
                    {QStringLiteral("path"), path},
                    {QStringLiteral("query"), url.query()},
                    {QStringLiteral("contentType"), QString::fromLatin1(contentType)},
                    {QStringLiteral("length"), int(body.size())},
                    {QStringLiteral("peer"), s->peerAddress().toString()}};
    // Credentials: the login and whether they matched; never the password.
    bool authOk = !m_o.requireAuth;
    // The scheme name is matched in any case and its 6 characters are cut off before decoding.
    // Without requireAuth the request is already authorized, and the login is only noted.
    if (authHeader.toLower().startsWith("basic ")) {
        const QByteArray decoded = QByteArray::fromBase64(authHeader.mid(6));
        // Split at the first colon, since a password may hold more of them: "user:a:b" gives the
        // login "user" and the password "a:b". Without a colon the whole text is the login.
        const qsizetype colon = decoded.indexOf(':');
        const QString login = QString::fromUtf8(decoded.left(colon < 0 ? decoded.size() : colon));
        const QString pass = colon < 0 ? QString() : QString::fromUtf8(decoded.mid(colon + 1));
        rec.insert(QStringLiteral("authLogin"), login);
        if (m_o.requireAuth)
            authOk = login == m_o.authLogin && pass == m_o.authPassword;
        rec.insert(QStringLiteral("basicAuth"), true);
    } else {
        rec.insert(QStringLiteral("basicAuth"), false);
    }
    rec.insert(QStringLiteral("authorized"), authOk);
    // Multipart bodies and those over 65536 bytes stay out of the record; for an upload,
    // handleUpload notes size and MD5 instead.
    const bool isText = !contentType.startsWith("multipart/") && body.size() <= 65536;
    if (isText && !body.isEmpty()) {
        // Latin-1 maps every byte to one character, so no byte of the body is lost in the record.
        const QString text = QString::fromLatin1(body);
        rec.insert(QStringLiteral("body"), text);
        if (path == QLatin1String("/control"))
            rec.insert(QStringLiteral("params"), paramsOf(text));
    } else if (path == QLatin1String("/control") && method == QLatin1String("GET") && url.hasQuery()) {
        rec.insert(QStringLiteral("params"), paramsOf(url.query()));
    }
    // The text is cut to 300 bytes before masking. A secret cut in the middle is still covered,
    // because a value without a following "&" is masked to the end.
    std::fprintf(stderr, "gateway-sim: %s %s (%lld bytes)%s%s\n", qPrintable(method), qPrintable(path),
                 qlonglong(body.size()), isText && !body.isEmpty() ? " " : "",
                 isText ? qPrintable(maskForLog(QString::fromLatin1(body.left(300)))) : "");

    // An entry for the exact path wins over "*". So after "fault * close", a "fault /params.json
    // none" exempts that one path, because its entry is found first and holds None.
    Fault fault = m_o.faults.value(path, m_o.faults.value(QStringLiteral("*")));
    if (fault.mode != Fault::None)
        rec.insert(QStringLiteral("fault"), int(fault.mode));

    // Captures copies, not the Conn: with a delay this runs after handleRequest has returned. It
    // is mutable because the upload branch adds its result to the record.
    auto finish = [this, s, rec, method, path, url, body, contentType, authOk, fault]() mutable {
        // Faults come before the authorization check, so they show up with wrong or missing
        // credentials too.
        if (fault.mode == Fault::Close) {
            record(rec);
            s->disconnectFromHost();
            return;
        }
        if (fault.mode == Fault::Reset) {
            record(rec);
            // SO_LINGER 0: the close sends a reset instead of a FIN.
            const struct linger lg{1, 0};
            ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
            // Unlike disconnectFromHost, this does not wait for queued data, and the socket option
            // above has to be set while the descriptor is still open.
            s->abort();
            return;
        }
        if (fault.mode == Fault::Status) {
            record(rec);
            respond(s, fault.value, "<html><body>error</body></html>");
            return;
        }
        // Nothing below runs for an unauthorized request: no parameter is applied and no image is
        // taken.
        if (!authOk) {
            record(rec);
            respond(s, 401, "401 Unauthorized", "text/html", {{"WWW-Authenticate", "Basic realm=\"Protected\""}});
            return;
        }
        if (path == QLatin1String("/control")) {
            // GET carries the parameters in the query, other methods in the body. Whether this
            // request was authorized is settled by now, so a login changed here counts from the
            // next request on.
            const QString text = method == QLatin1String("GET") ? url.query() : QString::fromLatin1(body);
            record(rec);
            applyControl(text);
            respond(s, 200, "OK");
        } else if (path == QLatin1String("/mpfsupload")) {
            // The status is 200 either way; the client learns the outcome from the page text, the
            // test from the "upload" entry of the record. That entry is why the upload is handled
            // before the record is written.
            bool ok = false;
            rec.insert(QStringLiteral("upload"), handleUpload(contentType, body, &ok));
            record(rec);
            respond(s, 200, ok ? "<html><body>Upload successful</body></html>" : "<html><body>Upload failed</body></html>");
        } else if (path == QLatin1String("/params.json")) {
            record(rec);
            respond(s, 200, paramsJson(), "application/json");
        } else if (path == QLatin1String("/weather.json")) {
            record(rec);
            respond(s, 200, "{\"temperature\":\"" + m_o.temperature.toUtf8() + "\"}", "application/json");
        } else if (path == QLatin1String("/temp.htm")) {
            record(rec);
            respond(s, 200, m_o.temperature.toUtf8());
        } else if (path == QLatin1String("/ssid.htm")) {
            record(rec);
            QByteArray out;
            // Entries read "name:a:b", with 1 and 50 for missing parts: "Home:2:70" gives the
            // lines "Home" and "2,70", and plain "Home" gives "Home" and "1,50".
            for (const QString &n : m_o.networks) {
                const QStringList p = n.split(QLatin1Char(':'));
                out += p.value(0).toLatin1() + "\r\n" + p.value(1, QStringLiteral("1")).toLatin1() + ","
                    + p.value(2, QStringLiteral("50")).toLatin1() + "\r\n";
            }
            respond(s, 200, out);
        } else if (path == QLatin1String("/spi.htm")) {
            record(rec);
            // Reads a register under the same "BAND,REG" key that applyControl writes:
            // "spir=433,1" with nothing stored answers "reg 0x2A (433,1)". Without "spir=" the
            // trimmed body is looked up among the answers set by the "spi" command.
            if (url.query().startsWith(QLatin1String("spir="))) {
                const QString key = url.query().mid(5);
                respond(s, 200, "reg 0x" + m_o.registers.value(key, QStringLiteral("2A")).toLatin1() + " (" + key.toLatin1() + ")");
            } else {
                respond(s, 200, m_o.spiAnswers.value(QString::fromLatin1(body).trimmed(), QStringLiteral("042 test")).toLatin1());
            }
        } else if (path == QLatin1String("/config.hbc")) {
            record(rec);
            // Empty until a configuration was given at the start or came with an upload. The bytes
            // are sent as gzip data without Content-Encoding, so an HTTP client does not unpack
            // them itself.
            if (m_configGz.isEmpty())
                respond(s, 404, "not found");
            else
                respond(s, 200, m_configGz, "application/octet-stream");
        } else {
            record(rec);
            // Drops the leading "/", so "/css/a.css" is looked up as "css/a.css" and "/" as
            // "index.htm". Until an image is accepted the list is empty and each such path gets
            // 404.
            QString name = path.mid(1);
            if (name.isEmpty())
                name = QStringLiteral("index.htm");
            for (const ImageFile &f : m_files) {
                if (f.name == name) {
                    // The content is kept unpacked, so it is packed again to match the header.
                    // This test comes first: a gzip file is sent without replacing variables.
                    if (f.gzip())
                        respond(s, 200, Gzip(f.content), contentTypeFor(name), {{"Content-Encoding", "gzip"}});
                    else if (!f.variableOffsets.isEmpty())
                        respond(s, 200, substitute(f), contentTypeFor(name));
                    else
                        respond(s, 200, f.content, contentTypeFor(name));
                    return;
                }
            }
            respond(s, 404, "<html><body>404: File not found</body></html>");
        }
    };
    if (fault.mode == Fault::Silence) {
        // Recorded here because finish, which writes the record otherwise, is not run. The socket
        // stays open until the client gives up.
        record(rec);
        return; // keep the connection open and never answer
    }
    if (fault.mode == Fault::Delay) {
        fault.mode = Fault::None;
        // The socket is the timer's context: if the client hangs up and the socket is deleted
        // first, the call is dropped. Finish has no branch for a delay, so the request is then
        // answered and recorded as usual.
        QTimer::singleShot(fault.value, s, finish);
        return;
    }
    finish();
}

// The gateway replaces every indexed "~name~" with its live value while it serves a page.
QByteArray Simulator::substitute(const ImageFile &f) const
{
    QByteArray out;
    // The first byte not yet copied. For "a~x~b~y~c" with offsets 1 and 5 it goes 0, 4, 8; with x
    // set to 7 and y unknown the result is "a7b0c". The offsets have to ascend, since one below
    // this position is skipped.
    qsizetype pos = 0;
    for (quint32 off : f.variableOffsets) {
        if (qsizetype(off) < pos)
            continue; // overlapping "~a~b~": the closing "~" was used already
        const qsizetype end = f.content.indexOf('~', qsizetype(off) + 1);
        // A "~" without a partner ends the replacing, and the rest is copied unchanged.
        if (end < 0)
            break;
        out += f.content.mid(pos, qsizetype(off) - pos);
        const QString name = QString::fromLatin1(f.content.mid(qsizetype(off) + 1, end - qsizetype(off) - 1));
        out += m_o.variables.value(name, QStringLiteral("0")).toUtf8();
        pos = end + 1;
    }
    out += f.content.mid(pos);
    return out;
}

// Fills the "upload" entry of the record with as much as could be read, and sets *ok only at the
// very end. A refused upload returns before m_files is touched, so the files of the last accepted
// image stay in service.
QJsonObject Simulator::handleUpload(const QByteArray &contentType, const QByteArray &body, bool *ok)
{
    // Counts every attempt, refused ones included.
    ++m_uploads;
    QJsonObject o;
    *ok = false;
    const UploadPart part = ReadUploadPart(contentType, body);
    if (part.haveBoundary)
        o.insert(QStringLiteral("boundary"), QString::fromLatin1(part.boundary));
    if (part.havePartHeaders)
        o.insert(QStringLiteral("partHeaders"), QString::fromLatin1(part.partHeaders));
    if (part.haveImage) {
        o.insert(QStringLiteral("imageSize"), int(part.image.size()));
        // Lets a test compare the image that arrived with the one it sent, even when the image is
        // refused below.
        o.insert(QStringLiteral("imageMd5"),
                 QString::fromLatin1(QCryptographicHash::hash(part.image, QCryptographicHash::Md5).toHex()));
    }
    if (!part.ok) {
        o.insert(QStringLiteral("accepted"), false);
        o.insert(QStringLiteral("reason"), part.reason);
        return o;
    }
    const ImageCheck check = CheckImage(part.image);
    o.insert(QStringLiteral("accepted"), check.accepted);
    if (!check.accepted) {
        o.insert(QStringLiteral("reason"), check.reason);
        std::fprintf(stderr, "gateway-sim: image refused: %s\n", qPrintable(check.reason));
        return o;
    }
    QJsonArray files;
    for (const ImageFile &f : check.files) {
        // "stored" is the length inside the image, while "size" and "md5" describe the unpacked
        // content, so a gzip file can be compared directly with its source.
        files.append(QJsonObject{{QStringLiteral("name"), f.name},
                                 {QStringLiteral("flags"), int(f.flags)},
                                 {QStringLiteral("gzip"), f.gzip()},
                                 {QStringLiteral("stored"), int(f.storedLength)},
                                 {QStringLiteral("size"), int(f.content.size())},
                                 {QStringLiteral("variables"), f.variables},
                                 {QStringLiteral("md5"), QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex())}});
    }
    o.insert(QStringLiteral("files"), files);
    // The new image replaces the whole set; files missing from it are no longer served.
    m_files = check.files;
    // An image without a config.hbc leaves the earlier configuration in place.
    for (const ImageFile &f : m_files)
        if (f.name == QLatin1String("config.hbc"))
            m_configGz = Gzip(f.content);
    writeFiles();
    *ok = true;
    return o;
}

// Mirrors the served files into a folder, if one is set. Files left there by an earlier upload are
// not removed.
void Simulator::writeFiles()
{
    if (m_o.filesDir.isEmpty())
        return;
    QDir root(m_o.filesDir);
    // The folder has to exist before the next line: canonicalFilePath() returns an empty string
    // for a missing path, and the targets would then start at "/".
    root.mkpath(QStringLiteral("."));
    const QString rootPath = QFileInfo(root.absolutePath()).canonicalFilePath();
    for (const ImageFile &f : m_files) {
        // Names come from the upload: keep them inside the folder.
        const QString clean = QDir::cleanPath(f.name);
        // cleanPath has already folded inner steps: "a/../b.htm" became "b.htm" and is written,
        // while "a/../../b.htm" became "../b.htm" and is skipped, as are absolute names.
        if (clean.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(clean) || clean.contains(QLatin1String("/../")))
            continue;
        const QString target = rootPath + QLatin1Char('/') + clean;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Writes to a temporary file and renames it on commit, so a reader of the folder does not
        // see a half-written file.
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(f.content);
            out.commit();
        }
    }
}

// Each known parameter is handled on its own, so one request may change several settings; unknown
// ones are ignored.
void Simulator::applyControl(const QString &text)
{
    const QJsonObject p = paramsOf(text);
    // Changes only the port that the WhoAmI text reports; the listeners stay where they are.
    if (p.contains(QStringLiteral("HTTPPORT")))
        m_o.whoamiPort = p.value(QStringLiteral("HTTPPORT")).toString();
    // Both have to be present; a name or a password alone changes nothing.
    if (p.contains(QStringLiteral("LOGINNAME")) && p.contains(QStringLiteral("LOGINPASS"))) {
        m_o.login = p.value(QStringLiteral("LOGINNAME")).toString();
        m_o.password = p.value(QStringLiteral("LOGINPASS")).toString();
        // With authorization required, the next request must already carry the new pair. Otherwise
        // only the WhoAmI text shows it.
        if (m_o.requireAuth) {
            m_o.authLogin = m_o.login;
            m_o.authPassword = m_o.password;
        }
    }
    if (p.contains(QStringLiteral("mode433")))
        m_o.mode433 = p.value(QStringLiteral("mode433")).toString();
    if (p.contains(QStringLiteral("mode868")))
        m_o.mode868 = p.value(QStringLiteral("mode868")).toString();
    // "spi=BAND,REG,VALUE" writes a register (register 1 holds the operating mode).
    const QStringList spi = p.value(QStringLiteral("spi")).toString().split(QLatin1Char(','));
    // "spi=433,1,2a" stores "2A" under "433,1". A missing parameter splits into one empty part and
    // is passed over here.
    if (spi.size() == 3)
        m_o.registers.insert(spi[0] + QLatin1Char(',') + spi[1], spi[2].toUpper());
    if (p.contains(QStringLiteral("settime")))
        applySetTime(p);
    // Only the presence of FWUPDATESERV counts, whereas the value of FWUPDATE names the FTP server
    // to load from. Keys are compared whole, so the longer name does not trigger the shorter one.
    if (p.contains(QStringLiteral("FWUPDATESERV")))
        startServerUpdate();
    if (p.contains(QStringLiteral("FWUPDATE")))
        startFtpUpdate(p.value(QStringLiteral("FWUPDATE")).toString());
}

namespace {
// Sunday is index 0, the count that "wday" uses as well.
const char *const kWeekdayCodes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
}

QByteArray Simulator::paramsJson() const
{
    // The host's clock shifted by what the last accepted "settime" asked for. Time, weekday and
    // summer-time flag are computed from it only where the options hold no fixed text.
    const QDateTime now = QDateTime::currentDateTime().addSecs(m_clockOffsetSecs);
    const QString time = m_o.clockTime.isEmpty() ? now.toString(QStringLiteral("HH:mm:ss")) : m_o.clockTime;
    // dayOfWeek() runs from Monday 1 to Sunday 7; the remainder turns 7 into 0, so Sunday gives
    // "Su" and Wednesday, 3, gives "We".
    const QString weekday = m_o.weekday.isEmpty() ? QString::fromLatin1(kWeekdayCodes[now.date().dayOfWeek() % 7]) : m_o.weekday;
    const QString dst = m_o.dst.isEmpty() ? QString::fromLatin1(now.isDaylightTime() ? "1" : "0") : m_o.dst;
    return "{\"firmware ver\":\"" + m_o.firmware.toUtf8() + "\",\"mac addr\":\"" + m_o.mac.toUtf8()
        + "\",\"mode 433\":\"" + m_o.mode433.toUtf8() + "\",\"mode 868\":\"" + m_o.mode868.toUtf8()
        + "\",\"time\":\"" + time.toUtf8() + "\",\"weekday\":\"" + weekday.toUtf8() + "\",\"is dst\":\""
        + dst.toUtf8() + "\"}";
}

// "settime=H:M:S&setdate=D.M.Y&dst=F&wday=W" (month counted from 0, weekday from Sunday):
// the clock runs from that time on; weekday and summer-time flag as sent.
void Simulator::applySetTime(const QJsonObject &p)
{
    const QStringList t = p.value(QStringLiteral("settime")).toString().split(QLatin1Char(':'));
    const QStringList d = p.value(QStringLiteral("setdate")).toString().split(QLatin1Char('.'));
    // Time and date are only taken together and with three parts each; otherwise the clock stays
    // as it was.
    if (t.size() != 3 || d.size() != 3)
        return;
    // QDate counts months from 1, hence the added 1: "setdate=3.0.2024" is 3 January 2024.
    const QDateTime set(QDate(d[2].toInt(), d[1].toInt() + 1, d[0].toInt()), QTime(t[0].toInt(), t[1].toInt(), t[2].toInt()));
    if (!set.isValid())
        return;
    // Keeps a distance instead of a time, so the clock goes on running: set to 14:05:00 when the
    // host shows 12:00:00 of the same day, the offset is 7500 seconds.
    m_clockOffsetSecs = QDateTime::currentDateTime().secsTo(set);
    // A fixed time text would win over the offset in paramsJson().
    m_o.clockTime.clear();
    const int wday = p.value(QStringLiteral("wday")).toString().toInt();
    // Values out of range are clamped, so 9 gives "Sa"; a missing one reads as 0 and gives "Su".
    m_o.weekday = QString::fromLatin1(kWeekdayCodes[qBound(0, wday, 6)]);
    // A missing flag leaves this empty, and paramsJson() goes back to computing it.
    m_o.dst = p.value(QStringLiteral("dst")).toString();
}

// ---------------------------------------------------------------- UDP

QByteArray Simulator::whoAmIText() const
{
    const QString dash = QStringLiteral("-");
    // The order matters, because whoamiLines cuts the list from its end; a line inserted in the
    // middle would change what a shortened answer holds.
    const QStringList lines{
        QStringLiteral("WhoAmI"),
        m_o.mac,
        QStringLiteral("Firmware: ") + m_o.firmware,
        QStringLiteral("Port:") + (m_o.whoamiPort.isEmpty() ? QStringLiteral("80") : m_o.whoamiPort),
        QStringLiteral("Login:") + (m_o.login.isEmpty() ? dash : m_o.login),
        QStringLiteral("Pass:") + (m_o.password.isEmpty() ? dash : m_o.password),
        QStringLiteral("Hardware: ") + m_o.hardware,
        QStringLiteral("SSID:") + m_o.ssid,
        QStringLiteral("Kind:") + m_o.kind,
        QStringLiteral("Name:Domora Sim"),
        QStringLiteral("Th433") + m_o.th433,
        QStringLiteral("Th868") + m_o.th868,
        QStringLiteral("43342 ") + m_o.mode433,
        QStringLiteral("udns ") + m_o.udns,
        QStringLiteral("log ") + m_o.logging,
        QStringLiteral("mode868 ") + m_o.mode868,
        QStringLiteral("mode433 ") + m_o.mode433,
    };
    // Sends at least the first line and at most all 17: a whoamiLines of 3 ends after the
    // firmware, and 0 or less still gives "WhoAmI".
    return lines.mid(0, qBound(1, m_o.whoamiLines, int(lines.size()))).join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

void Simulator::onUdp()
{
    // Datagrams may pile up behind one signal, so all that are waiting are read.
    while (m_udp.hasPendingDatagrams()) {
        QHostAddress from;
        quint16 port = 0;
        // The pending size can be -1, which the lower bound turns into an empty buffer.
        QByteArray buf(int(qBound<qint64>(0, m_udp.pendingDatagramSize(), qint64(65536))), '\0');
        const qint64 n = m_udp.readDatagram(buf.data(), buf.size(), &from, &port);
        if (n < 0)
            continue;
        // Cut to what was really read, since leftover zero bytes would make the comparison with
        // "D" fail.
        buf.resize(n);
        ++m_udpDatagrams;
        record({{QStringLiteral("type"), QStringLiteral("udp")},
                {QStringLiteral("from"), from.toString()},
                {QStringLiteral("port"), int(port)},
                {QStringLiteral("text"), QString::fromLatin1(buf)}});
        // Only a datagram of exactly this one byte counts as a search, though the others are
        // recorded too. Its sender becomes the receiver of later events.
        if (buf == "D" && from.isLoopback()) {
            m_pc = from;
            m_pcPort = port;
            // A silent gateway gives no answer but has still noted the sender, so events reach it.
            if (!m_o.udpSilent)
                m_udp.writeDatagram(whoAmIText(), from, port);
        }
    }
}

void Simulator::sendEvent(const QByteArray &text)
{
    // The receiver can come from the options, so it is checked here as well. An event held back is
    // not recorded either.
    if (!m_pc.isLoopback())
        return;
    m_udp.writeDatagram(text, m_pc, m_pcPort);
    record({{QStringLiteral("type"), QStringLiteral("event")}, {QStringLiteral("text"), QString::fromLatin1(text)}});
}

// ---------------------------------------------------------------- firmware

void Simulator::startServerUpdate()
{
    // Plays a gateway that takes the order and then reports nothing; only the record shows that it
    // came.
    if (m_o.ftpNever) {
        record({{QStringLiteral("type"), QStringLiteral("ftp")}, {QStringLiteral("ignored"), QStringLiteral("server")}});
        return;
    }
    // Plays back the reports of an update without loading anything: download at 10, 40, 70 and 100
    // percent, check at 5, 50 and 95. The outcome is fixed now, so a later change of ftpInvalid
    // does not affect a running sequence.
    QStringList seq{QStringLiteral("FW FTPStart")};
    for (int p = 10; p <= 100; p += 30)
        seq << QStringLiteral("FW DL:%1").arg(p);
    seq << QStringLiteral("FW MD5");
    for (int p = 5; p <= 100; p += 45)
        seq << QStringLiteral("FW CC:%1").arg(p);
    seq << (m_o.ftpInvalid ? QStringLiteral("FW Invalid") : QStringLiteral("FW FTPSuccess")) << QStringLiteral("FW Reset")
        << QStringLiteral("DOMRA");
    // The 12 reports leave 50 milliseconds apart, the last after 600. Timers keep the order
    // without blocking the event loop.
    int delay = 50;
    for (const QString &m : seq) {
        QTimer::singleShot(delay, this, [this, m] { sendEvent(m.toLatin1()); });
        delay += 50;
    }
}

void Simulator::startFtpUpdate(const QString &pcAddress)
{
    const QHostAddress pc(pcAddress);
    // Text that is no IP address gives a null address, which is not loopback, and is refused the
    // same way.
    if (!pc.isLoopback()) {
        record({{QStringLiteral("type"), QStringLiteral("ftp")}, {QStringLiteral("error"), QStringLiteral("refused non-loopback FTP server ") + pcAddress}});
        sendEvent("FW FTPError");
        return;
    }
    if (m_o.ftpNever) {
        record({{QStringLiteral("type"), QStringLiteral("ftp")}, {QStringLiteral("ignored"), pcAddress}});
        return;
    }
    // Copied before the thread starts, because the options may change in the object's thread while
    // the download runs.
    const quint16 port = m_o.ftpPort;
    const bool invalidWanted = m_o.ftpInvalid;
    // The gateway's own address is the source of both connections, as on a LAN: the
    // program's server serves that address only.
    const QHostAddress self = m_o.address;
    auto *thread = QThread::create([this, pc, port, invalidWanted, self] {
        // Each report leaves before the next FTP step, as the gateway sends them.
        auto post = [this](const QByteArray &t) {
            // Waits until the object's thread has sent the event. It may therefore be called only
            // from the worker, and that thread's event loop has to be running; called from the
            // object's own thread it would deadlock.
            QMetaObject::invokeMethod(this, [this, t] { sendEvent(t); }, Qt::BlockingQueuedConnection);
        };
        // Does not wait, but goes into the same queue as the reports, so a record logged before a
        // report is also written before it.
        auto log = [this](const QJsonObject &o) { QMetaObject::invokeMethod(this, [this, o] { record(o); }); };
        // Created inside the thread because a socket belongs to the thread that makes it. The
        // blocking waits used here would otherwise stall the HTTP and UDP sides.
        QTcpSocket ctl;
        QStringList transcript;
        auto readReply = [&ctl, &transcript]() -> QByteArray {
            QByteArray all;
            while (true) {
                // Gives up after 5 seconds without new data. The empty result matches no expected
                // reply code, so callers treat it as a failure.
                if (!ctl.canReadLine() && !ctl.waitForReadyRead(5000))
                    return {};
                const QByteArray line = ctl.readLine();
                all += line;
                transcript << QString::fromLatin1(line.trimmed());
                // Last line of a reply: three digits and a blank.
                if (line.size() >= 4 && line[3] == ' ')
                    return all;
                // Stops a server that sends continuation lines without end.
                if (all.size() > 65536)
                    return {};
            }
        };
        // Sends one command and reads its whole reply, which has to happen before the next
        // command, or replies would be matched to the wrong one.
        auto cmd = [&](const QByteArray &c) {
            transcript << QStringLiteral("> ") + QString::fromLatin1(c);
            ctl.write(c + "\r\n");
            ctl.flush();
            return readReply();
        };
        // Fetches one file in passive mode: ask for a data port, connect to it, send RETR, read
        // until the server closes, then take the final reply. It appends to *data, so callers pass
        // an empty array.
        auto retrieve = [&](const QByteArray &name, QByteArray *data) -> bool {
            const QByteArray pasv = cmd("PASV");
            const qsizetype l = pasv.indexOf('('), r = pasv.indexOf(')');
            if (!pasv.startsWith("227") || l < 0 || r < l)
                return false;
            const QList<QByteArray> nums = pasv.mid(l + 1, r - l - 1).split(',');
            if (nums.size() != 6)
                return false;
            const QHostAddress dataHost(QString::fromLatin1(nums[0] + '.' + nums[1] + '.' + nums[2] + '.' + nums[3]));
            // The port comes as high and low byte: "(127,0,0,1,195,80)" means 195 * 256 + 80 =
            // 50000.
            const quint16 dataPort = quint16(nums[4].toInt() * 256 + nums[5].toInt());
            if (!dataHost.isLoopback())
                return false;
            QTcpSocket dataSock;
            dataSock.bind(self, 0);
            dataSock.connectToHost(dataHost, dataPort);
            if (!dataSock.waitForConnected(5000))
                return false;
            transcript << QStringLiteral("> RETR ") + QString::fromLatin1(name);
            ctl.write("RETR " + name + "\r\n");
            const QByteArray first = readReply();
            if (!first.startsWith("150") && !first.startsWith("125"))
                return false;
            // The server marks the end of the file by closing the data connection. The second
            // condition picks up bytes still buffered after the close.
            while (dataSock.state() == QAbstractSocket::ConnectedState || dataSock.bytesAvailable() > 0) {
                // A failed wait ends the loop only when nothing is left to read; whether the file
                // is complete is decided by the reply below.
                if (!dataSock.waitForReadyRead(5000) && dataSock.bytesAvailable() == 0)
                    break;
                *data += dataSock.readAll();
                // Caps a file at 1 MiB, about four times the image size expected below.
                if (data->size() > 1024 * 1024)
                    return false;
            }
            // Only this reply on the control connection tells a finished transfer from one that
            // broke off.
            const QByteArray done = readReply();
            return done.startsWith("226") || done.startsWith("250");
        };
        post("FW FTPStart");
        ctl.bind(self, 0);
        ctl.connectToHost(pc, port);
        bool ok = ctl.waitForConnected(5000) && readReply().startsWith("220");
        // Each step runs only if those before it succeeded, so after a failure no further login or
        // transfer command is sent. USER has to be answered with a 3xx code, the request for a
        // password.
        ok = ok && cmd("USER anonymous").startsWith("3");
        ok = ok && cmd("PASS gateway@").startsWith("230");
        // Binary mode, so that the server sends the bytes unaltered and length and MD5 can match.
        ok = ok && cmd("TYPE I").startsWith("200");
        QByteArray image, sum;
        ok = ok && retrieve("firmware88.bin", &image);
        // The progress reports follow in one go once the whole image has arrived.
        if (ok)
            for (int p = 10; p <= 100; p += 30)
                post("FW DL:" + QByteArray::number(p));
        ok = ok && retrieve("checksum88.md5", &sum);
        // Sent after a failure too if the connection still stands; the reply is read into the
        // transcript but not judged.
        if (ctl.state() == QAbstractSocket::ConnectedState)
            cmd("QUIT");
        // Logged for good and bad runs alike, so the transcript shows at which step a failed one
        // stopped.
        log({{QStringLiteral("type"), QStringLiteral("ftp")},
             {QStringLiteral("ok"), ok},
             {QStringLiteral("imageSize"), int(image.size())},
             {QStringLiteral("checksumSize"), int(sum.size())},
             {QStringLiteral("transcript"), QJsonArray::fromStringList(transcript)}});
        // A failed transfer ends here, without the reset and the new announcement that follow a
        // check.
        if (!ok) {
            post("FW FTPError");
            return;
        }
        post("FW MD5");
        post("FW CC:5");
        post("FW CC:100");
        // The checksum file has to hold the raw 16 bytes of the digest; its 32-character hex form
        // would not match. An image of any length other than 256512 is invalid even with a fitting
        // checksum.
        const bool valid = !invalidWanted && image.size() == 256512
            && QCryptographicHash::hash(image, QCryptographicHash::Md5) == sum;
        post(valid ? "FW FTPSuccess" : "FW Invalid");
        post("FW Reset");
        post("DOMRA");
    });
    // Nothing else keeps the thread object, so it deletes itself once its function has returned.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// ---------------------------------------------------------------- control

void Simulator::onControlConnection()
{
    while (QTcpSocket *s = m_control.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            // One read may bring several commands or only part of one. Each complete line gets one
            // answer line, in order, and an unfinished line waits for its rest.
            while (s->canReadLine()) {
                const QString line = QString::fromUtf8(s->readLine()).trimmed();
                s->write(command(line).toUtf8() + '\n');
            }
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

// Runs one control command and returns the answer as a single line without its line end: "ok", a
// text starting with "error", or the counters as JSON.
QString Simulator::command(const QString &lineIn)
{
    const QString line = lineIn.trimmed();
    if (line.isEmpty())
        return QStringLiteral("ok");
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    // Everything behind the first blank, so values and event texts may contain blanks themselves.
    const QString rest = line.section(QLatin1Char(' '), 1);
    record({{QStringLiteral("type"), QStringLiteral("control")}, {QStringLiteral("command"), line}});
    if (verb == QLatin1String("announce")) {
        sendEvent("DOMRA");
    } else if (verb == QLatin1String("whoami")) {
        sendEvent(whoAmIText());
    } else if (verb == QLatin1String("event")) {
        // \r and \n escapes allow multi-line texts.
        QString t = rest;
        // A command is one line, so real line breaks cannot be sent; the two-character forms are
        // turned into them here.
        t.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
        sendEvent(t.toLatin1());
    } else if (verb == QLatin1String("sender")) {
        const QString kind = rest.section(QLatin1Char(' '), 0, 0);
        const QString hex = rest.section(QLatin1Char(' '), 1, 1);
        // "sender 433 A1B2" sends "rcv,rf433,A1B2,".
        sendEvent(("rcv,rf" + kind + "," + hex + ",").toLatin1());
    } else if (verb == QLatin1String("learned")) {
        const QString band = rest.section(QLatin1Char(' '), 0, 0);
        // "learned 433 A1B2" sends "433=A1B2,".
        sendEvent((band + "=" + rest.section(QLatin1Char(' '), 1) + ",").toLatin1());
    } else if (verb == QLatin1String("fw")) {
        sendEvent(("FW " + rest).toLatin1());
    } else if (verb == QLatin1String("debug")) {
        sendEvent(("dbg: " + rest).toLatin1());
    } else if (verb == QLatin1String("pc")) {
        // "pc 12 on" sends "typ,pc,aid,12,acmd,on".
        sendEvent(("typ,pc,aid," + rest.section(QLatin1Char(' '), 0, 0) + ",acmd," + rest.section(QLatin1Char(' '), 1, 1)).toLatin1());
    } else if (verb == QLatin1String("set")) {
        const QString key = rest.section(QLatin1Char(' '), 0, 0);
        const QString value = rest.section(QLatin1Char(' '), 1);
        // Points to the text option to change and stays null for other keys, which are then either
        // handled by name or reported as unknown. Setting login or password here changes the
        // WhoAmI text, not the pair that HTTP requests are checked against.
        QString *field = nullptr;
        if (key == QLatin1String("mac")) field = &m_o.mac;
        else if (key == QLatin1String("firmware")) field = &m_o.firmware;
        else if (key == QLatin1String("hardware")) field = &m_o.hardware;
        else if (key == QLatin1String("port")) field = &m_o.whoamiPort;
        else if (key == QLatin1String("login")) field = &m_o.login;
        else if (key == QLatin1String("password")) field = &m_o.password;
        else if (key == QLatin1String("ssid")) field = &m_o.ssid;
        else if (key == QLatin1String("kind")) field = &m_o.kind;
        else if (key == QLatin1String("temperature")) field = &m_o.temperature;
        else if (key == QLatin1String("time")) field = &m_o.clockTime;
        else if (key == QLatin1String("weekday")) field = &m_o.weekday;
        else if (key == QLatin1String("dst")) field = &m_o.dst;
        if (key == QLatin1String("lines")) {
            // Text that is no number gives 0, which whoAmIText() raises to one line.
            m_o.whoamiLines = value.toInt();
        } else if (key == QLatin1String("silent")) {
            m_o.udpSilent = value == QLatin1String("1");
        } else if (field) {
            *field = value;
        } else {
            return QStringLiteral("error unknown key ") + key;
        }
    } else if (verb == QLatin1String("spi")) {
        // The key is a single word and has to equal the trimmed request body of "/spi.htm"; the
        // answer may contain blanks.
        m_o.spiAnswers.insert(rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
    } else if (verb == QLatin1String("register")) {
        // Takes the key in the form "433,1", as the "spi" control parameter stores it.
        m_o.registers.insert(rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1, 1).toUpper());
    } else if (verb == QLatin1String("fault")) {
        Fault f;
        // Parsed before the table is touched, so a bad text leaves the fault already set for that
        // path in force.
        if (!ParseFault(rest.section(QLatin1Char(' '), 1, 1), &f))
            return QStringLiteral("error bad fault");
        m_o.faults.insert(rest.section(QLatin1Char(' '), 0, 0), f);
    } else if (verb == QLatin1String("clear-faults")) {
        m_o.faults.clear();
    } else if (verb == QLatin1String("http")) {
        if (rest == QLatin1String("down")) {
            // Stops accepting only; connections taken over earlier are still answered.
            m_http.close();
            m_http80.close();
        }
        else if (rest == QLatin1String("up") && !m_http.isListening())
            listenHttp();
    } else if (verb == QLatin1String("stats")) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("http"), m_httpRequests},
                                                           {QStringLiteral("udp"), m_udpDatagrams},
                                                           {QStringLiteral("uploads"), m_uploads},
                                                           {QStringLiteral("files"), int(m_files.size())}})
                                     .toJson(QJsonDocument::Compact));
    } else if (verb == QLatin1String("quit")) {
        // Put off to the next turn of the event loop, so that the "ok" for this command is written
        // to the socket before anyone reacts to the signal.
        QTimer::singleShot(0, this, &Simulator::quitRequested);
    } else {
        return QStringLiteral("error unknown command ") + verb;
    }
    return QStringLiteral("ok");
}

}
