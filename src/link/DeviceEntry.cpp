/*
 * Reduces an entry's text to what can stand as the host in a URL; the overload for a DeviceEntry
 * passes on its text alone.
 */
#include "link/DeviceEntry.h"

QString DeviceHost(const QString &entryText, bool withPort, const QString &portText)
{
    const qsizetype blank = entryText.indexOf(QLatin1Char(' '));
    const QString head = blank < 0 ? entryText : entryText.left(blank);
    QString host;
    // Other characters are dropped without ending the scan: "a1.2b" gives "1.2".
    for (QChar ch : head) {
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.'))
            host += ch;
    }
    if (withPort && !host.isEmpty() && portText != QLatin1String("80"))
        host += QLatin1Char(':') + portText;
    return host;
}

QString DeviceHost(const DeviceEntry &entry, bool withPort, const QString &portText)
{
    return DeviceHost(entry.text, withPort, portText);
}
