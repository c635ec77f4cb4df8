#pragma once
// The small sample configuration the demo shows, and the two building blocks it is made
// of (test fixtures build their configurations with them too).
#include <QString>
#include <QtGlobal>

#include "model/Configuration.h"

namespace Model {
// A small realistic configuration: a few rooms ("Wohnzimmer", "Küche", ...), actuators
// of several makes, triggers of every kind, named markers.
void BuildSampleConfiguration(Configuration &cfg);

// Appends the actuator to the zone with the given Index, as a visible node.
ActuatorNode *AppendActuator(ActuatorNode &zone, qint32 index, TTreeDataAktor a);
// Appends a top-level trigger of the kind with the given description.
SceneNode *AppendTrigger(Configuration &cfg, quint8 kind, const QString &text);
} // namespace Model
