// config.xml on small configurations (expected texts written by hand), its escapes, and
// the driver that writes the four description files.
#include <QtTest>

#include "actuators/CommandEncoding.h"
#include "generate/AstroInc.h"
#include "generate/CodesInc.h"
#include "generate/ConfigXml.h"
#include "generate/DeviceSettings.h"
#include "generate/ScenesInc.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

#include <QXmlStreamReader>

// The actuator checks share one path: a record from node() or zone(), adjusted through with(),
// goes into actuatorElement(), which generates a whole document around it and cuts the element out
// again. crlf() and entry() build the expected side, and the comparison is byte for byte, so
// order, line ends and escaping all count. Data-driven tests carry a TTreeDataAktor in a QTest
// column, which requires the metatype declared here. The file driver runs in temporary folders,
// and the last test parses larger documents and compares element counts with the tree. Each test
// builds its own configuration and settings, so they depend on no order.
Q_DECLARE_METATYPE(TTreeDataAktor)

namespace {

// A scene started by hand. The number is narrowed to quint8, so a value above 255 would wrap.
// Passing active as false gives a scene that must not reach config.xml.
TTreeData manual(int number, const QString &text, bool active = true)
{
    TTreeData d;
    d.kind = nkManual;
    d.sceneNumber = quint8(number);
    d.text = text;
    d.active = active;
    return d;
}

// Fields without a parameter keep the defaults of TTreeDataAktor, so a test row states just what
// matters to it. The index comes back in the output as the id at the end of each command, for
// example "&id=4".
TTreeDataAktor node(qint32 index, quint8 protocol, quint8 switchType, const QString &name)
{
    TTreeDataAktor a;
    a.Index = index;
    a.Protocol = protocol;
    a.SwitchType = switchType;
    a.Name = name;
    return a;
}

// Zones and actuators are the same record type in the same tree; protocol 0 with the Zone switch
// type makes the difference here.
TTreeDataAktor zone(qint32 index, const QString &name)
{
    return node(index, 0, ActSwitch::Zone, name);
}

// Takes the value as a copy, lets the function change that copy and returns it. A record with
// extra fields can therefore be built inside a single expression, such as a newRow() line or an
// appendChild() call.
template<class T, class F>
T with(T v, F f)
{
    f(v);
    return v;
}

// The text passed in must contain bare \n line ends: an existing \r\n would turn into \r\r\n.
QByteArray crlf(const char *text)
{
    QByteArray t(text);
    t.replace("\n", "\r\n");
    return t;
}

// The actuator element of one actuator, alone in one zone, without the frame.
QByteArray actuatorElement(const TTreeDataAktor &a, const DeviceSettings &s = {})
{
    // A real zone surrounds the actuator because the generator works on a complete configuration.
    // Tests that pass no settings get the defaults, which hold no extender addresses.
    Configuration cfg;
    cfg.actuators.appendChild(zone(1, QStringLiteral("Z")))->appendChild(a);
    const QByteArray all = Generate::GenerateConfigXml(cfg, s);
    // The closing bracket in the search text matters: "<actuator>" does not match the surrounding
    // "<actuators>" tag, and the same holds for the end tag below.
    const qsizetype from = all.indexOf("<actuator>");
    const qsizetype to = all.lastIndexOf("</actuator>\r\n");
    // 13 is the length of "</actuator>\r\n": 11 characters for the tag and 2 for the line end. The
    // result thus includes the final line end, as the expected texts do.
    return all.mid(from, to + 13 - from);
}

// The parameter must be handed over already escaped, with "&amp;id=" and not "&id=", because the
// helper only wraps it. A wrong escape in the generator then shows up as a difference.
QByteArray entry(const char *name, const QByteArray &param)
{
    return QByteArray("<command>\r\n<name>") + name + "</name>\r\n<param>" + param + "</param>\r\n</command>\r\n";
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is no test of its own: it fills
// the rows for the slot with the same name, which then runs once per row.
class TestConfigXml : public QObject
{
    Q_OBJECT
private slots:
    void wholeFile();
    void noScenes();
    void escapes();
    void typeLines_data();
    void typeLines();
    void commandLists_data();
    void commandLists();
    void levelEntries();
    void extenderEntries();
    void camera_data();
    void camera();
    void writesFourFiles();
    void writeFailureStops();
    void wellFormedForSampleConfigurations();
};

// Covers the frame and the order of the parts: scenes first, then the top level of the actuator
// tree in tree order, whether an entry is a zone or a lone actuator.
void TestConfigXml::wholeFile()
{
    Configuration cfg;
    cfg.scenes.appendChild(manual(1, QStringLiteral("Büro")));
    // A scene without a name gets one made from its number, here "Szene 7".
    cfg.scenes.appendChild(manual(7, QString()));
    // Disabled, so neither the name nor "scene=8" may appear in the expected text.
    cfg.scenes.appendChild(manual(8, QStringLiteral("Aus"), false));
    // Enabled but not manual. The scene list takes only entries that are both, so this one must be
    // missing for its kind alone.
    TTreeData timer;
    timer.kind = nkTimeTrigger;
    timer.active = true;
    cfg.scenes.appendChild(timer);

    // Its element stands directly below the root, without a zone around it. The type line and the
    // 11 steps appear even though the command list stays empty.
    cfg.actuators.appendChild(node(10, ActProto::Ikea, 1, QStringLiteral("Lampe"))); // outside any zone
    // The placeholder name "%zone%1" is written as "Zone 1". The blank is escaped after the
    // replacement, which gives "Zone&#32;1".
    ActuatorNode *z1 = cfg.actuators.appendChild(zone(1, QStringLiteral("%zone%1")));
    z1->appendChild(with(node(3, ActProto::IT, 0, QStringLiteral("%actuator%3")), [](auto &a) {
        a.DeviceId = 0x974500;
        a.Extender = 2;
    }));
    cfg.actuators.appendChild(zone(2, QStringLiteral("Leer"))); // empty: left out
    ActuatorNode *z4 = cfg.actuators.appendChild(zone(4, QStringLiteral("Küche")));
    // The word myip in the code is replaced by the host of the dynamic DNS address. The whole URL
    // is then percent-encoded, so ":" becomes %3A and "/" becomes %2F.
    z4->appendChild(with(node(5, ActProto::IPCamera, 14, QStringLiteral("Cam")), [](auto &a) {
        a.Code1 = QStringLiteral("myip:8080/video");
    }));
    // This protocol yields neither type lines nor commands, but the actuator is still listed by
    // name.
    z4->appendChild(node(6, ActProto::AlexaBell, 28, QStringLiteral("Klingel")));

    DeviceSettings s;
    s.selectedDevice = QStringLiteral("192.168.1.50");
    s.extenderIP[2] = QStringLiteral("192.168.1.60");
    s.dynDnsAddress = QStringLiteral("http://0011aabbccdd.example.net");

    // Two forms of an empty command list occur below and both are intended by the comparison: a
    // line end between the tags for an ordinary actuator, none for the camera. "Leer" must not
    // appear, because a zone without children is skipped completely.
    const QByteArray expected = crlf(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<domora>\n"
        "<lightscenes>\n"
        "<scene>\n"
        "<name>B&#252;ro</name>\n"
        "<param>scene=1</param>\n"
        "</scene>\n"
        "<scene>\n"
        "<name>Szene 7</name>\n"
        "<param>scene=7</param>\n"
        "</scene>\n"
        "</lightscenes>\n"
        "<actuator>\n"
        "<name>Lampe</name>\n"
        "<type>ikea</type>\n"
        "<steps>11</steps>\n"
        "<commandlist>\n"
        "</commandlist>\n"
        "</actuator>\n"
        "<zone>\n"
        "<zonename>Zone&#32;1</zonename>\n"
        "<actuators>\n"
        "<actuator>\n"
        "<name>Aktor&#32;3</name>\n"
        "<type>trust</type>\n"
        "<steps>0</steps>\n"
        "<commandlist>\n"
        "<command>\n"
        "<name>on</name>\n"
        "<param>cmd=ext,192.168.1.60,on,typ,it,did,974500,aid,3,acmd,1,seq,6&amp;id=3</param>\n"
        "</command>\n"
        "<command>\n"
        "<name>toggle</name>\n"
        "<param>cmd=ext,192.168.1.60,toggle,typ,it,did,974500,aid,3,acmd,2,seq,6&amp;id=3</param>\n"
        "</command>\n"
        "<command>\n"
        "<name>off</name>\n"
        "<param>cmd=ext,192.168.1.60,off,typ,it,did,974500,aid,3,acmd,0,seq,6&amp;id=3</param>\n"
        "</command>\n"
        "</commandlist>\n"
        "</actuator>\n"
        "</actuators>\n"
        "</zone>\n"
        "<zone>\n"
        "<zonename>K&#252;che</zonename>\n"
        "<actuators>\n"
        "<actuator>\n"
        "<name>Cam</name>\n"
        "<type>ipcam</type>\n"
        "<steps>0</steps>\n"
        "<url>http%3A%2F%2F0011aabbccdd.example.net%3A8080%2Fvideo</url>\n"
        "<commandlist></commandlist>\n"
        "</actuator>\n"
        "<actuator>\n"
        "<name>Klingel</name>\n"
        "<commandlist>\n"
        "</commandlist>\n"
        "</actuator>\n"
        "</actuators>\n"
        "</zone>\n"
        "</domora>\n");
    QCOMPARE(Generate::GenerateConfigXml(cfg, s), expected);
}

// The lightscenes pair is written even with nothing inside, unlike an empty zone, which is
// dropped.
void TestConfigXml::noScenes()
{
    Configuration cfg;
    QCOMPARE(Generate::GenerateConfigXml(cfg, DeviceSettings{}),
             crlf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<domora>\n<lightscenes>\n</lightscenes>\n</domora>\n"));
}

// Two escapes are in use. CharRefEscape turns characters into numeric references and serves names;
// XmlEscape uses the five named XML entities and serves command parameters.
void TestConfigXml::escapes()
{
    QCOMPARE(Generate::CharRefEscape(QStringLiteral("Büro")), QStringLiteral("B&#252;ro"));
    // The blank becomes a reference, while letters and the four marks "-", ".", "_" and "~" pass
    // unchanged.
    QCOMPARE(Generate::CharRefEscape(QStringLiteral("a b-c.d_e~f")), QStringLiteral("a&#32;b-c.d_e~f"));
    // The euro sign is byte 128 in Windows-1252, so the reference is &#128; and not the Unicode
    // number 8364.
    QCOMPARE(Generate::CharRefEscape(QStringLiteral("€&")), QStringLiteral("&#128;&#38;")); // Windows-1252 bytes
    QCOMPARE(Generate::XmlEscape(QStringLiteral("{\"on\": true}")), QStringLiteral("{&quot;on&quot;: true}"));
    QCOMPARE(Generate::XmlEscape(QStringLiteral("a&b<c>'d'")), QStringLiteral("a&amp;b&lt;c&gt;&apos;d&apos;"));
    // An ampersand is escaped even when it already begins an entity. The function must therefore
    // be applied exactly once to a text; a second pass would change it again.
    QCOMPARE(Generate::XmlEscape(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));

    TTreeDataAktor a;
    a.Index = 12;
    // A name ending in "%" keeps its text in the name element, but the command word becomes "dim".
    // The JSON quotes and the ampersand before the id are both escaped, since they stand inside
    // XML text.
    QCOMPARE(Generate::BuildCommandEntry(QStringLiteral("37%"), QStringLiteral("{\"on\": true}"), a, EncoderContext{}),
             QString::fromLatin1(entry("37%", "cmd=dim,{&quot;on&quot;: true}&amp;id=12")));
}

// Protocols and switch types are given as plain numbers, so these rows also fix the numeric values
// that lead to each type name.
void TestConfigXml::typeLines_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("switchType");
    QTest::addColumn<QByteArray>("lines"); // between the name and the command list (or camera URL)
    // The type and steps lines come as a pair or not at all. An empty QByteArray in a row
    // therefore means that both are absent.
    auto type = [](const char *t, int steps) {
        return QByteArray("<type>") + t + "</type>\r\n<steps>" + QByteArray::number(steps) + "</steps>\r\n";
    };
    QTest::newRow("fs20 switch") << 3 << 0 << type("fs20", 0);
    QTest::newRow("fs20 dimmer") << 3 << 1 << type("fs20", 17);
    QTest::newRow("trust dimmer") << 4 << 1 << type("trust", 17);
    QTest::newRow("ikea switch") << 6 << 0 << type("ikea", 0);
    QTest::newRow("ikea dimmer") << 6 << 1 << type("ikea", 11);
    // The dimmer switch type alone does not give steps; the protocol decides too. FS20 and Trust
    // dimmers get 17, Ikea 11, while Uniroll and Gira stay at 0.
    QTest::newRow("uniroll: no dimmer steps") << 7 << 1 << type("uniroll", 0);
    // Sonos gets 17 steps even with switch type 0, because here the steps do not depend on the
    // dimmer type.
    QTest::newRow("sonos") << 12 << 0 << type("sonos", 17);
    QTest::newRow("infrared") << 13 << 13 << type("infared", 0);
    QTest::newRow("ip camera") << 14 << 14 << type("ipcam", 0);
    QTest::newRow("gira dimmer") << 15 << 1 << type("insta", 0);
    QTest::newRow("smoke detector") << 16 << 16 << type("smoke", 0);
    QTest::newRow("lan") << 17 << 17 << type("http", 0);
    QTest::newRow("romotec: none") << 18 << 10 << QByteArray();
    QTest::newRow("433 MHz: none") << 19 << 19 << QByteArray();
    QTest::newRow("siro: none") << 23 << 10 << QByteArray();
    QTest::newRow("hue dimmer: none") << 32 << 1 << QByteArray();
}

// Cuts out what lies between the name line and the next known tag, so an unexpected extra line
// fails the row as well.
void TestConfigXml::typeLines()
{
    QFETCH(int, protocol);
    QFETCH(int, switchType);
    QFETCH(QByteArray, lines);
    const QByteArray el = actuatorElement(node(2, quint8(protocol), quint8(switchType), QStringLiteral("A")));
    const QByteArray head = "<actuator>\r\n<name>A</name>\r\n";
    QVERIFY(el.startsWith(head));
    qsizetype end = el.indexOf("<commandlist>");
    const qsizetype url = el.indexOf("<url>");
    // A camera has its URL before the command list, so the earlier of the two tags ends the
    // section. Without this the URL would be taken for part of the type lines.
    if (url >= 0 && (end < 0 || url < end))
        end = url;
    // If neither tag is found, end is -1 and the test stops here, before mid() gets a negative
    // length, which Qt reads as "up to the end".
    QVERIFY(end >= head.size());
    QCOMPARE(el.mid(head.size(), end - head.size()), lines);
}

// Each row holds one actuator and its complete element. The order of the entries is part of the
// expectation and differs by protocol.
void TestConfigXml::commandLists_data()
{
    QTest::addColumn<TTreeDataAktor>("actuator");
    QTest::addColumn<QByteArray>("element");

    // The channel comes from Address. The entry order is up, down, stop, while the action numbers
    // are 0, 2, 1, so the position in the list does not give the number.
    const QByteArray uniHead = "<actuator>\r\n<name>U</name>\r\n<type>uniroll</type>\r\n<steps>0</steps>\r\n<commandlist>\r\n";
    QTest::newRow("uniroll") << with(node(4, ActProto::Uniroll, 0, QStringLiteral("U")), [](auto &a) { a.Address = 2; })
                             << uniHead + entry("up", "cmd=up,typ,uni,ch,2,acmd,0,seq,6&amp;id=4")
            + entry("down", "cmd=down,typ,uni,ch,2,acmd,2,seq,6&amp;id=4")
            + entry("stop", "cmd=stop,typ,uni,ch,2,acmd,1,seq,6&amp;id=4") + "</commandlist>\r\n</actuator>\r\n";

    // This blind type has just two entries, up with action 1 and down with action 0. There is no
    // stop entry as there is for Uniroll.
    QTest::newRow("fs20 blind") << with(node(4, ActProto::FS20, ActSwitch::BlindLR, QStringLiteral("J")), [](auto &a) { a.DeviceId = 0x10; })
                                << QByteArray("<actuator>\r\n<name>J</name>\r\n<type>fs20</type>\r\n<steps>0</steps>\r\n<commandlist>\r\n")
            + entry("up", "cmd=up,typ,fs,did,10,acmd,1,seq,3&amp;id=4")
            + entry("down", "cmd=down,typ,fs,did,10,acmd,0,seq,3&amp;id=4") + "</commandlist>\r\n</actuator>\r\n";

    // A Trust blind drives up and down with its slots 0 and 1 (R/L already swapped there).
    QTest::newRow("trust blind R/L") << with(node(4, ActProto::IT, ActSwitch::BlindRL, QStringLiteral("J")), [](auto &a) { a.DeviceId = 0x974500; })
                                     << QByteArray("<actuator>\r\n<name>J</name>\r\n<type>trust</type>\r\n<steps>0</steps>\r\n<commandlist>\r\n")
            + entry("up", "cmd=up,typ,it,did,974500,aid,4,acmd,0,seq,6&amp;id=4")
            + entry("down", "cmd=down,typ,it,did,974500,aid,4,acmd,1,seq,6&amp;id=4") + "</commandlist>\r\n</actuator>\r\n";

    // On sends Code1 and off sends Code2. There is no code for toggle, so its command is the fixed
    // word, giving "cmd=toggle,toggle". Repeats appears as seq.
    QTest::newRow("ir: fixed toggle") << with(node(8, ActProto::IR, 13, QStringLiteral("TV")), [](auto &a) {
        a.Code1 = QStringLiteral("1A");
        a.Code2 = QStringLiteral("2B");
        a.Repeats = 1;
    }) << QByteArray("<actuator>\r\n<name>TV</name>\r\n<type>infared</type>\r\n<steps>0</steps>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,ir,seq,1,dta,1A&amp;id=8") + entry("toggle", "cmd=toggle,toggle&amp;id=8")
            + entry("off", "cmd=off,typ,ir,seq,1,dta,2B&amp;id=8") + "</commandlist>\r\n</actuator>\r\n";

    // Same scheme as infrared, with two stored codes and a fixed toggle, but without type and
    // steps lines.
    QTest::newRow("868 MHz: fixed toggle") << with(node(8, ActProto::Rf868, 20, QStringLiteral("R")), [](auto &a) {
        a.Code1 = QStringLiteral("1A");
        a.Code2 = QStringLiteral("2B");
        a.Repeats = 1;
    }) << QByteArray("<actuator>\r\n<name>R</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,rf8,seq,1,dta,1A&amp;id=8") + entry("toggle", "cmd=toggle,toggle&amp;id=8")
            + entry("off", "cmd=off,typ,rf8,seq,1,dta,2B&amp;id=8") + "</commandlist>\r\n</actuator>\r\n";

    // Only the codes are sent: this command form has no seq part, unlike the two rows before.
    QTest::newRow("homematic: fixed toggle") << with(node(8, ActProto::Homematic, 25, QStringLiteral("H")), [](auto &a) {
        a.Code1 = QStringLiteral("0B");
        a.Code2 = QStringLiteral("0C");
    }) << QByteArray("<actuator>\r\n<name>H</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,rfh,dta,0B&amp;id=8") + entry("toggle", "cmd=toggle,toggle&amp;id=8")
            + entry("off", "cmd=off,typ,rfh,dta,0C&amp;id=8") + "</commandlist>\r\n</actuator>\r\n";

    // No codes or device id are needed; the index 6 serves as aid, and the action is 1 for on and
    // 0 for off.
    QTest::newRow("pc command: fixed toggle") << node(6, ActProto::PcCommand, 31, QStringLiteral("P"))
                                              << QByteArray("<actuator>\r\n<name>P</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,pc,aid,6,acmd,1&amp;id=6") + entry("toggle", "cmd=toggle,toggle&amp;id=6")
            + entry("off", "cmd=off,typ,pc,aid,6,acmd,0&amp;id=6") + "</commandlist>\r\n</actuator>\r\n";

    // The device id is padded to six hexadecimal digits, so 0xABCDE is written as 0ABCDE. The
    // actions are 3 for on and 2 for off, where the siren in the next row uses 1 and 0.
    QTest::newRow("olympia remote: fixed toggle") << with(node(9, ActProto::OlympiaRemote, 27, QStringLiteral("O")), [](auto &a) {
        a.DeviceId = 0xABCDE;
    }) << QByteArray("<actuator>\r\n<name>O</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,ol,did,0ABCDE,acmd,3&amp;id=9") + entry("toggle", "cmd=toggle,toggle&amp;id=9")
            + entry("off", "cmd=off,typ,ol,did,0ABCDE,acmd,2&amp;id=9") + "</commandlist>\r\n</actuator>\r\n";

    QTest::newRow("siren: no type lines") << node(9, ActProto::OlympiaSiren, 22, QStringLiteral("S"))
                                          << QByteArray("<actuator>\r\n<name>S</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,ol,did,0,acmd,1&amp;id=9") + entry("toggle", "cmd=toggle,toggle&amp;id=9")
            + entry("off", "cmd=off,typ,ol,did,0,acmd,0&amp;id=9") + "</commandlist>\r\n</actuator>\r\n";

    // Here toggle has a command of its own with action 2, and it comes after off. The fourth
    // entry, "my", sends action 3.
    QTest::newRow("somfy switch") << with(node(2, ActProto::Somfy, 0, QStringLiteral("M")), [](auto &a) { a.DeviceId = 0x10; })
                                  << QByteArray("<actuator>\r\n<name>M</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on,typ,som,did,10,aid,2,acmd,1,seq,3&amp;id=2")
            + entry("off", "cmd=off,typ,som,did,10,aid,2,acmd,0,seq,3&amp;id=2")
            + entry("toggle", "cmd=toggle,typ,som,did,10,aid,2,acmd,2,seq,3&amp;id=2")
            + entry("my", "cmd=my,typ,som,did,10,aid,2,acmd,3,seq,3&amp;id=2") + "</commandlist>\r\n</actuator>\r\n";

    // Six entries with actions 0, 2, 1, 5, 6 and 7. Names of two words keep their blank both in
    // the name element and after "cmd=".
    QTest::newRow("romotec") << with(node(2, ActProto::Romotec, 10, QStringLiteral("R")), [](auto &a) { a.DeviceId = 0x21; })
                             << QByteArray("<actuator>\r\n<name>R</name>\r\n<commandlist>\r\n")
            + entry("up", "cmd=up,typ,rom,did,21,acmd,0,seq,4&amp;id=2")
            + entry("down", "cmd=down,typ,rom,did,21,acmd,2,seq,4&amp;id=2")
            + entry("stop", "cmd=stop,typ,rom,did,21,acmd,1,seq,4&amp;id=2")
            + entry("up long", "cmd=up long,typ,rom,did,21,acmd,5,seq,4&amp;id=2")
            + entry("down long", "cmd=down long,typ,rom,did,21,acmd,6,seq,4&amp;id=2")
            + entry("center", "cmd=center,typ,rom,did,21,acmd,7,seq,4&amp;id=2") + "</commandlist>\r\n</actuator>\r\n";

    // The path is put together from Url1, HueUser and Address: "h", "u" and group 2 give
    // "h/api/u/groups/2/action".
    const QString hueTarget = QStringLiteral("typ,put,uri,h/api/u/groups/2/action,dta,");
    // A scene can only be activated, so both entries carry the same body. The JSON {"scene": "k"}
    // is percent-encoded, which leaves nothing in it for the XML escape to change.
    QTest::newRow("hue scene: on and off both activate") << with(node(7, ActProto::Hue, ActSwitch::Pulse, QStringLiteral("H")), [](auto &a) {
        a.Url1 = QStringLiteral("h"); a.HueUser = QStringLiteral("u"); a.Address = 2; a.HueKey = QStringLiteral("k");
    }) << QByteArray("<actuator>\r\n<name>H</name>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on," + hueTarget.toLatin1() + "%7B%22scene%22%3A%20%22k%22%7D&amp;id=7")
            + entry("off", "cmd=off," + hueTarget.toLatin1() + "%7B%22scene%22%3A%20%22k%22%7D&amp;id=7")
            + "</commandlist>\r\n</actuator>\r\n";

    // The part that all twelve Gira commands have in common. The device id 0xA is written with two
    // digits as 0A.
    const QByteArray gh = "typ,in,did,0A,hc,0,ch,1,";
    // Although this is a dimmer, it has 0 steps and no percent entries. Dimming works through
    // dimup and dimdown with actions 21 and 22, and scene1 to scene5 use actions 5 to 9.
    QTest::newRow("gira dimmer") << with(node(5, ActProto::Gira, 1, QStringLiteral("G")), [](auto &a) {
        a.DeviceId = 0xA; a.SubAddress = 1;
    }) << QByteArray("<actuator>\r\n<name>G</name>\r\n<type>insta</type>\r\n<steps>0</steps>\r\n<commandlist>\r\n")
            + entry("on", "cmd=on," + gh + "acmd,1,seq,4&amp;id=5") + entry("toggle", "cmd=toggle," + gh + "acmd,2,seq,4&amp;id=5")
            + entry("off", "cmd=off," + gh + "acmd,0,seq,4&amp;id=5") + entry("scene1", "cmd=scene1," + gh + "acmd,5,seq,4&amp;id=5")
            + entry("scene2", "cmd=scene2," + gh + "acmd,6,seq,4&amp;id=5") + entry("scene3", "cmd=scene3," + gh + "acmd,7,seq,4&amp;id=5")
            + entry("scene4", "cmd=scene4," + gh + "acmd,8,seq,4&amp;id=5") + entry("scene5", "cmd=scene5," + gh + "acmd,9,seq,4&amp;id=5")
            + entry("masteron", "cmd=masteron," + gh + "acmd,10,seq,4&amp;id=5")
            + entry("masteroff", "cmd=masteroff," + gh + "acmd,11,seq,4&amp;id=5")
            + entry("dimup", "cmd=dimup," + gh + "acmd,21,seq,4&amp;id=5")
            + entry("dimdown", "cmd=dimdown," + gh + "acmd,22,seq,4&amp;id=5") + "</commandlist>\r\n</actuator>\r\n";
}

// Comparing the complete element, and not single entries, also catches entries too many and
// entries in the wrong place.
void TestConfigXml::commandLists()
{
    QFETCH(TTreeDataAktor, actuator);
    QFETCH(QByteArray, element);
    QCOMPARE(actuatorElement(actuator), element);
}

// The 17 percentages are sixteenths of 100, rounded down: step 6 is 600 / 16 = 37.5 and becomes
// "37%".
void TestConfigXml::levelEntries()
{
    // FS20 dimmer: on, toggle, off, dimup, dimdown and 17 level entries named by percent.
    TTreeDataAktor fs = node(3, ActProto::FS20, ActSwitch::Dimmer, QStringLiteral("D"));
    fs.DeviceId = 0x10;
    const QByteArray el = actuatorElement(fs);
    QVERIFY(el.contains("<type>fs20</type>\r\n<steps>17</steps>"));
    // 5 named entries plus 17 levels make 22.
    QCOMPARE(el.count("<command>"), 22);
    // The two ends are plain commands: 0% is action 0 and 100% is action 1. Only the levels
    // between them use action 5 with a lvl value, such as lvl 6 for 37%.
    QVERIFY(el.contains(entry("0%", "cmd=dim,typ,fs,did,10,acmd,0,seq,3&amp;id=3")));
    QVERIFY(el.contains(entry("37%", "cmd=dim,typ,fs,did,10,aid,3,acmd,5,lvl,6,seq,3&amp;id=3")));
    QVERIFY(el.contains(entry("100%", "cmd=dim,typ,fs,did,10,acmd,1,seq,3&amp;id=3")));
    const char *names[] = {"0%", "6%", "12%", "18%", "25%", "31%", "37%", "43%", "50%",
                           "56%", "62%", "68%", "75%", "81%", "87%", "93%", "100%"};
    qsizetype at = 0;
    for (const char *n : names) {
        // Each search starts where the previous name was found, so a name that stands too early is
        // not found and gives -1. Position 0 cannot be a hit, since the element begins with its
        // own tag.
        at = el.indexOf(QByteArray("<name>") + n + "</name>", at);
        QVERIFY2(at > 0, n); // present and in order
    }

    // Trust: level entries only for a dimmer with a DeviceId above 4096.
    TTreeDataAktor it = node(3, ActProto::IT, ActSwitch::Dimmer, QStringLiteral("T"));
    it.DeviceId = 0x96; // the old address-switch form
    // 0x96 is 150 and thus below the limit, which leaves only on, toggle and off in spite of the
    // dimmer type.
    QCOMPARE(actuatorElement(it).count("<command>"), 3);
    it.DeviceId = 0x974500;
    QCOMPARE(actuatorElement(it).count("<command>"), 22);

    // Sonos: percent entries take the slot of the percentage.
    TTreeDataAktor son = node(4, ActProto::Sonos, 12, QStringLiteral("S"));
    son.SonosIP = QStringLiteral("1.2.3.4");
    const QByteArray sel = actuatorElement(son);
    QVERIFY(sel.contains("<type>sonos</type>\r\n<steps>17</steps>"));
    // 17 levels and 8 other entries.
    QCOMPARE(sel.count("<command>"), 25);
    // The lvl value is the percentage itself, 37, and not the step number 6 that an FS20 dimmer
    // sends.
    QVERIFY(sel.contains(entry("37%", "cmd=dim,typ,son,cmd,vol,lvl,37,ip,1.2.3.4,aid,4&amp;id=4")));
    QVERIFY(sel.contains(entry("on", "cmd=on,typ,son,cmd,play,ip,1.2.3.4,aid,4&amp;id=4")));
    QVERIFY(sel.contains(entry("vol -", "cmd=vol -,typ,son,cmd,voldn,lvl,0,ip,1.2.3.4,aid,4&amp;id=4")));
}

void TestConfigXml::extenderEntries()
{
    // Behind an extender every entry reads "cmd=ext,ADDRESS,NAME,COMMAND": the prefix stands
    // once, before the name, whether the command slot carried it or not.
    DeviceSettings s;
    // The selected device is stored with a suffix after the blank. Extender addresses are compared
    // with the part before it, otherwise extender 3 would not be recognised as the same gateway.
    s.selectedDevice = QStringLiteral("192.168.1.50 Domora");
    s.extenderIP[2] = QStringLiteral("192.168.1.60");
    s.extenderIP[3] = QStringLiteral("192.168.1.50");

    TTreeDataAktor rom = node(2, ActProto::Romotec, 10, QStringLiteral("R"));
    rom.DeviceId = 0x21;
    rom.Extender = 2;
    const QByteArray r = actuatorElement(rom, s);
    QVERIFY(r.contains(entry("up", "cmd=ext,192.168.1.60,up,typ,rom,did,21,acmd,0,seq,4&amp;id=2")));     // slot 2
    QVERIFY(r.contains(entry("stop", "cmd=ext,192.168.1.60,stop,typ,rom,did,21,acmd,1,seq,4&amp;id=2"))); // slot 119
    QVERIFY(r.contains(entry("up long", "cmd=ext,192.168.1.60,up long,typ,rom,did,21,acmd,5,seq,4&amp;id=2"))); // slot 4
    QVERIFY(r.contains(entry("center", "cmd=ext,192.168.1.60,center,typ,rom,did,21,acmd,7,seq,4&amp;id=2")));
    // Six entries and six prefixes: together with the checks above this shows that no entry has
    // the prefix twice or lacks it.
    QCOMPARE(r.count("ext,"), 6);

    TTreeDataAktor ir = node(8, ActProto::IR, 13, QStringLiteral("TV"));
    ir.Code1 = QStringLiteral("1A");
    ir.Repeats = 1;
    ir.Extender = 2;
    const QByteArray i = actuatorElement(ir, s);
    QVERIFY(i.contains(entry("on", "cmd=ext,192.168.1.60,on,typ,ir,seq,1,dta,1A&amp;id=8")));
    // The fixed toggle is routed as well, so the prefix does not depend on the command coming from
    // a stored code.
    QVERIFY(i.contains(entry("toggle", "cmd=ext,192.168.1.60,toggle,toggle&amp;id=8")));
    QCOMPARE(i.count("ext,"), 3);

    // Extender 3 is the selected gateway itself: no prefix anywhere.
    rom.Extender = 3;
    QVERIFY(!actuatorElement(rom, s).contains("ext,"));
    // The positive check is needed because the one before it would also pass on an empty element.
    QVERIFY(actuatorElement(rom, s).contains(entry("up", "cmd=up,typ,rom,did,21,acmd,0,seq,4&amp;id=2")));
}

// The columns are the camera code as entered, the dynamic DNS address from the settings and the
// encoded URL expected from both.
void TestConfigXml::camera_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("dyndns");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("myip replaced") << "myip:8080/video" << "http://abc.example.net"
                                   << QByteArray("http%3A%2F%2Fabc.example.net%3A8080%2Fvideo");
    // With no dynamic DNS address the word myip stays in the URL as it is; the entry is not
    // dropped.
    QTest::newRow("no dynamic DNS shown") << "myip:8080/video" << ""
                                          << QByteArray("http%3A%2F%2Fmyip%3A8080%2Fvideo");
    // A code without the placeholder keeps its own host even when a dynamic DNS address is set.
    QTest::newRow("no placeholder") << "192.168.1.9/snap.jpg" << "http://abc.example.net"
                                    << QByteArray("http%3A%2F%2F192.168.1.9%2Fsnap.jpg");
}

void TestConfigXml::camera()
{
    QFETCH(QString, code);
    QFETCH(QString, dyndns);
    QFETCH(QByteArray, url);
    TTreeDataAktor cam = node(5, ActProto::IPCamera, 14, QStringLiteral("C"));
    cam.Code1 = code;
    DeviceSettings s;
    s.dynDnsAddress = dyndns;
    // The URL is followed directly by an empty command list, so a camera offers no commands.
    QVERIFY(actuatorElement(cam, s).contains("<url>" + url + "</url>\r\n<commandlist></commandlist>\r\n"));
}

// Checks that each generator's output lands in the file with the right name. What config.xml and
// astro.inc contain is compared with a direct generator call, since other tests cover it.
void TestConfigXml::writesFourFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Configuration cfg;
    cfg.scenes.appendChild(manual(1, QStringLiteral("Büro")));
    TTreeData sender;
    // A sender trigger appears in two files: as a condition in scenes.inc and as a code in
    // codes.inc. The manual scene must show up only in the first.
    sender.kind = nkSenderTrigger;
    sender.active = true;
    sender.senderType = 4;
    sender.senderCode = 0x5A3F;
    cfg.scenes.appendChild(sender);
    DeviceSettings s;
    const QString folder = dir.filePath(QStringLiteral("html_temp"));
    // A file from a previous transfer is overwritten, not appended to.
    QVERIFY(QDir().mkpath(folder));
    {
        QFile old(folder + QStringLiteral("/scenes.inc"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The new content has just 30 bytes. If the file were opened without being truncated, the
        // rest of the 5000 would still follow it. The inner block closes the file before the
        // driver writes to it.
        old.write(QByteArray(5000, 'x'));
    }
    QString error;
    QVERIFY2(Generate::WriteDescriptionFiles(folder, cfg, s, &error), qPrintable(error));
    // A file that cannot be opened gives the text "<missing>", so a missing file cannot be
    // mistaken for an empty one.
    auto read = [&](const char *name) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(read("config.xml"), Generate::GenerateConfigXml(cfg, s));
    QCOMPARE(read("scenes.inc"), QByteArray("scn,man,1\r\n\r\nscn,rfit,5A3F\r\n\r\n"));
    QCOMPARE(read("codes.inc"), QByteArray("rfit,5A3F\r\n"));
    QCOMPARE(read("astro.inc"), Generate::GenerateAstroInc(s));
}

// Fixes the write order config.xml, scenes.inc, codes.inc and the rule that the first failure ends
// the run. Files already written stay in place; nothing is rolled back.
void TestConfigXml::writeFailureStops()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("html_temp"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/scenes.inc"))); // a folder where the file goes
    Configuration cfg;
    QString error;
    QVERIFY(!Generate::WriteDescriptionFiles(folder, cfg, DeviceSettings{}, &error));
    // The message has to name the file concerned, because the return value only says that
    // something failed.
    QVERIFY(error.contains(QStringLiteral("scenes.inc")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/config.xml"))); // written before the failure
    QVERIFY(!QFile::exists(folder + QStringLiteral("/codes.inc")));  // never reached
}

void TestConfigXml::wellFormedForSampleConfigurations()
{
    // An XML reader must accept the file, and it must list every enabled manual scene and
    // every actuator that is not in an empty zone.
    for (int which = 0; which < 2; ++which) {
        Configuration cfg;
        if (which == 0)
            Model::BuildSampleConfiguration(cfg);
        else
            BuildLargeConfiguration(cfg, 1);
        // Extender 1 differs from the selected device, so actuators assigned to it take the routed
        // command form. The dynamic DNS address does the same for camera URLs with the
        // placeholder.
        DeviceSettings s;
        s.selectedDevice = QStringLiteral("127.0.0.2");
        s.extenderIP[1] = QStringLiteral("127.0.0.3");
        s.dynDnsAddress = QStringLiteral("http://abc.example.net");
        const QByteArray xml = Generate::GenerateConfigXml(cfg, s);

        int scenes = 0, actuators = 0, zones = 0, commands = 0;
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Names are compared in full, so "zonename", "actuators" and "lightscenes" do not
            // count by mistake.
            if (r.name() == QLatin1String("scene"))
                ++scenes;
            else if (r.name() == QLatin1String("actuator"))
                ++actuators;
            else if (r.name() == QLatin1String("zone"))
                ++zones;
            else if (r.name() == QLatin1String("param")) {
                // The reader has already resolved the entities here, so the text contains a plain
                // "&id=". Scene parameters start with "scene=" and are passed over by the next
                // check.
                const QString p = r.readElementText();
                if (p.startsWith(QStringLiteral("cmd="))) {
                    ++commands;
                    QVERIFY2(p.contains(QStringLiteral("&id=")), qPrintable(p));
                }
            }
        }
        // The loop also ends when the reader meets an error, so only this check tells a complete
        // document from a broken one.
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));

        int expectedScenes = 0;
        for (const auto &n : cfg.scenes.children())
            expectedScenes += (n->data.active && n->data.kind == nkManual) ? 1 : 0;
        int expectedActuators = 0, expectedZones = 0;
        for (const auto &n : cfg.actuators.children()) {
            if (!n->data.isZone())
                ++expectedActuators;
            else if (n->hasChildren())
                ++expectedZones, expectedActuators += n->childCount();
        }
        // Keeps the comparisons below from passing on an empty tree, where 0 would equal 0.
        QVERIFY(expectedActuators > 0);
        QCOMPARE(scenes, expectedScenes);
        QCOMPARE(actuators, expectedActuators);
        QCOMPARE(zones, expectedZones);
        QVERIFY(commands > 0);
    }
}

QTEST_GUILESS_MAIN(TestConfigXml)
#include "test_configxml.moc"
