// Fuzz target: Harbix.ini as the settings reader sees it (sections, keys, values, numbers
// and flags), and a write and erase on top of whatever the file holds.
#include "base/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Harbix.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            if (!ini.hasKey(section, key))
                __builtin_trap();
            ini.readString(section, key);
            ini.readInteger(section, key, -1);
            ini.readBool(section, key, true);
        }
    }
    const QString section = QStringLiteral("Wifi");
    const QString key = QStringLiteral("Login Name");
    if (ini.writeString(section, key, QStringLiteral("otto 7")) && ini.readString(section, key) != QStringLiteral("otto 7"))
        __builtin_trap();
    if (ini.eraseKey(section, key) && ini.hasKey(section, key))
        __builtin_trap();
    return 0;
}
