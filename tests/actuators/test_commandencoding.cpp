// The command texts of every protocol, written out by hand from the command language.
#include <QtTest>

#include "actuators/CommandEncoding.h"

// Lets QVariant carry the type, which addColumn and QFETCH need for the data tables below.
Q_DECLARE_METATYPE(TTreeDataAktor)
Q_DECLARE_METATYPE(CommandParams)

namespace {

// Sets only the four fields that most rows vary; everything else keeps its default, so a row shows
// what it adds through with().
TTreeDataAktor act(quint8 protocol, quint8 switchType = 0, qint64 deviceId = 0, qint32 index = 1)
{
    TTreeDataAktor a;
    a.Protocol = protocol;
    a.SwitchType = switchType;
    a.DeviceId = deviceId;
    a.Index = index;
    return a;
}

// Takes the actuator by value and edits that copy. A base actuator such as "it" therefore stays
// unchanged for the rows that follow.
template<class F>
TTreeDataAktor with(TTreeDataAktor a, F f)
{
    f(a);
    return a;
}

EncoderContext ctxWithOlympia(qint32 id)
{
    EncoderContext c;
    c.olympiaId = id;
    // Shows up in a Hue address only when the actuator has no user of its own; the row "hue global
    // user" relies on that.
    c.hueUsername = QStringLiteral("globaluser");
    return c;
}

const QString kHueBridge = QStringLiteral("192.168.1.2");

TTreeDataAktor hueLamp(quint8 switchType = ActSwitch::Dimmer)
{
    // The device id 0x1122 and the index 21 appear in none of the expected Hue texts; the lamp is
    // addressed by Address, here 3.
    TTreeDataAktor a = act(ActProto::Hue, switchType, 0x1122, 21);
    a.Url1 = kHueBridge;
    a.HueUser = QStringLiteral("u1");
    a.Address = 3;
    return a;
}

} // namespace

// Qt Test runs a slot once per row of the table built by the slot of the same name with "_data"
// added. The column names given there must match the names in QFETCH. The slots without a table
// check rules that span many slots of one command set: prefixes, the level range, and single-slot
// encoding.
class TestCommandEncoding : public QObject
{
    Q_OBJECT
private slots:
    void commandSlots_data();
    void commandSlots();
    void hexMin_data();
    void hexMin();
    void hueXY_data();
    void hueXY();
    void flattenPayload_data();
    void flattenPayload();
    void extenderPrefix();
    void emptyProtocols_data();
    void emptyProtocols();
    void levelSlotsComplete();
    void singleSlotMatchesFullSet();
};

// Each row encodes one actuator and looks at one slot. An empty expected text means that the slot
// has no command for this actuator. By the row names, 0 is on, 1 off, 2 up, 3 down, 6 brighter, 7
// darker, 111 toggle and 119 stop; slot 10 + n holds level n.
void TestCommandEncoding::commandSlots_data()
{
    QTest::addColumn<TTreeDataAktor>("actuator");
    QTest::addColumn<CommandParams>("params");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("expected");
    const CommandParams none;

    // Intertechno-compatible
    const TTreeDataAktor it = act(ActProto::IT, ActSwitch::Switch, 0x974500, 3);
    // The device id is written in hex and the index in decimal. The acmd value is 1 for on, 0 for
    // off and 2 for toggle.
    QTest::newRow("it on") << it << none << 0 << "typ,it,did,974500,aid,3,acmd,1,seq,6";
    QTest::newRow("it off") << it << none << 1 << "typ,it,did,974500,aid,3,acmd,0,seq,6";
    QTest::newRow("it toggle") << it << none << 111 << "typ,it,did,974500,aid,3,acmd,2,seq,6";
    // The switch type decides which slots are filled: the same protocol gives these slots a text
    // once the type is Dimmer, but a plain switch leaves them empty.
    QTest::newRow("it switch has no dim") << it << none << 6 << "";
    QTest::newRow("it switch has no level") << it << none << 10 << "";
    QTest::newRow("it switch has no up") << it << none << 2 << "";
    // ExtraLong changes nothing but the seq value, from 6 to 21.
    const TTreeDataAktor itLong = with(it, [](auto &a) { a.ExtraLong = true; });
    QTest::newRow("it extra long on") << itLong << none << 0 << "typ,it,did,974500,aid,3,acmd,1,seq,21";
    QTest::newRow("it extra long off") << itLong << none << 1 << "typ,it,did,974500,aid,3,acmd,0,seq,21";
    // Marker counts from 1 and the text from 0, so Marker 2 becomes "smk,1". The number behind it
    // is the state to show: 1 after on, 0 after off, 2 after toggle. With Marker 0 the whole smk
    // part is left out.
    const TTreeDataAktor itMarker = with(it, [](auto &a) { a.Marker = 2; });
    QTest::newRow("it marker on") << itMarker << none << 0 << "typ,it,did,974500,aid,3,acmd,1,seq,6,smk,1,1";
    QTest::newRow("it marker off") << itMarker << none << 1 << "typ,it,did,974500,aid,3,acmd,0,seq,6,smk,1,0";
    QTest::newRow("it marker toggle") << itMarker << none << 111 << "typ,it,did,974500,aid,3,acmd,2,seq,6,smk,1,2";
    // BlindRL turns the direction round, so on sends acmd 0 and off sends acmd 1. BlindLR below
    // keeps the order of a switch.
    const TTreeDataAktor itRL = act(ActProto::IT, ActSwitch::BlindRL, 0x12345678, 4);
    QTest::newRow("it blind R/L on") << itRL << none << 0 << "typ,it,did,12345678,aid,4,acmd,0,seq,6";
    QTest::newRow("it blind R/L off") << itRL << none << 1 << "typ,it,did,12345678,aid,4,acmd,1,seq,6";
    const TTreeDataAktor itLR = act(ActProto::IT, ActSwitch::BlindLR, 0x96, 4);
    QTest::newRow("it blind L/R on") << itLR << none << 0 << "typ,it,did,96,aid,4,acmd,1,seq,6";
    // A pulse actuator sends the ordinary on command, marker state included.
    const TTreeDataAktor itPulse = with(act(ActProto::IT, ActSwitch::Pulse, 0x96, 4), [](auto &a) { a.Marker = 1; });
    QTest::newRow("it pulse on") << itPulse << none << 0 << "typ,it,did,96,aid,4,acmd,1,seq,6,smk,0,1";
    const TTreeDataAktor itDim = with(act(ActProto::IT, ActSwitch::Dimmer, 0x974500, 3), [](auto &a) { a.Marker = 1; });
    // Brighter and darker carry "lvl,0" although they name no level; the FS20 dimmer rows further
    // down have no lvl there.
    QTest::newRow("it dim brighter") << itDim << none << 6 << "typ,it,did,974500,aid,3,acmd,3,lvl,0,seq,6,smk,0,1";
    QTest::newRow("it dim darker") << itDim << none << 7 << "typ,it,did,974500,aid,3,acmd,4,lvl,0,seq,6,smk,0,1";
    // Slots 8 and 9 give the same text: the level command with level 0.
    QTest::newRow("it dim 8") << itDim << none << 8 << "typ,it,did,974500,aid,3,acmd,5,lvl,0,seq,6,smk,0,1";
    QTest::newRow("it dim 9") << itDim << none << 9 << "typ,it,did,974500,aid,3,acmd,5,lvl,0,seq,6,smk,0,1";
    // Level 0 is sent as a plain off without lvl, and its marker state is 0 to match.
    QTest::newRow("it level 0 is off") << itDim << none << 10 << "typ,it,did,974500,aid,3,acmd,0,seq,6,smk,0,0";
    QTest::newRow("it level 1") << itDim << none << 11 << "typ,it,did,974500,aid,3,acmd,5,lvl,1,seq,6,smk,0,1";
    // Slot 26 is 10 + 16, the highest level of this protocol. Slot 27 would be level 17 and stays
    // empty.
    QTest::newRow("it level 16") << itDim << none << 26 << "typ,it,did,974500,aid,3,acmd,5,lvl,16,seq,6,smk,0,1";
    QTest::newRow("it level 17 none") << itDim << none << 27 << "";

    // FS20
    const TTreeDataAktor fs = act(ActProto::FS20, ActSwitch::Switch, 0x123456, 7);
    // On and off leave out the index; of the FS20 texts here only the level commands carry
    // "aid,7".
    QTest::newRow("fs on") << fs << none << 0 << "typ,fs,did,123456,acmd,1,seq,3";
    QTest::newRow("fs off") << fs << none << 1 << "typ,fs,did,123456,acmd,0,seq,3";
    QTest::newRow("fs switch no up") << fs << none << 2 << "";
    QTest::newRow("fs toggle") << fs << none << 111 << "typ,fs,did,123456,acmd,2,seq,3";
    QTest::newRow("fs timer") << fs << none << 121 << "typ,fs,did,123456,acmd,9,seq,3";
    // FS20 has level commands even for a plain switch, unlike Intertechno. Both ends become simple
    // commands: level 0 is off (acmd 0) and level 16 is on (acmd 1), which leaves levels 1 to 15
    // for acmd 5.
    QTest::newRow("fs level 0 = off") << fs << none << 10 << "typ,fs,did,123456,acmd,0,seq,3";
    QTest::newRow("fs level 1") << fs << none << 11 << "typ,fs,did,123456,aid,7,acmd,5,lvl,1,seq,3";
    QTest::newRow("fs level 15") << fs << none << 25 << "typ,fs,did,123456,aid,7,acmd,5,lvl,15,seq,3";
    QTest::newRow("fs level 16 = on") << fs << none << 26 << "typ,fs,did,123456,acmd,1,seq,3";
    QTest::newRow("fs switch no dim") << fs << none << 6 << "";
    QTest::newRow("fs extra long keeps seq 3")
        << with(fs, [](auto &a) { a.ExtraLong = true; }) << none << 0 << "typ,fs,did,123456,acmd,1,seq,3";
    // For FS20 the swap covers the marker as well: slot 0 sends acmd 0 and also reports state 0.
    // GIRA below swaps the command alone, so the two must not share that step unchanged.
    const TTreeDataAktor fsRL = with(act(ActProto::FS20, ActSwitch::BlindRL, 0x123456, 7), [](auto &a) { a.Marker = 1; });
    QTest::newRow("fs R/L on swaps") << fsRL << none << 0 << "typ,fs,did,123456,acmd,0,seq,3,smk,0,0";
    QTest::newRow("fs R/L off swaps") << fsRL << none << 1 << "typ,fs,did,123456,acmd,1,seq,3,smk,0,1";
    QTest::newRow("fs R/L up") << fsRL << none << 2 << "typ,fs,did,123456,acmd,0,seq,3,smk,0,0";
    QTest::newRow("fs R/L down") << fsRL << none << 3 << "typ,fs,did,123456,acmd,1,seq,3,smk,0,1";
    // Timer and level keep their fixed marker states, 0 and 1, on a swapped blind too.
    QTest::newRow("fs R/L timer m0") << fsRL << none << 121 << "typ,fs,did,123456,acmd,9,seq,3,smk,0,0";
    QTest::newRow("fs R/L level 1 m1") << fsRL << none << 11 << "typ,fs,did,123456,aid,7,acmd,5,lvl,1,seq,3,smk,0,1";
    // The id 0x0F checks the padding to two digits: "0F", not "F".
    const TTreeDataAktor fsLR = act(ActProto::FS20, ActSwitch::BlindLR, 0x0F, 7);
    QTest::newRow("fs L/R up") << fsLR << none << 2 << "typ,fs,did,0F,acmd,1,seq,3";
    QTest::newRow("fs L/R down") << fsLR << none << 3 << "typ,fs,did,0F,acmd,0,seq,3";
    const TTreeDataAktor fsDim = act(ActProto::FS20, ActSwitch::Dimmer, 0x123456, 7);
    QTest::newRow("fs dim brighter") << fsDim << none << 6 << "typ,fs,did,123456,acmd,3,seq,3";
    QTest::newRow("fs dim darker") << fsDim << none << 7 << "typ,fs,did,123456,acmd,4,seq,3";
    // Here the level command has no aid, while the level rows above, slots 11 and 25, have one.
    QTest::newRow("fs dim 8") << fsDim << none << 8 << "typ,fs,did,123456,acmd,5,lvl,0,seq,3";
    QTest::newRow("fs dim 9") << fsDim << none << 9 << "typ,fs,did,123456,acmd,5,lvl,0,seq,3";

    // Uniroll
    const TTreeDataAktor uni = with(act(ActProto::Uniroll), [](auto &a) { a.Address = 5; a.Marker = 3; });
    // The channel comes from Address, not from the index. On and up share acmd 0, off and down
    // share acmd 2, and stop lies between them with 1.
    QTest::newRow("uni on") << uni << none << 0 << "typ,uni,ch,5,acmd,0,seq,6,smk,2,1";
    QTest::newRow("uni off") << uni << none << 1 << "typ,uni,ch,5,acmd,2,seq,6,smk,2,0";
    QTest::newRow("uni up") << uni << none << 2 << "typ,uni,ch,5,acmd,0,seq,6,smk,2,1";
    QTest::newRow("uni down") << uni << none << 3 << "typ,uni,ch,5,acmd,2,seq,6,smk,2,0";
    // Stop counts as state 0 for the marker.
    QTest::newRow("uni stop") << uni << none << 119 << "typ,uni,ch,5,acmd,1,seq,6,smk,2,0";
    // ExtraLong triples seq from 6 to 18. Marker is cleared in the same copy, so the smk part goes
    // away as well.
    QTest::newRow("uni long") << with(uni, [](auto &a) { a.ExtraLong = true; a.Marker = 0; }) << none << 119
                              << "typ,uni,ch,5,acmd,1,seq,18";

    // GIRA
    auto gira = [](quint8 st) {
        // The argument is the switch type; by the row names 0 is a switch, 1 a dimmer, 10 a blind
        // L/R and 11 a blind R/L.
        return with(act(ActProto::Gira, st, 0xABCDEF, 8), [](auto &a) { a.Address = 2; a.SubAddress = 7; a.Marker = 3; });
    };
    // The common head of all GIRA texts: hc is Address and ch is SubAddress. The index 8 does not
    // appear.
    const QString gh = QStringLiteral("typ,in,did,ABCDEF,hc,2,ch,7,");
    QTest::newRow("gira dim on") << gira(1) << none << 0 << gh + "acmd,1,seq,4,smk,2,1";
    QTest::newRow("gira dim off") << gira(1) << none << 1 << gh + "acmd,0,seq,4,smk,2,0";
    QTest::newRow("gira dim up none") << gira(1) << none << 2 << "";
    // Darker also reports marker state 1, since dimming down does not switch the lamp off.
    QTest::newRow("gira dim brighter") << gira(1) << none << 6 << gh + "acmd,21,seq,4,smk,2,1";
    QTest::newRow("gira dim darker") << gira(1) << none << 7 << gh + "acmd,22,seq,4,smk,2,1";
    QTest::newRow("gira dim 8") << gira(1) << none << 8 << gh + "acmd,19,lvl,0,seq,4,smk,2,1";
    QTest::newRow("gira dim 9") << gira(1) << none << 9 << gh + "acmd,19,lvl,0,seq,4,smk,2,1";
    // A blind uses acmd 3 and 4 where the dimmer has 1 and 0. Up gives the same text as on, and
    // down the same as off.
    QTest::newRow("gira L/R on") << gira(10) << none << 0 << gh + "acmd,3,seq,4,smk,2,1";
    QTest::newRow("gira L/R off") << gira(10) << none << 1 << gh + "acmd,4,seq,4,smk,2,0";
    QTest::newRow("gira L/R up") << gira(10) << none << 2 << gh + "acmd,3,seq,4,smk,2,1";
    QTest::newRow("gira L/R down") << gira(10) << none << 3 << gh + "acmd,4,seq,4,smk,2,0";
    // On a blind, slots 6 and 7 send the plain acmd 1 and 0 instead of the dimmer's 21 and 22,
    // both with marker state 1.
    QTest::newRow("gira L/R 6") << gira(10) << none << 6 << gh + "acmd,1,seq,4,smk,2,1";
    QTest::newRow("gira L/R 7") << gira(10) << none << 7 << gh + "acmd,0,seq,4,smk,2,1";
    QTest::newRow("gira L/R 8 none") << gira(10) << none << 8 << "";
    // R/L swaps 3 with 4, and 1 with 0 in slots 6 and 7. The marker state still follows the slot:
    // on sends acmd 4 but reports 1.
    QTest::newRow("gira R/L on") << gira(11) << none << 0 << gh + "acmd,4,seq,4,smk,2,1";
    QTest::newRow("gira R/L off") << gira(11) << none << 1 << gh + "acmd,3,seq,4,smk,2,0";
    QTest::newRow("gira R/L up") << gira(11) << none << 2 << gh + "acmd,4,seq,4,smk,2,1";
    QTest::newRow("gira R/L down") << gira(11) << none << 3 << gh + "acmd,3,seq,4,smk,2,0";
    QTest::newRow("gira R/L 6") << gira(11) << none << 6 << gh + "acmd,0,seq,4,smk,2,1";
    QTest::newRow("gira R/L 7") << gira(11) << none << 7 << gh + "acmd,1,seq,4,smk,2,1";
    QTest::newRow("gira switch on") << gira(0) << none << 0 << gh + "acmd,1,seq,4,smk,2,1";
    QTest::newRow("gira switch 6 none") << gira(0) << none << 6 << "";
    QTest::newRow("gira toggle") << gira(0) << none << 111 << gh + "acmd,2,seq,4,smk,2,2";
    // For slots 122 to 128 the acmd value is the slot number less 117: 122 gives 5, 126 gives 9
    // and 128 gives 11.
    QTest::newRow("gira scene 1") << gira(0) << none << 122 << gh + "acmd,5,seq,4,smk,2,1";
    QTest::newRow("gira scene 5") << gira(0) << none << 126 << gh + "acmd,9,seq,4,smk,2,1";
    QTest::newRow("gira master on") << gira(0) << none << 127 << gh + "acmd,10,seq,4,smk,2,1";
    // Of the scene and master rows only master off reports state 0.
    QTest::newRow("gira master off") << gira(0) << none << 128 << gh + "acmd,11,seq,4,smk,2,0";
    // The one command here with marker state 3.
    QTest::newRow("gira select") << gira(10) << none << 144 << gh + "acmd,20,seq,4,smk,2,3";

    // Romotec
    const TTreeDataAktor rom = with(act(ActProto::Romotec, ActSwitch::BlindLR, 0x1234, 2), [](auto &a) { a.Marker = 1; });
    // As with Uniroll, up is 0, stop 1 and down 2, but the device is named by its hex id and there
    // is no channel.
    QTest::newRow("rom on") << rom << none << 0 << "typ,rom,did,1234,acmd,0,seq,4,smk,0,1";
    QTest::newRow("rom off") << rom << none << 1 << "typ,rom,did,1234,acmd,2,seq,4,smk,0,0";
    QTest::newRow("rom up") << rom << none << 2 << "typ,rom,did,1234,acmd,0,seq,4,smk,0,1";
    QTest::newRow("rom down") << rom << none << 3 << "typ,rom,did,1234,acmd,2,seq,4,smk,0,0";
    QTest::newRow("rom stop") << rom << none << 119 << "typ,rom,did,1234,acmd,1,seq,4,smk,0,0";
    // The long presses have command numbers of their own, 5 and 6; seq stays at 4.
    QTest::newRow("rom up long") << rom << none << 4 << "typ,rom,did,1234,acmd,5,seq,4,smk,0,1";
    QTest::newRow("rom down long") << rom << none << 5 << "typ,rom,did,1234,acmd,6,seq,4,smk,0,0";
    // Slots 120 and 129 leave out smk although the actuator has Marker 1.
    QTest::newRow("rom center no marker") << rom << none << 120 << "typ,rom,did,1234,acmd,7,seq,4";
    QTest::newRow("rom p2 no marker") << rom << none << 129 << "typ,rom,did,1234,acmd,8,seq,4";
    // ExtraLong raises seq from 4 to 12, shown on a command that has no marker anyway.
    QTest::newRow("rom long") << with(rom, [](auto &a) { a.ExtraLong = true; }) << none << 120
                              << "typ,rom,did,1234,acmd,7,seq,12";

    // SIRO
    const TTreeDataAktor siro = with(act(ActProto::Siro, ActSwitch::BlindLR, 0xA1B2C3, 2), [](auto &a) {
        // Each direction has its own complete code, which is sent as the did: Code1 for on and up,
        // Code2 for off and down, Code3 for stop. The text has no acmd, so a wrong code means a
        // wrong movement.
        a.Code1 = QStringLiteral("A1B2C3D1");
        a.Code2 = QStringLiteral("A1B2C3D3");
        a.Code3 = QStringLiteral("A1B2C3D5");
        a.Marker = 1;
    });
    QTest::newRow("siro on") << siro << none << 0 << "typ,sir,did,A1B2C3D1,seq,8,smk,0,1";
    QTest::newRow("siro off") << siro << none << 1 << "typ,sir,did,A1B2C3D3,seq,8,smk,0,0";
    QTest::newRow("siro up") << siro << none << 2 << "typ,sir,did,A1B2C3D1,seq,8,smk,0,1";
    QTest::newRow("siro down") << siro << none << 3 << "typ,sir,did,A1B2C3D3,seq,8,smk,0,0";
    QTest::newRow("siro stop") << siro << none << 119 << "typ,sir,did,A1B2C3D5,seq,8,smk,0,0";

    // Somfy RTS
    const TTreeDataAktor som = with(act(ActProto::Somfy, ActSwitch::Switch, 0x10, 4), [](auto &a) { a.Marker = 1; });
    // The id 0x10 is written as hex "10", while the index 4 is decimal.
    const QString sh = QStringLiteral("typ,som,did,10,aid,4,");
    QTest::newRow("som on") << som << none << 0 << sh + "acmd,1,seq,3,smk,0,1";
    QTest::newRow("som off") << som << none << 1 << sh + "acmd,0,seq,3,smk,0,0";
    // Toggle reports marker state 0 here, whereas Intertechno and GIRA report 2.
    QTest::newRow("som toggle m0") << som << none << 111 << sh + "acmd,2,seq,3,smk,0,0";
    QTest::newRow("som up") << som << none << 2 << sh + "acmd,1,seq,3,smk,0,1";
    QTest::newRow("som down") << som << none << 3 << sh + "acmd,0,seq,3,smk,0,0";
    QTest::newRow("som stop") << som << none << 119 << sh + "acmd,3,seq,3,smk,0,0";
    // From slot 130 on, the Somfy commands carry no smk even though Marker is 1. Stop above sends
    // the same acmd 3 with the marker.
    QTest::newRow("som my") << som << none << 131 << sh + "acmd,3,seq,3";
    // A long press differs from the short one in seq alone, 40 instead of 3; Prog uses the long
    // value too.
    QTest::newRow("som my long") << som << none << 132 << sh + "acmd,3,seq,40";
    QTest::newRow("som prog") << som << none << 130 << sh + "acmd,4,seq,40";
    QTest::newRow("som up+down") << som << none << 133 << sh + "acmd,5,seq,3";
    QTest::newRow("som my up") << som << none << 134 << sh + "acmd,6,seq,3";
    QTest::newRow("som my down") << som << none << 135 << sh + "acmd,7,seq,3";
    QTest::newRow("som sun on") << som << none << 136 << sh + "acmd,8,seq,3";
    QTest::newRow("som sun off") << som << none << 137 << sh + "acmd,9,seq,3";
    // The R/L type has no effect for Somfy: on stays acmd 1, where Intertechno and FS20 would send
    // 0.
    QTest::newRow("som blind R/L not swapped")
        << act(ActProto::Somfy, ActSwitch::BlindRL, 0x10, 4) << none << 0 << sh + "acmd,1,seq,3";

    // Olympia Protect: the siren uses the program-wide identity (set in the test below)
    const TTreeDataAktor siren = with(act(ActProto::OlympiaSiren, 22, 99, 5), [](auto &a) { a.Marker = 1; });
    // The actuator's own id 99 must not appear. The did is "1234" because commandSlots() encodes
    // every row with the Olympia id 0x1234.
    QTest::newRow("siren on") << siren << none << 0 << "typ,ol,did,1234,acmd,1,smk,0,1";
    QTest::newRow("siren off") << siren << none << 1 << "typ,ol,did,1234,acmd,0,smk,0,0";
    // The remote, unlike the siren, uses its own id. 0xABCDE has five digits and gets a leading
    // zero, which makes whole bytes.
    const TTreeDataAktor remote = act(ActProto::OlympiaRemote, 27, 0xABCDE, 6);
    QTest::newRow("remote on") << remote << none << 0 << "typ,ol,did,0ABCDE,acmd,3";
    QTest::newRow("remote off") << remote << none << 1 << "typ,ol,did,0ABCDE,acmd,2";
    QTest::newRow("remote home") << remote << none << 138 << "typ,ol,did,0ABCDE,acmd,4";
    QTest::newRow("remote sos") << remote << none << 139 << "typ,ol,did,0ABCDE,acmd,5";
    // Marker 64 becomes "smk,63". Home counts as state 1 and SOS as state 0, the same as on and
    // off.
    const TTreeDataAktor remoteM = with(remote, [](auto &a) { a.Marker = 64; });
    QTest::newRow("remote on m1") << remoteM << none << 0 << "typ,ol,did,0ABCDE,acmd,3,smk,63,1";
    QTest::newRow("remote off m0") << remoteM << none << 1 << "typ,ol,did,0ABCDE,acmd,2,smk,63,0";
    QTest::newRow("remote home m1") << remoteM << none << 138 << "typ,ol,did,0ABCDE,acmd,4,smk,63,1";
    QTest::newRow("remote sos m0") << remoteM << none << 139 << "typ,ol,did,0ABCDE,acmd,5,smk,63,0";
    QTest::newRow("remote has no toggle") << remoteM << none << 111 << "";

    // Sonos
    const TTreeDataAktor son = with(act(ActProto::Sonos, 12, 0, 9), [](auto &a) { a.SonosIP = QStringLiteral("192.168.1.20"); });
    // Address and index close each Sonos text; a marker comes after them, as the sonM rows show.
    const QString st = QStringLiteral(",ip,192.168.1.20,aid,9");
    // The volume is the slot number less 10, so slot 60 gives 50. Slots 10 to 110 cover the full
    // range from 0 to 100, not just 16 steps.
    QTest::newRow("sonos 60") << son << none << 60 << "typ,son,cmd,vol,lvl,50" + st;
    QTest::newRow("sonos 10") << son << none << 10 << "typ,son,cmd,vol,lvl,0" + st;
    QTest::newRow("sonos 110") << son << none << 110 << "typ,son,cmd,vol,lvl,100" + st;
    QTest::newRow("sonos play") << son << none << 112 << "typ,son,cmd,play" + st;
    QTest::newRow("sonos pause") << son << none << 113 << "typ,son,cmd,pause" + st;
    // Stop and pause send the same word. They differ only with a marker, where pause reports 0 and
    // stop reports 1.
    QTest::newRow("sonos stop") << son << none << 119 << "typ,son,cmd,pause" + st;
    QTest::newRow("sonos next") << son << none << 114 << "typ,son,cmd,next" + st;
    QTest::newRow("sonos prev") << son << none << 115 << "typ,son,cmd,prev" + st;
    // The volume slots 116 to 118 carry "lvl,0" as a fixed part, not as a level taken from the
    // slot.
    QTest::newRow("sonos vol") << son << none << 116 << "typ,son,cmd,vol,lvl,0" + st;
    QTest::newRow("sonos louder") << son << none << 117 << "typ,son,cmd,volup,lvl,0" + st;
    QTest::newRow("sonos quieter") << son << none << 118 << "typ,son,cmd,voldn,lvl,0" + st;
    QTest::newRow("sonos no on") << son << none << 0 << "";
    const TTreeDataAktor sonM = with(son, [](auto &a) { a.Marker = 4; });
    QTest::newRow("sonos pause m0") << sonM << none << 113 << "typ,son,cmd,pause" + st + ",smk,3,0";
    QTest::newRow("sonos stop m1") << sonM << none << 119 << "typ,son,cmd,pause" + st + ",smk,3,1";
    QTest::newRow("sonos level m1") << sonM << none << 20 << "typ,son,cmd,vol,lvl,10" + st + ",smk,3,1";

    // Learned codes
    auto learned = [](quint8 proto) {
        // The protocol number serves as the switch type too, so one helper covers IR, 433 and 868.
        return with(act(proto, proto, 0, 10), [](auto &a) {
            a.Code1 = QStringLiteral("1A,2B,3C");
            a.Code2 = QStringLiteral("4D");
            a.Repeats = 3;
            a.Marker = 2;
        });
    };
    // On sends Code1 and off sends Code2; Repeats becomes seq. The code contains commas itself, so
    // dta has to be the last field, with smk and seq in front of it.
    QTest::newRow("ir on") << learned(ActProto::IR) << none << 0 << "typ,ir,smk,1,1,seq,3,dta,1A,2B,3C";
    QTest::newRow("ir off") << learned(ActProto::IR) << none << 1 << "typ,ir,smk,1,0,seq,3,dta,4D";
    QTest::newRow("rf433 on") << learned(ActProto::Rf433) << none << 0 << "typ,rf4,smk,1,1,seq,3,dta,1A,2B,3C";
    QTest::newRow("rf868 off") << learned(ActProto::Rf868) << none << 1 << "typ,rf8,smk,1,0,seq,3,dta,4D";
    QTest::newRow("ir no marker") << with(learned(ActProto::IR), [](auto &a) { a.Marker = 0; a.Repeats = 20; }) << none
                                  << 0 << "typ,ir,seq,20,dta,1A,2B,3C";
    // The limit applies to the code alone. The head "typ,ir,seq,3,dta," adds 17 characters, so the
    // expected text is 17 + 998 = 1015 long.
    const QString longCode = QString(1500, QLatin1Char('7'));
    QTest::newRow("ir code cut to 998")
        << with(learned(ActProto::IR), [&](auto &a) { a.Marker = 0; a.Code1 = longCode; }) << none << 0
        << "typ,ir,seq,3,dta," + QString(998, QLatin1Char('7'));

    // Homematic
    const TTreeDataAktor hm = with(act(ActProto::Homematic, 25, 0, 11), [](auto &a) {
        // Homematic also keeps one code per direction, but its text has neither seq nor did.
        a.Code1 = QStringLiteral("0B94");
        a.Code2 = QStringLiteral("0B95");
    });
    QTest::newRow("hm on") << hm << none << 0 << "typ,rfh,dta,0B94";
    QTest::newRow("hm marker off") << with(hm, [](auto &a) { a.Marker = 1; }) << none << 1 << "typ,rfh,smk,0,0,dta,0B95";
    // ExtraLong does not lengthen anything here: it adds "bat" with an empty value. With a marker,
    // bat comes first, then smk, then dta.
    QTest::newRow("hm battery") << with(hm, [](auto &a) { a.ExtraLong = true; }) << none << 0 << "typ,rfh,bat,,dta,0B94";
    QTest::newRow("hm battery marker") << with(hm, [](auto &a) { a.ExtraLong = true; a.Marker = 3; }) << none << 0
                                       << "typ,rfh,bat,,smk,2,1,dta,0B94";

    // LAN commands
    auto lan = [](qint32 method, const QString &url, const QString &data, bool noEncode) {
        // The method numbers select the word: 0 get, 1 pst, 2 put, 3 udp, 4 tcp, 5 wol. These
        // fields belong to the on command; off has a second set.
        return with(act(ActProto::Lan, 17, 0, 12), [&](auto &a) {
            a.Method1 = method;
            a.Url1 = url;
            a.Data1 = data;
            a.NoEncode1 = noEncode;
        });
    };
    // The finished text is percent-encoded as a whole, so its commas become %2C. Before that the
    // URL's blank is encoded on its own: " " becomes "%20", and the outer pass turns that into
    // "%2520". Characters such as ":" and "?" are encoded once.
    QTest::newRow("lan get encoded") << lan(0, "http://host/a?x=1 2", "", false) << none << 0
                                     << "typ%2Cget%2Curi%2Chttp%3A%2F%2Fhost%2Fa%3Fx%3D1%25202";
    // With noEncode the inner pass is left out, so the blank is encoded just once, to "%20".
    QTest::newRow("lan get not encoded") << lan(0, "http://host/a?x=1 2", "", true) << none << 0
                                         << "typ%2Cget%2Curi%2Chttp%3A%2F%2Fhost%2Fa%3Fx%3D1%202";
    // The payload of a POST goes through the inner pass as well, but "=" and "&" survive it and
    // show only the outer encoding.
    QTest::newRow("lan post encoded") << lan(1, "http://h/p", "a=1 2&b=c", false) << none << 0
                                      << "typ%2Cpst%2Curi%2Chttp%3A%2F%2Fh%2Fp%2Cdta%2Ca%3D1%25202%26b%3Dc";
    // A POST without inner encoding announces this with the extra word nec; the GET above does
    // not.
    QTest::newRow("lan post nec") << lan(1, "http://h/p", "a=1 2", true) << none << 0
                                  << "typ%2Cpst%2Cnec%2Curi%2Chttp%3A%2F%2Fh%2Fp%2Cdta%2Ca%3D1%202";
    // Line ends and outer blanks go first, leaving {"on": true}. The blank inside ends as "%20",
    // so a PUT payload gets no inner pass even though noEncode is false.
    QTest::newRow("lan put flattened") << lan(2, "http://h/s", " {\r\n\"on\": true\r\n} ", false) << none << 0
                                       << "typ%2Cput%2Curi%2Chttp%3A%2F%2Fh%2Fs%2Cdta%2C%7B%22on%22%3A%20true%7D";
    QTest::newRow("lan udp") << lan(3, "10.0.0.9:9", "A\nB", false) << none << 0
                             << "typ%2Cudp%2Curi%2C10.0.0.9%3A9%2Cdta%2CAB";
    QTest::newRow("lan tcp") << lan(4, "h:23", "x", false) << none << 0 << "typ%2Ctcp%2Curi%2Ch%3A23%2Cdta%2Cx";
    // Wake-on-LAN has no dta part; the data of the actuator is dropped.
    QTest::newRow("lan wol") << lan(5, "AA:BB", "ignored", false) << none << 0 << "typ%2Cwol%2Curi%2CAA%3ABB";
    // The marker stands straight after the method word, before uri, and is encoded together with
    // the rest.
    QTest::newRow("lan marker after word") << with(lan(5, "AA", "", false), [](auto &a) { a.Marker = 1; }) << none << 0
                                           << "typ%2Cwol%2Csmk%2C0%2C1%2Curi%2CAA";
    // Off takes Method2 and Url2. The first command is a GET with an empty URL, so a mix-up of the
    // two sets would show.
    QTest::newRow("lan second command") << with(lan(0, "", "", false), [](auto &a) {
        a.Method2 = 5;
        a.Url2 = QStringLiteral("CC");
        a.Marker = 1;
    }) << none << 1 << "typ%2Cwol%2Csmk%2C0%2C0%2Curi%2CCC";

    // PC command and doorbell
    const TTreeDataAktor pc = with(act(ActProto::PcCommand, 31, 0, 12), [](auto &a) {
        // The program name in Code1 does not appear in the text; the PC command is identified by
        // the index 12.
        a.Marker = 1;
        a.Code1 = QStringLiteral("notepad.exe");
    });
    QTest::newRow("pc on") << pc << none << 0 << "typ,pc,aid,12,acmd,1,smk,0,1";
    QTest::newRow("pc off") << pc << none << 1 << "typ,pc,aid,12,acmd,0,smk,0,0";
    // The did is the index 5 here, not the device id 77, and the marker is dropped.
    QTest::newRow("doorbell") << with(act(ActProto::AlexaBell, 28, 77, 5), [](auto &a) { a.Marker = 3; }) << none << 0
                              << "typ,db,did,5";

    // Hue
    const QString lamp = QStringLiteral("typ,put,uri,192.168.1.2/api/u1/lights/3/state,dta,");
    // For Hue only the JSON is encoded; the head keeps its plain commas and slashes. LAN commands
    // encode the whole line.
    QTest::newRow("hue off") << hueLamp() << none << 1 << lamp + "%7B%22on%22%3A%20false%7D";
    QTest::newRow("hue on") << hueLamp() << none << 0 << lamp + "%7B%22on%22%3A%20true%7D";
    // The four values are transition time, brightness, colour and colour temperature. A transition
    // time of 0 adds nothing; 5 is appended as a last JSON member.
    QTest::newRow("hue on transition")
        << hueLamp() << CommandParams{5, 0, 0, 0} << 0
        << lamp + "%7B%22on%22%3A%20true%2C%20%22transitiontime%22%3A%205%7D";
    // One step is 20 units of brightness, with a minus sign for darker.
    QTest::newRow("hue brighter") << hueLamp() << none << 6
                                  << lamp + "%7B%22on%22%3A%20true%2C%20%22bri_inc%22%3A%2020%7D";
    QTest::newRow("hue darker") << hueLamp() << none << 7
                                << lamp + "%7B%22on%22%3A%20true%2C%20%22bri_inc%22%3A%20-20%7D";
    // Slot 8 takes the brightness from the parameters, here 200.
    QTest::newRow("hue dim param") << hueLamp() << CommandParams{0, 200, 0, 0} << 8
                                   << lamp + "%7B%22on%22%3A%20true%2C%20%22bri%22%3A%20200%7D";
    // Slot 9 writes the letters xxx in place of a number. The transition time 7 is not appended.
    QTest::newRow("hue template") << hueLamp() << CommandParams{7, 0, 0, 0} << 9
                                  << lamp + "%7B%22on%22%3A%20true%2C%20%22bri%22%3A%20xxx%7D";
    // Percent times 2.54, rounded: 100 gives 254, 50 gives 127, and 1 gives 2.54 and so 3.
    QTest::newRow("hue 100%") << hueLamp() << none << 110 << lamp + "%7B%22on%22%3A%20true%2C%20%22bri%22%3A%20254%7D";
    QTest::newRow("hue 50%") << hueLamp() << none << 60 << lamp + "%7B%22on%22%3A%20true%2C%20%22bri%22%3A%20127%7D";
    QTest::newRow("hue 1%") << hueLamp() << none << 11 << lamp + "%7B%22on%22%3A%20true%2C%20%22bri%22%3A%203%7D";
    // Level 0 stays a brightness command with "on": true. Intertechno and FS20 turn level 0 into
    // off.
    QTest::newRow("hue 0%") << hueLamp() << none << 10 << lamp + "%7B%22on%22%3A%20true%2C%20%22bri%22%3A%200%7D";
    // The effect commands carry no "on" member, so they differ from the other lamp commands in
    // shape.
    QTest::newRow("hue colorloop") << hueLamp() << none << 140
                                   << lamp + "%7B%22effect%22%3A%20%22colorloop%22%7D";
    QTest::newRow("hue colorloop off") << hueLamp() << none << 141 << lamp + "%7B%22effect%22%3A%20%22none%22%7D";
    // Red sits in the low byte of the colour, so 0x0000FF is red. The transition time 9 leaves no
    // trace in the text.
    QTest::newRow("hue colour red, no tail")
        << hueLamp() << CommandParams{9, 0, 0x0000FF, 0} << 142
        << lamp + "%7B%22on%22%3A%20true%2C%20%22xy%22%3A%20%5B0.7006%2C0.2993%5D%2C%20%22bri%22%3A%20254%7D";
    // Half as bright a red keeps the same xy pair; the darkness shows only in bri, 127 instead of
    // 254.
    QTest::newRow("hue colour dark") << hueLamp() << CommandParams{0, 0, 0x000080, 0} << 142
                                     << lamp + "%7B%22on%22%3A%20true%2C%20%22xy%22%3A%20%5B0.7006%2C0.2993%5D%2C%20%22bri%22%3A%20127%7D";
    // The colour temperature is passed on as it is, 370 in and 370 out.
    QTest::newRow("hue ct") << hueLamp() << CommandParams{0, 0, 0, 370} << 143
                            << lamp + "%7B%22on%22%3A%20true%2C%20%22ct%22%3A%20370%7D";
    // The marker goes between the method word and uri, in the part that is not encoded.
    QTest::newRow("hue marker") << with(hueLamp(), [](auto &a) { a.Marker = 1; }) << none << 1
                                << "typ,put,smk,0,0,uri,192.168.1.2/api/u1/lights/3/state,dta,%7B%22on%22%3A%20false%7D";
    // A group uses the path groups/3/action where a lamp has lights/3/state; the JSON stays the
    // same.
    QTest::newRow("hue group") << hueLamp(ActSwitch::HueGroup) << none << 1
                               << "typ,put,uri,192.168.1.2/api/u1/groups/3/action,dta,%7B%22on%22%3A%20false%7D";
    // The Pulse type recalls a scene: HueKey becomes the scene value, and the request goes to the
    // group path.
    QTest::newRow("hue scene") << with(hueLamp(ActSwitch::Pulse), [](auto &a) { a.HueKey = QStringLiteral("k-9"); })
                               << none << 0
                               << "typ,put,uri,192.168.1.2/api/u1/groups/3/action,dta,%7B%22scene%22%3A%20%22k-9%22%7D";
    // An empty HueUser falls back to the user name of the context, "globaluser".
    QTest::newRow("hue global user") << with(hueLamp(), [](auto &a) { a.HueUser.clear(); }) << none << 1
                                     << "typ,put,uri,192.168.1.2/api/globaluser/lights/3/state,dta,%7B%22on%22%3A%20false%7D";
}

void TestCommandEncoding::commandSlots()
{
    QFETCH(TTreeDataAktor, actuator);
    QFETCH(CommandParams, params);
    QFETCH(int, slot);
    QFETCH(QString, expected);
    // All rows share one context. Its Olympia id matters to the siren rows, and its Hue user to
    // the row without a user of its own.
    const TCmdSet set = EncodeActuator(actuator, params, ctxWithOlympia(0x1234));
    QCOMPARE(set.at(slot), expected);
    // The convenience form equals all-zero parameters.
    if (params.transitionTime == 0 && params.brightness == 0 && params.color == 0 && params.colorTemp == 0)
        QCOMPARE(EncodeActuator(actuator, ctxWithOlympia(0x1234)).at(slot), expected);
}

// The hex text is padded to an even number of digits, with two exceptions: 0 stays a single digit,
// and seven digits stay seven.
void TestCommandEncoding::hexMin_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("5") << qint64(5) << "05";
    QTest::newRow("FF") << qint64(0xFF) << "FF";
    // Three digits become four: 0x100 gives "0100".
    QTest::newRow("100") << qint64(0x100) << "0100";
    QTest::newRow("ABC") << qint64(0xABC) << "0ABC";
    QTest::newRow("FFFF") << qint64(0xFFFF) << "FFFF";
    QTest::newRow("10000") << qint64(0x10000) << "010000";
    // Seven digits are not padded, whatever the digits are; this and the next two rows hold that
    // exception in place.
    QTest::newRow("1234567") << qint64(0x1234567) << "1234567";
    QTest::newRow("1000000") << qint64(0x1000000) << "1000000";
    QTest::newRow("FFFFFFF") << qint64(0xFFFFFFF) << "FFFFFFF";
    QTest::newRow("10000000") << qint64(0x10000000) << "10000000";
    // Above eight digits the padding is back: 9 digits become 10, 11 become 12, 13 become 14 and
    // 15 become 16.
    QTest::newRow("100000000") << qint64(0x100000000LL) << "0100000000";
    QTest::newRow("FFFFFFFFFF") << qint64(0xFFFFFFFFFFLL) << "FFFFFFFFFF";
    QTest::newRow("10000000000") << qint64(0x10000000000LL) << "010000000000";
    QTest::newRow("1000000000000") << qint64(0x1000000000000LL) << "01000000000000";
    QTest::newRow("100000000000000") << qint64(0x100000000000000LL) << "0100000000000000";
    // Negative values appear as their 64-bit two's complement, hence 16 digits.
    QTest::newRow("minus 1") << qint64(-1) << "FFFFFFFFFFFFFFFF";
    QTest::newRow("minus 2") << qint64(-2) << "FFFFFFFFFFFFFFFE";
}

void TestCommandEncoding::hexMin()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(HexMin(value), text);
}

void TestCommandEncoding::hueXY_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("xy");
    // Colours are written with blue in the high byte and red in the low byte, so 0x0000FF is red
    // and 0xFF0000 is blue.
    QTest::newRow("red") << 0x0000FF << "[0.7006,0.2993]";
    QTest::newRow("white") << 0xFFFFFF << "[0.3227,0.3290]";
    // Black makes X + Y + Z zero, so x = X / sum cannot be computed; the agreed result is zero for
    // both.
    QTest::newRow("black") << 0 << "[0.0000,0.0000]";
    // green: X = 0.154324, Y = 0.668433, Z = 0.07231 -> x = 0.1724, y = 0.7468
    QTest::newRow("green") << 0x00FF00 << "[0.1724,0.7468]";
    // blue: X = 0.162028, Y = 0.047685, Z = 0.986039 -> x = 0.1355, y = 0.0399
    QTest::newRow("blue") << 0xFF0000 << "[0.1355,0.0399]";
    // Dark red 10/255 lies in the linear part; the chromaticity stays that of red.
    QTest::newRow("dark red linear") << 0x00000A << "[0.7006,0.2993]";
}

void TestCommandEncoding::hueXY()
{
    QFETCH(int, color);
    QFETCH(QString, xy);
    // A default-constructed QLocale is a copy of the current default, which is put back at the end
    // so that later tests run under the same locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // "," must not leak in
    QCOMPARE(HueXY(color), xy);
    QLocale::setDefault(saved);
}

// Line ends are taken out without a blank in their place, then the outer blanks are cut.
void TestCommandEncoding::flattenPayload_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "abc" << "abc";
    // All three kinds of line end occur here: CR LF, a lone LF and a lone CR.
    QTest::newRow("line ends removed") << "a\r\nb\nc\rd" << "abcd";
    // The blank between x and y stays; only those at the ends go.
    QTest::newRow("trimmed after removal") << "  \r\n x y \r\n" << "x y";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only breaks") << "\r\n\r\n" << "";
}

void TestCommandEncoding::flattenPayload()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(FlattenPayload(in), out);
}

// An actuator's Extender number picks an address from extenderIP, and the command then starts with
// "ext,<address>,". The test checks which slots get that prefix and which stay plain.
void TestCommandEncoding::extenderPrefix()
{
    EncoderContext ctx;
    ctx.selectedHost = QStringLiteral("192.168.1.50");
    ctx.extenderIP[2] = QStringLiteral("192.168.1.60");
    // The same address as selectedHost, for the last loop: a command needs no detour when the
    // extender is the selected gateway.
    ctx.extenderIP[3] = QStringLiteral("192.168.1.50");

    TTreeDataAktor fs = act(ActProto::FS20, ActSwitch::Dimmer, 0x123456, 7);
    fs.Extender = 2;
    const TCmdSet set = EncodeActuator(fs, ctx);
    const QString p = QStringLiteral("ext,192.168.1.60,");
    for (int slot : {0, 1, 6, 7, 8, 9, 10, 11, 25, 26, 111})
        QVERIFY2(set.at(slot).startsWith(p + QStringLiteral("typ,fs,")), qPrintable(QString::number(slot)));
    QCOMPARE(set.at(Slot::SetTimer), QStringLiteral("typ,fs,did,123456,acmd,9,seq,3")); // 121 never
    QCOMPARE(set.at(2), QString()); // empty slots stay empty

    TTreeDataAktor son = act(ActProto::Sonos, 12, 0, 9);
    son.SonosIP = QStringLiteral("1.2.3.4");
    // Sonos has levels up to slot 110, so it shows that the prefix stops at slot 26 although later
    // level slots are filled.
    son.Extender = 2;
    const TCmdSet s2 = EncodeActuator(son, ctx);
    QVERIFY(s2.at(26).startsWith(p));
    QVERIFY(!s2.at(27).startsWith(p)); // levels above 16 never
    QVERIFY(s2.at(112).startsWith(p));
    QVERIFY(s2.at(119).startsWith(p));

    // A GIRA switch has texts in the scene and select slots too, which lie outside the prefixed
    // ranges.
    TTreeDataAktor gira = act(ActProto::Gira, 0, 0x10, 3);
    gira.Extender = 2;
    const TCmdSet s3 = EncodeActuator(gira, ctx);
    QVERIFY(s3.at(0).startsWith(p));
    QVERIFY(!s3.at(122).startsWith(p));
    QVERIFY(!s3.at(144).startsWith(p));

    // Learned, LAN and Hue commands take it too, in front of the finished (encoded) text;
    // the slots outside 0..3, 6..26, 111..119 never do.
    TTreeDataAktor lan = act(ActProto::Lan, 17, 0, 12);
    // The prefix keeps its plain commas while the LAN text behind it is fully encoded, so it has
    // to be added after the encoding.
    lan.Url1 = QStringLiteral("AA");
    lan.Method1 = 5;
    lan.Extender = 2;
    QCOMPARE(EncodeActuator(lan, ctx).at(0), p + QStringLiteral("typ%2Cwol%2Curi%2CAA"));
    TTreeDataAktor ir = act(ActProto::IR, 13, 0, 12);
    ir.Code1 = QStringLiteral("1A");
    ir.Repeats = 2;
    ir.Extender = 2;
    QCOMPARE(EncodeActuator(ir, ctx).at(0), p + QStringLiteral("typ,ir,seq,2,dta,1A"));
    TTreeDataAktor hue = hueLamp();
    hue.Extender = 2;
    // The colour and the temperature give slots 142 and 143 real values to send. These slots must
    // still come out without the prefix.
    const TCmdSet sh = EncodeActuator(hue, CommandParams{0, 0, 0xFF, 300}, ctx);
    for (int slot : {0, 1, 6, 7, 8, 9, 10, 26})
        QVERIFY2(sh.at(slot).startsWith(p + QStringLiteral("typ,put,uri,")), qPrintable(QString::number(slot)));
    // Levels above 16 and the colour and effect slots stay plain, although slots of the same lamp
    // below 27 have the prefix.
    for (int slot : {27, 110, 140, 141, 142, 143})
        QVERIFY2(sh.at(slot).startsWith(QStringLiteral("typ,put,uri,")), qPrintable(QString::number(slot)));
    // Up and stop are prefixed, while the long presses (4, 5), centre (120) and P2 (129) are not,
    // so one blind mixes both forms.
    TTreeDataAktor rom = act(ActProto::Romotec, ActSwitch::BlindLR, 0x21, 2);
    rom.Extender = 2;
    const TCmdSet sr = EncodeActuator(rom, ctx);
    QCOMPARE(sr.at(2), p + QStringLiteral("typ,rom,did,21,acmd,0,seq,4"));
    QCOMPARE(sr.at(119), p + QStringLiteral("typ,rom,did,21,acmd,1,seq,4"));
    for (int slot : {4, 5, 120, 129})
        QVERIFY2(sr.at(slot).startsWith(QStringLiteral("typ,rom,")), qPrintable(QString::number(slot)));
    TTreeDataAktor som = act(ActProto::Somfy, 0, 0x10, 4);
    som.Extender = 2;
    const TCmdSet ss = EncodeActuator(som, ctx);
    QVERIFY(ss.at(111).startsWith(p));
    // Runs through the numbers from Prog to SunOff, which relies on these slots being numbered
    // without a gap.
    for (int slot = Slot::Prog; slot <= Slot::SunOff; ++slot)
        QVERIFY2(ss.at(slot).startsWith(QStringLiteral("typ,som,")), qPrintable(QString::number(slot)));

    // Same address as the selected gateway, empty address, out of range: no prefix.
    for (int n : {3, 4, 0, 9, -1}) {
        // Extender 3 has the selected gateway's own address and 4 has none set. A number such as
        // -1 must be caught before it is used as an index into extenderIP.
        fs.Extender = n;
        QCOMPARE(EncodeActuator(fs, ctx).at(0), QStringLiteral("typ,fs,did,123456,acmd,1,seq,3"));
    }
}

// These actuators have no command text in any slot, even when fields used by other protocols are
// filled.
void TestCommandEncoding::emptyProtocols_data()
{
    QTest::addColumn<TTreeDataAktor>("actuator");
    // Address and Marker are set on purpose: neither may produce a text on its own.
    QTest::newRow("ikea") << with(act(ActProto::Ikea, 1, 5, 2), [](auto &a) { a.Address = 1; a.Marker = 1; });
    QTest::newRow("virtual") << act(ActProto::Virtual, 0, 5, 2);
    QTest::newRow("ip camera") << with(act(ActProto::IPCamera, 14, 0, 2), [](auto &a) { a.Code1 = QStringLiteral("cam/x.jpg"); });
    QTest::newRow("zone") << act(ActProto::None, ActSwitch::Zone, 0, 1);
    // A protocol number the encoder does not know yields an empty set, not an error.
    QTest::newRow("unknown") << act(200, 0, 5, 2);
}

void TestCommandEncoding::emptyProtocols()
{
    QFETCH(TTreeDataAktor, actuator);
    EncoderContext ctx;
    // With a valid extender address in place, a prefix written in front of an empty text would
    // show up as a non-empty slot.
    ctx.extenderIP[1] = QStringLiteral("10.1.1.1");
    actuator.Extender = 1;
    QVERIFY(EncodeActuator(actuator, ctx).isEmpty());
}

void TestCommandEncoding::levelSlotsComplete()
{
    // Sonos and Hue fill all 101 level slots; n x 2.54 rounded to the nearest integer.
    TTreeDataAktor son = act(ActProto::Sonos, 12, 0, 9);
    son.SonosIP = QStringLiteral("1.2.3.4");
    const TCmdSet s = EncodeActuator(son, EncoderContext{});
    // The lamp brings its own user u1, so the empty context is enough here.
    const TCmdSet h = EncodeActuator(hueLamp(), EncoderContext{});
    for (int n = 0; n <= 100; ++n) {
        QCOMPARE(s.at(10 + n), QStringLiteral("typ,son,cmd,vol,lvl,%1,ip,1.2.3.4,aid,9").arg(n));
        // The small addition keeps an exact half from falling just below .5 in floating point: 25
        // x 2.54 = 63.5 must give 64, and 75 x 2.54 = 190.5 must give 191.
        const int bri = int(std::floor(n * 2.54 + 0.5 + 1e-9));
        // arg() replaces the place marker with the lowest number, which is %1; %22, %3A, %20 and
        // %7D stay as they are. A second arg() would damage them. The closing %7D makes sure that
        // the whole number is compared.
        QVERIFY2(h.at(10 + n).endsWith(QStringLiteral("%22bri%22%3A%20%1%7D").arg(bri)), qPrintable(h.at(10 + n)));
    }
}

// A slot encoded on its own must equal the same slot of the full set. The two ways have to be
// changed together, or this test fails.
void TestCommandEncoding::singleSlotMatchesFullSet()
{
    EncoderContext ctx = ctxWithOlympia(7);
    ctx.selectedHost = QStringLiteral("10.0.0.1");
    ctx.extenderIP[4] = QStringLiteral("10.0.0.4");
    // All four parameters differ from zero, so a parameter dropped on one of the two ways becomes
    // visible.
    const CommandParams p{12, 200, 0x3366CC, 250};
    QList<TTreeDataAktor> list;
    // The three types take different paths: lamp state, group action and scene.
    for (quint8 st : {ActSwitch::Dimmer, ActSwitch::HueGroup, ActSwitch::Pulse}) {
        TTreeDataAktor h = hueLamp(st);
        // Marker and extender are both set, so smk and the prefix must agree between the two forms
        // as well.
        h.Marker = 5;
        h.Extender = 4;
        h.HueKey = QStringLiteral("key");
        list << h;
    }
    TTreeDataAktor son = act(ActProto::Sonos, 12, 0, 9);
    son.SonosIP = QStringLiteral("1.2.3.4");
    son.Extender = 4;
    // The Intertechno dimmer has no extender and no marker, and covers the plain case.
    list << son << act(ActProto::IT, ActSwitch::Dimmer, 0x974500, 3);
    for (const TTreeDataAktor &a : list) {
        const TCmdSet full = EncodeActuator(a, p, ctx);
        // Covers every slot number, including those that are empty for the actuator.
        for (int slot = 0; slot < Slot::Count; ++slot)
            QCOMPARE(Actuators::EncodeActuatorSlot(a, p, ctx, slot), full.at(slot));
        // Numbers just outside the range, -1 and Slot::Count, give an empty text.
        QCOMPARE(Actuators::EncodeActuatorSlot(a, p, ctx, -1), QString());
        QCOMPARE(Actuators::EncodeActuatorSlot(a, p, ctx, Slot::Count), QString());
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc include behind it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommandEncoding)
#include "test_commandencoding.moc"
