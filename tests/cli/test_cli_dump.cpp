// harbix-cli dump and convert, run from outside on byte-built fixtures.
#include "ProcessGuard.h"
#include "TransferSupport.h"
#include "../model/test_configfile_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using fx::Bytes;

namespace {

// exitCode stays -1 when the program fails to start, runs past the time limit or crashes, so a
// comparison with 0, 1 or 2 fails in all three cases.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the child ends. HARBIX_BIN_DIR must name the folder of the built program. QProcess
// collects both output channels while it waits, so a long dump cannot stall on a full pipe.
Run runCli(const QStringList &args)
{
    QProcess p;
    ProcessGuard guard(p);
    p.setProgram(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli"));
    p.setArguments(args);
    p.start();
    Run r;
    // False also covers a program that could not be started; the result then keeps -1 and empty
    // output.
    if (!p.waitForFinished(30000))
        return r;
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

using fx::version75File;

} // namespace

// The tests share m_dir and the file behind m_v75, which initTestCase writes once and the tests
// pass to the program as input. Each test uses its own file names there; a new one must not create
// out.hbc, because failures() checks that it is absent.
class TestCliDump : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before the tests and skips them all if a check here fails, so a missing
    // program shows up once as a clear cause instead of as -1 in every test.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli")));
        m_v75 = m_dir.filePath(QStringLiteral("Alt.hbc"));
        QFile f(m_v75);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The local QFile flushes and closes when the function returns, which is before the first
        // child process reads the file.
        f.write(version75File());
    }

    // The expected values mirror what version75File() encodes, so a change to that fixture needs a
    // matching change here.
    void dumpsEveryPart()
    {
        const Run r = runCli({QStringLiteral("dump"), m_v75});
        QCOMPARE(r.exitCode, 0);
        QJsonParseError pe;
        // The whole of stdout must be one JSON document: a stray line before or after it is a
        // parse error.
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &pe);
        QVERIFY2(pe.error == QJsonParseError::NoError, qPrintable(pe.errorString()));
        const QJsonObject o = doc.object();
        QCOMPARE(o.value(QStringLiteral("version")).toInt(), 75);
        QCOMPARE(o.value(QStringLiteral("shortPressScene")).toInt(), 12);
        QCOMPARE(o.value(QStringLiteral("reservedFlag")).toBool(), true);
        // Coordinates are expected as JSON strings; toString() on a JSON number gives an empty
        // string and would fail here.
        QCOMPARE(o.value(QStringLiteral("longitude")).toString(), QStringLiteral("13.4"));
        QCOMPARE(o.value(QStringLiteral("latitude")).toString(), QStringLiteral("52.5"));
        for (const char *key : {"fs20HouseCode", "longPressScene", "powerLossScene", "hideUnnamedMarkers", "configName"})
            QVERIFY2(o.contains(QLatin1String(key)), key);

        const QJsonArray scenes = o.value(QStringLiteral("scenes")).toArray();
        QCOMPARE(scenes.size(), 1);
        const QJsonObject s = scenes.at(0).toObject();
        // The euro sign lies outside Latin-1, so text squeezed through that encoding on its way to
        // the dump would not match.
        QCOMPARE(s.value(QStringLiteral("text")).toString(), QString::fromUtf8("Guten Morgen €"));
        QCOMPARE(s.value(QStringLiteral("sceneNumber")).toInt(), 12);
        QCOMPARE(s.value(QStringLiteral("active")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("hideWeb")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("markerSelectLow")).toInt(), 4);
        QCOMPARE(s.value(QStringLiteral("emailFlags")).toInt(), 1);
        // The exact count of 35 makes an added or dropped key fail even if no line here names it.
        QCOMPARE(s.keys().size(), 33 + 2); // every field, node and actions
        const QJsonObject node = s.value(QStringLiteral("node")).toObject();
        QCOMPARE(node.value(QStringLiteral("checkType")).toInt(), 2);
        QCOMPARE(node.value(QStringLiteral("checkState")).toInt(), 2);
        QCOMPARE(node.value(QStringLiteral("height")).toInt(), 24);
        QVERIFY(node.contains(QStringLiteral("states")));
        QVERIFY(node.contains(QStringLiteral("align")));
        const QJsonArray actions = s.value(QStringLiteral("actions")).toArray();
        QCOMPARE(actions.size(), 1);
        const QJsonObject a = actions.at(0).toObject();
        QCOMPARE(a.value(QStringLiteral("kind")).toInt(), 1);
        QCOMPARE(a.value(QStringLiteral("command")).toInt(), 2);
        QCOMPARE(a.value(QStringLiteral("value")).toInt(), 7);
        QCOMPARE(a.value(QStringLiteral("level")).toInt(), 3);
        QCOMPARE(a.value(QStringLiteral("onlyEvening")).toBool(), true);
        QCOMPARE(a.value(QStringLiteral("target")).toInt(), 9);

        const QJsonArray acts = o.value(QStringLiteral("actuators")).toArray();
        QCOMPARE(acts.size(), 1);
        const QJsonObject zone = acts.at(0).toObject();
        QCOMPARE(zone.value(QStringLiteral("SwitchType")).toInt(), 8);
        QCOMPARE(zone.value(QStringLiteral("Index")).toInt(), 21); // zones renumbered after version 86
        QCOMPARE(zone.keys().size(), 40 + 2);
        // QJsonArray::at() past the end gives an undefined value and toObject() then an empty
        // object, so a missing child fails at the name check instead of crashing the test.
        const QJsonObject markise = zone.value(QStringLiteral("children")).toArray().at(0).toObject();
        QCOMPARE(markise.value(QStringLiteral("Name")).toString(), QStringLiteral("Markise"));
        QCOMPARE(markise.value(QStringLiteral("ExtraLong")).toBool(), true);
        QVERIFY(markise.contains(QStringLiteral("node")));
        QVERIFY(markise.value(QStringLiteral("children")).toArray().isEmpty());
        // 64-bit values are exact JSON numbers.
        QVERIFY(r.out.contains("9223372036854775807"));

        const QJsonArray markers = o.value(QStringLiteral("markers")).toArray();
        // Indexes run from 0 to 63; checking entries at both ends catches a list that is shifted
        // or cut short.
        QCOMPARE(markers.size(), 64);
        QCOMPARE(markers.at(0).toObject().value(QStringLiteral("markerName")).toString(), QStringLiteral("Urlaub"));
        QCOMPARE(markers.at(63).toObject().value(QStringLiteral("markerOnColor")).toInt(), 7763711);
        QCOMPARE(markers.at(63).toObject().value(QStringLiteral("markerTouchToggle")).toBool(), true);
        QVERIFY(markers.at(63).toObject().contains(QStringLiteral("markerHidden")));
        // Dumping leaves no backup copy behind.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Alt_Backup(75).hbc"))));
    }

    void convertWritesVersion91()
    {
        const QString out = m_dir.filePath(QStringLiteral("Neu.hbc"));
        const Run r = runCli({QStringLiteral("convert"), m_v75, out});
        QCOMPARE(r.exitCode, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file starts with its version as four little-endian bytes: 0x5B is 5 * 16 + 11 = 91.
        // The explicit length is needed because the literal contains zero bytes.
        QCOMPARE(f.read(4), QByteArray("\x5B\0\0\0", 4));
        // The two dumps are compared instead of the file bytes, since the formats differ. Their
        // exit codes need no check: a failed dump gives an empty object, which fails the version
        // check below or differs from the other side's arrays.
        const QJsonObject before = QJsonDocument::fromJson(runCli({QStringLiteral("dump"), m_v75}).out).object();
        const QJsonObject after = QJsonDocument::fromJson(runCli({QStringLiteral("dump"), out}).out).object();
        QCOMPARE(after.value(QStringLiteral("version")).toInt(), 91);
        // The name follows the output file, so it is checked alone and left out of the before and
        // after comparison.
        QCOMPARE(after.value(QStringLiteral("configName")).toString(), QStringLiteral("Neu.hbc"));
        QCOMPARE(after.value(QStringLiteral("scenes")), before.value(QStringLiteral("scenes")));
        QCOMPARE(after.value(QStringLiteral("actuators")), before.value(QStringLiteral("actuators")));
        QCOMPARE(after.value(QStringLiteral("markers")), before.value(QStringLiteral("markers")));
    }

    // A full disk (here: a file-size limit, whose writes fail as on a full disk): the
    // message names the file and the system's reason, the previous file stays whole.
    void convertOnFullDisk()
    {
        const QString out = m_dir.filePath(QStringLiteral("Voll.hbc"));
        QFile previous(out);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("previous contents");
        previous.close();
        CliSetup setup;
        setup.childSetup = [] {
            // An ignored signal and a resource limit both survive exec, so they still hold once
            // the program itself runs.
            signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the program
            // The limit is in bytes and must stay below the size of the converted file, or the
            // conversion would succeed.
            const rlimit limit{rlim_t(1000), rlim_t(1000)};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const CliRun r = RunHarbixCli({QStringLiteral("convert"), m_v75, out}, m_dir.path(), setup);
        QCOMPARE(r.exitCode, 1);
        const QString err = QString::fromUtf8(r.err);
        // EFBIG is the error of a write beyond RLIMIT_FSIZE; a disk that is really full reports
        // ENOSPC. qt_error_string() supplies the system's wording, so the test does not hard-code
        // it.
        QVERIFY2(err.contains(QStringLiteral("Die Datei konnte nicht geschrieben werden: ") + QDir::toNativeSeparators(out)
                              + QStringLiteral("\r\n\r\n") + qt_error_string(EFBIG)),
                 qPrintable(err));
        // Opening the target for writing directly would already have emptied it, so the old text
        // proves that the failed conversion left it alone.
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("previous contents"));
    }

    // In args, "@" stands for a file that failures() fills with contents, and a name ending in
    // .hbc is placed in m_dir; other arguments pass unchanged. Exit code 1 means a file problem, 2
    // a wrong command line.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString bad = QString::fromUtf8("Die Datei konnte nicht geladen werden, da das Datenformat nicht stimmt!");
        QTest::newRow("truncated") << QStringList{QStringLiteral("dump"), QStringLiteral("@")}
                                   << version75File().left(60) << 1 << bad;
        // After two empty trees comes a text length of 4294967295 with a single byte behind it.
        // The program has to refuse the length instead of waiting for or reserving that much.
        QTest::newRow("4 GB text") << QStringList{QStringLiteral("dump"), QStringLiteral("@")}
                                   << QByteArray(Bytes().raw(fx::header(91)).raw(fx::tree({})).raw(fx::tree({}))
                                                     .u32(0xFFFFFFFFu).raw("x")) << 1 << bad;
        // Four bytes of version 91 and seven of text make the 11 bytes; the version is accepted as
        // such, so the refusal has to come from what follows.
        QTest::newRow("convert unreadable") << QStringList{QStringLiteral("convert"), QStringLiteral("@"),
                                                           QStringLiteral("out.hbc")}
                                            << QByteArray("\x5B\0\0\0rubbish", 11) << 1 << bad;
        QTest::newRow("missing") << QStringList{QStringLiteral("dump"), QStringLiteral("nicht-da.hbc")} << QByteArray()
                                 << 1 << QString::fromUtf8("Die Datei existiert nicht!");
        // The device delivers zeros without end, so a read with no bound would run into the time
        // limit and give -1 instead of 1.
        QTest::newRow("endless device") << QStringList{QStringLiteral("dump"), QStringLiteral("/dev/zero")}
                                        << QByteArray() << 1 << bad;
        QTest::newRow("usage") << QStringList{QStringLiteral("dump")} << QByteArray() << 2 << QStringLiteral("usage");
        QTest::newRow("convert usage") << QStringList{QStringLiteral("convert"), QStringLiteral("a")} << QByteArray()
                                       << 2 << QStringLiteral("usage");
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, contents);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString in = m_dir.filePath(QStringLiteral("in.hbc"));
        for (QString &a : args) {
            if (a == QLatin1String("@")) {
                // The file object lives in this block, so its data is flushed and closed before
                // runCli() starts the program.
                QFile f(in);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(contents);
                a = in;
            } else if (a.endsWith(QLatin1String(".hbc"))) {
                a = m_dir.filePath(a);
            }
        }
        const Run r = runCli(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // A failed command must not leave partial JSON on stdout, where a caller could take it for
        // a result.
        QVERIFY(r.out.isEmpty());
        // Checked for every row, though it matters for "convert unreadable", which names out.hbc
        // as its target: a refused input must not create an output file.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("out.hbc"))));
    }

private:
    // Removes the folder with all fixtures and outputs when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_v75;
};

QTEST_GUILESS_MAIN(TestCliDump)
#include "test_cli_dump.moc"
