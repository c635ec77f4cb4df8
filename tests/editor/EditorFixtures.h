/*
 * Builds small scene and zone trees in a Configuration. The add helpers append one node and return
 * it, so calls chain from parent to child: addScene() or addTrigger() before addAction(),
 * addZone() before addActuator().
 */
#pragma once
// Small configurations for the editor tests.
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"

namespace EditorFixtures {

inline SceneNode *addScene(Configuration &cfg, int number, const QString &text = {})
{
    SceneNode *n = cfg.scenes.appendChild(Model::NewTriggerNode(nkManual));
    // Narrowed to eight bits: 256 would become 0, so keep numbers within 0 to 255.
    n->data.sceneNumber = quint8(number);
    n->data.text = text;
    return n;
}

inline SceneNode *addTrigger(Configuration &cfg, quint8 kind)
{
    return cfg.scenes.appendChild(Model::NewTriggerNode(kind));
}

inline SceneNode *addAction(SceneNode *trigger, quint8 kind = nkShortPause, int value = 10)
{
    SceneNode *a = trigger->appendChild(Model::NewActionNode(kind));
    a->data.value = value;
    return a;
}

inline ActuatorNode *addZone(Configuration &cfg, int index, const QString &name)
{
    TTreeDataAktor z;
    z.Index = index;
    z.SwitchType = kZoneSwitchType;
    z.Name = name;
    return cfg.actuators.appendChild(z);
}

inline ActuatorNode *addActuator(ActuatorNode *zone, int index, quint8 protocol, quint8 switchType,
                                 const QString &name)
{
    TTreeDataAktor a;
    a.Index = index;
    a.Protocol = protocol;
    a.SwitchType = switchType;
    a.Name = name;
    return zone->appendChild(a);
}

// An empty configuration: no scenes, one zone.
inline void makeEmpty(Configuration &cfg)
{
    cfg.clearTrees();
    // Reset along with the trees, so these settings do not keep numbers of scenes that were just
    // cleared.
    cfg.shortPressScene = cfg.longPressScene = cfg.powerLossScene = 0;
    addZone(cfg, 1, QStringLiteral("%zone%1"));
}

}
