/*
 * Chooses the reader by the file's content, not its extension, and reports every failure on the
 * way before returning false.
 */
#include "cli/LoadAny.h"

#include "cli/CliCommand.h"
#include "model/ConfigFile.h"
#include "model/ConfigJson.h"
#include "model/Configuration.h"

#include <QFile>

namespace cli {

bool loadAnyConfiguration(const QString &path, Configuration &cfg)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        printError(path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    QByteArray bytes;
    if (!Model::ReadFileBounded(f, bytes)) {
        printError(path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    // The trimmed copy serves only this test; the parser gets the bytes unchanged.
    if (bytes.trimmed().startsWith('{')) {
        QString error;
        if (Model::ConfigurationFromJson(bytes, cfg, &error))
            return true;
        printError(path + QStringLiteral(": ") + error);
        return false;
    }
    // loadConfiguration takes the path and reads the file itself, so this handle is released
    // first.
    f.close();
    return loadConfiguration(path, cfg);
}

} // namespace cli
