/*
 * Runs the simulator as a child process and talks to it over its standard streams, while what it
 * received is read from a record file in a temporary folder. start() passes the addresses and
 * paths as arguments and waits for one JSON line that reports readiness and the HTTP port, so
 * httpPort() is 0 until then. After that, command() sends a line and takes the next output line as
 * its reply. Output not yet used is kept in m_stdout, which both share.
 */
#include "GatewaySim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QUdpSocket>

GatewaySim::GatewaySim(QStringList extraArgs, QString address, quint16 udpPort)
    : m_args(std::move(extraArgs)), m_address(std::move(address)), m_udpPort(udpPort)
{
}

GatewaySim::~GatewaySim()
{
    stop();
}

quint16 GatewaySim::freeUdpPort()
{
    // A port free on both 127.0.0.1 and 127.0.0.2.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QUdpSocket a;
        if (!a.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            continue;
        // Socket a keeps the port while b tries it on the second address; both close on return, so
        // the caller can bind the number.
        const quint16 p = a.localPort();
        QUdpSocket b;
        if (b.bind(QHostAddress(QStringLiteral("127.0.0.2")), p))
            return p;
    }
    return 0;
}

QString GatewaySim::binary()
{
    QString dir = qEnvironmentVariable("HARBIX_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return dir + QStringLiteral("/harbix-gateway-sim");
}

QString GatewaySim::recordPath() const { return m_dir.filePath(QStringLiteral("record.jsonl")); }
QString GatewaySim::filesDir() const { return m_dir.filePath(QStringLiteral("files")); }

bool GatewaySim::start(int timeoutMs)
{
    if (qEnvironmentVariable("HARBIX_LOOPBACK_ONLY") != QLatin1String("1")) {
        m_error = QStringLiteral("HARBIX_LOOPBACK_ONLY=1 must be set");
        return false;
    }
    // The chosen port is stored, so a later start() of the same object uses it again.
    if (m_udpPort == 0)
        m_udpPort = freeUdpPort();
    // This has to come before systemEnvironment() is read below, so that the simulator inherits
    // the port too.
    qputenv("HARBIX_UDP_PORT", QByteArray::number(m_udpPort));
    QStringList args{QStringLiteral("--address"), m_address, QStringLiteral("--udp-port"), QString::number(m_udpPort),
                     QStringLiteral("--record"), recordPath(), QStringLiteral("--files-dir"), filesDir()};
    args << m_args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARBIX_LOOPBACK_ONLY"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.start(binary(), args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binary(), m_process.errorString());
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Short waits let the loop notice between reads that the process has ended.
        m_process.waitForReadyRead(50);
        m_stdout += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
        const qsizetype nl = m_stdout.indexOf('\n');
        if (nl >= 0) {
            const QJsonObject ready = QJsonDocument::fromJson(m_stdout.left(nl)).object();
            // Just the first line is consumed; bytes after it stay for command().
            m_stdout.remove(0, nl + 1);
            if (!ready.value(QStringLiteral("ready")).toBool()) {
                m_error = QStringLiteral("unexpected start line");
                return false;
            }
            m_httpPort = quint16(ready.value(QStringLiteral("http")).toInt());
            return true;
        }
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("simulator ended: ") + QString::fromLocal8Bit(m_stderr);
            return false;
        }
    }
    m_error = QStringLiteral("simulator did not report ready");
    return false;
}

void GatewaySim::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The simulator is asked to quit first; the guard is called when it is still running after two
    // seconds.
    m_process.write("quit\n");
    if (!m_process.waitForFinished(2000))
        m_guard.end();
}

bool GatewaySim::command(const QString &line, int timeoutMs)
{
    m_process.write(line.toUtf8() + '\n');
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        m_stdout += m_process.readAllStandardOutput();
        const qsizetype nl = m_stdout.indexOf('\n');
        if (nl >= 0) {
            const QByteArray reply = m_stdout.left(nl).trimmed();
            m_stdout.remove(0, nl + 1);
            // A line that starts with a brace counts as success too, not just "ok".
            return reply == "ok" || reply.startsWith('{');
        }
        // Events are processed so that sockets and timers of this thread keep working while the
        // reply is awaited.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_process.waitForReadyRead(10);
    }
    return false;
}

QList<QJsonObject> GatewaySim::records() const
{
    QList<QJsonObject> out;
    QFile f(recordPath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The file is read afresh on each call. A line that is only partly written parses to an empty
    // object.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QList<QJsonObject> GatewaySim::records(const QString &type) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : records())
        if (o.value(QStringLiteral("type")).toString() == type)
            out << o;
    return out;
}

QJsonObject GatewaySim::waitForRecord(const std::function<bool(const QJsonObject &)> &match, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The records are checked before the time is, so one that is already there is found even with
    // a timeout of 0.
    do {
        for (const QJsonObject &o : records())
            if (match(o))
                return o;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return {};
}

QByteArray GatewaySim::log()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}
