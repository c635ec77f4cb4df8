/*
 * Connects a learning window with the actuator manager through the manager's hooks. Options that
 * learnKind() maps open the window, and its code lands in the key's fields; others go to the
 * handler installed before. The remaining hooks let the manager ask whether learning runs and tell
 * the window that it stopped, and let the window test a code through the manager.
 */
#include "app/ui/ProgramWindows.h"

#include "actuators/ManagerOps.h"
#include "actuators/ui/TForm9.h"
#include "app/ui/TForm1.h"
#include "link/ui/TForm21.h"

#include <optional>

namespace {
std::optional<Link::LearnKind> learnKind(int option)
{
    switch (option) {
    case IrOption::Infrared: return Link::LearnKind::Infrared;
    case IrOption::Rf433: return Link::LearnKind::Rf433;
    case IrOption::Rf868: return Link::LearnKind::Rf868;
    case IrOption::Homematic: return Link::LearnKind::Homematic;
    default: return std::nullopt;
    }
}
} // namespace

void WireLearningWindow(TForm1 &form, Configuration &, EventChannel &events)
{
    TForm9 *manager = form.actuatorManager();
    auto *learning = new TForm21(&form);
    learning->setEventChannel(&events);
    if (!manager)
        return;
    // "Test" sends the learned code as the code of both keys, like the page's own "Test".
    learning->hooks().test = [manager](const QString &code) {
        KeyFields fields;
        fields.code = code;
        manager->testFromKeyWindow(manager->editedKey(), fields, true);
    };
    // Copied before the hook is replaced: the new handler calls it for options without a learning
    // kind, and returns false when there was none.
    auto previous = manager->hooks().configureKey;
    manager->hooks().configureKey = [previous, manager, learning](int key, int option, KeyFields &fields) {
        if (const std::optional<Link::LearnKind> kind = learnKind(option)) {
            // When learn() returns false, the key's fields keep the code they had.
            if (!learning->learn(*kind, manager))
                return false;
            fields.code = learning->code();
            return true;
        }
        return previous ? previous(key, option, fields) : false;
    };
    manager->hooks().codeLearningRunning = [learning] { return learning->learningRunning(); };
    manager->hooks().codeLearningStopped = [learning] { learning->learningStopped(); };
}
