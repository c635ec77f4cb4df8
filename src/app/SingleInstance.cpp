#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

namespace {
const QByteArray kMagic = QByteArrayLiteral("HBXCMD1");
const char kAck = 'A';

QByteArray encode(const QStringList &arguments)
{
    // UTF-8 arguments separated by NUL: nothing in it can make the reader allocate more
    // than the bytes it received.
    QByteArray payload;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i)
            payload.append('\0');
        payload.append(arguments.at(i).toUtf8());
    }
    QByteArray msg = kMagic;
    const quint32 n = quint32(payload.size());
    for (int i = 3; i >= 0; --i)
        msg.append(char((n >> (8 * i)) & 0xFF));
    return msg + payload;
}

// Complete message in buffer: sets arguments and returns 1; incomplete: 0; malformed: -1.
int decode(const QByteArray &buffer, QStringList &arguments)
{
    const qsizetype header = kMagic.size() + 4;
    if (buffer.size() < header)
        return buffer.startsWith(kMagic.left(buffer.size())) ? 0 : -1;
    if (!buffer.startsWith(kMagic))
        return -1;
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | quint8(buffer.at(kMagic.size() + i));
    if (n > quint32(SingleInstance::kMaxMessageBytes))
        return -1;
    if (buffer.size() - header < qsizetype(n))
        return 0;
    arguments.clear();
    const QByteArray payload = buffer.mid(header, n);
    for (const QByteArray &part : payload.split('\0'))
        arguments.append(QString::fromUtf8(part));
    return 1;
}
}

SingleInstance::SingleInstance(QString serverName, QObject *parent) : QObject(parent), m_name(std::move(serverName)) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultServerName(const QString &programPath)
{
    const QString overrideName = qEnvironmentVariable("HARBIX_INSTANCE_NAME");
    if (!overrideName.isEmpty())
        return overrideName;
    QString name = programPath;
    name.remove(QLatin1Char('\\')).remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    // Socket names have a short length limit on Unix: keep a readable prefix and a hash.
    const QByteArray hash = QCryptographicHash::hash((user + QLatin1Char('|') + name).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("harbix-") + QString::fromLatin1(hash);
}

SingleInstance::Role SingleInstance::start()
{
    if (m_server)
        return m_role;
    // The lock makes "is one running? otherwise listen" one step when two copies start at once.
    QLockFile lock(QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".lock")));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
        m_error = QStringLiteral("The single-instance lock could not be taken.");
        return m_role = Role::Failed;
    }
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return m_role = Role::Secondary;
        }
    }
    auto *server = new QLocalServer(this);
    // Only this user may hand over command lines.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // A copy that crashed leaves its socket file behind; nobody answered on it above.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            m_error = server->errorString();
            delete server;
            return m_role = Role::Failed;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return m_role = Role::Primary;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, done] {
            if (*done)
                return;
            buffer->append(socket->readAll());
            QStringList args;
            const int r = decode(*buffer, args);
            if (r == 0 && buffer->size() <= kMaxMessageBytes + 64)
                return;
            *done = true;
            if (r == 1) {
                socket->write(&kAck, 1);
                socket->flush();
            }
            socket->disconnectFromServer();
            // Handlers may run a nested event loop (a gateway request); by then the socket
            // may be gone, so they run after this handler has finished with it.
            if (r == 1)
                QMetaObject::invokeMethod(this, [this, args] { emit commandLineReceived(args); }, Qt::QueuedConnection);
        });
    }
}

bool SingleInstance::sendToPrimary(const QStringList &arguments, int timeoutMs)
{
    const QByteArray msg = encode(arguments);
    if (msg.size() > kMaxMessageBytes + 64) {
        m_error = QStringLiteral("The command line is too long to hand over.");
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) {
        m_error = socket.errorString();
        return false;
    }
    socket.write(msg);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        m_error = socket.errorString();
        return false;
    }
    // Waiting for the receipt makes sure the request is not lost when this copy ends.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            m_error = socket.errorString();
            return false;
        }
    }
    const bool ok = socket.read(1) == QByteArray(1, kAck);
    socket.disconnectFromServer();
    return ok;
}
