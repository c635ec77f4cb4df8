#pragma once
// What the two trees show: column texts and hints of the scene tree, the actuator
// tree's column texts, and the small texts they are built from. Shown words go
// through Translate().
#include <QHash>
#include <QString>
#include <QStringList>

#include "model/Tree.h"

class Configuration;

using ActuatorIndexMap = QHash<qint32, ActuatorNode *>;

namespace Model {
// Scene tree: column 0 (the caption the tree stream stores) and column 1.
// Walks over many nodes (saving, generators) pass byIndex = ActuatorsByIndex(registry)
// built once; without it every actuator command searches the registry.
QString SceneColumnText(const Configuration &cfg, const SceneNode &node, int column,
                        const ActuatorIndexMap *byIndex = nullptr);
// Hint of a row (empty when the row has none).
QString SceneHint(const Configuration &cfg, const SceneNode &node, int column,
                  const ActuatorIndexMap *byIndex = nullptr);

// "täglich", "Wochenende" or the set days "Mo, Di, ..." (bit 7 ignored).
QString DayListText(quint8 dayMask);
// Sensor channel 0..11: "Intern", "Kanal i", "OWM".
QString SensorChannelName(int channel);
// Entry of the trigger editor's channel list: the channel name, or "<zone> (<name without
// 'Kanal '>)" when a zone uses that sensor.
QString SensorChannelListText(const Configuration &cfg, int channel);
// Zone sensor value (SubAddress) that belongs to trigger channel 0..11.
int ZoneSensorForChannel(int channel);

// Sender protocol name ("FS20", "Trust", ...); empty for an unknown type.
QString SenderTypeName(qint32 senderType);
// FS20 (type 3): 16 digits grouped 8-4-4; others: HexMinText.
QString SenderCodeText(qint64 code, qint32 senderType);
// The reverse: FS20 13 chars -> 24-bit, 18 chars -> 32-bit, otherwise 0; others hex (0 if invalid).
qint64 SenderCodeFromText(const QString &text, qint32 senderType);
} // namespace Model

// FS20 timer table: 112 positions; 0 = no timer.
constexpr int kFs20TimerPositions = 112;
namespace Model {
quint8 Fs20TimerByte(int position);
// Duration of a timer byte in seconds.
double Fs20TimerSeconds(quint8 timerByte);
// "-/-", "1,75 s", "1:08:16".
QString Fs20TimerText(int position);

// Name of a command of an actuator command node, as the action editor's radio button
// reads for that actuator (actuator may be nullptr: no name).
QString ActionCommandName(const TTreeDataAktor *actuator, quint8 command);

// Actuator tree columns: 0 name ("[W] "/"[A] " prefixes, zones by ZoneDisplayName),
// 1 device ID (zones: background), 2 type, 3 extender (zones: sensor), 4 marker, 5 note,
// 6/7 code or URL of keys 1/2. With showIndex (and the name not being edited) column 0
// ends in " [Index]". extenderNames[n - 1] is the shown name of extender n.
QString ActuatorColumnText(const Configuration &cfg, const ActuatorNode &node, int column,
                           bool showIndex = false, const QStringList &extenderNames = {});
// Row hint of the actuator tree.
QString ActuatorHint(const ActuatorNode &node, int column);
} // namespace Model
