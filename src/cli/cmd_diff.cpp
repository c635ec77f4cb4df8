// harbix-cli diff A B: the differences of two configurations (.hbc or .json), one line
// each, as the dialog before a transfer shows them. Exit 0 equal, 1 different, 2 error,
// so that it serves scripts and as a git diff driver.
#include "cli/CliCommand.h"
#include "cli/LoadAny.h"

#include "model/ConfigDiff.h"
#include "model/Configuration.h"

namespace {

int diff(const QStringList &args)
{
    // As a git diff driver: path old-file old-hex old-mode new-file new-hex new-mode.
    QString a, b;
    if (args.size() == 2) {
        a = args[0];
        b = args[1];
    } else if (args.size() == 7) {
        a = args[1];
        b = args[4];
    } else {
        return cli::usageError("diff A B");
    }
    // git names a missing side /dev/null: an empty configuration.
    const auto load = [](const QString &path, Configuration &cfg) {
        if (path == QLatin1String("/dev/null")) {
            cfg.clearTrees();
            return true;
        }
        return cli::loadAnyConfiguration(path, cfg);
    };
    Configuration ca, cb;
    if (!load(a, ca) || !load(b, cb))
        return 2;
    const QStringList lines = Model::ConfigDiffTexts(Model::CompareConfigurations(ca, cb));
    if (lines.isEmpty())
        return 0;
    if (args.size() == 7)
        cli::printOut(QStringLiteral("harbix diff ") + args[0] + QLatin1Char('\n'));
    cli::printOut(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // git (before diff.trustExitCode) takes any other exit of a driver as a failure.
    return args.size() == 7 ? 0 : 1;
}

cli::Registrar reg("diff", "diff A B", diff);

} // namespace
