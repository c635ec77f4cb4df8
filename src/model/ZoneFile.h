#pragma once
// The zone export file (".hbz"): the file version (Int32), then a tree stream with
// one top-level node, the zone, whose children are its actuators. Records use the
// actuator layout of the configuration file at that version.
#include <QByteArray>
#include <QString>

#include <memory>

#include "model/Tree.h"

class Configuration;

inline constexpr const char *kZoneFileExtension = ".hbz";

namespace Model {
// The chosen name with ".hbz" appended unless it already ends in it (case-sensitive).
QString ZoneFilePathFor(const QString &chosen);

// Version 91 bytes of the zone and its actuators (captions: their column-0 texts).
QByteArray ZoneFileBytes(const Configuration &cfg, const ActuatorNode &zone);
// Through QSaveFile; false with *error on failure (an existing file stays).
bool SaveZoneFile(const QString &path, const Configuration &cfg, const ActuatorNode &zone,
                  QString *error = nullptr);

// The zone read from a file, or nullptr with *error when its tree data is not valid
// (nothing partial is returned). fs20HouseCode derives DeviceId in files before version 60.
std::unique_ptr<ActuatorNode> ReadZoneFileBytes(const QByteArray &bytes, QString *error = nullptr,
                                                qint32 fs20HouseCode = 0);
std::unique_ptr<ActuatorNode> ReadZoneFile(const QString &path, QString *error = nullptr,
                                           qint32 fs20HouseCode = 0);

// Appends the imported node as the last top-level node. It gets highest Index + 1, then
// each of its children in order highest + 1, so imported nodes never collide with
// existing ones. Returns the appended node.
ActuatorNode *AppendImportedZone(ActuatorNode &root, std::unique_ptr<ActuatorNode> zone);
} // namespace Model
