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
    void initTestCase()
    {
        m_file = m_dir.filePath("Language.ini");
        writeAll(m_file, kTable);
        AppPaths::setSettingsFolderForTesting(m_dir.filePath("appdata"));
        Language::instance().setFilePathForTesting(m_file);
    }
    void cleanup() { Language::instance().load(Language::german()); }

    void readsSectionsInFileOrder()
    {
        QCOMPARE(LanguageFile::sections(m_file), QStringList({"Deutsch", "English", "Nederlands", "Vorlage"}));
        // The language menu leaves the last section out.
        QCOMPARE(Language::instance().available(), QStringList({"Deutsch", "English", "Nederlands"}));
    }

    void splitsAtFirstEqualsAndTrims()
    {
        const LanguageTable t = LanguageFile::readSection(m_file, "english");
        QCOMPARE(t.find("Kanal"), std::optional<QString>("Channel")); // first entry wins, trimmed
        QCOMPARE(t.find("a"), std::optional<QString>("b=c"));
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
        Language::instance().load("Klingonisch");
        QCOMPARE(Translate("Kanal"), QString("Kanal"));
    }

    void translateRules_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "English" << "Datei" << "File";
        QTest::newRow("colon appended again") << "English" << "Kanal:" << "Channel:";
        QTest::newRow("exclamation appended again") << QString("English") << QString::fromUtf16(u"Bitte wählen Sie einen Aktor!")
                                                    << "Please choose an actuator!";
        QTest::newRow("exact entry with mark before stripping") << "English" << "Fertig!" << "Done (with mark)!";
        QTest::newRow("exact is case-sensitive") << "English" << "datei" << "datei";
        QTest::newRow("only one mark is stripped") << "English" << "Kanal::" << "Kanal::";
        QTest::newRow("no entry stays German") << "English" << "Unbekannt" << "Unbekannt";
        QTest::newRow("no entry with colon stays German") << "English" << "Unbekannt:" << "Unbekannt:";
        QTest::newRow("empty translation stays German") << "English" << "Leer" << "Leer";
        QTest::newRow("other language") << "Nederlands" << "Datei:" << "Bestand:";
        QTest::newRow("German has no table") << "Deutsch" << "Datei" << "Datei";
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
        QTest::newRow("caption ignores case") << "DATEI" << "File";
        QTest::newRow("trailing number kept") << "Kanal 3" << "Channel 3";
        QTest::newRow("blank digits colon run") << "Kanal 12:" << "Channel 12:";
        QTest::newRow("no entry") << "Unbekannt 3" << "Unbekannt 3";
    }
    void windowTextsBothWays()
    {
        QFETCH(QString, german);
        QFETCH(QString, english);
        const LanguageTable t = LanguageFile::readSection(m_file, "English");
        QCOMPARE(t.controlText(german, true), english);
        if (english != german)
            QCOMPARE(t.controlText(english, false).toLower(), german.toLower());
    }

    void menuAndMemoTexts()
    {
        const LanguageTable t = LanguageFile::readSection(m_file, "English");
        QCOMPARE(t.menuText("&Datei", true), QString("File"));
        QCOMPARE(t.menuText("&Unbekannt", true), QString("&Unbekannt"));
        QCOMPARE(t.memoText("Zeile\r\n", true), QString("Line\r\n"));
        QCOMPARE(t.memoText("Zeile", true), QString("Zeile"));
        // An entry with an empty side is not used for window texts.
        QCOMPARE(t.windowText("Leer", true), std::nullopt);
        QCOMPARE(t.windowText("", false), std::nullopt);
    }

    void languageAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored wins") << "Nederlands" << "Deutsch" << "Nederlands";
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
        lang.load("English");
        QStringList seen;
        auto a = connect(&lang, &Language::aboutToChange, this, [&] {
            // Still the old table: windows turn their texts back to German with it.
            seen << lang.table()->controlText("Channel 3", false);
        });
        auto b = connect(&lang, &Language::changed, this, [&] { seen << Translate("Kanal:") << Translate("Neu"); });
        lang.setCurrent("Nederlands", ini);
        disconnect(a);
        disconnect(b);
        // "Neu" has no Dutch entry: it shows German, not the English of before.
        QCOMPARE(seen, QStringList({"Kanal 3", "Kanaal:", "Neu"}));
        QCOMPARE(ini.readString("Config", "Language"), QString("Nederlands"));
        QVERIFY(!lang.isGerman());
        lang.setCurrent("Deutsch", ini);
        QVERIFY(!lang.table());
        QCOMPARE(Translate("Kanal"), QString("Kanal"));
    }

    void shortcutNamesFollowLanguage()
    {
        const QKeySequence del(Qt::CTRL | Qt::Key_Delete);
        QCOMPARE(Language::shortcutText(del, true), QString("Strg+Entf"));
        QCOMPARE(Language::shortcutText(del, false), QString("Ctrl+Del"));
        QCOMPARE(Language::shortcutText(QKeySequence(Qt::CTRL | Qt::Key_1), true), QString("Strg+1"));
    }

    // The table that ships beside the program.
    void shippedTableIsComplete()
    {
        const QString shipped = QDir(qEnvironmentVariable("HARBIX_SOURCE_DIR")).filePath("data/Language.ini");
        QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
        const QStringList sections = LanguageFile::sections(shipped);
        QVERIFY(sections.size() >= 4);
        QCOMPARE(sections.first(), QString("Deutsch"));
        QVERIFY(sections.indexOf("English") >= 0 && sections.indexOf("English") < sections.size() - 1);
        QVERIFY(sections.indexOf("Nederlands") >= 0 && sections.indexOf("Nederlands") < sections.size() - 1);

        const LanguageTable en = LanguageFile::readSection(shipped, "English");
        const LanguageTable nl = LanguageFile::readSection(shipped, "Nederlands");
        QVERIFY(en.size() > 400);
        QSet<QString> nlKeys;
        for (const auto &e : nl.entries()) {
            QVERIFY2(!e.translation.isEmpty(), qPrintable("empty Dutch text: " + e.german));
            nlKeys.insert(e.german);
        }
        QSet<QString> enKeys;
        for (const auto &e : en.entries()) {
            QVERIFY2(!e.translation.isEmpty(), qPrintable("empty English text: " + e.german));
            QVERIFY2(nlKeys.contains(e.german), qPrintable("not in Dutch: " + e.german));
            QVERIFY2(!enKeys.contains(e.german), qPrintable("twice in English: " + e.german));
            enKeys.insert(e.german);
        }
        QCOMPARE(nlKeys.size(), enKeys.size());
        // Texts the program shows, in both translations.
        for (const char16_t *german : {u"Bitte wählen Sie einen Aktor!", u"Meldung nicht mehr anzeigen", u"Übertragen",
                                       u"Sprache festlegen", u"Der Speicher ist voll!"}) {
            const QString g = QString::fromUtf16(german);
            QVERIFY2(en.translate(g) != g, qPrintable(g));
            QVERIFY2(nl.translate(g) != g, qPrintable(g));
        }
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
