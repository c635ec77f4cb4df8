/*
 * Keeps a configuration replaceable as a whole: copyValuesTo seeds a fresh object, takeOver later
 * moves its trees and values in, and resetToNew builds the starting state, none of them emitting
 * changed().
 */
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

void Configuration::copyValuesTo(Configuration &fresh) const
{
    fresh.fs20HouseCode = fs20HouseCode;
    fresh.shortPressScene = shortPressScene;
    fresh.longPressScene = longPressScene;
    fresh.reservedFlag = reservedFlag;
    fresh.powerLossScene = powerLossScene;
    fresh.hideUnnamedMarkers = hideUnnamedMarkers;
    fresh.configName = configName;
    fresh.markers = markers;
    fresh.longitude = longitude;
    fresh.latitude = latitude;
    fresh.version = version;
    fresh.fileName = fileName;
    fresh.clearTrees();
}

void Configuration::takeOver(Configuration &loaded)
{
    // Must come before the swaps, since copyValuesTo also clears the trees of its target, which
    // here is this object.
    loaded.copyValuesTo(*this);
    scenes.swapChildren(loaded.scenes);
    actuators.swapChildren(loaded.actuators);
    loaded.clearTrees();
    // copyValuesTo leaves the flag out, so it is carried over separately.
    m_changed = loaded.m_changed;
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

    scenes.appendChild(Model::NewTriggerNode(nkManual));
    // child(0) is the scene just appended, because clearTrees emptied the list first.
    scenes.child(0)->data.sceneNumber = 1;

    actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("%zone%1")));
    m_changed = false;
}
