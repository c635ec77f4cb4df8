/*
 * Formats a 64-bit number as upper-case hex, zero-padded to a width chosen by its size.
 */
#include "base/HexText.h"

QString Base::HexMinText(qint64 value)
{
    if (value == 0)
        return QStringLiteral("0");
    const quint64 u = quint64(value);
    int digits = 16;
    if (value > 0) {
        // The first limit that fits wins: 0x12345 passes the third and becomes "012345", while
        // 0x1234567 keeps its 7 digits.
        if (u <= 0xFFull) digits = 2;
        else if (u <= 0xFFFFull) digits = 4;
        else if (u <= 0xFFFFFFull) digits = 6;
        else if (u <= 0xFFFFFFFull) digits = 7;
        else if (u <= 0xFFFFFFFFull) digits = 8;
        else if (u <= 0xFFFFFFFFFFull) digits = 10;
        else if (u <= 0xFFFFFFFFFFFFull) digits = 12;
        else if (u <= 0xFFFFFFFFFFFFFFull) digits = 14;
    }
    return QString::number(u, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}
