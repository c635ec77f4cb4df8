// harbix-cli transfer and download against the simulated gateway on loopback: the settings
// push, the image whose files equal what export generates, the extender pushes, the
// faults the transfer must survive or report, and the configuration coming back.
#include "GatewaySim.h"
#include "TransferSupport.h"

#include "base/IniFile.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Maps the files beneath root to their bytes, keyed by path relative to root, so two trees in
// different folders compare directly. QMap keeps its keys sorted, so the keys() lists of two trees
// are equal exactly when both hold the same paths. A file that cannot be opened is left out and
// then shows up as a missing key.
QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> out;
    // QDir::Hidden brings dot files into the map too, so a stray hidden file in one tree makes the
    // comparison fail instead of going unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return out;
}

// Filters the simulator's "http" records by exact path and keeps their recorded order. A query
// string in the recorded path would prevent a match; callers rely on the size of the result to
// count requests.
QList<QJsonObject> httpRecords(const GatewaySim &sim, const QString &path)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : sim.records(QStringLiteral("http")))
        if (o.value(QStringLiteral("path")).toString() == path)
            out << o;
    return out;
}

} // namespace

// Runs the command line program as a separate process against simulators and judges it by exit
// code, output and what the simulators recorded. The tests share only the document written by
// initTestCase and the temporary folder; simulators and settings are set up per test, so the tests
// do not depend on each other's order.
class TestCliTransfer : public QObject
{
    Q_OBJECT
private:
    // Holds the document, the settings folders, the exported tree and the downloaded files.
    // QTemporaryDir deletes it all when the test object goes away.
    QTemporaryDir m_dir;
    // Path of the sample document. It is set once in initTestCase and only read afterwards; a test
    // that changed the file would alter the input of the ones after it.
    QString m_config;

    // A settings folder of its own for one harbix-cli run (parallel runs never share one).
    QString appData(const QString &name, const std::function<void(IniFile &)> &fill = {})
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        IniFile ini(folder + QStringLiteral("/Harbix.ini"));
        // The plus sign, the at sign, the space and the umlaut are there for the encoding check:
        // the settings push must carry them as %2B, %40, %20 and %C3%BC.
        ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Email Notify"), QStringLiteral("ich+alarm@example.de"));
        ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Email From"), QStringLiteral("Haus Tür"));
        ini.writeString(QStringLiteral("Cloud"), QStringLiteral("Login"), QStringLiteral("user@x.de"));
        ini.writeInteger(QStringLiteral("Config"), QStringLiteral("Mode 433"), 2);
        ini.writeInteger(QStringLiteral("Wifi"), QStringLiteral("Head Channel"), 3);
        // With this channel off the push is expected to say chenabled=4093, which is 4095 - 2:
        // twelve bits set except bit 1.
        ini.writeBool(QStringLiteral("Wifi"), QStringLiteral("Active Ch1"), false);
        // Runs after the defaults, so a test can add keys or overwrite one of the values above.
        if (fill)
            fill(ini);
        return folder;
    }

private slots:
    // Qt Test calls this before the other tests and skips them if it fails, so they can take
    // m_config as a finished, readable document.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        m_config = m_dir.filePath(QStringLiteral("Haus.hbc"));
        cfg.fileName = m_config; // the copy on the gateway names its document
        QString error;
        QVERIFY2(SaveConfiguration(m_config, cfg, &error), qPrintable(error));
    }

    // Follows one transfer from end to end: settings push, upload, extender pushes, then a
    // download of the same configuration. The later steps need the earlier ones, since the
    // download reads back what the upload left in the simulator.
    void transfersSettingsImageAndExtenders()
    {
        // Separate loopback addresses give each simulator its own records, so a push sent to the
        // wrong device is noticed. Only extender entries 1 and 3 are filled in below; the gap at 2
        // must not keep the third from being served.
        GatewaySim ext1({}, QStringLiteral("127.0.0.3"));
        GatewaySim ext3({}, QStringLiteral("127.0.0.4"));
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QVERIFY2(ext1.start(), qPrintable(ext1.error()));
        QVERIFY2(ext3.start(), qPrintable(ext3.error()));
        // The simulators are started before this point because their host and port go into the
        // settings. The lambda may capture by reference, as appData calls it before returning.
        const QString folder = appData(QStringLiteral("e2e"), [&](IniFile &ini) {
            ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Master IP"), sim.hostWithPort());
            ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Extender IP 1"), ext1.hostWithPort());
            ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Extender IP 3"), ext3.hostWithPort());
            // Mixed case on purpose: the push must carry this address with its capitals unchanged.
            ini.writeString(QStringLiteral("Alexa Skill"), QStringLiteral("E-Mail"), QStringLiteral("Max@Example.de"));
        });

        const CliRun run = RunHarbixCli({QStringLiteral("transfer"), m_config, sim.hostWithPort()}, folder);
        // Checked before the exit code, which says nothing about a run that did not end by itself.
        QVERIFY2(run.finished, run.err.constData());
        QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
        const QString out = QString::fromUtf8(run.out);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY(out.contains(QStringLiteral("[x] Parameter übertragen")));
        QVERIFY(out.contains(QStringLiteral("[x] Konfiguration übertragen")));
        QVERIFY(out.contains(QStringLiteral("[x] Extender konfigurieren")));
        QVERIFY(out.contains(QStringLiteral("[x] Übertragung beendet")));
        QVERIFY(out.contains(QRegularExpression(QStringLiteral("^\\d+ kBytes$"), QRegularExpression::MultilineOption)));
        // The last count is the whole upload (the image in its multipart frame) / 1024.
        qint64 uploaded = -1;
        for (const QJsonObject &r : sim.records(QStringLiteral("http")))
            if (r.value(QStringLiteral("path")).toString() == QLatin1String("/mpfsupload"))
                uploaded = r.value(QStringLiteral("length")).toInteger();
        // Anything above 1024 bytes gives a count of at least 1, so the comparison below cannot
        // pass on a mere zero.
        QVERIFY(uploaded > 1024);
        // MultilineOption lets ^ and $ match at line ends, so progress lines are found one by one.
        // The loop overwrites last until the final line remains. The division rounds down: an
        // upload of 51300 bytes must end at 50 kBytes.
        const QRegularExpression counts(QStringLiteral("^(\\d+) kBytes$"), QRegularExpression::MultilineOption);
        QString last;
        for (auto it = counts.globalMatch(out); it.hasNext();)
            last = it.next().captured(1);
        QCOMPARE(last, QString::number(uploaded / 1024));
        QVERIFY(err.contains(QStringLiteral("Die Daten wurden erfolgreich übertragen!")));
        QVERIFY(err.contains(QStringLiteral("\"Alexa, suche nach neuen Geräten\"")));

        // The settings push comes first, then the upload.
        const QList<QJsonObject> control = httpRecords(sim, QStringLiteral("/control"));
        const QList<QJsonObject> upload = httpRecords(sim, QStringLiteral("/mpfsupload"));
        QCOMPARE(control.size(), 1);
        QCOMPARE(upload.size(), 1);
        // Both times come from the same simulator and are therefore comparable. Equality is
        // allowed because two quick requests may get the same time stamp.
        QVERIFY(control[0].value(QStringLiteral("t")).toDouble() <= upload[0].value(QStringLiteral("t")).toDouble());
        const QString body = control[0].value(QStringLiteral("body")).toString();
        // Anchored at both ends, so a missing, additional or reordered parameter fails. Clock,
        // date, summer time and weekday depend on the moment of the run and are matched by form
        // only. The two account addresses are encoded twice (@ becomes %40, then %2540), the
        // notification address once (%40). master= stays empty, since this device is the master
        // itself.
        const QRegularExpression shape(QStringLiteral(
            "^mylat=52\\.5234&mylon=13\\.4113&master=&settime=\\d{1,2}:\\d{1,2}:\\d{1,2}&setdate=\\d{1,2}\\.\\d{1,2}\\.\\d{4}"
            "&dst=[01]&wday=[0-6]&mode433=2&mode868=0&cloudlogin=user%2540x\\.de&amzemail=Max%2540Example\\.de"
            "&email1=ich%2Balarm%40example\\.de&email2=&from=Haus%20T%C3%BCr&chenabled=4093&chhead=3&SAVECONF$"));
        QVERIFY2(shape.match(body).hasMatch(), qPrintable(body));

        // The gateway accepted the image, and its files are what export generates.
        const QJsonObject up = upload[0].value(QStringLiteral("upload")).toObject();
        QVERIFY2(up.value(QStringLiteral("accepted")).toBool(), qPrintable(up.value(QStringLiteral("reason")).toString()));
        // Compared literally, including the line break between the two headers, so a change in the
        // multipart frame is noticed even if the simulator would still accept it.
        QCOMPARE(up.value(QStringLiteral("partHeaders")).toString(),
                 QStringLiteral("Content-Disposition: form-data; name=\"file\"; filename=\"mpfs.bin\"\r\n"
                                "Content-Type: application/octet-stream"));
        QCOMPARE(up.value(QStringLiteral("boundary")).toString(), QStringLiteral("-----------------------8d5f709274d14be"));
        // The export runs with the same document and the same settings folder as the transfer, so
        // a difference in the files comes from the transfer and not from its input.
        const QString exported = m_dir.filePath(QStringLiteral("export"));
        const CliRun ex = RunHarbixCli({QStringLiteral("export"), m_config, exported}, folder);
        QVERIFY2(ex.exitCode == 0, ex.err.constData());
        const auto sent = filesUnder(sim.filesDir());
        const auto expected = filesUnder(exported + QStringLiteral("/html_temp"));
        // Two empty maps would compare equal, so the export must first prove that it produced
        // something.
        QVERIFY(expected.size() > 5);
        // The path lists are compared first, which catches missing and additional files. The loop
        // after it then only has to compare contents and can name the file that differs.
        QCOMPARE(sent.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(sent.value(it.key()) == it.value(), qPrintable(it.key()));

        // Each extender is pointed at its master, after the upload.
        for (GatewaySim *e : {&ext1, &ext3}) {
            const QList<QJsonObject> push = httpRecords(*e, QStringLiteral("/control"));
            QCOMPARE(push.size(), 1);
            // An extender gets the master's address and the save command and nothing else, unlike
            // the long parameter list sent to the master.
            QCOMPARE(push[0].value(QStringLiteral("body")).toString(), QStringLiteral("master=") + sim.hostWithPort() + QStringLiteral("&SAVECONF"));
        }

        // What went to the gateway comes back as the same configuration.
        const QString back = m_dir.filePath(QStringLiteral("back.hbc"));
        // Uses the simulator that accepted the upload above; without that upload there would be
        // nothing to download.
        const CliRun dl = RunHarbixCli({QStringLiteral("download"), sim.hostWithPort(), back}, folder);
        QVERIFY2(dl.exitCode == 0, dl.err.constData());
        // The two documents are compared through their dumps, so the test asks for equal content
        // and does not require the files to be equal byte for byte.
        const CliRun d1 = RunHarbixCli({QStringLiteral("dump"), m_config}, folder);
        const CliRun d2 = RunHarbixCli({QStringLiteral("dump"), back}, folder);
        QCOMPARE(d1.exitCode, 0);
        // Guards the comparison below, which two empty dumps would pass.
        QVERIFY(!d1.out.isEmpty());
        const QList<QByteArray> l1 = d1.out.split('\n'), l2 = d2.out.split('\n');
        // Goes through the lines both dumps have, to report the first difference with its line
        // index. A dump that merely stops early or runs on passes this loop and is caught by the
        // full comparison after it.
        for (qsizetype i = 0; i < qMin(l1.size(), l2.size()); ++i)
            QVERIFY2(l1[i] == l2[i], (QByteArray::number(i) + ": " + l1[i] + " / " + l2[i]).constData());
        QCOMPARE(d2.out, d1.out);
    }

    void extenderGivenGoesToItsMaster()
    {
        // HOST is extender 1: the transfer goes to the master of the settings (port of the
        // access data), and the extender is pointed at it afterwards.
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const QString port = QString::number(sim.httpPort());
        const QString folder = appData(QStringLiteral("master"), [&](IniFile &ini) {
            ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Master IP"), sim.hostWithPort());
            // The entry has no port while the host argument has one, so the extender must be
            // recognised by its address alone.
            ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Extender IP 1"), QStringLiteral("127.0.0.5"));
        });
        const CliRun run = RunHarbixCli({QStringLiteral("transfer"), m_config, QStringLiteral("127.0.0.5:") + port}, folder);
        QVERIFY(run.finished);
        const QString out = QString::fromUtf8(run.out);
        const QString err = QString::fromUtf8(run.err);
        // The line break directly after the address makes sure that this line shows the master
        // without a port.
        QVERIFY2(out.contains(QStringLiteral("Master: ") + sim.address() + QLatin1Char('\n')), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("[") + sim.address() + QStringLiteral("]")), qPrintable(out));
        const QList<QJsonObject> upload = httpRecords(sim, QStringLiteral("/mpfsupload"));
        QCOMPARE(upload.size(), 1);
        QVERIFY(upload[0].value(QStringLiteral("upload")).toObject().value(QStringLiteral("accepted")).toBool());
        // Nothing answers on the extender's own address, so its push fails; the message
        // names the master.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(out.contains(QStringLiteral("[ ] Extender konfigurieren")), qPrintable(out));
        QVERIFY2(err.contains(QStringLiteral("Es konnten nicht alle Daten übertragen werden!\r\n\r\n [") + sim.hostWithPort()
                              + QStringLiteral("]")),
                 qPrintable(err));
    }

    // Each row gives the simulator's arguments, the expected exit code, texts that must occur in
    // the output and error streams, and the number of uploads. The text ADDR stands for the
    // simulator's host and port, known only once it runs. An upload count of -1 leaves the number
    // unchecked.
    void faults_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("outHas");
        QTest::addColumn<QStringList>("errHas");
        QTest::addColumn<int>("uploads");

        // The text with four dots requires the waiting line to have grown over several pings; the
        // one-dot text is contained in it.
        QTest::newRow("answers after some pings")
            << QStringList{QStringLiteral("--down-ms"), QStringLiteral("1200")} << 0
            << QStringList{QStringLiteral("Warten."), QStringLiteral("Warten...."), QStringLiteral("[x] Konfiguration übertragen")}
            << QStringList{QStringLiteral("erfolgreich")} << 1;
        // A 404 answer still counts as a delivered settings push, in contrast to the 500 in the
        // next row.
        QTest::newRow("404 to the settings push")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("/control=404")} << 0
            << QStringList{QStringLiteral("[x] Parameter übertragen")} << QStringList{QStringLiteral("erfolgreich")} << 1;
        // A failed settings push does not stop the transfer: the image is still uploaded once, but
        // the exit code reports the failure.
        QTest::newRow("error status to the settings push")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("/control=status=500")} << 1
            << QStringList{QStringLiteral("[ ] Parameter übertragen"), QStringLiteral("[x] Konfiguration übertragen")}
            << QStringList{QStringLiteral("Es konnten nicht alle Daten übertragen werden!")} << 1;
        QTest::newRow("error status to the upload")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("/mpfsupload=status=503")} << 1
            << QStringList{QStringLiteral("[ ] Konfiguration übertragen")}
            << QStringList{QStringLiteral("Es konnten nicht alle Daten übertragen werden!\r\n\r\nDer Domora hat die Anfrage mit einem Fehler beantwortet (HTTP/1.1 503"), QStringLiteral(" [ADDR]")}
            << 1;
        // The simulator closes without a reply once the upload is complete, and this counts as
        // success.
        QTest::newRow("orderly close after the whole upload")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("/mpfsupload=close")} << 0
            << QStringList{QStringLiteral("[x] Konfiguration übertragen")} << QStringList{QStringLiteral("erfolgreich")} << -1;
        // The version is rejected before anything is uploaded, hence the count of 0. The empty
        // list means that the output stream is not checked here.
        QTest::newRow("other firmware")
            << QStringList{QStringLiteral("--firmware"), QStringLiteral("8.7")} << 1 << QStringList{}
            << QStringList{QStringLiteral("Bitte führen Sie ein Firmware-Update des Domoras durch!")} << 0;
    }

    void faults()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, exitCode);
        QFETCH(QStringList, outHas);
        QFETCH(QStringList, errHas);
        QFETCH(int, uploads);
        GatewaySim sim(simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // The row name becomes part of the folder name, with underscores for spaces, e.g.
        // fault-other_firmware, so the rows do not share settings.
        const QString folder = appData(QStringLiteral("fault-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        const CliRun run = RunHarbixCli({QStringLiteral("transfer"), m_config, sim.hostWithPort()}, folder);
        QVERIFY(run.finished);
        const QString out = QString::fromUtf8(run.out);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(run.exitCode == exitCode, qPrintable(out + err));
        for (const QString &t : outHas)
            QVERIFY2(out.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + out));
        // Taken by value because the placeholder is replaced in the copy.
        for (QString t : errHas) {
            t.replace(QStringLiteral("ADDR"), sim.hostWithPort());
            QVERIFY2(err.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + err));
        }
        if (uploads >= 0)
            QCOMPARE(httpRecords(sim, QStringLiteral("/mpfsupload")).size(), uploads);
    }

    // The window waits for the gateway until "Abbrechen"; the CLI has no such button. A
    // refusal of the network guard fails at once, a gateway that does not answer its
    // ping after --wait seconds (default 60).
    void unreachableGateway_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("host"); // empty: a loopback address where nothing listens
        QTest::addColumn<QStringList>("message");
        QTest::newRow("guard refusal") << QStringList() << "192.0.2.50"
                                       << QStringList{QStringLiteral("Verbindung zum Domora fehlgeschlagen!\r\n\r\n"),
                                                      QStringLiteral("NETWORK GUARD: refused connection to 192.0.2.50")};
        QTest::newRow("no ping answer") << QStringList{QStringLiteral("--wait"), QStringLiteral("1")} << QString()
                                        << QStringList{QStringLiteral("Es konnten nicht alle Daten übertragen werden!\r\n\r\n"
                                                                      "No answer to ping from 127.0.0.2 within 1 s [127.0.0.2:")};
    }
    void unreachableGateway()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, host);
        QFETCH(QStringList, message);
        // Port 0 lets the system pick a free port. The listener is destroyed at the end of this
        // block, which leaves an address where a connection finds no server.
        if (host.isEmpty()) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
            host = QStringLiteral("127.0.0.2:%1").arg(closed.serverPort()); // closed again here
        }
        QElapsedTimer t;
        t.start();
        // The options go before the document and host. The last argument limits the run to 20
        // seconds, so a program that waits too long fails the test instead of blocking it.
        const CliRun run = RunHarbixCli(QStringList{QStringLiteral("transfer")} + options + QStringList{m_config, host},
                                        appData(QStringLiteral("unreachable")), 20000);
        QVERIFY2(run.finished, "still waiting");
        QCOMPARE(run.exitCode, 1);
        // Well below the default wait of 60 seconds: one row thereby shows that --wait 1 is
        // obeyed, the other that a refusal does not wait at all.
        QVERIFY(t.elapsed() < 15000);
        const QString err = QString::fromUtf8(run.err);
        for (const QString &m : message)
            QVERIFY2(err.contains(m), qPrintable(err));
        QVERIFY(!run.out.contains("Upload:"));
    }

    // Generation on a full disk (a file-size limit: writes beyond it fail as on a full
    // disk): nothing is sent to the gateway from a folder whose writing failed.
    void fullDiskSendsNothing()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        CliSetup setup;
        setup.childSetup = [] {
            // The default action of SIGXFSZ ends the process. Once it is ignored, a write beyond
            // the limit returns an error instead, which the program can report like a full disk.
            signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are both 30000 bytes per file, so smaller files are still
            // written and the failure comes in the middle of generation.
            const rlimit limit{rlim_t(30000), rlim_t(30000)};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const CliRun run = RunHarbixCli({QStringLiteral("transfer"), m_config, sim.hostWithPort()},
                                        appData(QStringLiteral("full")), setup);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("Die Datei konnte nicht geschrieben werden: ")),
                 run.err.constData());
        QVERIFY(httpRecords(sim, QStringLiteral("/mpfsupload")).isEmpty());
    }

    void downloadFailures()
    {
        GatewaySim sim; // holds no configuration yet: /config.hbc answers 404
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const QString folder = appData(QStringLiteral("dl"));
        const QString target = m_dir.filePath(QStringLiteral("none.hbc"));
        const CliRun run = RunHarbixCli({QStringLiteral("download"), sim.hostWithPort(), target}, folder);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(QString::fromUtf8(run.err).contains(QStringLiteral("Die Datei wurde nicht gefunden!")));
        // A failed download must not leave an empty or partial file that could be taken for a
        // configuration.
        QVERIFY(!QFile::exists(target));
        // Without a target file the command line is incomplete: exit code 2, as distinct from 1
        // for a download that was tried and failed.
        QCOMPARE(RunHarbixCli({QStringLiteral("download"), sim.hostWithPort()}, folder).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "test_cli_transfer.moc"
