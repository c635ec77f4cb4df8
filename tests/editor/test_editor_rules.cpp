// The rules of the trigger and action pages: what they write, refuse and show.
#include <QtTest>
#include "EditorFixtures.h"
#include "actuators/CommandEncoding.h"
#include "editor/ActionRules.h"
#include "editor/TriggerRules.h"
#include "model/ModelTexts.h"

using namespace EditorFixtures;

// Checks the functions in Editor that turn the values of a trigger or action page into tree
// records, device commands and label texts, and back again. A slot fills a TriggerPageValues or
// ActionPageValues, adds an actuator record where the rule depends on the device, calls the
// function and compares the result. Table-driven slots take their rows from the matching _data
// slot. Only the scene number and channel list slots need a Configuration. Page positions often
// differ from stored values, so several rows pin both sides of such a conversion.
class TestEditorRules : public QObject
{
    Q_OBJECT
private slots:
    void astroCorrection_data();
    void astroCorrection();
    void timeValues();
    void weekdayRequired();
    void numberFilter_data();
    void numberFilter();
    void numberForNewScene_data();
    void numberForNewScene();
    void irTeach();
    void senderValues_data();
    void senderValues();
    void labels();
    void astroNow();
    void receiverModes();
    void channelList();
    void fillAction_data();
    void fillAction();
    void loadActionRoundTrip();
    void availability();
    void testSlots_data();
    void testSlots();
    void fs20TimerTest();
    void fs20Timer_data();
    void fs20Timer();
    void testCommand_data();
    void testCommand();
    void giraTeach();
};

void TestEditorRules::astroCorrection_data()
{
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("minute");
    // The correction has to fit an unsigned byte: zero and later times are stored as they are,
    // earlier ones as 128 plus the minutes. -15 becomes 128 + 15 = 143.
    QTest::newRow("sunrise -15") << -15 << 143;
    QTest::newRow("-10 is 0x8A") << -10 << 0x8A;
    QTest::newRow("+10") << 10 << 10;
    // Zero is stored as plain 0, not as 128.
    QTest::newRow("zero") << 0 << 0;
    // 128 + 120 = 248, still within the byte.
    QTest::newRow("-120") << -120 << 248;
}

void TestEditorRules::astroCorrection()
{
    QFETCH(int, correction);
    QFETCH(int, minute);
    QCOMPARE(int(Editor::EncodeAstroCorrection(correction)), minute);
    // Decoding must give back the sign as well, so each row is run in both directions.
    QCOMPARE(Editor::DecodeAstroCorrection(quint8(minute)), correction);
}

void TestEditorRules::timeValues()
{
    TriggerPageValues v;
    v.page = 1;
    v.timeMode = TriggerPageValues::Sunrise;
    v.adjust = -15;
    // A fresh value set already has weekdays ticked, so they are cleared before choosing two.
    for (bool &b : v.days)
        b = false;
    // Day i is bit i and the presence simulation is bit 7: 0x20 + 0x40 + 0x80 = 0xE0.
    v.days[5] = v.days[6] = true;
    v.rnd = true;
    TTreeData d;
    d.kind = nkTimeTrigger;
    Editor::ApplyTimeValues(d, v);
    // An hour no clock can show marks sunrise; the minute field then carries the encoded
    // correction instead of a minute.
    QCOMPARE(int(d.hour), 128);
    QCOMPARE(int(d.minute), 143);
    QCOMPARE(int(d.dayMask), 0xE0);

    // Loaded into a fresh value set, so what is compared can only come from the record.
    TriggerPageValues back;
    Editor::LoadTriggerValues(d, back);
    QCOMPARE(back.timeMode, int(TriggerPageValues::Sunrise));
    QCOMPARE(back.adjust, -15);
    QVERIFY(!back.days[0] && back.days[5] && back.days[6] && back.rnd);

    // The same record is written again: the clock time must replace the sunrise mark and the
    // encoded correction completely.
    v.timeMode = TriggerPageValues::Manual;
    v.hour = 7;
    v.minute = 45;
    Editor::ApplyTimeValues(d, v);
    QCOMPARE(int(d.hour), 7);
    QCOMPARE(int(d.minute), 45);
    // Adjust is still -15 here; a manual time ignores it and shows the clock.
    QCOMPARE(Editor::TimeLabelText(v), QStringLiteral("07:45"));
    v.timeMode = TriggerPageValues::Sunset;
    v.adjust = 0;
    // The sign is shown for zero too, which keeps a correction apart from a clock time.
    QCOMPARE(Editor::TimeLabelText(v), QStringLiteral("+0"));
    v.adjust = -5;
    QCOMPARE(Editor::TimeLabelText(v), QStringLiteral("-5"));
}

void TestEditorRules::weekdayRequired()
{
    TriggerPageValues v;
    // Holds for the defaults, so a page nobody has touched passes.
    QVERIFY(Editor::HasWeekday(v));
    for (bool &b : v.days)
        b = false;
    v.rnd = true; // presence simulation is no weekday
    QVERIFY(!Editor::HasWeekday(v));
    v.days[3] = true;
    QVERIFY(Editor::HasWeekday(v));
}

void TestEditorRules::numberFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The number may not exceed 254. Instead of clamping, the filter drops the last digit typed,
    // so 255 becomes 25.
    QTest::newRow("255 loses its last digit") << "255" << "25";
    QTest::newRow("254 stays") << "254" << "254";
    // Letters go first, and what remains is measured against the limit.
    QTest::newRow("letters dropped") << "1a2" << "12";
    QTest::newRow("999") << "999" << "99";
    // Empty text stays empty and is not turned into a number.
    QTest::newRow("empty") << "" << "";
}

void TestEditorRules::numberFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(Editor::FilterSceneNumberText(typed), shown);
}

void TestEditorRules::numberForNewScene_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    // A free number is kept even when it lies in a gap below the highest.
    QTest::newRow("free number kept") << QList<int>{1, 2, 5} << 3 << 3;
    // 2 is taken, so the result is 5 + 1 = 6; the gaps at 3 and 4 are not used.
    QTest::newRow("taken moves to highest+1") << QList<int>{1, 2, 5} << 2 << 6;
    // Zero is not a valid scene number. It is treated like a taken one, giving 1 + 1 = 2.
    QTest::newRow("zero moves on") << QList<int>{1} << 0 << 2;
    // 254 + 1 would leave the range, so the result stays at 254 although that number is in use. A
    // caller cannot take the result as proof that the number is free.
    QTest::newRow("taken 254 stays") << QList<int>{254} << 254 << 254;
    QTest::newRow("highest 254 keeps to the range") << QList<int>{3, 254} << 3 << 254;
    QTest::newRow("empty tree") << QList<int>{} << 7 << 7;
}

void TestEditorRules::numberForNewScene()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, requested);
    QFETCH(int, expected);
    Configuration cfg;
    makeEmpty(cfg);
    for (int n : existing)
        addScene(cfg, n);
    QCOMPARE(Editor::NumberForNewScene(cfg, requested), expected);
}

void TestEditorRules::irTeach()
{
    // Entries 10 to 17 carry the scene number as eight bits, highest first, with 64 for a one and
    // 14 for a zero. For scene 1 only entry 17 is 64.
    QCOMPARE(Editor::IrTeachSequence(1), QStringLiteral("64,64,14,14,14,64,14,14,14,14,14,14,14,14,14,14,14,64,14,7D0"));
    const QStringList s3 = Editor::IrTeachSequence(3).split(QLatin1Char(','));
    QCOMPARE(s3.size(), 20);
    // Scene 3 is 00000011, so the last two of the eight entries are 64.
    QCOMPARE(s3.mid(10, 8).join(QLatin1Char(',')), QStringLiteral("14,14,14,14,14,14,64,64"));
    // The entry behind the number is not constant: it is 14 for scene 1 and 64 for scene 3.
    QCOMPARE(s3.at(18), QStringLiteral("64"));
    QVERIFY(Editor::IrTeachCommand(3).startsWith(QStringLiteral("cmd=typ,ir,seq,20,dta,64,64,")));
}

void TestEditorRules::senderValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("code");
    // Each digit from 1 to 4 stands for two bits, the digit less one. Sixteen digits make 32 bits,
    // and a single 4 at the end gives 3.
    QTest::newRow("FS20 8-4-4") << 3 << "11111111-1111-1114" << qint64(3);
    // Twelve digits make 24 bits. The leading 2 is a 1 in the top pair, hence 1 shifted by 22.
    QTest::newRow("FS20 8-4 is 24 bits") << 3 << "21111111-1111" << (qint64(1) << 22);
    // Any other length is refused as a whole and gives 0 rather than a partly read code.
    QTest::newRow("FS20 bad length") << 3 << "1111" << qint64(0);
    QTest::newRow("Trust hex") << 4 << "00A1B2" << qint64(0xA1B2);
    QTest::newRow("not hex") << 4 << "XYZ" << qint64(0);
    // For a type without a rule the code in the record is left alone, here the preset -1.
    QTest::newRow("unknown type keeps code") << 99 << "FF" << qint64(-1);
}

void TestEditorRules::senderValues()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(qint64, code);
    TriggerPageValues v;
    v.senderType = type;
    v.senderText = text;
    TTreeData d;
    d.kind = nkSenderTrigger;
    // Neither a readable text nor a refused one gives -1, so a code that was never written can be
    // told from a written 0.
    d.senderCode = -1;
    Editor::ApplySenderValues(d, v);
    QCOMPARE(d.senderType, type);
    QCOMPARE(d.senderCode, code);
}

void TestEditorRules::labels()
{
    // Temperatures are held in tenths of a degree, 250 being 25,0; with the flag set the value is
    // a whole percentage.
    QCOMPARE(Editor::ThresholdLabelText(250, false), QStringLiteral("25,0°C"));
    QCOMPARE(Editor::ThresholdLabelText(-15, false), QStringLiteral("-1,5°C"));
    QCOMPARE(Editor::ThresholdLabelText(70, true), QStringLiteral("70%"));
    QCOMPARE(Editor::DimLevelLabel(8), QStringLiteral("50%"));
    // Position 0 stands for full brightness, not for off.
    QCOMPARE(Editor::DimLevelLabel(0), QStringLiteral("100%"));
    QCOMPARE(Editor::IkeaLevelLabel(3), QStringLiteral("70%"));
    // This bar runs backwards: 0 is the bright end and 254 the dark one.
    QCOMPARE(Editor::HueBrightLabel(0), QStringLiteral("100 %"));
    QCOMPARE(Editor::HueBrightLabel(254), QStringLiteral("0 %"));
    // Mired is a million divided by kelvin: 1000000 / 250 = 4000.
    QCOMPARE(Editor::HueMiredLabel(250), QStringLiteral("4000 K"));
    // The time bar runs backwards as well, from 300 as zero in tenths of a second: (300 - 285) /
    // 10 = 1,5.
    QCOMPARE(Editor::HueTimeLabel(300), QStringLiteral("0,0 s"));
    QCOMPARE(Editor::HueTimeLabel(285), QStringLiteral("1,5 s"));
    // Short pauses count tenths of a second, long ones whole seconds, so 10 is 1,0 and 90 is
    // 01:30.
    QCOMPARE(Editor::PauseValueLabel(nkShortPause, 10), QStringLiteral("1,0"));
    QCOMPARE(Editor::PauseValueLabel(nkLongPause, 90), QStringLiteral("01:30"));
}

void TestEditorRules::astroNow()
{
    // The sun time comes as a fraction of hours and the correction in minutes, so 6.5 is 06:30.
    QCOMPARE(Editor::AstroNowText(6.5, 0, false), QStringLiteral("06:30"));
    // The flag adds an hour: 06:30 less 45 minutes is 05:45, plus one hour 06:45.
    QCOMPARE(Editor::AstroNowText(6.5, -45, true), QStringLiteral("06:45"));
    // 23:30 plus 45 minutes passes midnight and must wrap to 00:15 instead of showing 24:15.
    QCOMPARE(Editor::AstroNowText(23.5, 45, false), QStringLiteral("00:15"));
    // The other way round: 00:15 less 30 minutes is negative and has to wrap back to the previous
    // evening.
    QCOMPARE(Editor::AstroNowText(0.25, -30, false), QStringLiteral("23:45"));
}

void TestEditorRules::receiverModes()
{
    QCOMPARE(Editor::Mode433Command(0), QStringLiteral("mode433=0&SAVECONF"));
    QCOMPARE(Editor::Mode433Command(1), QStringLiteral("mode433=1&SAVECONF"));
    QCOMPARE(Editor::Mode868Command(2), QStringLiteral("mode868=2&SAVECONF"));
}

void TestEditorRules::channelList()
{
    Configuration cfg;
    makeEmpty(cfg);
    ActuatorNode *z = addZone(cfg, 2, QStringLiteral("Küche"));
    // The zone's SubAddress decides which entry of the list carries its name and which number
    // follows it.
    z->data.SubAddress = 3;
    const auto entries = Editor::ChannelListEntries(cfg);
    // The list has its full length although hardly any zones are set up.
    QCOMPARE(int(entries.size()), 12);
    QCOMPARE(entries[0].text, QStringLiteral("Intern"));
    QVERIFY(entries[0].silver.isEmpty());
    QCOMPARE(entries[3].text, QStringLiteral("Küche (3)"));
    // The grey tail is repeated separately, including its leading space, and is also part of the
    // full text.
    QCOMPARE(entries[3].silver, QStringLiteral(" (3)"));
    QCOMPARE(entries[11].text, QStringLiteral("OWM"));
}

void TestEditorRules::fillAction_data()
{
    // All rows share the page values set in the slot; only protocol, switch type and command vary.
    // A level or value in the result therefore shows which field that protocol picks up.
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("switchType");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("expCommand");
    QTest::addColumn<int>("expLevel");
    QTest::addColumn<int>("expValue");
    // FS20 switch, "EIN": level is the bar's start position, no timer.
    QTest::newRow("FS20 EIN") << 3 << 0 << 1 << 1 << 8 << 0;
    // The volume bar runs backwards: position 30 is stored as 100 - 30 = 70.
    QTest::newRow("Sonos volume") << 12 << 0 << 5 << 5 << 70 << 0;
    QTest::newRow("IR second key") << 13 << 13 << 1 << 1 << 0 << 0;
    // IR keys count from zero, so command 0 is a real choice and not "nothing".
    QTest::newRow("IR first key") << 13 << 13 << 0 << 0 << 0 << 0;
    QTest::newRow("Olympia siren second") << 22 << 0 << 2 << 2 << 0 << 0;
    // The button's place on the page and the stored command differ here: 4 is written as 6.
    QTest::newRow("Olympia remote SOS") << 27 << 0 << 4 << 6 << 0 << 0;
    QTest::newRow("doorbell") << 28 << 28 << 1 << 1 << 0 << 0;
    // The stored time is 300 minus the bar position, so position 300 gives 0.
    QTest::newRow("Hue dim") << 32 << 1 << 5 << 5 << 0 << 0;
    // The level comes from ikLevel, and the gradual switch is stored as 1 in value.
    QTest::newRow("IKEA gradual") << 6 << 1 << 6 << 6 << 3 << 1;
}

void TestEditorRules::fillAction()
{
    QFETCH(int, protocol);
    QFETCH(int, switchType);
    QFETCH(int, command);
    QFETCH(int, expCommand);
    QFETCH(int, expLevel);
    QFETCH(int, expValue);
    TTreeDataAktor a;
    a.Index = 17;
    a.Protocol = quint8(protocol);
    a.SwitchType = quint8(switchType);
    ActionPageValues v;
    v.command = command;
    v.sonosPos = 30;
    v.ikLevel = 3;
    v.graduell = true;
    v.hueTimePos = 300;
    TTreeData d;
    d.kind = nkShortPause; // an action rewritten from the actuator page becomes a command
    Editor::FillActionRecord(d, v, &a);
    QCOMPARE(int(d.kind), int(nkActuatorCommand));
    QCOMPARE(d.target, 17);
    QCOMPARE(int(d.command), expCommand);
    QCOMPARE(int(d.level), expLevel);
    QCOMPARE(d.value, expValue);
}

void TestEditorRules::loadActionRoundTrip()
{
    TTreeDataAktor a;
    a.Index = 4;
    a.Protocol = ActProto::Hue;
    a.SwitchType = ActSwitch::Dimmer;
    a.HueColorMode = 1;
    ActionPageValues v;
    v.command = 7;
    v.hueColor = 0x00112233;
    v.hueTimePos = 250;
    TTreeData d;
    Editor::FillActionRecord(d, v, &a);
    // 300 - 250 = 50; loading has to undo the same subtraction.
    QCOMPARE(d.value, 50);
    ActionPageValues back;
    Editor::LoadActionValues(d, &a, back);
    QCOMPARE(back.command, 7);
    QCOMPARE(back.hueColor, 0x00112233);
    QCOMPARE(back.hueTimePos, 250);

    // GIRA stores 21/22 for "Heller"/"Dunkler" in older files; the editor shows 4/5.
    TTreeDataAktor g;
    g.Protocol = ActProto::Gira;
    TTreeData gd;
    gd.kind = nkActuatorCommand;
    // The older 22 has to arrive as 5, the number of the button that the page shows.
    gd.command = 22;
    ActionPageValues gv;
    Editor::LoadActionValues(gd, &g, gv);
    QCOMPARE(gv.command, 5);

    TTreeData pause;
    pause.kind = nkLongPause;
    pause.value = 90;
    ActionPageValues pv;
    // A pause has no actuator, so the null pointer must be accepted; the kind of the record alone
    // selects the page.
    Editor::LoadActionValues(pause, nullptr, pv);
    QCOMPARE(pv.page, int(ActionPageValues::Pause));
    QCOMPARE(pv.pauseKind, int(nkLongPause));
    QCOMPARE(pv.pausePos, 90);
}

void TestEditorRules::availability()
{
    TTreeDataAktor a;
    a.Protocol = ActProto::IR;
    a.SwitchType = 13;
    a.Button1 = QStringLiteral("Power");
    CommandAvailability av = Editor::AvailabilityFor(a);
    QCOMPARE(av.page, QStringLiteral("TS_IRLAN"));
    QCOMPARE(av.buttons[0].caption, QStringLiteral("Power"));
    // Button2 was left empty, so that key is disabled and shows a placeholder caption.
    QVERIFY(!av.buttons[1].enabled);
    QCOMPARE(av.buttons[1].caption, QStringLiteral("-/-"));
    QCOMPARE(av.forceChoice, 0);

    // Start from an empty record each time, or captions and addresses of the previous device would
    // leak into the next case.
    a = {};
    a.Protocol = ActProto::FS20;
    a.SwitchType = ActSwitch::BlindLR;
    av = Editor::AvailabilityFor(a);
    QCOMPARE(av.buttons[1].caption, QStringLiteral("Rauf"));
    QCOMPARE(av.buttons[2].caption, QStringLiteral("Runter"));
    // Buttons are indexed by command number. 6 is the FS20 dim command, which a blind does not
    // have, and the level bar goes with it.
    QVERIFY(!av.buttons[6].enabled);
    QVERIFY(!av.levelEnabled);

    a = {};
    a.Protocol = ActProto::IT;
    a.SwitchType = ActSwitch::Dimmer;
    // Command 7 of this make depends on the device number: refused for 100, offered for 5000.
    a.DeviceId = 100;
    av = Editor::AvailabilityFor(a);
    QCOMPARE(av.buttons[1].caption, QStringLiteral("EIN (Dimmen)"));
    QVERIFY(!av.buttons[7].enabled);
    a.DeviceId = 5000;
    QVERIFY(Editor::AvailabilityFor(a).buttons[7].enabled);
    // The device number stays at 5000; the switch type alone now takes away commands 2 and 3.
    a.SwitchType = ActSwitch::Pulse;
    av = Editor::AvailabilityFor(a);
    QVERIFY(!av.buttons[2].enabled && !av.buttons[3].enabled);

    a = {};
    a.Protocol = ActProto::Hue;
    a.SwitchType = ActSwitch::Dimmer;
    a.HueColorMode = 2;
    av = Editor::AvailabilityFor(a);
    QVERIFY(av.buttons[6].enabled && av.buttons[7].enabled && !av.buttons[8].enabled);
    a.SwitchType = ActSwitch::Pulse;
    av = Editor::AvailabilityFor(a);
    // A pulse device has one sensible choice, so command 1 is forced and "off" is disabled.
    QCOMPARE(av.forceChoice, 1);
    QVERIFY(!av.buttons[2].enabled);

    a = {};
    a.Protocol = ActProto::Somfy;
    // The setup button belongs to blinds; the same make used as a plain switch must hide it.
    a.SwitchType = ActSwitch::BlindRL;
    QVERIFY(Editor::AvailabilityFor(a).somfySetupVisible);
    a.SwitchType = ActSwitch::Switch;
    QVERIFY(!Editor::AvailabilityFor(a).somfySetupVisible);

    a = {};
    a.Protocol = ActProto::OlympiaRemote;
    av = Editor::AvailabilityFor(a);
    QCOMPARE(av.buttons[1].caption, QStringLiteral("Alarm-Modus"));
    QVERIFY(av.buttons[4].enabled);
}

void TestEditorRules::testSlots_data()
{
    // The slot is the index into the encoder's list of command texts for the device. -1 means
    // there is nothing to send.
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("slot");
    QTest::newRow("FS20 EIN") << 3 << 0 << 1 << 0;
    // Slots do not follow the command numbers: command 1 gives 0 while command 3 gives 111.
    QTest::newRow("FS20 toggle") << 3 << 0 << 3 << 111;
    QTest::newRow("FS20 dim level 8") << 3 << 0 << 6 << 18;
    // With this address even "EIN" has no slot, although address 0 has one.
    QTest::newRow("FS20 address 16 sends nothing") << 3 << 16 << 1 << -1;
    QTest::newRow("FS20 select nothing") << 3 << 0 << 7 << -1;
    // IT dims with command 7 and FS20 with 6, yet both reach slot 18 for the same untouched level
    // bar.
    QTest::newRow("IT dim") << 4 << 0 << 7 << 18;
    QTest::newRow("IT brighter") << 4 << 0 << 8 << 6;
    QTest::newRow("Sonos volume 30") << 12 << 0 << 5 << 80;
    QTest::newRow("Sonos skip") << 12 << 0 << 6 << 114;
    QTest::newRow("GIRA scene 3") << 15 << 0 << 8 << 124;
    QTest::newRow("Romotec middle") << 18 << 0 << 7 << 120;
    QTest::newRow("Somfy my long") << 24 << 0 << 12 << 132;
    QTest::newRow("Olympia remote SOS") << 27 << 0 << 4 << 139;
    QTest::newRow("Hue colour") << 32 << 0 << 7 << 142;
    // IR keys count from zero in the page and in the slots alike.
    QTest::newRow("IR second") << 13 << 0 << 1 << 1;
    QTest::newRow("IKEA nothing") << 6 << 0 << 1 << -1;
}

void TestEditorRules::testSlots()
{
    QFETCH(int, protocol);
    QFETCH(int, address);
    QFETCH(int, command);
    QFETCH(int, slot);
    TTreeDataAktor a;
    a.Protocol = quint8(protocol);
    a.Address = address;
    ActionPageValues v;
    v.command = command;
    v.sonosPos = 30;
    QCOMPARE(Editor::TestSlotFor(a, v).slot, slot);
}

void TestEditorRules::fs20TimerTest()
{
    TTreeDataAktor a;
    a.Protocol = ActProto::FS20;
    a.DeviceId = 0x123456;
    ActionPageValues v;
    v.command = 1;
    // Position 16 is translated into the FS20 time code 0x18: low digit 8 in quarter seconds is 2
    // s, and high digit 1 doubles it to 4 s. The code, 24 in decimal, is what gets sent, not the
    // position.
    v.fsTimer = 16;
    const TestSelection t = Editor::TestSlotFor(a, v);
    QCOMPARE(t.slot, 0);
    QCOMPARE(t.fs20Timer, 0x18);
    QCOMPARE(Model::Fs20TimerText(16), QStringLiteral("4,00 s"));
    QCOMPARE(Editor::ApplyFs20Timer(QStringLiteral("typ,fs,acmd,1"), 24), QStringLiteral("typ,fs,del,24,acmd,1"));
    // The encoder's own slot text takes the timer the same way.
    EncoderContext ctx;
    // Slot 0 is the one chosen for "EIN" above.
    const QString on = EncodeActuator(a, ctx).at(0);
    QVERIFY(on.contains(QStringLiteral("acmd")));
    QVERIFY(Editor::ApplyFs20Timer(on, 24).contains(QStringLiteral("del,24,acmd")));
    // The tick changes the meaning of the same command: it now selects slot 121 instead of the
    // plain switching command.
    v.setTimer = true;
    QCOMPARE(Editor::TestSlotFor(a, v).slot, 121);
}

void TestEditorRules::fs20Timer_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("timer");
    QTest::addColumn<QString>("sent");
    // The time goes directly in front of acmd and behind the device number; the rest of the text
    // keeps its order.
    QTest::newRow("one command") << "typ,fs,did,123456,acmd,1,seq,3" << 24 << "typ,fs,did,123456,del,24,acmd,1,seq,3";
    // The route to the extender at the front must pass through untouched.
    QTest::newRow("extender route") << "ext,1.2.3.4,typ,fs,did,12,acmd,0,seq,3" << 207
                                    << "ext,1.2.3.4,typ,fs,did,12,del,207,acmd,0,seq,3";
    // Every command of the slot gets the timer, not only the first.
    QTest::newRow("two commands") << "typ,fs,did,1,acmd,1,seq,3,typ,fs,did,2,acmd,0,seq,3" << 24
                                  << "typ,fs,did,1,del,24,acmd,1,seq,3,typ,fs,did,2,del,24,acmd,0,seq,3";
    // Timer 0 means none, so the text comes back as it was rather than with a zero time.
    QTest::newRow("no timer") << "typ,fs,did,1,acmd,1,seq,3,typ,fs,did,2,acmd,0,seq,3" << 0
                              << "typ,fs,did,1,acmd,1,seq,3,typ,fs,did,2,acmd,0,seq,3";
}

void TestEditorRules::fs20Timer()
{
    QFETCH(QString, slot);
    QFETCH(int, timer);
    QTEST(Editor::ApplyFs20Timer(slot, timer), "sent");
}

void TestEditorRules::testCommand_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("fsTimer");
    QTest::addColumn<QString>("sent");
    // The whole path in one call: choose the slot, take its text from the encoder, insert the time
    // code and put "cmd=" in front.
    QTest::newRow("FS20 on, 4 s timer") << int(ActProto::FS20) << 1 << 16 << "cmd=typ,fs,did,123456,del,24,acmd,1,seq,3";
    QTest::newRow("FS20 off, no timer") << int(ActProto::FS20) << 2 << 0 << "cmd=typ,fs,did,123456,acmd,0,seq,3";
    // The timer position is set here too, but only FS20 commands take it.
    QTest::newRow("no timer for other makes") << int(ActProto::IT) << 1 << 16 << "cmd=typ,it,did,123456,aid,0,acmd,1,seq,6";
    // Without a choice the result is empty, not a bare "cmd=", so a caller can tell that nothing
    // is to be sent.
    QTest::newRow("nothing chosen") << int(ActProto::FS20) << -1 << 16 << "";
}

void TestEditorRules::testCommand()
{
    QFETCH(int, protocol);
    QFETCH(int, command);
    QFETCH(int, fsTimer);
    TTreeDataAktor a;
    a.Protocol = quint8(protocol);
    a.DeviceId = 0x123456;
    ActionPageValues v;
    v.command = command;
    v.fsTimer = fsTimer;
    QTEST(Editor::TestCommandText(a, v, EncoderContext{}), "sent");
}

void TestEditorRules::giraTeach()
{
    TTreeDataAktor a;
    a.Protocol = ActProto::Gira;
    a.DeviceId = 0xABCDEF;
    a.Index = 12;
    a.Address = 1;
    a.SubAddress = 3;
    // Each field has a different value, so a mix-up would show: did is the device number in hex,
    // aid the index in decimal, hc the Address and ch the SubAddress.
    QCOMPARE(Editor::GiraSceneTeachCommand(a, 2), QStringLiteral("cmd=typ,in,did,ABCDEF,aid,12,hc,1,ch,3,acmd,15,seq,10"));
}

// Supplies this file's own main(), so the rules run as a separate program without a display.
QTEST_GUILESS_MAIN(TestEditorRules)
#include "test_editor_rules.moc"
