// Harbix program entry: one running copy, the splash, the main window.
//
// Environment: HARBIX_DEVICE=HOST[:PORT] selects the gateway at start (for example the
// simulator of `./harbix.sh demo`: HARBIX_DEVICE=127.0.0.2:8080); without it the device
// stored as Wifi/"Last Device" in Harbix.ini is selected. HARBIX_INSTANCE_NAME names the
// single-instance socket (tests). HARBIX_DEMO_SAMPLE=1 (the demo) shows a small sample
// configuration with actuators when no configuration file was opened at start, so that
// scenes can be built before the actuator manager is used.
#include "base/AppPaths.h"
#include "app/CommandLine.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "base/Secrets.h"
#include "base/Settings.h"
#include "app/SingleInstance.h"
#include "app/ui/PowerResume.h"
#include "app/ui/Splash.h"
#include "app/ui/TForm1.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/SetupWiring.h"
#include "app/ui/TForm2.h"
#include "editor/ui/TriggerEditor.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayTarget.h"
#include "link/ui/TForm14.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {
void selectStartDevice()
{
    DeviceListModel &devices = DeviceListModel::instance();
    QString text = qEnvironmentVariable("HARBIX_DEVICE").trimmed();
    if (!text.isEmpty()) {
        HostPort target;
        Link::ParseHostPort(text, &target); // a port that is no port is left out
        if (!target.port.isEmpty())
            CurrentAccess::setPort(target.port);
        text = target.host;
    } else {
        text = DeviceListModel::lastDevice(IniFile::harbix()).trimmed();
    }
    if (text.isEmpty())
        return;
    devices.add(text, false);
    devices.selectText(text);
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harbix"));
    QApplication::setQuitOnLastWindowClosed(true);
    const CommandLine commandLine(QApplication::arguments());

    SingleInstance instance(SingleInstance::defaultServerName(QApplication::applicationFilePath()));
    switch (instance.start()) {
    case SingleInstance::Role::Failed:
        QMessageBox::critical(nullptr, QStringLiteral("Harbix"), instance.errorString());
        return 1;
    case SingleInstance::Role::Secondary: {
        // The running copy processes the command line (handed over on the local socket,
        // not through the settings file, as a request may carry access data); this copy ends.
        return instance.sendToPrimary(commandLine.arguments()) ? 0 : 1;
    }
    case SingleInstance::Role::Primary:
        break;
    }

    QPointer<Splash> splash;
    if (commandLine.showsSplash()) {
        splash = new Splash;
        splash->show();
        app.processEvents();
    }

    AppPaths::settingsFolder();
    {
        // Old plain secrets move to the store, or stay in the file when it keeps nothing.
        IniFile ini = IniFile::harbix();
        Secrets::migrateFromSettings(ini, CredentialStore::instance());
        Language::instance().initialize(ini);
    }
    CurrentAccess::loadFromSettings();
    selectStartDevice();

    Configuration configuration;
    TForm1 form(configuration);
    QObject::connect(&instance, &SingleInstance::commandLineReceived, &form, &TForm1::handleForwardedCommandLine);
    // The UDP event channel stays open for the whole run: gateway searches, received
    // sender codes and the selected gateway's self-description.
    EventChannel events(DeviceListModel::instance());
    // Received sender codes fill the sender page (held back while an "Aktualisieren"
    // runs); the selected gateway's replies fill the system information and access data.
    form.attachEventChannel(&events);
    if (!events.open())
        qWarning("UDP event channel: %s", qPrintable(events.errorString()));

    // The setup window: the device list through which the user chooses a gateway, the
    // gateway's settings and the firmware page. The transfer takes MAC, firmware, the chosen
    // network and the dynamic-DNS address from it.
    TForm14 setup(&events, DeviceListModel::instance(), &form);
    WireSetupWindow(form, configuration, events, setup);
    // The windows of the menus and the actuator manager's key windows.
    WireProgramWindows(form, configuration, events);
    // After a suspend or standby the gateways are searched again, as the search button does.
    PowerResumeWatcher resume;
    resume.setOnResume([&events] { events.startSearch(); });
    resume.start();

    form.startUp(commandLine);
    {
        IniFile ini = IniFile::harbix();
        if (Secrets::takeUnavailableNotice(ini, CredentialStore::instance()))
            ShowMessageBox(QString::fromUtf8(Secrets::kMsgStoreUnavailable));
    }
    if (qEnvironmentVariable("HARBIX_DEMO_SAMPLE") == QLatin1String("1") && configuration.fileName.isEmpty()) {
        Model::BuildSampleConfiguration(configuration);
        configuration.clearChanged();
        form.configurationReplaced();
    }
    if (splash) {
        splash->raise();
        splash->start([&form] { form.applySavedWindowState(); });
    }
    return app.exec();
}
