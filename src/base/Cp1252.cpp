/*
 * Converts between Windows-1252 and UTF-16, one byte for one code unit, so lengths stay equal in
 * both directions. Only 0x80 to 0x9F need the table; all other bytes have the same value as their
 * character.
 */
#include "base/Cp1252.h"

#include <array>

namespace {
// 0x80..0x9F; the five undefined bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}

namespace Cp1252 {

QChar charFor(unsigned char b)
{
    // Byte 0x80 gives index 0 and so U+20AC, the euro sign.
    if (b >= 0x80 && b < 0xA0)
        return QChar(kHigh[b - 0x80]);
    return QChar(char16_t(b));
}

QString toUnicode(const char *data, qsizetype size)
{
    if (size <= 0)
        return {}; // no allocation for the many empty texts of a file
    QString out;
    out.resize(size);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = charFor(static_cast<unsigned char>(data[i]));
    return out;
}

QString toUnicode(const QByteArray &bytes)
{
    return toUnicode(bytes.constData(), bytes.size());
}

void fromUnicode(const QChar *text, qsizetype size, char *dst)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            // The table is searched backwards: U+20AC is found at k = 0 and gives 0x80. The
            // undefined bytes are in the table too, so they survive a round trip.
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
            }
        }
        dst[i] = b;
    }
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    fromUnicode(text.constData(), text.size(), out.data());
    return out;
}

} // namespace Cp1252
