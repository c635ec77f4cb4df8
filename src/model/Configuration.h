#pragma once
// One configuration: the scene tree, the actuator registry, the marker table and
// the configuration-wide values, plus the document path and the changed flag.
#include <QObject>
#include <QString>

#include <array>

#include "model/Tree.h"

struct MarkerInfo
{
    QString markerName;
    qint32 markerOnColor = 7763711;   // 0x7676FF, light red (0x00BBGGRR)
    qint32 markerOffColor = 11206545; // 0xAAFF91, light green
    bool markerTouchToggle = true;
    bool markerHidden = false;

    bool operator==(const MarkerInfo &) const = default;
};

constexpr qint32 kCurrentFileVersion = 91;
inline const char *const kDefaultLatitude = "52.5234";
inline const char *const kDefaultLongitude = "13.4113";

class Configuration : public QObject
{
    Q_OBJECT
public:
    explicit Configuration(QObject *parent = nullptr);
    ~Configuration() override;

    // Header values
    qint32 fs20HouseCode = 0;
    qint32 shortPressScene = 0;
    qint32 longPressScene = 0;
    bool reservedFlag = false;
    // Later configuration-wide values
    qint32 powerLossScene = 0;
    bool hideUnnamedMarkers = false;
    QString configName;

    std::array<MarkerInfo, 64> markers;

    // The site's position as typed in the astro window ("." as separator).
    QString longitude = QString::fromLatin1(kDefaultLongitude);
    QString latitude = QString::fromLatin1(kDefaultLatitude);

    // The version of the file last read (kCurrentFileVersion for a new configuration).
    qint32 version = kCurrentFileVersion;

    // Invisible roots: top-level scene nodes are triggers, top-level registry nodes zones.
    SceneNode scenes;
    ActuatorNode actuators;

    // The document path (empty for a configuration never saved or opened).
    QString fileName;

    // Every edit: sets the changed flag and tells the main window (caption, transfer button).
    void MarkChanged();
    // Sets the flag only; the caption and transfer button stay as they are.
    void setChangedFlagOnly() { m_changed = true; }
    bool isChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

    // "Neu": empty trees, one manual scene 1, defaults, 64 default markers, one zone.
    // Clears the document path and the changed flag. The coordinates stay (they
    // belong to the astro window).
    void resetToNew();
    // Empties both trees (no default zone or scene).
    void clearTrees();
    // All 64 markers to their defaults.
    void resetMarkers();

    // Opening a file reads it into a fresh configuration and takes it over only when the
    // whole file was read, so a bad file leaves the current one as it was.
    // The fresh one gets empty trees and this one's configuration-wide values (the
    // sections an older file lacks keep them).
    void copyValuesTo(Configuration &fresh) const;
    // Trees, values, document path and changed flag of `loaded` replace this one's.
    void takeOver(Configuration &loaded);

signals:
    void changed();

private:
    bool m_changed = false;
};
