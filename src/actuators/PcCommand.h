#pragma once
// Running the PC commands a scene of the gateway asks for. The event brings two numbers,
// the actuator id and the command number, and nothing else of it is used: the text that
// is opened always comes from the user's own registry (or, for id 0, from the command the
// actuator manager is testing), and a program is started without a shell and without
// arguments.
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "model/Tree.h"

namespace Actuators {

// Id 0 is the actuator manager's "Test": the command text of key 1 or 2 it is testing,
// nullopt when it is not testing a PC command.
using PcTestCommand = std::function<std::optional<QString>(int key)>;

// The text to open for an event: the actuator with this Index (zones are skipped) when it
// is a PC command, Code1 for command 1 and Code2 otherwise; for id 0 the test's text
// (key 1 for command 1, key 2 otherwise). Empty when there is nothing to open.
QString PcCommandText(const ActuatorNode &registry, int actuatorId, int command, const PcTestCommand &test);

// How a command text is opened.
struct PcTarget
{
    enum Kind { None, Program, Document, Address };
    Kind kind = None;
    QString program; // Program: the executable's path
    QUrl url;        // Document, Address
};
// An executable file (a path, or a bare name found on the search path) is a program; any
// other existing file or folder a document; everything else an address (web address,
// "mailto:", ...). Blanks around the text do not count.
PcTarget ClassifyPcCommand(const QString &text);

// Where the program opens command texts; tests install a recording one.
class PcCommandOpener
{
public:
    virtual ~PcCommandOpener() = default;
    virtual void open(const PcTarget &target) = 0;

    // The desktop's default handler unless a test installed another (nullptr restores it).
    static PcCommandOpener &instance();
    static void setInstanceForTesting(PcCommandOpener *opener);
};

// Looks the event up and opens its text; true when something was handed to the opener.
bool RunPcCommand(const ActuatorNode &registry, int actuatorId, int command, const PcTestCommand &test,
                  PcCommandOpener &opener = PcCommandOpener::instance());

} // namespace Actuators
