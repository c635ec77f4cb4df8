/*
 * Turns an actuator id and a command number into something the desktop can open. RunPcCommand
 * drives the steps: it looks up the command text, sorts it into program, document or address, and
 * hands the result to an opener. An empty or unusable text ends the path before the opener is
 * reached. The opener is the desktop one unless a test has set the shared pointer to its own.
 */
#include "actuators/PcCommand.h"

#include "model/ActuatorData.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Actuators {

QString PcCommandText(const ActuatorNode &registry, int actuatorId, int command, const PcTestCommand &test)
{
    const int key = command == 1 ? 1 : 2;
    if (actuatorId == 0) {
        const std::optional<QString> text = test ? test(key) : std::nullopt;
        return text.value_or(QString());
    }
    QString out;
    // The callback returns true to go on and false to end the walk. The first actuator with this
    // Index ends it even when its protocol is another one, and the text then stays empty.
    registry.forEachDescendant([&](const ActuatorNode &n) {
        if (n.data.isZone() || n.data.Index != actuatorId)
            return true;
        if (n.data.Protocol == ActProto::PcCommand)
            out = key == 1 ? n.data.Code1 : n.data.Code2;
        return false;
    });
    return out;
}

PcTarget ClassifyPcCommand(const QString &raw)
{
    const QString text = raw.trimmed();
    PcTarget t;
    if (text.isEmpty())
        return t;
    const QFileInfo file(text);
    if (file.isAbsolute() && file.exists()) {
        // Folders can carry the executable flag too, so isFile keeps them out of the program
        // branch.
        if (file.isFile() && file.isExecutable()) {
            t.kind = PcTarget::Program;
            t.program = file.absoluteFilePath();
        } else {
            t.kind = PcTarget::Document;
            t.url = QUrl::fromLocalFile(file.absoluteFilePath());
        }
        return t;
    }
    // A bare program name ("notepad") runs as the shell's "open" would run it.
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char(':'))) {
        const QString found = QStandardPaths::findExecutable(text);
        if (!found.isEmpty()) {
            t.kind = PcTarget::Program;
            t.program = found;
            return t;
        }
    }
    // The text may still name a file here, for instance as a file URL, and then counts as a
    // document. An invalid URL leaves the kind at None.
    const QUrl url = QUrl::fromUserInput(text);
    if (url.isValid()) {
        t.kind = url.isLocalFile() ? PcTarget::Document : PcTarget::Address;
        t.url = url;
    }
    return t;
}

namespace {

class DesktopOpener : public PcCommandOpener
{
public:
    void open(const PcTarget &target) override
    {
        // A text the system cannot open gets the system's own reaction, nothing more.
        if (target.kind == PcTarget::Program)
            QProcess::startDetached(target.program, {});
        else if (target.kind != PcTarget::None)
            QDesktopServices::openUrl(target.url);
    }
};

PcCommandOpener *g_testOpener = nullptr;

} // namespace

PcCommandOpener &PcCommandOpener::instance()
{
    static DesktopOpener desktop;
    return g_testOpener ? *g_testOpener : desktop;
}

void PcCommandOpener::setInstanceForTesting(PcCommandOpener *opener)
{
    // Only the pointer is kept: the caller still owns the opener and must keep it alive until it
    // is replaced.
    g_testOpener = opener;
}

bool RunPcCommand(const ActuatorNode &registry, int actuatorId, int command, const PcTestCommand &test,
                  PcCommandOpener &opener)
{
    const PcTarget target = ClassifyPcCommand(PcCommandText(registry, actuatorId, command, test));
    if (target.kind == PcTarget::None)
        return false;
    opener.open(target);
    return true;
}

} // namespace Actuators
