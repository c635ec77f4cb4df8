/*
 * Routes the editors' messages, questions, gateway requests and calls for the actuator manager
 * through one shared table of replaceable functions. A call runs the installed function if its
 * slot is filled; otherwise it falls back to a Qt dialog, the gateway client, a "not available"
 * message or an empty result. Setting a hook works from the next call on, so hooks belong in place
 * before the editors are used.
 */
#include "editor/ui/EditorHooks.h"

#include <QApplication>
#include <QMessageBox>
#include "base/Translate.h"
#include "link/GatewayClient.h"

namespace {
struct Hooks
{
    EditorHooks::MessageFn message;
    EditorHooks::ConfirmFn confirm;
    EditorHooks::RequireDeviceFn require;
    EditorHooks::SendControlFn send;
    EditorHooks::ActuatorManagerFn manager;
    EditorHooks::SelectedHostFn host;
};
Hooks &hooks()
{
    // A local static is built on first use, so a setter may run at any time, even during static
    // initialisation.
    static Hooks h;
    return h;
}
}

namespace EditorHooks {
void setMessageBox(MessageFn fn) { hooks().message = std::move(fn); }
void setConfirm(ConfirmFn fn) { hooks().confirm = std::move(fn); }
void setRequireDevice(RequireDeviceFn fn) { hooks().require = std::move(fn); }
void setSendControl(SendControlFn fn) { hooks().send = std::move(fn); }
void setActuatorManager(ActuatorManagerFn fn) { hooks().manager = std::move(fn); }
void setSelectedHost(SelectedHostFn fn) { hooks().host = std::move(fn); }
void resetAll() { hooks() = Hooks{}; }

void showMessage(const QString &german, int number)
{
    // The hook gets the untranslated German text; the fallback translates it and leaves the number
    // unused.
    if (hooks().message) {
        hooks().message(german, number);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Harbix"), Translate(german));
}

bool confirm(const QString &german)
{
    if (hooks().confirm)
        return hooks().confirm(german);
    // Cancel and closing the box both give false.
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Harbix"), Translate(german),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool requireDevice()
{
    if (hooks().require)
        return hooks().require();
    return RequireDevice();
}

bool sendControl(const QString &text)
{
    if (hooks().send)
        return hooks().send(text);
    return SendControl(CurrentGatewayTarget(), text);
}

bool openActuatorManager(int index)
{
    if (hooks().manager) {
        hooks().manager(index);
        return true;
    }
    showMessage(QStringLiteral("Die Aktorenverwaltung ist noch nicht verfügbar."), 0);
    return false;
}
}

namespace EditorHooks {
QString selectedHost()
{
    return hooks().host ? hooks().host() : QString();
}
}
