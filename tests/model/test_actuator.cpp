/*
 * Checks the helpers that work on the actuator tree, along with the code and text conversions used
 * with them, against fixed expected values. Trees are built by hand: zones hang below a root and
 * actuators below a zone, while a few cases put an actuator straight below the root to see how
 * that is handled. Value conversions run from tables, tree operations on a root local to the slot,
 * whose nodes or overall shape are then checked. No state passes from one slot to another, so a
 * slot can be changed or run alone.
 */
#include <QtTest>

#include "base/HexText.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

namespace {

// Appends a zone directly below the root and returns its node, so that callers can hang actuators
// under it. The sensor channel goes into SubAddress, which is where SensorChannelLabel looks for
// it.
ActuatorNode *addZone(ActuatorNode &root, qint32 index, const QString &name, quint8 sensor = 0)
{
    ActuatorNode *z = root.appendChild(Model::NewZoneNode(index, name));
    z->data.SubAddress = sensor;
    return z;
}

// Only index, protocol and name are set here. A caller that needs a device ID, an address or a
// code list sets it through the returned pointer. Duplicate indexes are possible, and some cases
// rely on them.
ActuatorNode *addAct(ActuatorNode &parent, qint32 index, quint8 protocol, const QString &name = {})
{
    TTreeDataAktor a;
    a.Index = index;
    a.Protocol = protocol;
    a.Name = name;
    return parent.appendChild(a);
}

// Flattens the two upper levels into strings, so that one comparison covers order, nesting and
// indexes. A zone gets a z after its index: zone 6 holding actuators 1, 2 and 3 becomes 6z:1,2,3.
// Anything below the second level does not show up.
QStringList shape(const ActuatorNode &root)
{
    // "Index:child,child" per top-level node
    QStringList out;
    for (const auto &n : root.children()) {
        QString s = QString::number(n->data.Index) + (n->data.isZone() ? QStringLiteral("z") : QString());
        QStringList kids;
        for (const auto &c : n->children())
            kids << QString::number(c->data.Index);
        // A childless node gets no colon, so an empty zone 3 reads 3z.
        if (!kids.isEmpty())
            s += QLatin1Char(':') + kids.join(QLatin1Char(','));
        out << s;
    }
    return out;
}

} // namespace

// Qt Test calls the private slots by itself. For a slot with a _data partner it runs the partner
// first and then the slot once per row. Column names must match the variables in QFETCH, and row
// values are streamed in column order with the column types, hence the qint64 casts in the tables.
class TestActuator : public QObject
{
    Q_OBJECT
private slots:
    void nibbleReverse_data();
    void nibbleReverse();
    void fs20Notation_data();
    void fs20Notation();
    void fs20RoundTripAll();
    void fs20Invalid_data();
    void fs20Invalid();
    void hexMin_data();
    void hexMin();
    void itForms();
    void deviceIdText_data();
    void deviceIdText();
    void typeText_data();
    void typeText();
    void displayNames();
    void placeholderNames();
    void findOperations();
    void highestIndexAndCounts();
    void sensorChannelLabel();
    void markerNaming();
    void zoneRepair();
    void zoneRepairLeavesZonesOnly();
    void codeConversion_data();
    void codeConversion();
    void zoneRenumbering();
    void codeNormalisation_data();
    void codeNormalisation();
    void legacyDeviceId_data();
    void legacyDeviceId();
    void equalityIgnoresEditing();
};

// The four bits inside each nibble are mirrored while the two nibbles stay in place. For 0x35, 3
// is 0011 and becomes 1100, 5 is 0101 and becomes 1010, which gives 0xCA and not the 0xAC of a
// full byte reversal.
void TestActuator::nibbleReverse_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("0") << 0x00 << 0x00;
    QTest::newRow("1") << 0x01 << 0x08;
    QTest::newRow("2") << 0x02 << 0x04;
    QTest::newRow("12") << 0x12 << 0x84;
    QTest::newRow("high nibble") << 0x10 << 0x80;
    QTest::newRow("35") << 0x35 << 0xCA;
    QTest::newRow("FF") << 0xFF << 0xFF;
    QTest::newRow("E7") << 0xE7 << 0x7E;
}

void TestActuator::nibbleReverse()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(int(NibbleReverse(quint8(in))), out);
    // Mirroring twice restores the input, so the same function serves for both directions.
    QCOMPARE(int(NibbleReverse(NibbleReverse(quint8(in)))), in);
}

// The notation writes a 24-bit code as base-4 digits raised by one, highest first: eight digits
// for the upper 16 bits, a dash, and four for the lowest byte. 0x1B is 00 01 10 11 in binary, the
// digits 0 1 2 3, so it reads 1234; 0xE4 holds them in reverse and reads 4321.
void TestActuator::fs20Notation_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "11111111-1111";
    QTest::newRow("max") << qint64(0xFFFFFF) << "44444444-4444";
    QTest::newRow("house 1") << qint64(0x000100) << "11111112-1111";
    QTest::newRow("address 0x1B") << qint64(0x00001B) << "11111111-1234";
    QTest::newRow("mixed") << qint64(0x1B1B00 | 0xE4) << "12341234-4321";
}

void TestActuator::fs20Notation()
{
    QFETCH(qint64, code);
    QFETCH(QString, text);
    QCOMPARE(Model::Fs20CodeText(code), text);
    // Starts as false, so the last check passes only if the parser sets it to true.
    bool ok = false;
    QCOMPARE(Model::Fs20CodeFromText(text, &ok), code);
    QVERIFY(ok);
}

// Steps of 257 (0x101) visit the 256 house codes whose two bytes are equal, such as 0x0101 and
// 0x0202, up to 0xFFFF. With three address bytes each, that makes 768 round trips.
void TestActuator::fs20RoundTripAll()
{
    // every house code with a few address bytes
    for (quint32 house = 0; house <= 0xFFFF; house += 257) {
        for (quint32 addr : {0u, 0x5Au, 0xFFu}) {
            const qint64 code = (house << 8) | addr;
            QCOMPARE(Model::Fs20CodeFromText(Model::Fs20CodeText(code)), code);
        }
    }
    // The second argument is the number of digits. Small values are filled up with 1, the digit
    // for zero.
    QCOMPARE(Fs20Digits(0xFFFF, 8), QStringLiteral("44444444"));
    QCOMPARE(Fs20Digits(0, 4), QStringLiteral("1111"));
}

// The row without a dash has 13 characters, the length of a valid text, so a length check alone
// would accept it. The digits 0 and 5 lie just outside the allowed range of 1 to 4.
void TestActuator::fs20Invalid_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("short") << "1111111-1111";
    QTest::newRow("long") << "11111111-11111";
    QTest::newRow("no dash") << "1111111111111";
    QTest::newRow("digit 5") << "11111115-1111";
    QTest::newRow("digit 0") << "11111111-0111";
    QTest::newRow("letters") << "abcdefgh-ijkl";
}

void TestActuator::fs20Invalid()
{
    QFETCH(QString, text);
    // Starts as true to show that a failed parse clears it. Callers need the flag, because the 0
    // returned on failure is also the value of the valid text 11111111-1111.
    bool ok = true;
    QCOMPARE(Model::Fs20CodeFromText(text, &ok), qint64(0));
    QVERIFY(!ok);
}

// An odd number of hex digits gets one leading zero: 0x100 becomes 0100, and the nine digits of
// 0x100000000 become ten. Two cases depart from this: zero stays a single 0, and seven digits stay
// seven, as 0x1000000 shows.
void TestActuator::hexMin_data()
{
    QTest::addColumn<qint64>("v");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("1") << qint64(1) << "01";
    QTest::newRow("FF") << qint64(0xFF) << "FF";
    QTest::newRow("100") << qint64(0x100) << "0100";
    QTest::newRow("FFFF") << qint64(0xFFFF) << "FFFF";
    QTest::newRow("10000") << qint64(0x10000) << "010000";
    QTest::newRow("FFFFFF") << qint64(0xFFFFFF) << "FFFFFF";
    QTest::newRow("seven") << qint64(0x1000000) << "1000000";
    QTest::newRow("FFFFFFF") << qint64(0xFFFFFFF) << "FFFFFFF";
    QTest::newRow("eight") << qint64(0x10000000) << "10000000";
    QTest::newRow("ten") << qint64(0x100000000ll) << "0100000000";
    QTest::newRow("twelve") << qint64(0x10000000000ll) << "010000000000";
    QTest::newRow("fourteen") << qint64(0x1000000000000ll) << "01000000000000";
    QTest::newRow("sixteen") << qint64(0x100000000000000ll) << "0100000000000000";
    // A negative number appears as its 64-bit two's complement pattern, so -1 gives sixteen F.
    QTest::newRow("negative") << qint64(-1) << "FFFFFFFFFFFFFFFF";
}

void TestActuator::hexMin()
{
    QFETCH(qint64, v);
    QFETCH(QString, text);
    QCOMPARE(Base::HexMinText(v), text);
}

// Runs through all 256 pairs of house code and channel, both counted from 0. Each of the two ID
// layouts must be recognised as such and give back the pair it was built from.
void TestActuator::itForms()
{
    for (int h = 0; h < 16; ++h) {
        for (int c = 0; c < 16; ++c) {
            const qint64 sl = Model::ItSelfLearningId(h, c);
            QCOMPARE(Model::ItDeviceIdForm(sl), ItForm::SelfLearning);
            QCOMPARE(Model::ItHouseCode(sl), h);
            QCOMPARE(Model::ItChannel(sl), c);
            const qint64 as = Model::ItAddressSwitchId(h, c);
            // In the tables further down, a switch ID is two mirrored nibbles followed by the
            // nibble 6. Its largest value is then 0xFF6, or 4086, which stays below this bound.
            QVERIFY(as < 4096);
            QCOMPARE(Model::ItDeviceIdForm(as), ItForm::AddressSwitches);
            QCOMPARE(Model::ItHouseCode(as), h);
            QCOMPARE(Model::ItChannel(as), c);
        }
    }
    QCOMPARE(Model::ItDeviceIdForm(0x12345678), ItForm::Free);
    QCOMPARE(Model::ItDeviceIdForm(0x1007), ItForm::Free);
    QCOMPARE(Model::ItDeviceIdForm(4102), ItForm::Free); // low nibble 6 but not below 4096
}

// A self-learning ID holds the house code in the top four of 32 bits and the channel in the next
// four. 0x1F974500 is house 1 and channel 15; the house is shown as a letter and the channel
// raised by one, hence B-16.
void TestActuator::deviceIdText_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("extraLong");
    QTest::addColumn<QString>("text");
    QTest::newRow("IT form 1 A-1") << 4 << qint64(0x974500) << 0 << 0 << false << "Trust A-1";
    QTest::newRow("IT form 1 B-16") << 4 << qint64(0x1F974500) << 0 << 0 << false << "Trust B-16";
    // House 15 sets bit 31, so this ID lies beyond the signed 32-bit range and needs the 64-bit
    // column.
    QTest::newRow("IT form 1 P-16") << 4 << qint64(0xFF974500ll) << 0 << 0 << false << "Trust P-16";
    // The sum is 0x846. Mirroring the nibbles 8 and 4 gives house 1 and channel 2, shown as B-3,
    // and [M] marks this layout.
    QTest::newRow("IT form 2") << 4 << qint64(6 + 16 * 0x84) << 0 << 0 << false << "Trust B-3 [M]";
    // An ID of neither layout leaves the place for house and channel empty, which is why two
    // spaces stand before the bracket.
    QTest::newRow("IT form 3") << 4 << qint64(0x12345678) << 0 << 0 << false << "Trust  [12345678]";
    QTest::newRow("IT extra long") << 4 << qint64(0x974500) << 0 << 0 << true << "Trust A-1 +";
    QTest::newRow("FS20 zero") << 3 << qint64(0) << 0 << 0 << false << "FS20 [11111111-1111]";
    QTest::newRow("FS20 max") << 3 << qint64(0xFFFFFF) << 0 << 0 << false << "FS20 [44444444-4444]";
    // Protocols 6 and 7 are labelled by address and not by ID. The numbers are stored from 0 and
    // shown from 1, so address 99 reads 100.
    QTest::newRow("IKEA") << 6 << qint64(0) << 2 << 4 << false << "IKEA [3, 5]";
    QTest::newRow("Uniroll") << 7 << qint64(0) << 99 << 0 << false << "Uniroll [100]";
    // Address 2 becomes the letter C and sub address 7 the number 8. The ID follows in hex without
    // padding, so the next row shows five digits.
    QTest::newRow("GIRA") << 15 << qint64(0xA1B2C3) << 2 << 7 << false << "INSTA C-8 [A1B2C3]";
    QTest::newRow("GIRA short id") << 15 << qint64(0x1B2C3) << 0 << 0 << false << "INSTA A-1 [1B2C3]";
    // The lowest nibble is shown apart from the rest: 0x12345675 splits into 1234567 and 5. A
    // lowest nibble of 0 is still written, as the next row shows.
    QTest::newRow("Romotec") << 18 << qint64(0x1234567ll * 16 + 5) << 0 << 0 << false << "Romotec [1234567] [5]";
    QTest::newRow("Romotec master") << 18 << qint64(0xAB0) << 0 << 0 << false << "Romotec [AB] [0]";
    QTest::newRow("Olympia siren") << 22 << qint64(0x1234) << 0 << 0 << false << "Olympia Protect [1234]";
    QTest::newRow("Olympia remote") << 27 << qint64(0xABCDEF) << 0 << 0 << false << "Olympia Protect [ABCDEF]";
    QTest::newRow("Somfy") << 24 << qint64(0x1A2B3C) << 0 << 0 << false << "Somfy RTS [1A2B3C]";
    QTest::newRow("doorbell") << 28 << qint64(0) << 0 << 0 << false << "";
    QTest::newRow("virtual") << 9 << qint64(0) << 0 << 0 << false << "Virtuell";
}

void TestActuator::deviceIdText()
{
    QFETCH(int, protocol);
    QFETCH(qint64, id);
    QFETCH(int, address);
    QFETCH(int, sub);
    QFETCH(bool, extraLong);
    QFETCH(QString, text);
    TTreeDataAktor a;
    a.Protocol = quint8(protocol);
    a.DeviceId = id;
    a.Address = address;
    a.SubAddress = quint8(sub);
    a.ExtraLong = extraLong;
    QCOMPARE(Model::DeviceIdText(a), text);
}

// The text depends on the protocol first. Type 1 is a dimmer under protocol 3 but a lamp under 32,
// and type 29 is a pulse switch under 4 but a scene under 32. Protocols 7, 12 and 27 have a text
// of their own even for type 0, which is a plain switch under protocol 3.
void TestActuator::typeText_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("switchType");
    QTest::addColumn<QString>("text");
    QTest::newRow("FS20 switch") << 3 << 0 << "Schalter";
    QTest::newRow("FS20 dimmer") << 3 << 1 << "Dimmer";
    QTest::newRow("IT blind RL") << 4 << 11 << "Jalousie R/L";
    QTest::newRow("IT pulse") << 4 << 29 << "Impulsschalter";
    QTest::newRow("Uniroll") << 7 << 0 << "Jalousie L/R";
    QTest::newRow("Sonos") << 12 << 0 << "Sonos Player";
    QTest::newRow("IR") << 13 << 13 << "Infrarot";
    QTest::newRow("LAN") << 17 << 17 << "LAN";
    QTest::newRow("868") << 20 << 20 << "868 MHz";
    QTest::newRow("remote") << 27 << 0 << "Fernbedienung";
    QTest::newRow("PC") << 31 << 31 << "PC Kommando";
    QTest::newRow("Hue lamp") << 32 << 1 << "Hue Lampe";
    QTest::newRow("Hue scene") << 32 << 29 << "Hue Szene";
    QTest::newRow("Hue group") << 32 << 33 << "Hue Gruppe";
    QTest::newRow("zone") << 0 << 8 << "";
}

void TestActuator::typeText()
{
    QFETCH(int, protocol);
    QFETCH(int, switchType);
    QFETCH(QString, text);
    TTreeDataAktor a;
    a.Protocol = quint8(protocol);
    a.SwitchType = quint8(switchType);
    QCOMPARE(Model::ActuatorTypeText(a), text);
}

// Placeholders stay in the stored name and are replaced for display, every occurrence in turn.
// Each kind of node replaces only its own: ActuatorDisplayName leaves %zone%2 alone, while
// ZoneDisplayName turns it into Zone 2.
void TestActuator::displayNames()
{
    TTreeDataAktor a;
    a.Name = QStringLiteral("%actuator%3");
    QCOMPARE(ActuatorDisplayName(a), QStringLiteral("Aktor 3"));
    a.Name = QStringLiteral("%actuator%3 und %actuator%4");
    QCOMPARE(ActuatorDisplayName(a), QStringLiteral("Aktor 3 und Aktor 4"));
    a.Name = QStringLiteral("%zone%2");
    QCOMPARE(ActuatorDisplayName(a), QStringLiteral("%zone%2"));
    QCOMPARE(ZoneDisplayName(a), QStringLiteral("Zone 2"));
    // NodeDisplayName picks the rule from the node itself, so the zone switch type must be set
    // before the call.
    a.SwitchType = kZoneSwitchType;
    QCOMPARE(Model::NodeDisplayName(a), QStringLiteral("Zone 2"));
}

// The next name takes the lowest free number, not one past the highest. A number counts as taken
// by the placeholder and equally by its displayed text, since both would look the same to the
// user.
void TestActuator::placeholderNames()
{
    ActuatorNode root;
    ActuatorNode *z = addZone(root, 1, QStringLiteral("%zone%1"));
    QCOMPARE(Model::NextActuatorPlaceholderName(root), QStringLiteral("%actuator%1"));
    addAct(*z, 2, ActProto::FS20, QStringLiteral("%actuator%1"));
    addAct(*z, 3, ActProto::FS20, QStringLiteral("Aktor 2")); // a user name blocks N = 2
    addAct(*z, 4, ActProto::FS20, QStringLiteral("%actuator%4"));
    // Placeholders hold 1 and 4 and the typed name holds 2, so the gap at 3 is filled.
    QCOMPARE(Model::NextActuatorPlaceholderName(root), QStringLiteral("%actuator%3"));
    QCOMPARE(Model::NextZonePlaceholderName(root), QStringLiteral("%zone%2"));
    addZone(root, 5, QStringLiteral("Zone 2"));
    QCOMPARE(Model::NextZonePlaceholderName(root), QStringLiteral("%zone%3"));
    // an actuator called "Zone 3" does not block a zone name
    addAct(*z, 6, ActProto::FS20, QStringLiteral("Zone 3"));
    QCOMPARE(Model::NextZonePlaceholderName(root), QStringLiteral("%zone%3"));
}

// Lookups return nodes of the tree itself, compared here by pointer, or nullptr where nothing
// fits. Two nodes share the device ID 0x1234 under different protocols, so an ID identifies an
// actuator only together with its protocol.
void TestActuator::findOperations()
{
    ActuatorNode root;
    ActuatorNode *top = addAct(root, 7, ActProto::IT); // an older-program actuator at the top
    top->data.DeviceId = 0x974500;
    ActuatorNode *z = addZone(root, 1, QStringLiteral("a"));
    ActuatorNode *fs = addAct(*z, 2, ActProto::FS20);
    fs->data.DeviceId = 0x1234;
    ActuatorNode *fs2 = addAct(*z, 3, ActProto::Somfy);
    fs2->data.DeviceId = 0x1234;
    ActuatorNode *uni = addAct(*z, 4, ActProto::Uniroll);
    uni->data.Address = 5;
    ActuatorNode *lan = addAct(*z, 5, ActProto::Lan);
    lan->data.SonosIP = QStringLiteral("127.0.0.9"); // compared whatever the protocol

    QCOMPARE(Model::FindActuatorByIndex(root, 7), top);
    QCOMPARE(Model::FindActuatorByIndex(root, 1), z);
    QCOMPARE(Model::FindActuatorByIndex(root, 3), fs2);
    QCOMPARE(Model::FindActuatorByIndex(root, 99), nullptr);
    ActuatorNode *dup = addAct(*z, 3, ActProto::FS20); // a duplicate Index: the first wins
    // Seven nodes now share six different indexes, and the zone has an entry too, hence the size
    // of 6. A plain overwrite on insert would leave dup under 3 instead of fs2.
    const auto map = Model::ActuatorsByIndex(root);
    QCOMPARE(map.size(), 6);
    QCOMPARE(map.value(3), fs2);
    QCOMPARE(map.value(7), top);
    QCOMPARE(Model::FindActuatorByIndex(root, 3), fs2);
    // Takes the duplicate out again, so that each index belongs to one node in the lookups below.
    dup->takeFromParent();
    QCOMPARE(Model::FindActuatorByDeviceId(root, ActProto::FS20, 0x1234), fs);
    QCOMPARE(Model::FindActuatorByDeviceId(root, ActProto::Somfy, 0x1234), fs2);
    // The last argument is a node to skip, which lets a caller ask whether another actuator
    // already uses the ID. With fs skipped only fs2 has this ID, and its protocol differs.
    QCOMPARE(Model::FindActuatorByDeviceId(root, ActProto::FS20, 0x1234, fs), nullptr);
    QCOMPARE(Model::FindActuatorByDeviceId(root, ActProto::IT, 0x974500), top);
    QCOMPARE(Model::FindActuatorByAddress(root, ActProto::Uniroll, 5, 0), uni);
    // Address and sub address must both match, and uni still has sub address 0.
    QCOMPARE(Model::FindActuatorByAddress(root, ActProto::Uniroll, 5, 1), nullptr);
    QCOMPARE(Model::FindActuatorBySonosIP(root, QStringLiteral("127.0.0.9")), lan);
    QCOMPARE(Model::FindActuatorBySonosIP(root, QStringLiteral("127.0.0.9"), lan), nullptr);
    QCOMPARE(Model::ZoneOf(*fs), z);
    QCOMPARE(Model::ZoneOf(*top), nullptr);
    QCOMPARE(Model::ZoneOf(*z), nullptr);
}

// An empty tree gives 0 for the highest index and for the zone count. Later the indexes are added
// out of order: 40 belongs to the first zone, so the result cannot come from the node added last.
void TestActuator::highestIndexAndCounts()
{
    ActuatorNode root;
    QCOMPARE(Model::HighestActuatorIndex(root), 0);
    QCOMPARE(Model::ZoneCount(root), 0);
    ActuatorNode *z = addZone(root, 40, QStringLiteral("a"));
    addAct(*z, 3, ActProto::FS20);
    addZone(root, 2, QStringLiteral("b"));
    addAct(*z, 12, ActProto::FS20);
    QCOMPARE(Model::HighestActuatorIndex(root), 40); // zones count too
    QCOMPARE(Model::ZoneCount(root), 2);
    QCOMPARE(Model::ActuatorCount(root), 2);
}

// A channel is named after the first zone that carries it: Bad and Keller both have channel 3, and
// Bad comes first. Placeholder names are resolved, and a channel without a zone falls back to its
// number.
void TestActuator::sensorChannelLabel()
{
    ActuatorNode root;
    addZone(root, 1, QStringLiteral("Bad"), 3);
    addZone(root, 2, QStringLiteral("%zone%2"), 5);
    addZone(root, 3, QStringLiteral("Keller"), 3);
    QCOMPARE(Model::SensorChannelLabel(root, 3), QStringLiteral("Bad"));
    QCOMPARE(Model::SensorChannelLabel(root, 5), QStringLiteral("Zone 2"));
    QCOMPARE(Model::SensorChannelLabel(root, 4), QStringLiteral("Ch 4"));
}

// An actuator counts markers from 1, with 0 for none, whereas the markers array and
// MarkerListEntryText count from 0. Marker 3 is therefore markers[2] and is listed as 3. The
// result of ApplyActuatorMarkerName tells whether a name was written.
void TestActuator::markerNaming()
{
    Configuration cfg;
    TTreeDataAktor a;
    a.Name = QStringLiteral("Stehlampe");
    a.Marker = 3;
    QVERIFY(Model::ApplyActuatorMarkerName(cfg, a));
    QCOMPARE(cfg.markers[2].markerName, QStringLiteral("Stehlampe"));
    QCOMPARE(Model::MarkerListEntryText(cfg, 2), QStringLiteral("3 (Stehlampe)"));
    QCOMPARE(Model::MarkerListEntryText(cfg, 0), QStringLiteral("1"));

    // a user-named marker keeps its name
    a.Name = QStringLiteral("Leselampe");
    QVERIFY(!Model::ApplyActuatorMarkerName(cfg, a));
    QCOMPARE(cfg.markers[2].markerName, QStringLiteral("Stehlampe"));

    // a marker named after a placeholder actuator follows the rename
    cfg.markers[5].markerName = QStringLiteral("%actuator%2");
    // The list shows the placeholder resolved while the stored name keeps it. That stored form is
    // what lets the next call replace the name.
    QCOMPARE(Model::MarkerListEntryText(cfg, 5), QStringLiteral("6 (Aktor 2)"));
    a.Marker = 6;
    QVERIFY(Model::ApplyActuatorMarkerName(cfg, a));
    QCOMPARE(cfg.markers[5].markerName, QStringLiteral("Leselampe"));

    a.Marker = 0;
    QVERIFY(!Model::ApplyActuatorMarkerName(cfg, a));
    a.Marker = 65; // out of range
    QVERIFY(!Model::ApplyActuatorMarkerName(cfg, a));
    QCOMPARE(Model::MarkerListEntryText(cfg, 64), QString());
}

// The repair gathers the three top-level actuators, in their order, into one new zone at the end.
// Its index is one past the highest in the tree, 5 + 1 = 6, and since %zone%1 is taken it gets the
// name %zone%2.
void TestActuator::zoneRepair()
{
    ActuatorNode root;
    addAct(root, 1, ActProto::FS20);
    addZone(root, 5, QStringLiteral("%zone%1"));
    addAct(root, 2, ActProto::IT);
    addAct(root, 3, ActProto::IR);
    Model::RepairTopLevelActuators(root);
    QCOMPARE(shape(root), (QStringList{"5z", "6z:1,2,3"}));
    const ActuatorNode *nz = root.child(1);
    QCOMPARE(nz->data.Name, QStringLiteral("%zone%2"));
    QVERIFY(nz->state.states & nsExpanded);
    // Moved nodes must also point back to their new parent. shape() only reads downwards and would
    // not notice an old pointer.
    for (const auto &c : nz->children())
        QCOMPARE(c->parent(), nz);
}

// With no actuator at the top level the repair adds no zone, neither to a tree in order nor to an
// empty one.
void TestActuator::zoneRepairLeavesZonesOnly()
{
    ActuatorNode root;
    ActuatorNode *z = addZone(root, 1, QStringLiteral("a"));
    addAct(*z, 2, ActProto::FS20);
    addZone(root, 3, QStringLiteral("b"));
    Model::RepairTopLevelActuators(root);
    QCOMPARE(shape(root), (QStringList{"1z:2", "3z"}));
    ActuatorNode empty;
    Model::RepairTopLevelActuators(empty);
    QCOMPARE(empty.childCount(), 0);
}

// The conversion doubles each hex item of a comma list: 6D is 109, doubled 218, written DA.
// Version and protocol decide what is touched: at 67 only the first list of protocol 13, at 68
// both its lists, at 87 those of protocols 19 and 20 but not 17, and at 88 nothing.
void TestActuator::codeConversion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("code1");
    QTest::addColumn<QString>("code2");
    QTest::addColumn<QString>("out1");
    QTest::addColumn<QString>("out2");
    QTest::newRow("v67 IR code1 only") << 67 << 13 << "0,6d,A" << "10" << "0,DA,14" << "10";
    QTest::newRow("v67 433 untouched") << 67 << 19 << "A" << "B" << "A" << "B";
    QTest::newRow("v68 IR both") << 68 << 13 << "A,80" << "1" << "14,100" << "2";
    // Items may grow by a digit: FF is 255, doubled 510, written 1FE, so a result must not be cut
    // to one byte.
    QTest::newRow("v87 868 both") << 87 << 20 << "FF" << "7F" << "1FE" << "FE";
    QTest::newRow("v87 empty code2 stays") << 87 << 19 << "1" << "" << "2" << "";
    QTest::newRow("v87 LAN untouched") << 87 << 17 << "1" << "1" << "1" << "1";
    QTest::newRow("v88 nothing") << 88 << 13 << "A" << "A" << "A" << "A";
    // An item that is not hex becomes 0 and keeps its place, so the list does not get shorter.
    QTest::newRow("not hex item") << 70 << 13 << "A,xy" << "" << "14,0" << "";
}

void TestActuator::codeConversion()
{
    QFETCH(int, version);
    QFETCH(int, protocol);
    QFETCH(QString, code1);
    QFETCH(QString, code2);
    QFETCH(QString, out1);
    QFETCH(QString, out2);
    ActuatorNode root;
    ActuatorNode *z = addZone(root, 1, QStringLiteral("z"));
    ActuatorNode *a = addAct(*z, 2, quint8(protocol));
    a->data.Code1 = code1;
    a->data.Code2 = code2;
    Model::ConvertLegacyCodeLists(root, version);
    QCOMPARE(a->data.Code1, out1);
    QCOMPARE(a->data.Code2, out2);
}

// Zone 1 shares its index with an actuator, and so does zone 2, which makes a lookup by index
// ambiguous. Renumbering moves the zones past the highest index in use, 3, to 4 and 5, and leaves
// the actuators' indexes alone.
void TestActuator::zoneRenumbering()
{
    ActuatorNode root;
    ActuatorNode *z1 = addZone(root, 1, QStringLiteral("a"));
    addAct(*z1, 1, ActProto::FS20); // old files numbered zones and actuators apart
    addAct(*z1, 2, ActProto::FS20);
    ActuatorNode *z2 = addZone(root, 2, QStringLiteral("b"));
    addAct(*z2, 3, ActProto::FS20);
    // Version 86 is already left alone. The next call works on the same tree, so this one must not
    // change it.
    Model::RenumberLegacyZones(root, 86);
    QCOMPARE(shape(root), (QStringList{"1z:1,2", "2z:3"}));
    Model::RenumberLegacyZones(root, 85);
    QCOMPARE(shape(root), (QStringList{"4z:1,2", "5z:3"}));
}

// Items are rewritten as upper-case hex without leading zeros: 006d becomes 6D, and 0000 keeps a
// single 0. An item that is not hex becomes 0, while an empty list stays empty.
void TestActuator::codeNormalisation_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("leading zeros and case") << 13 << "0000,006d,00Ab" << "0,6D,AB";
    QTest::newRow("not hex") << 13 << "12,zz,3" << "12,0,3";
    QTest::newRow("empty stays empty") << 13 << "" << "";
    QTest::newRow("433 untouched") << 19 << "006d" << "006d";
}

void TestActuator::codeNormalisation()
{
    QFETCH(int, protocol);
    QFETCH(QString, in);
    QFETCH(QString, out);
    ActuatorNode root;
    ActuatorNode *z = addZone(root, 1, QStringLiteral("z"));
    ActuatorNode *a = addAct(*z, 2, quint8(protocol));
    a->data.Code1 = in;
    a->data.Code2 = in;
    // At version 91 no doubling takes place, so the expected values show normalising alone: 006d
    // ends as 6D and not as DA.
    Model::RunActuatorPostLoadRepairs(root, 91);
    QCOMPARE(a->data.Code1, out);
    QCOMPARE(a->data.Code2, in); // only the first code list is normalised
}

void TestActuator::legacyDeviceId_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("selfLearning");
    QTest::addColumn<int>("house");
    QTest::addColumn<qint64>("id");
    // The house code moves up by 8 bits, and address and sub address take one nibble each: 0x1234,
    // 2 and 5 give 0x123425.
    QTest::newRow("FS20") << 3 << 2 << 5 << false << 0x1234 << qint64(0x123425);
    QTest::newRow("IT self-learning") << 4 << 1 << 15 << true << 0 << qint64(0x1F974500);
    // Address 1 mirrors to 8 and sub address 2 to 4; with the closing nibble 6 that makes 0x846.
    QTest::newRow("IT switches") << 4 << 1 << 2 << false << 0 << qint64(0x846);
    // The ID stays 0 even though a house code of 7 is passed in; this protocol is labelled by its
    // address.
    QTest::newRow("Uniroll keeps 0") << 7 << 3 << 0 << false << 7 << qint64(0);
}

void TestActuator::legacyDeviceId()
{
    QFETCH(int, protocol);
    QFETCH(int, address);
    QFETCH(int, sub);
    QFETCH(bool, selfLearning);
    QFETCH(int, house);
    QFETCH(qint64, id);
    TTreeDataAktor a;
    a.Protocol = quint8(protocol);
    a.Address = address;
    a.SubAddress = quint8(sub);
    a.SelfLearning = selfLearning;
    // Set beforehand, so that the check after the call shows it being cleared.
    a.ExtraLong = true;
    Model::DeriveLegacyDeviceId(a, house);
    QCOMPARE(a.DeviceId, id);
    QVERIFY(!a.ExtraLong);
    if (protocol == ActProto::IT && !selfLearning)
        QCOMPARE(Model::DeviceIdText(a), QStringLiteral("Trust B-3 [M]"));
}

// Editing takes no part in the comparison, so records that differ only there are equal. HueUser
// and even the reserved field do count.
void TestActuator::equalityIgnoresEditing()
{
    TTreeDataAktor a;
    a.Name = QStringLiteral("x");
    TTreeDataAktor b = a;
    b.Editing = true;
    QVERIFY(a == b);
    b.HueUser = QStringLiteral("u");
    QVERIFY(!(a == b));
    // Copying a again undoes the HueUser change, so the last check depends on Reserved100 alone.
    b = a;
    b.Reserved100 = 1;
    QVERIFY(!(a == b));
}

// Supplies main() with a QCoreApplication and no GUI. The .moc include after it is needed because
// a Q_OBJECT class defined in a .cpp file has its generated code compiled as part of that file.
QTEST_GUILESS_MAIN(TestActuator)
#include "test_actuator.moc"
