/*
 * Encodes texts byte by byte from their UTF-8 form; the query functions split at the separators
 * and pass the pieces between them to PercentEncode.
 */
#include "base/UrlEncoding.h"

namespace {
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~';
}
}

QString PercentEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        // Where char is signed, 0xC3 would be negative and index outside hex; unsigned, it gives
        // 12 and 3, so "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

QString EncodeQueryPairs(const QString &text)
{
    QString out;
    // Collected whole because encoding single QChars would tear surrogate pairs apart.
    QString run;
    for (QChar ch : text) {
        if (ch == QLatin1Char('=') || ch == QLatin1Char('&')) {
            out += PercentEncode(run);
            out += ch;
            run.clear();
        } else {
            run += ch;
        }
    }
    out += PercentEncode(run);
    return out;
}

QString EncodeUrlQuery(const QString &url)
{
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    if (q < 0)
        return url;
    // Only the first "?" is kept; a later one becomes "%3F".
    return url.left(q + 1) + EncodeQueryPairs(url.mid(q + 1));
}
