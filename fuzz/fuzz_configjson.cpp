// Fuzz target: the JSON form of a configuration (harbix-cli build, diff, run and day read
// it). Any input ends with a configuration or a message naming where it went wrong; a
// configuration read is one the file writer and reader take as it is.
#include "model/ConfigFile.h"
#include "model/ConfigJson.h"
#include "model/Configuration.h"
#include "model/StoredForms.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    Configuration cfg;
    QString error;
    StoredForms forms;
    if (!Model::ConfigurationFromJson(json, cfg, &error, &forms)) {
        if (!error.contains(QStringLiteral(": ")))
            __builtin_trap();
        return 0;
    }
    if (!error.isEmpty())
        __builtin_trap();
    // With the stored forms the JSON carries (what build writes) and without them.
    Model::SaveConfigurationToBytes(cfg, forms);
    const QByteArray bytes = Model::SaveConfigurationToBytes(cfg);
    Configuration back;
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    if (!Model::LoadConfigurationFromBytes(bytes, back, o).ok)
        __builtin_trap();
    return 0;
}
