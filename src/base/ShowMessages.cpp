/*
 * Keeps one boolean key per silenced message, named by its decimal number, in a section of the
 * settings passed in, so the functions hold no state of their own.
 */
#include "base/ShowMessages.h"

#include "base/IniFile.h"

namespace {
const QString kSection = QStringLiteral("Show Messages");
}

namespace ShowMessages {

bool isSuppressed(const IniFile &settings, int number)
{
    if (number == 0)
        return false;
    return settings.readBool(kSection, QString::number(number), false);
}

bool suppress(IniFile &settings, int number)
{
    if (number == 0)
        return false;
    return settings.writeBool(kSection, QString::number(number), true);
}

QList<int> suppressed(const IniFile &settings)
{
    QList<int> result;
    for (const QString &key : settings.keys(kSection)) {
        bool ok = false;
        const int n = key.toInt(&ok);
        // Skips keys that are not numbers, and entries stored as false.
        if (ok && n != 0 && settings.readBool(kSection, key, false))
            result << n;
    }
    return result;
}

bool showAllAgain(IniFile &settings)
{
    // Dropping the whole section also covers numbers the enum does not list.
    return settings.eraseSection(kSection);
}

} // namespace ShowMessages
