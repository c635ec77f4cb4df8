#pragma once
// Test fixture: runs harbix-gateway-sim (HARBIX_BIN_DIR) on loopback with a free UDP port
// shared with the program under test, a free HTTP port, a record file and a files folder.
//
//   GatewaySim sim({"--fault", "/control=404"});
//   QVERIFY2(sim.start(), qPrintable(sim.error()));
//   ... requests to sim.hostWithPort() ...
//   QVERIFY(sim.waitForRecord([](const QJsonObject &r) { return r["path"] == "/control"; }));
#include "ProcessGuard.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class GatewaySim
{
public:
    // udpPort 0: a free port (also exported as HARBIX_UDP_PORT to this process, so the
    // program's event channel uses the same one).
    explicit GatewaySim(QStringList extraArgs = {}, QString address = QStringLiteral("127.0.0.2"), quint16 udpPort = 0);
    ~GatewaySim();
    GatewaySim(const GatewaySim &) = delete;
    GatewaySim &operator=(const GatewaySim &) = delete;

    bool start(int timeoutMs = 10000);
    void stop();
    QString error() const { return m_error; }

    QString address() const { return m_address; }
    quint16 httpPort() const { return m_httpPort; }
    quint16 udpPort() const { return m_udpPort; }
    QString hostWithPort() const { return m_address + QLatin1Char(':') + QString::number(m_httpPort); }
    QString recordPath() const;
    QString filesDir() const;

    // Sends one command line; true when the simulator answered "ok".
    bool command(const QString &line, int timeoutMs = 5000);
    QList<QJsonObject> records() const;
    QList<QJsonObject> records(const QString &type) const;
    // Waits (event loop running) until a record matches; returns it (empty on time-out).
    QJsonObject waitForRecord(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 5000) const;
    // The stderr the simulator wrote so far.
    QByteArray log();

    static quint16 freeUdpPort();
    static QString binary(); // HARBIX_BIN_DIR/harbix-gateway-sim

private:
    QStringList m_args;
    QString m_address;
    quint16 m_udpPort = 0;
    quint16 m_httpPort = 0;
    QProcess m_process;
    ProcessGuard m_guard{m_process}; // declared after m_process: ends it first
    QTemporaryDir m_dir;
    QString m_error;
    QByteArray m_stdout;
    QByteArray m_stderr;
};
