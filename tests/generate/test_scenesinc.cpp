// scenes.inc and codes.inc on small configurations; every expected text is written out by
// hand from the line grammar.
#include <QtTest>

#include "actuators/CommandEncoding.h"
#include "generate/CodesInc.h"
#include "generate/DeviceSettings.h"
#include "generate/ScenesInc.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

// Checks the text that Generate::GenerateScenesInc and Generate::GenerateCodesInc build from a
// Configuration, byte for byte, against literals. The helpers build trigger, action and actuator
// records; the data functions pair each record with its expected line, and the matching test puts
// the record into a fresh Configuration and compares the whole output. Actions find their actuator
// through its index, so the index given to act() and the target given to command() have to agree.
// Further tests cover a complete program, extender routing, marker text, percent decoding and the
// line structure of larger configurations. The metatype declarations let both record types travel
// through QTest data columns.
Q_DECLARE_METATYPE(TTreeData)
Q_DECLARE_METATYPE(TTreeDataAktor)

namespace {

// The base for the trigger rows: fields not set here keep the defaults of TTreeData, and the rows
// then change just what they test through with(). Passing false for active makes a trigger that
// should leave no output.
TTreeData trigger(quint8 kind, bool active = true)
{
    TTreeData d;
    d.kind = kind;
    d.active = active;
    return d;
}

// The number is narrowed to quint8, so values above 255 would wrap around. The rows go up to 254.
TTreeData manual(int number)
{
    TTreeData d = trigger(nkManual);
    d.sceneNumber = quint8(number);
    return d;
}

// The target is the Index of an actuator, not a position in the tree. The command numbers are the
// stored ones and mean different things per protocol: 7 is select for FS20 but dim for Trust. The
// value carries a timer or transition time, the level a dim step or volume.
TTreeData command(qint32 target, quint8 cmd, quint8 level = 0, qint32 value = 0)
{
    TTreeData d;
    d.kind = nkActuatorCommand;
    d.target = target;
    d.command = cmd;
    d.level = level;
    d.value = value;
    return d;
}

// Takes the record by value, lets the callable change that copy and returns it. A const base
// actuator can therefore yield variants without affecting later rows, and a row can be written as
// one expression. The callable must take its argument by reference, or its changes are lost.
template<class T, class F>
T with(T v, F f)
{
    f(v);
    return v;
}

// The default index 3 matches the target 3 used by the command rows, so most rows need not name
// it. It also shows up in the expected text of protocols that print the index, as in "aid,3" for
// Trust.
TTreeDataAktor act(quint8 protocol, quint8 switchType, qint64 deviceId, qint32 index = 3)
{
    TTreeDataAktor a;
    a.Protocol = protocol;
    a.SwitchType = switchType;
    a.DeviceId = deviceId;
    a.Index = index;
    return a;
}

// The entries are looked up by an actuator's Extender number: 2 leads to a different address and
// produces an "ext" part, while 3 equals the selected device and must produce none. The olympiaId
// is what the siren line prints, as did,1234.
DeviceSettings settingsFixture()
{
    DeviceSettings s;
    s.selectedDevice = QStringLiteral("192.168.1.50");
    s.extenderIP[2] = QStringLiteral("192.168.1.60");
    s.extenderIP[3] = QStringLiteral("192.168.1.50"); // the selected gateway itself
    s.olympiaId = 0x1234;
    return s;
}

// One zone holding the actuator.
void addActuator(Configuration &cfg, const TTreeDataAktor &a)
{
    // The zone takes index 1, clear of the actuator indices from 3 upwards used here, so a command
    // cannot resolve to the zone by accident.
    TTreeDataAktor zone;
    zone.Index = 1;
    zone.SwitchType = ActSwitch::Zone;
    zone.Name = QStringLiteral("%zone%1");
    // Reuses the first top-level node when there is one, so repeated calls place their actuators
    // side by side in a single zone.
    ActuatorNode *z = cfg.actuators.child(0) ? cfg.actuators.child(0) : cfg.actuators.appendChild(zone);
    z->appendChild(a);
}

// Expected programs are written with plain \n for legibility and converted here. The input must
// not contain \r\n already, since that would turn into \r\r\n.
QByteArray crlf(const QByteArray &text)
{
    QByteArray t = text;
    t.replace("\n", "\r\n");
    return t;
}

} // namespace

// QTest runs the private slots as tests and, before a test, calls the slot of the same name with
// the suffix _data to fill its rows. Renaming one of a pair without the other leaves the test
// without data.
class TestScenesInc : public QObject
{
    Q_OBJECT
private slots:
    void emptyTree();
    void triggerLines_data();
    void triggerLines();
    void actionLines_data();
    void actionLines();
    void wholeProgram();
    void extenderPrefixOnce();
    void markerSets_data();
    void markerSets();
    void percentDecoding_data();
    void percentDecoding();
    void codeList();
    void everySenderType_data();
    void everySenderType();
    void sampleConfigurationsShape();
};

// No triggers means no bytes at all, not even the empty line that otherwise closes a scene. The
// default DeviceSettings will do because no line needs an address.
void TestScenesInc::emptyTree()
{
    Configuration cfg;
    QCOMPARE(Generate::GenerateScenesInc(cfg, DeviceSettings{}), QByteArray());
    QCOMPARE(Generate::GenerateCodesInc(cfg), QByteArray());
}

// The rows give only the trigger line; triggerLines() adds the line ends. The column types must
// match the streamed values exactly, which is why the expected texts are wrapped in QByteArray.
void TestScenesInc::triggerLines_data()
{
    QTest::addColumn<TTreeData>("trigger");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("clock 7:05 monday") << with(trigger(nkTimeTrigger), [](auto &d) {
        d.hour = 7; d.minute = 5; d.dayMask = 1;
    }) << QByteArray("scn,tim,trg,07:05,day,1");
    // The day mask is printed in decimal: 0x60 is 32 + 64, so the line ends in 96. A clock time is
    // padded to two digits on both sides of the colon, as the 07:05 row shows.
    QTest::newRow("clock 23:59 weekend") << with(trigger(nkTimeTrigger), [](auto &d) {
        d.hour = 23; d.minute = 59; d.dayMask = 0x60;
    }) << QByteArray("scn,tim,trg,23:59,day,96");
    // Hour 64 selects sunset and 128 sunrise instead of a clock time. The minute is then a
    // correction whose top bit is the sign: 0x8F is 0x80 + 15 and gives -15. The mask 0xFF prints
    // as 255, so the bit above the seven days is kept.
    QTest::newRow("sunset 15 early, all days, presence") << with(trigger(nkTimeTrigger), [](auto &d) {
        d.hour = 64; d.minute = 0x8F; d.dayMask = 0xFF;
    }) << QByteArray("scn,tim,trg,sns,cor,-15,day,255");
    // A correction of zero still carries a plus sign, so the field never loses its sign character.
    QTest::newRow("sunrise zero correction") << with(trigger(nkTimeTrigger), [](auto &d) {
        d.hour = 128; d.minute = 0; d.dayMask = 0x7F;
    }) << QByteArray("scn,tim,trg,snr,cor,+0,day,127");
    // Fixes the order of the optional parts for a time trigger: marker condition first, then mail.
    // 0x8A is 0x80 + 10, hence -10, and markerOr becomes mko,1.
    QTest::newRow("sunrise 10 early, marker, mail") << with(trigger(nkTimeTrigger), [](auto &d) {
        d.hour = 128; d.minute = 0x8A; d.dayMask = 3;
        d.markerSelectLow = 1; d.markerValueLow = 1; d.markerOr = true;
        d.emailFlags = 2; d.text = QStringLiteral("Morgen");
    }) << QByteArray("scn,tim,trg,snr,cor,-10,day,3,mks,1,mkm,1,mko,1,eml,2,sub,Morgen");
    // 120 is 0x78 and stays below the sign bit, so it must come out as +120 and not as a negative
    // correction.
    QTest::newRow("sunset 120 late") << with(trigger(nkTimeTrigger), [](auto &d) {
        d.hour = 64; d.minute = 120; d.dayMask = 1;
    }) << QByteArray("scn,tim,trg,sns,cor,+120,day,1");

    // Compare 1 is written as rs and 2 as fl. The threshold is printed as the stored integer,
    // including its minus sign in the next row.
    QTest::newRow("temperature falling") << with(trigger(nkTemperatureTrigger), [](auto &d) {
        d.threshold = 215; d.sensorChannel = 0; d.compare = 2;
    }) << QByteArray("scn,tmp,lvl,215,ch,0,dir,fl");
    QTest::newRow("temperature negative rising") << with(trigger(nkTemperatureTrigger), [](auto &d) {
        d.threshold = -30; d.sensorChannel = 4; d.compare = 1;
    }) << QByteArray("scn,tmp,lvl,-30,ch,4,dir,rs");
    // The mail part follows the direction, whereas the humidity row shows the marker part in front
    // of it. The subject is percent-encoded, so "!" becomes %21.
    QTest::newRow("temperature alarm mail after direction") << with(trigger(nkTemperatureTrigger), [](auto &d) {
        d.threshold = 0; d.sensorChannel = 11; d.compare = 2; d.emailFlags = 2; d.text = QStringLiteral("Frost!");
    }) << QByteArray("scn,tmp,lvl,0,ch,11,dir,fl,eml,2,sub,Frost%21");
    QTest::newRow("humidity with marker before direction") << with(trigger(nkHumidityTrigger), [](auto &d) {
        d.threshold = 60; d.sensorChannel = 11; d.compare = 1;
        d.markerSelectLow = 2; d.markerValueLow = 0;
    }) << QByteArray("scn,hum,lvl,60,ch,11,mks,2,mkm,0,mko,0,dir,rs");

    // The extra words depend on the configuration, not on the trigger: triggerLines() sets scene 3
    // as both short press and power loss scene, so both additions appear, in this order. Scene 4
    // is the long press scene.
    QTest::newRow("manual short press and power loss") << manual(3) << QByteArray("scn,man,3,man,bts,man,pwr");
    QTest::newRow("manual long press") << manual(4) << QByteArray("scn,man,4,man,btl");
    QTest::newRow("manual plain") << manual(254) << QByteArray("scn,man,254");
    // Marker select and value are printed in hex, so 0xF becomes F. The umlaut in the subject is
    // encoded from its two UTF-8 bytes, C3 and BC, and the space becomes %20.
    QTest::newRow("manual marker and mail") << with(manual(5), [](auto &d) {
        d.markerSelectLow = 5; d.markerValueLow = 0xF;
        d.emailFlags = 3; d.text = QStringLiteral("Büro Licht");
    }) << QByteArray("scn,man,5,mks,5,mkm,F,mko,0,eml,3,sub,B%C3%BCro%20Licht");
    // The input has 64 + 5 = 69 characters. Only the first 64 may survive, so none of "bcdef"
    // appears.
    QTest::newRow("subject cut to 64") << with(manual(6), [](auto &d) {
        d.emailFlags = 1; d.text = QString(64, QLatin1Char('a')) + QStringLiteral("bcdef");
    }) << QByteArray("scn,man,6,eml,1,sub,") + QByteArray(64, 'a');

    // Sets all optional parts at once to fix their order for a sender: marker condition, then nop
    // for fastRepeat, then mail.
    QTest::newRow("trust sender") << with(trigger(nkSenderTrigger), [](auto &d) {
        d.senderType = 4; d.senderCode = 0x5A3F; d.fastRepeat = true; d.emailFlags = 1; d.text = QStringLiteral("Tor");
        d.markerSelectLow = 1; d.markerValueLow = 1;
    }) << QByteArray("scn,rfit,5A3F,mks,1,mkm,1,mko,0,nop,eml,1,sub,Tor");
    QTest::newRow("fs20 sender") << with(trigger(nkSenderTrigger), [](auto &d) {
        d.senderType = 3; d.senderCode = 0x12345678;
    }) << QByteArray("scn,rffs,12345678");
    // The code needs 37 bits. If it went through a 32-bit type, the lower half would be all that
    // is left and the line would end in 0.
    QTest::newRow("homematic sender 64 bit") << with(trigger(nkSenderTrigger), [](auto &d) {
        d.senderType = 25; d.senderCode = 0x1000000000LL;
    }) << QByteArray("scn,rfhm,1000000000");
    QTest::newRow("sender code zero") << with(trigger(nkSenderTrigger), [](auto &d) {
        d.senderType = 30; d.senderCode = 0;
    }) << QByteArray("scn,rfgr,0");
    // Sender type 23 has no trigger word, so prefix and code are both dropped, yet the optional
    // parts are still written with their leading comma.
    QTest::newRow("sender without prefix") << with(trigger(nkSenderTrigger), [](auto &d) {
        d.senderType = 23; d.senderCode = 0xABC; d.fastRepeat = true;
    }) << QByteArray(",nop");
}

void TestScenesInc::triggerLines()
{
    QFETCH(TTreeData, trigger);
    QFETCH(QByteArray, line);
    Configuration cfg;
    // Scene 3 has two roles and scene 4 one. These settings matter only to the manual rows with
    // those numbers.
    cfg.shortPressScene = 3;
    cfg.powerLossScene = 3;
    cfg.longPressScene = 4;
    cfg.scenes.appendChild(trigger);
    // The trigger has no actions, so its own line is followed directly by the empty line that
    // closes the scene.
    QCOMPARE(Generate::GenerateScenesInc(cfg, settingsFixture()), line + "\r\n\r\n");
}

// Each row gives an actuator, the action that addresses it and the resulting action line without
// its line end. Rows for pauses, repeats and markers pass a default actuator because those actions
// do not refer to one.
void TestScenesInc::actionLines_data()
{
    QTest::addColumn<TTreeDataAktor>("actuator");
    QTest::addColumn<TTreeData>("action");
    QTest::addColumn<QByteArray>("line");

    // The precise pause is multiplied by ten: 25 gives du,250. The long pause keeps its number, so
    // 360 stays 360.
    TTreeData pause;
    pause.kind = nkShortPause;
    pause.value = 25;
    QTest::newRow("precise pause 2.5 s") << TTreeDataAktor{} << pause << QByteArray("tf,a,typ,pse,du,250");
    TTreeData longPause;
    longPause.kind = nkLongPause;
    longPause.value = 360;
    // The letter after "tf" carries the time restriction: s for onlyEvening, r for onlyDaytime and
    // a when neither is set.
    longPause.onlyEvening = true;
    QTest::newRow("long pause evening") << TTreeDataAktor{} << longPause << QByteArray("tf,s,typ,psl,du,360");
    TTreeData repeat;
    repeat.kind = nkRepeatScene;
    repeat.value = 5;
    repeat.onlyDaytime = true;
    QTest::newRow("repeat daytime") << TTreeDataAktor{} << repeat << QByteArray("tf,r,typ,rpt,du,5");
    // A marker condition on an action is placed before "tf", so an action line may begin with
    // "mks,". The target marker is printed unchanged, did,63, unlike the marker of an actuator,
    // which is reduced by one.
    TTreeData marker;
    marker.kind = nkMarkerCommand;
    marker.target = 63;
    marker.command = 3;
    marker.markerSelectLow = 5;
    marker.markerValueLow = 0xF;
    QTest::newRow("marker toggle with condition") << TTreeDataAktor{} << marker
                                                  << QByteArray("mks,5,mkm,F,mko,0,tf,a,typ,mka,did,63,acmd,3");
    // An unknown kind still takes up a line, so the count of lines per scene stays equal to the
    // count of actions.
    TTreeData unknown;
    unknown.kind = 77;
    QTest::newRow("unknown kind: prefix only") << TTreeDataAktor{} << unknown << QByteArray("tf,a,");

    // FS20
    const TTreeDataAktor fs = with(act(ActProto::FS20, 0, 0x123456), [](auto &a) { a.Marker = 4; });
    // The stored timer is an index, and del is the value derived from it. For these rows, index 16
    // + 8k + r gives 16(k + 1) + 8 + r: 16 gives 24, 20 gives 16 + 12 = 28, and 111, with k = 11
    // and r = 7, gives 192 + 15 = 207. Zero stays zero.
    QTest::newRow("fs20 on, timer 20, marker 4") << fs << command(3, 1, 0, 20)
                                                 << QByteArray("tf,a,typ,fs,did,123456,acmd,1,smk,3,1,del,28,seq,3");
    QTest::newRow("fs20 off, timer 16") << fs << command(3, 2, 0, 16)
                                        << QByteArray("tf,a,typ,fs,did,123456,acmd,0,smk,3,0,del,24,seq,3");
    QTest::newRow("fs20 toggle, timer 111") << fs << command(3, 3, 0, 111)
                                            << QByteArray("tf,a,typ,fs,did,123456,acmd,2,smk,3,2,del,207,seq,3");
    QTest::newRow("fs20 dim level 4") << fs << command(3, 6, 4)
                                      << QByteArray("tf,a,typ,fs,did,123456,acmd,5,lvl,12,smk,3,1,del,0,seq,3");
    QTest::newRow("fs20 select") << fs << command(3, 7) << QByteArray("tf,a,typ,fs,did,123456,acmd,20,del,0,seq,3");
    QTest::newRow("fs20 brighter") << fs << command(3, 4) << QByteArray("tf,a,typ,fs,did,123456,acmd,3,smk,3,1,del,0,seq,3");
    QTest::newRow("fs20 darker") << fs << command(3, 5) << QByteArray("tf,a,typ,fs,did,123456,acmd,4,smk,3,1,del,0,seq,3");
    // With a BlindRL switch type FS20 exchanges on and off, and the marker follows the exchanged
    // value: up gives acmd,0 and smk 0. ExtraLong raises seq from 3 to 18.
    const TTreeDataAktor fsRL = with(act(ActProto::FS20, ActSwitch::BlindRL, 0x0F), [](auto &a) { a.Marker = 1; a.ExtraLong = true; });
    QTest::newRow("fs20 R/L up swaps") << fsRL << command(3, 1) << QByteArray("tf,a,typ,fs,did,0F,acmd,0,smk,0,0,del,0,seq,18");
    QTest::newRow("fs20 R/L down swaps") << fsRL << command(3, 2) << QByteArray("tf,a,typ,fs,did,0F,acmd,1,smk,0,1,del,0,seq,18");

    // Trust
    const TTreeDataAktor it = with(act(ActProto::IT, 1, 0x974500), [](auto &a) { a.Marker = 2; });
    QTest::newRow("trust dim level 4") << it << command(3, 7, 4)
                                       << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,5,lvl,12,smk,1,1,seq,6");
    QTest::newRow("trust on") << it << command(3, 1) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,1,smk,1,1,seq,6");
    QTest::newRow("trust off") << it << command(3, 2) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,0,smk,1,0,seq,6");
    QTest::newRow("trust toggle") << it << command(3, 3) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,2,smk,1,2,seq,6");
    QTest::newRow("trust select") << it << command(3, 6) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,20,seq,6");
    QTest::newRow("trust brighter") << it << command(3, 8) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,3,smk,1,1,seq,6");
    QTest::newRow("trust darker") << it << command(3, 9) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,4,smk,1,1,seq,6");
    // A command without a translation leaves the acmd field empty but keeps its commas, and no
    // marker is written.
    QTest::newRow("trust unknown command") << it << command(3, 5) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,,seq,6");
    // Unlike FS20, the marker is not exchanged along with the command: up sends acmd,0 but sets
    // the marker to 1. Sharing the swap logic between the two protocols would break one of these
    // expectations.
    const TTreeDataAktor itRL = with(act(ActProto::IT, ActSwitch::BlindRL, 0x974500), [](auto &a) { a.Marker = 1; a.ExtraLong = true; });
    QTest::newRow("trust R/L up") << itRL << command(3, 1) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,0,smk,0,1,seq,21");
    QTest::newRow("trust R/L down") << itRL << command(3, 2) << QByteArray("tf,a,typ,it,did,974500,aid,3,acmd,1,smk,0,0,seq,21");

    // IKEA
    const TTreeDataAktor ikea = with(act(ActProto::Ikea, 1, 0), [](auto &a) { a.Address = 1; a.SubAddress = 2; a.Marker = 1; });
    QTest::newRow("ikea dim level 4") << ikea << command(3, 6, 4) << QByteArray("tf,a,typ,kop,hc,1,ch,2,acmd,5,lvl,6,smo,0,seq,2");
    QTest::newRow("ikea on gradual") << ikea << command(3, 1, 0, 1) << QByteArray("tf,a,typ,kop,hc,1,ch,2,acmd,1,smo,1,seq,2");
    QTest::newRow("ikea select") << ikea << command(3, 7) << QByteArray("tf,a,typ,kop,hc,1,ch,2,acmd,20,smo,0,seq,2");

    // Uniroll, Romotec, SIRO, Somfy
    const TTreeDataAktor uni = with(act(ActProto::Uniroll, 0, 0), [](auto &a) { a.Address = 5; a.Marker = 1; a.ExtraLong = true; });
    QTest::newRow("uniroll up") << uni << command(3, 1) << QByteArray("tf,a,typ,uni,ch,5,acmd,0,smk,0,1,seq,18");
    QTest::newRow("uniroll stop") << uni << command(3, 2) << QByteArray("tf,a,typ,uni,ch,5,acmd,1,seq,18");
    QTest::newRow("uniroll down") << uni << command(3, 3) << QByteArray("tf,a,typ,uni,ch,5,acmd,2,smk,0,0,seq,18");
    QTest::newRow("uniroll select") << uni << command(3, 4) << QByteArray("tf,a,typ,uni,ch,5,acmd,20,seq,18");
    // Up is sent as 0, while the stored commands 6, 7 and 8 keep their numbers. Only the
    // directions set the marker. ExtraLong changes seq from 4 to 16, so the increase differs from
    // that of FS20.
    const TTreeDataAktor rom = with(act(ActProto::Romotec, 10, 0x1234), [](auto &a) { a.Marker = 1; });
    QTest::newRow("romotec up") << rom << command(3, 1) << QByteArray("tf,a,typ,rom,did,1234,acmd,0,smk,0,1,seq,4");
    QTest::newRow("romotec down long") << rom << command(3, 6) << QByteArray("tf,a,typ,rom,did,1234,acmd,6,smk,0,0,seq,4");
    QTest::newRow("romotec center long")
        << with(rom, [](auto &a) { a.ExtraLong = true; }) << command(3, 7) << QByteArray("tf,a,typ,rom,did,1234,acmd,7,seq,16");
    QTest::newRow("romotec p2") << rom << command(3, 8) << QByteArray("tf,a,typ,rom,did,1234,acmd,8,seq,4");
    // For SIRO the did field holds the code of the command itself: Code1 for up, Code2 for down
    // and Code3 for stop. Select has no code and writes 20 in the same place.
    const TTreeDataAktor siro = with(act(ActProto::Siro, 10, 0xA1), [](auto &a) {
        a.Code1 = QStringLiteral("A1"); a.Code2 = QStringLiteral("A3"); a.Code3 = QStringLiteral("A5"); a.Marker = 2;
    });
    QTest::newRow("siro up") << siro << command(3, 1) << QByteArray("tf,a,typ,sir,did,A1,smk,1,1,seq,8");
    QTest::newRow("siro stop") << siro << command(3, 2) << QByteArray("tf,a,typ,sir,did,A5,seq,8");
    QTest::newRow("siro down") << siro << command(3, 3) << QByteArray("tf,a,typ,sir,did,A3,smk,1,0,seq,8");
    QTest::newRow("siro select") << siro << command(3, 4) << QByteArray("tf,a,typ,sir,did,20,seq,8");
    // BlindRL has no effect on Somfy: up stays acmd,1, where FS20 and Trust would send 0.
    const TTreeDataAktor som = with(act(ActProto::Somfy, ActSwitch::BlindRL, 0x10), [](auto &a) { a.Marker = 1; });
    QTest::newRow("somfy on not swapped") << som << command(3, 1) << QByteArray("tf,a,typ,som,did,10,aid,3,acmd,1,smk,0,1,seq,3");
    QTest::newRow("somfy toggle") << som << command(3, 3) << QByteArray("tf,a,typ,som,did,10,aid,3,acmd,2,smk,0,2,seq,3");
    QTest::newRow("somfy my") << som << command(3, 4) << QByteArray("tf,a,typ,som,did,10,aid,3,acmd,3,seq,3");
    QTest::newRow("somfy select") << som << command(3, 5) << QByteArray("tf,a,typ,som,did,10,aid,3,acmd,20,seq,3");

    // Olympia Protect
    QTest::newRow("siren on uses the program identity") << act(ActProto::OlympiaSiren, 22, 99) << command(3, 1)
                                                        << QByteArray("tf,a,typ,ol,did,1234,acmd,1");
    // The device id is padded to six hex digits, so 0xABCDE gets a leading zero. Only the on
    // command sets the marker to 1; off, home and sos set it to 0. Stored 4 is sent as 2, so the
    // numbers are not simply shifted.
    const TTreeDataAktor remote = with(act(ActProto::OlympiaRemote, 27, 0xABCDE), [](auto &a) { a.Marker = 1; });
    QTest::newRow("remote on") << remote << command(3, 3) << QByteArray("tf,a,typ,ol,did,0ABCDE,acmd,3,smk,0,1");
    QTest::newRow("remote off") << remote << command(3, 4) << QByteArray("tf,a,typ,ol,did,0ABCDE,acmd,2,smk,0,0");
    QTest::newRow("remote home") << remote << command(3, 5) << QByteArray("tf,a,typ,ol,did,0ABCDE,acmd,4,smk,0,0");
    QTest::newRow("remote sos") << remote << command(3, 6) << QByteArray("tf,a,typ,ol,did,0ABCDE,acmd,5,smk,0,0");

    // Slot-based protocols
    const TTreeDataAktor son = with(act(ActProto::Sonos, 12, 0), [](auto &a) { a.SonosIP = QStringLiteral("1.2.3.4"); });
    QTest::newRow("sonos volume 40") << son << command(3, 5, 40) << QByteArray("tf,a,typ,son,cmd,vol,lvl,40,ip,1.2.3.4,aid,3");
    QTest::newRow("sonos play") << son << command(3, 1) << QByteArray("tf,a,typ,son,cmd,play,ip,1.2.3.4,aid,3");
    QTest::newRow("sonos stop") << son << command(3, 2) << QByteArray("tf,a,typ,son,cmd,pause,ip,1.2.3.4,aid,3");
    // The relative volume command still writes a level field, here the zero left by command().
    QTest::newRow("sonos louder") << son << command(3, 3) << QByteArray("tf,a,typ,son,cmd,volup,lvl,0,ip,1.2.3.4,aid,3");
    QTest::newRow("sonos skip -") << son << command(3, 7) << QByteArray("tf,a,typ,son,cmd,prev,ip,1.2.3.4,aid,3");
    const TTreeDataAktor gira = with(act(ActProto::Gira, 1, 0xABCDEF), [](auto &a) { a.Address = 1; a.SubAddress = 2; });
    // Stored 21 passes through unchanged, while 10 and 12 are sent one lower, as 9 and 11, and 13
    // is the select command, sent as 20.
    QTest::newRow("gira stored 21 = brighter") << gira << command(3, 21) << QByteArray("tf,a,typ,in,did,ABCDEF,hc,1,ch,2,acmd,21,seq,4");
    QTest::newRow("gira scene 5") << gira << command(3, 10) << QByteArray("tf,a,typ,in,did,ABCDEF,hc,1,ch,2,acmd,9,seq,4");
    QTest::newRow("gira master off") << gira << command(3, 12) << QByteArray("tf,a,typ,in,did,ABCDEF,hc,1,ch,2,acmd,11,seq,4");
    QTest::newRow("gira select") << gira << command(3, 13) << QByteArray("tf,a,typ,in,did,ABCDEF,hc,1,ch,2,acmd,20,seq,4");
    // Command 0 sends Code1 and other commands fall to Code2, as 7 does here. The comma inside the
    // learned code must reach the line as it is, and Repeats supplies seq.
    const TTreeDataAktor ir = with(act(ActProto::IR, 13, 0), [](auto &a) {
        a.Code1 = QStringLiteral("1A,2B"); a.Code2 = QStringLiteral("3C"); a.Repeats = 2;
    });
    QTest::newRow("ir on") << ir << command(3, 0) << QByteArray("tf,a,typ,ir,seq,2,dta,1A,2B");
    QTest::newRow("ir other code is off") << ir << command(3, 7) << QByteArray("tf,a,typ,ir,seq,2,dta,3C");
    QTest::newRow("433 on") << with(act(ActProto::Rf433, 19, 0), [](auto &a) { a.Code1 = QStringLiteral("1F4"); a.Repeats = 3; })
                            << command(3, 0) << QByteArray("tf,a,typ,rf4,seq,3,dta,1F4");
    QTest::newRow("868 other code is off") << with(act(ActProto::Rf868, 20, 0), [](auto &a) { a.Code2 = QStringLiteral("2A"); a.Repeats = 1; })
                                           << command(3, 1) << QByteArray("tf,a,typ,rf8,seq,1,dta,2A");
    const TTreeDataAktor lanGet = with(act(ActProto::Lan, 17, 0), [](auto &a) { a.Url1 = QStringLiteral("http://host/a?x=1 2"); });
    // The space in the address is percent-encoded and must remain so: a second decoding would turn
    // %20 back into a space.
    QTest::newRow("lan get decoded once") << lanGet << command(3, 0) << QByteArray("tf,a,typ,get,uri,http://host/a?x=1%202");
    const TTreeDataAktor lanPut = with(act(ActProto::Lan, 17, 0), [](auto &a) {
        // Command 1 uses the second set of request fields, so Method2, Url2 and Data2 apply and
        // method 2 is written as put.
        a.Method2 = 2; a.Url2 = QStringLiteral("http://h/k"); a.Data2 = QStringLiteral("{\"name\": \"Küche\"}");
    });
    // A LAN request is not routed by the scene line: without a request of a known kind the
    // line stays the prefix alone, also behind an extender.
    QTest::newRow("lan without request behind extender") << with(act(ActProto::Lan, 17, 0), [](auto &a) {
        a.Method1 = 9; a.Extender = 2;
    }) << command(3, 0) << QByteArray("tf,a,");
    // The umlaut must come out as the single byte FC rather than as two UTF-8 bytes. The literal
    // is split after \xFC because the following "c" is itself a hex digit and would be absorbed
    // into the escape.
    QTest::newRow("lan put to ansi") << lanPut << command(3, 1) << QByteArray("tf,a,typ,put,uri,http://h/k,dta,{\"name\": \"K\xFC" "che\"}");
    // A payload with line breaks must not split the action into further program lines.
    const TTreeDataAktor lanPost = with(act(ActProto::Lan, 17, 0), [](auto &a) {
        a.Method1 = 1; a.NoEncode1 = true; a.Url1 = QStringLiteral("http://h/p");
        // The line breaks are dropped without a replacement, so the pieces run together as
        // "a=1scn,man,9tf". The text then stays within the payload of one action instead of
        // starting a scene or action of its own.
        a.Data1 = QStringLiteral("a=1\r\nscn,man,9\r\ntf,a,typ,mka,did,0,acmd,1");
    });
    QTest::newRow("lan post line breaks removed") << lanPost << command(3, 0)
                                                  << QByteArray("tf,a,typ,pst,nec,uri,http://h/p,dta,a=1scn,man,9tf,a,typ,mka,did,0,acmd,1");
    // The same rule applies to a code placed in the did field. The device id is 1 here, which also
    // shows that the text comes from Code1.
    QTest::newRow("siro code line break removed") << with(act(ActProto::Siro, 10, 1), [](auto &a) {
        a.Code1 = QStringLiteral("A1\nscn,man,2");
    }) << command(3, 1) << QByteArray("tf,a,typ,sir,did,A1scn,man,2,seq,8");
    // For a PC command, stored 1 means off: acmd and the marker value are both 0.
    QTest::newRow("pc off") << with(act(ActProto::PcCommand, 31, 0), [](auto &a) { a.Marker = 1; }) << command(3, 1)
                            << QByteArray("tf,a,typ,pc,aid,3,acmd,0,smk,0,0");
    QTest::newRow("homematic on") << with(act(ActProto::Homematic, 25, 0), [](auto &a) { a.Code1 = QStringLiteral("0B"); })
                                  << command(3, 0) << QByteArray("tf,a,typ,rfh,dta,0B");
    // The doorbell has no id of its own in the line; did is the actuator's index.
    QTest::newRow("doorbell") << act(ActProto::AlexaBell, 28, 0) << command(3, 1) << QByteArray("tf,a,typ,db,did,3");
    // The light number in the path is Address, not the index, although both happen to be 3 here.
    // The host comes from Url1 and the user from HueUser.
    const TTreeDataAktor hue = with(act(ActProto::Hue, 1, 0x55), [](auto &a) {
        a.Url1 = QStringLiteral("192.168.1.2"); a.HueUser = QStringLiteral("u"); a.Address = 3;
    });
    // Brightness is taken from hueBrightness, not from the level, which is 0 in this row. The
    // value 10 becomes the transition time.
    QTest::newRow("hue dim with transition")
        << hue << with(command(3, 5, 0, 10), [](auto &d) { d.hueBrightness = 100; })
        << QByteArray("tf,a,typ,put,uri,192.168.1.2/api/u/lights/3/state,dta,{\"on\": true, \"bri\": 100, \"transitiontime\": 10}");
    QTest::newRow("hue colour") << hue << with(command(3, 7), [](auto &d) { d.hueColor = 0xFFFFFF; })
                                << QByteArray("tf,a,typ,put,uri,192.168.1.2/api/u/lights/3/state,dta,{\"on\": true, \"xy\": [0.3227,0.3290], \"bri\": 254}");
    QTest::newRow("hue temperature") << hue << with(command(3, 6), [](auto &d) { d.hueMired = 153; })
                                     << QByteArray("tf,a,typ,put,uri,192.168.1.2/api/u/lights/3/state,dta,{\"on\": true, \"ct\": 153}");
    QTest::newRow("hue off") << hue << command(3, 2)
                             << QByteArray("tf,a,typ,put,uri,192.168.1.2/api/u/lights/3/state,dta,{\"on\": false}");
    QTest::newRow("hue colorloop has no line body") << hue << command(3, 8) << QByteArray("tf,a,");
    // The camera has no line body, but in contrast to the LAN row its routing is still written
    // when an extender is set, so the line ends after the address and a comma.
    QTest::newRow("ip camera: prefix only") << act(ActProto::IPCamera, 14, 0) << command(3, 1) << QByteArray("tf,a,");
    QTest::newRow("ip camera behind extender") << with(act(ActProto::IPCamera, 14, 0), [](auto &a) { a.Extender = 2; })
                                               << command(3, 1) << QByteArray("tf,a,ext,192.168.1.60,");
}

void TestScenesInc::actionLines()
{
    QFETCH(TTreeDataAktor, actuator);
    QFETCH(TTreeData, action);
    QFETCH(QByteArray, line);
    Configuration cfg;
    // The actuator has to be in the tree before generating, since a command whose target is not
    // found yields no line at all.
    addActuator(cfg, actuator);
    SceneNode *scene = cfg.scenes.appendChild(manual(1));
    scene->appendChild(action);
    // Compares the complete output, so stray lines before or after the action also make the row
    // fail.
    QCOMPARE(Generate::GenerateScenesInc(cfg, settingsFixture()), QByteArray("scn,man,1\r\n") + line + "\r\n\r\n");
}

// Follows several scenes through one run: output keeps the order of the tree, and a trigger
// without actions still gets its empty line. The pause of 1 is written as du,10.
void TestScenesInc::wholeProgram()
{
    Configuration cfg;
    addActuator(cfg, act(ActProto::IT, 0, 0x974500, 3));
    SceneNode *s1 = cfg.scenes.appendChild(manual(1));
    s1->appendChild(command(3, 1));
    s1->appendChild(command(99, 1)); // actuator no longer registered: no line
    s1->appendChild(with(TTreeData{}, [](auto &d) { d.kind = nkShortPause; d.value = 1; }));
    SceneNode *off = cfg.scenes.appendChild(manual(2));
    off->data.active = false; // leaves no trace, not even the empty line
    off->appendChild(command(3, 2));
    cfg.scenes.appendChild(with(trigger(nkTimeTrigger), [](auto &d) { d.hour = 7; d.minute = 5; d.dayMask = 1; }));
    SceneNode *s3 = cfg.scenes.appendChild(with(trigger(nkSenderTrigger), [](auto &d) { d.senderType = 4; d.senderCode = 0x5A3F; }));
    s3->appendChild(command(3, 2));

    const QByteArray expected = crlf("scn,man,1\n"
                                     "tf,a,typ,it,did,974500,aid,3,acmd,1,seq,6\n"
                                     "tf,a,typ,pse,du,10\n"
                                     "\n"
                                     "scn,tim,trg,07:05,day,1\n"
                                     "\n"
                                     "scn,rfit,5A3F\n"
                                     "tf,a,typ,it,did,974500,aid,3,acmd,0,seq,6\n"
                                     "\n");
    QCOMPARE(Generate::GenerateScenesInc(cfg, settingsFixture()), expected);
}

// Mixes actuators whose line body may or may not already hold the "ext" part. The generator must
// add it only where it is absent, so the address appears once per routed line.
void TestScenesInc::extenderPrefixOnce()
{
    Configuration cfg;
    TTreeDataAktor gira = act(ActProto::Gira, 0, 0xABCDEF, 3);
    gira.Extender = 2;
    addActuator(cfg, gira);
    TTreeDataAktor son = act(ActProto::Sonos, 12, 0, 4);
    son.SonosIP = QStringLiteral("1.2.3.4");
    son.Extender = 2;
    addActuator(cfg, son);
    // Its extender number is set, yet the line must look like that of an actuator without one,
    // because the address is that of the device running the program.
    TTreeDataAktor same = act(ActProto::IT, 0, 0x974500, 5);
    same.Extender = 3; // its address is the selected gateway's
    addActuator(cfg, same);
    TTreeDataAktor ir = act(ActProto::IR, 13, 0, 6);
    ir.Extender = 2;
    ir.Code1 = QStringLiteral("1A");
    ir.Repeats = 1;
    addActuator(cfg, ir);
    TTreeDataAktor fs = act(ActProto::FS20, 0, 0x10, 7);
    fs.Extender = 2;
    addActuator(cfg, fs);
    TTreeDataAktor hue = act(ActProto::Hue, 1, 0x55, 8);
    hue.Url1 = QStringLiteral("h");
    hue.HueUser = QStringLiteral("u");
    hue.Extender = 2;
    addActuator(cfg, hue);
    TTreeDataAktor lan = act(ActProto::Lan, 17, 0, 9);
    // Method 5 is written as wol, with the first address field supplying the uri.
    lan.Method1 = 5;
    lan.Url1 = QStringLiteral("AA");
    lan.Extender = 2;
    addActuator(cfg, lan);
    TTreeDataAktor pc = act(ActProto::PcCommand, 31, 0, 10);
    pc.Extender = 2;
    addActuator(cfg, pc);
    SceneNode *s = cfg.scenes.appendChild(manual(1));
    s->appendChild(command(3, 1));     // slot 0 carries the prefix already
    s->appendChild(command(3, 6));     // slot 122 does not
    s->appendChild(command(4, 1));     // Sonos play: slot 112 carries it
    s->appendChild(command(4, 5, 40)); // volume 40: slot 50 does not
    s->appendChild(command(5, 1));
    s->appendChild(command(6, 0));     // learned code: the prefix comes with the slot
    s->appendChild(command(7, 1));     // composed body
    s->appendChild(command(8, 1));     // Hue on: slot 0 carries it
    // The colour holds red in its low byte: 0xFF gives the red coordinates 0.7006, 0.2993, not
    // blue ones. White, 0xFFFFFF, would not reveal a wrong byte order.
    s->appendChild(with(command(8, 7), [](auto &d) { d.hueColor = 0xFF; })); // Hue colour: slot 142 does not
    s->appendChild(command(9, 0));     // LAN: the prefix comes with the slot
    s->appendChild(command(10, 1));    // PC command: slot 1 carries it

    const QByteArray expected = crlf("scn,man,1\n"
                                     "tf,a,ext,192.168.1.60,typ,in,did,ABCDEF,hc,0,ch,0,acmd,1,seq,4\n"
                                     "tf,a,ext,192.168.1.60,typ,in,did,ABCDEF,hc,0,ch,0,acmd,5,seq,4\n"
                                     "tf,a,ext,192.168.1.60,typ,son,cmd,play,ip,1.2.3.4,aid,4\n"
                                     "tf,a,ext,192.168.1.60,typ,son,cmd,vol,lvl,40,ip,1.2.3.4,aid,4\n"
                                     "tf,a,typ,it,did,974500,aid,5,acmd,1,seq,6\n"
                                     "tf,a,ext,192.168.1.60,typ,ir,seq,1,dta,1A\n"
                                     "tf,a,ext,192.168.1.60,typ,fs,did,10,acmd,1,del,0,seq,3\n"
                                     "tf,a,ext,192.168.1.60,typ,put,uri,h/api/u/lights/0/state,dta,{\"on\": true}\n"
                                     "tf,a,ext,192.168.1.60,typ,put,uri,h/api/u/lights/0/state,dta,"
                                     "{\"on\": true, \"xy\": [0.7006,0.2993], \"bri\": 254}\n"
                                     "tf,a,ext,192.168.1.60,typ,wol,uri,AA\n"
                                     "tf,a,ext,192.168.1.60,typ,pc,aid,10,acmd,0\n"
                                     "\n");
    QCOMPARE(Generate::GenerateScenesInc(cfg, settingsFixture()), expected);
}

// The two 32-bit halves form one hex number without leading zeros. Below a non-zero high half the
// low half must be padded to eight digits: high 1 and low 0xAB give 1 followed by 000000AB. For
// low alone, 5 has bits 0 and 2 set, which are markers 1 and 3.
void TestScenesInc::markerSets_data()
{
    QTest::addColumn<quint32>("low");
    QTest::addColumn<quint32>("high");
    QTest::addColumn<QString>("text");
    QTest::newRow("markers 1 and 3") << 5u << 0u << "5";
    QTest::newRow("internal 35") << 0u << 8u << "800000000";
    QTest::newRow("both halves") << 0xABu << 0x1u << "1000000AB";
    QTest::newRow("all") << 0xFFFFFFFFu << 0xFFFFFFFFu << "FFFFFFFFFFFFFFFF";
    QTest::newRow("zero") << 0u << 0u << "0";
}

void TestScenesInc::markerSets()
{
    QFETCH(quint32, low);
    QFETCH(quint32, high);
    QFETCH(QString, text);
    QCOMPARE(Generate::MarkerSetText(low, high), text);
}

// Valid escapes are decoded as UTF-8 or as %uXXXX, and malformed ones pass through untouched. The
// rows with a percent sign or an escape at the very end check that the decoder neither reads past
// the string nor stops too early.
void TestScenesInc::percentDecoding_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "typ,ir" << "typ,ir";
    QTest::newRow("utf-8 pair") << "K%C3%BCche" << "Küche";
    QTest::newRow("lower-case hex") << "%7b%7D" << "{}";
    QTest::newRow("u escape") << "%u00FC%u20AC" << QStringLiteral("ü€");
    QTest::newRow("lone percent kept") << "100% sure %" << "100% sure %";
    QTest::newRow("bad hex kept") << "%G1%4" << "%G1%4";
    // %25 is a percent sign, so %2520 becomes %20 and must not be decoded further to a space.
    QTest::newRow("double encoded once") << "%2520" << "%20";
    QTest::newRow("raw non-ascii kept") << QStringLiteral("ü %41 \U0001F600") << QStringLiteral("ü A \U0001F600");
    QTest::newRow("escape at the very end") << "a%41" << "aA";
}

void TestScenesInc::percentDecoding()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Generate::PercentDecodeSlot(in), out);
}

// Only active sender triggers contribute a line, in tree order; the manual scene between them is
// passed over. There is no empty line between entries or at the end, unlike in the scene text.
void TestScenesInc::codeList()
{
    Configuration cfg;
    auto sender = [&](qint32 type, qint64 code, bool active = true) {
        cfg.scenes.appendChild(with(trigger(nkSenderTrigger, active), [&](auto &d) {
            d.senderType = type;
            d.senderCode = code;
        }));
    };
    sender(4, 0x5A3F);
    cfg.scenes.appendChild(manual(1));
    sender(3, 0x12345678);
    sender(25, 0xABC, false); // inactive: no line
    // Type 23 has a word here, rfsi, although its trigger line carries no prefix. The two
    // generators therefore cannot share one table of words without allowing for such types.
    sender(23, 0xABC);
    sender(27, 1);
    sender(6, 0xFF);
    sender(99, 0x10); // no word: the line starts with the comma
    sender(30, 0);
    const QByteArray expected = crlf("rfit,5A3F\n"
                                     "rffs,12345678\n"
                                     "rfsi,ABC\n"
                                     "rfol,1\n"
                                     "rfik,FF\n"
                                     ",10\n"
                                     "rfgr,0\n");
    QCOMPARE(Generate::GenerateCodesInc(cfg), expected);
}

void TestScenesInc::everySenderType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("triggerLine");
    QTest::addColumn<QByteArray>("codeLine");
    // An empty prefix and an empty word are independent: 6, 23 and 27 have only a word, 0 and 5
    // have neither. Types 22 and 27 share the word rfol, but only 22 has a trigger prefix.
    const struct { int type; const char *prefix; const char *word; } types[] = {
        {3, "scn,rffs,", "rffs"}, {4, "scn,rfit,", "rfit"}, {6, "", "rfik"},  {15, "scn,rfin,", "rfin"},
        {16, "scn,rffa,", "rffa"}, {18, "scn,rfro,", "rfro"}, {21, "scn,rfne,", "rfne"}, {22, "scn,rfol,", "rfol"},
        {23, "", "rfsi"}, {24, "scn,rfso,", "rfso"}, {25, "scn,rfhm,", "rfhm"}, {26, "scn,rfke,", "rfke"},
        {27, "", "rfol"}, {30, "scn,rfgr,", "rfgr"}, {0, "", ""}, {5, "", ""},
    };
    for (const auto &t : types) {
        // Types without a trigger prefix write neither prefix nor code; the marker part and
        // the e-mail part still follow.
        const QByteArray head = *t.prefix ? QByteArray(t.prefix) + "BEEF" : QByteArray();
        QTest::addRow("type %d", t.type) << t.type << head + ",mks,1,mkm,0,mko,1,eml,1,sub,T%C3%BCr"
                                         << QByteArray(t.word) + ",BEEF\r\n";
    }
}

// Runs both generators on the same trigger, so a change to one set of sender words shows up next
// to the other. Marker value is left unset and prints as mkm,0, while markerOr gives mko,1.
void TestScenesInc::everySenderType()
{
    QFETCH(int, type);
    QFETCH(QByteArray, triggerLine);
    QFETCH(QByteArray, codeLine);
    Configuration cfg;
    cfg.scenes.appendChild(with(trigger(nkSenderTrigger), [&](auto &d) {
        d.senderType = type;
        d.senderCode = 0xBEEF;
        d.markerSelectLow = 1;
        d.markerOr = true;
        d.emailFlags = 1;
        d.text = QStringLiteral("Tür");
    }));
    QCOMPARE(Generate::GenerateScenesInc(cfg, settingsFixture()), triggerLine + "\r\n\r\n");
    QCOMPARE(Generate::GenerateCodesInc(cfg), codeLine);
}

// Checks structure instead of exact text: it walks the scene tree in parallel with the output
// lines and consumes one line for each item that should have produced one.
void TestScenesInc::sampleConfigurationsShape()
{
    // One trigger line, one line per action with a registered actuator (or no actuator at
    // all), one empty line, per active trigger; every action line starts with its prefix.
    for (int which = 0; which < 2; ++which) {
        Configuration cfg;
        if (which == 0)
            Model::BuildSampleConfiguration(cfg);
        else
            BuildLargeConfiguration(cfg, 1);
        DeviceSettings s = settingsFixture();
        const QByteArray text = Generate::GenerateScenesInc(cfg, s);
        // The text must end with a line break, so that split() yields an empty last element;
        // removeLast() drops that one and not a real line.
        QVERIFY(text.endsWith("\r\n"));
        QList<QByteArray> lines = text.split('\n');
        lines.removeLast();
        for (QByteArray &l : lines) {
            // Each piece must end in exactly one \r. After it is cut off, another \r would point
            // to a doubled or stray line break inside the line.
            QVERIFY(l.endsWith('\r'));
            l.chop(1);
            QVERIFY(!l.contains('\r'));
        }
        qsizetype i = 0;
        int triggers = 0;
        for (const auto &t : cfg.scenes.children()) {
            if (!t->data.active)
                continue;
            ++triggers;
            QVERIFY(i < lines.size());
            ++i; // trigger line
            for (const auto &a : t->children()) {
                // Mirrors the generator's rule for commands whose actuator is gone. If that rule
                // changes, this skip has to change too, or the line index drifts from the tree.
                if (a->data.kind == nkActuatorCommand && !Model::FindActuatorByIndex(cfg.actuators, a->data.target))
                    continue;
                QVERIFY(i < lines.size());
                // The index is tested against the size just before, because at() asserts on an
                // index out of range; QVERIFY leaves the test function when it fails.
                const QByteArray &l = lines.at(i++);
                QVERIFY2(l.startsWith("tf,") || l.startsWith("mks,"), l.constData());
            }
            QVERIFY(i < lines.size());
            QCOMPARE(lines.at(i++), QByteArray());
        }
        // Without an active trigger the loop above would have checked nothing and still passed.
        QVERIFY(triggers > 0);
        // All lines must be used up. A surplus line at the end would otherwise go unnoticed.
        QCOMPARE(i, lines.size());
    }
}

// Creates a QCoreApplication, so the tests run without a display. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScenesInc)
#include "test_scenesinc.moc"
