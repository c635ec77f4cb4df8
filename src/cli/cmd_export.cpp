// harbix-cli export FILE OUTDIR: what a transfer would send, generated into OUTDIR
// (html_temp, cloud, mpfs.bin, HTTPPrint.idx), with the settings of Harbix.ini.
#include "cli/CliCommand.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "generate/DeviceSettings.h"
#include "generate/GenerateContent.h"
#include "model/Configuration.h"

#include <QDir>

namespace {

// Loads a configuration, combines it with the device settings and lets the generator write the
// result below OUTDIR, made absolute first. The generator's messages are printed before its
// outcome is looked at, so they appear on failure too. Only a complete run of acceptable size
// prints the summary line.
int exportContent(const QStringList &args)
{
    if (args.size() != 2)
        return cli::usageError("export FILE OUTDIR");
    Configuration cfg;
    if (!cli::loadConfiguration(args[0], cfg))
        return 1;
    const DeviceSettings settings = Generate::LoadDeviceSettings(IniFile::harbix(), cfg);
    GenerateOptions g;
    g.baseFolder = QDir(args[1]).absolutePath();
    g.programFolder = AppPaths::programFolder();
    g.userFolder = AppPaths::userDataFolder();
    const GenerateResult r = Generate::GenerateTransferContent(cfg, settings, g);
    for (const QString &m : r.messages)
        cli::printError(Translate(m));
    if (!r.ok) {
        cli::printError(r.error);
        return 1;
    }
    // Separate from ok: this point is reached only after generation succeeded, yet an image over
    // the limit still ends with exit code 1.
    if (r.tooLarge) {
        cli::printError(Translate(r.error));
        return 1;
    }
    cli::printOut(QStringLiteral("%1: %2 files, %3 bytes\n")
                      .arg(QDir::toNativeSeparators(r.imagePath))
                      .arg(r.imageFiles)
                      .arg(r.imageSize));
    return 0;
}

cli::Registrar reg("export", "export FILE OUTDIR", exportContent);

} // namespace
