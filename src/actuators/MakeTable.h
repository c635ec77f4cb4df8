#pragma once
// One row per actuator make (Protocol) with what the gateway's content says about it.
// The description file, the scene program and the web pages read their columns here
// instead of each keeping its own list of makes; where they treat a make differently on
// purpose, that is a column of its own.
#include <QtGlobal>

#include "model/ActuatorData.h"

struct MakeRow
{
    quint8 protocol = ActProto::None;
    // The two commands are the user's own, stored with the actuator (learned infrared and
    // radio codes, LAN requests, Homematic frames, PC commands): "EIN" is the first (slot
    // 0), "AUS" the second (slot 1); the web page shows the stored captions.
    bool storedCommands = false;
    // A scene line puts the extender prefix in front of the command. Learned codes and LAN
    // requests do not get it there; a PC command does.
    bool sceneExtenderPrefix = true;
    // config.xml lists "on", the fixed text "toggle" and "off" (the stored commands and the
    // Olympia Protect alarm system).
    bool xmlOnToggleOff = false;
    // config.xml <type>; nullptr writes no <type> and <steps> lines.
    const char *xmlType = nullptr;
    quint8 xmlSteps = 0;       // <steps>
    quint8 xmlDimmerSteps = 0; // <steps> of a dimmer (SwitchType 1)
};

namespace Actuators {
// The row of a protocol; a protocol without a row gets the default row.
const MakeRow &MakeRowOf(quint8 protocol);

// SwitchType 10 and 11 (the two senses of a blind).
inline bool IsBlind(quint8 switchType)
{
    return switchType == ActSwitch::BlindLR || switchType == ActSwitch::BlindRL;
}

// An FS20 or Trust dimmer that takes level commands: a Trust dimmer only with a free
// identity (DeviceId above 4096).
inline bool DimmerTakesLevels(const TTreeDataAktor &a)
{
    return a.SwitchType == ActSwitch::Dimmer && (a.Protocol != ActProto::IT || a.DeviceId > 4096);
}
} // namespace Actuators
