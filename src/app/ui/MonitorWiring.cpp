#include "app/ui/ProgramWindows.h"

#include "app/ui/TForm1.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"
#include "link/WhoAmI.h"
#include "link/ui/TForm14.h"
#include "link/ui/TForm18.h"
#include "link/ui/TForm3.h"
#include "link/ui/TForm8.h"

#include <QPushButton>

void WireMonitorWindows(TForm1 &form, Configuration &, EventChannel &events)
{
    auto *debug = new TForm18(&events, &form);
    // The MAC the setup window shows ("-/-" until a gateway told it).
    debug->gatewayMac = [&form] {
        const TForm14 *setup = form.findChild<TForm14 *>();
        const QString mac = setup ? setup->macLabel() : QString();
        return mac.contains(QLatin1Char('/')) ? QString() : mac;
    };
    form.joinMenuItem("MI_Debug", debug, [&form, debug] {
        if (debug->isVisible()) {
            debug->hide();
            return;
        }
        // The log takes the room left of the main window, which a maximised one fills.
        if (form.isMaximized())
            form.showNormal();
        debug->show();
    });

    auto *receiver = new TForm3(&form);
    QObject::connect(&events, &EventChannel::selectedGatewayReply, receiver, &TForm3::applyReply);
    form.joinMenuItem("MI_Receiver", receiver, [receiver] {
        // The gateway's reception LED shows radio reception while the window is open.
        if (SendControl(Link::CurrentGatewayTarget(), QStringLiteral("ledonrf=1")))
            receiver->show();
    });

    auto *remote = new TForm8(&events, &form);
    QObject::connect(remote, &TForm8::echoFilterChanged, &form, [&form] {
        if (QPushButton *b = form.transferButton())
            b->setEnabled(true);
    });
    form.joinMenuItem("MI_RemoteControl", remote, [remote] { remote->exec(); });
}
