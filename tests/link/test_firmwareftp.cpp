// The firmware FTP server against real clients from loopback (Python's ftplib and curl):
// only the gateway being updated gets in, only the two files come out, byte for byte.
#include "link/Firmware.h"
#include "link/FirmwareFtpServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char *kClient = R"PY(
import ftplib, json, sys
host, port, source, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
res = {}
def reply(f, *a):
    try:
        return f(*a)
    except ftplib.all_errors as e:
        return "ERR " + str(e)
try:
    ftp = ftplib.FTP(source_address=(source, 0), timeout=10)
    res["welcome"] = ftp.connect(host, port)
except Exception as e:
    res["connect"] = "ERR " + type(e).__name__
    print(json.dumps(res)); sys.exit(0)
res["before login"] = reply(ftp.sendcmd, "PWD")
res["login"] = reply(ftp.login, "anonymous", "gateway@")
res["syst"] = reply(ftp.sendcmd, "SYST")
res["pwd"] = reply(ftp.sendcmd, "PWD")
res["unknown"] = reply(ftp.sendcmd, "HELLO")
res["size bin"] = reply(ftp.sendcmd, "SIZE firmware88.bin")
res["size md5"] = reply(ftp.sendcmd, "SIZE checksum88.md5")
res["size other"] = reply(ftp.sendcmd, "SIZE /etc/passwd")
res["pasv"] = reply(ftp.sendcmd, "PASV")
ftp.close(); ftp = ftplib.FTP(source_address=(source, 0), timeout=10); ftp.connect(host, port); ftp.login()
ftp.voidcmd("TYPE I")
lines = []
res["list"] = reply(ftp.retrlines, "LIST", lines.append)
res["list lines"] = lines
nl = []
reply(ftp.retrlines, "NLST", nl.append)
res["nlst"] = nl
res["list etc"] = reply(ftp.retrlines, "LIST /etc", lambda l: None)
res["list parent"] = reply(ftp.retrlines, "LIST ..", lambda l: None)
res["cwd parent"] = reply(ftp.sendcmd, "CWD ..")
res["cwd etc"] = reply(ftp.sendcmd, "CWD /etc")
res["retr parent"] = reply(ftp.retrbinary, "RETR ../firmware88.bin", lambda b: None)
res["retr absolute"] = reply(ftp.retrbinary, "RETR /etc/passwd", lambda b: None)
res["retr other"] = reply(ftp.retrbinary, "RETR other.bin", lambda b: None)
import io
res["stor"] = reply(ftp.storbinary, "STOR upload.bin", io.BytesIO(b"x" * 10))
res["dele"] = reply(ftp.sendcmd, "DELE firmware88.bin")
for name in ("firmware88.bin", "checksum88.md5"):
    with open(out + "/" + name, "wb") as f:
        res["retr " + name] = reply(ftp.retrbinary, "RETR /" + name if name.endswith(".md5") else "RETR " + name, f.write)
res["quit"] = reply(ftp.quit)
print(json.dumps(res))
)PY";

quint16 freeTcpPort(const QHostAddress &a)
{
    QTcpServer s;
    s.listen(a, 0);
    return s.serverPort();
}

// Runs a program with the event loop going (the server lives on this thread).
QByteArray runClient(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return "not started";
    QDeadlineTimer deadline(30000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput() + p.readAllStandardError();
}
}

class TestFirmwareFtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ftplibSession();
    void refusesOtherPeers_data();
    void refusesOtherPeers();
    void curlFetchesBothFiles();
    void passivePortsInRange();
    void notRunningWhenStopped();
    void tooManyConnections();

private:
    QJsonObject runFtplib(const QString &source);
    QTemporaryDir m_dir;
    FirmwareFiles m_files;
    FirmwareFtpServer *m_server = nullptr;
    QStringList m_events;
};

void TestFirmwareFtp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QRandomGenerator gen(88);
    m_files.image.resize(Firmware::ImageSize);
    for (char &c : m_files.image)
        c = char(gen.bounded(256));
    m_files.checksum = QCryptographicHash::hash(m_files.image, QCryptographicHash::Md5);
}

void TestFirmwareFtp::init()
{
    m_events.clear();
    m_server = new FirmwareFtpServer;
    m_server->setFiles(m_files);
    connect(m_server, &FirmwareFtpServer::imageRequested, this, [this] { m_events << QStringLiteral("image"); });
    connect(m_server, &FirmwareFtpServer::checksumRequested, this, [this] { m_events << QStringLiteral("checksum"); });
    QString error;
    const QHostAddress pc(QStringLiteral("127.0.0.1"));
    QVERIFY2(m_server->start(pc, QHostAddress(QStringLiteral("127.0.0.2")), freeTcpPort(pc), &error), qPrintable(error));
    QCOMPARE(m_server->address(), pc);
}

void TestFirmwareFtp::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

QJsonObject TestFirmwareFtp::runFtplib(const QString &source)
{
    const QByteArray out = runClient(QStringLiteral("python3"),
                                     {QStringLiteral("-c"), QString::fromLatin1(kClient), QStringLiteral("127.0.0.1"),
                                      QString::number(m_server->port()), source, m_dir.path()});
    const QJsonObject o = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    if (o.isEmpty())
        qWarning("client said: %s", out.constData());
    return o;
}

void TestFirmwareFtp::ftplibSession()
{
    const QJsonObject r = runFtplib(QStringLiteral("127.0.0.2"));
    auto text = [&r](const char *key) { return r.value(QLatin1String(key)).toString(); };
    QVERIFY2(text("welcome").startsWith(QLatin1String("220")), qPrintable(text("welcome")));
    QVERIFY(text("before login").startsWith(QLatin1String("ERR 530")));
    QVERIFY(text("login").startsWith(QLatin1String("230")));
    QCOMPARE(text("syst"), QStringLiteral("215 WIN32"));
    QVERIFY(text("pwd").startsWith(QLatin1String("257 \"\\\"")));
    QCOMPARE(text("unknown"), QStringLiteral("ERR 500 Syntaxfehler, Anweisung nicht erkannt"));
    QCOMPARE(text("size bin"), QStringLiteral("213 256512"));
    QCOMPARE(text("size md5"), QStringLiteral("213 16"));
    QVERIFY(text("size other").startsWith(QLatin1String("ERR 550")));
    QVERIFY(text("pasv").startsWith(QLatin1String("227 Entering Passive Mode (127,0,0,1,")));
    // The listing holds exactly the two files, each with the size 100.
    const QJsonArray lines = r.value(QStringLiteral("list lines")).toArray();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].toString().contains(QLatin1String(" 100 ")) && lines[0].toString().endsWith(QLatin1String("firmware88.bin")));
    QVERIFY(lines[1].toString().contains(QLatin1String(" 100 ")) && lines[1].toString().endsWith(QLatin1String("checksum88.md5")));
    QCOMPARE(r.value(QStringLiteral("nlst")).toArray(), (QJsonArray{QStringLiteral("firmware88.bin"), QStringLiteral("checksum88.md5")}));
    for (const char *refused : {"list etc", "list parent", "cwd parent", "cwd etc", "retr parent", "retr absolute",
                                "retr other", "stor", "dele"})
        QVERIFY2(text(refused).startsWith(QLatin1String("ERR 550")), qPrintable(QLatin1String(refused) + QLatin1String(": ") + text(refused)));
    QVERIFY(text("retr firmware88.bin").startsWith(QLatin1String("226")));
    QVERIFY(text("retr checksum88.md5").startsWith(QLatin1String("226")));
    QVERIFY(text("quit").startsWith(QLatin1String("221")));
    QFile image(m_dir.filePath(QStringLiteral("firmware88.bin")));
    QFile sum(m_dir.filePath(QStringLiteral("checksum88.md5")));
    QVERIFY(image.open(QIODevice::ReadOnly) && sum.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), m_files.image);
    QCOMPARE(sum.readAll(), m_files.checksum);
    QCOMPARE(m_events, (QStringList{QStringLiteral("image"), QStringLiteral("checksum")}));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("upload.bin"))));
    QCOMPARE(m_server->refusedPeers(), 0);
}

void TestFirmwareFtp::refusesOtherPeers_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("another loopback address") << "127.0.0.3";
    QTest::newRow("the PC itself") << "127.0.0.1";
}

void TestFirmwareFtp::refusesOtherPeers()
{
    QFETCH(QString, source);
    const QJsonObject r = runFtplib(source);
    // Closed before any greeting: no login was possible.
    QVERIFY2(r.value(QStringLiteral("connect")).toString().startsWith(QLatin1String("ERR")), qPrintable(QJsonDocument(r).toJson()));
    QVERIFY(!r.contains(QStringLiteral("login")));
    QCOMPARE(m_server->refusedPeers(), 1);
    QVERIFY(m_events.isEmpty());
}

void TestFirmwareFtp::curlFetchesBothFiles()
{
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(m_server->port());
    for (const QString &name : {Firmware::imageName(), Firmware::checksumName()}) {
        const QString out = m_dir.filePath(QStringLiteral("curl-") + name);
        int code = -1;
        const QByteArray said = runClient(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--interface"),
                                                                   QStringLiteral("127.0.0.2"), base + name,
                                                                   QStringLiteral("-o"), out}, &code);
        QVERIFY2(code == 0, said.constData());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), name.endsWith(QLatin1String(".bin")) ? m_files.image : m_files.checksum);
    }
    int code = -1;
    runClient(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--interface"), QStringLiteral("127.0.0.3"),
                                       base + Firmware::imageName(), QStringLiteral("-o"), m_dir.filePath(QStringLiteral("x"))},
              &code);
    QVERIFY(code != 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x"))));
    // An upload is refused.
    QFile up(m_dir.filePath(QStringLiteral("up.bin")));
    QVERIFY(up.open(QIODevice::WriteOnly));
    up.write("upload");
    up.close();
    const QByteArray said = runClient(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--interface"),
                                                               QStringLiteral("127.0.0.2"), QStringLiteral("-T"), up.fileName(),
                                                               base + QStringLiteral("up.bin")}, &code);
    QVERIFY2(code != 0, said.constData());
}

void TestFirmwareFtp::passivePortsInRange()
{
    const quint16 first = freeTcpPort(QHostAddress(QStringLiteral("127.0.0.1")));
    m_server->setPassiveRange(first, quint16(first + 2));
    const QJsonObject r = runFtplib(QStringLiteral("127.0.0.2"));
    const QStringList nums = r.value(QStringLiteral("pasv")).toString().section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(','));
    QCOMPARE(nums.size(), 6);
    const int port = nums[4].toInt() * 256 + nums[5].toInt();
    QVERIFY2(port >= first && port <= first + 2, qPrintable(QString::number(port)));
    QVERIFY(r.value(QStringLiteral("retr firmware88.bin")).toString().startsWith(QLatin1String("226")));
}

void TestFirmwareFtp::notRunningWhenStopped()
{
    const quint16 port = m_server->port();
    m_server->stop();
    QVERIFY(!m_server->isRunning());
    QTcpSocket s;
    s.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    s.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    QVERIFY(!s.waitForConnected(1000));
    // A bind address outside loopback is refused in loopback-only mode.
    FirmwareFtpServer other;
    QString error;
    QVERIFY(!other.start(QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("192.168.1.50")), 0, &error));
    QVERIFY(!error.isEmpty());
}

void TestFirmwareFtp::tooManyConnections()
{
    QList<QTcpSocket *> open;
    auto connectOne = [this, &open]() -> QString {
        auto *s = new QTcpSocket(this);
        s->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        s->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), m_server->port());
        open << s;
        QDeadlineTimer deadline(5000);
        while (!s->canReadLine() && !deadline.hasExpired())
            QTest::qWait(10);
        return QString::fromLatin1(s->readLine()).trimmed();
    };
    for (int i = 0; i < FirmwareFtpServer::MaxSessions; ++i)
        QVERIFY(connectOne().startsWith(QLatin1String("220")));
    QCOMPARE(connectOne(), QStringLiteral("300 Too many connections. Try again later."));
    qDeleteAll(open);
}

QTEST_GUILESS_MAIN(TestFirmwareFtp)
#include "test_firmwareftp.moc"
