#pragma once
// The four most recently opened or saved configurations ("Config"/"LastFile1".."LastFile4").
#include <QString>
#include <QStringList>

class IniFile;

namespace RecentFiles {
constexpr int kCount = 4;

// The list after adding path: an entry equal to it (case-sensitive) leaves its place and
// the path goes to the top; otherwise the oldest entry drops out. Always kCount entries.
QStringList added(const QStringList &entries, const QString &path);

// Menu caption of entry j (1..4): "j path", or "j ..." and the last 32 characters when
// the path has 33 characters or more. The text is shown as it is; a menu that treats "&"
// as a mnemonic must double it.
QString caption(int j, const QString &path);

// The four entries from the settings (missing ones empty).
QStringList read(const IniFile &settings);
// Adds path and writes all four entries; returns the new list.
QStringList add(IniFile &settings, const QString &path);
// At start: the single "LastFile" of older versions becomes "LastFile1" when that is empty.
void adoptOldEntry(IniFile &settings);
}
