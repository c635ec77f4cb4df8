#include "TransferSupport.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QTcpSocket>

CliRun RunHarbixCli(const QStringList &args, const QString &appData, int timeoutMs)
{
    CliRun run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARBIX_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("HARBIX_APPDATA"), appData);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli"), args);
    if (!p.waitForStarted(10000))
        return run;
    // The test's own servers (fake gateways, the fake cloud) need the event loop meanwhile.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    run.finished = p.state() == QProcess::NotRunning;
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

CutUploadServer::CutUploadServer(qint64 cutAfter, QObject *parent) : QTcpServer(parent), m_cutAfter(cutAfter) {}

bool CutUploadServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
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
    // Small receive buffer, so the client cannot hand the whole body to the kernel.
    s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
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
        qint64 length = 0;
        for (const QByteArray &line : buf->left(headEnd).split('\n'))
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.trimmed().mid(15).trimmed().toLongLong();
        const qint64 have = buf->size() - (headEnd + 4);
        if (have >= length && length <= m_cutAfter) {
            // Small requests (the settings push, the status read) get an answer.
            buf->clear();
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            s->disconnectFromHost();
        } else if (have >= m_cutAfter) {
            s->abort();
        }
    });
}
