#pragma once
// What changed between two configurations, as readable lines built from the scene
// tree's own texts. Scenes are matched by their identity (manual scene number, sender
// code) and otherwise by kind and position; actions within a scene by their record and
// then by kind and target, so that a moved scene or action shows as moved.
#include <QList>
#include <QString>
#include <QStringList>

class Configuration;

struct ConfigDiffLine
{
    enum Kind {
        SceneAdded,
        SceneRemoved,
        SceneChanged,
        SceneMoved,
        ActionAdded,
        ActionRemoved,
        ActionMoved,
        ActionChanged,
        ActuatorAdded,
        ActuatorRemoved,
        ActuatorChanged,
        ZoneAdded,
        ZoneRemoved,
        ZoneChanged,
        MarkerRenamed,
        MarkerChanged,
        SettingChanged,
    };
    Kind kind;
    QString text;
};

namespace Model {
// Empty when nothing the user would see differs (the document path and the version
// read are left out).
QList<ConfigDiffLine> CompareConfigurations(const Configuration &before, const Configuration &after);
QStringList ConfigDiffTexts(const QList<ConfigDiffLine> &lines);
} // namespace Model
