#include "generate/TextEscape.h"

namespace {

const CharEscape *find(QChar c, std::span<const CharEscape> table)
{
    for (const CharEscape &e : table)
        if (c.unicode() == e.ch)
            return &e;
    return nullptr;
}

} // namespace

QString EscapeChars(const QString &text, std::span<const CharEscape> table)
{
    qsizetype first = 0;
    while (first < text.size() && !find(text.at(first), table))
        ++first;
    if (first == text.size())
        return text; // most names need no escape: no copy
    QString out;
    out.reserve(text.size() + 16);
    out += QStringView(text).left(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (const CharEscape *e = find(c, table))
            out += e->text;
        else
            out += c;
    }
    return out;
}
