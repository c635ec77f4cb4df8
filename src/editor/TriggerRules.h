#pragma once
// What the trigger editor's pages produce in a node record, their refusals and the
// small texts they show. Functions of explicit values so tests need no window.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>
#include "model/Tree.h"

class Configuration;

struct TriggerPageValues
{
    enum TimeMode { Manual = 0, Sunset = 1, Sunrise = 2 };
    int page = 0;         // 0 "Manuelle Szene", 1 "Zeitsteuerung", 2 "Thermo - Hygro", 3 "Funkbus Sender"
    int number = 1;       // ED_Nummer
    int timeMode = Manual;
    int hour = 12;
    int minute = 30;
    int adjust = 0;       // -120..120
    bool days[7] = {true, true, true, true, true, true, true}; // Mo..So
    bool rnd = false;
    int channel = 0;      // 0..11
    bool humidity = false;
    bool fall = false;    // "Schalten bei Unterschreiten"
    int threshold = 250;
    QString senderText;   // ED_SenderID
    int senderType = 4;   // ED_SenderType
};

namespace Editor {
// The trigger kind a page creates (the thermo page: 3 or 11 by the quantity).
quint8 TriggerKindForPage(const TriggerPageValues &v);
// The kinds a page shows (choosing the page selects them); the first names its headers.
QList<quint8> TriggerKindsOfPage(int page);
bool HasWeekday(const TriggerPageValues &v);
quint8 DayMaskFor(const TriggerPageValues &v);
// Writes the time page into hour/minute/dayMask.
void ApplyTimeValues(TTreeData &d, const TriggerPageValues &v);
void ApplyThermoValues(TTreeData &d, const TriggerPageValues &v);
// Writes senderType and (for the known types) senderCode.
void ApplySenderValues(TTreeData &d, const TriggerPageValues &v);
// The signed astro correction stored in `minute` (bit 7 negative) and back.
quint8 EncodeAstroCorrection(int correction);
int DecodeAstroCorrection(quint8 minute);
// Loads a trigger's fields into page values (the inverse of the Apply functions).
void LoadTriggerValues(const TTreeData &d, TriggerPageValues &v);

// Sender code texts are the model's SenderCodeText / SenderCodeFromText.
// Whether the editor writes senderCode for this type.
bool SenderTypeStoresCode(int senderType);

// The number field: digits only; a value above 254 loses its last typed character.
QString FilterSceneNumberText(const QString &text);
// The number "Hinzufügen" should use for a new manual scene: requested when free,
// otherwise HighestSceneNumber + 1 kept to 1..254 (unless requested is 254 or more).
int NumberForNewScene(const Configuration &cfg, int requested);

// Labels.
QString TimeLabelText(const TriggerPageValues &v);       // "12:30" or "+5" / "-15"
QString ThresholdLabelText(int threshold, bool humidity); // "25,0°C" / "70%"
// Today's astro time: sunrise/sunset hours, correction, summer time.
QString AstroNowText(double eventHours, int correction, bool summerTime);
} // namespace Editor

// The channel list entries: main text and the part drawn in silver (may be empty).
struct ChannelEntry { QString text; QString silver; };
namespace Editor {
std::vector<ChannelEntry> ChannelListEntries(const Configuration &cfg);

// "Anlernen": the control text for scene number n.
QString IrTeachSequence(int n);
QString IrTeachCommand(int n);
// The receiver mode texts.
QString Mode433Command(int entry);
QString Mode868Command(int entry);
} // namespace Editor
