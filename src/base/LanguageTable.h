#pragma once
// One language of Language.ini in memory: German texts and their translations, in file order.
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class LanguageTable
{
public:
    struct Entry
    {
        QString german;
        QString translation;
    };

    void add(const QString &german, const QString &translation);
    // The language's name (its section in Language.ini).
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<Entry> &entries() const { return m_entries; }

    // The first entry whose German text equals the text exactly; entries with an empty
    // translation do not count (they would blank the text).
    std::optional<QString> find(const QString &german) const;

    // The lookup of shown texts: exact entry, else the text without a trailing ":" or
    // "!" and that character appended again, else the text unchanged.
    QString translate(const QString &german) const;

    // Window texts, both directions (forward: German -> language, else back to German):
    // the first entry whose source side equals the text ignoring case and whose other
    // side is not empty.
    std::optional<QString> windowText(const QString &text, bool forward) const;
    // Captions of controls: a trailing run of blanks, digits and ":" is kept, the rest is
    // looked up ("Kanal 3" -> "Channel 3"). Unchanged when there is no entry.
    QString controlText(const QString &text, bool forward) const;
    // Menu items: as controlText, on the caption with its first "&" removed.
    QString menuText(const QString &caption, bool forward) const;
    // Memos: the whole text is compared with the source side followed by a line break.
    QString memoText(const QString &text, bool forward) const;

    // The split controlText uses: {base, trailing run}.
    static std::pair<QString, QString> splitTrailingRun(const QString &text);

private:
    QString m_name;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_exact; // German text -> first entry with a translation
    QHash<QString, qsizetype> m_forward; // case-folded German -> first entry with a translation
    QHash<QString, qsizetype> m_backward; // case-folded translation -> first entry with a German text
};

namespace Base {
// The table Translate uses (null while German is in use). Safe to call from any thread.
std::shared_ptr<const LanguageTable> currentLanguageTable();
void setCurrentLanguageTable(std::shared_ptr<const LanguageTable> table);
} // namespace Base
