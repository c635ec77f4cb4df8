/*
 * Checks the German wording that the scene and actuator lists show, comparing texts built from
 * small in-memory configurations with literal strings. Most tests start from a fresh Fixture, set
 * fields directly on its nodes and ask the Model functions for a column text or a hint, so no file
 * is read and no state passes from one test to the next. Table-driven tests get their rows from
 * the slot of the same name ending in _data. The last tests turn to the generated large and sample
 * configurations: they gather counts in one walk over both trees, and check that a lookup through
 * an index map gives the same texts as a search without it.
 */
#include <QtTest>

#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "LargeFixture.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"

namespace {

// A configuration with one zone holding actuators of the makes that the texts depend on.
struct Fixture
{
    // Holds both trees; the two pointers below refer to nodes inside it, so they are usable only
    // as long as this object lives and those nodes stay in their trees.
    Configuration cfg;
    SceneNode *scene = nullptr;
    ActuatorNode *zone = nullptr;

    // Takes Index 1 for the zone, which is why the tests number their actuators from 2. The zone
    // name is a placeholder that is displayed as "Zone 1".
    Fixture()
    {
        cfg.clearTrees();
        zone = cfg.actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("%zone%1")));
        scene = cfg.scenes.appendChild(Model::NewTriggerNode(nkManual));
        scene->data.sceneNumber = 1;
    }
    // Names the actuator after its Index, so number 2 shows as "A2" unless a test sets another
    // name. The Index is not checked against those already in use.
    ActuatorNode *actuator(qint32 index, quint8 protocol, quint8 switchType = 0)
    {
        TTreeDataAktor a;
        a.Index = index;
        a.Protocol = protocol;
        a.SwitchType = switchType;
        a.Name = QStringLiteral("A%1").arg(index);
        return zone->appendChild(a);
    }
    // Stores only the number of the target. The actuator is looked up when a text is built, so a
    // test may name one that does not exist yet or never will.
    SceneNode *command(qint32 target, quint8 cmd)
    {
        SceneNode *n = scene->appendChild(Model::NewActionNode(nkActuatorCommand));
        n->data.target = target;
        n->data.command = cmd;
        return n;
    }
    // Adds the trigger at the top level, beside the manual scene and not below it.
    SceneNode *trigger(quint8 kind)
    {
        return cfg.scenes.appendChild(Model::NewTriggerNode(kind));
    }
};

} // namespace

// Qt Test calls the private slots in the order they are declared. Each builds its own
// configuration, so one can be run alone or moved without affecting the others.
class TestTexts : public QObject
{
    Q_OBJECT
private slots:
    void manualSceneText();
    void timeTriggerText_data();
    void timeTriggerText();
    void climateTriggerText_data();
    void climateTriggerText();
    void senderText();
    void actionTexts();
    void commandTexts_data();
    void commandTexts();
    void markerSuffixAndUnknownKind();
    void hints();
    void dayList_data();
    void dayList();
    void senderCodes_data();
    void senderCodes();
    void fs20Timer_data();
    void fs20Timer();
    void channelList();
    void actuatorColumns();
    void largeFixture();
    void largeFixtureScaled();
    void sampleFixture();
    void indexMapGivesSameTexts();
};

void TestTexts::manualSceneText()
{
    Fixture f;
    SceneNode *s = f.scene;
    s->data.sceneNumber = 4;
    s->data.text = QStringLiteral("Abend");
    QCOMPARE(Model::SceneColumnText(f.cfg, *s, 0), QStringLiteral("Szene 4"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *s, 1), QStringLiteral("Abend"));
    // The role letters come from comparing the configuration's role fields with the scene's
    // number, here 4 on both sides, while G, W and M come from the node itself. The letters have a
    // fixed order that does not depend on which field was set first.
    f.cfg.shortPressScene = 4;
    s->data.groupPartner = 5;
    s->data.hideWeb = true;
    s->data.markerSelectLow = 2;
    QCOMPARE(Model::SceneColumnText(f.cfg, *s, 0), QStringLiteral("Szene 4 [S G W M]"));
    // Clearing the short press role takes the S away again. The value 3 in emailFlags sets two
    // bits, standard and alarm mail, and so gives both E and E!.
    f.cfg.shortPressScene = 0;
    f.cfg.longPressScene = 4;
    f.cfg.powerLossScene = 4;
    s->data.hideAlexa = true;
    s->data.emailFlags = 3;
    QCOMPARE(Model::SceneColumnText(f.cfg, *s, 0), QStringLiteral("Szene 4 [L P G W A M E E!]"));
}

void TestTexts::timeTriggerText_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("email");
    QTest::addColumn<QString>("text");
    // Hour 64 stands for sunset and 128 for sunrise; the minute is then a correction whose top bit
    // is the minus sign, so 0x85 reads -05. In the day mask bit 0 is Monday, bit 6 is Sunday and
    // bit 7 adds RND: 0xE0 is 0x60, the weekend, plus 0x80.
    QTest::newRow("sunset -5 weekend RND") << 64 << (0x80 | 5) << 0xE0 << 0
                                           << "Abenddämmerung (-05) [Wochenende] RND";
    QTest::newRow("sunrise -10") << 128 << 0x8A << 0x7F << 0 << "Morgendämmerung (-10) [täglich]";
    QTest::newRow("sunset +10") << 64 << 10 << 0x1F << 0 << "Abenddämmerung (+10) [Mo, Di, Mi, Do, Fr]";
    // A correction of zero leaves the brackets out instead of showing +00. The mask 0x41 has bits
    // 0 and 6 set, Monday and Sunday, which are listed one by one.
    QTest::newRow("sunrise no correction") << 128 << 0 << 0x41 << 0 << "Morgendämmerung [Mo, So]";
    // An hour below 24 is a clock time, padded to two digits on both sides of the colon. The mail
    // letters come after RND.
    QTest::newRow("fixed with mail") << 7 << 5 << 0xFF << 3 << "07:05 [täglich] RND [E E!]";
    QTest::newRow("fixed one day") << 23 << 59 << 0x20 << 0 << "23:59 [Sa]";
}

void TestTexts::timeTriggerText()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, days);
    QFETCH(int, email);
    QFETCH(QString, text);
    Fixture f;
    SceneNode *t = f.trigger(nkTimeTrigger);
    t->data.hour = quint8(hour);
    t->data.minute = quint8(minute);
    t->data.dayMask = quint8(days);
    t->data.emailFlags = quint8(email);
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 0), text);
    // The marker goes into brackets of its own at the very end, even after mail letters: "[E E!]
    // [M]". A manual scene puts all its letters into one pair of brackets.
    t->data.markerSelectHigh = 1;
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 0), text + QStringLiteral(" [M]"));
}

void TestTexts::climateTriggerText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("compare");
    QTest::addColumn<int>("zoneSensor"); // SubAddress of the fixture zone
    QTest::addColumn<QString>("text");
    // Humidity thresholds are whole percent, temperature thresholds are tenths of a degree: -15
    // reads -1,5°C and 255 reads 25,5°C. Compare value 1 shows as ">", while 2 and 6 both show as
    // "<".
    QTest::newRow("humidity falling") << 11 << 1 << 60 << 2 << 0 << "Kanal 1 < 60%";
    QTest::newRow("negative temperature") << 3 << 0 << -15 << 1 << 0 << "Intern > -1,5°C";
    QTest::newRow("temperature rising") << 3 << 4 << 255 << 1 << 0 << "Kanal 4 > 25,5°C";
    QTest::newRow("weather") << 3 << 11 << 0 << 6 << 0 << "Openweathermap < 0,0°C";
    // A zone whose SubAddress equals the trigger's channel lends its name to the text, with the
    // channel number behind it, so channel 3 becomes "Zone 1 (3)".
    QTest::newRow("zone uses channel") << 11 << 3 << 40 << 1 << 3 << "Zone 1 (3) > 40%";
    // Channel 0 keeps the plain text "Intern" here, although the zone has a sensor set; the zone's
    // name is not used.
    QTest::newRow("zone with internal sensor") << 3 << 0 << 200 << 1 << 11 << "Intern > 20,0°C";
}

void TestTexts::climateTriggerText()
{
    QFETCH(int, kind);
    QFETCH(int, channel);
    QFETCH(int, threshold);
    QFETCH(int, compare);
    QFETCH(int, zoneSensor);
    QFETCH(QString, text);
    Fixture f;
    // Rows with 0 leave the zone without a match, even for channel 0: "negative temperature"
    // expects "Intern" and not the zone's name.
    f.zone->data.SubAddress = quint8(zoneSensor);
    SceneNode *t = f.trigger(quint8(kind));
    t->data.sensorChannel = channel;
    t->data.threshold = threshold;
    t->data.compare = quint8(compare);
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 0), text);
}

void TestTexts::senderText()
{
    Fixture f;
    SceneNode *t = f.trigger(nkSenderTrigger);
    t->data.senderType = 4;
    // For this sender type the code is shown as upper-case hex digits.
    t->data.senderCode = 0x1A2B3C;
    t->data.text = QStringLiteral("Taster");
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 0), QStringLiteral("Trust [1A2B3C]"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 1), QStringLiteral("Taster"));
    t->data.senderType = 3;
    // An FS20 code is read two bits at a time, each pair giving a digit from 1 to 4. 0x1B is 00 01
    // 10 11 and reads 1234, 0xE4 is 11 10 01 00 and reads 4321, so the whole value becomes
    // 12341234-1234-4321.
    t->data.senderCode = 0x1B1B1BE4;
    t->data.fastRepeat = true;
    t->data.emailFlags = kEmailStandard;
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 0), QStringLiteral("FS20 [12341234-1234-4321] [N E]"));
    t->data.senderType = 21;
    t->data.fastRepeat = false;
    t->data.emailFlags = 0;
    // A zero code of a type shown in hex gives a single 0, with no padding and no empty brackets.
    t->data.senderCode = 0;
    QCOMPARE(Model::SceneColumnText(f.cfg, *t, 0), QStringLiteral("Rauchmelder [0]"));
}

void TestTexts::actionTexts()
{
    Fixture f;
    // The meaning of value and target depends on the kind: pauses and repeats read value as a
    // time, marker commands read target as a marker.
    auto add = [&](quint8 kind, qint32 value, qint32 target = 0, quint8 cmd = 0) {
        SceneNode *n = f.scene->appendChild(Model::NewActionNode(kind));
        n->data.value = value;
        n->data.target = target;
        n->data.command = cmd;
        return n;
    };
    // The short pause counts tenths of a second, so 25 reads 2,5; the long pause and the repeat
    // below count whole minutes.
    SceneNode *p = add(nkShortPause, 25);
    QCOMPARE(Model::SceneColumnText(f.cfg, *p, 0), QStringLiteral("Präzise Pause"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *p, 1), QStringLiteral("2,5 Sekunden"));
    p->data.onlyEvening = true;
    QCOMPARE(Model::SceneColumnText(f.cfg, *p, 1), QStringLiteral("2,5 Sekunden [A]"));
    SceneNode *l = add(nkLongPause, 90);
    QCOMPARE(Model::SceneColumnText(f.cfg, *l, 0), QStringLiteral("Langzeit Pause"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *l, 1), QStringLiteral("90 Minuten"));
    SceneNode *r = add(nkRepeatScene, 5);
    r->data.onlyDaytime = true;
    QCOMPARE(Model::SceneColumnText(f.cfg, *r, 0), QStringLiteral("Szene wiederholen nach"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *r, 1), QStringLiteral("5 Minuten [T]"));

    // The target of a marker command counts from zero: 4 is shown as "Marker 5" and takes its name
    // from markers[4].
    SceneNode *m = add(nkMarkerCommand, 0, 4, kMarkerToggle);
    QCOMPARE(Model::SceneColumnText(f.cfg, *m, 0), QStringLiteral("Marker 5"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *m, 1), QStringLiteral("Toggeln"));
    // "Aktor 7" comes from the placeholder alone; this configuration has no actuator with Index 7.
    f.cfg.markers[4].markerName = QStringLiteral("%actuator%7");
    QCOMPARE(Model::SceneColumnText(f.cfg, *m, 0), QStringLiteral("Marker 5 (Aktor 7)"));
    m->data.command = kMarkerAbortScene;
    QCOMPARE(Model::SceneColumnText(f.cfg, *m, 1), QStringLiteral("Szene abbrechen"));
    // A command number without a wording gives an empty text, not a number or an error.
    m->data.command = 9;
    QCOMPARE(Model::SceneColumnText(f.cfg, *m, 1), QString());

    // an action whose actuator was deleted
    SceneNode *gone = f.command(77, 1);
    // Without the actuator its protocol is unknown, and the wording of a command depends on it, so
    // the name falls back to "Aktor" and the command stays empty.
    QCOMPARE(Model::SceneColumnText(f.cfg, *gone, 0), QStringLiteral("Aktor"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *gone, 1), QString());
    // Adding an actuator with the missing Index is enough to complete both texts of the same
    // action node, since the target is resolved anew on each call.
    f.actuator(77, ActProto::FS20)->data.Name = QStringLiteral("%actuator%77");
    QCOMPARE(Model::SceneColumnText(f.cfg, *gone, 0), QStringLiteral("Aktor 77"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *gone, 1), QStringLiteral("EIN"));
}

void TestTexts::commandTexts_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("switchType");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("FS20 on") << 3 << 0 << 1 << 0 << 0 << "EIN";
    // A higher level means less light in these rows: FS20 level 0 reads 100% and level 4 reads
    // 75%, and IKEA level 3 reads 70%.
    QTest::newRow("FS20 dim") << 3 << 1 << 6 << 4 << 0 << "Dimmen 75%";
    QTest::newRow("FS20 dim full") << 3 << 1 << 6 << 0 << 0 << "Dimmen 100%";
    // For FS20, value is a position in the timer table and not a time: position 16 is 4,00 s. The
    // Hue row further down uses the same field for tenths of a second, so 25 reads 2,5 s.
    QTest::newRow("FS20 timer") << 3 << 0 << 1 << 0 << 16 << "EIN (4,00 s)";
    QTest::newRow("FS20 blind") << 3 << 10 << 2 << 0 << 0 << "Runter";
    QTest::newRow("IT dim") << 4 << 1 << 7 << 8 << 0 << "Dimmen 50%";
    QTest::newRow("IT dimmer on") << 4 << 1 << 1 << 0 << 0 << "EIN (Dimmen)";
    // The switch type can change the wording of the same number: command 1 is "EIN" on an FS20
    // switch but "Rauf" on a blind. The protocol matters as well, since command 2 is "Runter" on
    // an FS20 blind and "Stopp" on Uniroll.
    QTest::newRow("IT blind") << 4 << 11 << 1 << 0 << 0 << "Rauf";
    QTest::newRow("IT select") << 4 << 0 << 6 << 0 << 0 << "Auswählen";
    QTest::newRow("IKEA dim gradual") << 6 << 1 << 6 << 3 << 1 << "Dimmen auf -> 70% (Graduell)";
    QTest::newRow("Uniroll") << 7 << 0 << 2 << 0 << 0 << "Stopp";
    QTest::newRow("Sonos volume") << 12 << 0 << 5 << 70 << 0 << "Volume [70%]";
    QTest::newRow("Sonos skip") << 12 << 0 << 7 << 0 << 0 << "Skip -";
    QTest::newRow("GIRA stored 21") << 15 << 0 << 21 << 0 << 0 << "Heller";
    QTest::newRow("GIRA scene 3") << 15 << 0 << 8 << 0 << 0 << "Szene 3";
    QTest::newRow("GIRA blind turn") << 15 << 10 << 22 << 0 << 0 << "Wenden R";
    QTest::newRow("Romotec long") << 18 << 10 << 6 << 0 << 0 << "Runter (Langbefehl)";
    QTest::newRow("Olympia siren") << 22 << 0 << 2 << 0 << 0 << "AUS";
    QTest::newRow("Olympia remote") << 27 << 0 << 3 << 0 << 0 << "Alarm-Modus";
    QTest::newRow("SIRO") << 23 << 10 << 3 << 0 << 0 << "Runter";
    QTest::newRow("Somfy my") << 24 << 0 << 12 << 0 << 0 << "My lange";
    QTest::newRow("Somfy blind") << 24 << 10 << 1 << 0 << 0 << "Rauf";
    QTest::newRow("doorbell") << 28 << 28 << 1 << 0 << 0 << "Benachrichtigung senden";
    QTest::newRow("Hue colorloop") << 32 << 1 << 8 << 0 << 0 << "Colorloop Ein";
    QTest::newRow("Hue with time") << 32 << 1 << 1 << 0 << 25 << "EIN (2,5 s)";
    QTest::newRow("unknown command") << 7 << 0 << 9 << 0 << 0 << "";
}

void TestTexts::commandTexts()
{
    QFETCH(int, protocol);
    QFETCH(int, switchType);
    QFETCH(int, command);
    QFETCH(int, level);
    QFETCH(int, value);
    QFETCH(QString, text);
    Fixture f;
    // Both the actuator and the action use number 2, since the wording is found through the
    // target's protocol and switch type.
    f.actuator(2, quint8(protocol), quint8(switchType));
    SceneNode *n = f.command(2, quint8(command));
    n->data.level = quint8(level);
    n->data.value = value;
    QCOMPARE(Model::SceneColumnText(f.cfg, *n, 1), text);
}

void TestTexts::markerSuffixAndUnknownKind()
{
    Fixture f;
    // Infrared actuators carry their own button labels: command 0 shows Button1 and command 1
    // shows Button2. An empty label is replaced by "Senden".
    f.actuator(2, ActProto::IR, ActProto::IR)->data.Button1 = QStringLiteral("An");
    SceneNode *n = f.command(2, 0);
    QCOMPARE(Model::SceneColumnText(f.cfg, *n, 1), QStringLiteral("An"));
    n->data.command = 1; // no second label
    QCOMPARE(Model::SceneColumnText(f.cfg, *n, 1), QStringLiteral("Senden"));
    // The first child of the first zone is the infrared actuator added above, so this supplies the
    // label that was absent a moment ago.
    f.cfg.actuators.child(0)->child(0)->data.Button2 = QStringLiteral("Aus");
    QCOMPARE(Model::SceneColumnText(f.cfg, *n, 1), QStringLiteral("Aus"));
    // The marker letter belongs to the name in column 0, the time limit to the command text in
    // column 1.
    n->data.markerSelectLow = 1;
    n->data.onlyDaytime = true;
    QCOMPARE(Model::SceneColumnText(f.cfg, *n, 0), QStringLiteral("A2 [M]"));
    QCOMPARE(Model::SceneColumnText(f.cfg, *n, 1), QStringLiteral("Aus [T]"));

    // Hue values, including a record without colour temperature
    f.actuator(3, ActProto::Hue, ActSwitch::Dimmer);
    SceneNode *h = f.command(3, 5);
    // Brightness is on Hue's own scale, which ends at 254, so 127 is one half.
    h->data.hueBrightness = 127;
    QCOMPARE(Model::SceneColumnText(f.cfg, *h, 1), QStringLiteral("Dimmen 50 %"));
    h->data.command = 6;
    // Colour temperature is stored in mired and shown in kelvin as 1,000,000 divided by the value:
    // 250 gives 4000 K.
    h->data.hueMired = 250;
    QCOMPARE(Model::SceneColumnText(f.cfg, *h, 1), QStringLiteral("Temperatur 4000 K"));
    // Zero has no kelvin value and must not reach the division, so only the word remains.
    h->data.hueMired = 0;
    QCOMPARE(Model::SceneColumnText(f.cfg, *h, 1), QStringLiteral("Temperatur"));

    // Kind 4 has no wording. Its texts and hint stay empty even with a marker and a time limit
    // set, so no suffix stands alone. The root node of the scenes tree is treated the same way.
    SceneNode *u = f.scene->appendChild(Model::NewActionNode(4));
    u->data.markerSelectLow = 1;
    u->data.onlyEvening = true;
    QCOMPARE(Model::SceneColumnText(f.cfg, *u, 0), QString());
    QCOMPARE(Model::SceneColumnText(f.cfg, *u, 1), QString());
    QCOMPARE(Model::SceneHint(f.cfg, *u, 0), QString());
    QCOMPARE(Model::SceneColumnText(f.cfg, f.cfg.scenes, 0), QString());
}

void TestTexts::hints()
{
    Fixture f;
    // The hint shows the zone's name, not its Index: the zone still has Index 1 but reads "Zone
    // 3".
    f.zone->data.Name = QStringLiteral("%zone%3");
    ActuatorNode *a = f.actuator(2, ActProto::Somfy, ActSwitch::BlindLR);
    a->data.DeviceId = 0xABCDEF;
    SceneNode *n = f.command(2, 1);
    QCOMPARE(Model::SceneHint(f.cfg, *n, 0), QStringLiteral("Somfy RTS [ABCDEF] - Zone 3"));
    QCOMPARE(Model::SceneHint(f.cfg, *n, 1), QString());
    // With both limits set the hint lists both, evening first, with a blank line between them.
    n->data.onlyEvening = true;
    n->data.onlyDaytime = true;
    QCOMPARE(Model::SceneHint(f.cfg, *n, 1), QStringLiteral("[A] nur abends\n\n[T] nur tagsüber"));

    SceneNode *m = f.scene->appendChild(Model::NewActionNode(nkMarkerCommand));
    // Counting from zero again, 63 is shown as marker 64.
    m->data.target = 63;
    QCOMPARE(Model::SceneHint(f.cfg, *m, 0), QStringLiteral("Marker 64"));

    SceneNode *s = f.scene;
    QCOMPARE(Model::SceneHint(f.cfg, *s, 0), QString());
    f.cfg.shortPressScene = 1;
    f.cfg.powerLossScene = 1;
    s->data.emailFlags = 3;
    s->data.hideAlexa = true;
    s->data.hideWeb = true;
    s->data.groupPartner = 2;
    s->data.markerSelectLow = 1;
    // The hint has its own order: mail comes before Alexa, web, group and marker, whereas the
    // column text puts the mail letters last. A change to one order does not carry over to the
    // other.
    QCOMPARE(Model::SceneHint(f.cfg, *s, 0),
             QStringLiteral("[S] Taster kurz drücken\n\n[P] Nach Stromausfall\n\n"
                            "[E] E-Mail senden (Standard)\n\n[E!] E-Mail senden (Alarm)\n\n"
                            "[A] Vor Alexa verbergen\n\n[W] Im Web-Interface verbergen\n\n"
                            "[G] Im Web-Interface gruppieren\n\n[M] Marker"));

    SceneNode *r = f.trigger(nkSenderTrigger);
    r->data.fastRepeat = true;
    r->data.hideWeb = true; // only manual scenes show the web and voice items
    QCOMPARE(Model::SceneHint(f.cfg, *r, 1), QStringLiteral("[N] Schnelle Wiederholung zulassen"));
    SceneNode *t = f.trigger(nkTimeTrigger);
    // Both roles still point to scene 1 at this stage, so the role lines stay away only because
    // the node's kind is taken into account.
    t->data.sceneNumber = 1; // no role items outside manual scenes
    t->data.emailFlags = kEmailAlarm;
    QCOMPARE(Model::SceneHint(f.cfg, *t, 0), QStringLiteral("[E!] E-Mail senden (Alarm)"));
}

void TestTexts::dayList_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");
    // Two masks have a word of their own, all seven days and exactly Saturday with Sunday. Bit 7
    // is ignored in the comparison, so 0xFF still reads as every day. One more day, as in 0x70,
    // brings back the single names, and bit 7 alone gives an empty text.
    QTest::newRow("all") << 0x7F << "täglich";
    QTest::newRow("all + RND") << 0xFF << "täglich";
    QTest::newRow("weekend") << 0x60 << "Wochenende";
    QTest::newRow("weekend + RND") << 0xE0 << "Wochenende";
    QTest::newRow("weekend + Friday") << 0x70 << "Fr, Sa, So";
    QTest::newRow("Monday") << 0x01 << "Mo";
    QTest::newRow("none") << 0x80 << "";
}

void TestTexts::dayList()
{
    QFETCH(int, mask);
    QFETCH(QString, text);
    QCOMPARE(Model::DayListText(quint8(mask)), text);
}

void TestTexts::senderCodes_data()
{
    // The values streamed into a row must have exactly the column's type, or Qt Test stops with an
    // assertion; hence the qint64 casts on the codes.
    QTest::addColumn<qint32>("type");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("FS20 zero") << 3 << qint64(0) << "11111111-1111-1111";
    QTest::newRow("FS20 max") << 3 << qint64(0xFFFFFFFFll) << "44444444-4444-4444";
    QTest::newRow("FS20 mixed") << 3 << qint64(0x1B1B1BE4) << "12341234-1234-4321";
    QTest::newRow("Trust") << 4 << qint64(0x1A2B3C) << "1A2B3C";
    QTest::newRow("Homematic 7 digits") << 25 << qint64(0xABCDEF1) << "ABCDEF1";
    // This code needs more than 32 bits, so an int on the way would cut it off.
    QTest::newRow("long") << 26 << qint64(0x123456789All) << "123456789A";
}

void TestTexts::senderCodes()
{
    QFETCH(qint32, type);
    QFETCH(qint64, code);
    QFETCH(QString, text);
    // Each row is checked in both directions, so the text must keep every bit of the code.
    QCOMPARE(Model::SenderCodeText(code, type), text);
    QCOMPARE(Model::SenderCodeFromText(text, type), code);
    // 13-character FS20 text: a 24-bit code
    QCOMPARE(Model::SenderCodeFromText(QStringLiteral("12341234-4321"), 3), qint64(0x1B1BE4));
    // Text of the wrong length, a digit outside 1 to 4 in an FS20 code, letters that are not hex
    // and an empty text all give 0. Zero is also a valid FS20 code, 11111111-1111-1111, so the
    // result alone does not tell a failure from that code.
    QCOMPARE(Model::SenderCodeFromText(QStringLiteral("1234"), 3), qint64(0));
    QCOMPARE(Model::SenderCodeFromText(QStringLiteral("12341234-4325"), 3), qint64(0));
    QCOMPARE(Model::SenderCodeFromText(QStringLiteral("XYZ"), 4), qint64(0));
    QCOMPARE(Model::SenderCodeFromText(QString(), 4), qint64(0));
}

void TestTexts::fs20Timer_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");
    // The byte holds an exponent e in its high half and a factor k in its low half, for a time of
    // k * 2^e * 0.25 s. Positions 0 to 15 are k with e = 0. From 16 on, each exponent takes eight
    // positions with k from 8 to 15, because a smaller k would repeat an earlier time. Position 31
    // is 15 past 16, so e = 2 and k = 15: 15 * 4 * 0.25 = 15 s.
    QTest::newRow("none") << 0 << 0 << "-/-";
    QTest::newRow("quarter") << 1 << 1 << "0,25 s";
    QTest::newRow("1.75") << 7 << 7 << "1,75 s";
    QTest::newRow("15") << 15 << 15 << "3,75 s";
    QTest::newRow("first scaled") << 16 << 0x18 << "4,00 s";
    QTest::newRow("e2 k15") << 31 << 0x2F << "15,00 s";
    QTest::newRow("32 s") << 40 << 0x48 << "32,00 s";
    // 0x58 is 8 * 32 * 0.25 = 64 s, shown in hours, minutes and seconds instead of with decimals.
    QTest::newRow("one minute and more") << 48 << 0x58 << "0:01:04";
    QTest::newRow("last") << 111 << 0xCF << "4:16:00";
    // A position beyond 111 gives byte 0 and the same text as no timer.
    QTest::newRow("past the table") << 112 << 0 << "-/-";
}

void TestTexts::fs20Timer()
{
    QFETCH(int, position);
    QFETCH(int, byte);
    QFETCH(QString, text);
    // Both functions take the table position; the text function is not given the byte.
    QCOMPARE(int(Model::Fs20TimerByte(position)), byte);
    QCOMPARE(Model::Fs20TimerText(position), text);
}

void TestTexts::channelList()
{
    Fixture f;
    f.zone->data.Name = QStringLiteral("Bad");
    f.zone->data.SubAddress = ZoneSensor::Internal;
    // Each zone claims one channel through its SubAddress, and the list text finds the zone from
    // the channel. Channel 5 has no zone below and falls back to its plain name.
    f.cfg.actuators.appendChild(Model::NewZoneNode(9, QStringLiteral("Garten")))->data.SubAddress = ZoneSensor::Weather;
    f.cfg.actuators.appendChild(Model::NewZoneNode(10, QStringLiteral("Keller")))->data.SubAddress = 4;
    QCOMPARE(Model::SensorChannelListText(f.cfg, 0), QStringLiteral("Bad (Intern)"));
    QCOMPARE(Model::SensorChannelListText(f.cfg, 11), QStringLiteral("Garten (OWM)"));
    QCOMPARE(Model::SensorChannelListText(f.cfg, 4), QStringLiteral("Keller (4)"));
    QCOMPARE(Model::SensorChannelListText(f.cfg, 5), QStringLiteral("Kanal 5"));
    // The list uses the short form "OWM", while a climate trigger on channel 11 spells out
    // "Openweathermap".
    QCOMPARE(Model::SensorChannelName(11), QStringLiteral("OWM"));
}

void TestTexts::actuatorColumns()
{
    Fixture f;
    f.zone->data.Background = QStringLiteral("bad.jpg");
    f.zone->data.SubAddress = 12;
    f.zone->data.HideWeb = true;
    ActuatorNode *ir = f.actuator(2, ActProto::IR, ActProto::IR);
    ir->data.Name = QStringLiteral("%actuator%2");
    ir->data.Repeats = 3;
    ir->data.Code1 = QStringLiteral("1,2");
    ir->data.Button1 = QStringLiteral("EIN");
    // An actuator counts its marker from one: 2 refers to markers[1], which is named below. The
    // target of a marker command counts from zero.
    ir->data.Marker = 2;
    ir->data.Extender = 1;
    ir->data.HideAlexa = true;
    f.cfg.markers[1].markerName = QStringLiteral("%actuator%2");
    const ActuatorNode &z = *f.zone;
    QCOMPARE(Model::ActuatorColumnText(f.cfg, z, 0), QStringLiteral("[W] Zone 1"));
    // The extra argument appends the Index in brackets, 1 for the zone and 2 for the infrared
    // actuator.
    QCOMPARE(Model::ActuatorColumnText(f.cfg, z, 0, true), QStringLiteral("[W] Zone 1 [1]"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, z, 1), QStringLiteral("bad.jpg"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, z, 2), QString());
    QCOMPARE(Model::ActuatorColumnText(f.cfg, z, 3), QStringLiteral("Openweathermap"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 0, true), QStringLiteral("[A] Aktor 2 [2]"));
    // While an entry is being edited its Index is left out, even when it is asked for.
    ir->data.Editing = true;
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 0, true), QStringLiteral("[A] Aktor 2"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 1), QStringLiteral("EIN / -"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 2), QStringLiteral("Infrarot (3 x)"));
    // The extender names are passed in by the caller and counted from one, so Extender 1 picks the
    // first entry. Without the list the column is empty.
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 3, false, {QStringLiteral("Flur")}), QStringLiteral("Flur"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 3), QString());
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 4), QStringLiteral("2 (Aktor 2)"));
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *ir, 6), QStringLiteral("1,2"));
    ActuatorNode *lan = f.actuator(3, ActProto::Lan, ActProto::Lan);
    lan->data.Url1 = QStringLiteral("127.0.0.1/a");
    lan->data.Data1 = QStringLiteral("x=1");
    // The column shows only the address; the data sent with it appears in the hint, in square
    // brackets.
    QCOMPARE(Model::ActuatorColumnText(f.cfg, *lan, 6), QStringLiteral("127.0.0.1/a"));
    QCOMPARE(Model::ActuatorHint(*lan, 6), QStringLiteral("127.0.0.1/a [x=1]"));
    ActuatorNode *it = f.actuator(4, ActProto::IT);
    it->data.DeviceId = Model::ItAddressSwitchId(1, 2);
    QCOMPARE(Model::ActuatorHint(*it, 1), QStringLiteral("[M] Aktor besitzt Schalter zum Einstellen der Adresse"));
    QCOMPARE(Model::ActuatorHint(*ir, 0), QStringLiteral("[A] Vor Alexa verbergen"));
}

namespace {

// Counts and flags from one pass over a configuration. The flags start as true and are cleared by
// the first violation.
struct FixtureStats
{
    int manual = 0, triggers = 0, actions = 0, zones = 0, actuators = 0, ir = 0, danglingTargets = 0;
    QSet<int> protocols;
    QSet<quint8> kinds;
    bool uniqueIndex = true;
    bool uniqueSceneNumbers = true;
    int maxActions = 0;
};

// The actuators tree has to be walked first, because the check of command targets needs the
// complete set of Index values.
FixtureStats stats(const Configuration &cfg)
{
    FixtureStats s;
    QSet<qint32> idx;
    cfg.actuators.forEachDescendant([&](const ActuatorNode &n) {
        // Zones and actuators share one range of numbers, so a zone and an actuator with the same
        // Index count as a duplicate.
        if (idx.contains(n.data.Index))
            s.uniqueIndex = false;
        idx.insert(n.data.Index);
        if (n.data.isZone()) {
            ++s.zones;
        } else {
            ++s.actuators;
            s.protocols.insert(n.data.Protocol);
            s.ir += n.data.Protocol == ActProto::IR;
            // An actuator that is not directly below a top-level zone also clears uniqueIndex, so
            // a failed check on that flag can mean a wrong place in the tree as well as a
            // duplicate number.
            if (n.level() != 1)
                s.uniqueIndex = false;
        }
        return true;
    });
    QSet<int> numbers;
    for (const auto &t : cfg.scenes.children()) {
        ++s.triggers;
        s.kinds.insert(t->data.kind);
        // Scene numbers are compared among manual scenes only.
        if (t->data.kind == nkManual) {
            ++s.manual;
            if (numbers.contains(t->data.sceneNumber))
                s.uniqueSceneNumbers = false;
            numbers.insert(t->data.sceneNumber);
        }
        s.maxActions = std::max(s.maxActions, t->childCount());
        for (const auto &a : t->children()) {
            ++s.actions;
            s.kinds.insert(a->data.kind);
            // The set includes zones, so a command that targets a zone's Index is not counted as
            // dangling.
            if (a->data.kind == nkActuatorCommand && !idx.contains(a->data.target))
                ++s.danglingTargets;
        }
    }
    return s;
}

// Compares data, state and the order of children, going down recursively. The child counts are
// compared first, so that the loop can use the same position in both nodes.
bool sameTrees(const SceneNode &a, const SceneNode &b)
{
    if (!(a.data == b.data) || !(a.state == b.state) || a.childCount() != b.childCount())
        return false;
    for (int i = 0; i < a.childCount(); ++i)
        if (!sameTrees(*a.child(i), *b.child(i)))
            return false;
    return true;
}

} // namespace

void TestTexts::largeFixture()
{
    Configuration a, b;
    BuildLargeConfiguration(a);
    BuildLargeConfiguration(b);
    QVERIFY(sameTrees(a.scenes, b.scenes)); // deterministic
    const FixtureStats s = stats(a);
    QCOMPARE(s.manual, 254);
    QCOMPARE(s.zones, 50);
    QCOMPARE(s.actuators, 500);
    QVERIFY(s.ir >= 20);
    QVERIFY(s.protocols.size() >= 10);
    QVERIFY(s.uniqueIndex);
    QVERIFY(s.uniqueSceneNumbers);
    QCOMPARE(s.danglingTargets, 0);
    QVERIFY(s.maxActions <= kMaxActionsPerTrigger);
    // The average is over all triggers, not just manual scenes. The division cannot meet a zero,
    // as the check for 254 manual scenes has already ended the test if there were none.
    const double perScene = double(s.actions) / s.triggers;
    QVERIFY2(perScene > 30 && perScene < 45, qPrintable(QString::number(perScene)));
    int named = 0;
    for (const MarkerInfo &m : a.markers)
        named += !m.markerName.isEmpty();
    QVERIFY(named >= 32);
    QVERIFY(s.kinds.contains(nkTimeTrigger));
    QVERIFY(!a.isChanged());
    // every node has a column text
    a.scenes.forEachDescendant([&](const SceneNode &n) {
        // QVERIFY leaves its function with a plain return, which does not fit a lambda that
        // returns a bool. qFatal ends the whole test program instead and names the kind of node.
        if (Model::SceneColumnText(a, n, 0).isEmpty())
            qFatal("empty text for kind %d", n.data.kind);
        return true;
    });
}

void TestTexts::largeFixtureScaled()
{
    Configuration one, ten;
    BuildLargeConfiguration(one, 1);
    BuildLargeConfiguration(ten, 10);
    const FixtureStats s1 = stats(one), s10 = stats(ten);
    QCOMPARE(s10.actuators, 10 * s1.actuators);
    QCOMPARE(s10.zones, 10 * s1.zones);
    // Scaling multiplies zones and actuators but not the manual scenes. The total number of scene
    // nodes therefore grows only roughly tenfold, and the check below allows 9 to 11 times.
    QCOMPARE(s10.manual, 254);
    const int nodes1 = one.scenes.totalCount(), nodes10 = ten.scenes.totalCount();
    QVERIFY2(nodes10 > 9 * nodes1 && nodes10 < 11 * nodes1,
             qPrintable(QStringLiteral("%1 vs %2").arg(nodes1).arg(nodes10)));
    QVERIFY(s10.uniqueIndex);
    QCOMPARE(s10.danglingTargets, 0);
}

void TestTexts::sampleFixture()
{
    Configuration cfg;
    Model::BuildSampleConfiguration(cfg);
    const FixtureStats s = stats(cfg);
    // The failure message carries the number of the kind that the sample lacks.
    for (quint8 k : {nkManual, nkActuatorCommand, nkTimeTrigger, nkTemperatureTrigger, nkShortPause,
                     nkMarkerCommand, nkSenderTrigger, nkLongPause, nkHumidityTrigger, nkRepeatScene})
        QVERIFY2(s.kinds.contains(k), qPrintable(QString::number(k)));
    QVERIFY(s.uniqueIndex);
    QVERIFY(s.uniqueSceneNumbers);
    QCOMPARE(s.danglingTargets, 0);
    QVERIFY(s.protocols.size() >= 8);
    QCOMPARE(ZoneDisplayName(cfg.actuators.child(1)->data), QStringLiteral("Küche"));
    QVERIFY(!cfg.markers[2].markerName.isEmpty());
    QVERIFY(!cfg.isChanged());
    // the sample's group pair points both ways
    SceneNode *s2 = FindSceneByNumber(cfg, 2);
    // Ends the test before the pointer is dereferenced in the next check.
    QVERIFY(s2);
    // Compares node addresses, so the partner has to be the very node found for scene 3, not just
    // one with equal content.
    QCOMPARE(Model::GroupPartnerNode(cfg, *s2), FindSceneByNumber(cfg, 3));
}

void TestTexts::indexMapGivesSameTexts()
{
    Configuration cfg;
    Model::BuildSampleConfiguration(cfg);
    // an action whose actuator is gone, and a duplicate Index (the first one counts)
    cfg.scenes.child(0)->appendChild(Model::NewActionNode(nkActuatorCommand))->data.target = 999;
    // The copy keeps the Index of the original, and only the name differs. It goes into a later
    // zone, so a map that let the last entry win would show "Doppelt" in the texts and fail the
    // comparison.
    TTreeDataAktor dup = cfg.actuators.child(0)->child(0)->data;
    dup.Name = QStringLiteral("Doppelt");
    cfg.actuators.child(4)->appendChild(dup);
    // Built after both changes to the trees, so that the map covers the duplicate too.
    const ActuatorIndexMap map = Model::ActuatorsByIndex(cfg.actuators);
    int compared = 0;
    cfg.scenes.forEachDescendant([&](const SceneNode &n) {
        for (int c = 0; c < 2; ++c) {
            // A difference leaves the callback before the count goes up, and the total below then
            // falls short. The same total also catches a walk that misses nodes.
            if (Model::SceneColumnText(cfg, n, c) != Model::SceneColumnText(cfg, n, c, &map)
                || Model::SceneHint(cfg, n, c) != Model::SceneHint(cfg, n, c, &map))
                return false;
            ++compared;
        }
        return true;
    });
    QCOMPARE(compared, 2 * cfg.scenes.totalCount());
}

// Runs without a GUI application object, so the tests need no display. The moc file has to be
// included here because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
