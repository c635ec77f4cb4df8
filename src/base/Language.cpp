/*
 * Parses a sectioned text file into translation tables and switches the program between them. Each
 * query reads the file afresh: readLines() supplies the lines, sectionHeader() finds the
 * boundaries, and sections() and readSection() build on both. Language itself keeps just the
 * current name and a path override; the table goes to Base::setCurrentLanguageTable(), with null
 * standing for German. In setCurrent() the order matters, because listeners to aboutToChange()
 * still need the old table that load() then replaces.
 */
#include "base/Language.h"

#include "base/AppPaths.h"
#include "base/Cp1252.h"
#include "base/IniFile.h"

#include <QFile>
#include <QHash>
#include <QLocale>

namespace {

// The shipped table is a few hundred kilobytes; a file far larger is not read.
constexpr qint64 kMaxLanguageFile = 32 * 1024 * 1024;

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A missing file reports size 0 and then fails to open, so it ends up as an empty list like an
    // oversized one.
    if (file.size() > kMaxLanguageFile || !file.open(QIODevice::ReadOnly))
        return {};
    QString text = Cp1252::toUnicode(file.readAll());
    // Pairs go first: replacing single "\r" before this would turn each "\r\n" into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

// "[name]" starts a section. German texts may begin with "[" too, so a line with an "="
// is always an entry.
bool sectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    // "[Ein]=[On]" also starts and ends with brackets; the "=" is what marks it as an entry.
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']') || t.contains(u'='))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

} // namespace

namespace LanguageFile {

QString defaultPath()
{
    return AppPaths::inProgram(QStringLiteral("Language.ini"));
}

QStringList sections(const QString &path)
{
    QStringList result;
    QString name;
    for (const QString &line : readLines(path))
        if (sectionHeader(line, &name)) {
            bool seen = false;
            for (const QString &s : result)
                seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                result << name;
        }
    return result;
}

LanguageTable readSection(const QString &path, const QString &section)
{
    LanguageTable table;
    bool inside = false;
    QString name;
    for (const QString &line : readLines(path)) {
        if (sectionHeader(line, &name)) {
            // Each matching header switches this on again, so a section that occurs twice is
            // merged into one table.
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inside)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The ";" test is needed for comments that contain "=", such as "; a=b", which would
        // otherwise become entries.
        if (eq < 0 || line.trimmed().startsWith(u';'))
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        table.add(key, line.mid(eq + 1).trimmed());
    }
    return table;
}

} // namespace LanguageFile

Language &Language::instance()
{
    static Language *language = new Language;
    return *language;
}

QString Language::chooseAtStart(const QString &stored, const QString &systemLanguageName)
{
    // The stored name is not checked against the file here; blanks alone count as no choice.
    if (!stored.trimmed().isEmpty())
        return stored.trimmed();
    if (systemLanguageName.contains(QLatin1String("Deutsch"), Qt::CaseInsensitive))
        return german();
    if (systemLanguageName.contains(QLatin1String("Nederlands"), Qt::CaseInsensitive))
        return QStringLiteral("Nederlands");
    return QStringLiteral("English");
}

QString Language::systemLanguageName()
{
    return QLocale::system().nativeLanguageName();
}

QString Language::filePath() const
{
    return m_pathOverride.isEmpty() ? LanguageFile::defaultPath() : m_pathOverride;
}

void Language::initialize(const IniFile &settings)
{
    const QString stored = settings.readString(QStringLiteral("Config"), QStringLiteral("Language"));
    load(chooseAtStart(stored, systemLanguageName()));
}

QStringList Language::available() const
{
    QStringList names = LanguageFile::sections(filePath());
    // removeLast() must not be called on an empty list, which is what a missing file gives.
    if (!names.isEmpty())
        names.removeLast();
    return names;
}

void Language::load(const QString &name)
{
    // A stored name in other letter case means the section as the file spells it, so the
    // language menu finds its item.
    m_current = name;
    for (const QString &section : LanguageFile::sections(filePath()))
        if (section.compare(name, Qt::CaseInsensitive) == 0)
            m_current = section;
    if (isGerman()) {
        Base::setCurrentLanguageTable(nullptr);
        return;
    }
    // A name without a section still becomes current, with an empty table whose lookups return the
    // German text unchanged.
    LanguageTable table = LanguageFile::readSection(filePath(), name);
    table.setName(m_current);
    Base::setCurrentLanguageTable(std::make_shared<const LanguageTable>(std::move(table)));
}

void Language::setCurrent(const QString &name, IniFile &settings)
{
    emit aboutToChange();
    settings.writeString(QStringLiteral("Config"), QStringLiteral("Language"), name);
    load(name);
    emit changed();
}
