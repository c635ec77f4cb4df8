// harbix-cli send and discover against the simulated gateway.
#include "DrippingServer.h"
#include "GatewaySim.h"
#include "TransferSupport.h"

#include "base/IniFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// Runs harbix-cli send and discover in child processes and checks both ends: the exit code and
// messages of the command, and what the simulated gateway recorded. Calls go through run(), which
// uses one shared settings folder unless a test brings its own, as passwords() does because the
// content of its settings file decides the result. A simulator has to be started before its host
// and port are put into the arguments. One test replaces the simulator with a server that answers
// too slowly, to check that the command ends by itself.
class TestCliLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void send_data();
    void send();
    void sendUsage();
    void sendRefusedOutsideLoopback();
    void sendRefused_data();
    void sendRefused();
    void sendToDrippingPeerEnds();
    void passwords_data();
    void passwords();
    void discover();

private:
    int run(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr, const CliSetup &setup = {},
            const QString &appData = {});
    QTemporaryDir m_appdata;
};

void TestCliLink::initTestCase()
{
    QVERIFY(m_appdata.isValid());
}

// Returns -1 if the child did not finish, which no test expects. out and err may be null when the
// caller has no use for them. The 40 s limit lies above the 30 s that the dripping test allows, so
// a command that ends somewhat late still fails there with its measured time.
int TestCliLink::run(const QStringList &args, QByteArray *out, QByteArray *err, const CliSetup &setup,
                     const QString &appData)
{
    const CliRun r = RunHarbixCli(args, appData.isEmpty() ? m_appdata.path() : appData, setup, 40000);
    if (out)
        *out = r.out;
    if (err)
        *err = r.err;
    return r.finished ? r.exitCode : -1;
}

void TestCliLink::send_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // An empty fault starts the simulator without one. An empty message means that the error
    // output must not report a failure.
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
    // The '&' and the second parameter are part of one argument. The body comparison below
    // requires that the text arrives unchanged, neither escaped nor cut.
    QCOMPARE(run({QStringLiteral("send"), sim.hostWithPort(), QStringLiteral("cmd=typ,it,adr,0FFF,cmd,on&LOGINPASS=x1")}, nullptr, &err), exitCode);
    if (message.isEmpty())
        QVERIFY2(!err.contains("fehlgeschlagen"), err.constData());
    else
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    // The value of LOGINPASS must not show up in the error output, not even in the row where
    // sending fails.
    QVERIFY(!err.contains("x1"));
    // This holds for the error rows too: the simulator records a request even when it answers it
    // with a fault, so the body can be checked in each row.
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(r[QStringLiteral("body")].toString(), QStringLiteral("cmd=typ,it,adr,0FFF,cmd,on&LOGINPASS=x1"));
}

void TestCliLink::sendUsage()
{
    // A missing text is a usage error with code 2. The port 99999 in the next call has the right
    // number of arguments but is above 65535, so it ends with code 1 and a message about the port.
    QCOMPARE(run({QStringLiteral("send"), QStringLiteral("127.0.0.2")}), 2);
    QByteArray err;
    QCOMPARE(run({QStringLiteral("send"), QStringLiteral("127.0.0.2:99999"), QStringLiteral("x")}, nullptr, &err), 1);
    QVERIFY(err.contains("port"));
}

void TestCliLink::sendRefusedOutsideLoopback()
{
    QByteArray err;
    // The host is from a range reserved for documentation, so no real device is meant. The guard's
    // own message and the usual connection error both have to appear.
    QCOMPARE(run({QStringLiteral("send"), QStringLiteral("192.0.2.50"), QStringLiteral("testled")}, nullptr, &err), 1);
    QVERIFY(err.contains("NETWORK GUARD"));
    QVERIFY(err.contains("Verbindung zum Domora fehlgeschlagen!"));
}

void TestCliLink::sendRefused_data()
{
    QTest::addColumn<QString>("host"); // empty: the simulator
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The windows send the first 1023 characters; a script learns that its text is too long.
    QTest::newRow("1024 characters") << QString() << QString(1024, QLatin1Char('a')) << "at most 1023";
    // Together with the row before, this pins the limit on both sides: 1023 characters are sent
    // whole, 1024 are refused and not shortened.
    QTest::newRow("1023 characters pass") << QString() << QString(1023, QLatin1Char('a')) << QString();
    // IPv6 literals are taken whole, in the guard's refusal too.
    QTest::newRow("IPv6 loopback") << "[::1]:80" << "testled" << "[::1] is an IPv6 address";
    // The address is given without brackets here, but the message has to show it with them, as in
    // the row above.
    QTest::newRow("bare IPv6") << "::1" << "testled" << "[::1] is an IPv6 address";
    // The port is not part of the expected text. What follows the opening parenthesis is left
    // unchecked.
    QTest::newRow("IPv6 outside loopback") << "[2001:db8::1]:8080" << "testled"
                                           << "refused connection to [2001:db8::1] (";
}

void TestCliLink::sendRefused()
{
    QFETCH(QString, host);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The simulator runs in each row, even where the host is another one, so that the last check
    // can show that it received nothing.
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QByteArray err;
    const int code = run({QStringLiteral("send"), host.isEmpty() ? sim.hostWithPort() : host, text}, nullptr, &err);
    // An empty message marks the row that has to succeed. It compares the whole body, so a text
    // shortened on the way would fail.
    if (message.isEmpty()) {
        QCOMPARE(code, 0);
        const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
        QCOMPARE(r[QStringLiteral("body")].toString(), text);
        return;
    }
    QCOMPARE(code, 1);
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    QVERIFY(sim.records(QStringLiteral("http")).isEmpty()); // nothing half sent
}

// A peer that drips one byte every 2 s resets the 10 s read time-out for ever; the
// command still gives up at its overall deadline of 20 s.
void TestCliLink::sendToDrippingPeerEnds()
{
    DrippingServer server(2000, 60000);
    QVERIFY(server.start());
    QElapsedTimer t;
    t.start();
    QByteArray err;
    QCOMPARE(run({QStringLiteral("send"), server.hostWithPort(), QStringLiteral("testled")}, nullptr, &err), 1);
    // The deadline of 20 s gets 10 s of slack for starting the process and for a slow machine.
    QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(err.contains("Verbindung zum Domora fehlgeschlagen!") && err.contains("Read timed out."), err.constData());
    // In 20 s at one byte every 2 s about 10 bytes go out. Asking for 5 proves that the peer was
    // really dripping, so the command did not end at the first silence, and still tolerates
    // delays.
    QVERIFY(server.bytesDripped() >= 5);
}

void TestCliLink::passwords_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("fromStdin");
    // An older version's plain password: with no store that keeps it, it stays in the
    // file and is used from there.
    QTest::newRow("left in Harbix.ini") << QByteArray("[Wifi]\r\nLogin Name=otto\r\nLogin Pass=pw-7\r\n") << false;
    // For one run, never stored, never on the command line.
    QTest::newRow("--password-stdin") << QByteArray("[Wifi]\r\nLogin Name=otto\r\n") << true;
    // The simulator accepts only "pw-7", so this row passes only if the password from standard
    // input replaces the "old" one in the file.
    QTest::newRow("--password-stdin wins") << QByteArray("[Wifi]\r\nLogin Name=otto\r\nLogin Pass=old\r\n") << true;
}

void TestCliLink::passwords()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, fromStdin);
    // Each row gets its own folder, so a settings file from another row cannot supply the
    // password.
    QTemporaryDir appData;
    QFile f(appData.filePath(QStringLiteral("Harbix.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    // Closing writes the buffered bytes to disk before the child reads them. It also lets the same
    // object be opened again for reading at the end.
    f.close();
    GatewaySim sim({QStringLiteral("--auth"), QStringLiteral("otto:pw-7")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    CliSetup setup;
    QStringList args{QStringLiteral("send")};
    if (fromStdin) {
        // The line break ends the input and must not become part of the password, or the simulator
        // would not report the request as authorized.
        setup.input = "pw-7\n";
        args << QStringLiteral("--password-stdin");
    }
    args << sim.hostWithPort() << QStringLiteral("testled");
    QByteArray err;
    QCOMPARE(run(args, nullptr, &err, setup, appData.path()), 0);
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(r[QStringLiteral("authorized")].toBool(), true);
    QVERIFY(!err.contains("pw-7"));
    // The settings file is as it was: nothing moved out of it, nothing written into it.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so even a rewrite with the same settings but other line
    // ends or order would fail.
    QCOMPARE(f.readAll(), ini);
}

void TestCliLink::discover()
{
    GatewaySim sim({QStringLiteral("--mac"), QStringLiteral("0004A3C0FFEE"), QStringLiteral("--login"), QStringLiteral("otto"),
                    QStringLiteral("--password"), QStringLiteral("topsecret"), QStringLiteral("--ssid"), QStringLiteral("Heim")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    // Another simulated device on the same port that is no gateway.
    GatewaySim other({QStringLiteral("--kind"), QStringLiteral("Other")}, QStringLiteral("127.0.0.3"), sim.udpPort());
    // This simulator uses the UDP port of the first one on a different loopback address, so the
    // first has to be started before its port is read.
    QVERIFY2(other.start(), qPrintable(other.error()));
    QByteArray out;
    // Late replies are waited for as long as by default: a busy test machine can delay the
    // simulator's answer well beyond a few hundred milliseconds.
    QCOMPARE(run({QStringLiteral("discover"), QStringLiteral("--wait"), QStringLiteral("1500")}, &out), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // One line stands for one gateway, each a JSON object of its own. A second line would mean
    // that the other device was listed.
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
    // The gateway is given a password, but neither its value nor a field for it may be printed.
    // The login name is not held back.
    QVERIFY(!out.contains("topsecret"));
    QVERIFY(!o.contains(QStringLiteral("password")));
    // Without this check the test would also pass if the query had never reached the second
    // device, and would then say nothing about the filtering.
    QCOMPARE(other.records(QStringLiteral("udp")).size(), 1); // it was asked, but is not listed
}

QTEST_GUILESS_MAIN(TestCliLink)
#include "test_cli_link.moc"
