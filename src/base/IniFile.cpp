/*
 * Reads and edits INI files as a list of lines. Every read loads the file again, and every change
 * loads it, alters the affected lines and saves the whole, so nothing is cached and two objects on
 * one path see each other's writes. Lines that are not touched, comments included, keep their
 * text. Names are compared without regard to case, and the first match counts.
 */
#include "base/IniFile.h"

#include "base/AppPaths.h"
#include "base/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <optional>
#include <vector>

namespace {

// A settings file is a few kilobytes; anything far larger is not ours and is not parsed.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Only text is written back; kind, name and value serve the lookup. Code that changes a key must
// therefore set text as well as value.
struct Line
{
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString text; // the line as it is in the file
    QString name; // section or key name
    QString value; // key value, trimmed
};

struct Document
{
    std::vector<Line> lines;
    bool readable = true; // false: the file exists but cannot be read; writing would lose it
};

Line parseLine(const QString &raw)
{
    Line line;
    line.text = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        line.kind = Line::Section;
        // The last bracket closes the name, so "[a]b]" is section "a]b"; a header without a
        // closing bracket is still accepted.
        line.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        return line;
    }
    // The first "=" splits the line: "a=b=c" is key "a" with value "b=c".
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line; // no key name: ignored, kept as it is
    line.kind = Line::Key;
    line.name = t.left(eq).trimmed();
    line.value = t.mid(eq + 1).trimmed();
    return line;
}

// A missing file gives an empty but readable document, so the first write can create it. A file
// that is too large or cannot be opened is marked unreadable: reads then find no keys, and writes
// are refused.
Document load(const QString &path)
{
    Document doc;
    QFile file(path);
    if (!file.exists())
        return doc;
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        doc.readable = false;
        return doc;
    }
    // CR LF, LF and a lone CR all end a line, as the profile functions read them.
    QString text = Cp1252::toUnicode(file.readAll());
    // CR LF must go first; replacing the lone CR earlier would turn each CR LF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const QStringList raw = text.split(u'\n');
    doc.lines.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // "a\nb\n" splits into "a", "b" and an empty piece. Keeping that piece would add a blank
        // line with each save.
        if (i == raw.size() - 1 && raw[i].isEmpty())
            break; // the line end after the last line
        doc.lines.push_back(parseLine(raw[i]));
    }
    return doc;
}

bool save(const QString &path, const Document &doc)
{
    if (!doc.readable)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString text;
    // Each line gets CR LF, whatever ended it when it was read.
    for (const Line &l : doc.lines) {
        text += l.text;
        text += QLatin1String("\r\n");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Cp1252::fromUnicode(text));
    return file.commit();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first section header with that name, or -1.
qsizetype findSection(const Document &doc, const QString &section)
{
    // With repeated headers only the first is found, so keys under a later one of the same name
    // are not seen by findKey.
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Line::Section && sameName(doc.lines[i].name, section))
            return qsizetype(i);
    return -1;
}

// One past the last line that belongs to the section starting at header.
qsizetype sectionEnd(const Document &doc, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < qsizetype(doc.lines.size()) && doc.lines[i].kind != Line::Section)
        ++i;
    return i;
}

qsizetype findKey(const Document &doc, const QString &section, const QString &key)
{
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return -1;
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Key && sameName(doc.lines[i].name, key))
            return i;
    return -1;
}

// As the profile API returns it: a value enclosed in matching quotes loses them.
QString unquote(const QString &value)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Tells a missing key (nullopt) from a key with an empty value (empty string); the readers use
// their default only for the first or when the value does not parse.
std::optional<QString> lookup(const QString &path, const QString &section, const QString &key)
{
    const Document doc = load(path);
    const qsizetype i = findKey(doc, section, key);
    if (i < 0)
        return std::nullopt;
    return unquote(doc.lines[i].value);
}

// A line break inside a value would end the line and turn the rest into other keys.
QString singleLine(const QString &value)
{
    QString v = value;
    // The pair goes first so that one line break becomes one space, not two.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

// Accepts an optional sign, then decimal digits or hex after "$" or "0x": "-$1F" gives -31.
// Anything else gives nullopt.
std::optional<int> parseInteger(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qlonglong v = 0;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // toLongLong takes a sign itself, so without this check "--5" would be read as 5.
    if (!ok || t.startsWith(u'-') || t.startsWith(u'+'))
        return std::nullopt;
    if (negative)
        v = -v;
    // "$FFFFFFFF" is 4294967295 and does not fit an int, so it is refused, not wrapped to -1.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

// An empty value is returned as it is; def stands in only for a missing key.
QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return lookup(m_path, section, key).value_or(def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const auto value = lookup(m_path, section, key);
    if (!value)
        return def;
    return parseInteger(*value).value_or(def);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const auto value = lookup(m_path, section, key);
    if (!value)
        return def;
    if (value->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as true unless zero; other words, such as "yes", give def.
    const auto n = parseInteger(*value);
    return n ? *n != 0 : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return lookup(m_path, section, key).has_value();
}

QStringList IniFile::sections() const
{
    const Document doc = load(m_path);
    QStringList result;
    for (const Line &l : doc.lines)
        if (l.kind == Line::Section) {
            // A repeated name is listed once, in the spelling that comes first.
            bool seen = false;
            for (const QString &s : result)
                seen = seen || sameName(s, l.name);
            if (!seen)
                result << l.name;
        }
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    const Document doc = load(m_path);
    QStringList result;
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return result;
    // Only the first section of that name is listed, matching what the readers can find.
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Key) {
            bool seen = false;
            for (const QString &k : result)
                seen = seen || sameName(k, doc.lines[i].name);
            if (!seen)
                result << doc.lines[i].name;
        }
    return result;
}

// Replaces the first line of the key or adds a new one, creating the section if needed. Returns
// true also when the file already holds the value, without saving.
bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Document doc = load(m_path);
    if (!doc.readable)
        return false;
    const QString v = singleLine(value);
    const qsizetype existing = findKey(doc, section, key);
    if (existing >= 0) {
        Line &l = doc.lines[existing];
        // Stored values are trimmed, so the new one is trimmed for the comparison; quotes still
        // count as a difference.
        if (l.value == v.trimmed())
            return true; // nothing to change
        // The key keeps the spelling it has in the file, not the caller's.
        l.text = l.name + u'=' + v;
        l.value = v.trimmed();
        return save(m_path, doc);
    }
    Line line = parseLine(key + u'=' + v);
    line.name = key;
    line.value = v.trimmed();
    const qsizetype header = findSection(doc, section);
    if (header < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section;
        head.text = u'[' + section + u']';
        doc.lines.push_back(head);
        doc.lines.push_back(line);
    } else {
        // After the section's last non-blank line, so a blank line before the next
        // section stays where it is.
        qsizetype at = sectionEnd(doc, header);
        // With the header at 0, a key at 1, a blank line at 2 and the next section at 3, "at"
        // moves from 3 to 2 and the new key goes in before the blank line. The header limit keeps
        // the key inside a section that has only blank lines.
        while (at - 1 > header && doc.lines[at - 1].text.trimmed().isEmpty())
            --at;
        doc.lines.insert(doc.lines.begin() + at, line);
    }
    return save(m_path, doc);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    // Written as digits, which readBool takes through parseInteger and readInteger can read too.
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::eraseKey(const QString &section, const QString &key)
{
    Document doc = load(m_path);
    if (!doc.readable)
        return false;
    bool removed = false;
    // Every line of that key in the section, so no older duplicate reappears.
    for (qsizetype i = findKey(doc, section, key); i >= 0; i = findKey(doc, section, key)) {
        // Erasing shifts the later lines, so the loop searches again instead of keeping an index.
        doc.lines.erase(doc.lines.begin() + i);
        removed = true;
    }
    // Nothing to remove counts as success, and the file is neither rewritten nor created.
    return removed ? save(m_path, doc) : true;
}

bool IniFile::eraseSection(const QString &section)
{
    Document doc = load(m_path);
    if (!doc.readable)
        return false;
    bool removed = false;
    // Repeated until no header of that name is left, or a later section with the same name would
    // take the place of the erased one. Comments and blank lines up to the next header go with it.
    for (qsizetype h = findSection(doc, section); h >= 0; h = findSection(doc, section)) {
        doc.lines.erase(doc.lines.begin() + h, doc.lines.begin() + sectionEnd(doc, h));
        removed = true;
    }
    return removed ? save(m_path, doc) : true;
}

IniFile IniFile::harbix()
{
    // inSettings creates the settings folder on the way, so the path is ready for a first write.
    return IniFile(AppPaths::inSettings(QStringLiteral("Harbix.ini")));
}
