// harbix-cli convert IN OUT: read any supported version, write version 91.
#include "cli/CliCommand.h"

#include "base/CheckedWrite.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

namespace {

int convert(const QStringList &args)
{
    if (args.size() != 2)
        return cli::usageError("convert IN OUT");
    Configuration cfg;
    if (!cli::loadConfiguration(args.at(0), cfg)) // the input stays untouched
        return 1;
    // The written file names itself (configName) like a "Speichern unter..." would.
    cfg.fileName = args.at(1);
    QString error;
    if (!SaveConfiguration(args.at(1), cfg, &error)) {
        cli::printError(Base::WriteFailureMessage(args.at(1), error));
        return 1;
    }
    return 0;
}

cli::Registrar reg("convert", "convert IN OUT", convert);

} // namespace
