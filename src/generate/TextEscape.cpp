#include "generate/TextEscape.h"

#include "base/Cp1252.h"

namespace {

// The table's characters as a set, so that the scan of a long text costs one test per
// character (escaped characters are rare; the texts are long commands and names).
struct CharSet
{
    quint64 low = 0, high = 0; // characters 0..127
    bool other = false;        // some character above 127 (looked up in the table)

    explicit CharSet(std::span<const CharEscape> table)
    {
        for (const CharEscape &e : table) {
            if (e.ch < 64)
                low |= quint64(1) << e.ch;
            else if (e.ch < 128)
                high |= quint64(1) << (e.ch - 64);
            else
                other = true;
        }
    }
    bool mayHold(char16_t c) const
    {
        if (c < 64)
            return (low >> c) & 1;
        if (c < 128)
            return (high >> (c - 64)) & 1;
        return other;
    }
};

const CharEscape *find(char16_t c, std::span<const CharEscape> table)
{
    for (const CharEscape &e : table)
        if (c == e.ch)
            return &e;
    return nullptr;
}

} // namespace

QString Generate::EscapeChars(const QString &text, std::span<const CharEscape> table)
{
    const CharSet set(table);
    const QChar *d = text.constData();
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !(set.mayHold(d[first].unicode()) && find(d[first].unicode(), table)))
        ++first;
    if (first == size)
        return text; // most names need no escape: no copy
    QString out;
    out.reserve(size + 16);
    out += QStringView(text).left(first);
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = d[i].unicode();
        const CharEscape *e = set.mayHold(c) ? find(c, table) : nullptr;
        if (e)
            out += e->text;
        else
            out += d[i];
    }
    return out;
}

void Generate::AppendCp1252(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    Cp1252::fromUnicode(text.data(), text.size(), out.data() + at);
}
