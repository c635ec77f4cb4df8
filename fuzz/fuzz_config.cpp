// Configuration and zone files from untrusted bytes: every reader must end with a
// result or the format message, never crash, hang or allocate by a stored length.
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/StoredForms.h"
#include "model/ZoneFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    o.oregonChannel1 = 1;
    o.oregonChannel2 = 2;
    {
        Configuration cfg;
        const LoadResult loaded = Model::LoadConfigurationFromBytes(bytes, cfg, o, QStringLiteral("fuzz.hbc"));
        // The dump's second, raw reading of the same bytes, and the save that writes its
        // stored forms back.
        if (loaded.ok) {
            const StoredForms forms = Model::ReadStoredForms(bytes, QStringLiteral("fuzz.hbc"), cfg);
            Model::SaveConfigurationToBytes(cfg, forms);
        }
        // Whatever was read must be writable again (the texts of every node included).
        const QByteArray again = Model::SaveConfigurationToBytes(cfg);
        Configuration back;
        Model::LoadConfigurationFromBytes(again, back, o, QStringLiteral("fuzz.hbc"));
    }
    {
        Configuration cfg;
        Model::LoadConfigurationFromBytes(bytes, cfg, o, QStringLiteral("FUZZ.CBL"));
    }
    Model::ReadZoneFileBytes(bytes);
    return 0;
}
