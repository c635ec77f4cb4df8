// A firmware update as the page runs it, against the simulated gateway: the commands it
// receives, the FTP fetch of both files from Harbix, the progress on the event channel,
// and how a failing, silent or cancelled update ends.
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/Firmware.h"
#include "link/FirmwareUpdate.h"
#include "link/GatewayClient.h"
#include "link/LinkLog.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtTest>

namespace {
quint16 freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return s.serverPort();
}

QStringList historyTexts()
{
    QStringList out;
    for (const Messages::Request &r : Messages::history())
        out << r.text;
    return out;
}

const QString kStarted = QStringLiteral("Die neue Firmware wird nun übertragen! Dieser Vorgang kann einige Minuten dauern.");
}

class TestFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progressTable_data();
    void progressTable();
    void pcAddressChoice_data();
    void pcAddressChoice();
    void fromFileEndToEnd();
    void gatewayReportsInvalid();
    void refusedFiles_data();
    void refusedFiles();
    void endsWithoutFetch_data();
    void endsWithoutFetch();
    void fromServer();
    void progressTimerFills_data();
    void progressTimerFills();

private:
    void writeFiles(const QString &dir, qint64 imageSize, qint64 checksumSize);
    bool startSim(GatewaySim &sim, EventChannel &events, FirmwareUpdate &update);
    QTemporaryDir m_dir;
    QString m_image, m_checksum;
    quint16 m_ftpPort = 0;
};

void TestFirmwareUpdate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    AppPaths::setSettingsFolderForTesting(m_dir.path());
    GatewayTimeouts::setForTesting(10000, 10000);
    writeFiles(m_dir.path(), Firmware::ImageSize, Firmware::ChecksumSize);
    m_image = m_dir.filePath(Firmware::imageName());
    m_checksum = m_dir.filePath(Firmware::checksumName());
}

void TestFirmwareUpdate::init()
{
    Messages::clearHistory();
    CurrentAccess::set(AccessData{});
    DeviceListModel::instance().clear();
    m_ftpPort = freeTcpPort();
}

void TestFirmwareUpdate::cleanup()
{
    DeviceListModel::instance().clear();
}

void TestFirmwareUpdate::writeFiles(const QString &dir, qint64 imageSize, qint64 checksumSize)
{
    QRandomGenerator gen(7);
    QByteArray image(imageSize, '\0');
    for (char &c : image)
        c = char(gen.bounded(256));
    QByteArray sum = QCryptographicHash::hash(image, QCryptographicHash::Md5);
    sum = sum.leftJustified(checksumSize, '\0', true);
    QFile a(dir + QLatin1Char('/') + Firmware::imageName());
    QFile b(dir + QLatin1Char('/') + Firmware::checksumName());
    QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(image);
    b.write(sum);
}

bool TestFirmwareUpdate::startSim(GatewaySim &sim, EventChannel &events, FirmwareUpdate &update)
{
    if (!sim.start())
        return false;
    DeviceListModel::instance().add(sim.address(), true);
    DeviceListModel::instance().selectText(sim.address());
    CurrentAccess::setPort(QString::number(sim.httpPort()));
    if (!events.open(sim.udpPort(), false))
        return false;
    events.sendHello(sim.address()); // the gateway learns where its events go
    update.setEventChannel(&events);
    update.setGateway(GatewayTarget{sim.address(), CurrentAccess::get()});
    update.setFtpPort(m_ftpPort);
    return sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("type")] == QStringLiteral("udp"); }).size() > 0;
}

void TestFirmwareUpdate::progressTable_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<int>("bar");
    QTest::addColumn<bool>("button");
    QTest::newRow("download replaces its own line")
        << QStringList{"FW FTPStart", "FW DL:10", "FW DL:20", "FW DL:30"}
        << QStringList{"Starte FTP Verbindung...", "Download: 30%"} << 15 << false;
    QTest::newRow("checksum at 100") << QStringList{"FW FTPStart", "FW MD5", "FW CC:5", "FW CC:100"}
                                     << QStringList{"Starte FTP Verbindung...", "Prüfe Checksumme...", "Checksum: 100%"}
                                     << 100 << false;
    QTest::newRow("no number counts as 0") << QStringList{"FW DL:10", "FW DL:abc"} << QStringList{"Download: 0%"} << 0 << true;
    QTest::newRow("success") << QStringList{"FW FTPStart", "FW FTPSuccess"}
                             << QStringList{"Starte FTP Verbindung...", "Übertragung erfolgreich!"} << 100 << true;
    QTest::newRow("error") << QStringList{"FW FTPStart", "FW DL:10", "FW FTPError"}
                           << QStringList{"Starte FTP Verbindung...", "Download: 10%", "Übertragung fehlgeschlagen!"} << 0 << true;
    QTest::newRow("invalid") << QStringList{"FW Invalid"} << QStringList{"Firmware ungültig!"} << 0 << true;
    QTest::newRow("reset") << QStringList{"FW CC:100", "FW Reset"} << QStringList{"Checksum: 100%", "Neustart"} << 0 << true;
    QTest::newRow("other texts ignored") << QStringList{"FW ftpstart", "FW DLX"} << QStringList{} << 0 << true;
}

void TestFirmwareUpdate::progressTable()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, status);
    QFETCH(int, bar);
    QFETCH(bool, button);
    FirmwarePageState s;
    for (const QString &m : messages)
        Link::ApplyFirmwareMessage(s, m);
    QCOMPARE(s.status, status);
    QCOMPARE(s.bar, bar);
    QCOMPARE(s.buttonEnabled, button);
}

void TestFirmwareUpdate::pcAddressChoice_data()
{
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("pc");
    QTest::newRow("second adapter matches") << "192.168.1.50" << "192.168.1.20";
    QTest::newRow("first adapter matches") << "10.0.7.9" << "10.0.0.5";
    QTest::newRow("none matches: the first") << "172.16.0.2" << "10.0.0.5";
}

void TestFirmwareUpdate::pcAddressChoice()
{
    QFETCH(QString, gateway);
    QFETCH(QString, pc);
    const QList<NetworkGuard::Adapter> adapters{
        {QHostAddress(QStringLiteral("10.0.0.5")), QHostAddress(QStringLiteral("255.0.0.0"))},
        {QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("255.255.255.0"))}};
    QCOMPARE(Link::ChoosePcAddress(adapters, gateway), pc);
    // The command text sent to such a gateway.
    QStringList sent;
    FirmwareUpdate update;
    update.setAdapters([adapters] { return adapters; });
    update.setGateway(GatewayTarget{gateway, AccessData{}});
    update.setSender([&sent](const QString &c) { sent << c; return false; });
    update.startFromFile(m_image, m_checksum); // binding a LAN address is refused here
    QVERIFY(!update.ftpServer().isRunning());
    QCOMPARE(update.pcAddress(), pc);
}

void TestFirmwareUpdate::fromFileEndToEnd()
{
    GatewaySim sim({QStringLiteral("--ftp-port"), QString::number(m_ftpPort)});
    EventChannel events(DeviceListModel::instance());
    FirmwareUpdate update;
    QVERIFY2(startSim(sim, events, update), qPrintable(sim.error()));
    QSignalSpy finished(&update, &FirmwareUpdate::finished);
    QSignalSpy searches(&events, &EventChannel::searchStarted);
    LinkLogRelay log; // the diagnostic log is visible
    QStringList logged;
    connect(&log, &LinkLogRelay::lineAppended, this, [&logged](const QString &l) { logged << l; });
    QVERIFY(update.startFromFile(m_image, m_checksum));
    QVERIFY(update.ftpServer().isRunning());
    QCOMPARE(update.ftpServer().address(), QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(update.state().bar, 1);
    QVERIFY(update.progressTimer().isActive());
    const QJsonObject control = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(control[QStringLiteral("body")].toString(), QStringLiteral("FWUPDATE=127.0.0.1"));
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    const QJsonObject ftp = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("type")] == QStringLiteral("ftp"); });
    QCOMPARE(ftp[QStringLiteral("ok")].toBool(), true);
    QCOMPARE(ftp[QStringLiteral("imageSize")].toInt(), 256512);
    QCOMPARE(ftp[QStringLiteral("checksumSize")].toInt(), 16);
    QVERIFY(!update.ftpServer().isRunning()); // closed on success
    QTRY_VERIFY(update.state().status.contains(QStringLiteral("Neustart")));
    const QStringList st = update.state().status;
    QCOMPARE(st.first(), QStringLiteral("Starte FTP Verbindung..."));
    QVERIFY(st.contains(QStringLiteral("Übertrage Firmware...")));
    QVERIFY(st.contains(QStringLiteral("Prüfe Checksumme...")));
    QCOMPARE(st.mid(st.size() - 3), (QStringList{QStringLiteral("Checksum: 100%"), QStringLiteral("Übertragung erfolgreich!"),
                                                 QStringLiteral("Neustart")}));
    QVERIFY(update.state().succeeded);
    QTRY_VERIFY(searches.size() >= 1); // "FW Reset" searches again
    QCOMPARE(historyTexts(), (QStringList{kStarted, QStringLiteral("Die Firmware wird nun verarbeitet und neu gestartet.")}));
    // Every command line of the gateway reached the log, the password masked.
    QVERIFY(logged.contains(QStringLiteral("FTP AData: USER anonymous")));
    QVERIFY(logged.contains(QStringLiteral("FTP AData: PASS ****")));
    QVERIFY(logged.contains(QStringLiteral("FTP AData: RETR firmware88.bin")));
    QVERIFY(logged.contains(QStringLiteral("FTP AData: RETR checksum88.md5")));
}

void TestFirmwareUpdate::gatewayReportsInvalid()
{
    GatewaySim sim({QStringLiteral("--ftp-port"), QString::number(m_ftpPort), QStringLiteral("--fw-invalid")});
    EventChannel events(DeviceListModel::instance());
    FirmwareUpdate update;
    QVERIFY2(startSim(sim, events, update), qPrintable(sim.error()));
    QSignalSpy finished(&update, &FirmwareUpdate::finished);
    QVERIFY(update.startFromFile(m_image, m_checksum));
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY(!update.ftpServer().isRunning());
    QVERIFY(update.state().status.contains(QStringLiteral("Firmware ungültig!")));
    QVERIFY(historyTexts().contains(QStringLiteral("Die Firmware Datei ist ungültig!")));
    QVERIFY(update.state().buttonEnabled);
}

void TestFirmwareUpdate::refusedFiles_data()
{
    QTest::addColumn<qint64>("imageSize");
    QTest::addColumn<qint64>("checksumSize");
    QTest::newRow("image one byte short") << qint64(256511) << qint64(16);
    QTest::newRow("image one byte long") << qint64(256513) << qint64(16);
    QTest::newRow("checksum 15 bytes") << qint64(256512) << qint64(15);
    QTest::newRow("checksum missing") << qint64(256512) << qint64(-1);
}

void TestFirmwareUpdate::refusedFiles()
{
    QFETCH(qint64, imageSize);
    QFETCH(qint64, checksumSize);
    QTemporaryDir dir;
    writeFiles(dir.path(), imageSize, qMax<qint64>(checksumSize, 0));
    if (checksumSize < 0)
        QFile::remove(dir.filePath(Firmware::checksumName()));
    GatewaySim sim({QStringLiteral("--ftp-port"), QString::number(m_ftpPort)});
    EventChannel events(DeviceListModel::instance());
    FirmwareUpdate update;
    QVERIFY2(startSim(sim, events, update), qPrintable(sim.error()));
    QVERIFY(!update.startFromFile(dir.filePath(Firmware::imageName()), dir.filePath(Firmware::checksumName())));
    QCOMPARE(historyTexts(), QStringList{QStringLiteral("Die Firmware Datei ist ungültig!")});
    QVERIFY(!update.ftpServer().isRunning());
    QTest::qWait(100);
    QVERIFY(sim.records(QStringLiteral("http")).isEmpty()); // nothing was sent
}

void TestFirmwareUpdate::endsWithoutFetch_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("gateway never fetches") << false;
    QTest::newRow("update cancelled") << true;
}

void TestFirmwareUpdate::endsWithoutFetch()
{
    QFETCH(bool, cancel);
    GatewaySim sim({QStringLiteral("--ftp-port"), QString::number(m_ftpPort), QStringLiteral("--fw-never")});
    EventChannel events(DeviceListModel::instance());
    FirmwareUpdate update;
    QVERIFY2(startSim(sim, events, update), qPrintable(sim.error()));
    update.setTimingForTesting(0, cancel ? 60000 : 400);
    QSignalSpy finished(&update, &FirmwareUpdate::finished);
    QVERIFY(update.startFromFile(m_image, m_checksum));
    QVERIFY(update.ftpServer().isRunning());
    const quint16 port = update.ftpServer().port();
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("ignored")].isString(); }).isEmpty());
    if (cancel)
        update.cancel();
    QVERIFY(finished.size() == 1 || finished.wait(5000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY(!update.ftpServer().isRunning());
    QCOMPARE(update.state().status.last(), QStringLiteral("Übertragung fehlgeschlagen!"));
    QCOMPARE(historyTexts().last(), QStringLiteral("Die Datei konnte nicht übermittelt werden!"));
    QVERIFY(!update.progressTimer().isActive());
    QTcpSocket s;
    s.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    s.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    QVERIFY(!s.waitForConnected(1000)); // the server is closed
}

void TestFirmwareUpdate::fromServer()
{
    GatewaySim sim;
    EventChannel events(DeviceListModel::instance());
    FirmwareUpdate update;
    QVERIFY2(startSim(sim, events, update), qPrintable(sim.error()));
    QSignalSpy finished(&update, &FirmwareUpdate::finished);
    QVERIFY(update.startFromServer());
    QVERIFY(!update.ftpServer().isRunning()); // the gateway fetches from the maker's server
    const QJsonObject control = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(control[QStringLiteral("body")].toString(), QStringLiteral("FWUPDATESERV=88"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QTRY_VERIFY(update.state().status.contains(QStringLiteral("Neustart")));
    QCOMPARE(update.state().status,
             (QStringList{QStringLiteral("Starte FTP Verbindung..."), QStringLiteral("Download: 100%"),
                          QStringLiteral("Prüfe Checksumme..."), QStringLiteral("Checksum: 95%"),
                          QStringLiteral("Übertragung erfolgreich!"), QStringLiteral("Neustart")}));
    QCOMPARE(historyTexts().first(), kStarted);
}

void TestFirmwareUpdate::progressTimerFills_data()
{
    QTest::addColumn<int>("silenceMs");
    QTest::newRow("gateway silent while the bar fills") << 60000;
    // The program gives up waiting from the server before the bar is full (with the real
    // timing both take 100 s): the page still only fills its bar.
    QTest::newRow("waiting ends before the bar is full") << 50;
}

void TestFirmwareUpdate::progressTimerFills()
{
    QFETCH(int, silenceMs);
    FirmwareUpdate update;
    update.setTimingForTesting(2, silenceMs);
    update.setSender([](const QString &) { return true; });
    QSignalSpy finished(&update, &FirmwareUpdate::finished);
    QVERIFY(update.startFromServer());
    QTRY_COMPARE_WITH_TIMEOUT(update.state().bar, 100, 5000);
    QVERIFY(!update.progressTimer().isActive());
    QVERIFY(update.state().buttonEnabled);
    QCOMPARE(update.state().status, QStringList()); // no failure is reported
    QCOMPARE(historyTexts(), QStringList{kStarted});
    if (silenceMs < 1000) {
        QCOMPARE(finished.size(), 1);
        QVERIFY(!update.running());
    }
}

QTEST_GUILESS_MAIN(TestFirmwareUpdate)
#include "test_firmwareupdate.moc"
