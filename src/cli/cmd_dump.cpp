// harbix-cli dump FILE: the whole configuration as one JSON object.
#include "cli/CliCommand.h"

#include "model/Configuration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject stateJson(const NodeState &s)
{
    return QJsonObject{{QStringLiteral("states"), qint64(s.states)},
                       {QStringLiteral("align"), int(s.align)},
                       {QStringLiteral("checkState"), int(s.checkState)},
                       {QStringLiteral("checkType"), int(s.checkType)},
                       {QStringLiteral("height"), qint64(s.height)}};
}

QJsonObject sceneJson(const SceneNode &n)
{
    const TTreeData &d = n.data;
    QJsonObject o{
        {QStringLiteral("kind"), int(d.kind)},
        {QStringLiteral("text"), d.text},
        {QStringLiteral("sceneNumber"), int(d.sceneNumber)},
        {QStringLiteral("command"), int(d.command)},
        {QStringLiteral("value"), d.value},
        {QStringLiteral("level"), int(d.level)},
        {QStringLiteral("hour"), int(d.hour)},
        {QStringLiteral("minute"), int(d.minute)},
        {QStringLiteral("dayMask"), int(d.dayMask)},
        {QStringLiteral("threshold"), d.threshold},
        {QStringLiteral("compare"), int(d.compare)},
        {QStringLiteral("onlyEvening"), d.onlyEvening},
        {QStringLiteral("onlyDaytime"), d.onlyDaytime},
        {QStringLiteral("active"), d.active},
        {QStringLiteral("target"), d.target},
        {QStringLiteral("legacyMarkerMask"), d.legacyMarkerMask},
        {QStringLiteral("senderCode"), d.senderCode},
        {QStringLiteral("senderType"), d.senderType},
        {QStringLiteral("emailFlags"), int(d.emailFlags)},
        {QStringLiteral("hideWeb"), d.hideWeb},
        {QStringLiteral("fastRepeat"), d.fastRepeat},
        {QStringLiteral("markerSelectLow"), qint64(d.markerSelectLow)},
        {QStringLiteral("markerSelectHigh"), qint64(d.markerSelectHigh)},
        {QStringLiteral("markerValueLow"), qint64(d.markerValueLow)},
        {QStringLiteral("markerValueHigh"), qint64(d.markerValueHigh)},
        {QStringLiteral("markerOr"), d.markerOr},
        {QStringLiteral("hideAlexa"), d.hideAlexa},
        {QStringLiteral("groupLock"), d.groupLock},
        {QStringLiteral("sensorChannel"), d.sensorChannel},
        {QStringLiteral("hueBrightness"), d.hueBrightness},
        {QStringLiteral("hueColor"), d.hueColor},
        {QStringLiteral("hueMired"), d.hueMired},
        {QStringLiteral("groupPartner"), d.groupPartner},
        {QStringLiteral("node"), stateJson(n.state)},
    };
    QJsonArray actions;
    for (const auto &ch : n.children())
        actions.append(sceneJson(*ch));
    o.insert(QStringLiteral("actions"), actions);
    return o;
}

QJsonObject actuatorJson(const ActuatorNode &n)
{
    const TTreeDataAktor &a = n.data;
    QJsonObject o{
        {QStringLiteral("Index"), a.Index},
        {QStringLiteral("SwitchType"), int(a.SwitchType)},
        {QStringLiteral("Protocol"), int(a.Protocol)},
        {QStringLiteral("Address"), a.Address},
        {QStringLiteral("SubAddress"), int(a.SubAddress)},
        {QStringLiteral("SelfLearning"), a.SelfLearning},
        {QStringLiteral("Name"), a.Name},
        {QStringLiteral("HueKey"), a.HueKey},
        {QStringLiteral("Code1"), a.Code1},
        {QStringLiteral("Code2"), a.Code2},
        {QStringLiteral("SonosIP"), a.SonosIP},
        {QStringLiteral("DeviceId"), a.DeviceId},
        {QStringLiteral("ExtraLong"), a.ExtraLong},
        {QStringLiteral("Url1"), a.Url1},
        {QStringLiteral("Data1"), a.Data1},
        {QStringLiteral("Reserved60"), a.Reserved60},
        {QStringLiteral("Method1"), a.Method1},
        {QStringLiteral("Repeats"), a.Repeats},
        {QStringLiteral("Extender"), a.Extender},
        {QStringLiteral("Note"), a.Note},
        {QStringLiteral("Background"), a.Background},
        {QStringLiteral("Marker"), a.Marker},
        {QStringLiteral("HideWeb"), a.HideWeb},
        {QStringLiteral("Reserved89"), a.Reserved89},
        {QStringLiteral("HideLongCommands"), a.HideLongCommands},
        {QStringLiteral("HideCenterCommand"), a.HideCenterCommand},
        {QStringLiteral("Code3"), a.Code3},
        {QStringLiteral("Reserved100"), a.Reserved100},
        {QStringLiteral("AlexaLight"), a.AlexaLight},
        {QStringLiteral("AlexaZoneName"), a.AlexaZoneName},
        {QStringLiteral("HideAlexa"), a.HideAlexa},
        {QStringLiteral("NoEncode1"), a.NoEncode1},
        {QStringLiteral("Button1"), a.Button1},
        {QStringLiteral("Button2"), a.Button2},
        {QStringLiteral("Url2"), a.Url2},
        {QStringLiteral("Data2"), a.Data2},
        {QStringLiteral("Method2"), a.Method2},
        {QStringLiteral("NoEncode2"), a.NoEncode2},
        {QStringLiteral("HueColorMode"), a.HueColorMode},
        {QStringLiteral("HueUser"), a.HueUser},
        {QStringLiteral("node"), stateJson(n.state)},
    };
    QJsonArray children;
    for (const auto &ch : n.children())
        children.append(actuatorJson(*ch));
    o.insert(QStringLiteral("children"), children);
    return o;
}

QJsonObject configurationJson(const Configuration &cfg)
{
    QJsonArray scenes;
    for (const auto &n : cfg.scenes.children())
        scenes.append(sceneJson(*n));
    QJsonArray actuators;
    for (const auto &n : cfg.actuators.children())
        actuators.append(actuatorJson(*n));
    QJsonArray markers;
    for (const MarkerInfo &m : cfg.markers)
        markers.append(QJsonObject{{QStringLiteral("markerName"), m.markerName},
                                   {QStringLiteral("markerOnColor"), m.markerOnColor},
                                   {QStringLiteral("markerOffColor"), m.markerOffColor},
                                   {QStringLiteral("markerTouchToggle"), m.markerTouchToggle},
                                   {QStringLiteral("markerHidden"), m.markerHidden}});
    return QJsonObject{{QStringLiteral("version"), cfg.version},
                       {QStringLiteral("fs20HouseCode"), cfg.fs20HouseCode},
                       {QStringLiteral("shortPressScene"), cfg.shortPressScene},
                       {QStringLiteral("longPressScene"), cfg.longPressScene},
                       {QStringLiteral("reservedFlag"), cfg.reservedFlag},
                       {QStringLiteral("powerLossScene"), cfg.powerLossScene},
                       {QStringLiteral("hideUnnamedMarkers"), cfg.hideUnnamedMarkers},
                       {QStringLiteral("configName"), cfg.configName},
                       {QStringLiteral("longitude"), cfg.longitude},
                       {QStringLiteral("latitude"), cfg.latitude},
                       {QStringLiteral("scenes"), scenes},
                       {QStringLiteral("actuators"), actuators},
                       {QStringLiteral("markers"), markers}};
}

int dump(const QStringList &args)
{
    if (args.size() != 1)
        return cli::usageError("dump FILE");
    Configuration cfg;
    if (!cli::loadConfiguration(args.first(), cfg))
        return 1;
    cli::printOut(QString::fromUtf8(QJsonDocument(configurationJson(cfg)).toJson(QJsonDocument::Indented)));
    return 0;
}

cli::Registrar reg("dump", "dump FILE", dump);

} // namespace
