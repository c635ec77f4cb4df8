// The generation steps of a transfer on a small program folder of the test's own: working
// folders, theme copy, pictures, description files, *.bak removal, cloud page, pages,
// configuration copy, image, and the 2 MiB limit at its exact boundary.
#include "base/Clock.h"
#include "generate/DeviceSettings.h"
#include "generate/GenerateContent.h"
#include "generate/Mpfs.h"
#include "generate/WebPages.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QFile does not create folders, so the parent path is made first. A failed QVERIFY leaves only
// this helper: the calling test is marked failed but carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a missing file apart from an empty one, and a failed QCOMPARE then shows
// it in its output.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// One program folder is built once and shared by the tests, while each test gives the generator a
// base folder of its own. A test that adds something to the shared folder has to remove it again,
// as secondThemeAndMessages does.
class TestGenerateContent : public QObject
{
    Q_OBJECT
    QTemporaryDir m_prog;
    // A fixed time keeps time-dependent output equal from run to run. options() hands out a
    // pointer to it, so it has to live as long as the test object.
    FixedClock m_clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};

    // Later checks depend on these values: the manual kind and number 3 appear as scn,man,3 in
    // scenes.inc, Kino in the scene table, and wohnen.jpg as the zone's data-pic. Changing one
    // means changing the expected texts too.
    void sampleConfig(Configuration &cfg)
    {
        TTreeData s;
        s.kind = nkManual;
        s.sceneNumber = 3;
        s.text = QStringLiteral("Kino");
        s.active = true;
        cfg.scenes.appendChild(s);
        ActuatorNode *z = cfg.actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("Wohnen")));
        z->data.Background = QStringLiteral("wohnen.jpg");
        TTreeDataAktor a;
        a.Index = 2;
        a.Protocol = ActProto::FS20;
        a.SwitchType = ActSwitch::Dimmer;
        a.DeviceId = 0x1234;
        a.Name = QStringLiteral("Deckenlicht");
        z->appendChild(a);
    }

    // Without a page state each call stands alone; runsEveryStep passes one to see the zone ids
    // run on across calls.
    GenerateOptions options(const QString &base, PageRunState *pages = nullptr)
    {
        GenerateOptions o;
        o.baseFolder = base;
        o.programFolder = m_prog.path();
        o.clock = &m_clock;
        o.pages = pages;
        return o;
    }

private slots:
    void initTestCase()
    {
        const QString p = m_prog.path();
        writeFile(p + "/Theme 1/index.htm", "<title>[title]</title>[scenes][zones]");
        writeFile(p + "/Theme 1/marker.htm", "[markers]");
        writeFile(p + "/Theme 1/chart.htm", "[chlb0] ~temp0~");
        writeFile(p + "/Theme 1/old.bak", "backup");
        writeFile(p + "/Theme 1/js/keep.bak", "only the root is cleaned");
        // The same file name with different bytes in the theme root and in pic shows which copy
        // ends up in the root of the working folder: the one from pic.
        writeFile(p + "/Theme 1/back.jpg", "plain background");
        writeFile(p + "/Theme 1/pic/back.jpg", "theme background");
        writeFile(p + "/Theme 1/pic/fuel.jpg", "fuel picture");
        writeFile(p + "/Theme 2/index.htm", "theme two [zones]");
        // This picture exists only under Theme 2, so a run with theme 1 that delivers it proves
        // that zone pictures are taken from there even then.
        writeFile(p + "/Theme 2/pic/wohnen.jpg", "zone picture");
        writeFile(p + "/MPFS/HTTPPrint.idx", "time\r\ntemp0\r\n");
        writeFile(p + "/cloud/index.htm", "cloud [zones]");
    }

    void runsEveryStep()
    {
        QTemporaryDir base;
        writeFile(base.filePath("html_temp/leftover.htm"), "from the last transfer");
        writeFile(base.filePath("cloud/leftover.htm"), "from the last transfer");
        Configuration cfg;
        sampleConfig(cfg);
        cfg.fileName = QStringLiteral("/x/Haus.hbc");
        cfg.MarkChanged();
        DeviceSettings settings;
        PageRunState pages;
        const GenerateResult r = Generate::GenerateTransferContent(cfg, settings, options(base.path(), &pages));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.canTransfer());
        QVERIFY(cfg.isChanged()); // the copy leaves the changed state alone

        const QDir work(r.workFolder);
        QCOMPARE(r.workFolder, base.filePath("html_temp"));
        QVERIFY(!work.exists("leftover.htm"));
        QVERIFY(!QFile::exists(base.filePath("cloud/leftover.htm")));
        QVERIFY(!work.exists("old.bak"));
        QVERIFY(work.exists("js/keep.bak"));
        QCOMPARE(readAll(work.filePath("back.jpg")), QByteArray("theme background"));
        QCOMPARE(readAll(work.filePath("fuel.jpg")), QByteArray("fuel picture"));
        QCOMPARE(readAll(work.filePath("wohnen.jpg")), QByteArray("zone picture"));
        QCOMPARE(readAll(base.filePath("HTTPPrint.idx")), QByteArray("time\r\ntemp0\r\n"));
        for (const char *f : {"config.xml", "scenes.inc", "codes.inc", "astro.inc"})
            QVERIFY2(work.exists(QLatin1String(f)), f);
        QVERIFY(readAll(work.filePath("scenes.inc")).startsWith("scn,man,3"));
        QCOMPARE(readAll(work.filePath("config.hbc")), Model::SaveConfigurationToBytes(cfg));

        const QByteArray index = readAll(work.filePath("index.htm"));
        QVERIFY(index.startsWith("<title>Haus</title><table width=\"100%\"><tr><td>Kino</td>"));
        QVERIFY(index.contains("<div class=\"zoneHead\" id=\"1\"  data-pic=\"wohnen.jpg\">"));
        QVERIFY(readAll(work.filePath("marker.htm")).startsWith("<table><tr><td id=0 "));
        QCOMPARE(readAll(work.filePath("chart.htm")), QByteArray("Intern ~temp0~"));
        // Four pages, one zone each: the cloud page gets the fourth id, theme 2 colours.
        QVERIFY(readAll(base.filePath("cloud/index.htm")).startsWith("cloud <div class=\"zoneHead\" id=\"4\" "));
        // marker.htm and chart.htm contain no [zones], yet the counter moves on for them too:
        // index.htm has id 1, the cloud page 4.
        QCOMPARE(pages.zoneCounter, 4);

        // The image holds exactly the working folder.
        QList<MpfsEntry> entries;
        QString err;
        QVERIFY(Generate::ReadMpfsImage(readAll(r.imagePath), &entries, &err));
        QCOMPARE(qint64(readAll(r.imagePath).size()), r.imageSize);
        QStringList names;
        // Records with an empty name are variable indexes, here the one for ~temp0~ in chart.htm.
        // They are not files, and imageFiles does not count them.
        for (const MpfsEntry &e : entries)
            if (!e.name.isEmpty())
                names << QString::fromLatin1(e.name);
        // Root files come first by name, then the subfolders. back.jpg and fuel.jpg appear twice
        // because the copies in the root do not replace those in pic.
        QCOMPARE(names, QStringList({"astro.inc", "back.jpg", "chart.htm", "codes.inc", "config.hbc", "config.xml",
                                     "fuel.jpg", "index.htm", "marker.htm", "scenes.inc", "wohnen.jpg",
                                     "js/keep.bak", "pic/back.jpg", "pic/fuel.jpg"}));
        QCOMPARE(r.imageFiles, names.size());

        // The next transfer of the same run continues the zone ids.
        const GenerateResult again = Generate::GenerateTransferContent(cfg, settings, options(base.path(), &pages));
        QVERIFY(again.ok);
        // The counter stood at 4 after the first run, so the zone of the rebuilt index.htm gets 5.
        QVERIFY(readAll(work.filePath("index.htm")).contains("class=\"zoneHead\" id=\"5\" "));
    }

    void usersPicturesFirst_data()
    {
        QTest::addColumn<bool>("userCopies");
        QTest::newRow("the user's pictures") << true;
        QTest::newRow("shipped pictures only") << false;
    }
    void usersPicturesFirst()
    {
        // The background and zone pictures the program wrote among the user's copies go to
        // the gateway; without them the shipped ones do.
        QFETCH(bool, userCopies);
        QTemporaryDir base, user;
        if (userCopies) {
            // Only back.jpg has a user copy in this theme. fuel.jpg still has to come from the
            // program folder, so the choice is made file by file and not for the folder as a
            // whole.
            writeFile(user.filePath("Theme 1/pic/back.jpg"), "my background");
            writeFile(user.filePath("Theme 2/pic/wohnen.jpg"), "my zone picture");
        }
        Configuration cfg;
        sampleConfig(cfg);
        ActuatorNode *zone = cfg.actuators.child(0);
        zone->data.Background = QStringLiteral("wohnen.jpg");
        GenerateOptions o = options(base.path());
        // Set in both rows; in the second the folder exists but is empty, which must act like
        // having no user copies.
        o.userFolder = user.path();
        const GenerateResult r = Generate::GenerateTransferContent(cfg, DeviceSettings{}, o);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readAll(QDir(r.workFolder).filePath("back.jpg")), userCopies ? QByteArray("my background") : QByteArray("theme background"));
        QCOMPARE(readAll(QDir(r.workFolder).filePath("fuel.jpg")), QByteArray("fuel picture"));
        QCOMPARE(readAll(QDir(r.workFolder).filePath("wohnen.jpg")), userCopies ? QByteArray("my zone picture") : QByteArray("zone picture"));
    }

    void secondThemeAndMessages()
    {
        QTemporaryDir base;
        // An invalid mk3.json is a message, not an error: the run must still end with ok set.
        writeFile(m_prog.filePath("mk3.json"), "not json");
        Configuration cfg;
        sampleConfig(cfg);
        DeviceSettings settings;
        settings.theme = 2;
        const GenerateResult r = Generate::GenerateTransferContent(cfg, settings, options(base.path()));
        // Removed before the first check, because a failing QVERIFY leaves the test at once and
        // the file would then add its message to later tests.
        QFile::remove(m_prog.filePath("mk3.json"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(readAll(base.filePath("html_temp/index.htm")).startsWith("theme two <div class=\"zoneHead\""));
        // A theme without pic/back.jpg keeps what the theme copy brought (nothing here).
        QVERIFY(!QFile::exists(base.filePath("html_temp/back.jpg")));
        QCOMPARE(r.messages, QStringList({QString::fromUtf8(kInvalidJsonMessage)}));
    }

    void missingInputsAreReported()
    {
        QTemporaryDir base;
        Configuration cfg;
        DeviceSettings settings;
        settings.theme = 7;
        GenerateResult r = Generate::GenerateTransferContent(cfg, settings, options(base.path()));
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains("Theme 7"));

        QTemporaryDir prog;
        // Here the theme is present and HTTPPrint.idx is not, which leads to the second failure; a
        // failed run must not leave an mpfs.bin behind.
        writeFile(prog.filePath("Theme 1/index.htm"), "x");
        GenerateOptions o = options(base.path());
        o.programFolder = prog.path();
        settings.theme = 1;
        r = Generate::GenerateTransferContent(cfg, settings, o);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains("HTTPPrint.idx"));
        QVERIFY(!QFile::exists(base.filePath("mpfs.bin")));
    }

    void sizeLimitBoundary()
    {
        // A stored (uncompressed) picture sets the image size to the byte.
        QTemporaryDir prog;
        const QString p = prog.path();
        writeFile(p + "/Theme 1/index.htm", "[title]");
        writeFile(p + "/MPFS/HTTPPrint.idx", "");
        writeFile(p + "/Theme 1/filler.jpg", QByteArray(1000, 'f'));
        Configuration cfg;
        DeviceSettings settings;
        QTemporaryDir base;
        GenerateOptions o = options(base.path());
        o.programFolder = p;
        const GenerateResult probe = Generate::GenerateTransferContent(cfg, settings, o);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        // All that is not filler: header, table, names and the other files. It stays constant
        // because a .jpg is stored as it is, so one more filler byte makes the image one byte
        // larger.
        const qint64 overhead = probe.imageSize - 1000;

        writeFile(p + "/Theme 1/filler.jpg", QByteArray(2097151 - overhead, 'f'));
        GenerateResult r = Generate::GenerateTransferContent(cfg, settings, o);
        QCOMPARE(r.imageSize, qint64(2097151));
        QVERIFY(r.canTransfer());
        QVERIFY(r.error.isEmpty());

        writeFile(p + "/Theme 1/filler.jpg", QByteArray(2097152 - overhead, 'f'));
        r = Generate::GenerateTransferContent(cfg, settings, o);
        QCOMPARE(r.imageSize, qint64(2097152));
        // At exactly 2097152 bytes ok stays true, since generation itself worked; tooLarge,
        // canTransfer and the error text tell that the image must not be sent.
        QVERIFY(r.ok);
        QVERIFY(r.tooLarge);
        QVERIFY(!r.canTransfer());
        QCOMPARE(r.error, QString::fromUtf8(kImageTooLargeMessage));
        // The files stay for inspection.
        QCOMPARE(QFileInfo(r.imagePath).size(), qint64(2097152));
    }
};

QTEST_GUILESS_MAIN(TestGenerateContent)
#include "test_generatecontent.moc"
