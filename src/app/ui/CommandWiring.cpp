#include "app/ui/ProgramWindows.h"

#include "actuators/PcCommand.h"
#include "actuators/ui/TForm22.h"
#include "actuators/ui/TForm23.h"
#include "actuators/ui/TForm9.h"
#include "app/ui/TForm1.h"
#include "link/EventChannel.h"
#include "model/Configuration.h"

namespace {

// The text a test from the actuator manager (actuator id 0) opens: only while the manager
// is open on a PC command, and then what it is testing. While the PC command window is
// open, its text is the one being tested for its key.
std::optional<QString> managerTestCommand(TForm9 *manager, TForm23 *pc, int key)
{
    if (!manager->isVisible())
        return std::nullopt;
    const PageValues page = manager->readPage();
    if (page.page != ManagerPage::IrRfLan || page.irOption != IrOption::Pc)
        return std::nullopt;
    if (pc->openKey() == key)
        return pc->command();
    return manager->keyFields(key).code;
}

} // namespace

void WireCommandWindows(TForm1 &form, Configuration &cfg, EventChannel &events)
{
    TForm9 *manager = form.actuatorManager();
    auto *lan = new TForm22(&form);
    auto *pc = new TForm23(&form);
    lan->setManager(manager);
    pc->setManager(manager);

    auto prev = manager->hooks().configureKey;
    manager->hooks().configureKey = [prev, lan, pc](int key, int option, KeyFields &fields) {
        if (option == IrOption::Lan) {
            lan->edit(key, fields);
            return true;
        }
        if (option == IrOption::Pc) {
            pc->edit(key, fields);
            return true;
        }
        return prev ? prev(key, option, fields) : false;
    };

    // The channel passes on only the events of the selected gateway and its master.
    QObject::connect(&events, &EventChannel::pcCommand, &form, [&cfg, manager, pc](int actuatorId, int command) {
        Actuators::RunPcCommand(cfg.actuators, actuatorId, command,
                                [manager, pc](int key) { return managerTestCommand(manager, pc, key); });
    });
}
