// harbix-cli build (the inverse of dump) and diff, run from outside: byte-identical round
// trips over the fixtures, the large fixture and the fuzz corpus's valid files; refusals
// of broken JSON with the path in the message; diff's exit codes and lines.
#include "../model/test_configfile_fixtures.h"

#include "LargeFixture.h"
#include "base/Cp1252.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The result of one CLI call. exitCode stays -1 if the program did not start, ran too long or
// crashed, so comparing it with an expected 0, 1 or 2 fails.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The CLI speaks the language chosen in its settings (Harbix.ini), as the program does.
Run runCli(const QStringList &args, const QString &language = QStringLiteral("Deutsch"))
{
    // Static, so the folder lasts for the whole test run. Each language gets its own subfolder,
    // and its ini file is written only on the first call for that language.
    static QTemporaryDir settings;
    const QString folder = settings.filePath(language);
    const QString ini = folder + QStringLiteral("/Harbix.ini");
    if (!QFile::exists(ini)) {
        QDir().mkpath(folder);
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly))
            f.write("[Config]\r\nLanguage=" + language.toLatin1() + "\r\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child process gets this variable. It keeps the CLI on the prepared settings, so the
    // language of its messages does not depend on the machine.
    env.insert(QStringLiteral("HARBIX_APPDATA"), folder);
    p.setProcessEnvironment(env);
    p.setProgram(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli"));
    p.setArguments(args);
    p.start();
    Run r;
    // Also returns false when the program could not be started. After kill() the second wait lets
    // the process end before p is destroyed, and the untouched r is returned with its -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash exitCode() has no useful meaning, so -1 is reported instead.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A file that cannot be opened gives the same empty result as an empty one. The comparisons with
// expected bytes then fail, as no expected file is empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message of a failure (Qt's own warnings may come before it).
QString lastLine(const QByteArray &err)
{
    // Trimming first drops the final line break, which would otherwise make the last piece empty.
    // With no output at all, split() still gives one empty string, so last() has an element to
    // return.
    return QString::fromUtf8(err).trimmed().split(QLatin1Char('\n')).last();
}

// A short write counts as failure. The file is closed when f goes out of scope, so its content is
// complete before a CLI process opens it.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Builds a configuration in memory and returns the bytes the program would save for it. The file
// name is set before saving because it becomes part of those bytes.
QByteArray programFile(void (*build)(Configuration &))
{
    Configuration cfg;
    build(cfg);
    cfg.fileName = QStringLiteral("Haus.hbc");
    return Model::SaveConfigurationToBytes(cfg);
}

// programFile() takes a function with a single parameter, so this wrapper and the next one fix the
// scale.
void large(Configuration &cfg)
{
    BuildLargeConfiguration(cfg, 1);
}

void large2(Configuration &cfg)
{
    BuildLargeConfiguration(cfg, 2);
}

// Loads and saves in memory, which yields what the program itself would write for these bytes. ok
// must point to a bool, while legacy may be null. A failed load still returns bytes, so only ok
// tells whether they mean anything.
QByteArray loadSave(const QByteArray &bytes, bool *ok, bool *legacy = nullptr)
{
    Configuration cfg;
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    const LoadResult res = Model::LoadConfigurationFromBytes(bytes, cfg, o);
    *ok = res.ok;
    if (legacy)
        *legacy = res.legacy;
    // The saved bytes contain the file name. Taking over the name read from the input lets a file
    // that the program wrote come out identical.
    cfg.fileName = cfg.configName;
    return Model::SaveConfigurationToBytes(cfg);
}

} // namespace

// The data flows from fixture bytes into a file, through the CLI, and back as a file or as output
// to compare. The CLI runs as a separate process, so exit codes and messages are tested as a
// script would see them. The model code linked into the test supplies the expected bytes.
class TestCliBuild : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and rows, which reuse fixed file names. A test that checks whether an
    // output file exists must therefore remove the old one first.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A JSON dump of the version 91 fixture, as an object to break.
    QJsonObject validJson()
    {
        // If dump fails, its output does not parse and the object is empty, which callers have to
        // check before they edit it.
        const QString in = path(QStringLiteral("valid.hbc"));
        writeAll(in, fx::version91File());
        const Run r = runCli({QStringLiteral("dump"), in});
        return QJsonDocument::fromJson(r.out).object();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // When this function fails, Qt Test skips the tests, so a missing program shows up as one
        // clear failure and not as one for every row.
        QVERIFY(QFile::exists(qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-cli")));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<bool>("older"); // before version 91: comes back as convert writes it
        // The second column selects the expected result. With false, build must return exactly the
        // original bytes; with true, it must return the bytes made by loading and saving the
        // original.
        QTest::newRow("version 91 fixture") << QByteArray(fx::version91File()) << false;
        QTest::newRow("version 91 of another writer") << QByteArray(fx::foreignVersion91File()) << false;
        QTest::newRow("version 75 fixture") << QByteArray(fx::version75File()) << true;
        QTest::newRow("version 25 fixture") << QByteArray(fx::version25File()) << true;
        QTest::newRow("header-less fixture") << QByteArray(fx::headerlessFile()) << true;
        QTest::newRow("sample") << programFile(Model::BuildSampleConfiguration) << false;
        QTest::newRow("large fixture") << programFile(large) << false;
        QTest::newRow("large fixture, scale 2") << programFile(large2) << false;
        // Every readable configuration among the seeds of all fuzz targets.
        const QDir corpora(qEnvironmentVariable("HARBIX_SOURCE_DIR") + QStringLiteral("/fuzz/corpus"));
        int valid91 = 0;
        // Sorted by name, so the rows come in the same order on every machine, whatever order the
        // file system gives.
        for (const QString &target : corpora.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir corpus(corpora.filePath(target));
            for (const QString &name : corpus.entryList(QDir::Files, QDir::Name)) {
                const QByteArray bytes = readAll(corpus.filePath(name));
                Configuration cfg;
                LoadOptions o;
                o.silent = true;
                o.makeBackup = false;
                const LoadResult res = Model::LoadConfigurationFromBytes(bytes, cfg, o);
                if (!res.ok)
                    continue; // the broken seeds are the fuzz target's business
                // Both conditions are needed: a file counts as current only if it has the current
                // version number and was not loaded as legacy. Everything else readable is tested
                // as older.
                const bool is91 = res.version == kCurrentFileVersion && !res.legacy;
                valid91 += is91 ? 1 : 0;
                QTest::newRow(qPrintable(QStringLiteral("corpus %1/%2").arg(target, name))) << bytes << !is91;
            }
        }
        // A missing or empty folder lists no files, so the loop would add no rows and nobody would
        // notice. This check makes such a set-up fail.
        QVERIFY(valid91 >= 1);
    }

    // dump then build gives a version 91 file back byte for byte, whoever wrote it; an
    // older file comes back as convert writes it, and that file then stays as it is. The
    // dump carries stored forms exactly when the file is not what this program writes
    // for the configuration it holds.
    void roundTrip()
    {
        QFETCH(QByteArray, original);
        QFETCH(bool, older);
        bool ok = false, legacy = false;
        const QByteArray converted = loadSave(original, &ok, &legacy);
        QVERIFY(ok);
        // Loading itself normalises as before: files older than version 30 keep their row
        // heights through the conversion, which opening the converted file resets.
        const QByteArray reopened = loadSave(converted, &ok);
        QVERIFY(ok);
        // For input that is not legacy, one load and save must reach a stable state: doing it
        // again gives the same bytes.
        if (!legacy)
            QVERIFY(reopened == converted);

        const QString in = path(QStringLiteral("in.hbc"));
        const QString json = path(QStringLiteral("in.json"));
        const QString out = path(QStringLiteral("out.hbc"));
        const QByteArray first = older ? converted : original;
        // Pairs of input and expected output. An older file is converted in the first leg, and the
        // second shows that the result then stays as it is. For a version 91 file both legs are
        // the same and repeat the round trip.
        const QList<QPair<QByteArray, QByteArray>> legs{{original, first}, {first, first}};
        bool firstLeg = true;
        for (const auto &[input, expected] : legs) {
            // Otherwise a file left by the previous leg or row could pass for the output of this
            // build.
            QFile::remove(out);
            QVERIFY(writeAll(in, input));
            const Run d = runCli({QStringLiteral("dump"), in});
            QCOMPARE(d.exitCode, 0);
            // An older file is dumped as loaded: its round trip ends in the converted file.
            bool inputOk = false;
            // The input is the program's own if loading and saving reproduces it byte for byte.
            const bool programsOwn = loadSave(input, &inputOk) == input;
            // A version 91 file from another writer must carry stored forms, and one written by
            // the program must not. An older file never does in its first leg. In the second leg
            // the normal rule applies again: a converted file that changes on reopening, as with
            // row heights, needs stored forms to come back unchanged.
            QCOMPARE(d.out.contains("\"stored\""), !programsOwn && !(older && firstLeg));
            firstLeg = false;
            QVERIFY(writeAll(json, d.out));
            const Run b = runCli({QStringLiteral("build"), json, out});
            QVERIFY2(b.exitCode == 0, b.err.constData());
            QVERIFY(readAll(out) == expected);
            // The two forms are the same configuration for diff.
            QCOMPARE(runCli({QStringLiteral("diff"), json, in}).exitCode, 0);
        }
        if (older) {
            // convert writes the same, apart from the name it gives the file it writes.
            QVERIFY(writeAll(in, original));
            const QString conv = path(QStringLiteral("conv.hbc"));
            QCOMPARE(runCli({QStringLiteral("convert"), in, conv}).exitCode, 0);
            Configuration cfg;
            LoadOptions o;
            o.silent = true;
            o.makeBackup = false;
            QVERIFY(Model::LoadConfigurationFromBytes(original, cfg, o).ok);
            // Both files end in their own name, so the names are cut off before comparing: 5 bytes
            // plus the length of the name. For conv.hbc that is 5 + 8 = 13. The length is counted
            // in Windows-1252, the encoding of text in the file.
            const qsizetype ownName = 5 + Cp1252::fromUnicode(cfg.configName).size();
            QVERIFY(readAll(conv).chopped(5 + qsizetype(qstrlen("conv.hbc"))) == first.chopped(ownName));
        }
    }

    // A stored form stands in only while the JSON still says what loading made of it: an
    // edited value is written, not the stored one.
    void editsWinOverStoredForms_data()
    {
        // The pointer is a path of steps separated by slashes. A step that is a number selects an
        // element of a list, any other step a field of an object.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("scene text (stored record)") << "scenes/0/text" << QJsonValue(QStringLiteral("Nacht"));
        QTest::newRow("camera address (stored field)") << "actuators/0/children/0/Code1"
                                                       << QJsonValue(QStringLiteral("hof.local"));
        QTest::newRow("camera background (stored field)") << "actuators/0/children/0/Background"
                                                          << QJsonValue(QStringLiteral("Garten"));
        QTest::newRow("longitude (stored tail)") << "longitude" << QJsonValue(QStringLiteral("13.5"));
        QTest::newRow("reserved flag (stored header)") << "reservedFlag" << QJsonValue(false);
        QTest::newRow("renumbered scene number") << "scenes/0/sceneNumber" << QJsonValue(9);
        QTest::newRow("row height") << "scenes/0/node/height" << QJsonValue(40);
        // The two parts combine to 0x00A1, so the JSON holds 161.
        QTest::newRow("node states") << "scenes/0/node/states" << QJsonValue(0x0081 | 0x0020);
        QTest::newRow("check box of a timer") << "scenes/1/node/checkType" << QJsonValue(0);
    }

    void editsWinOverStoredForms()
    {
        QFETCH(QString, pointer);
        QFETCH(QJsonValue, value);
        const QString in = path(QStringLiteral("foreign.hbc"));
        QVERIFY(writeAll(in, fx::foreignVersion91File()));
        const Run d = runCli({QStringLiteral("dump"), in});
        QCOMPARE(d.exitCode, 0);
        const QStringList parts = pointer.split(QLatin1Char('/'));
        // Replaces one value deep inside the document. Qt's JSON types are values, so toArray()
        // and toObject() return copies, and each level has to put the changed child back into its
        // own copy and return it. For scenes/0/text the calls go through the root object, the list
        // and the scene, where the new text is set. It is a std::function because a lambda held in
        // auto could not call itself this way.
        std::function<QJsonValue(QJsonValue, int)> set = [&](QJsonValue v, int depth) -> QJsonValue {
            bool isIndex = false;
            const int index = parts[depth].toInt(&isIndex);
            const bool last = depth == parts.size() - 1;
            if (isIndex) {
                QJsonArray a = v.toArray();
                a[index] = last ? value : set(a[index], depth + 1);
                return a;
            }
            QJsonObject o = v.toObject();
            o[parts[depth]] = last ? value : set(o[parts[depth]], depth + 1);
            return o;
        };
        const QJsonObject before = QJsonDocument::fromJson(d.out).object();
        const QJsonObject edited = set(before, 0).toObject();
        // If the fixture already held the new value, the edit would change nothing and the test
        // would pass without proving anything.
        QVERIFY(edited != before);
        const QString json = path(QStringLiteral("edited.json"));
        const QString out = path(QStringLiteral("edited.hbc"));
        QVERIFY(writeAll(json, QJsonDocument(edited).toJson()));
        const Run b = runCli({QStringLiteral("build"), json, out});
        QVERIFY2(b.exitCode == 0, b.err.constData());
        // What the built file holds, read back the way dump reads it: the stored form of
        // the edited node now shows the edited value where loading keeps it.
        const Run again = runCli({QStringLiteral("dump"), out});
        QCOMPARE(again.exitCode, 0);
        QJsonValue v = QJsonDocument::fromJson(again.out).object();
        QJsonValue stored;
        for (const QString &part : parts) {
            bool isIndex = false;
            const int index = part.toInt(&isIndex);
            // At this step v is still the object that owns the node, and "stored" lies beside
            // "node", not inside it. It has to be picked up before v moves on. For
            // scenes/0/node/height that is the stored form of scene 0, whose height must then be
            // 40.
            if (part == QLatin1String("node"))
                stored = v.toObject().value(QStringLiteral("stored"));
            v = isIndex ? v.toArray().at(index) : v.toObject().value(part);
        }
        // Loading gives every row the default height and every timer a check box: what
        // the file holds there shows in the stored form.
        if (parts.last() == QLatin1String("height") || parts.last() == QLatin1String("checkType"))
            QCOMPARE(stored.toObject().value(parts.last()), value);
        else
            QCOMPARE(v, value);
    }

    void refusals_data()
    {
        // The pointer uses slashes, while the CLI reports the same place with dots and brackets:
        // scenes/0/actions/1/node appears as scenes[0].actions[1].node. The expected text leaves
        // out the file name, which refusals() puts in front.
        QTest::addColumn<QString>("pointer"); // where to break the document
        QTest::addColumn<QString>("how");     // remove, string, number, fraction, big, beyond16, unknown, count, cjk, badbase64, shortchunk
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("language");
        QTest::newRow("missing top field") << "configName" << "remove" << "configName: Feld fehlt" << "Deutsch";
        QTest::newRow("missing top field, English") << "configName" << "remove" << "configName: field missing" << "English";
        QTest::newRow("byte out of range, Dutch") << "scenes/0/kind" << "big" << "scenes[0].kind: waarde 300 buiten 0 tot 255"
                                                  << "Nederlands";
        QTest::newRow("missing scene field") << "scenes/0/sceneNumber" << "remove" << "scenes[0].sceneNumber: Feld fehlt" << "Deutsch";
        QTest::newRow("missing node") << "scenes/0/actions/1/node" << "remove" << "scenes[0].actions[1].node: Feld fehlt" << "Deutsch";
        QTest::newRow("missing node value") << "scenes/2/node/height" << "remove" << "scenes[2].node.height: Feld fehlt" << "Deutsch";
        QTest::newRow("unknown field") << "scenes/0/actions/0/colour" << "unknown"
                                       << "scenes[0].actions[0].colour: unbekanntes Feld" << "Deutsch";
        QTest::newRow("unknown top field") << "comment" << "unknown" << "comment: unbekanntes Feld" << "Deutsch";
        QTest::newRow("text as number") << "scenes/1/text" << "number" << "scenes[1].text: Text erwartet" << "Deutsch";
        QTest::newRow("number as text") << "scenes/0/value" << "string" << "scenes[0].value: ganze Zahl erwartet" << "Deutsch";
        QTest::newRow("fraction") << "actuators/0/children/0/Index" << "fraction"
                                  << "actuators[0].children[0].Index: ganze Zahl erwartet" << "Deutsch";
        QTest::newRow("byte out of range") << "scenes/0/kind" << "big"
                                           << "scenes[0].kind: Wert 300 außerhalb von 0 bis 255" << "Deutsch";
        QTest::newRow("node states beyond 16 bits") << "scenes/0/node/states" << "beyond16"
                                                    << "scenes[0].node.states: Wert 70000 außerhalb von 0 bis 65535" << "Deutsch";
        // Index 63 is the last of the 64 markers, so this row also shows that checking goes on to
        // the end of the list.
        QTest::newRow("bool as number") << "markers/63/markerHidden" << "number"
                                        << "markers[63].markerHidden: true oder false erwartet" << "Deutsch";
        QTest::newRow("actions not a list") << "scenes/0/actions" << "string" << "scenes[0].actions: Liste erwartet" << "Deutsch";
        QTest::newRow("scene not an object") << "scenes/1" << "number" << "scenes[1]: Objekt erwartet" << "Deutsch";
        // One marker is removed, which leaves 63. The complaint names the list itself, as no
        // single element is at fault.
        QTest::newRow("marker count") << "markers" << "count" << "markers: 64 Marker erwartet, 63 gefunden" << "Deutsch";
        QTest::newRow("character outside the code page") << "actuators/0/Name" << "cjk"
                                                         << "actuators[0].Name: Zeichen außerhalb von Windows-1252" << "Deutsch";
        // The stored forms of a file written elsewhere (the fixture's nodes carry them).
        QTest::newRow("stored not an object") << "scenes/0/stored" << "number" << "scenes[0].stored: Objekt erwartet" << "Deutsch";
        QTest::newRow("stored height as text") << "scenes/0/stored/height" << "string"
                                               << "scenes[0].stored.height: ganze Zahl erwartet" << "Deutsch";
        QTest::newRow("stored check type out of range") << "scenes/0/stored/checkType" << "big"
                                                        << "scenes[0].stored.checkType: Wert 300 außerhalb von 0 bis 255" << "Deutsch";
        QTest::newRow("stored caption as number") << "scenes/0/stored/caption" << "number"
                                                  << "scenes[0].stored.caption: Text erwartet" << "Deutsch";
        QTest::newRow("unknown stored field") << "scenes/0/stored/colour" << "unknown"
                                              << "scenes[0].stored.colour: unbekanntes Feld" << "Deutsch";
        // The value "12" would do as a text. It is refused because of the field name, which a
        // scene's stored form does not know.
        QTest::newRow("actuator field stored on a scene") << "scenes/0/stored/Code1" << "string"
                                                          << "scenes[0].stored.Code1: unbekanntes Feld" << "Deutsch";
        QTest::newRow("stored record not base64") << "scenes/0/stored/record" << "badbase64"
                                                  << "scenes[0].stored.record: Base64 erwartet" << "Deutsch";
        QTest::newRow("stored record not base64, English") << "scenes/0/actions/1/stored/record" << "badbase64"
                                                           << "scenes[0].actions[1].stored.record: Base64 expected" << "English";
        QTest::newRow("stored record as number") << "scenes/0/stored/record" << "number"
                                                 << "scenes[0].stored.record: Text erwartet" << "Deutsch";
        QTest::newRow("stored chunks not a list") << "scenes/0/stored/chunks" << "string"
                                                  << "scenes[0].stored.chunks: Liste erwartet" << "Deutsch";
        QTest::newRow("stored chunk cut short") << "scenes/0/stored/chunks" << "shortchunk"
                                                << "scenes[0].stored.chunks[0]: Abschnitt mit falscher Länge" << "Deutsch";
        // The same break as in the row before with another language, so the path must stay the
        // same while only the wording changes.
        QTest::newRow("stored chunk cut short, Dutch") << "scenes/0/stored/chunks" << "shortchunk"
                                                       << "scenes[0].stored.chunks[0]: blok met verkeerde lengte" << "Nederlands";
        QTest::newRow("stored header not base64") << "stored/header" << "badbase64" << "stored.header: Base64 erwartet"
                                                  << "Deutsch";
        QTest::newRow("stored trailing bytes not base64") << "stored/trailing" << "badbase64"
                                                         << "stored.trailing: Base64 erwartet" << "Deutsch";
        QTest::newRow("stored longitude as number") << "stored/longitude" << "number" << "stored.longitude: Text erwartet"
                                                    << "Deutsch";
        QTest::newRow("stored tail as number") << "stored/tail" << "number" << "stored.tail: Text erwartet" << "Deutsch";
        QTest::newRow("unknown stored field at the top") << "stored/markers" << "unknown" << "stored.markers: unbekanntes Feld"
                                                         << "Deutsch";
        QTest::newRow("stored text outside the code page") << "actuators/0/children/0/stored/Background" << "cjk"
                                                           << "actuators[0].children[0].stored.Background: Zeichen außerhalb von Windows-1252"
                                                           << "Deutsch";
    }

    void refusals()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(QString, language);
        QJsonObject root = validJson();
        // An empty object means that the dump failed. Without this check, the refusal that follows
        // could come from the missing document and not from the intended break.
        QVERIFY(!root.isEmpty());
        const QStringList parts = pointer.split(QLatin1Char('/'));
        // Walks down, changes the last step and writes every level back.
        std::function<QJsonValue(QJsonValue, int)> edit = [&](QJsonValue v, int depth) -> QJsonValue {
            const QString key = parts[depth];
            const bool last = depth == parts.size() - 1;
            bool isIndex = false;
            const int index = key.toInt(&isIndex);
            if (isIndex) {
                QJsonArray a = v.toArray();
                // A list element as the target is always replaced by a number, whatever "how"
                // says. Only the row for scenes/1 ends here, where an object is expected.
                if (last)
                    a[index] = 7;
                else
                    a[index] = edit(a[index], depth + 1);
                return a;
            }
            QJsonObject o = v.toObject();
            if (!last) {
                o[key] = edit(o[key], depth + 1);
                return o;
            }
            // Assigning creates the key if it is not there, so "unknown" adds a field and the
            // others change an existing one or add it. "AAA*" has the right length for Base64 but
            // ends in a character outside its alphabet. The last character of the "cjk" text is a
            // Chinese one, which Windows-1252 cannot hold.
            if (how == QLatin1String("remove"))
                o.remove(key);
            else if (how == QLatin1String("unknown"))
                o[key] = 1;
            else if (how == QLatin1String("string"))
                o[key] = QStringLiteral("12");
            else if (how == QLatin1String("number"))
                o[key] = 3;
            else if (how == QLatin1String("fraction"))
                o[key] = 2.5;
            else if (how == QLatin1String("big"))
                o[key] = 300;
            else if (how == QLatin1String("beyond16"))
                o[key] = 70000;
            else if (how == QLatin1String("badbase64"))
                o[key] = QStringLiteral("AAA*");
            else if (how == QLatin1String("shortchunk"))
                o[key] = QJsonArray{QStringLiteral("TQAAAAkAAAB4eXoh")}; // says 9 bytes, holds 4
            else if (how == QLatin1String("cjk"))
                o[key] = QString::fromUtf8("Licht \xE7\x81\xAF");
            else if (how == QLatin1String("count")) {
                // toArray() returns a copy, so the shortened list has to be assigned back.
                QJsonArray a = o[key].toArray();
                a.removeLast();
                o[key] = a;
            }
            return o;
        };
        root = edit(root, 0).toObject();
        const QString json = path(QStringLiteral("broken.json"));
        const QString out = path(QStringLiteral("broken.hbc"));
        // The rows share this file name, so a leftover would break the check below that a refused
        // build writes nothing.
        QFile::remove(out);
        QVERIFY(writeAll(json, QJsonDocument(root).toJson()));
        const Run r = runCli({QStringLiteral("build"), json, out}, language);
        QCOMPARE(r.exitCode, 1);
        // Compares the whole line, so the file name as given, the path and the wording all have to
        // match.
        QCOMPARE(lastLine(r.err), json + QStringLiteral(": ") + message);
        QVERIFY(!QFile::exists(out)); // nothing written
    }

    // Text that is not JSON fails before any field is looked at, so the message gives a character
    // position where the other refusals give a path.
    void notJson()
    {
        const QString json = path(QStringLiteral("cut.json"));
        QVERIFY(writeAll(json, "{\"version\": 91, \"scenes\": ["));
        const QString out = path(QStringLiteral("cut.hbc"));
        const Run r = runCli({QStringLiteral("build"), json, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("JSON (Zeichen"), r.err.constData());
        QVERIFY(!QFile::exists(out));
        // The output name is missing here. Wrong usage gives 2, which a script can tell from the 1
        // for refused content.
        QCOMPARE(runCli({QStringLiteral("build"), json}).exitCode, 2);
    }

    void diffExitCodes()
    {
        const QString a = path(QStringLiteral("a.hbc"));
        const QString b = path(QStringLiteral("b.json"));
        QVERIFY(writeAll(a, fx::version91File()));
        QJsonObject o = validJson();
        // Each level is a copy, so the changed scene goes back into the list and the list back
        // into the object. Only the text of scene 0 differs from file a.
        QJsonArray scenes = o[QStringLiteral("scenes")].toArray();
        QJsonObject s0 = scenes[0].toObject();
        s0[QStringLiteral("text")] = QStringLiteral("Nacht");
        scenes[0] = s0;
        o[QStringLiteral("scenes")] = scenes;
        QVERIFY(writeAll(b, QJsonDocument(o).toJson()));

        Run r = runCli({QStringLiteral("diff"), a, a});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.isEmpty());
        r = runCli({QStringLiteral("diff"), a, b});
        QCOMPARE(r.exitCode, 1);
        // The list index 0 is shown as scene 1. The two sides have different formats, one a
        // configuration file and one JSON, and still only the edited text is reported.
        QCOMPARE(QString::fromUtf8(r.out), QString::fromUtf8("Szene 1 [S P G]: Beschreibung 'Abend' \u2192 'Nacht'\n"));
        // A file that cannot be read gives 2 and a message, so it is not mistaken for a
        // difference, which gives 1.
        r = runCli({QStringLiteral("diff"), a, path(QStringLiteral("missing.hbc"))});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(runCli({QStringLiteral("diff"), a}).exitCode, 2);
        // As git's diff driver: seven arguments, the lines under a heading, exit 0.
        r = runCli({QStringLiteral("diff"), QStringLiteral("Haus.hbc"), a, QStringLiteral("0"), QStringLiteral("100644"), b,
                    QStringLiteral("0"), QStringLiteral("100644")});
        // The same two files gave 1 above. Here the result must be 0, because git treats any other
        // exit code of an external diff program as a failure and stops.
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("harbix diff Haus.hbc\n"));
        QVERIFY(r.out.contains("Beschreibung 'Abend'"));
    }
};

QTEST_GUILESS_MAIN(TestCliBuild)
#include "test_cli_build.moc"
