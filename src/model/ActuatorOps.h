#pragma once
// Operations on the actuator registry: names, lookups, numbering, device-ID and
// type texts, radio address notation and the repairs run after a file is loaded.
#include <QHash>
#include <QString>

#include <memory>

#include "model/Tree.h"

class Configuration;

namespace Model {
// A zone record (SwitchType 8) as its own node.
std::unique_ptr<ActuatorNode> NewZoneNode(qint32 index, const QString &name);
} // namespace Model

// Name with "%actuator%" replaced by the translated "Aktor" and a blank.
QString ActuatorDisplayName(const TTreeDataAktor &a);
// Name with "%zone%" replaced by the translated "Zone" and a blank.
QString ZoneDisplayName(const TTreeDataAktor &a);
namespace Model {
// ZoneDisplayName for zones, ActuatorDisplayName otherwise.
QString NodeDisplayName(const TTreeDataAktor &a);

// The first node, in tree order (zones included), whose Index matches; nullptr if none.
ActuatorNode *FindActuatorByIndex(const ActuatorNode &root, qint32 index);
ActuatorNode *FindActuatorByIndex(const Configuration &cfg, qint32 index);
// Index -> node for walks over many actions (the first node in tree order wins, as
// FindActuatorByIndex does). Invalid once the registry changes.
QHash<qint32, ActuatorNode *> ActuatorsByIndex(const ActuatorNode &root);
// Duplicate checks when adding; `except` is skipped.
ActuatorNode *FindActuatorByDeviceId(const ActuatorNode &root, quint8 protocol, qint64 deviceId,
                                     const ActuatorNode *except = nullptr);
ActuatorNode *FindActuatorByAddress(const ActuatorNode &root, quint8 protocol, qint32 address,
                                    quint8 subAddress, const ActuatorNode *except = nullptr);
// Compares SonosIP whatever the node's protocol.
ActuatorNode *FindActuatorBySonosIP(const ActuatorNode &root, const QString &ip,
                                    const ActuatorNode *except = nullptr);
// The zone an actuator sits in (its parent when that is a zone), or nullptr.
ActuatorNode *ZoneOf(const ActuatorNode &node);

// Largest Index over all nodes, zones included; 0 for an empty tree.
qint32 HighestActuatorIndex(const ActuatorNode &root);
// Number of zone nodes.
int ZoneCount(const ActuatorNode &root);
// Number of non-zone nodes.
int ActuatorCount(const ActuatorNode &root);

// ZoneDisplayName of the first top-level zone whose SubAddress is n; "Ch " + n otherwise.
QString SensorChannelLabel(const ActuatorNode &root, int n);

// "%actuator%" / "%zone%" + the smallest N >= 1 whose display name no other actuator
// (zone) has.
QString NextActuatorPlaceholderName(const ActuatorNode &root);
QString NextZonePlaceholderName(const ActuatorNode &root);

// When an actuator gets a marker (on add or rename): the marker takes the actuator's
// Name when the marker's name is empty or contains "%actuator%". Returns whether the
// marker table changed (the caller marks the configuration changed).
bool ApplyActuatorMarkerName(Configuration &cfg, const TTreeDataAktor &a);
// The marker list entry for marker 0..63: "n" or "n (name)" with "%actuator%" translated.
QString MarkerListEntryText(const Configuration &cfg, int marker);
} // namespace Model

// Reverses the bit order inside each nibble of a byte.
quint8 NibbleReverse(quint8 b);

// FS20 notation: each pair of bits, most significant first, as a digit 1..4.
// Fs20Digits(v, 8) for a 16-bit house code, Fs20Digits(v, 4) for an address byte.
QString Fs20Digits(quint32 value, int digits);
namespace Model {
// "HHHHHHHH-AAAA" for a 24-bit FS20 code (house code in bits 23..8, address byte 7..0).
QString Fs20CodeText(qint64 code);
// The reverse: a text of 13 characters (8 digits 1..4, "-", 4 digits 1..4). Any other
// text gives 0 (ok = false).
qint64 Fs20CodeFromText(const QString &text, bool *ok = nullptr);
} // namespace Model

// IT DeviceId forms
enum class ItForm { SelfLearning, AddressSwitches, Free };
namespace Model {
ItForm ItDeviceIdForm(qint64 deviceId);
// House code 0..15 and channel 0..15 of the first two forms.
int ItHouseCode(qint64 deviceId);
int ItChannel(qint64 deviceId);
qint64 ItSelfLearningId(int house, int channel);
qint64 ItAddressSwitchId(int house, int channel);

// The "Geräte ID" column text (zones: their Background).
QString DeviceIdText(const TTreeDataAktor &a);
// The "Typ" column text (zones: empty).
QString ActuatorTypeText(const TTreeDataAktor &a);
// The text of a SwitchType ("Schalter", "Dimmer", ...), translated; empty for unknown.
QString SwitchTypeText(quint8 switchType);

// Older files without DeviceId: derive it from Address/SubAddress (FS20 with the
// configuration's house code, IT by SelfLearning); other protocols keep their value.
void DeriveLegacyDeviceId(TTreeDataAktor &a, qint32 fs20HouseCode);

// Post-load repairs, in the order the file reader runs them:
// 1. actuators at the top level are moved into one new zone.
void RepairTopLevelActuators(ActuatorNode &root);
// 2. IR (v < 68) or IR/433/868 (68 <= v < 88) code lists: every number doubled.
void ConvertLegacyCodeLists(ActuatorNode &root, int version);
// 3. v < 86: zones get new Index values after the highest.
void RenumberLegacyZones(ActuatorNode &root, int version);
// 4. always: IR code lists rewritten as upper-case hex without leading zeros.
void NormaliseCodeLists(ActuatorNode &root);
// All four in order.
void RunActuatorPostLoadRepairs(ActuatorNode &root, int version);
// Older program's files: the top-level nodes get Index 1, 2, 3 ... in order.
void RenumberTopLevelActuators(ActuatorNode &root);

// Code list helpers (comma-separated hexadecimal numbers).
QString DoubleCodeList(const QString &codes);
QString NormaliseCodeList(const QString &codes);
} // namespace Model
