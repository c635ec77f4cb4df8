// harbix-cli build FILE.json OUT.hbc: the configuration file from its JSON form (the
// inverse of dump). Nothing is written when the JSON is refused.
#include "cli/CliCommand.h"
#include "model/ConfigJson.h"

#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/StoredForms.h"

#include <QFile>

namespace {

int build(const QStringList &args)
{
    if (args.size() != 2)
        return cli::usageError("build FILE.json OUT.hbc");
    QFile in(args[0]);
    QByteArray json;
    if (!in.open(QIODevice::ReadOnly) || !Model::ReadFileBounded(in, json)) {
        cli::printError(args[0] + QStringLiteral(": ") + in.errorString());
        return 1;
    }
    Configuration cfg;
    StoredForms forms;
    QString error;
    if (!Model::ConfigurationFromJson(json, cfg, &error, &forms)) {
        cli::printError(args[0] + QStringLiteral(": ") + error);
        return 1;
    }
    if (!Model::WriteFileSafely(args[1], Model::SaveConfigurationToBytes(cfg, forms), &error)) {
        cli::printError(args[1] + QStringLiteral(": ") + error);
        return 1;
    }
    return 0;
}

cli::Registrar reg("build", "build FILE.json OUT.hbc", build);

} // namespace
