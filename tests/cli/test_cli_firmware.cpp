// harbix-cli firmware against the simulated gateway: from file (the simulator fetches both
// files from the command's FTP server) and from the server, and how failures end.
#include "GatewaySim.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Each update() row starts a fresh simulated gateway, runs harbix-cli firmware in a child process
// and compares its exit code, printed lines and error text with the row, and then the first HTTP
// request the simulator recorded. initTestCase() has to come first, because it writes the image,
// checksum and truncated image that the rows share, and Qt Test calls that slot before the others.
// Ports are chosen per row and reach the child through environment variables, so run() takes a
// list of them. usage() starts no simulator, as a wrong command line has to end with code 2 on its
// own.
class TestCliFirmware : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void update_data();
    void update();
    void usage_data();
    void usage();

private:
    int run(const QStringList &args, const QStringList &env, QByteArray *out, QByteArray *err);
    QTemporaryDir m_dir;
    QString m_image, m_checksum, m_short;
};

void TestCliFirmware::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The fixed seed gives the same image bytes in each run, so a failing row can be repeated with
    // the same data.
    QRandomGenerator gen(3);
    QByteArray image(256512, '\0');
    for (char &c : image)
        c = char(gen.bounded(256));
    m_image = m_dir.filePath(QStringLiteral("image.bin"));
    m_checksum = m_dir.filePath(QStringLiteral("image.md5"));
    m_short = m_dir.filePath(QStringLiteral("short.bin"));
    // The checksum file holds the raw 16 bytes of the MD5 digest, not its hex text, which is what
    // the checksumSize comparison in update() relies on. The short image is the same data cut by
    // one byte, 256511 instead of 256512, so it tests the exact size limit.
    for (const auto &[path, bytes] : {std::pair{m_image, image}, std::pair{m_checksum, QCryptographicHash::hash(image, QCryptographicHash::Md5)},
                                      std::pair{m_short, image.left(256511)}}) {
        // The file object ends with each pass of the loop, which flushes and closes it before a
        // child process reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// Returns the child's exit code, or -1 when it does not start or is still running after 30 s. No
// row expects -1, so both cases fail the test. out and err are then left as the caller passed
// them.
int TestCliFirmware::run(const QStringList &args, const QStringList &extraEnv, QByteArray *out, QByteArray *err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARBIX_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("HARBIX_APPDATA"), m_dir.filePath(QStringLiteral("appdata")));
    // These entries go in last, so they win over the inherited environment and the two settings
    // above. The text is split at the first '=' only: "A=b=c" sets A to "b=c".
    for (const QString &kv : extraEnv)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli"), args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    *out = p.readAllStandardOutput();
    *err = p.readAllStandardError();
    return p.exitCode();
}

void TestCliFirmware::update_data()
{
    // An empty lastLine means that nothing at all may be printed on standard output, and an empty
    // command means that no HTTP request may reach the gateway.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("simOption");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("command");
    QTest::newRow("from file") << "file" << "" << 0 << "Übertragung erfolgreich!" << "FWUPDATE=127.0.0.1";
    QTest::newRow("from server") << "server" << "" << 0 << "Übertragung erfolgreich!" << "FWUPDATESERV=88";
    QTest::newRow("gateway says invalid") << "file" << "--fw-invalid" << 1 << "Firmware ungültig!" << "FWUPDATE=127.0.0.1";
    QTest::newRow("gateway never fetches") << "file" << "--fw-never" << 1 << "Übertragung fehlgeschlagen!" << "FWUPDATE=127.0.0.1";
    QTest::newRow("server: gateway never reports") << "server" << "--fw-never" << 1 << "" << "FWUPDATESERV=88";
    QTest::newRow("command not delivered") << "file" << "--fault=/control=status=500" << 1 << "" << "FWUPDATE=127.0.0.1";
    QTest::newRow("short image") << "short" << "" << 1 << "" << "";
}

void TestCliFirmware::update()
{
    QFETCH(QString, mode);
    QFETCH(QString, simOption);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    QFETCH(QString, command);
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe has to be closed again before the
    // simulator can listen on that number.
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    const quint16 ftpPort = probe.serverPort();
    probe.close();
    QStringList simArgs{QStringLiteral("--ftp-port"), QString::number(ftpPort)};
    // The prefix "--fault=" has 8 characters, so "--fault=/control=status=500" becomes the two
    // arguments "--fault" and "/control=status=500". Other options are passed on unchanged.
    if (simOption.startsWith(QLatin1String("--fault=")))
        simArgs << QStringLiteral("--fault") << simOption.mid(8);
    else if (!simOption.isEmpty())
        simArgs << simOption;
    GatewaySim sim(simArgs);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QStringList args{QStringLiteral("firmware"), sim.hostWithPort()};
    if (mode == QLatin1String("server"))
        args << QStringLiteral("--server");
    else
        args << QStringLiteral("--image") << (mode == QLatin1String("short") ? m_short : m_image) << QStringLiteral("--checksum")
             << m_checksum;
    QByteArray out, err;
    // The child gets the same FTP port number the simulator was started with, and the simulator's
    // own UDP port, so both sides meet without fixed ports.
    const int code = run(args,
                         {QStringLiteral("HARBIX_FTP_PORT=%1").arg(ftpPort), QStringLiteral("HARBIX_UDP_PORT=%1").arg(sim.udpPort()),
                          QStringLiteral("HARBIX_FW_SILENCE_MS=1500")},
                         &out, &err);
    QVERIFY2(code == exitCode, (out + err).constData());
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lastLine.isEmpty()) {
        QVERIFY(lines.isEmpty());
    } else {
        // The outcome closes the list; the restart report may still follow it.
        QStringList tail = lines;
        if (tail.last() == QLatin1String("Neustart"))
            tail.removeLast();
        QCOMPARE(tail.last(), lastLine);
        // When the gateway never fetches the files, the failure message is the only line. In the
        // other rows with output, the connection message has to come first.
        if (simOption != QLatin1String("--fw-never"))
            QCOMPARE(lines.first(), QStringLiteral("Starte FTP Verbindung..."));
        else
            QCOMPARE(lines.size(), 1);
    }
    if (mode == QLatin1String("file") && exitCode == 0) {
        QVERIFY(lines.contains(QStringLiteral("Übertrage Firmware...")));
        QVERIFY(lines.contains(QStringLiteral("Checksum: 100%")));
        // The sizes are taken from the simulator's record, so they prove what arrived there and
        // not just what the command claims: the whole image and the 16-byte digest.
        const QJsonObject ftp = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("type")] == QStringLiteral("ftp"); });
        QCOMPARE(ftp[QStringLiteral("imageSize")].toInt(), 256512);
        QCOMPARE(ftp[QStringLiteral("checksumSize")].toInt(), 16);
    }
    if (mode == QLatin1String("short"))
        QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("Die Firmware Datei ist ungültig!")), err.constData());
    const QList<QJsonObject> http = sim.records(QStringLiteral("http"));
    // Without any request the comparison uses an empty string. That is what the short image row
    // expects: the file is refused before a command goes out.
    QCOMPARE(http.isEmpty() ? QString() : http.first()[QStringLiteral("body")].toString(), command);
    if (simOption.startsWith(QLatin1String("--fault")))
        QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")), err.constData());
    // Standard output stays empty in this case, so the reason has to be found in the error output.
    if (mode == QLatin1String("server") && exitCode != 0)
        QVERIFY2(err.contains("no progress from the gateway"), err.constData());
}

void TestCliFirmware::usage_data()
{
    QTest::addColumn<QStringList>("args");
    // No simulator runs behind this host. Code 2 therefore has to come from checking the
    // arguments, before any connection matters.
    QTest::newRow("no mode") << QStringList{"firmware", "127.0.0.2"};
    QTest::newRow("both modes") << QStringList{"firmware", "127.0.0.2", "--server", "--image", "a", "--checksum", "b"};
    QTest::newRow("image without checksum") << QStringList{"firmware", "127.0.0.2", "--image", "a"};
    QTest::newRow("unknown option") << QStringList{"firmware", "127.0.0.2", "--fast"};
}

void TestCliFirmware::usage()
{
    QFETCH(QStringList, args);
    QByteArray out, err;
    QCOMPARE(run(args, {}, &out, &err), 2);
    QVERIFY(err.contains("usage: harbix-cli firmware"));
}

QTEST_GUILESS_MAIN(TestCliFirmware)
#include "test_cli_firmware.moc"
