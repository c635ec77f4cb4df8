/*
 * Builds two test configurations: a large one whose size grows with a scale factor, and a small
 * hand-written one. The large build first creates zones and actuators and collects pointers to the
 * actuator records, then fills markers, manual scenes and other triggers, whose random actions
 * pick their targets from those records. One Lcg object is passed by reference through all of
 * this, so adding, removing or moving a single draw changes everything generated after it. The
 * small build uses its own helpers and no random numbers. Both start from an emptied configuration
 * and end with the changed flag cleared.
 */
#include "model/LargeFixture.h"

#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"

#include <QStringList>

#include <vector>

namespace {

// A small fixed generator so every run builds the same bytes.
class Lcg
{
public:
    // The seed is the whole state: equal seeds give equal sequences.
    explicit Lcg(quint32 seed) : m_s(seed) {}
    quint32 next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus this kind of generator
        // relies on.
        m_s = m_s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest 8 are
        // dropped. Results lie between 0 and 2^24 - 1.
        return m_s >> 8;
    }
    // Gives 0 to n - 1, for example 0 to 6 for n = 7. A range of zero or less returns 0 and
    // doesn't advance the generator.
    int below(int n) { return n > 0 ? int(next() % quint32(n)) : 0; }

private:
    quint32 m_s;
};

// Joins four fixed leading fields and the requested number of random ones, so items = 60 gives 64
// fields. Each random field lies between 0x10 and 0x9F and therefore always has two hex digits.
QString irCodeList(Lcg &rng, int items)
{
    QStringList parts{QStringLiteral("0"), QStringLiteral("6D"), QStringLiteral("22"), QStringLiteral("2")};
    for (int i = 0; i < items; ++i)
        parts << QString::number(0x10 + rng.below(0x90), 16).toUpper();
    return parts.join(QLatin1Char(','));
}

// Overwrites a.Index with the given number and moves the record into a new visible node. The
// returned pointer stays usable as long as the zone keeps that node.
ActuatorNode *addActuator(ActuatorNode &zone, qint32 index, TTreeDataAktor a)
{
    a.Index = index;
    auto n = std::make_unique<ActuatorNode>(std::move(a));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    // Set by hand here, so the zone's state agrees with the child added next.
    zone.state.states |= nsHasChildren;
    return zone.appendChild(std::move(n));
}

// One actuator of the make chosen by i, with plausible fields.
TTreeDataAktor makeActuator(int i, Lcg &rng)
{
    // Nearly all fields follow from i alone. Only the code lists draw from rng, so changing the
    // length of one alters all later random content.
    TTreeDataAktor a;
    a.Name = QStringLiteral("Aktor %1").arg(i + 1);
    // Every ninth actuator gets a marker, counted from 1, with 0 for none: i = 0 gives 1, i = 9
    // gives 2, i = 10 gives 0. After kMarkerCount markers the numbering starts again.
    a.Marker = (i % 9 == 0) ? 1 + (i / 9) % kMarkerCount : 0;
    // The makes repeat every 16 actuators. Within a case i % 16 is constant, so any variation has
    // to come from i itself or from another divisor.
    switch (i % 16) {
    case 0:
        a.Protocol = ActProto::FS20;
        // Alternates within this case: i = 0 is a dimmer, i = 16 a switch, i = 32 a dimmer again.
        a.SwitchType = (i % 32 == 0) ? ActSwitch::Dimmer : ActSwitch::Switch;
        // For i = 16 this is 0x1244 shifted up by one byte with 0x10 below it, giving 0x124410.
        a.DeviceId = (qint64(0x1234 + i) << 8) | (i & 0xFF);
        break;
    case 1:
        a.Protocol = ActProto::IT;
        a.SwitchType = ActSwitch::Switch;
        // The first argument is 1 for every i that gets here. The second runs from 0 to 15, so i =
        // 1 gives 0, i = 17 gives 1, and i = 257 is back at 0.
        a.DeviceId = ItSelfLearningId(i % 16, (i / 16) % 16);
        break;
    case 2:
        a.Protocol = ActProto::IR;
        a.SwitchType = ActProto::IR;
        a.Code1 = irCodeList(rng, 60);
        a.Code2 = irCodeList(rng, 60);
        a.Button1 = QStringLiteral("EIN");
        a.Button2 = QStringLiteral("AUS");
        // Stays between 1 and 3: i = 2 gives 3, i = 18 gives 1.
        a.Repeats = 1 + i % 3;
        break;
    case 3:
        a.Protocol = ActProto::Somfy;
        a.SwitchType = ActSwitch::BlindLR;
        a.DeviceId = 0x100000 + i;
        break;
    case 4:
        a.Protocol = ActProto::Uniroll;
        a.Address = i % 100;
        break;
    case 5:
        a.Protocol = ActProto::Hue;
        a.SwitchType = ActSwitch::Dimmer;
        a.Address = 1 + i % 50;
        // Adding i to a fixed base gives each lamp its own identity.
        a.DeviceId = 0x0017880100000000ll + i;
        a.Url1 = QStringLiteral("127.0.0.1");
        a.HueColorMode = 1;
        break;
    case 6:
        a.Protocol = ActProto::Lan;
        a.SwitchType = ActProto::Lan;
        // The number in the query keeps the URLs of different actuators apart, and both URLs of
        // one actuator share it.
        a.Url1 = QStringLiteral("127.0.0.1:8080/relay?n=%1&on=1").arg(i);
        a.Url2 = QStringLiteral("127.0.0.1:8080/relay?n=%1&on=0").arg(i);
        a.Button1 = QStringLiteral("EIN");
        a.Button2 = QStringLiteral("AUS");
        break;
    case 7:
        a.Protocol = ActProto::Gira;
        a.SwitchType = ActSwitch::Switch;
        a.DeviceId = 0xA00000 + i;
        a.Address = i % 3;
        // i % 8 is 7 for every i in this case, so the variation lies in DeviceId and in Address,
        // which runs from 0 to 2.
        a.SubAddress = quint8(i % 8);
        break;
    case 8:
        a.Protocol = ActProto::Rf433;
        a.SwitchType = ActProto::Rf433;
        a.Code1 = irCodeList(rng, 30);
        a.Button1 = QStringLiteral("EIN");
        a.Repeats = 3;
        break;
    case 9:
        a.Protocol = ActProto::Romotec;
        a.SwitchType = ActSwitch::BlindLR;
        // The low hex digit is i % 16, which is 9 here: i = 9 gives 0x12345699.
        a.DeviceId = qint64(0x1234560 + i) * 16 + (i % 16);
        break;
    case 10:
        a.Protocol = ActProto::Sonos;
        a.SwitchType = ActSwitch::Switch;
        // The last part runs from 1 to 250 and the third goes up by one every 250 actuators: i =
        // 10 ends in 0 and 11, i = 250 in 1 and 1.
        a.SonosIP = QStringLiteral("127.0.%1.%2").arg(i / 250).arg(1 + i % 250);
        break;
    case 11:
        a.Protocol = ActProto::IT;
        a.SwitchType = ActSwitch::Dimmer;
        a.DeviceId = 0x12340000 + i; // a free identity
        break;
    case 12:
        a.Protocol = ActProto::Rf868;
        a.SwitchType = ActProto::Rf868;
        a.Code1 = irCodeList(rng, 30);
        a.Code2 = irCodeList(rng, 30);
        a.Button1 = QStringLiteral("Auf");
        a.Button2 = QStringLiteral("Zu");
        break;
    case 13:
        a.Protocol = ActProto::Homematic;
        a.SwitchType = ActProto::Homematic;
        a.Code1 = irCodeList(rng, 12);
        a.Code2 = irCodeList(rng, 12);
        break;
    case 14:
        a.Protocol = ActProto::PcCommand;
        a.SwitchType = ActProto::PcCommand;
        a.Code1 = QStringLiteral("notepad.exe");
        a.Button1 = QStringLiteral("Start");
        break;
    // Reached for i % 16 = 15. Only the low byte of the DeviceId varies, so i = 15 gives 0x43210F
    // and the values repeat after 256 actuators.
    default:
        a.Protocol = ActProto::FS20;
        a.SwitchType = ActSwitch::BlindRL;
        a.DeviceId = (qint64(0x4321) << 8) | (i & 0xFF);
        a.ExtraLong = true;
        break;
    }
    // 7 shares no factor with 16, so over a long enough run the notes reach every make. The same
    // holds for the 41 below and the 9 used for markers.
    if (i % 7 == 0)
        a.Note = QStringLiteral("Notiz %1").arg(i);
    a.HideWeb = (i % 41 == 0);
    return a;
}

// A command that the actuator's make knows.
quint8 commandFor(const TTreeDataAktor &a, Lcg &rng)
{
    // The ranges differ by make. Most commands count from 1, while makes with stored codes or URLs
    // use 0 and 1, one for each of the two entries. The default returns 1 without a draw.
    switch (a.Protocol) {
    case ActProto::FS20: return quint8(1 + rng.below(3));
    case ActProto::IT: return quint8(1 + rng.below(3));
    case ActProto::Uniroll: return quint8(1 + rng.below(3));
    case ActProto::Sonos: return quint8(1 + rng.below(7));
    case ActProto::Gira: return quint8(1 + rng.below(12));
    case ActProto::Romotec: return quint8(1 + rng.below(3));
    case ActProto::Somfy: return quint8(1 + rng.below(4));
    case ActProto::Hue: return quint8(1 + rng.below(9));
    case ActProto::IR:
    case ActProto::Lan:
    case ActProto::Rf433:
    case ActProto::Rf868:
    case ActProto::Homematic:
    case ActProto::PcCommand: return quint8(rng.below(2));
    default: return 1;
    }
}

// Appends up to count random actions. The records in acts must still be alive, since their Index
// and Protocol are read here. With an empty list no actuator command is made and those draws
// become short pauses.
void addActions(SceneNode &trigger, int count, const std::vector<const TTreeDataAktor *> &acts, Lcg &rng)
{
    // The second condition caps the trigger's total, including children it had before the call, so
    // fewer than count may be added.
    for (int j = 0; j < count && trigger.childCount() < kMaxActionsPerTrigger; ++j) {
        // Of the 20 values, 0 to 14 give an actuator command, 15 and 16 a short pause, 17 a long
        // pause, and 18 and 19 a marker command: 75, 10, 5 and 10 percent.
        const int r = rng.below(20);
        std::unique_ptr<SceneNode> n;
        if (r < 15 && !acts.empty()) {
            n = NewActionNode(nkActuatorCommand);
            const TTreeDataAktor &a = *acts[size_t(rng.below(int(acts.size())))];
            // The action refers to the actuator by its Index, not by its place in acts.
            n->data.target = a.Index;
            n->data.command = commandFor(a, rng);
            // About one FS20 command in six gets a timer position. The draw is shifted by 1 so
            // that it can't produce 0, the value of the commands without one.
            if (a.Protocol == ActProto::FS20 && rng.below(6) == 0)
                n->data.value = 1 + rng.below(kFs20TimerPositions - 1);
            // All four values are drawn whatever the command is. Brightness lies in 0 to 254, the
            // colour temperature in 153 to 500 mired (about 6500 to 2000 K), and value in 0 to
            // 300.
            if (a.Protocol == ActProto::Hue) {
                n->data.hueBrightness = rng.below(255);
                n->data.hueMired = 153 + rng.below(348);
                n->data.hueColor = qint32(rng.next() & 0xFFFFFF);
                n->data.value = rng.below(301);
            }
            // Only command 5 carries a level, from 0 to 100; the small sample sets the level of
            // its Sonos action with the same command.
            if (a.Protocol == ActProto::Sonos && n->data.command == 5)
                n->data.level = quint8(rng.below(101));
        } else if (r < 17) {
            n = NewActionNode(nkShortPause);
            // The added 1 rules out a pause of zero; the range is 1 to 250, and 1 to 360 for the
            // long pause below.
            n->data.value = 1 + rng.below(250);
        } else if (r < 18) {
            n = NewActionNode(nkLongPause);
            n->data.value = 1 + rng.below(360);
        } else {
            n = NewActionNode(nkMarkerCommand);
            // Counts from 0, unlike the Marker field of an actuator.
            n->data.target = rng.below(kMarkerCount);
            n->data.command = quint8(1 + rng.below(3));
        }
        n->data.onlyEvening = rng.below(25) == 0;
        // The two limits exclude each other. When onlyEvening is set, the && stops before the
        // second draw, so the number of draws depends on the first result.
        n->data.onlyDaytime = !n->data.onlyEvening && rng.below(25) == 0;
        // About one action in 30 also depends on a marker, whichever kind of action it is.
        if (rng.below(30) == 0)
            SetMarkerCondition(n->data, rng.below(kMarkerCount), true, rng.below(2) == 0);
        trigger.appendChild(std::move(n));
    }
    // Checked after the loop, so a trigger that received nothing isn't flagged as having children.
    if (trigger.hasChildren())
        trigger.state.states |= nsHasChildren;
}

// The node goes to the end of the top level. BuildLargeConfiguration relies on that order when it
// looks up scenes by position.
SceneNode *addTrigger(Configuration &cfg, quint8 kind, const QString &text)
{
    auto n = NewTriggerNode(kind);
    n->data.text = text;
    return cfg.scenes.appendChild(std::move(n));
}

} // namespace

// Scale multiplies the number of zones and, above 1, the number of triggers other than manual
// scenes. The count of manual scenes stays at kMaxSceneNumber.
void BuildLargeConfiguration(Configuration &cfg, int scale)
{
    // Zero or a negative scale would give no zones at all, so it counts as 1.
    scale = std::max(scale, 1);
    cfg.resetToNew();
    // Removes the default zone and scene that resetToNew adds; numbering starts at 1 again below
    // and would otherwise collide with them.
    cfg.clearTrees();
    // The seed includes the scale, so each scale has its own sequence and repeats it on every run.
    Lcg rng(0x48617262u + quint32(scale));

    // Registry: 50 zones of 10 actuators per scale step.
    const int zones = 50 * scale;
    // Shared by zones and actuators, so each zone uses 11 numbers: the first zone is 1 with
    // actuators 2 to 11, the second zone is 12.
    qint32 index = 1;
    // Runs on across zones. The first zone gets actuators 0 to 9, the second 10 to 19, so the mix
    // of makes differs from zone to zone.
    int actuatorNo = 0;
    // Points into the nodes of the registry, so the actuator tree must not be cleared or its nodes
    // removed until the last addActions call.
    std::vector<const TTreeDataAktor *> acts;
    for (int z = 0; z < zones; ++z) {
        ActuatorNode *zone = cfg.actuators.appendChild(NewZoneNode(index++, QStringLiteral("Raum %1").arg(z + 1)));
        // Cycles through the values 0 to 12.
        zone->data.SubAddress = quint8(z % 13);
        if (z % 5 == 0)
            zone->data.Background = QStringLiteral("raum%1.jpg").arg(z + 1);
        for (int k = 0; k < 10; ++k) {
            ActuatorNode *a = addActuator(*zone, index++, makeActuator(actuatorNo++, rng));
            acts.push_back(&a->data);
        }
    }

    // Markers: the first 48 named, a few hidden or not touch-toggled.
    for (int m = 0; m < kMarkerCount; ++m) {
        MarkerInfo &mi = cfg.markers[size_t(m)];
        if (m < 48)
            mi.markerName = QStringLiteral("Marker %1").arg(m + 1);
        // Hidden are 5, 16, 27 and so on; without touch toggle are 3, 10, 17 and so on. Marker 38
        // meets both conditions, so the combination occurs too.
        mi.markerHidden = (m % 11 == 5);
        mi.markerTouchToggle = (m % 7 != 3);
    }

    // 254 manual scenes of about 40 actions (more per scene when scaled).
    const int actionsPerScene = 40;
    // Starts at 1 because s is the scene number itself; scene s ends up as child s - 1.
    for (int s = 1; s <= kMaxSceneNumber; ++s) {
        SceneNode *t = addTrigger(cfg, nkManual, QStringLiteral("Szene Nummer %1").arg(s));
        t->data.sceneNumber = quint8(s);
        // The three divisors differ, so the flags fall on different scenes: 31, 17 and 23 are the
        // first of each.
        t->data.hideWeb = (s % 31 == 0);
        t->data.hideAlexa = (s % 17 == 0);
        t->data.emailFlags = (s % 23 == 0) ? kEmailStandard : 0;
        // Gives 37 to 43 actions, 40 on average.
        addActions(*t, actionsPerScene - 3 + rng.below(7), acts, rng);
    }
    cfg.shortPressScene = 1;
    cfg.longPressScene = 2;
    cfg.powerLossScene = 3;
    // The manual scenes are the first children, so positions 9 and 10 are scenes 10 and 11.
    GroupScenes(cfg, *cfg.scenes.child(9), *cfg.scenes.child(10));

    // Other triggers: a few at scale 1; at larger scales they carry the extra volume.
    const int others = scale == 1 ? 40 : 254 * (scale - 1);
    // Runs 40 times at scale 1, 254 times at scale 2 and 508 times at scale 3, taking the four
    // trigger kinds in turn.
    for (int i = 0; i < others; ++i) {
        SceneNode *t = nullptr;
        switch (i % 4) {
        case 0:
            t = addTrigger(cfg, nkTimeTrigger, QStringLiteral("Zeit %1").arg(i));
            // Only multiples of 4 get here, so half of the time triggers are astro ones: i = 0 is
            // sunrise, i = 4 a clock time, i = 8 sunset.
            if (i % 8 == 0) {
                t->data.hour = (i % 16 == 0) ? kHourSunrise : kHourSunset;
                // Offsets run from -120 to 120 minutes and need the encoding; the clock times
                // below are stored as they are.
                t->data.minute = AstroMinuteByte(rng.below(241) - 120);
            } else {
                t->data.hour = quint8(rng.below(24));
                t->data.minute = quint8(rng.below(60));
            }
            // Drawing from 1 to 127 ensures that at least one day bit is set. Since i is a
            // multiple of 4 here, the random flag falls on every twentieth i.
            t->data.dayMask = quint8(1 + rng.below(0x7F)) | (i % 10 == 0 ? kDayMaskRandom : 0);
            break;
        case 1:
            t = addTrigger(cfg, nkTemperatureTrigger, QStringLiteral("Temperatur %1").arg(i));
            // Gives -400 to 400, so negative thresholds are covered as well.
            t->data.threshold = rng.below(801) - 400;
            t->data.compare = rng.below(2) ? kCompareBelow : kCompareAbove;
            t->data.sensorChannel = rng.below(12);
            break;
        case 2:
            t = addTrigger(cfg, nkSenderTrigger, QStringLiteral("Sender %1").arg(i));
            // The i that get here are 2, 6, 10 and so on; of these, 6 and 18 get type 3, while 2,
            // 10 and 14 get type 4.
            t->data.senderType = (i % 3 == 0) ? 3 : 4;
            t->data.senderCode = qint64(0x10000 + i * 7);
            t->data.fastRepeat = (i % 5 == 0);
            break;
        default:
            t = addTrigger(cfg, nkHumidityTrigger, QStringLiteral("Feuchte %1").arg(i));
            t->data.threshold = rng.below(101);
            t->data.compare = kCompareAbove;
            t->data.sensorChannel = 1 + rng.below(10);
            break;
        }
        // At scale 1 these triggers stay small. Each further scale step adds 254 triggers of 40
        // actions, 10160 in all, about as many as the manual scenes hold.
        addActions(*t, scale == 1 ? 5 : actionsPerScene, acts, rng);
    }
    cfg.configName = QStringLiteral("large.hbc");
    // Clears whatever the build may have set, so a test starts from an unchanged document.
    cfg.clearChanged();
}

namespace {

// The counter is passed by reference and moves on by one, so the next zone or actuator gets the
// following number.
ActuatorNode *zone(Configuration &cfg, qint32 &index, const QString &name, quint8 sensor)
{
    ActuatorNode *z = cfg.actuators.appendChild(NewZoneNode(index++, name));
    z->data.SubAddress = sensor;
    return z;
}

// Returns the number that actions use as target, so callers need not keep the node.
qint32 put(ActuatorNode *z, qint32 &index, TTreeDataAktor a)
{
    return addActuator(*z, index++, std::move(a))->data.Index;
}

// Only the fields common to the actions are parameters; level, colour and time limits are set
// afterwards through the returned pointer.
SceneNode *action(SceneNode *t, quint8 kind, qint32 target, quint8 command, qint32 value = 0)
{
    auto n = NewActionNode(kind);
    n->data.target = target;
    n->data.command = command;
    n->data.value = value;
    t->state.states |= nsHasChildren;
    return t->appendChild(std::move(n));
}

} // namespace

// Builds the same rooms, actuators, markers and triggers as Model::BuildSampleConfiguration, but
// with this file's helpers. A change meant for both has to be made in both places.
void BuildSampleConfiguration(Configuration &cfg)
{
    cfg.resetToNew();
    cfg.clearTrees();
    // Zones take 1 to 5 and actuators follow from 6 in the order of the put calls, ending with 18.
    qint32 index = 1;

    ActuatorNode *wohn = zone(cfg, index, QStringLiteral("Wohnzimmer"), ZoneSensor::Internal);
    ActuatorNode *kueche = zone(cfg, index, QStringLiteral("Küche"), ZoneSensor::None);
    ActuatorNode *schlaf = zone(cfg, index, QStringLiteral("Schlafzimmer"), 2);
    ActuatorNode *bad = zone(cfg, index, QStringLiteral("Bad"), 1);
    ActuatorNode *garten = zone(cfg, index, QStringLiteral("Garten"), ZoneSensor::Weather);

    TTreeDataAktor a;
    a.Name = QStringLiteral("Deckenlampe");
    a.Protocol = ActProto::FS20;
    a.SwitchType = ActSwitch::Dimmer;
    a.DeviceId = Fs20CodeFromText(QStringLiteral("12341234-1111"));
    a.Marker = 1;
    const qint32 decke = put(wohn, index, a);

    // Clears every field of the reused record. Without it the Marker of the ceiling lamp would
    // also show up on this one.
    a = {};
    a.Name = QStringLiteral("Stehlampe");
    a.Protocol = ActProto::IT;
    a.SwitchType = ActSwitch::Switch;
    a.DeviceId = ItSelfLearningId(0, 0);
    const qint32 steh = put(wohn, index, a);

    a = {};
    a.Name = QStringLiteral("Fernseher");
    a.Protocol = ActProto::IR;
    a.SwitchType = ActProto::IR;
    a.Code1 = QStringLiteral("0,6D,22,2,15,40,15,15,15,40,15,15,15,40,15,40,15,15,15,40");
    a.Code2 = QStringLiteral("0,6D,22,2,15,15,15,40,15,15,15,40,15,40,15,15,15,40,15,15");
    a.Button1 = QStringLiteral("EIN");
    a.Button2 = QStringLiteral("AUS");
    a.Repeats = 2;
    const qint32 tv = put(wohn, index, a);

    a = {};
    a.Name = QStringLiteral("Sonos Wohnzimmer");
    a.Protocol = ActProto::Sonos;
    a.SonosIP = QStringLiteral("127.0.0.5");
    const qint32 sonos = put(wohn, index, a);

    a = {};
    a.Name = QStringLiteral("Esstisch");
    a.Protocol = ActProto::Hue;
    a.SwitchType = ActSwitch::Dimmer;
    a.Address = 3;
    a.DeviceId = 0x00178801023A4B5Cll;
    a.Url1 = QStringLiteral("127.0.0.6");
    a.HueColorMode = 1;
    a.HueUser = QStringLiteral("sampleuser");
    const qint32 hue = put(kueche, index, a);

    a = {};
    a.Name = QStringLiteral("Rollladen Küche");
    a.Protocol = ActProto::Somfy;
    a.SwitchType = ActSwitch::BlindLR;
    a.DeviceId = 0x1A2B3C;
    const qint32 rollo = put(kueche, index, a);

    a = {};
    a.Name = QStringLiteral("Kaffeemaschine");
    a.Protocol = ActProto::Lan;
    a.SwitchType = ActProto::Lan;
    a.Url1 = QStringLiteral("127.0.0.7/relay?on=1");
    a.Url2 = QStringLiteral("127.0.0.7/relay?on=0");
    a.Button1 = QStringLiteral("EIN");
    a.Button2 = QStringLiteral("AUS");
    const qint32 kaffee = put(kueche, index, a);

    a = {};
    a.Name = QStringLiteral("Nachttisch");
    a.Protocol = ActProto::Gira;
    a.SwitchType = ActSwitch::Switch;
    a.DeviceId = 0xA1B2C3;
    a.Address = 1;
    a.SubAddress = 2;
    const qint32 nacht = put(schlaf, index, a);

    a = {};
    a.Name = QStringLiteral("Jalousie Schlafzimmer");
    a.Protocol = ActProto::Uniroll;
    a.Address = 4;
    a.ExtraLong = true;
    const qint32 jal = put(schlaf, index, a);

    a = {};
    a.Name = QStringLiteral("Lüfter");
    a.Protocol = ActProto::IT;
    a.SwitchType = ActSwitch::Switch;
    a.DeviceId = ItAddressSwitchId(1, 2);
    a.Marker = 2;
    const qint32 luefter = put(bad, index, a);

    a = {};
    a.Name = QStringLiteral("Markise");
    a.Protocol = ActProto::Romotec;
    a.SwitchType = ActSwitch::BlindLR;
    a.DeviceId = 0x1234567ll * 16 + 1;
    const qint32 markise = put(garten, index, a);

    a = {};
    a.Name = QStringLiteral("Gartenlicht");
    a.Protocol = ActProto::Rf433;
    a.SwitchType = ActProto::Rf433;
    a.Code1 = QStringLiteral("1F4,3E8,1F4,3E8");
    a.Button1 = QStringLiteral("Licht");
    const qint32 gartenlicht = put(garten, index, a);

    a = {};
    a.Name = QStringLiteral("%actuator%1");
    a.Protocol = ActProto::AlexaBell;
    a.SwitchType = ActProto::AlexaBell;
    put(garten, index, a);

    // Index 0 belongs to Marker = 1 of the ceiling lamp and index 1 to Marker = 2 of the fan,
    // hence the matching names.
    cfg.markers[0].markerName = QStringLiteral("Deckenlampe");
    cfg.markers[1].markerName = QStringLiteral("Lüfter");
    cfg.markers[2].markerName = QStringLiteral("Urlaub");
    cfg.markers[3].markerName = QStringLiteral("Anwesend");
    cfg.markers[3].markerOnColor = 0x00FF00;
    cfg.markers[4].markerName = QStringLiteral("Nachtmodus");
    cfg.markers[4].markerHidden = true;

    // Manual scenes
    SceneNode *s1 = addTrigger(cfg, nkManual, QStringLiteral("Alles aus"));
    s1->data.sceneNumber = 1;
    action(s1, nkActuatorCommand, decke, 2);
    action(s1, nkActuatorCommand, steh, 2);
    // Command 1 selects the second code, AUS, as for the coffee machine below; the evening scene
    // uses 0 for EIN.
    action(s1, nkActuatorCommand, tv, 1);
    action(s1, nkActuatorCommand, sonos, 2);
    action(s1, nkActuatorCommand, hue, 2);
    action(s1, nkActuatorCommand, kaffee, 1);
    action(s1, nkMarkerCommand, 3, kMarkerOff);

    SceneNode *s2 = addTrigger(cfg, nkManual, QStringLiteral("Fernsehabend"));
    s2->data.sceneNumber = 2;
    SceneNode *dim = action(s2, nkActuatorCommand, decke, 6);
    dim->data.level = 12;
    action(s2, nkActuatorCommand, tv, 0);
    action(s2, nkShortPause, 0, 0, 15);
    SceneNode *vol = action(s2, nkActuatorCommand, sonos, 5);
    vol->data.level = 30;
    SceneNode *col = action(s2, nkActuatorCommand, hue, 7);
    col->data.hueColor = 0x0040FF;
    col->data.value = 20;
    // The returned node is used at once to limit this single action to the evening; the others in
    // the scene run without that limit.
    action(s2, nkActuatorCommand, rollo, 2)->data.onlyEvening = true;

    SceneNode *s3 = addTrigger(cfg, nkManual, QStringLiteral("Guten Morgen"));
    s3->data.sceneNumber = 3;
    s3->data.emailFlags = kEmailStandard;
    action(s3, nkActuatorCommand, rollo, 1);
    action(s3, nkActuatorCommand, kaffee, 0);
    action(s3, nkActuatorCommand, jal, 1);
    // The 30 sits between switching the coffee machine on with 0 and off with 1, so the order of
    // these three actions matters.
    action(s3, nkLongPause, 0, 0, 30);
    action(s3, nkActuatorCommand, kaffee, 1);

    SceneNode *s4 = addTrigger(cfg, nkManual, QStringLiteral("Urlaub"));
    s4->data.sceneNumber = 4;
    s4->data.hideWeb = true;
    // Both the condition and the toggle below use index 2, the Urlaub marker.
    SetMarkerCondition(s4->data, 2, true, true);
    action(s4, nkMarkerCommand, 2, kMarkerToggle);
    SceneNode *timed = action(s4, nkActuatorCommand, decke, 1, 16); // FS20 timer byte 0x18: 4 s
    timed->data.onlyDaytime = true;

    SceneNode *s5 = addTrigger(cfg, nkManual, QStringLiteral("Bad lüften"));
    s5->data.sceneNumber = 5;
    s5->data.hideAlexa = true;
    action(s5, nkActuatorCommand, luefter, 1);
    action(s5, nkRepeatScene, 0, 0, 60);

    cfg.shortPressScene = 1;
    cfg.longPressScene = 3;
    cfg.powerLossScene = 1;
    // Needs s2 and s3 as nodes of cfg, so it follows their creation.
    GroupScenes(cfg, *s2, *s3);

    // Time triggers
    SceneNode *t1 = addTrigger(cfg, nkTimeTrigger, QStringLiteral("Morgens Rollladen"));
    t1->data.hour = kHourSunrise;
    // A negative argument means before sunrise; the evening trigger below uses 10 for after
    // sunset.
    t1->data.minute = AstroMinuteByte(-15);
    t1->data.dayMask = 0x1F;
    action(t1, nkActuatorCommand, rollo, 1);
    SceneNode *t2 = addTrigger(cfg, nkTimeTrigger, QStringLiteral("Abends Licht"));
    t2->data.hour = kHourSunset;
    t2->data.minute = AstroMinuteByte(10);
    t2->data.dayMask = kDayMaskWeekend | kDayMaskRandom;
    // This actuator has a single code, so 0, the first entry, is the one to use.
    action(t2, nkActuatorCommand, gartenlicht, 0);
    action(t2, nkActuatorCommand, markise, 3);
    SceneNode *t3 = addTrigger(cfg, nkTimeTrigger, QStringLiteral("Nachtruhe"));
    t3->data.hour = 22;
    t3->data.minute = 30;
    t3->data.dayMask = kDayMaskAllDays;
    action(t3, nkActuatorCommand, nacht, 2);
    action(t3, nkMarkerCommand, 4, kMarkerOn);

    // Climate triggers
    SceneNode *c1 = addTrigger(cfg, nkTemperatureTrigger, QStringLiteral("Zu kalt"));
    c1->data.sensorChannel = kSensorInternal;
    c1->data.threshold = 180;
    c1->data.compare = kCompareBelow;
    c1->data.emailFlags = kEmailAlarm;
    action(c1, nkActuatorCommand, steh, 1);
    SceneNode *c2 = addTrigger(cfg, nkHumidityTrigger, QStringLiteral("Bad feucht"));
    c2->data.sensorChannel = 1;
    c2->data.threshold = 70;
    c2->data.compare = kCompareAbove;
    action(c2, nkActuatorCommand, luefter, 1);
    action(c2, nkLongPause, 0, 0, 20);
    action(c2, nkActuatorCommand, luefter, 2);

    // Sender triggers
    SceneNode *r1 = addTrigger(cfg, nkSenderTrigger, QStringLiteral("Handsender Flur"));
    r1->data.senderType = 3;
    // The 3 repeats senderType, which tells the parser how to read the text.
    r1->data.senderCode = SenderCodeFromText(QStringLiteral("12341234-1122"), 3);
    r1->data.fastRepeat = true;
    action(r1, nkActuatorCommand, decke, 3);
    SceneNode *r2 = addTrigger(cfg, nkSenderTrigger, QStringLiteral("Wandtaster Küche"));
    r2->data.senderType = 4;
    r2->data.senderCode = 0x0A1B2C3D;
    r2->data.active = false;
    // Follows the change to active, so the node is brought in line with the switched-off state.
    SyncTriggerCheckBox(*r2);
    action(r2, nkActuatorCommand, hue, 1);

    // Set explicitly because resetToNew leaves the coordinates of cfg as they were.
    cfg.longitude = QStringLiteral("13.4113");
    cfg.latitude = QStringLiteral("52.5234");
    cfg.clearChanged();
}
