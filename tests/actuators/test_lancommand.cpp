// The rules of the LAN command editor (address clean-up, lengths, captions, the key
// filters of the WOL address and the hexadecimal data) and the look-up and opening of
// the PC commands a gateway asks for.
#include "actuators/LanCommand.h"
#include "actuators/PcCommand.h"
#include "model/ActuatorData.h"
#include "model/ActuatorOps.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

constexpr QChar kBackspace(0x08);

// Empty text: refused.
QString shown(const std::optional<QChar> &c)
{
    return c ? QString(*c) : QString();
}

class RecordingOpener : public Actuators::PcCommandOpener
{
public:
    void open(const Actuators::PcTarget &t) override { opened << t; }
    QList<Actuators::PcTarget> opened;
};

TTreeDataAktor actuator(int index, quint8 protocol, const QString &code1, const QString &code2)
{
    TTreeDataAktor a;
    a.Index = index;
    a.Protocol = protocol;
    a.SwitchType = protocol;
    a.Code1 = code1;
    a.Code2 = code2;
    return a;
}

} // namespace

class TestLanCommand : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_program, m_document;
    ActuatorNode m_registry;

private slots:
    void initTestCase();

    void normalizesHttpAddresses_data();
    void normalizesHttpAddresses();
    void cutsTheAddressToTheKind_data();
    void cutsTheAddressToTheKind();
    void controlsFollowTheKind_data();
    void controlsFollowTheKind();
    void wolAddressKeys_data();
    void wolAddressKeys();
    void hexDataKeys_data();
    void hexDataKeys();

    void pcCommandText_data();
    void pcCommandText();
    void classifiesCommandTexts_data();
    void classifiesCommandTexts();
    void runsOnlyWhatTheRegistryHolds();
};

void TestLanCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(QStringLiteral("lights-on.sh"));
    QFile p(m_program);
    QVERIFY(p.open(QIODevice::WriteOnly));
    p.write("#!/bin/sh\n");
    p.close();
    QVERIFY(p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_document = m_dir.filePath(QStringLiteral("Einkauf.txt"));
    QFile d(m_document);
    QVERIFY(d.open(QIODevice::WriteOnly));
    d.write("Milch\n");
    d.close();

    // A zone shares the id of the PC command after it: zones are never opened.
    ActuatorNode *zone = m_registry.appendChild(Model::NewZoneNode(7, QStringLiteral("Büro")));
    zone->appendChild(actuator(7, ActProto::PcCommand, m_program, QStringLiteral("https://example.test/off")));
    TTreeDataAktor lan = actuator(8, ActProto::Lan, QString(), QString());
    lan.Url1 = QStringLiteral("192.168.1.20/on");
    zone->appendChild(lan);
    zone->appendChild(actuator(9, ActProto::IR, QStringLiteral("0000 006D"), QStringLiteral("0000 006E")));
}

void TestLanCommand::normalizesHttpAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare address gets a slash") << "192.168.1.20" << int(LanMethod::HttpGet) << "192.168.1.20/";
    QTest::newRow("query right after the host") << "192.168.1.20?cmd=on" << int(LanMethod::HttpGet) << "192.168.1.20/?cmd=on";
    QTest::newRow("only the first question mark") << "host?a=1?b=2" << int(LanMethod::HttpPost) << "host/?a=1?b=2";
    QTest::newRow("path stays") << "192.168.1.20/cgi?x=1" << int(LanMethod::HttpGet) << "192.168.1.20/cgi?x=1";
    QTest::newRow("http:// goes, POST") << "http://host" << int(LanMethod::HttpPost) << "host/";
    QTest::newRow("http:// goes, PUT with path") << "http://host/api/1" << int(LanMethod::HttpPut) << "host/api/1";
    QTest::newRow("https:// has its slashes") << "https://host" << int(LanMethod::HttpGet) << "https://host";
    QTest::newRow("empty stays empty") << "" << int(LanMethod::HttpGet) << "";
    QTest::newRow("UDP untouched") << "192.168.1.20" << int(LanMethod::Udp) << "192.168.1.20";
    QTest::newRow("TCP untouched") << "http://host?x" << int(LanMethod::Tcp) << "http://host?x";
    QTest::newRow("WOL untouched") << "00:1A:2B:3C:4D:5E" << int(LanMethod::WakeOnLan) << "00:1A:2B:3C:4D:5E";
}

void TestLanCommand::normalizesHttpAddresses()
{
    QFETCH(QString, address);
    QFETCH(int, method);
    QFETCH(QString, expected);
    QCOMPARE(Actuators::NormalizeLanAddress(address, method), expected);
}

void TestLanCommand::cutsTheAddressToTheKind_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("expected");
    QTest::newRow("GET to POST cuts 300 to 256") << 300 << int(LanMethod::HttpPost) << 256;
    QTest::newRow("to UDP") << 300 << int(LanMethod::Udp) << 256;
    QTest::newRow("to WOL") << 257 << int(LanMethod::WakeOnLan) << 256;
    QTest::newRow("to GET keeps 300") << 300 << int(LanMethod::HttpGet) << 300;
    QTest::newRow("GET holds 896") << 1000 << int(LanMethod::HttpGet) << 896;
    QTest::newRow("short stays") << 12 << int(LanMethod::Tcp) << 12;
}

void TestLanCommand::cutsTheAddressToTheKind()
{
    QFETCH(int, length);
    QFETCH(int, method);
    QFETCH(int, expected);
    QString address;
    for (int i = 0; i < length; ++i)
        address += QChar(u'a' + i % 26);
    const QString cut = Actuators::CutLanAddress(address, method);
    QCOMPARE(cut.size(), expected);
    QVERIFY(address.startsWith(cut));
    QVERIFY(Actuators::LanAddressMaxLength(method) >= expected);
}

void TestLanCommand::controlsFollowTheKind_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("data");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("noEncode");
    QTest::newRow("GET") << int(LanMethod::HttpGet) << "IP oder URL:" << false << false << true;
    QTest::newRow("POST") << int(LanMethod::HttpPost) << "IP oder URL:" << true << false << true;
    QTest::newRow("PUT") << int(LanMethod::HttpPut) << "IP oder URL:" << true << false << false;
    QTest::newRow("UDP") << int(LanMethod::Udp) << "IP / URL:" << true << true << false;
    QTest::newRow("TCP") << int(LanMethod::Tcp) << "IP / URL:" << true << true << false;
    QTest::newRow("WOL") << int(LanMethod::WakeOnLan) << "MAC:" << false << false << false;
}

void TestLanCommand::controlsFollowTheKind()
{
    QFETCH(int, method);
    QFETCH(QString, caption);
    QFETCH(bool, data);
    QFETCH(bool, hex);
    QFETCH(bool, noEncode);
    QCOMPARE(Actuators::LanAddressCaption(method), caption);
    QCOMPARE(Actuators::LanDataEnabled(method), data);
    QCOMPARE(Actuators::LanDataIsHex(method), hex);
    QCOMPARE(Actuators::LanNoEncodeShown(method), noEncode);
}

void TestLanCommand::wolAddressKeys_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower hex upper-cased") << QChar(u'a') << "A";
    QTest::newRow("upper hex") << QChar(u'F') << "F";
    QTest::newRow("digit") << QChar(u'0') << "0";
    QTest::newRow("colon") << QChar(u':') << ":";
    QTest::newRow("backspace") << kBackspace << QString(kBackspace);
    QTest::newRow("g refused") << QChar(u'g') << "";
    QTest::newRow("dash refused") << QChar(u'-') << "";
    QTest::newRow("blank refused") << QChar(u' ') << "";
    QTest::newRow("umlaut refused") << QChar(0xe4) << "";
}

void TestLanCommand::wolAddressKeys()
{
    QFETCH(QChar, key);
    QFETCH(QString, expected);
    QCOMPARE(shown(Actuators::FilterWolKey(key)), expected);
}

void TestLanCommand::hexDataKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first digit upper-cased") << "" << 0 << QChar(u'a') << "A";
    QTest::newRow("second digit") << "A" << 1 << QChar(u'B') << "B";
    QTest::newRow("third digit refused") << "AB" << 2 << QChar(u'C') << "";
    QTest::newRow("digit after a blank") << "AB " << 3 << QChar(u'c') << "C";
    QTest::newRow("two digits before the cursor inside") << "AB CD" << 2 << QChar(u'E') << "";
    QTest::newRow("one digit before the cursor inside") << "AB CD" << 1 << QChar(u'E') << "E";
    QTest::newRow("digits after the cursor do not count") << "AB CD" << 3 << QChar(u'1') << "1";
    QTest::newRow("pasted lower case counts") << "ab" << 2 << QChar(u'1') << "";
    QTest::newRow("blank after a byte") << "AB" << 2 << QChar(u' ') << " ";
    QTest::newRow("blank after a blank") << "AB " << 3 << QChar(u' ') << "";
    QTest::newRow("blank before a blank") << "AB CD" << 2 << QChar(u' ') << "";
    QTest::newRow("blank at the start") << "AB" << 0 << QChar(u' ') << " ";
    QTest::newRow("G refused") << "" << 0 << QChar(u'G') << "";
    QTest::newRow("comma refused") << "AB" << 2 << QChar(u',') << "";
    QTest::newRow("line end refused") << "AB" << 2 << QChar(u'\r') << "";
    QTest::newRow("backspace passes") << "ABC" << 3 << kBackspace << QString(kBackspace);
}

void TestLanCommand::hexDataKeys()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QChar, key);
    QFETCH(QString, expected);
    QCOMPARE(shown(Actuators::FilterHexDataKey(text, cursor, key)), expected);
}

void TestLanCommand::pcCommandText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("testing");
    QTest::addColumn<QString>("expected"); // "program": the program's path
    QTest::newRow("on command") << 7 << 1 << false << "program";
    QTest::newRow("off command") << 7 << 0 << false << "https://example.test/off";
    QTest::newRow("other numbers are off") << 7 << 3 << false << "https://example.test/off";
    QTest::newRow("LAN command not opened") << 8 << 1 << false << "";
    QTest::newRow("IR code not opened") << 9 << 0 << false << "";
    QTest::newRow("unknown id") << 99 << 1 << false << "";
    QTest::newRow("test of key 1") << 0 << 1 << true << "test 1";
    QTest::newRow("test of key 2") << 0 << 0 << true << "test 2";
    QTest::newRow("no test running") << 0 << 1 << false << "";
}

void TestLanCommand::pcCommandText()
{
    QFETCH(int, id);
    QFETCH(int, command);
    QFETCH(bool, testing);
    QFETCH(QString, expected);
    const Actuators::PcTestCommand test = [testing](int key) -> std::optional<QString> {
        if (!testing)
            return std::nullopt;
        return QStringLiteral("test %1").arg(key);
    };
    const QString want = expected == QLatin1String("program") ? m_program : expected;
    QCOMPARE(Actuators::PcCommandText(m_registry, id, command, test), want);
    // Without a test hook id 0 opens nothing; other ids never ask it.
    QCOMPARE(Actuators::PcCommandText(m_registry, id, command, {}), id == 0 ? QString() : want);
}

void TestLanCommand::classifiesCommandTexts_data()
{
    QTest::addColumn<QString>("text"); // %P the program, %D the document, %F the folder
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected"); // program path or URL
    QTest::newRow("executable file") << "%P" << int(Actuators::PcTarget::Program) << "%P";
    QTest::newRow("blanks around") << "  %P  " << int(Actuators::PcTarget::Program) << "%P";
    QTest::newRow("document") << "%D" << int(Actuators::PcTarget::Document) << "file://%D";
    QTest::newRow("folder") << "%F" << int(Actuators::PcTarget::Document) << "file://%F";
    QTest::newRow("web address") << "https://example.test/a?b=1" << int(Actuators::PcTarget::Address)
                                 << "https://example.test/a?b=1";
    QTest::newRow("host name") << "www.example.test" << int(Actuators::PcTarget::Address) << "http://www.example.test";
    QTest::newRow("mail") << "mailto:info@example.test" << int(Actuators::PcTarget::Address) << "mailto:info@example.test";
    QTest::newRow("program on the search path") << "sh" << int(Actuators::PcTarget::Program) << "%S";
    QTest::newRow("empty") << "" << int(Actuators::PcTarget::None) << "";
    QTest::newRow("blank") << "   " << int(Actuators::PcTarget::None) << "";
}

void TestLanCommand::classifiesCommandTexts()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    const auto fill = [this](QString s) {
        return s.replace(QLatin1String("%P"), m_program)
            .replace(QLatin1String("%D"), m_document)
            .replace(QLatin1String("%F"), m_dir.path())
            .replace(QLatin1String("%S"), QStandardPaths::findExecutable(QStringLiteral("sh")));
    };
    if (expected == QLatin1String("%S") && QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
        QSKIP("no sh on the search path");
    const Actuators::PcTarget t = Actuators::ClassifyPcCommand(fill(text));
    QCOMPARE(int(t.kind), kind);
    QCOMPARE(kind == Actuators::PcTarget::Program ? t.program : t.url.toString(), fill(expected));
}

void TestLanCommand::runsOnlyWhatTheRegistryHolds()
{
    RecordingOpener opener;
    QVERIFY(Actuators::RunPcCommand(m_registry, 7, 1, {}, opener));
    QVERIFY(Actuators::RunPcCommand(m_registry, 7, 0, {}, opener));
    QVERIFY(!Actuators::RunPcCommand(m_registry, 8, 1, {}, opener));
    QVERIFY(!Actuators::RunPcCommand(m_registry, 42, 1, {}, opener));
    QVERIFY(!Actuators::RunPcCommand(m_registry, 0, 1, {}, opener));
    QCOMPARE(opener.opened.size(), 2);
    QCOMPARE(int(opener.opened[0].kind), int(Actuators::PcTarget::Program));
    QCOMPARE(opener.opened[0].program, m_program);
    QCOMPARE(int(opener.opened[1].kind), int(Actuators::PcTarget::Address));
    QCOMPARE(opener.opened[1].url, QUrl(QStringLiteral("https://example.test/off")));

    // The process-wide opener is the one a test installs, until it is taken away.
    Actuators::PcCommandOpener::setInstanceForTesting(&opener);
    QCOMPARE(&Actuators::PcCommandOpener::instance(), static_cast<Actuators::PcCommandOpener *>(&opener));
    QVERIFY(Actuators::RunPcCommand(m_registry, 7, 1, {}));
    QCOMPARE(opener.opened.size(), 3);
    Actuators::PcCommandOpener::setInstanceForTesting(nullptr);
    QVERIFY(&Actuators::PcCommandOpener::instance() != static_cast<Actuators::PcCommandOpener *>(&opener));
}

QTEST_GUILESS_MAIN(TestLanCommand)
#include "test_lancommand.moc"
