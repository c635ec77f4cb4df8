// Fuzz target: Language.ini: its sections, each section as a table, and the lookups the
// windows make with it (texts, captions, menu items, memos).
#include "base/Language.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Language.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const QString &section : LanguageFile::sections(path)) {
        const LanguageTable table = LanguageFile::readSection(path, section);
        for (const LanguageTable::Entry &e : table.entries()) {
            if (!e.translation.isEmpty() && !table.find(e.german))
                __builtin_trap();
            table.translate(e.german + QLatin1Char(':'));
            table.controlText(e.german + QStringLiteral(" 3"), true);
            table.controlText(e.translation, false);
            table.menuText(QLatin1Char('&') + e.german, true);
            table.memoText(e.translation, false);
            table.windowText(e.german, true);
        }
    }
    return 0;
}
