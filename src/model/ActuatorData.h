#pragma once
// The record carried by every node of the actuator registry: zones at the top level
// (SwitchType 8), actuators under them. Index identifies a node everywhere.
#include <QString>
#include <QtGlobal>

// SwitchType values
namespace ActSwitch {
constexpr quint8 Switch = 0;
constexpr quint8 Dimmer = 1;       // Hue: a lamp
constexpr quint8 Zone = 8;
constexpr quint8 BlindLR = 10;
constexpr quint8 BlindRL = 11;
constexpr quint8 Pulse = 29;       // IT pulse switch; Hue: a scene
constexpr quint8 HueGroup = 33;
}
constexpr quint8 kZoneSwitchType = ActSwitch::Zone;

// Protocol codes: how the gateway reaches an actuator (0 for a zone)
namespace ActProto {
constexpr quint8 None = 0;
constexpr quint8 FS20 = 3;
constexpr quint8 IT = 4;           // Intertechno-compatible ("Trust")
constexpr quint8 Ikea = 6;
constexpr quint8 Uniroll = 7;
constexpr quint8 Virtual = 9;
constexpr quint8 Sonos = 12;
constexpr quint8 IR = 13;
constexpr quint8 IPCamera = 14;
constexpr quint8 Gira = 15;        // GIRA / Berker / Jung ("INSTA")
constexpr quint8 Lan = 17;
constexpr quint8 Romotec = 18;
constexpr quint8 Rf433 = 19;
constexpr quint8 Rf868 = 20;
constexpr quint8 OlympiaSiren = 22;
constexpr quint8 Siro = 23;
constexpr quint8 Somfy = 24;
constexpr quint8 Homematic = 25;
constexpr quint8 OlympiaRemote = 27;
constexpr quint8 AlexaBell = 28;
constexpr quint8 PcCommand = 31;
constexpr quint8 Hue = 32;
}

// LAN command kinds (Method1, Method2)
namespace LanMethod {
constexpr qint32 HttpGet = 0;
constexpr qint32 HttpPost = 1;
constexpr qint32 HttpPut = 2;
constexpr qint32 Udp = 3;
constexpr qint32 Tcp = 4;
constexpr qint32 WakeOnLan = 5;
}

// Zone SubAddress: temperature sensor of the zone
namespace ZoneSensor {
constexpr quint8 None = 0;         // 1..10: radio sensor channel 1..10
constexpr quint8 Internal = 11;
constexpr quint8 Weather = 12;
}

// The IT self-learning form: low 24 bits of DeviceId
constexpr qint64 kItSelfLearningLow = 0x974500;

struct TTreeDataAktor
{
    qint32 Index = 0;
    quint8 SwitchType = 0;
    quint8 Protocol = 0;
    qint32 Address = 0;
    quint8 SubAddress = 0;
    bool SelfLearning = false;
    QString Name;
    QString HueKey;
    QString Code1;
    QString Code2;
    QString SonosIP;
    qint64 DeviceId = 0;
    bool ExtraLong = false;
    QString Url1;
    QString Data1;
    qint32 Reserved60 = 0;
    qint32 Method1 = 0;
    qint32 Repeats = 0;
    qint32 Extender = 0;
    QString Note;
    QString Background;
    qint32 Marker = 0;
    bool HideWeb = false;
    bool Reserved89 = false;
    bool HideLongCommands = false;
    bool HideCenterCommand = false;
    QString Code3;
    qint32 Reserved100 = 0;
    bool AlexaLight = false;
    bool AlexaZoneName = false;
    bool HideAlexa = false;
    bool NoEncode1 = false;
    QString Button1;
    QString Button2;
    QString Url2;
    QString Data2;
    qint32 Method2 = 0;
    bool NoEncode2 = false;
    qint32 HueColorMode = 0;
    QString HueUser;

    // Not stored: set while the name cell is being edited.
    bool Editing = false;

    // Compares the stored fields (the editing flag is left out).
    bool operator==(const TTreeDataAktor &o) const;

    bool isZone() const { return SwitchType == kZoneSwitchType; }
};
