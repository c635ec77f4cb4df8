/*
 * Connects the setup window with the main window, the transfer and the gateway link by installing
 * callbacks on each side. Most of them capture references and read the values when they are
 * called, so a later change in the setup window counts without a new wiring. The form,
 * configuration, event channel and setup window must therefore outlive the callbacks.
 */
#include "app/ui/SetupWiring.h"

#include "actuators/ui/TForm9.h"
#include "app/ui/TForm1.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "link/EventChannel.h"
#include "link/LinkHooks.h"
#include "link/ui/TForm14.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "transfer/ui/TransferUi.h"

#include <QPushButton>

void WireSetupWindow(TForm1 &form, Configuration &cfg, EventChannel &events, TForm14 &setup)
{
    setup.coordinates = [&cfg] { return qMakePair(cfg.latitude, cfg.longitude); };
    setup.sensorName = [&cfg](int channel) {
        // Looks at the top-level nodes in order; the first zone whose SubAddress equals the
        // channel gives the name, and without a match the name is empty.
        for (const auto &z : cfg.actuators.children())
            if (z->data.isZone() && z->data.SubAddress == channel)
                return ZoneDisplayName(z->data);
        return QString();
    };
    setup.browserCaption = [&form](const QString &caption) {
        if (QPushButton *b = form.browserButton())
            b->setText(Translate(caption));
    };
    setup.markChanged = [&cfg] { cfg.MarkChanged(); };
    setup.modesRead = [&form](int mode433, int mode868) { form.applyReceiverModes(mode433, mode868); };
    setup.closed = [&form](const QString &hint) {
        if (QPushButton *b = form.transferButton())
            b->setToolTip(hint);
    };
    SetTransferSetupProvider([&setup] {
        // Filled anew at each request, so the transfer works with what the setup window holds at
        // that moment.
        TransferSetupValues v;
        v.macLabel = setup.macLabel();
        v.firmwareShown = setup.firmwareShown();
        v.wlanSelected = setup.wlanSelected();
        v.wlanKnown = setup.wlanKnown();
        v.dynDnsAddress = setup.dynDnsAddress();
        return v;
    });
    // The camera "Test" of the actuator manager puts the shown dynamic-DNS address for "myip".
    if (TForm9 *manager = form.actuatorManager())
        manager->hooks().dynamicDnsName = [&setup] { return setup.dynDnsAddress(); };
    SetTransferMacSink([&setup](const QString &mac, const QString &dns) { setup.setMacAndDns(mac, dns); });
    SetTransferEntrySelector([&events](const QString &entry) { events.selectEntry(entry); });
    Link::linkHooks().searchAndShowSetup = [&events, &setup] {
        // The search starts first, because exec() returns only when the window is closed.
        events.startSearch();
        setup.exec();
    };
    // After a successful firmware update the gateway comes back: offer a new transfer, once.
    QObject::connect(&events, &EventChannel::retransferSuggested, &form, [&form] {
        if (Base::AskOkCancel(QStringLiteral("Die Konfiguration sollte erneut übertragen werden. Möchten Sie die Übertragung starten?")))
            form.BT_UpdateClick();
    });
    form.attachSetup([&setup] { setup.open(); },
                     [&setup] {
                         // The page is chosen before open(), so the window appears with the
                         // firmware page.
                         setup.showPage(SetupPage::Firmware);
                         setup.open();
                     });
}
