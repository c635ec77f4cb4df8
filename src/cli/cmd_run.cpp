// harbix-cli run FILE SCENE HOST[:PORT] [--repeats=N]: a scene's actions sent now, in order,
// with its pauses, as "Szene jetzt ausführen" sends them. One line per step on stdout.
#include "cli/CliCommand.h"
#include "cli/LoadAny.h"

#include "actuators/CommandEncoding.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "editor/SceneRun.h"
#include "link/GatewayClient.h"
#include "model/Configuration.h"

namespace {

constexpr const char *kUsage = "run FILE SCENE HOST[:PORT] [--repeats=N]";

int run(const QStringList &argsIn)
{
    // A copy is needed because the option is taken out of the list before the operands are
    // counted.
    QStringList args = argsIn;
    SceneRunOptions options;
    // Counting down keeps the remaining indexes valid after removeAt. With --repeats=2 and
    // --repeats=5 given in that order, the 2 is read last and wins, but a bad number in either one
    // ends the command.
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (!args[i].startsWith(QStringLiteral("--repeats=")))
            continue;
        bool ok = false;
        options.repeats = args[i].mid(10).toInt(&ok);
        if (!ok || options.repeats < 0)
            return cli::usageError(kUsage);
        args.removeAt(i);
    }
    if (args.size() != 3)
        return cli::usageError(kUsage);
    Configuration cfg;
    if (!cli::loadAnyConfiguration(args[0], cfg))
        return 1;
    const SceneNode *scene = Editor::FindSceneForRun(cfg, args[1]);
    if (!scene) {
        cli::printError(args[1] + QStringLiteral(": ") + Translate(QStringLiteral("Diese Szene gibt es nicht.")));
        return 1;
    }
    GatewayTarget gateway;
    if (!cli::gatewayTarget(args[2], &gateway))
        return 1;
    // The context is loaded for the gateway's host, so HOST has to be parsed first.
    const EncoderContext ctx = Actuators::LoadEncoderContext(IniFile::harbix(), gateway.host());
    options.daytime = Editor::IsDaytime(cfg, Clock::system().now());
    // The sender holds gateway by reference, which works because gateway is declared before r and
    // outlives it.
    SceneRun r(cfg, *scene, ctx, [&gateway](const QString &command) { return SendControl(gateway, command); }, options);
    // Connected before run() so that no step goes unreported. Failed sends go to stderr, which
    // keeps stdout to the other steps.
    QObject::connect(&r, &SceneRun::stepReported, [](const SceneRunEvent &e) {
        QString line = e.text;
        if (!e.command.isEmpty())
            line += QStringLiteral(": ") + e.command;
        if (e.kind == SceneRunEvent::SendFailed)
            cli::printError(line);
        else
            cli::printOut(line + QLatin1Char('\n'));
    });
    return r.run() ? 0 : 1;
}

cli::Registrar reg("run", kUsage, run);

} // namespace
