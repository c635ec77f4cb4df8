#pragma once
// The gateway's command language: every command text one actuator understands, built
// into a fixed table of 145 slots. Callers pick the slot of the chosen action; the texts
// are sent live as "cmd=" + slot and written into the scene program.
#include <QString>
#include <QtGlobal>

#include <array>

#include "model/ActuatorData.h"

class IniFile;

// Slot numbers of TCmdSet.
namespace Slot {
constexpr int On = 0;             // "EIN", key 1, scene activation
constexpr int Off = 1;            // "AUS", key 2
constexpr int Up = 2;             // "Rauf"
constexpr int Down = 3;           // "Runter"
constexpr int UpLong = 4;         // "Rauf (Langbefehl)"
constexpr int DownLong = 5;       // "Runter (Langbefehl)"
constexpr int Brighter = 6;       // "Heller"
constexpr int Darker = 7;         // "Dunkler"
constexpr int Dim = 8;            // "Dimmen"
constexpr int Dim2 = 9;           // second dimming form; Hue: brightness template
constexpr int Level0 = 10;        // 10 + n: level n (0..100)
constexpr int LevelLast = 110;
constexpr int Toggle = 111;       // "Toggeln"
constexpr int Play = 112;
constexpr int Stop = 113;         // Sonos pause
constexpr int SkipNext = 114;
constexpr int SkipPrev = 115;
constexpr int Volume0 = 116;
constexpr int Louder = 117;
constexpr int Quieter = 118;
constexpr int BlindStop = 119;    // "Stopp"
constexpr int Center = 120;       // "Mittelposition"
constexpr int SetTimer = 121;
constexpr int Scene1 = 122;       // .. 126 "Szene 5"
constexpr int MasterOn = 127;
constexpr int MasterOff = 128;
constexpr int P2Key = 129;
constexpr int Prog = 130;
constexpr int My = 131;
constexpr int MyLong = 132;
constexpr int UpDown = 133;       // "Rauf + Runter"
constexpr int MyUp = 134;
constexpr int MyDown = 135;
constexpr int SunOn = 136;
constexpr int SunOff = 137;
constexpr int HomeMode = 138;     // "Zuhause Modus"
constexpr int Sos = 139;
constexpr int ColorloopOn = 140;
constexpr int ColorloopOff = 141;
constexpr int Color = 142;        // "Farbe"
constexpr int ColorTemp = 143;    // "Temperatur"
constexpr int Select = 144;       // "Auswählen" (GIRA)
constexpr int Count = 145;
}

// The complete set of command texts for one actuator; slots the protocol does not
// define stay empty.
struct TCmdSet
{
    std::array<QString, Slot::Count> slot;

    QString &operator[](int i) { return slot[size_t(i)]; }
    const QString &operator[](int i) const { return slot[size_t(i)]; }
    // Empty for an index outside 0..144.
    QString at(int i) const { return (i >= 0 && i < Slot::Count) ? slot[size_t(i)] : QString(); }
    bool isEmpty() const;
};

// Parameters of a command; only Hue commands read them.
struct CommandParams
{
    qint32 transitionTime = 0; // Hue "transitiontime"
    qint32 brightness = 0;     // 0..254
    qint32 color = 0;          // red bits 0..7, green 8..15, blue 16..23
    qint32 colorTemp = 0;      // mired
};

// What the encoder takes from the program's settings and the setup window.
struct EncoderContext
{
    // Extender addresses ("Extender IP 1".."8"); index 0 (the master) is not used here.
    std::array<QString, 9> extenderIP;
    // DeviceHost (without port) of the selected gateway.
    QString selectedHost;
    // [Hue] "Username": bridge user for Hue actuators without HueUser. Secret.
    QString hueUsername;
    // [Config] "Olympia ID": identity of the siren commands.
    qint32 olympiaId = 0;

    // The address of extender n when n is 1..8, the address is not empty and differs from
    // the selected gateway; empty otherwise.
    QString extenderRoute(qint32 n) const;
};

namespace Actuators {
// Reads the extender addresses, the Hue user name and the Olympia identity from the
// settings file; selectedHost is the caller's (DeviceHost of the selected entry).
EncoderContext LoadEncoderContext(const IniFile &ini, const QString &selectedHost);
} // namespace Actuators

// Upper-case hex, zero-padded to 2, 4, 6, 7, 8, 10, 12, 14 or 16 digits by magnitude;
// "0" for 0; negative values as 16 digits.
QString HexMin(qint64 value);

// CIE xy of an RGB colour (red in bits 0..7) as "[x,y]" with 4 decimals.
QString HueXY(qint32 color);

// Removes every CR and LF, then trims blanks at both ends.
QString FlattenPayload(const QString &text);

namespace Actuators {
// ",smk," + (marker - 1) + "," + v when marker >= 1; empty otherwise.
QString MarkerSuffix(qint32 marker, int v);
// "ext," + address + "," for an actuator routed through an extender; empty otherwise.
QString ExtenderPrefix(const TTreeDataAktor &a, const EncoderContext &ctx);
// Whether slot i carries the extender prefix (0..3, 6..26, 111..119).
bool SlotTakesExtenderPrefix(int slot);
} // namespace Actuators

// Fills every slot the actuator's protocol and switch type define.
TCmdSet EncodeActuator(const TTreeDataAktor &a, const CommandParams &params,
                       const EncoderContext &ctx);
// The convenience form: all-zero command parameters.
TCmdSet EncodeActuator(const TTreeDataAktor &a, const EncoderContext &ctx);

namespace Actuators {
// The text of one slot: the same as EncodeActuator(a, params, ctx).at(slot), built without
// the other slots where the protocol allows (Hue, whose bodies depend on the parameters).
QString EncodeActuatorSlot(const TTreeDataAktor &a, const CommandParams &params, const EncoderContext &ctx,
                           int slot);
} // namespace Actuators
