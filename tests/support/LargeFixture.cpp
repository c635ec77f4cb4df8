/*
 * Fills a Configuration with a repeatable bulk of zones, actuators, markers, scenes and triggers,
 * sized by scale. BuildLargeConfiguration() makes the registry first and keeps pointers to the
 * actuators, because addActions() then picks its targets from them. One Lcg runs through all
 * steps, so the same scale gives the same data, and adding, dropping or moving a single draw
 * changes what is drawn after it. Many other fields follow from a running number by remainder,
 * which spreads the variants evenly and without chance.
 */
#include "LargeFixture.h"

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
    explicit Lcg(quint32 seed) : m_s(seed) {}
    quint32 next()
    {
        // Unsigned overflow wraps by definition, so the sequence is the same on every platform.
        // The shift drops the low bits, which repeat after short periods in such generators, and
        // leaves 24 bits.
        m_s = m_s * 1664525u + 1013904223u;
        return m_s >> 8;
    }
    // Gives 0 to n - 1; for an n of 0 or less it returns 0 without using up a draw.
    int below(int n) { return n > 0 ? int(next() % quint32(n)) : 0; }

private:
    quint32 m_s;
};

QString irCodeList(Lcg &rng, int items)
{
    QStringList parts{QStringLiteral("0"), QStringLiteral("6D"), QStringLiteral("22"), QStringLiteral("2")};
    // The values run from 10 to 9F in hex, so each has two digits.
    for (int i = 0; i < items; ++i)
        parts << QString::number(0x10 + rng.below(0x90), 16).toUpper();
    return parts.join(QLatin1Char(','));
}

// One actuator of the make chosen by i, with plausible fields.
TTreeDataAktor makeActuator(int i, Lcg &rng)
{
    TTreeDataAktor a;
    a.Name = QStringLiteral("Aktor %1").arg(i + 1);
    // Every ninth actuator gets a marker, counted from 1, and the rest get 0: i = 18 gives marker
    // 3.
    a.Marker = (i % 9 == 0) ? 1 + (i / 9) % kMarkerCount : 0;
    // The sixteen branches repeat in order, so 500 actuators hold each one 31 or 32 times.
    switch (i % 16) {
    case 0:
        a.Protocol = ActProto::FS20;
        a.SwitchType = (i % 32 == 0) ? ActSwitch::Dimmer : ActSwitch::Switch;
        // The low byte repeats the running number: i = 16 gives 0x1244 and 0x10, joined to
        // 0x124410.
        a.DeviceId = (qint64(0x1234 + i) << 8) | (i & 0xFF);
        break;
    case 1:
        a.Protocol = ActProto::IT;
        a.SwitchType = ActSwitch::Switch;
        // i % 16 is 1 throughout this branch, so the second argument alone tells the ids apart; i
        // = 1 and i = 257 get the same one.
        a.DeviceId = Model::ItSelfLearningId(i % 16, (i / 16) % 16);
        break;
    case 2:
        a.Protocol = ActProto::IR;
        a.SwitchType = ActProto::IR;
        a.Code1 = irCodeList(rng, 60);
        a.Code2 = irCodeList(rng, 60);
        a.Button1 = QStringLiteral("EIN");
        a.Button2 = QStringLiteral("AUS");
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
        a.DeviceId = 0x0017880100000000ll + i;
        a.Url1 = QStringLiteral("127.0.0.1");
        a.HueColorMode = 1;
        break;
    case 6:
        a.Protocol = ActProto::Lan;
        a.SwitchType = ActProto::Lan;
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
        a.DeviceId = qint64(0x1234560 + i) * 16 + (i % 16);
        break;
    case 10:
        a.Protocol = ActProto::Sonos;
        a.SwitchType = ActSwitch::Switch;
        // The last octet stays within 1 to 250 and the third one counts up: i = 250 gives 1 for
        // both.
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
    default:
        a.Protocol = ActProto::FS20;
        a.SwitchType = ActSwitch::BlindRL;
        a.DeviceId = (qint64(0x4321) << 8) | (i & 0xFF);
        a.ExtraLong = true;
        break;
    }
    if (i % 7 == 0)
        a.Note = QStringLiteral("Notiz %1").arg(i);
    a.HideWeb = (i % 41 == 0);
    return a;
}

// A command that the actuator's make knows.
quint8 commandFor(const TTreeDataAktor &a, Lcg &rng)
{
    switch (a.Protocol) {
    case ActProto::FS20: return quint8(1 + rng.below(3));
    case ActProto::IT: return quint8(1 + rng.below(3));
    case ActProto::Uniroll: return quint8(1 + rng.below(3));
    case ActProto::Sonos: return quint8(1 + rng.below(7));
    case ActProto::Gira: return quint8(1 + rng.below(12));
    case ActProto::Romotec: return quint8(1 + rng.below(3));
    case ActProto::Somfy: return quint8(1 + rng.below(4));
    case ActProto::Hue: return quint8(1 + rng.below(9));
    // These makes count their commands from 0, unlike the ones above, which start at 1.
    case ActProto::IR:
    case ActProto::Lan:
    case ActProto::Rf433:
    case ActProto::Rf868:
    case ActProto::Homematic:
    case ActProto::PcCommand: return quint8(rng.below(2));
    default: return 1;
    }
}

// Appends up to count random actions to the trigger and stops early once it has
// kMaxActionsPerTrigger children. The pointers in acts must still be valid.
void addActions(SceneNode &trigger, int count, const std::vector<const TTreeDataAktor *> &acts, Lcg &rng)
{
    for (int j = 0; j < count && trigger.childCount() < kMaxActionsPerTrigger; ++j) {
        // Of the 20 values, 0 to 14 make an actuator command, 15 and 16 a short pause, 17 a long
        // pause, 18 and 19 a marker command. With no actuators, 0 to 14 fall through to the short
        // pause.
        const int r = rng.below(20);
        std::unique_ptr<SceneNode> n;
        if (r < 15 && !acts.empty()) {
            n = Model::NewActionNode(nkActuatorCommand);
            const TTreeDataAktor &a = *acts[size_t(rng.below(int(acts.size())))];
            n->data.target = a.Index;
            n->data.command = commandFor(a, rng);
            if (a.Protocol == ActProto::FS20 && rng.below(6) == 0)
                n->data.value = 1 + rng.below(kFs20TimerPositions - 1);
            if (a.Protocol == ActProto::Hue) {
                // The ranges are 0 to 254 for brightness, 153 to 500 for mired, 24 bits for the
                // colour and 0 to 300 for the value.
                n->data.hueBrightness = rng.below(255);
                n->data.hueMired = 153 + rng.below(348);
                n->data.hueColor = qint32(rng.next() & 0xFFFFFF);
                n->data.value = rng.below(301);
            }
            if (a.Protocol == ActProto::Sonos && n->data.command == 5)
                n->data.level = quint8(rng.below(101));
        } else if (r < 17) {
            n = Model::NewActionNode(nkShortPause);
            n->data.value = 1 + rng.below(250);
        } else if (r < 18) {
            n = Model::NewActionNode(nkLongPause);
            n->data.value = 1 + rng.below(360);
        } else {
            n = Model::NewActionNode(nkMarkerCommand);
            n->data.target = rng.below(kMarkerCount);
            n->data.command = quint8(1 + rng.below(3));
        }
        n->data.onlyEvening = rng.below(25) == 0;
        // The two limits exclude each other; once onlyEvening is set, the short circuit also skips
        // the second draw.
        n->data.onlyDaytime = !n->data.onlyEvening && rng.below(25) == 0;
        if (rng.below(30) == 0)
            Model::SetMarkerCondition(n->data, rng.below(kMarkerCount), true, rng.below(2) == 0);
        trigger.appendChild(std::move(n));
    }
    if (trigger.hasChildren())
        trigger.state.states |= nsHasChildren;
}

} // namespace

void BuildLargeConfiguration(Configuration &cfg, int scale)
{
    scale = std::max(scale, 1);
    cfg.resetToNew();
    cfg.clearTrees();
    // The scale is part of the seed, so a larger scale has its own sequence and does not merely
    // extend a smaller one.
    Lcg rng(0x48617262u + quint32(scale));

    // Registry: 50 zones of 10 actuators per scale step.
    const int zones = 50 * scale;
    // Zones and actuators share one counter: the first zone gets 1 and its actuators 2 to 11, the
    // second zone gets 12.
    qint32 index = 1;
    int actuatorNo = 0;
    std::vector<const TTreeDataAktor *> acts;
    for (int z = 0; z < zones; ++z) {
        ActuatorNode *zone = cfg.actuators.appendChild(Model::NewZoneNode(index++, QStringLiteral("Raum %1").arg(z + 1)));
        zone->data.SubAddress = quint8(z % 13);
        if (z % 5 == 0)
            zone->data.Background = QStringLiteral("raum%1.jpg").arg(z + 1);
        for (int k = 0; k < 10; ++k) {
            ActuatorNode *a = Model::AppendActuator(*zone, index++, makeActuator(actuatorNo++, rng));
            // This points into the tree, so actuator nodes must not be removed or moved before the
            // last addActions() call.
            acts.push_back(&a->data);
        }
    }

    // Markers: the first 48 named, a few hidden or not touch-toggled.
    for (int m = 0; m < kMarkerCount; ++m) {
        MarkerInfo &mi = cfg.markers[size_t(m)];
        if (m < 48)
            mi.markerName = QStringLiteral("Marker %1").arg(m + 1);
        mi.markerHidden = (m % 11 == 5);
        mi.markerTouchToggle = (m % 7 != 3);
    }

    // 254 manual scenes of about 40 actions (more per scene when scaled).
    const int actionsPerScene = 40;
    for (int s = 1; s <= kMaxSceneNumber; ++s) {
        SceneNode *t = Model::AppendTrigger(cfg, nkManual, QStringLiteral("Szene Nummer %1").arg(s));
        t->data.sceneNumber = quint8(s);
        t->data.hideWeb = (s % 31 == 0);
        t->data.hideAlexa = (s % 17 == 0);
        t->data.emailFlags = (s % 23 == 0) ? kEmailStandard : 0;
        // 40 - 3 plus 0 to 6 asks for 37 to 43 actions.
        addActions(*t, actionsPerScene - 3 + rng.below(7), acts, rng);
    }
    cfg.shortPressScene = 1;
    cfg.longPressScene = 2;
    cfg.powerLossScene = 3;
    Model::GroupScenes(cfg, *cfg.scenes.child(9), *cfg.scenes.child(10));

    // Other triggers: a few at scale 1; at larger scales they carry the extra volume.
    const int others = scale == 1 ? 40 : 254 * (scale - 1);
    for (int i = 0; i < others; ++i) {
        SceneNode *t = nullptr;
        switch (i % 4) {
        case 0:
            t = Model::AppendTrigger(cfg, nkTimeTrigger, QStringLiteral("Zeit %1").arg(i));
            // i is a multiple of 4 here: 0 takes sunrise, 4 a clock time, 8 sunset and 12 a clock
            // time again. The offset from sunrise or sunset is -120 to 120.
            if (i % 8 == 0) {
                t->data.hour = (i % 16 == 0) ? kHourSunrise : kHourSunset;
                t->data.minute = Model::AstroMinuteByte(rng.below(241) - 120);
            } else {
                t->data.hour = quint8(rng.below(24));
                t->data.minute = quint8(rng.below(60));
            }
            // The sum of 1 to 127 keeps at least one of the seven low bits set, so the mask is
            // never empty. The random bit goes to every fifth trigger of this kind, at i = 0, 20,
            // 40 and so on.
            t->data.dayMask = quint8(1 + rng.below(0x7F)) | (i % 10 == 0 ? kDayMaskRandom : 0);
            break;
        case 1:
            t = Model::AppendTrigger(cfg, nkTemperatureTrigger, QStringLiteral("Temperatur %1").arg(i));
            t->data.threshold = rng.below(801) - 400;
            t->data.compare = rng.below(2) ? kCompareBelow : kCompareAbove;
            t->data.sensorChannel = rng.below(12);
            break;
        case 2:
            t = Model::AppendTrigger(cfg, nkSenderTrigger, QStringLiteral("Sender %1").arg(i));
            t->data.senderType = (i % 3 == 0) ? 3 : 4;
            // Steps of 7 give each sender its own code: i = 2 gives 0x1000E and i = 6 gives
            // 0x1002A.
            t->data.senderCode = qint64(0x10000 + i * 7);
            t->data.fastRepeat = (i % 5 == 0);
            break;
        default:
            t = Model::AppendTrigger(cfg, nkHumidityTrigger, QStringLiteral("Feuchte %1").arg(i));
            t->data.threshold = rng.below(101);
            t->data.compare = kCompareAbove;
            t->data.sensorChannel = 1 + rng.below(10);
            break;
        }
        addActions(*t, scale == 1 ? 5 : actionsPerScene, acts, rng);
    }
    cfg.configName = QStringLiteral("large.hbc");
    // This has to stay last, because the steps above alter the configuration and the finished one
    // is to count as unchanged.
    cfg.clearChanged();
}
