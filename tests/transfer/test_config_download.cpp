// "Von Domora laden": the gzip reader of the gateway's copy and the cloud's plain answers.
#include "FakeCloud.h"
#include "GatewaySim.h"
#include "TransferSupport.h"

#include "base/AppPaths.h"
#include "base/Messages.h"
#include "link/LinkLog.h"

#include "link/ConfigDownload.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// A gzip member with the given header flags and fields, written the way other tools do.
QByteArray gzip(const QByteArray &data, const QByteArray &name = {}, const QByteArray &extra = {},
                const QByteArray &comment = {})
{
    // The flag bits announce which optional fields follow the fixed ten-byte header: 4 for the
    // extra field, 8 for the name, 16 for the comment. They must agree with the fields appended
    // below, or a reader would take field bytes for compressed data.
    quint8 flags = 0;
    if (!extra.isEmpty())
        flags |= 4;
    if (!name.isEmpty())
        flags |= 8;
    if (!comment.isEmpty())
        flags |= 16;
    QByteArray out("\x1f\x8b\x08", 3);
    out += char(flags);
    out += QByteArray("\x00\x00\x00\x00\x00\x03", 6);
    // The format fixes the order extra field, name, comment. The extra field carries a two-byte
    // length, low byte first, while the other two end with a zero byte.
    if (!extra.isEmpty()) {
        out += char(extra.size() & 0xFF);
        out += char(extra.size() >> 8);
        out += extra;
    }
    if (!name.isEmpty())
        out += name + '\0';
    if (!comment.isEmpty())
        out += comment + '\0';
    z_stream zs{};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, because the gzip frame is built by hand here.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH has room
    // for the whole stream; the buffer is then cut to what was written.
    QByteArray deflated(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(deflated.data());
    zs.avail_out = uInt(deflated.size());
    deflate(&zs, Z_FINISH);
    deflated.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    out += deflated;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    // The trailer holds the CRC-32 and then the length of the uncompressed data, both low byte
    // first: 9000 bytes (0x2328) are stored as 28 23 00 00.
    for (quint32 v : {crc, quint32(data.size())})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// Collects the diagnostic log while it lives.
struct LogLines : LinkLogSink
{
    QStringList lines;
    LogLines() { LinkLog::addSink(this); }
    ~LogLines() override { LinkLog::removeSink(this); }
    void linkLog(const QString &line) override { lines << line; }
};

} // namespace

// Qt Test runs the private slots as tests, and one with a matching _data slot once per row. The
// gunzip tests call the unpacker directly; the others run whole downloads against servers on this
// machine and check the result together with the file left behind.
class TestConfigDownload : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(FakeCloud::trustTestCertificate()); }

    void gunzip_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("ok");
        // 18 characters 500 times, 9000 bytes. gunzip() builds the same value again for its
        // comparison, so both places must change together.
        const QByteArray data = QByteArray("HBC configuration ").repeated(500);
        QTest::newRow("plain header") << gzip(data) << true;
        QTest::newRow("stored file name") << gzip(data, "config.hbc") << true;
        QTest::newRow("extra field and comment") << gzip(data, "x.hbc", "AB\x01\x00z", "made elsewhere") << true;
        QTest::newRow("not gzip") << QByteArray("PK\x03\x04 something else entirely") << false;
        QByteArray flagged = gzip(data);
        // Byte 3 is the flag byte, and 0x20 is one of the bits the format reserves, so a reader
        // has to refuse the member instead of guessing what follows.
        flagged[3] = char(0x20);
        QTest::newRow("reserved flag") << flagged << false;
        QByteArray damaged = gzip(data);
        // The last eight bytes are the CRC-32 and the length; the fifth from the end is the
        // highest byte of the CRC. The compressed data stay intact, so just the comparison with
        // the trailer can notice the change.
        damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 0x55);
        QTest::newRow("wrong length") << damaged << false;
        QTest::newRow("cut off") << gzip(data).left(40) << false;
        // The explicit size of 30 (10 header bytes, 20 of the name) keeps the zero bytes in the
        // header and leaves out the literal's own final zero, which would end the name.
        QTest::newRow("name without end") << QByteArray("\x1f\x8b\x08\x08\0\0\0\0\0\x03namenamenamenamename", 30) << false;
    }
    void gunzip()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, ok);
        QByteArray out;
        QString error;
        // A refused member must leave a reason and no partly unpacked data, even when the damage
        // shows up only at the trailer.
        QCOMPARE(Link::GunzipConfigurationCopy(member, &out, &error), ok);
        if (ok)
            QCOMPARE(out, QByteArray("HBC configuration ").repeated(500));
        else
            QVERIFY(!error.isEmpty() && out.isEmpty());
    }

    void inflationIsBounded()
    {
        // Deflate shrinks zeros by about 1000 to 1, so these 4 MiB become a few KiB: a small input
        // with a large result.
        const QByteArray bomb = gzip(QByteArray(4 * 1024 * 1024, '\0'));
        QVERIFY(bomb.size() < 64 * 1024);
        QByteArray out;
        QString error;
        QVERIFY(!Link::GunzipConfigurationCopy(bomb, &out, &error, 1024 * 1024));
        QVERIFY(out.isEmpty());
        // The limit is inclusive: a result of exactly the allowed size still unpacks.
        QVERIFY(Link::GunzipConfigurationCopy(bomb, &out, &error, 4 * 1024 * 1024));
    }

    void cloudAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // The explicit size carries zero bytes into the answer, so the later file comparison would
        // notice a copy cut at the first zero.
        QTest::newRow("copy") << QByteArray("HBC\x5bV\x00", 7) << 200 << true << QString();
        QTest::newRow("access denied") << QByteArray("access denied") << 200 << false << QStringLiteral("Der Zugriff wurde verweigert!");
        QTest::newRow("file not found") << QByteArray("file not found") << 200 << false << QStringLiteral("Die Datei wurde nicht gefunden!");
        // A refusal counts as one only when the whole answer matches. With a line break behind it,
        // the same text passes as a configuration.
        QTest::newRow("access denied and a line break") << QByteArray("access denied\r\n") << 200 << true << QString();
        // An error status gives the same message as "file not found", whatever the body says.
        QTest::newRow("error status") << QByteArray("oops") << 500 << false << QStringLiteral("Die Datei wurde nicht gefunden!");
    }
    void cloudAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        cloud.setAnswer("/dashboard/gethbc.php", status, answer);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("config.hbc"));
        DownloadSource src;
        src.cloud = true;
        src.cloudBaseUrl = cloud.baseUrl();
        // Login and password contain characters with a meaning in a query. Unencoded, the "&"
        // would end the password after "a"; the expected query below has them as %40 and %26.
        src.cloudLogin = QStringLiteral("ich@x");
        src.cloudPassword = QStringLiteral("a&b");
        src.access = AccessData{QStringLiteral("admin"), QStringLiteral("gatewaypw"), QStringLiteral("80")};
        // Must exist before the download, as it collects lines only during its lifetime.
        LogLines log;
        const DownloadResult r = Link::DownloadConfigurationTo(src, target);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message, message);
        // One request also means that a refusal or an error status is not retried.
        QCOMPARE(cloud.requests().size(), 1);
        QCOMPARE(cloud.requests()[0].method, QByteArray("GET"));
        QCOMPARE(cloud.requests()[0].query, QByteArray("login=ich%40x&password=a%26b"));
        // The gateway's access data stay away from the cloud service.
        QCOMPARE(cloud.requests()[0].authorization, QByteArray());
        // A failed request is logged with its address, the account's password masked.
        const QString logged = log.lines.join(QLatin1Char('\n'));
        QVERIFY2(!logged.contains(QLatin1String("a%26b")) && !logged.contains(QLatin1String("gatewaypw")), qPrintable(logged));
        if (status != 200)
            QVERIFY2(logged.contains(QLatin1String("/dashboard/gethbc.php")), qPrintable(logged));
        QFile f(target);
        if (status == 200) {
            // The answer is written as it came, also when it is a refusal.
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), answer);
        } else {
            // With an error status no file may appear, unlike a refusal sent with status 200.
            QVERIFY(!f.exists());
        }
    }

    void fromTheSelectedGateway()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("stored.hbc"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("stored configuration bytes ").repeated(300));
        // Closing writes the buffered bytes out before the simulator is given the file.
        f.close();
        GatewaySim sim({QStringLiteral("--config"), source, QStringLiteral("--auth"), QStringLiteral("ich:pw")});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Set before the download, so that the run uses the temporary folder for its settings.
        AppPaths::setSettingsFolderForTesting(dir.filePath(QStringLiteral("settings")));
        QDir().mkpath(dir.filePath(QStringLiteral("settings")));
        GatewayTarget gateway{sim.address(), AccessData{QStringLiteral("ich"), QStringLiteral("pw"), QString::number(sim.httpPort())}};
        // Emptied first, so the checks below see just the messages of these two downloads: none
        // after the success, one after the failure.
        Messages::clearHistory();
        QVERIFY(DownloadConfiguration(gateway));
        // DownloadConfiguration takes no target, so the result is fetched from the path the
        // program itself chooses.
        QFile got(Link::DownloadedConfigurationPath());
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), QByteArray("stored configuration bytes ").repeated(300));
        QVERIFY(Messages::history().isEmpty());

        // Wrong access data: an error status, so nothing is found.
        gateway.access.password = QStringLiteral("falsch");
        QVERIFY(!DownloadConfiguration(gateway));
        QCOMPARE(Messages::history().size(), 1);
        QCOMPARE(Messages::history().first().text, QStringLiteral("Die Datei wurde nicht gefunden!"));
    }

    void gatewayDataThatIsNotGzip()
    {
        // The request has no body, so its length 0 is under the limit and the two bytes "OK" come
        // back with status 200. The transfer succeeds and the failure has to come from unpacking.
        CutUploadServer gateway(1024); // answers every small request with 200 "OK"
        QVERIFY(gateway.start());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("c.hbc"));
        DownloadSource src;
        src.hostWithPort = gateway.hostWithPort();
        const DownloadResult r = Link::DownloadConfigurationTo(src, target);
        QVERIFY(!r.ok);
        // Compares the fixed beginning, because the unpacker's own reason follows it.
        QVERIFY2(r.message.startsWith(QStringLiteral("Die Konfiguration des Domoras konnte nicht entpackt werden: ")),
                 qPrintable(r.message));
        QVERIFY(!QFile::exists(target));
    }

    // A cloud address with plain http must end in a failed result and leave no file; no FakeCloud
    // is started for it.
    void cloudNeedsHttps()
    {
        DownloadSource src;
        src.cloud = true;
        src.cloudBaseUrl = QStringLiteral("http://127.0.0.1:9");
        QTemporaryDir dir;
        const DownloadResult r = Link::DownloadConfigurationTo(src, dir.filePath(QStringLiteral("c.hbc")));
        QVERIFY(!r.ok);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("c.hbc"))));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConfigDownload)
#include "test_config_download.moc"
