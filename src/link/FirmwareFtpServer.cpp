/*
 * Serves two in-memory firmware files over a small read-only FTP dialogue to the one peer named at
 * start. Each accepted control connection gets a Session, kept in m_sessions under its socket;
 * received bytes are cut into lines and passed to handle. A transfer needs two events in either
 * order, the client's data connection and a LIST, NLST or RETR command, and whichever comes second
 * starts it. Sessions are plain heap objects freed in closeSession, so callbacks that may outlive
 * one must look it up in the map first.
 */
#include "link/FirmwareFtpServer.h"

#include "link/NetworkGuard.h"

#include <QPointer>
#include <QTcpSocket>

// State of one control connection. The sockets are Qt objects released with deleteLater, while the
// struct itself is deleted directly.
struct FirmwareFtpServer::Session
{
    QTcpSocket *control = nullptr;
    // Received bytes that do not yet form a complete line.
    QByteArray buffer;
    bool userGiven = false;
    bool loggedIn = false;
    // Listener of the latest PASV or EPSV; it stays set after it stops listening.
    QTcpServer *passive = nullptr;
    // Turns null by itself when the socket is deleted, so a finished connection leaves no dangling
    // pointer.
    QPointer<QTcpSocket> data;
    // A payload is waiting for the client to open the data connection.
    bool transferPending = false;
    QByteArray payload;
};

namespace {
// Limits the unterminated rest of the buffer, so a client that sends no newline cannot make it
// grow without end.
constexpr int MaxLine = 1024;

void dropPassive(FirmwareFtpServer::Session *s);

// The peer as a plain IPv4 address (accepted sockets may report ::ffff:a.b.c.d).
QHostAddress plain(const QHostAddress &a)
{
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : a;
}
}

namespace {
void dropPassive(FirmwareFtpServer::Session *s)
{
    if (!s->passive)
        return;
    // Closing frees the port at once, while deletion waits for the event loop. The signals are cut
    // in between because the newConnection handler holds a raw Session pointer that closeSession
    // is about to delete.
    s->passive->close();
    s->passive->disconnect();
    s->passive->deleteLater();
    s->passive = nullptr;
}
}

quint16 FirmwareFtpServer::configuredPort()
{
    bool ok = false;
    const int p = qEnvironmentVariable("HARBIX_FTP_PORT").toInt(&ok);
    // Unset, non-numeric or out-of-range values such as 0 or 70000 give the default.
    return ok && p > 0 && p < 65536 ? quint16(p) : DefaultPort;
}

FirmwareFtpServer::FirmwareFtpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FirmwareFtpServer::onNewConnection);
}

FirmwareFtpServer::~FirmwareFtpServer()
{
    // Sessions have no QObject parent, so they must be freed here.
    stop();
}

void FirmwareFtpServer::setPassiveRange(quint16 first, quint16 last)
{
    // The bounds may come in either order: 50010, 50000 becomes 50000..50010.
    m_passiveFirst = qMin(first, last);
    m_passiveLast = qMax(first, last);
    m_passiveNext = m_passiveFirst;
}

bool FirmwareFtpServer::start(const QHostAddress &bindAddress, const QHostAddress &peer, quint16 port, QString *error)
{
    // A new start ends the running sessions, and a start that fails leaves the server stopped.
    stop();
    if (!NetworkGuard::allowAddress(bindAddress) || !NetworkGuard::allowAddress(peer)) {
        if (error)
            *error = NetworkGuard::refusalText(bindAddress.toString());
        return false;
    }
    // Stored in plain form because each control and data connection is compared with it in that
    // form.
    m_peer = plain(peer);
    m_refused = 0;
    if (!m_server.listen(bindAddress, port ? port : configuredPort())) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    return true;
}

void FirmwareFtpServer::stop()
{
    m_server.close();
    // A copy of the list, since closeSession removes entries from m_sessions during the loop.
    const auto sessions = m_sessions.values();
    for (Session *s : sessions)
        closeSession(s);
}

void FirmwareFtpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *sock = m_server.nextPendingConnection()) {
        if (plain(sock->peerAddress()) != m_peer || !NetworkGuard::allowAddress(sock->peerAddress())) {
            ++m_refused; // not the gateway being updated: no greeting, no login
            sock->abort();
            sock->deleteLater();
            continue;
        }
        // No Session is made for a surplus client; the orderly disconnect lets the text go out
        // first.
        if (m_sessions.size() >= MaxSessions) {
            sock->write("300 Too many connections. Try again later.\r\n");
            sock->disconnectFromHost();
            connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
            continue;
        }
        auto *s = new Session;
        s->control = sock;
        // Entered before the handlers are connected, because onReadyRead and closeSession ignore a
        // session that is not in the map.
        m_sessions.insert(sock, s);
        connect(sock, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(sock, &QTcpSocket::disconnected, this, [this, s] { closeSession(s); });
        reply(s, "220 Harbix firmware server ready");
    }
}

void FirmwareFtpServer::closeSession(Session *s)
{
    if (!m_sessions.contains(s->control))
        return;
    // Removed before the sockets are aborted: aborting the data socket emits disconnected at once,
    // and the handler from startTransfer must then find no session to answer.
    m_sessions.remove(s->control);
    if (s->data)
        s->data->abort();
    dropPassive(s);
    // Cut before the abort, whose disconnected signal would otherwise call closeSession again for
    // the same session.
    s->control->disconnect(this);
    s->control->abort();
    s->control->deleteLater();
    delete s;
}

void FirmwareFtpServer::reply(Session *s, const QByteArray &text)
{
    s->control->write(text + "\r\n");
}

void FirmwareFtpServer::onReadyRead(Session *s)
{
    // TCP keeps no line borders: a command may arrive in pieces, or "USER a" and "PASS b" in one
    // read, which gives two calls of handle.
    s->buffer += s->control->readAll();
    qsizetype nl;
    while (m_sessions.contains(s->control) && (nl = s->buffer.indexOf('\n')) >= 0) {
        QByteArray line = s->buffer.left(nl);
        s->buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype sp = line.indexOf(' ');
        const QByteArray verb = (sp < 0 ? line : line.left(sp)).toUpper();
        const QString arg = sp < 0 ? QString() : QString::fromLatin1(line.mid(sp + 1)).trimmed();
        // Listeners get the command before it is carried out, with the password masked.
        emit commandReceived(verb == "PASS" ? QStringLiteral("PASS ****") : QString::fromLatin1(line));
        handle(s, verb, arg);
    }
    if (m_sessions.contains(s->control) && s->buffer.size() > MaxLine) {
        reply(s, "500 Syntaxfehler, Anweisung nicht erkannt");
        closeSession(s);
    }
}

// Matches the name against the two known ones after dropping one leading slash, so no path ever
// reaches the disk. The result points into m_files, and callers compare that address to tell image
// from checksum.
const QByteArray *FirmwareFtpServer::fileFor(const QString &nameIn, QString *canonical) const
{
    QString name = nameIn;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        name = name.mid(1);
    if (name.compare(Firmware::imageName(), Qt::CaseInsensitive) == 0) {
        *canonical = Firmware::imageName();
        return &m_files.image;
    }
    if (name.compare(Firmware::checksumName(), Qt::CaseInsensitive) == 0) {
        *canonical = Firmware::checksumName();
        return &m_files.checksum;
    }
    return nullptr;
}

bool FirmwareFtpServer::openPassive(Session *s, quint16 *port)
{
    // A new PASV drops the previous listener, data connection and waiting transfer.
    dropPassive(s);
    if (s->data)
        s->data->abort();
    s->transferPending = false;
    s->passive = new QTcpServer(this);
    const int span = int(m_passiveLast) - int(m_passiveFirst) + 1;
    for (int i = 0; i < qMin(span, 200); ++i) {
        // Ports are used in turn across calls: with 50000..50002 and 50002 next, the tries are
        // 50002, 50000, 50001. At most 200 are tried.
        const quint16 p = m_passiveNext;
        m_passiveNext = p >= m_passiveLast ? m_passiveFirst : quint16(p + 1);
        if (s->passive->listen(m_server.serverAddress(), p)) {
            *port = p;
            QTcpServer *srv = s->passive;
            connect(srv, &QTcpServer::newConnection, this, [this, s, srv] {
                while (QTcpSocket *d = srv->nextPendingConnection()) {
                    // Only the expected peer may connect, and only while no data connection
                    // exists.
                    if (plain(d->peerAddress()) != m_peer || s->data) {
                        d->abort();
                        d->deleteLater();
                        continue;
                    }
                    s->data = d;
                    connect(d, &QTcpSocket::disconnected, d, &QObject::deleteLater);
                    // Closed but not deleted: the accepted socket is a child of this server and
                    // would be destroyed with it.
                    srv->close(); // one data connection per PASV
                    // The command came first and was waiting for this connection.
                    if (s->transferPending)
                        startTransfer(s);
                }
            });
            return true;
        }
    }
    s->passive->deleteLater();
    s->passive = nullptr;
    return false;
}

void FirmwareFtpServer::startTransfer(Session *s)
{
    QTcpSocket *d = s->data;
    s->transferPending = false;
    reply(s, "150 Opening BINARY mode data connection");
    // The handler keeps the control socket only as a map key, because the Session may be gone when
    // the data connection ends.
    QTcpSocket *control = s->control;
    connect(d, &QTcpSocket::disconnected, this, [this, control] {
        if (Session *live = m_sessions.value(control)) {
            reply(live, "226 Transfer complete");
            live->data = nullptr;
        }
    });
    d->write(s->payload);
    s->payload.clear();
    d->disconnectFromHost(); // after the pending bytes are written
}

void FirmwareFtpServer::handle(Session *s, const QByteArray &verb, const QString &arg)
{
    if (verb == "QUIT") {
        reply(s, "221 Goodbye");
        // The Session is freed later, when the socket reports disconnected.
        s->control->disconnectFromHost();
        return;
    }
    if (verb == "USER") {
        s->userGiven = true;
        reply(s, "331 Password required");
        return;
    }
    if (verb == "PASS") {
        if (!s->userGiven) {
            reply(s, "503 Login with USER first");
            return;
        }
        s->loggedIn = true; // every account of the gateway is welcome
        reply(s, "230 User logged in");
        return;
    }
    // From here on a login is required; QUIT, USER and PASS above work without one.
    if (!s->loggedIn) {
        reply(s, "530 Not logged in");
        return;
    }
    auto rootArg = [&arg] {
        return arg.isEmpty() || arg == QLatin1String("/") || arg == QLatin1String("\\") || arg == QLatin1String(".");
    };
    QString canonical;
    if (verb == "SYST") {
        reply(s, "215 WIN32");
    } else if (verb == "PWD" || verb == "XPWD") {
        reply(s, "257 \"\\\" is the current directory");
    } else if (verb == "CWD" || verb == "XCWD") {
        reply(s, rootArg() ? "250 Directory changed" : "550 Permission denied");
    } else if (verb == "TYPE" || verb == "MODE" || verb == "STRU") {
        reply(s, "200 OK");
    } else if (verb == "NOOP") {
        reply(s, "200 OK");
    } else if (verb == "FEAT") {
        reply(s, "211-Features:\r\n SIZE\r\n PASV\r\n EPSV\r\n211 End");
    } else if (verb == "OPTS") {
        reply(s, "200 OK");
    } else if (verb == "PASV" || verb == "EPSV") {
        quint16 p = 0;
        if (!openPassive(s, &p)) {
            reply(s, "500 Unknown Internal Error");
            return;
        }
        if (verb == "EPSV") {
            reply(s, "229 Entering Extended Passive Mode (|||" + QByteArray::number(p) + "|)");
        } else {
            const quint32 a = m_server.serverAddress().toIPv4Address();
            reply(s, QByteArrayLiteral("227 Entering Passive Mode (") + QByteArray::number(a >> 24) + ','
                         + QByteArray::number((a >> 16) & 255) + ',' + QByteArray::number((a >> 8) & 255) + ','
                         + QByteArray::number(a & 255) + ',' + QByteArray::number(p >> 8) + ','
                         + QByteArray::number(p & 255) + ')');
        }
    } else if (verb == "SIZE") {
        // Answers with the fixed sizes, which equal the real lengths for files that passed
        // LoadFirmwareFiles.
        if (const QByteArray *f = fileFor(arg, &canonical))
            reply(s, "213 " + QByteArray::number(f == &m_files.image ? Firmware::ImageSize : Firmware::ChecksumSize));
        else
            reply(s, "550 File not found");
    } else if (verb == "LIST" || verb == "NLST" || verb == "RETR") {
        QByteArray payload;
        if (verb == "RETR") {
            const QByteArray *f = fileFor(arg, &canonical);
            if (!f) {
                reply(s, "550 File not found");
                return;
            }
            if (f == &m_files.image) {
                payload = *f;
                // Reports the request, not a finished delivery: the data connection is checked
                // further down.
                emit imageRequested();
            } else {
                payload = f->left(int(Firmware::ChecksumSize));
                emit checksumRequested();
            }
        } else {
            // Options such as "-la" are accepted; any folder but the root is not.
            const QString what = arg.startsWith(QLatin1Char('-')) ? arg.section(QLatin1Char(' '), 1) : arg;
            // "-la" leaves an empty text and "-la /" leaves "/", and both mean the root.
            const bool root = what.isEmpty() || what == QLatin1String("/") || what == QLatin1String("\\")
                || what == QLatin1String(".");
            if (!root) {
                reply(s, "550 Permission denied");
                return;
            }
            // Size and date in the LIST lines are fixed text; SIZE gives the length.
            for (const QString &name : {Firmware::imageName(), Firmware::checksumName()})
                payload += verb == "NLST" ? name.toLatin1() + "\r\n"
                                          : "-r--r--r-- 1 ftp ftp 100 Jan 01 2000 " + name.toLatin1() + "\r\n";
        }
        if (!s->passive && !s->data) {
            reply(s, "425 Use PASV first");
            return;
        }
        s->payload = payload;
        // Set before the check below, so a client that connects later has its transfer started by
        // the handler in openPassive.
        s->transferPending = true;
        if (s->data && s->data->state() == QAbstractSocket::ConnectedState)
            startTransfer(s);
    } else if (verb == "STOR" || verb == "STOU" || verb == "APPE" || verb == "DELE" || verb == "RNFR" || verb == "RNTO"
               || verb == "MKD" || verb == "XMKD" || verb == "RMD" || verb == "XRMD" || verb == "SITE" || verb == "CDUP"
               || verb == "XCUP") {
        // Known commands that would change files or leave the root get a refusal, distinct from
        // the syntax error for unknown ones.
        reply(s, "550 Permission denied");
    } else {
        reply(s, "500 Syntaxfehler, Anweisung nicht erkannt");
    }
}
