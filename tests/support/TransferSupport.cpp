/*
 * Runs harbix-cli as a child process and provides the surroundings for its transfers. RunHarbixCli
 * builds the environment, feeds stdin and collects the output while an event loop keeps servers in
 * the test process answering. MakeProgramFolderWithNoise prepares a data folder of a chosen size.
 * CutUploadServer answers small requests and breaks off large uploads partway; start() must
 * succeed before hostWithPort() gives a usable address.
 */
#include "TransferSupport.h"

#include "ProcessGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTcpSocket>

CliRun RunHarbixCli(const QStringList &args, const QString &appData, int timeoutMs, const QString &programDir)
{
    CliSetup setup;
    setup.programDir = programDir;
    return RunHarbixCli(args, appData, setup, timeoutMs);
}

CliRun RunHarbixCli(const QStringList &args, const QString &appData, const CliSetup &setup, int timeoutMs)
{
    CliRun run;
    QProcess p;
    // Declared after p, so it is destroyed first and still has a process to end; created before
    // start(), so the child hook is in place at the fork.
    ProcessGuard guard(p, setup.childSetup);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARBIX_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("HARBIX_APPDATA"), appData);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!setup.programDir.isEmpty())
        env.insert(QStringLiteral("HARBIX_PROGRAM_DIR"), setup.programDir);
    // Inserted last, so a caller's value replaces any of the defaults above.
    for (const auto &[key, value] : setup.env)
        env.insert(key, value);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli"), args);
    if (!p.waitForStarted(10000))
        return run;
    if (!setup.input.isEmpty())
        p.write(setup.input);
    // Gives the child end-of-file on stdin once the pending input is written; a program reading to
    // the end would otherwise wait.
    p.closeWriteChannel();
    // The test's own servers (fake gateways, the fake cloud) need the event loop meanwhile.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // If the process has already ended, its finished signal may be past, and the loop would sit
    // out the whole time-out.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    run.finished = p.state() == QProcess::NotRunning;
    if (!run.finished)
        guard.end();
    // A run killed at the time-out ends by a signal, so it reports -1 like a crash; run.finished
    // tells the two apart.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

bool MakeProgramFolderWithNoise(const QString &to, qint64 bytes)
{
    const QString shipped = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
    for (const QString &sub : {QStringLiteral("Theme 1"), QStringLiteral("MPFS"), QStringLiteral("cloud")}) {
        QDirIterator it(shipped + QLatin1Char('/') + sub, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString target = QDir(to).filePath(QDir(shipped).relativeFilePath(from));
            QDir().mkpath(QFileInfo(target).absolutePath());
            // QFile::copy does not overwrite, so files already in the target are skipped and a
            // repeated call does not fail on them.
            if (!QFile::exists(target) && !QFile::copy(from, target))
                return false;
        }
    }
    QFile noise(QDir(to).filePath(QStringLiteral("Theme 1/pic/noise.jpg")));
    if (!noise.open(QIODevice::WriteOnly))
        return false;
    QByteArray data(bytes, '\0');
    // The fixed seed gives the same bytes on every run. The top byte is used because the low bits
    // of such a generator repeat quickly; the first value, 3554416254, gives byte 211.
    quint32 x = 12345;
    for (char &c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return noise.write(data) == bytes;
}

CutUploadServer::CutUploadServer(qint64 cutAfter, Cut how, QObject *parent)
    : QTcpServer(parent), m_cutAfter(cutAfter), m_how(how)
{
}

bool CutUploadServer::start()
{
    // A small receive buffer set before listening (accepted sockets inherit it), so the
    // client cannot hand a large body to the kernel and call it sent.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const int small = 4096, on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which serverPort() reports later.
    sa.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    return setSocketDescriptor(fd);
}

QString CutUploadServer::hostWithPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void CutUploadServer::incomingConnection(qintptr handle)
{
    auto *s = new QTcpSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        delete s;
        return;
    }
    ++m_connections;
    // One buffer per connection, since a request may arrive over several readyRead signals; the
    // disconnected handler frees it.
    auto *buf = new QByteArray;
    connect(s, &QTcpSocket::disconnected, s, [s, buf] {
        delete buf;
        s->deleteLater();
    });
    connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
        *buf += s->readAll();
        const qsizetype headEnd = buf->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Stays 0 without a Content-Length line, so a plain GET is answered as soon as its head is
        // complete.
        qint64 length = 0;
        for (const QByteArray &line : buf->left(headEnd).split('\n'))
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.trimmed().mid(15).trimmed().toLongLong();
        const qint64 have = buf->size() - (headEnd + 4);
        // With a limit of 1024, a 500-byte body is answered once it is complete, while a 5000-byte
        // one is cut when 1024 bytes have arrived.
        if (have >= length && length <= m_cutAfter) {
            // Small requests (the settings push, the status read) get an answer.
            buf->clear();
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            s->disconnectFromHost();
        } else if (have >= m_cutAfter) {
            if (m_how == Cut::Abort) {
                // abort() emits disconnected at once, which deletes buf, so nothing may touch buf
                // after this call.
                s->abort();
            } else if (!s->property("shut").toBool()) {
                // Reading goes on after the FIN and comes back here with more data; the property
                // keeps the shutdown to one call.
                s->setProperty("shut", true);
                ::shutdown(int(s->socketDescriptor()), SHUT_WR);
            }
        }
    });
}
