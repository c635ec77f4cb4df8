/*
 * Checks an ini reader and writer that follows the rules of Windows profile files. Reading is
 * tested by putting raw bytes on disk and asking IniFile for values; writing is tested by calling
 * IniFile and comparing the raw bytes afterwards, so order, spelling and line ends count as well.
 * The tests share one temporary folder but use different file names, and those that need to start
 * without a file remove it first.
 */
#include "base/AppPaths.h"
#include "base/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed check returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void readsLikeProfileFiles_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "Config" << "Language" << "English";
        QTest::newRow("section and key ignore case") << "CONFIG" << "language" << "English";
        QTest::newRow("blanks around key and value") << "Config" << "Theme" << "2";
        // Only the first equals sign separates key from value; the later ones belong to the value.
        QTest::newRow("equals sign inside value") << "Command Line" << "Parameter" << "/request:a=b=c";
        // A matching pair of quotes is removed, while a quote at one end only, as in the next row,
        // is part of the value.
        QTest::newRow("quotes around value dropped") << "Config" << "LastFile1" << "C:\\Meine Dateien\\a.hbc";
        QTest::newRow("single quote at one end kept") << "Config" << "Quote" << "'half";
        QTest::newRow("first of duplicate keys") << "Config" << "Dup" << "first";
        // "[ Wifi ]" and "[wifi]" name the same section once blanks and case are ignored. The
        // search stops at the first match, so "home" wins over "other".
        QTest::newRow("first of duplicate sections") << "Wifi" << "SSID" << "home";
        // A key that is present but empty gives an empty text. The default is only for a key or
        // section that is missing.
        QTest::newRow("empty value") << "Wifi" << "Login Name" << "";
        QTest::newRow("missing key gives default") << "Config" << "Nothing" << "<def>";
        QTest::newRow("missing section gives default") << "Nowhere" << "Language" << "<def>";
        QTest::newRow("comment is no key") << "Config" << ";Language" << "<def>";
        // Asking for the section with the empty name must not reach lines above the first header.
        QTest::newRow("key before any section is not found") << "" << "Orphan" << "<def>";
        QTest::newRow("windows-1252 text") << "Config" << "Name" << QString::fromUtf16(u"Küche €");
    }
    void readsLikeProfileFiles()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString p = path("read.ini");
        // K\xFC and che are separate literals because c is a hex digit and would extend the
        // escape.
        writeAll(p, "Orphan=1\r\n"
                    "[Config]\r\n"
                    ";Language=Deutsch\r\n"
                    "Language=English\r\n"
                    "   Theme   =   2   \r\n"
                    "LastFile1=\"C:\\Meine Dateien\\a.hbc\"\r\n"
                    "Quote='half\r\n"
                    "Dup=first\r\n"
                    "dup=second\r\n"
                    "Name=K\xFC" "che \x80\r\n"
                    "\r\n"
                    "[Command Line]\n" // a bare LF line end too
                    "Parameter=/request:a=b=c\r\n"
                    "[ Wifi ]\r\n"
                    "SSID=home\r\n"
                    "Login Name=\r\n"
                    "[wifi]\r\n"
                    "SSID=other\r\n");
        QCOMPARE(IniFile(p).readString(section, key, QStringLiteral("<def>")), expected);
    }

    void integersAndBooleans_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        // defaults: integer 7, boolean true
        QTest::newRow("decimal") << "42" << 42 << true;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("zero is false") << "0" << 0 << false;
        // Both hex spellings are understood: 0x1F is 1 * 16 + 15 = 31, and $10 in the next row is
        // 16.
        QTest::newRow("hex 0x") << "0x1F" << 31 << true;
        QTest::newRow("hex dollar") << "$10" << 16 << true;
        QTest::newRow("garbage falls back") << "abc" << 7 << true;
        // A number has to fill the whole value: "12abc" gives the default 7 and not 12.
        QTest::newRow("trailing garbage falls back") << "12abc" << 7 << true;
        QTest::newRow("empty falls back") << "" << 7 << true;
        // The value is above 2147483647, the largest 32-bit int, and must give the default instead
        // of a cut-off number.
        QTest::newRow("too large falls back") << "99999999999" << 7 << true;
        // The word is no number, so the integer falls back to 7, but readBool knows it; otherwise
        // the default true would come back.
        QTest::newRow("word false") << "False" << 7 << false;
    }
    void integersAndBooleans()
    {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        const QString p = path("numbers.ini");
        // All rows use the same name, so the file is removed to make each write start from
        // nothing.
        QFile::remove(p);
        IniFile ini(p);
        QVERIFY(ini.writeString("S", "K", value));
        QCOMPARE(ini.readInteger("S", "K", 7), integer);
        QCOMPARE(ini.readBool("S", "K", true), boolean);
    }

    void writesValuesAsWindowsDoes()
    {
        const QString p = path("values.ini");
        QFile::remove(p);
        IniFile ini(p);
        QVERIFY(ini.writeBool("Config", "Check Support", true));
        QVERIFY(ini.writeBool("Config", "Autostart", false));
        QVERIFY(ini.writeInteger("Config", "Theme", -12));
        QVERIFY(ini.writeString("Show Messages", "5", "1"));
        // Booleans are stored as 1 and 0, and sections follow each other in the order of their
        // first write, with no blank line added between them.
        QCOMPARE(readAll(p), QByteArray("[Config]\r\nCheck Support=1\r\nAutostart=0\r\nTheme=-12\r\n"
                                        "[Show Messages]\r\n5=1\r\n"));
        QVERIFY(ini.readBool("Config", "Check Support"));
        // The default is the opposite of the stored value, so the check passes only if the 0 was
        // really read.
        QVERIFY(!ini.readBool("Config", "Autostart", true));
    }

    void writingKeepsEverythingElseInOrder()
    {
        const QString p = path("order.ini");
        const QByteArray original = "; kept comment\r\n"
                                    "[Config]\r\n"
                                    "Language=English\r\n"
                                    "Theme=2\r\n"
                                    "\r\n"
                                    "[Wifi]\r\n"
                                    "SSID=home\r\n"
                                    "odd line without equals\r\n";
        writeAll(p, original);
        IniFile ini(p);
        QVERIFY(ini.writeString("config", "THEME", "4")); // existing key keeps its spelling and place
        // The end of the section means after its last entry: the new line goes between Theme and
        // the blank line, which keeps separating the two sections.
        QVERIFY(ini.writeString("Config", "Olympia ID", "77")); // new key at the end of its section
        QVERIFY(ini.writeString("Hue", "Bridge", "x")); // new section at the end
        QCOMPARE(readAll(p), QByteArray("; kept comment\r\n"
                                        "[Config]\r\n"
                                        "Language=English\r\n"
                                        "Theme=4\r\n"
                                        "Olympia ID=77\r\n"
                                        "\r\n"
                                        "[Wifi]\r\n"
                                        "SSID=home\r\n"
                                        "odd line without equals\r\n"
                                        "[Hue]\r\n"
                                        "Bridge=x\r\n"));
        // Names come back as the file spells them, although the calls above used "config" and
        // "THEME". The comment line does not show up among the keys.
        QCOMPARE(ini.sections(), QStringList({"Config", "Wifi", "Hue"}));
        QCOMPARE(ini.keys("CONFIG"), QStringList({"Language", "Theme", "Olympia ID"}));
    }

    void eraseKeyAndSection()
    {
        const QString p = path("erase.ini");
        writeAll(p, "[Wifi]\r\nLogin Pass=x\r\nSSID=home\r\nlogin pass=y\r\n[Cloud]\r\nPassword=p\r\n[Config]\r\nTheme=1\r\n");
        IniFile ini(p);
        QVERIFY(ini.eraseKey("WIFI", "Login Pass"));
        QVERIFY(!ini.hasKey("Wifi", "Login Pass")); // the duplicate went too, nothing reappears
        QVERIFY(ini.eraseSection("cloud"));
        QVERIFY(ini.eraseKey("Nowhere", "x")); // nothing to do is no failure
        QCOMPARE(readAll(p), QByteArray("[Wifi]\r\nSSID=home\r\n[Config]\r\nTheme=1\r\n"));
    }

    void windows1252RoundTrip()
    {
        const QString p = path("cp.ini");
        QFile::remove(p);
        IniFile ini(p);
        // €, „, “ and … lie in the range 80 to 9F, where Windows-1252 differs from Latin-1, so a
        // Latin-1 conversion would fail here.
        const QString text = QString::fromUtf16(u"Wohnzimmer Ä ö ß € „x“ …");
        QVERIFY(ini.writeString(QString::fromUtf16(u"Zone Küche"), QString::fromUtf16(u"Schlüssel"), text));
        QCOMPARE(readAll(p), QByteArray("[Zone K\xFC" "che]\r\nSchl\xFC" "ssel=Wohnzimmer \xC4 \xF6 \xDF \x80 \x84x\x93 \x85\r\n"));
        // Ignoring case has to cover umlauts too: Ü finds ü in both the section and the key.
        QCOMPARE(ini.readString(QString::fromUtf16(u"ZONE KÜCHE"), QString::fromUtf16(u"schlüssel")), text);
    }

    void lineBreakInValueCannotAddKeys()
    {
        const QString p = path("inject.ini");
        QFile::remove(p);
        IniFile ini(p);
        // Each CR LF becomes a single blank when written. Without that, the text after it would be
        // read back as a real section header and key.
        QVERIFY(ini.writeString("Command Line", "Parameter", "a.hbc\r\n[Show Messages]\r\n5=1"));
        QVERIFY(!ini.hasKey("Show Messages", "5"));
        QCOMPARE(ini.sections(), QStringList({"Command Line"}));
        QCOMPARE(ini.readString("Command Line", "Parameter"), QString("a.hbc [Show Messages] 5=1"));
    }

    void missingFileAndFolder()
    {
        // Neither sub nor dir exists yet. Reading then gives defaults and no sections, and the
        // first write creates both levels.
        IniFile ini(path("sub/dir/new.ini"));
        QCOMPARE(ini.readInteger("Config", "Theme", 1), 1);
        QVERIFY(ini.sections().isEmpty());
        QVERIFY(ini.writeInteger("Config", "Theme", 2)); // the folder is created
        QCOMPARE(ini.readInteger("Config", "Theme", 1), 2);
    }

    void unwritableFileReportsFailure()
    {
        // A folder where the file should be: nothing can be written, and that is reported.
        QDir(m_dir.path()).mkpath("blocked.ini");
        IniFile ini(path("blocked.ini"));
        QVERIFY(!ini.writeString("Config", "Theme", "2"));
        QCOMPARE(ini.readString("Config", "Theme", "d"), QString("d"));
    }

    void oddBytesNeitherCrashNorLoseData()
    {
        // NUL bytes, a lone CR, an unclosed section and a very long line: all read, and a
        // write keeps them (the line ends become CR LF).
        const QString p = path("odd.ini");
        // The header lacks its closing bracket but still opens the section Config, and the lone CR
        // after A=1 ends that line, so B is a key of its own.
        QByteArray bytes("[Config\r\nA=1\rB=2\r\n");
        bytes += QByteArray("C=") + QByteArray(100000, 'x') + "\r\n";
        // The length is given because a plain C string would end at the NUL: D, =, a, NUL, b, CR
        // and LF make 7 bytes.
        bytes += QByteArray("D=a\0b\r\n", 7);
        writeAll(p, bytes);
        IniFile ini(p);
        QCOMPARE(ini.keys("Config"), QStringList({"A", "B", "C", "D"}));
        QCOMPARE(ini.readString("Config", "B"), QString("2"));
        QCOMPARE(ini.readString("Config", "C").size(), 100000);
        QCOMPARE(ini.readString("Config", "D"), QString::fromLatin1("a\0b", 3));
        QVERIFY(ini.writeString("Config", "E", "5"));
        // The sum leaves no room for a closing bracket: the broken header is written back as it
        // was read.
        QCOMPARE(readAll(p).size(), bytes.size() + 1 /* CR */ + 5 /* E=5 and CR LF */);
        QCOMPARE(ini.readString("Config", "C").size(), 100000);
    }

    void harbixIniIsInSettingsFolder()
    {
        // Only the path is asked for, so the folder need not exist. The setting holds for the
        // whole process and is cleared at the end with an empty path.
        AppPaths::setSettingsFolderForTesting(m_dir.filePath("appdata"));
        QCOMPARE(IniFile::harbix().path(), m_dir.filePath("appdata/Harbix.ini"));
        AppPaths::setSettingsFolderForTesting({});
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
