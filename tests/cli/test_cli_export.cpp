// harbix-cli export and mpfs-list, run from outside: the generated folders and image of a
// sample configuration, the theme setting, the refusal of a 2 MiB image and damaged images.
#include "base/Clock.h"
#include "base/IniFile.h"
#include "generate/Mpfs.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"

#include "TransferSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies a folder tree (the shipped data) so that a test can change it.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &e : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString t = QDir(to).filePath(e.fileName());
        if (e.isDir())
            copyTree(e.filePath(), t);
        else
            QFile::copy(e.filePath(), t);
    }
}

} // namespace

class TestCliExport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_settings;
    QString m_file;

    Run runCli(const QStringList &args, const QString &programDir = {}, const CliSetup &extra = {})
    {
        CliSetup setup = extra;
        setup.programDir = programDir;
        const CliRun c = RunHarbixCli(args, m_settings, setup, 60000);
        return Run{c.finished ? c.exitCode : -1, c.out, c.err};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli")));
        m_settings = m_dir.filePath(QStringLiteral("settings"));
        QDir().mkpath(m_settings);
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        m_file = m_dir.filePath(QStringLiteral("Sample House.hbc"));
        QString err;
        QVERIFY2(SaveConfiguration(m_file, cfg, &err), qPrintable(err));
    }

    void exportWritesEverything()
    {
        const QString out = m_dir.filePath(QStringLiteral("out"));
        // A stale file of an earlier export disappears with the working folder.
        QDir().mkpath(out + QStringLiteral("/html_temp"));
        QFile stale(out + QStringLiteral("/html_temp/stale.txt"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        const Run r = runCli({QStringLiteral("export"), m_file, out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QDir work(out + QStringLiteral("/html_temp"));
        for (const char *f : {"index.htm", "marker.htm", "chart.htm", "config.xml", "scenes.inc", "codes.inc",
                              "astro.inc", "config.hbc", "back.jpg", "fuel.jpg", "hx.js", "style.css", "status.json"})
            QVERIFY2(work.exists(QLatin1String(f)), f);
        QVERIFY(!work.exists(QStringLiteral("stale.txt")));
        QVERIFY(QFile::exists(out + QStringLiteral("/mpfs.bin")));
        QCOMPARE(readAll(out + QStringLiteral("/HTTPPrint.idx")),
                 readAll(qEnvironmentVariable("HARBIX_PROGRAM_DIR") + QStringLiteral("/MPFS/HTTPPrint.idx")));
        // The configuration copy is the loaded configuration as the program saves it.
        Configuration loaded;
        LoadOptions lo;
        lo.silent = true;
        lo.makeBackup = false;
        QVERIFY(LoadConfiguration(m_file, loaded, lo).ok);
        QCOMPARE(readAll(work.filePath(QStringLiteral("config.hbc"))), Model::SaveConfigurationToBytes(loaded));

        const QByteArray index = readAll(work.filePath(QStringLiteral("index.htm")));
        for (const char *ph : {"[scenes]", "[zones]", "[markers]", "[title]", "Szenen_label", "[noanim]", "[json]"})
            QVERIFY2(!index.contains(ph), ph);
        QVERIFY(index.contains("<title>Sample House</title>"));
        QVERIFY(index.contains("onclick=\"request('man,"));
        QVERIFY(index.contains("class=\"zoneHead\""));
        const QByteArray cloud = readAll(out + QStringLiteral("/cloud/index.htm"));
        QVERIFY(cloud.contains("class=\"zoneHead\""));
        QVERIFY(!cloud.contains("[zones]"));
        // Zone ids keep counting over the four pages of one run.
        QVERIFY(!cloud.contains("class=\"zoneHead\" id=\"1\" "));

        const Run list = runCli({QStringLiteral("mpfs-list"), out + QStringLiteral("/mpfs.bin")});
        QVERIFY2(list.exitCode == 0, list.err.constData());
        QStringList names;
        for (const QByteArray &line : list.out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> f = line.split('\t');
            QCOMPARE(f.size(), 5);
            names << QString::fromUtf8(f[0]);
            if (f[0] == "index.htm")
                QCOMPARE(f[1], QByteArray("1"));
            if (f[0] == "scenes.inc")
                QCOMPARE(f[1], QByteArray("0"));
            if (f[0] == "chart.htm")
                QCOMPARE(f[1], QByteArray("2")); // live temperatures: stored plain with an index
        }
        QVERIFY(names.contains("index.htm"));
        QVERIFY(names.contains("config.hbc"));
        QVERIFY(names.contains("pic/back.jpg"));
        QVERIFY(names.contains(QString())); // the index record of chart.htm
        // The records are the files of html_temp, each once, and a plain record holds the
        // file's bytes.
        QStringList files;
        QDirIterator it(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << work.relativeFilePath(it.next());
        files.sort();
        QStringList named = names;
        named.removeAll(QString());
        named.sort();
        QCOMPARE(named, files);
        for (const QByteArray &line : list.out.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 5 && !f[0].isEmpty() && f[1] == "0")
                QCOMPARE(f[2].toLongLong(), QFileInfo(work.filePath(QString::fromUtf8(f[0]))).size());
        }
    }

    void themeComesFromSettings()
    {
        IniFile ini(QDir(m_settings).filePath(QStringLiteral("Harbix.ini")));
        QVERIFY(ini.writeInteger(QStringLiteral("Config"), QStringLiteral("Theme"), 2));
        const QString out = m_dir.filePath(QStringLiteral("out2"));
        const Run r = runCli({QStringLiteral("export"), m_file, out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(readAll(out + QStringLiteral("/html_temp/index.htm")).contains("<body class=\"t2\""));
        // back.jpg is the theme's pic/back.jpg, not the plain background beside it.
        QCOMPARE(readAll(out + QStringLiteral("/html_temp/back.jpg")),
                 readAll(qEnvironmentVariable("HARBIX_PROGRAM_DIR") + QStringLiteral("/Theme 2/pic/back.jpg")));
        QVERIFY(ini.writeInteger(QStringLiteral("Config"), QStringLiteral("Theme"), 1));
    }

    void imageOfTwoMebibytesIsRefused()
    {
        // A theme with an incompressible picture pushes the image over the limit.
        const QString prog = m_dir.filePath(QStringLiteral("prog"));
        copyTree(qEnvironmentVariable("HARBIX_PROGRAM_DIR"), prog);
        QByteArray big(2100000, '\0');
        quint32 s = 1;
        for (char &c : big) {
            s = s * 1664525u + 1013904223u;
            c = char(s >> 24);
        }
        QFile f(prog + QStringLiteral("/Theme 1/pic/big.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(big);
        f.close();
        const QString out = m_dir.filePath(QStringLiteral("out3"));
        const Run r = runCli({QStringLiteral("export"), m_file, out}, prog);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(QString::fromUtf8(r.err).contains(
            QStringLiteral("Die Daten übersteigen die Speicherkapazität. Bitte reduzieren Sie die Größe!")));
        // The generated files stay for inspection.
        QVERIFY(QFileInfo(out + QStringLiteral("/mpfs.bin")).size() >= 2097152);
    }

    void errors()
    {
        QCOMPARE(runCli({QStringLiteral("export"), m_file}).exitCode, 2);
        QCOMPARE(runCli({QStringLiteral("mpfs-list")}).exitCode, 2);
        const Run missing = runCli({QStringLiteral("export"), m_dir.filePath(QStringLiteral("none.hbc")),
                                    m_dir.filePath(QStringLiteral("x"))});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(!missing.err.isEmpty());
        const QString bad = m_dir.filePath(QStringLiteral("bad.bin"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MPFS\x02\x01\x05\x00tooshort", 16);
        f.close();
        const Run r = runCli({QStringLiteral("mpfs-list"), bad});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());

        // A well-formed image whose gzip member is damaged: listed, but reported and exit 1.
        QTemporaryDir src;
        QFile page(src.filePath(QStringLiteral("index.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QByteArray(4000, 'x'));
        page.close();
        FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        QByteArray image = Generate::BuildMpfsImage(src.path(), {}, clock).image;
        image[image.size() - 12] = char(image[image.size() - 12] ^ 0x5A);
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.bin"));
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(image);
        d.close();
        const Run r2 = runCli({QStringLiteral("mpfs-list"), damaged});
        QCOMPARE(r2.exitCode, 1);
        QVERIFY(r2.out.startsWith("index.htm\t1\t"));
        QVERIFY(r2.out.contains("\t2026-01-02 03:04:05\n"));
        QVERIFY(r2.err.contains("index.htm"));
        // A wrong name hash is reported too.
        image = Generate::BuildMpfsImage(src.path(), {}, clock).image;
        image[8] = char(image[8] ^ 1);
        QVERIFY(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(image);
        d.close();
        const Run r3 = runCli({QStringLiteral("mpfs-list"), damaged});
        QCOMPARE(r3.exitCode, 1);
        QVERIFY(r3.err.contains("hash"));
    }

    // A full disk (here a file-size limit, beyond which writes fail as on a full disk) at
    // several points of the export: it stops with a message that names the file and the
    // system's reason, exits 1, and leaves no file cut at the limit behind.
    void fullDisk_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("zonePicture"); // a zone shows a picture larger than the limit
        QTest::addColumn<QString>("failing");  // the file the message names (empty: any)
        QTest::newRow("4 KiB") << 4096 << false << QString();
        QTest::newRow("12 KiB") << 12288 << false << QString();
        QTest::newRow("image") << 30000 << false << QStringLiteral("mpfs.bin"); // every page fits, the image does not
        QTest::newRow("zone picture") << 30000 << true << QStringLiteral("html_temp/zone.jpg");
    }
    void fullDisk()
    {
        QFETCH(int, limit);
        QFETCH(bool, zonePicture);
        QFETCH(QString, failing);
        const QString out = m_dir.filePath(QStringLiteral("full-%1-%2").arg(limit).arg(zonePicture));
        QString file = m_file;
        QString programDir;
        if (zonePicture) {
            // The picture lies among the shipped zone pictures; the theme's own files fit.
            programDir = m_dir.filePath(QStringLiteral("prog-zone"));
            copyTree(qEnvironmentVariable("HARBIX_PROGRAM_DIR"), programDir);
            QFile pic(programDir + QStringLiteral("/Theme 2/pic/zone.jpg"));
            QVERIFY(pic.open(QIODevice::WriteOnly));
            QVERIFY(pic.write(QByteArray(100000, 'p')) == 100000);
            pic.close();
            Configuration cfg;
            Model::BuildSampleConfiguration(cfg);
            ActuatorNode *zone = cfg.actuators.child(0);
            QVERIFY(zone && zone->data.isZone());
            zone->data.Background = QStringLiteral("zone.jpg");
            file = m_dir.filePath(QStringLiteral("Picture House.hbc"));
            QVERIFY(SaveConfiguration(file, cfg));
        }
        CliSetup setup;
        setup.childSetup = [limit] {
            signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the program
            const rlimit l{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &l);
        };
        const Run r = runCli({QStringLiteral("export"), file, out}, programDir, setup);
        QCOMPARE(r.exitCode, 1);
        const QString err = QString::fromUtf8(r.err);
        const QString prefix = QStringLiteral("Die Datei konnte nicht geschrieben werden: ")
            + QDir::toNativeSeparators(failing.isEmpty() ? out : out + QLatin1Char('/') + failing);
        QVERIFY2(err.contains(prefix) && err.contains(QStringLiteral("\r\n\r\n") + qt_error_string(EFBIG)), qPrintable(err));
        QVERIFY(r.out.isEmpty());
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QVERIFY2(QFileInfo(f).size() != limit, qPrintable(f + QStringLiteral(" is cut")));
        }
    }

    // A device reports no size and never ends: it is read to the bound and refused with
    // the format message, within a memory limit that an unbounded read would break.
    void endlessDeviceIsRefused()
    {
        CliSetup setup;
#ifndef __SANITIZE_ADDRESS__
        setup.childSetup = [] {
            const rlimit limit{rlim_t(3) << 30, rlim_t(3) << 30};
            setrlimit(RLIMIT_AS, &limit);
        };
#endif
        setup.env << qMakePair(QStringLiteral("ASAN_OPTIONS"),
                               qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":hard_rss_limit_mb=1024"));
        const Run r = runCli({QStringLiteral("mpfs-list"), QStringLiteral("/dev/zero")}, {}, setup);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("/dev/zero: not an MPFS image"), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
