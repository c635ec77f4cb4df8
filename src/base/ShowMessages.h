#pragma once
// Which numbered messages of the program's message box the user silenced
// ("Show Messages"/number, true: no longer shown). Number 0 is always shown.
#include <QList>

class IniFile;

namespace ShowMessages {
// The numbered messages of the program.
enum Number : int {
    AlwaysShown = 0,
    AimRemoteControl = 1,
    ActivateLearnMode = 3,
    SenderAlreadyUsed = 5,
    TransferSucceeded = 6,
    PressUpStopDown = 15,
    OnlySomeActuators = 16,
    SearchNewDevices = 17,
    // The differences to the configuration last transferred to the gateway.
    TransferDifferences = 40,
};

bool isSuppressed(const IniFile &settings, int number);
// The box's check box was ticked when it closed. Ignored for number 0.
bool suppress(IniFile &settings, int number);
// The numbers silenced so far.
QList<int> suppressed(const IniFile &settings);
// Shows every message again.
bool showAllAgain(IniFile &settings);
}
