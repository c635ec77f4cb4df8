#pragma once
// Language.ini (beside the program) and the language in use.
#include "base/LanguageTable.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

class IniFile;

namespace LanguageFile {
// Language.ini in the program folder.
QString defaultPath();
// Section names in file order (a missing or unreadable file has none).
QStringList sections(const QString &path);
// One section as a table: each line split at its first "=", both sides trimmed. A missing
// file or section gives an empty table.
LanguageTable readSection(const QString &path, const QString &section);
}

class Language : public QObject
{
    Q_OBJECT
public:
    static Language &instance();

    // German is the program's own language; it has no table.
    static QString german() { return QStringLiteral("Deutsch"); }

    // The language at start: the stored choice, or from the system's name for its
    // default language ("Deutsch", "Nederlands", otherwise "English").
    static QString chooseAtStart(const QString &stored, const QString &systemLanguageName);
    // The system's name for its default language, in that language.
    static QString systemLanguageName();

    // At start: reads Config/"Language" from the settings, chooses the language and loads
    // its table (the choice is not written back). Emits nothing: the windows translate
    // themselves forward once after this when !isGerman().
    void initialize(const IniFile &settings);

    QString current() const { return m_current; }
    bool isGerman() const { return m_current.compare(german(), Qt::CaseInsensitive) == 0; }
    // The entries of the language menu: the sections of Language.ini in file order
    // without the last one.
    QStringList available() const;

    // The language menu's choice: emits aboutToChange() (windows translate back to German
    // with the table still in use), writes Config/"Language", loads the new table and
    // emits changed() (windows translate forward).
    void setCurrent(const QString &name, IniFile &settings);

    // Loads a language's table without touching the settings (start, tests).
    void load(const QString &name);

    // A shortcut as the menus show it: German key names ("Strg+", "Entf") for German,
    // English names otherwise.
    static QString shortcutText(const QKeySequence &keys, bool germanNames);
    QString shortcutText(const QKeySequence &keys) const { return shortcutText(keys, isGerman()); }

    // The table in use (null with German).
    std::shared_ptr<const LanguageTable> table() const { return Base::currentLanguageTable(); }

    QString filePath() const;
    void setFilePathForTesting(const QString &path) { m_pathOverride = path; }

signals:
    void aboutToChange();
    void changed();

private:
    Language() = default;
    QString m_current = german();
    QString m_pathOverride;
};
