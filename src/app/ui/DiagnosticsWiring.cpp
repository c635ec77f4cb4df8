#include "app/ui/ProgramWindows.h"

#include "app/ui/TForm1.h"
#include "app/ui/TForm2.h"
#include "link/GatewayClient.h"
#include "link/ui/TForm11.h"
#include "link/ui/TForm15.h"
#include "link/ui/TForm4.h"

#include <QAction>
#include <QShortcut>

void WireDiagnosticsWindows(TForm1 &form, Configuration &, EventChannel &)
{
    auto *functionTest = new TForm11(&form);
    auto *timeTemp = new TForm4(&form);
    auto *registers = new TForm15(&form);

    // A gateway that does not answer the function test's probe gets the configuration again.
    functionTest->startTransfer = [&form] { form.BT_UpdateClick(); };

    form.joinMenuItem("MI_FunctionTest", functionTest, [functionTest] { functionTest->exec(); });
    form.joinMenuItem("MI_TimeTemp", timeTemp, [timeTemp] {
        if (RequireDevice())
            timeTemp->exec();
    });
    auto openRegisters = [registers] {
        registers->show();
        registers->raise();
        registers->activateWindow();
    };
    if (QAction *a = form.joinMenuItem("MI_Register", registers, openRegisters)) {
        // The item is hidden from users; service staff open the tool with its shortcut,
        // which Qt does not deliver to a hidden menu item.
        auto *key = new QShortcut(a->shortcut(), &form);
        key->setObjectName(QStringLiteral("SC_Register"));
        key->setEnabled(!a->isVisible());
        QObject::connect(key, &QShortcut::activated, registers, openRegisters);
    }
    if (TForm2 *info = form.systemInfo())
        QObject::connect(info, &TForm2::functionTestRequested, functionTest, [functionTest] { functionTest->exec(); });
}
