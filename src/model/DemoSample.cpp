/*
 * Fills a configuration with a fixed set of rooms, actuators, markers and triggers. Zones are
 * created first, actuators are put into them, and the Index of an actuator is kept in a local
 * variable that later actions store as their target. One counter numbers zones and actuators
 * alike, so the order of the calls decides each Index. Triggers are appended empty and then
 * receive their actions; fields the helpers don't take are set through the returned node pointers.
 */
#include "model/DemoSample.h"

#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"

// The index argument replaces whatever a.Index held, so one record can serve as a template for
// several calls. The returned pointer is a view only: the node itself is handed over to the zone.
ActuatorNode *Model::AppendActuator(ActuatorNode &zone, qint32 index, TTreeDataAktor a)
{
    a.Index = index;
    auto n = std::make_unique<ActuatorNode>(std::move(a));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    // The zone's own state has to say that it has children; this function sets the flag itself
    // along with the append.
    zone.state.states |= nsHasChildren;
    return zone.appendChild(std::move(n));
}

// Appends at the end of the top level, so triggers keep the order of the calls. The kind-specific
// fields are left for the caller to set on the returned node.
SceneNode *Model::AppendTrigger(Configuration &cfg, quint8 kind, const QString &text)
{
    auto n = Model::NewTriggerNode(kind);
    n->data.text = text;
    return cfg.scenes.appendChild(std::move(n));
}

namespace {

// Takes the next Index and advances the caller's counter, which put() then continues. The sensor
// choice is stored in the zone's SubAddress.
ActuatorNode *zone(Configuration &cfg, qint32 &index, const QString &name, quint8 sensor)
{
    ActuatorNode *z = cfg.actuators.appendChild(Model::NewZoneNode(index++, name));
    z->data.SubAddress = sensor;
    return z;
}

// Hands back the Index rather than the node, because that number is what an action keeps as its
// target. The record comes in by value, so the caller's copy stays usable.
qint32 put(ActuatorNode *z, qint32 &index, TTreeDataAktor a)
{
    return Model::AppendActuator(*z, index++, std::move(a))->data.Index;
}

// Pauses and repeats address nothing: they pass 0 for target and command and carry their amount in
// value. Further fields such as level are set on the returned node.
SceneNode *action(SceneNode *t, quint8 kind, qint32 target, quint8 command, qint32 value = 0)
{
    auto n = Model::NewActionNode(kind);
    n->data.target = target;
    n->data.command = command;
    n->data.value = value;
    t->state.states |= nsHasChildren;
    return t->appendChild(std::move(n));
}

} // namespace

void Model::BuildSampleConfiguration(Configuration &cfg)
{
    cfg.resetToNew();
    // resetToNew leaves one default scene and one default zone; both must go, or the default
    // zone's Index 1 would clash with the first room's.
    cfg.clearTrees();
    // The five zones take 1 to 5, so the first actuator, decke, gets 6 and steh gets 7. Inserting
    // a zone or actuator shifts the numbers after it, but the actions follow because they use the
    // variables.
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
    a.DeviceId = Model::Fs20CodeFromText(QStringLiteral("12341234-1111"));
    // Counts from 1: this means markers[0], which is named Deckenlampe below. Marker commands and
    // conditions count from 0 instead.
    a.Marker = 1;
    const qint32 decke = put(wohn, index, a);

    // Back to the defaults before each actuator, otherwise fields set for the last one, here
    // Marker and DeviceId, would carry over into the next.
    a = {};
    a.Name = QStringLiteral("Stehlampe");
    a.Protocol = ActProto::IT;
    a.SwitchType = ActSwitch::Switch;
    a.DeviceId = Model::ItSelfLearningId(0, 0);
    const qint32 steh = put(wohn, index, a);

    a = {};
    a.Name = QStringLiteral("Fernseher");
    a.Protocol = ActProto::IR;
    // Actuators driven by stored codes or URLs use their protocol constant as switch type as well,
    // in place of an ActSwitch value.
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
    a.DeviceId = Model::ItAddressSwitchId(1, 2);
    a.Marker = 2;
    const qint32 luefter = put(bad, index, a);

    a = {};
    a.Name = QStringLiteral("Markise");
    a.Protocol = ActProto::Romotec;
    a.SwitchType = ActSwitch::BlindLR;
    // Multiplying by 16 frees the low hex digit for the 1, giving 0x12345671.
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
    // The Index is dropped because no action below targets this actuator.
    put(garten, index, a);

    cfg.markers[0].markerName = QStringLiteral("Deckenlampe");
    cfg.markers[1].markerName = QStringLiteral("Lüfter");
    cfg.markers[2].markerName = QStringLiteral("Urlaub");
    cfg.markers[3].markerName = QStringLiteral("Anwesend");
    cfg.markers[3].markerOnColor = 0x00FF00;
    cfg.markers[4].markerName = QStringLiteral("Nachtmodus");
    cfg.markers[4].markerHidden = true;

    // Manual scenes
    SceneNode *s1 = Model::AppendTrigger(cfg, nkManual, QStringLiteral("Alles aus"));
    s1->data.sceneNumber = 1;
    action(s1, nkActuatorCommand, decke, 2);
    action(s1, nkActuatorCommand, steh, 2);
    // Makes with a pair of codes or URLs number their commands from 0, so 1 is the second one,
    // labelled AUS. The neighbouring makes use 2 for off.
    action(s1, nkActuatorCommand, tv, 1);
    action(s1, nkActuatorCommand, sonos, 2);
    action(s1, nkActuatorCommand, hue, 2);
    action(s1, nkActuatorCommand, kaffee, 1);
    // Target 3 is markers[3], Anwesend.
    action(s1, nkMarkerCommand, 3, kMarkerOff);

    SceneNode *s2 = Model::AppendTrigger(cfg, nkManual, QStringLiteral("Fernsehabend"));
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
    action(s2, nkActuatorCommand, rollo, 2)->data.onlyEvening = true;

    SceneNode *s3 = Model::AppendTrigger(cfg, nkManual, QStringLiteral("Guten Morgen"));
    s3->data.sceneNumber = 3;
    s3->data.emailFlags = kEmailStandard;
    action(s3, nkActuatorCommand, rollo, 1);
    action(s3, nkActuatorCommand, kaffee, 0);
    action(s3, nkActuatorCommand, jal, 1);
    action(s3, nkLongPause, 0, 0, 30);
    action(s3, nkActuatorCommand, kaffee, 1);

    SceneNode *s4 = Model::AppendTrigger(cfg, nkManual, QStringLiteral("Urlaub"));
    s4->data.sceneNumber = 4;
    s4->data.hideWeb = true;
    // Index 2 is markers[2], the Urlaub marker that this scene's first action toggles.
    Model::SetMarkerCondition(s4->data, 2, true, true);
    action(s4, nkMarkerCommand, 2, kMarkerToggle);
    SceneNode *timed = action(s4, nkActuatorCommand, decke, 1, 16); // FS20 timer byte 0x18: 4 s
    timed->data.onlyDaytime = true;

    SceneNode *s5 = Model::AppendTrigger(cfg, nkManual, QStringLiteral("Bad lüften"));
    s5->data.sceneNumber = 5;
    s5->data.hideAlexa = true;
    action(s5, nkActuatorCommand, luefter, 1);
    action(s5, nkRepeatScene, 0, 0, 60);

    // These hold scene numbers, not positions in the tree: 1 is "Alles aus" and 3 is "Guten
    // Morgen".
    cfg.shortPressScene = 1;
    cfg.longPressScene = 3;
    cfg.powerLossScene = 1;
    // Both scenes are already in the tree of cfg at this point.
    Model::GroupScenes(cfg, *s2, *s3);

    // Time triggers
    SceneNode *t1 = Model::AppendTrigger(cfg, nkTimeTrigger, QStringLiteral("Morgens Rollladen"));
    // A special hour value selects sunrise instead of a clock time. The minute byte then holds an
    // encoded offset, here 15 minutes before, so it must go through AstroMinuteByte and not be set
    // directly.
    t1->data.hour = kHourSunrise;
    t1->data.minute = Model::AstroMinuteByte(-15);
    // Sets the five low day bits.
    t1->data.dayMask = 0x1F;
    action(t1, nkActuatorCommand, rollo, 1);
    SceneNode *t2 = Model::AppendTrigger(cfg, nkTimeTrigger, QStringLiteral("Abends Licht"));
    t2->data.hour = kHourSunset;
    t2->data.minute = Model::AstroMinuteByte(10);
    // The random flag shares the byte with the day bits, so it is combined with them by OR.
    t2->data.dayMask = kDayMaskWeekend | kDayMaskRandom;
    action(t2, nkActuatorCommand, gartenlicht, 0);
    action(t2, nkActuatorCommand, markise, 3);
    SceneNode *t3 = Model::AppendTrigger(cfg, nkTimeTrigger, QStringLiteral("Nachtruhe"));
    t3->data.hour = 22;
    t3->data.minute = 30;
    t3->data.dayMask = kDayMaskAllDays;
    action(t3, nkActuatorCommand, nacht, 2);
    action(t3, nkMarkerCommand, 4, kMarkerOn);

    // Climate triggers
    SceneNode *c1 = Model::AppendTrigger(cfg, nkTemperatureTrigger, QStringLiteral("Zu kalt"));
    c1->data.sensorChannel = kSensorInternal;
    c1->data.threshold = 180;
    c1->data.compare = kCompareBelow;
    c1->data.emailFlags = kEmailAlarm;
    action(c1, nkActuatorCommand, steh, 1);
    SceneNode *c2 = Model::AppendTrigger(cfg, nkHumidityTrigger, QStringLiteral("Bad feucht"));
    c2->data.sensorChannel = 1;
    c2->data.threshold = 70;
    c2->data.compare = kCompareAbove;
    action(c2, nkActuatorCommand, luefter, 1);
    action(c2, nkLongPause, 0, 0, 20);
    action(c2, nkActuatorCommand, luefter, 2);

    // Sender triggers
    SceneNode *r1 = Model::AppendTrigger(cfg, nkSenderTrigger, QStringLiteral("Handsender Flur"));
    r1->data.senderType = 3;
    // The type given to the parser is the same 3 as in senderType; the two have to be changed
    // together.
    r1->data.senderCode = Model::SenderCodeFromText(QStringLiteral("12341234-1122"), 3);
    r1->data.fastRepeat = true;
    action(r1, nkActuatorCommand, decke, 3);
    SceneNode *r2 = Model::AppendTrigger(cfg, nkSenderTrigger, QStringLiteral("Wandtaster Küche"));
    r2->data.senderType = 4;
    r2->data.senderCode = 0x0A1B2C3D;
    r2->data.active = false;
    // Comes after active is cleared, so that the node is synchronised with its final value.
    Model::SyncTriggerCheckBox(*r2);
    action(r2, nkActuatorCommand, hue, 1);

    // resetToNew keeps the coordinates of cfg, so they are set here to make the sample the same
    // whatever was loaded before.
    cfg.longitude = QStringLiteral("13.4113");
    cfg.latitude = QStringLiteral("52.5234");
    // Last step, so the finished sample counts as unchanged.
    cfg.clearChanged();
}
