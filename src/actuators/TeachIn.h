#pragma once
// Pairing radio actuators with the gateway: the telegrams of "Aktor anmelden", "Aktor
// abmelden" and "Speicher komplett löschen", how often and how fast they go out, and the
// learning-mode commands of sirens and SIRO remotes.
#include <QString>

#include <atomic>
#include <functional>

#include "model/ActuatorData.h"

enum class TeachKind { Register, Unregister, ClearMemory };

struct TeachInPlan
{
    QString text;          // one control text ("cmd=..."); empty: nothing is sent
    int passes = 0;        // how often it is sent
    int pauseMs = 0;       // after each send (IT)
    int tickMs = 80;       // progress bar: one step of 100 per tick
    bool progressBar = true;
    bool warnOnlySomeActuators = false; // "Speicher komplett löschen" asks first
    bool valid() const { return passes > 0 || progressBar; }
};

namespace Actuators {
// The plan for one node and menu entry; passes 0 and progressBar false when the entry
// has no command for this protocol. The Olympia remote gets prompts and progress but no
// text.
TeachInPlan PlanTeachIn(const TTreeDataAktor &a, TeachKind kind);

// The GIRA teach telegram with its command number (3 for teach-in, 14..18 for scenes).
QString GiraTeachText(const TTreeDataAktor &a, int acmd);
} // namespace Actuators

inline constexpr const char *kMsgActivateLearnMode = "Bitte aktivieren Sie nun den Lernmodus am Aktor!";
inline constexpr const char *kMsgOnlySomeActuators =
    "Diese Funktion steht nur bei den Aktoren APA3-1500R und IT-1500 zur Verfügung!";
inline constexpr const char *kMsgInsertSirenBatteries = "Bitte setzen Sie jetzt Batterien in die Sirene ein!";
inline constexpr const char *kMsgPressSiroKeys =
    "Bitte drücken Sie nun nacheinander die Tasten Rauf, Stopp und Runter auf der Fernbedienung!";

namespace Actuators {
// Learning-mode commands.
QString LearnSirenText(qint32 olympiaId);   // "learnsiren=" + HexMin(identity)
QString EndSirenLearningText();             // "learnsiren=0"
QString SiroReceiverOffText();              // "recinsta=0"
QString SiroReceiverRestoreText();          // "recinsta=1"
QString StopCodeLearningText();             // "stoplearn"
} // namespace Actuators

// Sends the plan's passes one after another (the event loop runs during sends and
// pauses); a set cancel flag ends the loop before the next pass. Returns the passes sent.
using SendFn = std::function<bool(const QString &text)>;
namespace Actuators {
int RunTeachInPasses(const TeachInPlan &plan, const SendFn &send, const std::atomic<bool> &cancel);
} // namespace Actuators
