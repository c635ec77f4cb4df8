// harbix-cli send and discover against the simulated gateway.
#include "ProcessGuard.h"
#include "GatewaySim.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCliLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void send_data();
    void send();
    void sendUsage();
    void sendRefusedOutsideLoopback();
    void discover();

private:
    int run(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr);
    QTemporaryDir m_appdata;
};

void TestCliLink::initTestCase()
{
    QVERIFY(m_appdata.isValid());
}

int TestCliLink::run(const QStringList &args, QByteArray *out, QByteArray *err)
{
    QProcess p;
    ProcessGuard guard(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARBIX_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("HARBIX_APPDATA"), m_appdata.path());
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli"), args);
    if (!p.waitForFinished(20000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

void TestCliLink::send_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("delivered") << "" << 0 << "";
    QTest::newRow("404 counts as delivered") << "/control=404" << 0 << "";
    QTest::newRow("graceful close") << "/control=close" << 0 << "";
    QTest::newRow("error status") << "/control=status=500" << 1 << "Verbindung zum Domora fehlgeschlagen!";
}

void TestCliLink::send()
{
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QStringList args;
    if (!fault.isEmpty())
        args << QStringLiteral("--fault") << fault;
    GatewaySim sim(args);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QByteArray err;
    QCOMPARE(run({QStringLiteral("send"), sim.hostWithPort(), QStringLiteral("cmd=typ,it,adr,0FFF,cmd,on&LOGINPASS=x1")}, nullptr, &err), exitCode);
    if (message.isEmpty())
        QVERIFY2(!err.contains("fehlgeschlagen"), err.constData());
    else
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    QVERIFY(!err.contains("x1"));
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(r[QStringLiteral("body")].toString(), QStringLiteral("cmd=typ,it,adr,0FFF,cmd,on&LOGINPASS=x1"));
}

void TestCliLink::sendUsage()
{
    QCOMPARE(run({QStringLiteral("send"), QStringLiteral("127.0.0.2")}), 2);
    QByteArray err;
    QCOMPARE(run({QStringLiteral("send"), QStringLiteral("127.0.0.2:99999"), QStringLiteral("x")}, nullptr, &err), 1);
    QVERIFY(err.contains("port"));
}

void TestCliLink::sendRefusedOutsideLoopback()
{
    QByteArray err;
    QCOMPARE(run({QStringLiteral("send"), QStringLiteral("192.0.2.50"), QStringLiteral("testled")}, nullptr, &err), 1);
    QVERIFY(err.contains("NETWORK GUARD"));
    QVERIFY(err.contains("Verbindung zum Domora fehlgeschlagen!"));
}

void TestCliLink::discover()
{
    GatewaySim sim({QStringLiteral("--mac"), QStringLiteral("0004A3C0FFEE"), QStringLiteral("--login"), QStringLiteral("otto"),
                    QStringLiteral("--password"), QStringLiteral("topsecret"), QStringLiteral("--ssid"), QStringLiteral("Heim")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    // Another simulated device on the same port that is no gateway.
    GatewaySim other({QStringLiteral("--kind"), QStringLiteral("Other")}, QStringLiteral("127.0.0.3"), sim.udpPort());
    QVERIFY2(other.start(), qPrintable(other.error()));
    QByteArray out;
    // Late replies are waited for as long as by default: a busy test machine can delay the
    // simulator's answer well beyond a few hundred milliseconds.
    QCOMPARE(run({QStringLiteral("discover"), QStringLiteral("--wait"), QStringLiteral("1500")}, &out), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(lines.first()).object();
    QCOMPARE(o[QStringLiteral("address")].toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(o[QStringLiteral("mac")].toString(), QStringLiteral("0004A3C0FFEE"));
    QCOMPARE(o[QStringLiteral("firmware")].toString(), QStringLiteral("8.8"));
    QCOMPARE(o[QStringLiteral("hardware")].toString(), QStringLiteral("1.0"));
    QCOMPARE(o[QStringLiteral("port")].toString(), QStringLiteral("80"));
    QCOMPARE(o[QStringLiteral("login")].toString(), QStringLiteral("otto"));
    QCOMPARE(o[QStringLiteral("ssid")].toString(), QStringLiteral("Heim"));
    QCOMPARE(o[QStringLiteral("kind")].toString(), QStringLiteral("Domra"));
    QVERIFY(!out.contains("topsecret"));
    QVERIFY(!o.contains(QStringLiteral("password")));
    QCOMPARE(other.records(QStringLiteral("udp")).size(), 1); // it was asked, but is not listed
}

QTEST_GUILESS_MAIN(TestCliLink)
#include "test_cli_link.moc"
