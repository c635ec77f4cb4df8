/*
 * Looks texts up through three hash indexes into one list of entries, and holds the table in use.
 * add() fills the list and the indexes together. translate() works on the exact index, while
 * controlText(), menuText() and memoText() cut their text down and go through windowText(), which
 * ignores case. The table in use is shared between threads as a pointer to const, so it has to be
 * filled before it is set.
 */
#include "base/LanguageTable.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_tableMutex;
std::shared_ptr<const LanguageTable> g_table;
} // namespace

std::shared_ptr<const LanguageTable> Base::currentLanguageTable()
{
    QMutexLocker lock(&g_tableMutex);
    // The caller's copy keeps its table alive even when another thread sets a new one meanwhile.
    return g_table;
}

void Base::setCurrentLanguageTable(std::shared_ptr<const LanguageTable> table)
{
    QMutexLocker lock(&g_tableMutex);
    g_table = std::move(table);
}

void LanguageTable::add(const QString &german, const QString &translation)
{
    // Positions are stored instead of pointers because appending can move the entries in memory.
    const qsizetype index = m_entries.size();
    m_entries.append({german, translation});
    if (!translation.isEmpty()) {
        // insert() would overwrite an existing key, so this test is what lets the first of several
        // equal entries win.
        if (!m_exact.contains(german))
            m_exact.insert(german, index);
        const QString folded = german.toCaseFolded();
        if (!m_forward.contains(folded))
            m_forward.insert(folded, index);
    }
    if (!german.isEmpty()) {
        const QString folded = translation.toCaseFolded();
        if (!m_backward.contains(folded))
            m_backward.insert(folded, index);
    }
}

std::optional<QString> LanguageTable::find(const QString &german) const
{
    const auto it = m_exact.constFind(german);
    if (it == m_exact.constEnd())
        return std::nullopt;
    return m_entries[*it].translation;
}

QString LanguageTable::translate(const QString &german) const
{
    if (const auto hit = find(german))
        return *hit;
    // With an entry "Datei" for "File", "Datei:" becomes "File:". The size test keeps a lone ":"
    // from being looked up as an empty text.
    if (german.size() > 1 && (german.endsWith(u':') || german.endsWith(u'!'))) {
        if (const auto hit = find(german.left(german.size() - 1)))
            return *hit + german.back();
    }
    return german;
}

std::optional<QString> LanguageTable::windowText(const QString &text, bool forward) const
{
    if (text.isEmpty())
        return std::nullopt;
    const QHash<QString, qsizetype> &index = forward ? m_forward : m_backward;
    const auto it = index.constFind(text.toCaseFolded());
    if (it == index.constEnd())
        return std::nullopt;
    const Entry &e = m_entries[*it];
    return forward ? e.translation : e.german;
}

std::pair<QString, QString> LanguageTable::splitTrailingRun(const QString &text)
{
    qsizetype cut = text.size();
    while (cut > 0) {
        const QChar c = text[cut - 1];
        if (c == u' ' || c == u':' || (c >= u'0' && c <= u'9'))
            --cut;
        else
            break;
    }
    // "Takt 10:" gives {"Takt", " 10:"}. A text of digits alone gives an empty base, which
    // windowText() rejects, so it stays unchanged.
    return {text.left(cut), text.mid(cut)};
}

QString LanguageTable::controlText(const QString &text, bool forward) const
{
    const auto [base, run] = splitTrailingRun(text);
    if (const auto hit = windowText(base, forward))
        return *hit + run;
    return text;
}

QString LanguageTable::menuText(const QString &caption, bool forward) const
{
    QString plain = caption;
    const qsizetype amp = plain.indexOf(u'&');
    if (amp >= 0)
        plain.remove(amp, 1);
    const QString result = controlText(plain, forward);
    // An unchanged result is taken as a miss, and the original caption is returned with its "&"
    // still in place.
    return result == plain ? caption : result;
}

QString LanguageTable::memoText(const QString &text, bool forward) const
{
    // "\r\n" is tried first, since such a text also ends with "\n" and would leave a stray "\r" in
    // the lookup.
    for (const QString &lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
        if (!text.endsWith(lineEnd))
            continue;
        if (const auto hit = windowText(text.left(text.size() - lineEnd.size()), forward))
            return *hit + lineEnd;
    }
    return text;
}
