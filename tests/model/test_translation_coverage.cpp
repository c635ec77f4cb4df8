// Translation completeness over what the program really shows: every other test records
// each German text it passed to the language table (HARBIX_TRANSLATION_LOG; the window
// tests open every window and run their paths, the elided-text test in English and in
// Dutch). Each recorded text needs an entry in English and in Dutch; brand and protocol
// names, which read the same in every language, are listed once below. Texts that show
// the user's own names (of the sample configuration the tests load) are not the program's,
// nor are the made-up tables of the tests of the language table itself.
#include "base/Language.h"
#include "base/LanguageTable.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

namespace {

// Names that are the same in every language (makes, protocols, the product).
const QSet<QString> &languageIndependent()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char *n : {"Harbix", "Domora", "FS20", "FHT", "HMS", "Homematic", "Intertechno", "Trust", "Somfy", "Somfy RTS",
                              "GIRA", "Berker", "Jung", "Uniroll", "Romotec", "SIRO", "Olympia", "Olympia Protect", "Philips Hue",
                              "Hue", "Sonos", "Alexa", "HTTP", "HTTPS", "UDP", "TCP", "FTP", "SSDP", "DNS", "DHCP", "IP", "MAC",
                              "SSID", "WLAN", "WiFi", "LAN", "IR", "OK", "Pronto", "Oregon Scientific", "ELV", "Elro",
                              "Kaku", "DuoFern", "Rademacher", "Arduino", "NTP", "IKEA", "OWM", "Openweathermap",
                              "SIRO ERB", "GIRA, Berker, Jung, Somfy"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return names;
}

// A word has two letters at least; "25,0°C", "4000 K", "x" are values and signs.
bool hasLetter(const QString &text)
{
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter() ? 1 : 0;
    return letters >= 2;
}

// The recorded programs that look up made-up texts in made-up tables.
bool recordsOwnTables(const QString &file)
{
    return file == QLatin1String("test_language.txt") || file == QLatin1String("test_messages.txt");
}

// The names of the sample configuration: zones, actuators, their button names, scenes, markers.
QStringList sampleNames()
{
    Configuration cfg;
    Model::BuildSampleConfiguration(cfg);
    QStringList names;
    std::function<void(const ActuatorNode &)> actuators = [&](const ActuatorNode &n) {
        for (const auto &c : n.children()) {
            for (const QString &t : {c->data.Name, c->data.Button1, c->data.Button2})
                if (t.size() > 2)
                    names << t;
            actuators(*c);
        }
    };
    actuators(cfg.actuators);
    for (const auto &scene : cfg.scenes.children()) {
        if (scene->data.text.size() > 2)
            names << scene->data.text;
        for (const auto &action : scene->children())
            if (action->data.text.size() > 2)
                names << action->data.text;
    }
    for (const MarkerInfo &m : cfg.markers)
        if (m.markerName.size() > 2)
            names << m.markerName;
    names.removeDuplicates();
    return names;
}

bool showsSampleName(const QString &text)
{
    static const QStringList names = sampleNames();
    for (const QString &n : names)
        if (text.contains(n))
            return true;
    return false;
}

QString unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n == u't' ? QChar(u'\t') : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The lookups the program makes: Translate's rules for "T", the window rules (first "&"
// removed, a trailing run of blanks, digits and ":" kept, a memo's line end) for "W".
bool covered(const LanguageTable &table, const QList<LanguageTable> &all, const QString &kind, const QString &german)
{
    if (kind == QLatin1String("T")) {
        // Same-word entries ("Code=Code") count: find, not a changed text.
        const QString bare = german.endsWith(u':') || german.endsWith(u'!') ? german.chopped(1) : german;
        return table.find(german) || (bare != german && table.find(bare)) || languageIndependent().contains(bare.trimmed())
               || !hasLetter(german);
    }
    QString text = german;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    while (text.startsWith(u'\n') || text.startsWith(u'\r'))
        text.remove(0, 1);
    const qsizetype amp = text.indexOf(u'&');
    if (amp >= 0)
        text.remove(amp, 1);
    const QString base = LanguageTable::splitTrailingRun(text).first;
    if (!hasLetter(base) || languageIndependent().contains(base.trimmed()) || languageIndependent().contains(text.trimmed()))
        return true;
    if (table.windowText(base, true).has_value())
        return true;
    // A window built in a language shows its texts already translated, and a list that
    // the windows rebuild after a switch still shows the last language's texts when the
    // pass reaches it: a translation in any language is an entry too.
    for (const LanguageTable &t : all)
        if (t.windowText(base, false).has_value())
            return true;
    return false;
}

} // namespace

class TestTranslationCoverage : public QObject
{
    Q_OBJECT
private slots:
    void everyShownTextHasAnEntry_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Nederlands") << "Nederlands";
    }
    void everyShownTextHasAnEntry()
    {
        QFETCH(QString, language);
        const QString shipped = QDir(qEnvironmentVariable("HARBIX_SOURCE_DIR")).filePath(QStringLiteral("data/Language.ini"));
        const LanguageTable table = LanguageFile::readSection(shipped, language);
        QVERIFY(!table.isEmpty());
        const QList<LanguageTable> all{LanguageFile::readSection(shipped, QStringLiteral("English")),
                                       LanguageFile::readSection(shipped, QStringLiteral("Nederlands"))};

        const QDir logs(qEnvironmentVariable("HARBIX_TRANSLATION_LOG"));
        const QStringList files = logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(QStringLiteral("nothing recorded in %1: the other tests record, ctest runs them first")
                                                  .arg(logs.path())));
        QStringList missing;
        int recorded = 0;
        QSet<QString> seen;
        for (const QString &name : files) {
            if (recordsOwnTables(name))
                continue;
            QFile f(logs.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const QStringList fields = QString::fromUtf8(raw).split(u'\t');
                if (fields.size() != 3)
                    continue;
                // Texts looked up while German was in use need every language; a window
                // text looked up in one language needs that language.
                const QString kind = fields[0];
                if (fields[1] != QLatin1String("Deutsch") && fields[1] != language)
                    continue;
                const QString german = unescape(fields[2]);
                ++recorded;
                if (!covered(table, all, kind, german) && !showsSampleName(german)) {
                    const QString entry = german + QStringLiteral("  [") + name.chopped(4) + u']';
                    if (!seen.contains(german)) {
                        seen.insert(german);
                        missing << entry;
                    }
                }
            }
        }
        // The window tests alone pass several hundred texts.
        QVERIFY2(recorded > 300, qPrintable(QString::number(recorded)));
        missing.sort();
        for (const QString &m : std::as_const(missing))
            qWarning("no %s entry: %s", qPrintable(language), qPrintable(m));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 texts without an entry in %2:\n").arg(missing.size()).arg(language)
                                               + missing.mid(0, 5).join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestTranslationCoverage)
#include "test_translation_coverage.moc"
