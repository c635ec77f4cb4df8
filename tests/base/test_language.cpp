/*
 * Checks the translation of a program whose source texts are German. LanguageFile reads one
 * section of a table file into a LanguageTable with the German text as key; Language holds the
 * table of the current language and announces changes, and Translate() looks texts up in it.
 * Language is a single shared object, so initTestCase() points it at a small table file first and
 * cleanup() returns it to German after each test. The last test leaves that table aside and checks
 * the file that ships with the program.
 */
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Translate.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each odd line serves a test: a second Kanal, a key ending in a mark, an empty translation,
// several equals signs and a key in brackets. Deutsch has no entries because German is the
// language of the keys.
const QByteArray kTable = "[Deutsch]\r\n"
                          "[English]\r\n"
                          "Bitte w\xE4hlen Sie einen Aktor=Please choose an actuator\r\n"
                          "Kanal = Channel \r\n"
                          "Datei=File\r\n"
                          "Neu=New\r\n"
                          "Fertig!=Done (with mark)!\r\n"
                          "a=b=c\r\n"
                          "Leer=\r\n"
                          "Zeile=Line\r\n"
                          "Kanal=Second channel entry\r\n"
                          "[Kein Aktor]=[No actuator]\r\n"
                          "[Nederlands]\r\n"
                          "Kanal=Kanaal\r\n"
                          "Datei=Bestand\r\n"
                          "[Vorlage]\r\n"
                          "Kanal=\r\n";
} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    // Runs once before the other tests. The file has to be written before a test loads a language,
    // and the settings folder is redirected so that the user's own is not used.
    void initTestCase()
    {
        m_file = m_dir.filePath("Language.ini");
        writeAll(m_file, kTable);
        AppPaths::setSettingsFolderForTesting(m_dir.filePath("appdata"));
        Language::instance().setFilePathForTesting(m_file);
    }
    // Also runs after each data row, so no row starts with the language that an earlier one
    // loaded.
    void cleanup() { Language::instance().load(Language::german()); }

    void readsSectionsInFileOrder()
    {
        QCOMPARE(LanguageFile::sections(m_file), QStringList({"Deutsch", "English", "Nederlands", "Vorlage"}));
        // The language menu leaves the last section out.
        QCOMPARE(Language::instance().available(), QStringList({"Deutsch", "English", "Nederlands"}));
    }

    void splitsAtFirstEqualsAndTrims()
    {
        // The section name is matched without regard to case; the keys inside are not, as
        // translateRules_data() shows.
        const LanguageTable t = LanguageFile::readSection(m_file, "english");
        QCOMPARE(t.find("Kanal"), std::optional<QString>("Channel")); // first entry wins, trimmed
        QCOMPARE(t.find("a"), std::optional<QString>("b=c"));
        // The line a=b=c is cut at the first equals sign, so its key is "a" and never "a=b".
        QCOMPARE(t.find("a=b"), std::nullopt);
        QCOMPARE(t.find(QString::fromUtf16(u"Bitte wählen Sie einen Aktor")),
                 std::optional<QString>("Please choose an actuator"));
        // A German text in brackets is an entry, not a section.
        QCOMPARE(t.find("[Kein Aktor]"), std::optional<QString>("[No actuator]"));
        QCOMPARE(LanguageFile::readSection(m_file, "Nederlands").size(), 2);
    }

    void missingFileOrSectionGivesEmptyTable()
    {
        QVERIFY(LanguageFile::readSection(m_dir.filePath("none.ini"), "English").isEmpty());
        QVERIFY(LanguageFile::sections(m_dir.filePath("none.ini")).isEmpty());
        QVERIFY(LanguageFile::readSection(m_file, "Klingonisch").isEmpty());
        // Loading an unknown language is no error: lookups find nothing and give the German text
        // back.
        Language::instance().load("Klingonisch");
        QCOMPARE(Translate("Kanal"), QString("Kanal"));
    }

    void translateRules_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("expected");
        // The text is looked up as it stands first. Only if that fails is one final colon or
        // exclamation mark taken off, the rest looked up, and the mark added again: "Kanal:" gives
        // "Kanal", then "Channel", then "Channel:".
        QTest::newRow("exact") << "English" << "Datei" << "File";
        QTest::newRow("colon appended again") << "English" << "Kanal:" << "Channel:";
        QTest::newRow("exclamation appended again") << QString("English") << QString::fromUtf16(u"Bitte wählen Sie einen Aktor!")
                                                    << "Please choose an actuator!";
        // The order matters here: the table has "Fertig!" but no "Fertig", so stripping first
        // would miss the entry.
        QTest::newRow("exact entry with mark before stripping") << "English" << "Fertig!" << "Done (with mark)!";
        QTest::newRow("exact is case-sensitive") << "English" << "datei" << "datei";
        // Taking one mark off leaves "Kanal:", which has no entry, and no second mark is tried.
        QTest::newRow("only one mark is stripped") << "English" << "Kanal::" << "Kanal::";
        QTest::newRow("no entry stays German") << "English" << "Unbekannt" << "Unbekannt";
        QTest::newRow("no entry with colon stays German") << "English" << "Unbekannt:" << "Unbekannt:";
        // An entry that is not translated yet must not leave the user with a blank text.
        QTest::newRow("empty translation stays German") << "English" << "Leer" << "Leer";
        QTest::newRow("other language") << "Nederlands" << "Datei:" << "Bestand:";
        QTest::newRow("German has no table") << "Deutsch" << "Datei" << "Datei";
        // Taking the mark off leaves an empty text, which must find nothing, so the colon comes
        // back alone.
        QTest::newRow("lone colon") << "English" << ":" << ":";
    }
    void translateRules()
    {
        QFETCH(QString, language);
        QFETCH(QString, german);
        QFETCH(QString, expected);
        Language::instance().load(language);
        QCOMPARE(Translate(german), expected);
    }

    void windowTextsBothWays_data()
    {
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        // Window texts ignore case, unlike Translate(), which returns "datei" unchanged.
        QTest::newRow("caption ignores case") << "DATEI" << "File";
        // The blank and the digits are set aside, "Kanal" is looked up, and the tail is put back.
        // In the next row the tail is " 12:", colon included.
        QTest::newRow("trailing number kept") << "Kanal 3" << "Channel 3";
        QTest::newRow("blank digits colon run") << "Kanal 12:" << "Channel 12:";
        QTest::newRow("no entry") << "Unbekannt 3" << "Unbekannt 3";
    }
    void windowTextsBothWays()
    {
        QFETCH(QString, german);
        QFETCH(QString, english);
        const LanguageTable t = LanguageFile::readSection(m_file, "English");
        // The second argument is the direction: true turns German into the other language, false
        // turns it back.
        QCOMPARE(t.controlText(german, true), english);
        // The way back gives the spelling of the table, "Datei" for "DATEI", so the comparison
        // ignores case. A text without an entry has nothing to turn back.
        if (english != german)
            QCOMPARE(t.controlText(english, false).toLower(), german.toLower());
    }

    void menuAndMemoTexts()
    {
        const LanguageTable t = LanguageFile::readSection(m_file, "English");
        // The & that marks the access key is ignored for the lookup and missing from the
        // translation. A text without an entry keeps it.
        QCOMPARE(t.menuText("&Datei", true), QString("File"));
        QCOMPARE(t.menuText("&Unbekannt", true), QString("&Unbekannt"));
        QCOMPARE(t.memoText("Zeile\r\n", true), QString("Line\r\n"));
        // Only a line closed by CR LF is looked up. The same word without a line end stays as it
        // is, although the table has an entry for it.
        QCOMPARE(t.memoText("Zeile", true), QString("Zeile"));
        // An entry with an empty side is not used for window texts.
        QCOMPARE(t.windowText("Leer", true), std::nullopt);
        // On the way back an empty text would otherwise match the empty translation of "Leer" and
        // put that word into every empty control.
        QCOMPARE(t.windowText("", false), std::nullopt);
    }

    void languageAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored wins") << "Nederlands" << "Deutsch" << "Nederlands";
        // The system's name for the language may carry a country, so "Deutsch (Schweiz)" still
        // selects Deutsch.
        QTest::newRow("system German") << "" << "Deutsch (Schweiz)" << "Deutsch";
        QTest::newRow("system Dutch") << "" << "Nederlands" << "Nederlands";
        QTest::newRow("anything else English") << "" << QString::fromUtf16(u"français") << "English";
    }
    void languageAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(Language::chooseAtStart(stored, system), expected);
    }

    void initializeDoesNotWriteTheChoice()
    {
        IniFile ini(m_dir.filePath("start.ini"));
        Language::instance().initialize(ini);
        // A language derived from the system is not saved. With nothing stored, the next start
        // looks at the system again, so the file holds only what was put there on purpose.
        QVERIFY(!ini.hasKey("Config", "Language"));
        ini.writeString("Config", "Language", "English");
        Language::instance().initialize(ini);
        QCOMPARE(Language::instance().current(), QString("English"));
        QCOMPARE(Translate("Datei"), QString("File"));
        // A hand-edited name in other letter case finds the section as the file spells it.
        ini.writeString("Config", "Language", "nederlands");
        Language::instance().initialize(ini);
        QCOMPARE(Language::instance().current(), QString("Nederlands"));
        QCOMPARE(Translate("Datei"), QString("Bestand"));
    }

    void switchingTranslatesBackThenForward()
    {
        IniFile ini(m_dir.filePath("switch.ini"));
        Language &lang = Language::instance();
        // A table must be loaded first, because the slot for aboutToChange uses table() without a
        // null check.
        lang.load("English");
        QStringList seen;
        auto a = connect(&lang, &Language::aboutToChange, this, [&] {
            // Still the old table: windows turn their texts back to German with it.
            seen << lang.table()->controlText("Channel 3", false);
        });
        auto b = connect(&lang, &Language::changed, this, [&] { seen << Translate("Kanal:") << Translate("Neu"); });
        // The order inside this call is what the test is about: aboutToChange comes while the old
        // table is still in place, and changed comes when the new one answers. Otherwise "Channel
        // 3" could not be turned back to "Kanal 3" before the Dutch texts are looked up.
        lang.setCurrent("Nederlands", ini);
        // The language object outlives this test and both lambdas write to the local list, so the
        // connections have to end here.
        disconnect(a);
        disconnect(b);
        // "Neu" has no Dutch entry: it shows German, not the English of before.
        QCOMPARE(seen, QStringList({"Kanal 3", "Kanaal:", "Neu"}));
        QCOMPARE(ini.readString("Config", "Language"), QString("Nederlands"));
        QVERIFY(!lang.isGerman());
        lang.setCurrent("Deutsch", ini);
        // German has no table at all, so table() is null and callers have to check before they use
        // it.
        QVERIFY(!lang.table());
        QCOMPARE(Translate("Kanal"), QString("Kanal"));
    }

    void shortcutNamesFollowLanguage()
    {
        const QKeySequence del(Qt::CTRL | Qt::Key_Delete);
        // The flag selects German key names. Digits are the same in both languages, so only the
        // modifier changes in the last check.
        QCOMPARE(Language::shortcutText(del, true), QString("Strg+Entf"));
        QCOMPARE(Language::shortcutText(del, false), QString("Ctrl+Del"));
        QCOMPARE(Language::shortcutText(QKeySequence(Qt::CTRL | Qt::Key_1), true), QString("Strg+1"));
    }

    // The table that ships beside the program: Windows-1252 with CR LF line ends, German
    // first, the blank template last; English, Dutch and the template have the same keys,
    // each once, every translation filled and every template value empty. (Which texts
    // the program shows is checked by test_translation_coverage.)
    void shippedTableIsComplete()
    {
        // The path starts at the folder named in the environment. If the variable is not set, it
        // is relative to the current folder.
        const QString shipped = QDir(qEnvironmentVariable("HARBIX_SOURCE_DIR")).filePath("data/Language.ini");
        QFile file(shipped);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(shipped));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Equal counts mean that each LF belongs to a CR LF pair, and the next line says the same
        // for each CR. One bare LF would make the right side larger by one.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
        // Windows-1252: the German letters are single bytes (the file is no UTF-8).
        QVERIFY(bytes.contains("\xDC" "bertragen="));
        QVERIFY(!bytes.contains("\xC3\x9C"));

        const QStringList sections = LanguageFile::sections(shipped);
        QCOMPARE(sections, QStringList({"Deutsch", "English", "Nederlands", "Vorlage"}));
        QCOMPARE(LanguageFile::readSection(shipped, "Deutsch").size(), 0);

        // Returns the keys of a section in file order and checks each entry on the way. The flag
        // says whether translations have to be filled or, for the template, empty.
        const auto keysOf = [&](const QString &section, bool filled) {
            QStringList keys;
            QSet<QString> seen;
            const LanguageTable table = LanguageFile::readSection(shipped, section);
            for (const auto &e : table.entries()) {
                // A failing QVERIFY2 executes a plain return, which would not compile in a lambda
                // that returns a list. The inner lambda returns nothing, so the macro fits; after
                // a failure the loop goes on with the next entry.
                [&] {
                    QVERIFY2(!seen.contains(e.german), qPrintable(section + ", twice: " + e.german));
                    // The two sides must differ: a filled translation gives false against true, an
                    // empty template value gives true against false.
                    QVERIFY2(e.translation.isEmpty() != filled, qPrintable(section + ": " + e.german + "=" + e.translation));
                }();
                seen.insert(e.german);
                keys << e.german;
            }
            return keys;
        };
        const QStringList en = keysOf("English", true);
        const QStringList nl = keysOf("Nederlands", true);
        const QStringList template_ = keysOf("Vorlage", false);
        // Gives the texts of the first list that the second lacks, so a failed comparison can show
        // the keys concerned and not just different sizes.
        const auto missingFrom = [](const QStringList &from, const QStringList &in) {
            const QSet<QString> have(in.begin(), in.end());
            QStringList out;
            for (const QString &k : from)
                if (!have.contains(k))
                    out << k;
            return out;
        };
        // A key set matches only if nothing is missing in either direction. Dutch and the template
        // are each compared with English, which makes them equal to each other too.
        QCOMPARE(missingFrom(en, nl), QStringList());
        QCOMPARE(missingFrom(nl, en), QStringList());
        QCOMPARE(missingFrom(en, template_), QStringList());
        QCOMPARE(missingFrom(template_, en), QStringList());

        // Texts the program shows, with the translations the user reads.
        const LanguageTable enTable = LanguageFile::readSection(shipped, "English");
        const LanguageTable nlTable = LanguageFile::readSection(shipped, "Nederlands");
        const struct
        {
            const char16_t *german, *english, *dutch;
        } shown[] = {
            {u"Meldung nicht mehr anzeigen", u"Do not show this message again", u"Dit bericht niet meer tonen"},
            {u"Übertragen", u"Transfer", u"Overdragen"},
            {u"Der Speicher ist voll!", u"The memory is full!", u"Het geheugen is vol!"},
            {u"(h:m)", u"(h:m)", u"(u:m)"},
            {u"HTTP Port:", u"HTTP port:", u"HTTP-poort:"},
            {u"Marker", u"Marker", u"Marker"},
            {u"Die Übertragung steht in dieser Version noch nicht zur Verfügung!", u"The transfer is not available in this version!",
             u"De overdracht is in deze versie nog niet beschikbaar!"},
        };
        for (const auto &row : shown) {
            const QString g = QString::fromUtf16(row.german);
            // Asks the tables directly instead of Translate(), so the current language stays
            // German and both languages can be checked in one pass.
            QCOMPARE(enTable.translate(g), QString::fromUtf16(row.english));
            QCOMPARE(nlTable.translate(g), QString::fromUtf16(row.dutch));
        }
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
