#pragma once
// The record carried by every node of the scene tree: triggers at the top level,
// their actions below them. Only some fields are meaningful for a given kind.
#include <QString>
#include <QtGlobal>

enum NodeKind : quint8 {
    nkManual = 0,
    nkActuatorCommand = 1,
    nkTimeTrigger = 2,
    nkTemperatureTrigger = 3,
    nkShortPause = 5,
    nkMarkerCommand = 8,
    nkSenderTrigger = 9,
    nkLongPause = 10,
    nkHumidityTrigger = 11,
    nkRepeatScene = 12,
};

// Triggers are 0, 2, 3, 9 and 11; every other code (unknown ones included) is an action.
constexpr bool isTriggerKind(quint8 kind)
{
    return kind == nkManual || kind == nkTimeTrigger || kind == nkTemperatureTrigger
        || kind == nkSenderTrigger || kind == nkHumidityTrigger;
}

// One of the kinds listed above (unknown kinds from a file are kept but show nothing).
constexpr bool isKnownKind(quint8 kind)
{
    return isTriggerKind(kind) || kind == nkActuatorCommand || kind == nkShortPause
        || kind == nkMarkerCommand || kind == nkLongPause || kind == nkRepeatScene;
}

// Time trigger: hour values of the astro times; minute bit 7 = negative correction.
constexpr quint8 kHourSunrise = 128;
constexpr quint8 kHourSunset = 64;
constexpr quint8 kMinuteNegative = 0x80;
// dayMask: bits 0..6 Monday..Sunday, bit 7 presence simulation ("RND").
constexpr quint8 kDayMaskAllDays = 0x7F;
constexpr quint8 kDayMaskWeekend = 0x60;
constexpr quint8 kDayMaskRandom = 0x80;
// compare: bit 1 set = fires when falling below the threshold.
constexpr quint8 kCompareBelow = 2;
constexpr quint8 kCompareAbove = 1;  // what the editor writes for "above"
constexpr quint8 kCompareOldChannel1 = 4; // only meaningful in files of version 86 and older
// emailFlags
constexpr quint8 kEmailStandard = 1;
constexpr quint8 kEmailAlarm = 2;
// Marker command codes (kind 8)
constexpr quint8 kMarkerOn = 1;
constexpr quint8 kMarkerOff = 2;
constexpr quint8 kMarkerToggle = 3;
constexpr quint8 kMarkerAbortScene = 4;
// Sensor channels (kinds 3 and 11)
constexpr qint32 kSensorInternal = 0;
constexpr qint32 kSensorWeather = 11;
// Bounds
constexpr int kMaxActionsPerTrigger = 250;
constexpr int kMaxSceneNumber = 254;
constexpr int kMarkerCount = 64;

struct TTreeData
{
    quint8 kind = 0;
    QString text;
    quint8 sceneNumber = 0;
    quint8 command = 0;
    qint32 value = 0;
    quint8 level = 0;
    quint8 hour = 0;
    quint8 minute = 0;
    quint8 dayMask = 0;
    qint32 threshold = 0;
    quint8 compare = 0;
    bool onlyEvening = false;
    bool onlyDaytime = false;
    bool active = false;
    qint32 target = 0;
    qint64 legacyMarkerMask = 0;
    qint64 senderCode = 0;
    qint32 senderType = 0;
    quint8 emailFlags = 0;
    bool hideWeb = false;
    bool fastRepeat = false;
    quint32 markerSelectLow = 0;
    quint32 markerSelectHigh = 0;
    quint32 markerValueLow = 0;
    quint32 markerValueHigh = 0;
    bool markerOr = false;
    bool hideAlexa = false;
    bool groupLock = false;
    qint32 sensorChannel = 0;
    qint32 hueBrightness = 0;
    qint32 hueColor = 0;
    qint32 hueMired = 0;
    qint32 groupPartner = 0;

    bool operator==(const TTreeData &) const = default;

    bool isTrigger() const { return isTriggerKind(kind); }
    bool hasMarkerCondition() const { return markerSelectLow != 0 || markerSelectHigh != 0; }
};
