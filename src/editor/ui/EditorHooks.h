#pragma once
// What the editors need from the rest of the program: the program's message box, the
// OK/Cancel question, the gateway link and the actuator manager. The main window installs
// the real functions; tests install recorders. Unset hooks fall back to plain Qt dialogs
// (messages) or report "not available" (gateway).
#include <QString>
#include <functional>

class QWidget;

namespace EditorHooks {
// ShowMessageBox(text, number): the text is German and is translated by the shower.
using MessageFn = std::function<void(const QString &german, int number)>;
// "Möchten Sie wirklich aktualisieren?" and the like: true for OK.
using ConfirmFn = std::function<bool(const QString &german)>;
// RequireDevice(): true when a gateway is selected and reachable enough to send to.
using RequireDeviceFn = std::function<bool()>;
// SendControl(text): posts one control request; true when it counts as delivered.
using SendControlFn = std::function<bool(const QString &text)>;
// Opens the actuator manager modally; index > 0 focuses that actuator.
using ActuatorManagerFn = std::function<void(int index)>;
// DeviceHost (without port) of the selected gateway, for the encoder's extender routes.
using SelectedHostFn = std::function<QString()>;

void setMessageBox(MessageFn fn);
void setConfirm(ConfirmFn fn);
void setRequireDevice(RequireDeviceFn fn);
void setSendControl(SendControlFn fn);
void setActuatorManager(ActuatorManagerFn fn);
void setSelectedHost(SelectedHostFn fn);
void resetAll();

void showMessage(const QString &german, int number = 0);
bool confirm(const QString &german);
bool requireDevice();
bool sendControl(const QString &text);
// false when no actuator manager is installed (a message has then been shown).
bool openActuatorManager(int index);
QString selectedHost();
}
