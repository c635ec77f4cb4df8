/*
 * Keeps a fixed-length list of recent paths in the settings, newest first. add() reads the list,
 * reorders it with added() and writes all entries back.
 */
#include "base/RecentFiles.h"

#include "base/IniFile.h"

namespace {
const QString kConfig = QStringLiteral("Config");
QString keyFor(int j) { return QStringLiteral("LastFile%1").arg(j); }
} // namespace

namespace RecentFiles {

QStringList added(const QStringList &entries, const QString &path)
{
    QStringList e = entries.mid(0, kCount);
    while (e.size() < kCount)
        e << QString();
    int k = kCount; // 1-based position of the first equal entry, the last one if none is
    for (int j = 1; j <= kCount; ++j)
        if (e[j - 1] == path) {
            k = j;
            break;
        }
    // Entries move down from the bottom so each is copied before it is overwritten. With A, B, C,
    // D, adding C gives k = 3 and C, A, B, D; adding E gives k = 4 and E, A, B, C.
    for (int j = kCount; j >= 2; --j)
        if (k >= j)
            e[j - 1] = e[j - 2];
    e[0] = path;
    return e;
}

QString caption(int j, const QString &path)
{
    if (path.size() < 33)
        return QString::number(j) + u' ' + path;
    return QString::number(j) + QLatin1String(" ...") + path.right(32);
}

QStringList read(const IniFile &settings)
{
    QStringList e;
    for (int j = 1; j <= kCount; ++j)
        e << settings.readString(kConfig, keyFor(j));
    return e;
}

QStringList add(IniFile &settings, const QString &path)
{
    const QStringList e = added(read(settings), path);
    for (int j = 1; j <= kCount; ++j)
        settings.writeString(kConfig, keyFor(j), e[j - 1]);
    return e;
}

void adoptOldEntry(IniFile &settings)
{
    if (!settings.readString(kConfig, keyFor(1)).isEmpty())
        return;
    // The old key is left in place; once the first entry is filled, later calls return above.
    const QString old = settings.readString(kConfig, QStringLiteral("LastFile"));
    if (!old.isEmpty())
        settings.writeString(kConfig, keyFor(1), old);
}

} // namespace RecentFiles
