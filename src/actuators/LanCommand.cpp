/*
 * Decides per LAN method how an address is normalised, how long it may be and which controls
 * apply, and filters single keystrokes for the MAC and hexadecimal fields. The functions keep no
 * state: the caller passes the method or field text and applies the result itself. In the key
 * filters, nullopt means that the key is to be dropped.
 */
#include "actuators/LanCommand.h"

#include "model/ActuatorData.h"

namespace Actuators {

namespace {

bool isHttpKind(int method)
{
    return method == LanMethod::HttpGet || method == LanMethod::HttpPost || method == LanMethod::HttpPut;
}

constexpr QChar kBackspace(0x08);

} // namespace

QString NormalizeLanAddress(const QString &address, int method)
{
    // An empty key stays empty rather than becoming "/".
    if (!isHttpKind(method) || address.isEmpty())
        return address;
    QString a = address;
    // Has to come before the slash test, which the prefix's own slashes would otherwise satisfy.
    if (a.startsWith(QLatin1String("http://")))
        a.remove(0, 7);
    if (a.contains(QLatin1Char('/')))
        return a;
    const qsizetype q = a.indexOf(QLatin1Char('?'));
    if (q < 0)
        a.append(QLatin1Char('/'));
    else
        a.insert(q, QLatin1Char('/'));
    return a;
}

int LanAddressMaxLength(int method)
{
    return method == LanMethod::HttpGet ? 896 : 256;
}

QString CutLanAddress(const QString &address, int method)
{
    return address.left(LanAddressMaxLength(method));
}

QString LanAddressCaption(int method)
{
    if (method == LanMethod::WakeOnLan)
        return QStringLiteral("MAC:");
    if (method == LanMethod::Udp || method == LanMethod::Tcp)
        return QStringLiteral("IP / URL:");
    return QStringLiteral("IP oder URL:");
}

bool LanDataEnabled(int method)
{
    // Builds on LanDataIsHex, so a method added there gets its data field enabled too.
    return method == LanMethod::HttpPost || method == LanMethod::HttpPut || LanDataIsHex(method);
}

bool LanDataIsHex(int method)
{
    return method == LanMethod::Udp || method == LanMethod::Tcp;
}

bool LanNoEncodeShown(int method)
{
    return method == LanMethod::HttpGet || method == LanMethod::HttpPost;
}

bool IsUpperHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

std::optional<QChar> FilterWolKey(QChar key)
{
    if (key == kBackspace)
        return key;
    // Upper-cased before the test because IsUpperHexDigit refuses a to f.
    const QChar up = key.toUpper();
    if (IsUpperHexDigit(up) || up == QLatin1Char(':'))
        return up;
    return std::nullopt;
}

std::optional<QChar> FilterHexDataKey(const QString &text, int cursor, QChar key)
{
    if (key == kBackspace)
        return key;
    // Clamped so that the neighbour lookups below stay inside the text.
    const int at = qBound(0, cursor, int(text.size()));
    const QChar up = key.toUpper();
    if (IsUpperHexDigit(up)) {
        // The field holds what this filter let through, upper case; a paste may bring
        // lower case, which counts as a digit just the same.
        const auto hex = [](QChar c) { return IsUpperHexDigit(c.toUpper()); };
        // With the cursor after "A1" another digit is refused until a blank is typed; after "A1 B"
        // it is taken, as only one digit precedes it.
        if (at >= 2 && hex(text.at(at - 1)) && hex(text.at(at - 2)))
            return std::nullopt;
        return up;
    }
    if (up == QLatin1Char(' ')) {
        // Both neighbours are checked, so typing a blank cannot create a double one from either
        // side.
        if (at >= 1 && text.at(at - 1) == QLatin1Char(' '))
            return std::nullopt;
        if (at < text.size() && text.at(at) == QLatin1Char(' '))
            return std::nullopt;
        return up;
    }
    return std::nullopt;
}

} // namespace Actuators
