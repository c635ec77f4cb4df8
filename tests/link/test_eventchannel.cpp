// The UDP event channel: the WhoAmI reader, the read handler's dispatch and sender check,
// sender codes, the device list, and the sweep against the simulated gateway.
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"
#include "link/LinkLog.h"
#include "link/WhoAmI.h"

#include <QtTest>

namespace {
// A WhoAmI reply as the gateway sends it, with the first n lines.
QString whoAmI(int n, const QString &kind = QStringLiteral("Domra"), const QString &port = QStringLiteral("80"))
{
    const QStringList lines{QStringLiteral("WhoAmI"), QStringLiteral("0004a3a1b2c3"), QStringLiteral("Firmware: 2.35"),
                            QStringLiteral("Port:") + port, QStringLiteral("Login:otto"), QStringLiteral("Pass:geheim"),
                            QStringLiteral("Hardware: 1.2"), QStringLiteral("SSID:HomeNet"), QStringLiteral("Kind:") + kind,
                            QStringLiteral("Name:x"), QStringLiteral("Th433-90"), QStringLiteral("Th868-85"),
                            QStringLiteral("43342 0"), QStringLiteral("udns 0"), QStringLiteral("log 1"),
                            QStringLiteral("mode868 2"), QStringLiteral("mode433 0")};
    return lines.mid(0, n).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

struct CaptureLog : LinkLogSink
{
    QStringList lines;
    void linkLog(const QString &line) override { lines << line; }
};

// What the user was shown, through the message seam.
QStringList shownMessages()
{
    QStringList texts;
    for (const Messages::Request &r : Messages::history())
        texts << (r.translated ? r.text : Translate(r.text));
    return texts;
}

const QHostAddress kGateway(QStringLiteral("127.0.0.2"));
const QHostAddress kMaster(QStringLiteral("127.0.0.5"));
const QHostAddress kStranger(QStringLiteral("127.0.0.9"));
}

class TestEventChannel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splitLines();
    void whoAmILines_data();
    void whoAmILines();
    void whoAmIMode868();
    void whoAmIMasked();
    void newGatewayNeedsDomra_data();
    void newGatewayNeedsDomra();
    void lastDeviceSelected();
    void replyKeepsTypedAndConfirmedEntry();
    void refreshWhileNoGateway();
    void portMoveOnlyFromSelected();
    void senderCodes_data();
    void senderCodes();
    void senderCheck_data();
    void senderCheck();
    void learnedCodeWithoutComma();
    void pcCommand_data();
    void pcCommand();
    void debugAndFirmwareLines();
    void homematicStops();
    void senderCodesPaused();
    void announcementDuringSearch();
    void sweepTargets_data();
    void sweepTargets();
    void ssdpText();
    void manualEntry_data();
    void manualEntry();
    void manualEntryConfirmed();
    void refusedKeys();
    void deviceListSorted();
    void selectingEntries();
    void retransferAskedOnce();
    void sweepFindsSimulator();
    void keepContact();

private:
    QTemporaryDir m_dir;
};

void TestEventChannel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    AppPaths::setSettingsFolderForTesting(m_dir.path());
    GatewayTimeouts::setForTesting(2000, 2000);
    qRegisterMetaType<SenderCode>();
    qRegisterMetaType<WhoAmIReply>();
}

void TestEventChannel::init()
{
    Messages::clearHistory();
    // The channel writes the windows' access data.
    CurrentAccess::set(AccessData{});
    QFile::remove(IniFile::harbix().path());
}

void TestEventChannel::cleanup()
{
    Link::linkHooks() = LinkHooks{};
}

void TestEventChannel::splitLines()
{
    QCOMPARE(Link::SplitReplyLines(QStringLiteral("a b\r\n\r\nc\n\x01\x02" "d\r")), (QStringList{"a b", "c", "d"}));
    QCOMPARE(Link::SplitReplyLines(QStringLiteral("\r\n\r\n")), QStringList());
}

void TestEventChannel::whoAmILines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("hasMode433");
    QTest::addColumn<int>("mode433");
    QTest::addColumn<bool>("hasDns");
    QTest::addColumn<bool>("hasMode868");
    QTest::newRow("9 lines") << 9 << false << 0 << false << false;
    QTest::newRow("13 lines: line 12 read, DNS and later untouched") << 13 << true << 0 << false << false;
    QTest::newRow("16 lines: line 12 not read as 433 mode") << 16 << false << 0 << true << true;
    QTest::newRow("17 lines: 433 mode from line 16") << 17 << true << 0 << true << true;
}

void TestEventChannel::whoAmILines()
{
    QFETCH(int, lines);
    QFETCH(bool, hasMode433);
    QFETCH(int, mode433);
    QFETCH(bool, hasDns);
    QFETCH(bool, hasMode868);
    QString text = whoAmI(lines);
    if (lines == 16)
        text.replace(QStringLiteral("43342 0"), QStringLiteral("43342 0")); // line 12 would give 0; must stay unset
    const WhoAmIReply r = Link::ReadWhoAmI(text);
    QCOMPARE(r.lineCount, lines);
    QCOMPARE(r.mac.value_or(QString()), QStringLiteral("0004a3a1b2c3"));
    QCOMPARE(r.macFormatted.value_or(QString()), QStringLiteral("00-04-A3-A1-B2-C3"));
    QCOMPARE(r.firmware.value_or(QString()), QStringLiteral("2.35"));
    QCOMPARE(r.firmwareNumber.value_or(0), 2.35);
    QCOMPARE(r.port.value_or(QString()), QStringLiteral("80"));
    QCOMPARE(r.login.value_or(QStringLiteral("?")), QStringLiteral("otto"));
    QCOMPARE(r.password.value_or(QString()), QStringLiteral("geheim"));
    QCOMPARE(r.hardware.value_or(QString()), QStringLiteral("1.2"));
    QCOMPARE(r.ssid.value_or(QString()), QStringLiteral("HomeNet"));
    QVERIFY(r.namesDomora());
    QCOMPARE(r.mode433.has_value(), hasMode433);
    if (hasMode433)
        QCOMPARE(*r.mode433, mode433);
    QCOMPARE(r.dynamicDns.has_value(), hasDns);
    QCOMPARE(r.logging.has_value(), hasDns);
    if (hasDns) {
        QCOMPARE(*r.dynamicDns, false);
        QCOMPARE(*r.logging, true);
    }
    QCOMPARE(r.mode868.has_value(), hasMode868);
    if (hasMode868)
        QCOMPARE(*r.mode868, 2);
    QCOMPARE(r.threshold433.has_value(), lines > 10);
    if (lines > 11)
        QCOMPARE(*r.threshold868, QStringLiteral("-85"));
}

void TestEventChannel::whoAmIMode868()
{
    QString text = whoAmI(16);
    text.replace(QStringLiteral("mode868 2"), QStringLiteral("mode868 3"));
    QVERIFY(!Link::ReadWhoAmI(text).mode868.has_value());
    // In a 16-line reply, "43342 1" on line 12 is not the 433 mode either.
    text = whoAmI(16).replace(QStringLiteral("43342 0"), QStringLiteral("43342 1"));
    QVERIFY(!Link::ReadWhoAmI(text).mode433.has_value());
    QCOMPARE(*Link::ReadWhoAmI(whoAmI(13).replace(QStringLiteral("43342 0"), QStringLiteral("43342 1"))).mode433, 1);
    // Dashes mean none.
    text = whoAmI(9).replace(QStringLiteral("Login:otto"), QStringLiteral("Login:-")).replace(QStringLiteral("Pass:geheim"), QStringLiteral("Pass:-"));
    QCOMPARE(*Link::ReadWhoAmI(text).login, QString());
    QCOMPARE(*Link::ReadWhoAmI(text).password, QString());
    // A threshold line without its label is not applied.
    QVERIFY(!Link::ReadWhoAmI(whoAmI(12).replace(QStringLiteral("Th433"), QStringLiteral("X433"))).threshold433.has_value());
    // Without "WhoAmI": nothing.
    QCOMPARE(Link::ReadWhoAmI(QStringLiteral("Hello\r\nKind:Domra")).lineCount, 0);
}

void TestEventChannel::whoAmIMasked()
{
    CaptureLog log;
    LinkLog::addSink(&log);
    DeviceListModel list;
    EventChannel channel(list);
    channel.handleDatagram(kGateway, whoAmI(17).toLatin1());
    LinkLog::removeSink(&log);
    QCOMPARE(log.lines.size(), 1);
    QVERIFY(log.lines.first().startsWith(QStringLiteral("UDP from 127.0.0.2 at ")));
    QVERIFY(!log.lines.first().contains(QStringLiteral("geheim")));
    QVERIFY(log.lines.first().contains(QStringLiteral("Pass:******")));
    QVERIFY(log.lines.first().contains(QStringLiteral("Login:otto")));
}

void TestEventChannel::newGatewayNeedsDomra_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("added");
    QTest::newRow("Domra") << whoAmI(9) << true;
    QTest::newRow("other kind") << whoAmI(9, QStringLiteral("Hueba")) << false;
    QTest::newRow("only 8 lines") << whoAmI(8) << false;
    QTest::newRow("lower case") << whoAmI(9, QStringLiteral("domra")) << false;
    QTest::newRow("no WhoAmI") << QString(whoAmI(9)).replace(QStringLiteral("WhoAmI"), QStringLiteral("Hello")) << false;
}

void TestEventChannel::newGatewayNeedsDomra()
{
    QFETCH(QString, text);
    QFETCH(bool, added);
    DeviceListModel list;
    EventChannel channel(list);
    QSignalSpy found(&channel, &EventChannel::gatewayFound);
    channel.handleDatagram(kGateway, text.toLatin1());
    QCOMPARE(list.contains(QStringLiteral("127.0.0.2")), added);
    QCOMPARE(found.size(), added ? 1 : 0);
    if (added) {
        QVERIFY(list.entries().at(list.indexOf(QStringLiteral("127.0.0.2"))).seen);
        // The first entry of the sorted list was selected; the reply was the selected one's.
        QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
        QCOMPARE(CurrentAccess::get().login, QStringLiteral("otto"));
    }
    // A known address only gets its seen-flag, whatever it names.
    list.add(QStringLiteral("127.0.0.9"), false);
    channel.handleDatagram(kStranger, whoAmI(9, QStringLiteral("Other")).toLatin1());
    QVERIFY(list.entries().at(list.indexOf(QStringLiteral("127.0.0.9"))).seen);
}

void TestEventChannel::lastDeviceSelected()
{
    DeviceListModel list;
    IniFile ini = IniFile::harbix();
    DeviceListModel::storeLastDevice(ini, QStringLiteral("127.0.0.3"));
    EventChannel channel(list);
    list.add(QStringLiteral("127.0.0.3"), false);
    QSignalSpy shown(&channel, &EventChannel::selectedEntryShown);
    QSignalSpy replies(&channel, &EventChannel::selectedGatewayReply);
    channel.handleDatagram(kGateway, whoAmI(17).toLatin1());
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.3"));
    QCOMPARE(shown.last().at(0).toString(), QStringLiteral("127.0.0.3"));
    // The reply came from another gateway than the selected one: its values are not applied.
    QCOMPARE(replies.size(), 0);
    QCOMPARE(CurrentAccess::get().login, QString());
}

void TestEventChannel::replyKeepsTypedAndConfirmedEntry()
{
    DeviceListModel list;
    IniFile ini = IniFile::harbix();
    DeviceListModel::storeLastDevice(ini, QStringLiteral("127.0.0.3"));
    list.add(QStringLiteral("127.0.0.3"), false);
    EventChannel channel(list);
    // The user types a manual entry; a reply arriving meanwhile leaves the text alone.
    channel.chooseManualEntry();
    list.setEditText(QStringLiteral("127.0.0.2"));
    channel.handleDatagram(kStranger, whoAmI(17).toLatin1());
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
    // Confirmed, the entry becomes the last device: the gateway's answer keeps it selected.
    QVERIFY(channel.confirmManualEntry(QStringLiteral("127.0.0.2")));
    QCOMPARE(DeviceListModel::lastDevice(IniFile::harbix()), QStringLiteral("127.0.0.2"));
    QSignalSpy replies(&channel, &EventChannel::selectedGatewayReply);
    channel.handleDatagram(kGateway, whoAmI(17).toLatin1());
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
    QCOMPARE(replies.size(), 1);
}

void TestEventChannel::refreshWhileNoGateway()
{
    DeviceListModel list;
    EventChannel channel(list);
    SweepTiming t;
    t.startDelayMs = 100000; // no datagrams in this test
    channel.setSweepTiming(t);
    channel.startSearch();
    QCOMPARE(channel.searchesStarted(), 1);
    // Only the two fixed entries: no gateway yet, so the refresh searches again.
    QCOMPARE(list.rowCount(), 2);
    QVERIFY(channel.refreshTimer().isActive());
    emit channel.refreshTimer().timeout({});
    QCOMPARE(channel.searchesStarted(), 2);
    // The user chose the cloud: the refresh leaves the choice alone.
    list.selectText(DeviceListModel::cloudCaption());
    emit channel.refreshTimer().timeout({});
    QCOMPARE(channel.searchesStarted(), 2);
    QCOMPARE(list.currentText(), DeviceListModel::cloudCaption());
    // A gateway was found: no more refresh searches.
    list.clearSelection();
    list.add(QStringLiteral("127.0.0.2"), true);
    emit channel.refreshTimer().timeout({});
    QCOMPARE(channel.searchesStarted(), 2);
}

void TestEventChannel::portMoveOnlyFromSelected()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const QString port = QString::number(sim.httpPort());
    DeviceListModel list;
    EventChannel channel(list);
    list.add(QStringLiteral("127.0.0.2"), true);
    list.add(QStringLiteral("127.0.0.9"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    IniFile ini = IniFile::harbix();
    DeviceListModel::storeLastDevice(ini, QStringLiteral("127.0.0.2"));

    // From another gateway: nothing.
    channel.handleDatagram(kStranger, whoAmI(17, QStringLiteral("Domra"), port).toLatin1());
    QVERIFY(shownMessages().isEmpty());
    QVERIFY(!channel.reSearchTimer().isActive());
    QCOMPARE(CurrentAccess::get().port, QStringLiteral("80"));

    // From the selected one: message, port move sent to the port it reported, re-search.
    QSignalSpy moved(&channel, &EventChannel::portMoved);
    channel.handleDatagram(kGateway, whoAmI(17, QStringLiteral("Domra"), port).toLatin1());
    QCOMPARE(moved.size(), 1);
    QCOMPARE(shownMessages().value(0), QStringLiteral("Ab dieser Version wird nur noch Port 80 unterstützt! Der Domora wird nun auf diesen Port umgestellt."));
    QCOMPARE(shownMessages().value(1), QStringLiteral("Die Daten wurden erfolgreich übertragen!"));
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(r[QStringLiteral("body")].toString(), QStringLiteral("HTTPPORT=80&SAVECONF&CONNECT"));
    QVERIFY(channel.reSearchTimer().isActive());
    QCOMPARE(channel.reSearchTimer().interval(), 6000);
    QCOMPARE(sim.records(QStringLiteral("http")).size(), 1);
}

void TestEventChannel::senderCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("it old") << "rcv,rfit,FFF," << "rfit" << 4 << quint64(4095) << "0FFF";
    QTest::newRow("it new") << "rcv,rfit,1000," << "rfit" << 4 << quint64(4096) << "1000";
    QTest::newRow("fs20") << "x,rffs,1B2C3D" << "rffs" << 3 << quint64(0x1B2C3D) << "11111234-1341-1442";
    QTest::newRow("insta") << "x,rfin,ABCDEF," << "rfin" << 15 << quint64(0xABCDEF) << "ABCDEF";
    QTest::newRow("fa") << "x,rffa,12," << "rffa" << 16 << quint64(0x12) << "12";
    QTest::newRow("gr") << "x,rfgr,123," << "rfgr" << 30 << quint64(0x123) << "0123";
    QTest::newRow("ne") << "x,rfne,1234567," << "rfne" << 21 << quint64(0x1234567) << "1234567";
    QTest::newRow("ro") << "x,rfro,12345," << "rfro" << 18 << quint64(0x12345) << "012345";
    QTest::newRow("si") << "x,rfsi,12345678," << "rfsi" << 23 << quint64(0x12345678) << "12345678";
    QTest::newRow("ol") << "x,rfol,123456789," << "rfol" << 22 << quint64(0x123456789) << "0123456789";
    QTest::newRow("sr siren") << "x,rfsr,AB," << "rfsr" << 0 << quint64(0xAB) << "AB";
    QTest::newRow("hm") << "x,rfhm,FFFFFFFFFFFFFFFF," << "rfhm" << 25 << quint64(0xFFFFFFFFFFFFFFFFull) << "FFFFFFFFFFFFFFFF";
    QTest::newRow("ke") << "x,rfke,0," << "rfke" << 26 << quint64(0) << "0";
    QTest::newRow("so") << "x,rfso,1," << "rfso" << 24 << quint64(1) << "01";
    QTest::newRow("not hex") << "x,rfit,XYZ," << "rfit" << 4 << quint64(0) << "0";
    QTest::newRow("too long") << "x,rfhm,10000000000000000," << "rfhm" << 25 << quint64(0) << "0";
    QTest::newRow("table order wins") << "x,rfso,5,rfit" << "rfit" << 4 << quint64(0) << "0";
}

void TestEventChannel::senderCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(int, type);
    QFETCH(quint64, value);
    QFETCH(QString, shown);
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy spy(&channel, &EventChannel::senderCode);
    channel.handleDatagram(kGateway, text.toLatin1());
    QCOMPARE(spy.size(), 1);
    const auto code = spy.first().at(0).value<SenderCode>();
    QCOMPARE(code.word, word);
    QCOMPARE(code.senderType, type);
    QCOMPARE(code.value, value);
    QCOMPARE(code.senderText, shown);
}

void TestEventChannel::senderCheck_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("handled");
    QTest::newRow("selected") << "127.0.0.2" << true;
    QTest::newRow("master") << "127.0.0.5" << true;
    QTest::newRow("stranger") << "127.0.0.9" << false;
}

void TestEventChannel::senderCheck()
{
    QFETCH(QString, from);
    QFETCH(bool, handled);
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    channel.setMasterAddress(QStringLiteral("127.0.0.5"));
    QSignalSpy codes(&channel, &EventChannel::senderCode);
    QSignalSpy learned(&channel, &EventChannel::learnedCode);
    QSignalSpy fw(&channel, &EventChannel::firmwareMessage);
    QSignalSpy pc(&channel, &EventChannel::pcCommand);
    QSignalSpy all(&channel, &EventChannel::datagramReceived);
    const QHostAddress sender(from);
    channel.handleDatagram(sender, "rcv,rfit,FFF,");
    channel.handleDatagram(sender, "433=ABCDEF,");
    channel.handleDatagram(sender, "FW FTPStart");
    channel.handleDatagram(sender, "typ,pc,aid,12,acmd,3");
    QCOMPARE(codes.size(), handled ? 1 : 0);
    QCOMPARE(learned.size(), handled ? 1 : 0);
    QCOMPARE(pc.size(), handled ? 1 : 0);
    QCOMPARE(fw.size() > 0, handled);
    // The Hue and Sonos readers get every datagram.
    QCOMPARE(all.size(), 4);
}

void TestEventChannel::learnedCodeWithoutComma()
{
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy learned(&channel, &EventChannel::learnedCode);
    QSignalSpy ir(&channel, &EventChannel::irCheck);
    channel.handleDatagram(kGateway, "ir=0000 006D 0022,");
    channel.handleDatagram(kGateway, "868=12AB");
    channel.handleDatagram(kGateway, "ircheck=OK1,");
    QCOMPARE(learned.size(), 2);
    QCOMPARE(learned.at(0).at(0).toString(), QStringLiteral("ir"));
    QCOMPARE(learned.at(0).at(1).toString(), QStringLiteral("0000 006D 0022"));
    QCOMPARE(learned.at(1).at(0).toString(), QStringLiteral("868"));
    QCOMPARE(learned.at(1).at(1).toString(), QStringLiteral("12AB"));
    QCOMPARE(ir.size(), 1);
    QCOMPARE(ir.first().at(0).toString(), QStringLiteral("OK1"));
}

void TestEventChannel::pcCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("aid");
    QTest::addColumn<int>("cmd");
    QTest::newRow("both") << "typ,pc,aid,17,acmd,2" << 17 << 2;
    QTest::newRow("no command") << "typ,pc,aid,5" << 5 << 0;
    QTest::newRow("digits end the run") << "typ,pc,aid,33x,acmd,9," << 33 << 9;
    QTest::newRow("first digits after the key") << "typ,pc,aid, 8,acmd,=4" << 8 << 4;
}

void TestEventChannel::pcCommand()
{
    QFETCH(QString, text);
    QFETCH(int, aid);
    QFETCH(int, cmd);
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy pc(&channel, &EventChannel::pcCommand);
    channel.handleDatagram(kGateway, text.toLatin1());
    QCOMPARE(pc.size(), 1);
    QCOMPARE(pc.first().at(0).toInt(), aid);
    QCOMPARE(pc.first().at(1).toInt(), cmd);
}

void TestEventChannel::debugAndFirmwareLines()
{
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy dbg(&channel, &EventChannel::debugLine);
    QSignalSpy fw(&channel, &EventChannel::firmwareMessage);
    channel.handleDatagram(kGateway, "dbg: scene 4 started");
    channel.handleDatagram(kGateway, "FW DL:20");
    QCOMPARE(dbg.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: scene 4 started$")).match(dbg.first().at(0).toString()).hasMatch());
    QCOMPARE(fw.size(), 1);
    QCOMPARE(fw.first().at(0).toString(), QStringLiteral("FW DL:20"));
}

void TestEventChannel::homematicStops()
{
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy hm(&channel, &EventChannel::homematicFrame);
    QSignalSpy codes(&channel, &EventChannel::senderCode);
    channel.handleDatagram(kGateway, "hmraw=1A,rfhm,22,");
    QCOMPARE(hm.size(), 1);
    QCOMPARE(codes.size(), 0);
}

void TestEventChannel::senderCodesPaused()
{
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy codes(&channel, &EventChannel::senderCode);
    channel.setSenderCodesPaused(true);
    channel.handleDatagram(kGateway, "rcv,rfit,FFF,");
    QCOMPARE(codes.size(), 0);
    channel.setSenderCodesPaused(false);
    channel.handleDatagram(kGateway, "rcv,rfit,FFF,");
    QCOMPARE(codes.size(), 1);
}

void TestEventChannel::announcementDuringSearch()
{
    DeviceListModel list;
    EventChannel channel(list);
    SweepTiming t;
    t.startDelayMs = 100000; // the sweep never sends in this test
    channel.setSweepTiming(t);
    QSignalSpy started(&channel, &EventChannel::searchStarted);
    channel.handleDatagram(kStranger, "DOMRA");
    channel.handleDatagram(kStranger, "DOMRA");
    QCOMPARE(started.size(), 1);
    QCOMPARE(channel.searchesStarted(), 1);
    QVERIFY(channel.searching());
    // The search added the fixed entries and cleared the selection.
    QVERIFY(list.contains(DeviceListModel::cloudCaption()));
    QVERIFY(list.contains(DeviceListModel::manualCaption()));
    QCOMPARE(list.currentText(), QString());
    // The first WhoAmI reply ends it; the next announcement starts a new one.
    channel.handleDatagram(kGateway, whoAmI(9).toLatin1());
    QVERIFY(!channel.searching());
    channel.handleDatagram(kStranger, "DOMRA");
    QCOMPARE(channel.searchesStarted(), 2);
}

void TestEventChannel::sweepTargets_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("/24") << "10.0.5.7" << "255.255.255.0" << 254 << "10.0.5.1" << "10.0.5.254";
    QTest::newRow("/23") << "10.0.5.7" << "255.255.254.0" << 508 << "10.0.4.1" << "10.0.5.254";
    QTest::newRow("/16") << "172.16.9.9" << "255.255.0.0" << 256 * 254 << "172.16.0.1" << "172.16.255.254";
    QTest::newRow("/25 like /24") << "192.168.1.200" << "255.255.255.128" << 254 << "192.168.1.1" << "192.168.1.254";
    QTest::newRow("loopback") << "127.0.0.1" << "255.255.255.0" << 254 << "127.0.0.1" << "127.0.0.254";
}

void TestEventChannel::sweepTargets()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QList<QHostAddress> t = Link::SweepTargets(QHostAddress(address), QHostAddress(mask));
    QCOMPARE(t.size(), count);
    QCOMPARE(t.first().toString(), first);
    QCOMPARE(t.last().toString(), last);
    QCOMPARE(QSet<QHostAddress>(t.begin(), t.end()).size(), count); // once each
}

void TestEventChannel::ssdpText()
{
    QCOMPARE(Link::SsdpSearchText(), QByteArray("M-SEARCH * HTTP/1.1\r\nST: ssdp:all\r\nMX: 3\r\nMAN: ssdp:discover\r\n"
                                          "HOST: 239.255.255.250:1900\r\n\r\n"));
}

void TestEventChannel::manualEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("port");
    QTest::newRow("full") << "http://otto:pw1@127.0.0.2:8080/" << "127.0.0.2" << "otto" << "pw1" << "8080";
    QTest::newRow("host only") << "192.168.1.50" << "192.168.1.50" << "<none>" << "<none>" << "<none>";
    QTest::newRow("name with port") << "gateway.example:81" << "gateway.example" << "<none>" << "<none>" << "81";
    QTest::newRow("login without password") << "otto@10.0.0.2" << "10.0.0.2" << "otto" << "" << "<none>";
    QTest::newRow("a port that is no port is left out") << "otto:pw@10.0.0.2:http" << "10.0.0.2" << "otto" << "pw" << "<none>";
}

void TestEventChannel::manualEntry()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, port);
    const ManualEntry e = Link::ParseManualEntry(text);
    const QString none = QStringLiteral("<none>");
    QCOMPARE(e.host, host);
    QCOMPARE(e.login.value_or(none), login);
    QCOMPARE(e.password.value_or(none), password);
    QCOMPARE(e.port.value_or(none), port);
}

void TestEventChannel::manualEntryConfirmed()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    DeviceListModel list;
    EventChannel channel(list);
    QVERIFY(channel.open(sim.udpPort(), false));
    channel.chooseManualEntry();
    QVERIFY(!list.contains(DeviceListModel::manualCaption()));
    QSignalSpy status(&channel, &EventChannel::statusReadRequested);
    QSignalSpy access(&channel, &EventChannel::accessDataChanged);
    QVERIFY(channel.confirmManualEntry(QStringLiteral("http://otto:pw1@127.0.0.2:%1/").arg(sim.httpPort())));
    QCOMPARE(access.size(), 1);
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
    QCOMPARE(CurrentAccess::get().login, QStringLiteral("otto"));
    QCOMPARE(CurrentAccess::get().password, QStringLiteral("pw1"));
    QCOMPARE(CurrentAccess::get().port, QString::number(sim.httpPort()));
    QCOMPARE(status.size(), 1);
    // "D" goes to the entered gateway, which answers with its WhoAmI reply.
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("text")] == QStringLiteral("D"); }).isEmpty());
    QSignalSpy replies(&channel, &EventChannel::selectedGatewayReply);
    QVERIFY(replies.wait(3000));
    // A name that cannot be resolved gives a message and changes nothing.
    QVERIFY(!channel.confirmManualEntry(QStringLiteral("gateway.example")));
    QCOMPARE(shownMessages(), QStringList{QStringLiteral("Die Adresse konnte nicht ermittelt werden! [gateway.example]")});
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
    // An IPv6 literal is named whole and asked of no DNS server.
    Messages::clearHistory();
    CaptureLog log;
    LinkLog::addSink(&log);
    QVERIFY(!channel.confirmManualEntry(QStringLiteral("[::1]:80")));
    LinkLog::removeSink(&log);
    QCOMPARE(shownMessages(), QStringList{QStringLiteral("Die Adresse konnte nicht ermittelt werden! [::1]")});
    QVERIFY2(!log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("DNS")), qPrintable(log.lines.join(QLatin1Char('\n'))));
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
}

void TestEventChannel::refusedKeys()
{
    for (QChar c : QStringLiteral(" !\"#$%&()*+,/;\\^_`~\u00b0\u00b4\u00df"))
        QVERIFY2(Link::IsRefusedDeviceKey(c), qPrintable(QString(c)));
    for (QChar c : QStringLiteral("09az.:@-AZ"))
        QVERIFY2(!Link::IsRefusedDeviceKey(c), qPrintable(QString(c)));
    DeviceListModel list;
    EventChannel channel(list);
    SweepTiming t;
    t.startDelayMs = 100000;
    channel.setSweepTiming(t);
    channel.startSearch();
    QVERIFY(!channel.acceptKey(QLatin1Char('#')));
    QVERIFY(channel.searching());
    QVERIFY(channel.acceptKey(QLatin1Char('1')));
    QVERIFY(!channel.searching());
    QVERIFY(!channel.refreshTimer().isActive());
}

void TestEventChannel::deviceListSorted()
{
    DeviceListModel list;
    list.ensureSpecialEntries();
    list.add(QStringLiteral("192.168.1.9"), false);
    list.add(QStringLiteral("10.0.0.2"), false);
    list.ensureSpecialEntries();
    QStringList texts;
    for (const DeviceEntry &e : list.entries())
        texts << e.text;
    QCOMPARE(texts, (QStringList{"10.0.0.2", "192.168.1.9", "Cloud Verbindung", "Manuelle Eingabe"}));
    list.selectText(QStringLiteral("192.168.1.9"));
    list.add(QStringLiteral("10.0.0.1"), false);
    QCOMPARE(list.currentText(), QStringLiteral("192.168.1.9"));
    list.remove(QStringLiteral("10.0.0.1"));
    QCOMPARE(list.currentText(), QStringLiteral("192.168.1.9"));
    QCOMPARE(list.selectedAddress(), QStringLiteral("192.168.1.9"));
    QVERIFY(!list.data(list.index(2), DeviceListModel::IsGatewayRole).toBool());
}

void TestEventChannel::selectingEntries()
{
    DeviceListModel list;
    EventChannel channel(list);
    list.ensureSpecialEntries();
    list.add(QStringLiteral("127.0.0.2"), true);
    QSignalSpy cloud(&channel, &EventChannel::cloudSelected);
    QSignalSpy status(&channel, &EventChannel::statusReadRequested);
    channel.selectEntry(DeviceListModel::cloudCaption());
    QCOMPARE(cloud.size(), 1);
    QCOMPARE(cloud.last().at(0).toBool(), true);
    QCOMPARE(status.size(), 0);
    QCOMPARE(DeviceListModel::lastDevice(IniFile::harbix()), QStringLiteral("Cloud Verbindung"));
    channel.selectEntry(QStringLiteral("127.0.0.2"));
    QCOMPARE(cloud.last().at(0).toBool(), false);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().at(0).toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(status.first().at(1).toBool(), true); // with the WiFi list
    QCOMPARE(DeviceListModel::lastDevice(IniFile::harbix()), QStringLiteral("127.0.0.2"));
    // "Manuelle Eingabe": editable, the fixed entries go.
    channel.chooseManualEntry();
    QVERIFY(!list.contains(DeviceListModel::cloudCaption()));
    QVERIFY(!list.contains(DeviceListModel::manualCaption()));
    QCOMPARE(list.currentText(), QString());
}

void TestEventChannel::retransferAskedOnce()
{
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    IniFile ini = IniFile::harbix();
    DeviceListModel::storeLastDevice(ini, QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QSignalSpy ask(&channel, &EventChannel::retransferSuggested);
    channel.handleDatagram(kGateway, whoAmI(9).toLatin1());
    QCOMPARE(ask.size(), 0);
    channel.setFirmwareUpdateSucceeded();
    channel.handleDatagram(kStranger, whoAmI(9).toLatin1()); // not the gateway that was updated
    QCOMPARE(ask.size(), 0);
    channel.handleDatagram(kGateway, whoAmI(9).toLatin1());
    channel.handleDatagram(kGateway, whoAmI(9).toLatin1());
    QCOMPARE(ask.size(), 1);
}

void TestEventChannel::sweepFindsSimulator()
{
    GatewaySim sim({QStringLiteral("--mac"), QStringLiteral("0004A3FFEE01")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    DeviceListModel list;
    EventChannel channel(list);
    SweepTiming t;
    t.startDelayMs = 10;
    t.beforeSsdpMs = 10;
    t.betweenSsdpMs = 10;
    channel.setSweepTiming(t);
    QUdpSocket ssdp; // stands in for the SSDP group
    QVERIFY(ssdp.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    channel.setSsdpTarget(QHostAddress(QStringLiteral("127.0.0.1")), ssdp.localPort());
    QVERIFY(channel.open(sim.udpPort(), false));
    QCOMPARE(channel.port(), sim.udpPort());
    QSignalSpy found(&channel, &EventChannel::gatewayFound);
    QSignalSpy finished(&channel, &EventChannel::searchFinished);
    channel.startSearch();
    QVERIFY(found.wait(5000));
    QCOMPARE(found.first().at(0).toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(finished.size(), 1);
    QVERIFY(list.entries().at(list.indexOf(QStringLiteral("127.0.0.2"))).seen);
    QCOMPARE(list.currentText(), QStringLiteral("127.0.0.2"));
    QTRY_VERIFY_WITH_TIMEOUT(!channel.sweepRunning(), 5000);
    // The sweep covered 127.0.0.1..254 once; the simulator got exactly one "D".
    QCOMPARE(sim.records(QStringLiteral("udp")).size(), 1);
    QCOMPARE(sim.records(QStringLiteral("udp")).first()[QStringLiteral("from")].toString(), QStringLiteral("127.0.0.1"));
    // The SSDP search went out twice at the end of the sweep.
    QList<QByteArray> searches;
    while (ssdp.hasPendingDatagrams() || ssdp.waitForReadyRead(200)) {
        QByteArray d(int(ssdp.pendingDatagramSize()), '\0');
        ssdp.readDatagram(d.data(), d.size());
        searches << d;
    }
    QCOMPARE(searches, (QList<QByteArray>{Link::SsdpSearchText(), Link::SsdpSearchText()}));
}

void TestEventChannel::keepContact()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    DeviceListModel list;
    list.add(QStringLiteral("127.0.0.2"), true);
    list.selectText(QStringLiteral("127.0.0.2"));
    EventChannel channel(list);
    QVERIFY(channel.open(sim.udpPort(), false));
    QCOMPARE(channel.keepContactTimer().interval(), 120000);
    QVERIFY(channel.keepContactTimer().isActive());
    channel.keepContactTimer().setInterval(50);
    channel.keepContactTimer().start();
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("text")] == QStringLiteral("D"); }).isEmpty());
}

QTEST_GUILESS_MAIN(TestEventChannel)
#include "test_eventchannel.moc"
