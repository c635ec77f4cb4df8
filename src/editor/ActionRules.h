#pragma once
// The action editor's rules: command pages per make, which commands a chosen actuator
// offers, what "Hinzufügen" writes into the record, and which encoder slot "Test" sends.
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include "model/ActuatorData.h"
#include "model/Tree.h"

struct EncoderContext;

// The command page of a make: objectName, tab caption, radio prefix and the captions of
// its commands in code order starting at firstCode.
struct CommandInfo
{
    int code;          // the radio button's number (Olympia Protect: its position 1..4)
    QString caption;   // default (German) caption
    bool setup = false; // Somfy: inside the group "Einrichtung"
};
struct CommandPageInfo
{
    QString name;      // "TS_FS" ...
    QString caption;   // "FS20" ...
    QString prefix;    // radio buttons are "RB_" + prefix + code
    QList<CommandInfo> commands;
};
namespace Editor {
// All command pages in their order in PC_Aktoren (TS_New first).
const QList<CommandPageInfo> &CommandPages();
// The page for a protocol; nullptr for makes without a page.
const CommandPageInfo *CommandPageForProtocol(int protocol);
// The default (German) caption of command `code` of a protocol's page, or empty.
QString DefaultCommandCaption(int protocol, int code);
} // namespace Editor

struct CommandButtonState
{
    QString caption;
    bool enabled = true;
};
struct CommandAvailability
{
    QString page;                         // objectName of the page to show
    QMap<int, CommandButtonState> buttons; // by command code
    bool levelEnabled = true;
    bool somfySetupVisible = false;
    int forceChoice = -1;                 // command code to check, -1 none
};
namespace Editor {
CommandAvailability AvailabilityFor(const TTreeDataAktor &a);
} // namespace Editor

// Hue controls enabled for the chosen command.
struct HueControlState { bool bright = false, mired = false, color = false, time = true; };
namespace Editor {
HueControlState HueControlsFor(int command);
} // namespace Editor

// The controls of the command pages as the logic sees them.
struct ActionPageValues
{
    enum PageKind { Actuators = 0, Pause = 1, Marker = 2 };
    int page = Actuators;
    int actuatorIndex = 0; // 0: none chosen
    int command = -1;      // the checked radio button's code, -1 none
    bool setTimer = false; // the hidden "Set Timer " button
    int fsLevel = 8;       // TB_DimLevel position
    int fsTimer = 0;       // TB_FSdelay position
    int itLevel = 8;
    int ikLevel = 0;
    bool graduell = false;
    int sonosPos = 80;     // volume = 100 - position
    int hueBrightPos = 128;
    int hueMired = 250;
    int hueTimePos = 300;
    qint32 hueColor = 0x00FFFFFF;
    int pauseKind = 5;     // 5, 10, 12
    int pausePos = 10;
    int marker = 0;
    int markerCommand = 1;
};

namespace Editor {
// Fills an action record from the page values ("Hinzufügen" step 5). `a` is the chosen
// actuator for the "Aktoren" page (nullptr: nothing is written).
void FillActionRecord(TTreeData &d, const ActionPageValues &v, const TTreeDataAktor *a);
// Loads an action's fields into page values (the inverse used when a node gets the focus).
void LoadActionValues(const TTreeData &d, const TTreeDataAktor *a, ActionPageValues &v);
} // namespace Editor

// "Test": which encoder slot to send; -1 nothing. Hue re-encodes with parameters.
struct TestSelection
{
    int slot = -1;
    int hueTransition = -1;  // 300 - time position
    int hueBrightness = -1;  // 254 - brightness position
    int hueMired = -1;       // for "Temperatur"
    qint32 hueColor = -1;    // for "Farbe"
    int fs20Timer = 0;       // timer byte for FS20 (0 none)
};
namespace Editor {
TestSelection TestSlotFor(const TTreeDataAktor &a, const ActionPageValues &v);
// Replaces every "acmd" by "del," + t + ",acmd" for a non-zero FS20 timer byte.
QString ApplyFs20Timer(const QString &slotText, int timerByte);
// The control text "Test" sends for the chosen actuator: "cmd=" + the chosen slot's text
// (Hue re-encoded with the page's values, FS20 with its timer); empty when nothing is sent.
QString TestCommandText(const TTreeDataAktor &a, const ActionPageValues &v, const EncoderContext &ctx);

// The FS20 timer table and its texts are the model's Fs20TimerByte / Fs20TimerText.
// Labels of the level bars.
QString DimLevelLabel(int position);   // (16 - p) * 6.25 %
QString IkeaLevelLabel(int position);  // 100 - 10 p %
QString HueBrightLabel(int position);
QString HueMiredLabel(int position);
QString HueTimeLabel(int position);
QString PauseValueLabel(int kind, int position);

// GIRA scene teach ("L" beside "Szene n").
QString GiraSceneTeachCommand(const TTreeDataAktor &a, int scene);
} // namespace Editor
