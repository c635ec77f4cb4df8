/*
 * Checks how a second start of the program finds the running copy, hands over its command line and
 * ends. CommandLine is tested alone first, with requests, splash and file kinds. SingleInstance is
 * then tested with two objects in one process, with a peer that sends garbage, and with real
 * processes started from HARBIX_BIN_DIR. A copy that finds no server under its name becomes
 * Primary and emits commandLineReceived for what arrives, while a later one becomes Secondary and
 * sends. The tests that open a server use a random name of their own, so that runs side by side do
 * not meet.
 */
#include "ProcessGuard.h"
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "GatewaySim.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <thread>

namespace {
// The Id128 form is plain hexadecimal without braces or dashes, so the name is the prefix plus 12
// digits, 19 characters in all. It contains nothing that would be awkward in a socket path and
// stays short, since such paths are limited in length.
QString uniqueName() { return QStringLiteral("hxtest-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

// A killed copy leaves its socket file in the temporary folder; removed when the test ends,
// after the processes declared later were ended by their destructors.
struct ServerFileRemover
{
    QString name;
    ~ServerFileRemover() { QLocalServer::removeServer(name); }
};
}

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    // The first element of args is the program's own name, as in a real start, so the options
    // begin at the second.
    void requestText_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("hasRequest");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("splash");
        QTest::newRow("none") << QStringList{"harbix"} << false << QString() << true;
        QTest::newRow("request") << QStringList{"harbix", "/request:fs20=1234"} << true << QString("fs20=1234") << false;
        QTest::newRow("request with blanks in one argument")
            << QStringList{"harbix", "/request:cmd=a b"} << true << QString("cmd=a b") << false;
        // The request runs on over the following arguments, which are joined with a blank:
        // "/request:x=1" and "y=2" give "x=1 y=2".
        QTest::newRow("request to the end of the line")
            << QStringList{"harbix", "/request:x=1", "y=2"} << true << QString("x=1 y=2") << false;
        // The first marker wins and a second one is ordinary text: "/request:a/request:b" gives
        // "a/request:b".
        QTest::newRow("first of two") << QStringList{"harbix", "/request:a/request:b"} << true << QString("a/request:b") << false;
        QTest::newRow("minimize first") << QStringList{"harbix", "/minimize", "/request:z"} << true << QString("z") << false;
        // The request is found in any of the positions tried here, but the splash depends on what
        // comes first: after "file.hbc" it is still shown, while a leading "/request:" or
        // "/minimize" suppresses it.
        QTest::newRow("request not first still found")
            << QStringList{"harbix", "file.hbc", "/request:q"} << true << QString("q") << true;
    }
    void requestText()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, hasRequest);
        QFETCH(QString, request);
        QFETCH(bool, splash);
        const CommandLine cl(args);
        QCOMPARE(cl.request().has_value(), hasRequest);
        // Reading an empty optional is undefined, so the text is compared only in rows that have a
        // request. The check above has already returned from the test if the two disagree.
        if (hasRequest)
            QCOMPARE(*cl.request(), request);
        QCOMPARE(cl.showsSplash(), splash);
    }

    void fileArgument()
    {
        QTemporaryDir dir;
        const QString hbc = dir.filePath("Haus.hbc");
        const QString hbz = dir.filePath("Zone.hbz");
        // The files are created empty, so the kind can only come from the name and from the file
        // being there. "missing.hbc" has the right ending but does not exist and counts as None.
        for (const QString &p : {hbc, hbz}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(CommandLine({"harbix", hbc}).fileKind(), CommandLine::FileKind::Configuration);
        QCOMPARE(CommandLine({"harbix", hbz}).fileKind(), CommandLine::FileKind::ZoneFile);
        QCOMPARE(CommandLine({"harbix", dir.filePath("missing.hbc")}).fileKind(), CommandLine::FileKind::None);
        QCOMPARE(CommandLine({"harbix", "/minimize"}).fileKind(), CommandLine::FileKind::None);
        QCOMPARE(CommandLine({"harbix"}).fileKind(), CommandLine::FileKind::None);
    }

    void serverNameIsSocketSafe()
    {
        // A name in this variable takes the place of the one made from the program path, so it has
        // to be gone for the path to decide.
        qunsetenv("HARBIX_INSTANCE_NAME");
        const QString a = SingleInstance::defaultServerName("C:\\Program Files\\Harbix\\harbix.exe");
        const QString b = SingleInstance::defaultServerName("/opt/other/harbix");
        QVERIFY(!a.contains('/') && !a.contains('\\') && !a.contains(' '));
        // Different program paths must give different names, or separate installations would take
        // each other for a running copy. The same path must give the same name again, or a second
        // start would not find the first.
        QVERIFY(a != b);
        QCOMPARE(SingleInstance::defaultServerName("/opt/other/harbix"), b);
    }

    void secondCopyHandsOverItsCommandLine()
    {
        const QString name = uniqueName();
        SingleInstance first(name);
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);

        SingleInstance second(name);
        QCOMPARE(second.start(), SingleInstance::Role::Secondary);

        const QStringList args{"harbix", "/request:fs20=11114444"};
        bool delivered = false;
        // The sender blocks until the running copy confirms; the running copy needs its event loop.
        std::thread sender([&] { delivered = second.sendToPrimary(args, 5000); });
        QVERIFY(received.wait(5000));
        // The thread writes the result and this one reads it only after join(), so the variable
        // needs no lock.
        sender.join();
        QVERIFY(delivered);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), args);
        // The list is handed over whole, including the program name, so the receiver can parse it
        // like its own command line.
        QCOMPARE(*CommandLine(received.at(0).at(0).toStringList()).request(), QString("fs20=11114444"));
        // Delivered once: nothing else arrives.
        QVERIFY(!received.wait(200));
        QCOMPARE(received.count(), 1);
    }

    void malformedPeerIsIgnored()
    {
        const QString name = uniqueName();
        SingleInstance first(name);
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        // This peer sends the marker, four length bytes and then 100 bytes of filling. Read with
        // the high byte first, the length is 0x7FFFFFFF, or 2147483647, far more than what
        // follows.
        QLocalSocket peer;
        peer.connectToServer(name);
        QVERIFY(peer.waitForConnected(2000));
        // A length far beyond the limit must not be waited for or allocated.
        peer.write(QByteArray("HBXCMD1\x7f\xff\xff\xff", 11) + QByteArray(100, 'x'));
        peer.flush();
        QSignalSpy gone(&peer, &QLocalSocket::disconnected);
        // The server object lives in this same thread and can react only while the event loop
        // runs, that is inside this wait. The spy created just before therefore cannot miss the
        // disconnection, which shows that the server dropped the peer.
        QVERIFY(gone.wait(3000));
        QCOMPARE(received.count(), 0);
    }

    void realSecondStartEndsAndHandsOver()
    {
        const QString program = qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix");
        if (!QFileInfo(program).isExecutable())
            QFAIL("harbix is not built (the test target depends on it)");
        const QString name = uniqueName();
        SingleInstance first(name);
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        QTemporaryDir appdata;
        QProcess second;
        // Declared after the process, so the guard is destroyed first, while the process object
        // still exists.
        ProcessGuard secondGuard(second);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the name that the server object above already holds, so it finds itself
        // to be the second copy. Its data go to a temporary folder, and the offscreen platform
        // lets it start without a display.
        env.insert("HARBIX_INSTANCE_NAME", name);
        env.insert("HARBIX_APPDATA", appdata.path());
        env.insert("HARBIX_LOOPBACK_ONLY", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(program, {"/request:setled=1"});
        QVERIFY(second.waitForStarted(5000));
        QVERIFY(received.wait(10000));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.count(), 1);
        const QStringList args = received.at(0).at(0).toStringList();
        // Two arguments are the program path and the request, so the child passed on its complete
        // command line.
        QCOMPARE(args.size(), 2);
        QCOMPARE(*CommandLine(args).request(), QString("setled=1"));
    }

    // Two real copies of the program and a simulated gateway: the second start ends at
    // once and the running copy sends its request to the gateway exactly once.
    void requestReachesTheGatewayOnce()
    {
        const QString bin = qEnvironmentVariable("HARBIX_BIN_DIR");
        const QString program = bin + QStringLiteral("/harbix");
        const QString sim = bin + QStringLiteral("/harbix-gateway-sim");
        if (!QFileInfo(program).isExecutable() || !QFileInfo(sim).isExecutable())
            QFAIL("harbix or harbix-gateway-sim is not built (the test target depends on them)");
        QTemporaryDir dir;
        const QString record = dir.filePath("record.jsonl");
        // A free port: a port derived from the process id can be taken by a test running beside this one.
        const quint16 udpPort = GatewaySim::freeUdpPort();
        QVERIFY(udpPort != 0);
        const QString udp = QString::number(udpPort);
        QProcess gateway;
        ProcessGuard gatewayGuard(gateway);
        // HTTP port 0 lets the simulator choose. It reports the choice in its first line of
        // output, a JSON object, which is read below.
        gateway.start(sim, {"--address", "127.0.0.2", "--http-port", "0", "--udp-port", udp, "--record", record});
        QVERIFY(gateway.waitForStarted(5000));
        // Waits for a whole line, since readLine() could otherwise return only part of the JSON.
        QTRY_VERIFY_WITH_TIMEOUT(gateway.canReadLine(), 10000);
        const QByteArray ready = gateway.readLine();
        const int http = QJsonDocument::fromJson(ready).object().value("http").toInt();
        // A line that is not JSON or has no "http" field yields 0, so this check also catches an
        // unreadable start message.
        QVERIFY(http > 0);

        const QString name = uniqueName();
        const ServerFileRemover removeSocketFile{name};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HARBIX_INSTANCE_NAME", name);
        env.insert("HARBIX_APPDATA", dir.filePath("appdata"));
        env.insert("HARBIX_LOOPBACK_ONLY", "1");
        env.insert("HARBIX_UDP_PORT", udp);
        // Points the copies at the simulated gateway with address and port, so nothing has to be
        // stored in the empty data folder.
        env.insert("HARBIX_DEVICE", QStringLiteral("127.0.0.2:") + QString::number(http));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess first, second;
        ProcessGuard firstGuard(first);
        ProcessGuard secondGuard(second);
        first.setProcessEnvironment(env);
        second.setProcessEnvironment(env);
        first.start(program, {"/minimize"});
        QVERIFY(first.waitForStarted(5000));
        // Running once its socket answers.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            // The lambda is called afresh on each attempt with a new socket. It connects and
            // leaves without sending anything, which the running copy has to tolerate.
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(100);
        }(), 10000);

        second.start(program, {"/request:setled=7"});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);

        // Reads the whole record again on each call, because the simulator is still adding to it.
        // A file that does not exist yet counts as 0, and a line counts only if it has both the
        // control path and the request text.
        auto controlsWithRequest = [&] {
            QFile f(record);
            int n = 0;
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray &line : f.readAll().split('\n'))
                    if (line.contains("\"path\":\"/control\"") && line.contains("setled=7"))
                        ++n;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(controlsWithRequest(), 1, 10000);
        // The polling above stops at the first 1 and would not notice a duplicate arriving a
        // moment later. The count is therefore taken again after a pause.
        QTest::qWait(300);
        QCOMPARE(controlsWithRequest(), 1);
        // The first copy must outlive the handover. If it has ended, the failure message shows its
        // exit code and the last 2000 bytes of its error output.
        QVERIFY2(first.state() == QProcess::Running,
                 qPrintable(QString::number(first.exitCode()) + QLatin1Char(' ') + QString::fromLocal8Bit(first.readAllStandardError().right(2000))));
        first.kill();
        gateway.kill();
        first.waitForFinished(3000);
        gateway.waitForFinished(3000);
    }

    void endedCopyFreesTheName()
    {
        const QString name = uniqueName();
        {
            // The inner scope destroys the first holder. The name must then be free at once, with
            // no removeServer() call in between.
            SingleInstance first(name);
            QCOMPARE(first.start(), SingleInstance::Role::Primary);
        }
        SingleInstance next(name);
        QCOMPARE(next.start(), SingleInstance::Role::Primary);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
