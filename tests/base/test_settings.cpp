/*
 * Checks how settings are kept in ini files: the list of recent files, silenced messages and the
 * values behind Settings. Most tests take a fresh file, change it through a setter or by writing a
 * key directly, and then read it by the other route, which pins down key names as well as fallback
 * values. Functions ending in _data supply rows, and the partner function runs once for each row,
 * fetching columns by the same names. The list order and the menu captions are computed from plain
 * values and need no file.
 */
#include "base/IniFile.h"
#include "base/RecentFiles.h"
#include "base/Settings.h"
#include "base/ShowMessages.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_n = 0;
    // The counter gives each call its own file (s1.ini, s2.ini and so on), so no test or row sees
    // keys written by another.
    IniFile freshIni() { return IniFile(m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_n))); }

private slots:
    void recentListAlgorithm_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        // The list has four places. A new path goes to the front and pushes out the fourth; a
        // known one is taken from its old place first, so nothing else is lost.
        const QStringList full{"a", "b", "c", "d"};
        QTest::newRow("new path pushes the oldest out") << full << "e" << QStringList{"e", "a", "b", "c"};
        QTest::newRow("third moves to top, others keep order") << full << "c" << QStringList{"c", "a", "b", "d"};
        QTest::newRow("already first") << full << "a" << full;
        QTest::newRow("last moves to top") << full << "d" << QStringList{"d", "a", "b", "c"};
        // "B" does not match the stored "b", so it counts as new and "d" drops out.
        QTest::newRow("case-sensitive") << full << "B" << QStringList{"B", "a", "b", "c"};
        QTest::newRow("empty list") << QStringList{"", "", "", ""} << "x" << QStringList{"x", "", "", ""};
        QTest::newRow("short list is padded") << QStringList{"a"} << "b" << QStringList{"b", "a", "", ""};
    }
    void recentListAlgorithm()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        QCOMPARE(RecentFiles::added(before, path), after);
    }

    void recentListCaptions_data()
    {
        QTest::addColumn<int>("j");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        // 3 characters for the drive and 29 more make 32, the longest path shown whole. One more
        // character and the caption becomes "..." followed by the last 32, so the end with the
        // file name stays readable.
        const QString p32 = QString("C:\\") + QString(29, u'x'); // 32 characters
        const QString p33 = p32 + u'y'; // 33 characters
        QTest::newRow("short") << 1 << "C:\\a.hbc" << "1 C:\\a.hbc";
        QTest::newRow("32 characters shown whole") << 2 << p32 << "2 " + p32;
        QTest::newRow("33 characters cut") << 3 << p33 << "3 ..." + p33.right(32);
    }
    void recentListCaptions()
    {
        QFETCH(int, j);
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(RecentFiles::caption(j, path), caption);
    }

    // The remote-control window's keys: the stored text as read back.
    void remoteControlKeys_data()
    {
        QTest::addColumn<QString>("storedSequences");
        QTest::addColumn<QString>("storedEcho");
        QTest::addColumn<int>("sequences");
        QTest::addColumn<bool>("echo");
        // An empty text here means that the key is not written at all, so this row pins the
        // defaults: 1 sequence and no echo filter.
        QTest::newRow("nothing stored") << QString() << QString() << 1 << false;
        QTest::newRow("long, filter on") << "3" << "1" << 3 << true;
        QTest::newRow("medium, filter off") << "2" << "0" << 2 << false;
        // 7 is not cut down to the nearest allowed value but falls back to the default 1, as 0
        // does in the next row.
        QTest::newRow("out of range") << "7" << "0" << 1 << false;
        QTest::newRow("zero") << "0" << "1" << 1 << true;
    }
    void remoteControlKeys()
    {
        QFETCH(QString, storedSequences);
        QFETCH(QString, storedEcho);
        QFETCH(int, sequences);
        QFETCH(bool, echo);
        IniFile ini = freshIni();
        if (!storedSequences.isEmpty())
            ini.writeString("Config", "Learn Sequences", storedSequences);
        if (!storedEcho.isEmpty())
            ini.writeString("Config", "EchoFilter", storedEcho);
        const Settings s(ini);
        QCOMPARE(s.learnSequences(), sequences);
        QCOMPARE(s.echoFilter(), echo);
    }
    void remoteControlKeysWritten()
    {
        IniFile ini = freshIni();
        Settings s(ini);
        s.setLearnSequences(2);
        s.setEchoFilter(true);
        // Read through ini and not through s, so the setter must have stored the value under
        // exactly this key.
        QCOMPARE(ini.readString("Config", "Learn Sequences"), QString("2"));
        QVERIFY(ini.readBool("Config", "EchoFilter"));
        s.setEchoFilter(false);
        QVERIFY(!Settings(ini).echoFilter());
    }

    void recentListInSettings()
    {
        IniFile ini = freshIni();
        ini.writeString("Config", "LastFile", "old.hbc");
        RecentFiles::adoptOldEntry(ini);
        QCOMPARE(RecentFiles::read(ini), QStringList({"old.hbc", "", "", ""}));
        // The order develops as old; b, old; c, b, old. Adding old.hbc again moves it to the front
        // without a duplicate, which leaves c.hbc second, under "LastFile2".
        RecentFiles::add(ini, "b.hbc");
        RecentFiles::add(ini, "c.hbc");
        QCOMPARE(RecentFiles::add(ini, "old.hbc"), QStringList({"old.hbc", "c.hbc", "b.hbc", ""}));
        QCOMPARE(ini.readString("Config", "LastFile2"), QString("c.hbc"));
        // A filled "LastFile1" is not overwritten by the old entry.
        ini.writeString("Config", "LastFile", "older.hbc");
        RecentFiles::adoptOldEntry(ini);
        QCOMPARE(ini.readString("Config", "LastFile1"), QString("old.hbc"));
    }

    void messageSuppression()
    {
        IniFile ini = freshIni();
        QVERIFY(!ShowMessages::isSuppressed(ini, ShowMessages::SenderAlreadyUsed));
        QVERIFY(ShowMessages::suppress(ini, ShowMessages::SenderAlreadyUsed));
        // SenderAlreadyUsed is number 5, and the number itself is the key in the section. Changing
        // the number would detach settings that users have already saved.
        QVERIFY(ShowMessages::isSuppressed(ini, 5));
        QVERIFY(!ShowMessages::isSuppressed(ini, 6));
        QCOMPARE(ini.readString("Show Messages", "5"), QString("1"));
        // Message 0 can never be silenced, even by a hand-edited file.
        QVERIFY(!ShowMessages::suppress(ini, 0));
        ini.writeBool("Show Messages", "0", true);
        QVERIFY(!ShowMessages::isSuppressed(ini, 0));
        // A key counts only while its value is true, so 17 is missing from the list below. 0 is
        // missing too, although it is stored as true.
        ini.writeBool("Show Messages", "17", false);
        QCOMPARE(ShowMessages::suppressed(ini), QList<int>({5}));
        QVERIFY(ShowMessages::showAllAgain(ini));
        QVERIFY(!ShowMessages::isSuppressed(ini, 5));
    }

    void shellDefaults()
    {
        Settings s(freshIni());
        QCOMPARE(s.language(), QString());
        QCOMPARE(s.theme(), 1);
        QCOMPARE(s.httpPort(), 80);
        // No stored rectangle is reported as nullopt, so a caller can tell it from a real position
        // and size.
        QCOMPARE(s.windowRect(), std::nullopt);
        QCOMPARE(s.windowState(), 0);
        QVERIFY(!s.checkSupport());
        QVERIFY(!s.autostart());
        QCOMPARE(s.commandLineWindowHandle(), 0);
        QCOMPARE(s.oregonScientificChannel(2), 0);
        QCOMPARE(s.sunriseMove(), 0);
        QCOMPARE(s.sunsetMove(), 0);
        QCOMPARE(s.timeZone(), 1);
        QCOMPARE(s.mapsUrl(), QString());
    }

    void shellValuesRoundTrip()
    {
        Settings s(freshIni());
        // The negative left edge checks that the sign survives storing, as a window on a screen to
        // the left needs it.
        s.setWindowRect(QRect(-5, 10, 800, 600));
        s.setWindowState(Settings::Maximised);
        s.setCheckSupport(true);
        // This value needs 37 bits, so it would come back changed if the handle passed through a
        // 32-bit integer.
        s.setCommandLineWindowHandle(0x1234567890LL);
        s.setHttpPort(8080);
        s.setOregonScientificChannel(1, 3);
        s.setSunriseMove(-5);
        s.setSunsetMove(24);
        s.setMapsUrl(QStringLiteral("http://127.0.0.1:8080/maps.htm"));
        // Read back by a second reader of the same file: the values must be in the file,
        // not only in the object that set them.
        const Settings r{IniFile(s.ini().path())};
        QCOMPARE(r.windowRect(), std::optional<QRect>(QRect(-5, 10, 800, 600)));
        QCOMPARE(r.windowState(), 2);
        QVERIFY(r.checkSupport());
        QCOMPARE(r.ini().readString("Config", "Check Support"), QString("1"));
        QCOMPARE(r.commandLineWindowHandle(), 0x1234567890LL);
        QCOMPARE(r.httpPort(), 8080);
        QCOMPARE(r.oregonScientificChannel(1), 3);
        // Only channel 1 was set. Channel 2 keeps its default, so the two must not share a key.
        QCOMPARE(r.oregonScientificChannel(2), 0);
        QCOMPARE(r.ini().readInteger("Config", "SunriseMove"), -5);
        QCOMPARE(r.sunriseMove(), -5);
        QCOMPARE(r.sunsetMove(), 24);
        QCOMPARE(r.ini().readString("Config", "Maps URL"), QString("http://127.0.0.1:8080/maps.htm"));
        // Shifts beyond six hours and unknown time zones are held to their ranges.
        s.setSunsetMove(30);
        QCOMPARE(s.sunsetMove(), 24);
        // Written past the setter, so the limit has to be applied on reading: 13 is held to 12,
        // while 9 passes unchanged.
        s.ini().writeInteger("Wifi", "GMT", 13);
        QCOMPARE(s.timeZone(), 12);
        s.ini().writeInteger("Wifi", "GMT", 9);
        QCOMPARE(s.timeZone(), 9);
        // 70000 lies above the highest TCP port, 65535. Unlike the shifts, it is not held to the
        // limit but replaced by 80.
        s.setHttpPort(70000);
        QCOMPARE(s.httpPort(), 80); // unusable port: the default
    }

    void startUpRepairs()
    {
        Settings s(freshIni());
        s.setTheme(3);
        s.ini().writeString("Config", "LastFile", "x.hbc");
        int draws = 0;
        // The callback supplies the number that is stored as olympiaId. Counting its calls shows
        // whether an existing number is kept or drawn anew.
        s.prepareAtStart([&] { ++draws; return 4711; });
        QCOMPARE(s.theme(), 1);
        QCOMPARE(s.olympiaId(), 4711);
        QCOMPARE(s.ini().readString("Config", "LastFile1"), QString("x.hbc"));
        s.setTheme(2);
        // A second start must change nothing that is already valid: theme 2 stays, whereas 3 was
        // reset to 1, and the 1 offered here is never asked for.
        s.prepareAtStart([&] { ++draws; return 1; });
        QCOMPARE(draws, 1); // drawn once, then kept
        QCOMPARE(s.olympiaId(), 4711);
        QCOMPARE(s.theme(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
