#include "model/Configuration.h"

#include "model/SceneOps.h"
#include "model/ActuatorOps.h"

Configuration::Configuration(QObject *parent) : QObject(parent) {}

Configuration::~Configuration() = default;

void Configuration::MarkChanged()
{
    m_changed = true;
    emit changed();
}

void Configuration::clearTrees()
{
    scenes.clearChildren();
    actuators.clearChildren();
}

void Configuration::resetMarkers()
{
    markers.fill(MarkerInfo{});
}

void Configuration::resetToNew()
{
    clearTrees();
    fs20HouseCode = 0;
    shortPressScene = 0;
    longPressScene = 0;
    powerLossScene = 0;
    reservedFlag = false;
    hideUnnamedMarkers = false;
    configName.clear();
    version = kCurrentFileVersion;
    fileName.clear();
    resetMarkers();

    scenes.appendChild(NewTriggerNode(nkManual));
    scenes.child(0)->data.sceneNumber = 1;

    actuators.appendChild(NewZoneNode(1, QStringLiteral("%zone%1")));
    m_changed = false;
}
