// The transfer button's logic in the program's own process: the checks before generation,
// the waiting dots, cancel during the upload, the master switch, and the cloud steps of the
// LAN worker and of the cloud path against a fake cloud service over HTTPS.
#include "FakeCloud.h"
#include "GatewaySim.h"
#include "TransferSupport.h"

#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/ShowMessages.h"
#include "base/Translate.h"
#include "generate/DeviceSettings.h"
#include "link/LinkLog.h"
#include "base/UrlEncoding.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "transfer/CloudPath.h"
#include "transfer/Multipart.h"
#include "transfer/TMyThread.h"
#include "transfer/TransferHistory.h"
#include "transfer/TransferPipeline.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty. Checks with contains then fail by themselves, but
// two unreadable files would compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one run left behind. The fields finished and failed are only set after an outcome of
// Started; for a refusal they keep false and the outcome tells the story.
struct Run
{
    TransferPipeline::Outcome outcome{};
    bool finished = false;
    bool failed = false;
    QStringList messages;
    // Filled together with messages, so equal positions belong to the same message.
    QList<int> numbers;
    QStringList labels;
    // The text the pipeline handed to the selection hook, empty if it never asked for another
    // gateway to be selected.
    QString selectedWith;
};

// What the user was shown through the message seam since the history was cleared: the
// texts and their message numbers.
void shownMessages(QStringList *texts, QList<int> *numbers = nullptr)
{
    // A request holds either text that is already translated or the source text. Translating the
    // latter here gives both in the form the user sees.
    for (const Messages::Request &r : Messages::history()) {
        *texts << (r.translated ? r.text : Translate(r.text));
        if (numbers)
            *numbers << int(r.number);
    }
}

// LinkLog gets the address of this object, so removeSink has to be called before the object goes
// out of scope.
class LogCatcher : public LinkLogSink
{
public:
    QStringList lines;
    void linkLog(const QString &line) override { lines << line; }
};

} // namespace

// Most slots follow one path: request() fills in a transfer to a simulated gateway, run() starts
// the pipeline and collects what the user saw, and the slot then compares that with what the
// simulator or the fake cloud recorded. The cloud path has its own request builder and is called
// directly. Slots that change the configuration or count history entries bring their own objects,
// because the members here are shared by all.
class TestTransferPipeline : public QObject
{
    Q_OBJECT
private:
    // Holds the generated files, such as mpfs.bin and html_temp, of every run that sets no folder
    // of its own. The next run works in the same place, so a slot reads them right after its own
    // run.
    QTemporaryDir m_base;
    // The sample configuration, shared by pointer with the requests. A slot that needs a change
    // builds its own copy, or later slots would see it.
    Configuration m_cfg;
    // Requests hold the address of this clock. It stands still until a test moves it, so the
    // history times are exact; historyOfTransfers leaves it 51 seconds further on.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 15), QTime(9, 5, 7))};

    // The standard request: a firmware that passes the gate, no waiting between steps and a ping
    // that answers at once. Slots override the fields they are about. Without a simulator the
    // gateway entry stays empty and the caller has to set it.
    TransferRequest request(const GatewaySim *sim)
    {
        TransferRequest r;
        r.cfg = &m_cfg;
        r.settings.firmwareShown = QStringLiteral("8.8");
        if (sim) {
            r.gateway.entry = sim->address();
            r.gateway.access.port = QString::number(sim->httpPort());
        }
        r.macLabel = QStringLiteral("00-04-A3-A1-B2-C3");
        r.baseFolder = m_base.path();
        // The program's folder with its templates comes from the environment, so the tests need
        // that variable to be set.
        r.programFolder = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
        r.clock = &m_clock;
        r.timeoutMs = 5000;
        // The pauses are cut to zero or a few milliseconds to keep the runs short, while the
        // request time-out stays at five seconds so that a slow machine does not cause a false
        // failure.
        r.stepPauseMs = 0;
        r.pingPauseMs = 5;
        r.masterSwitchWaitMs = 20;
        r.ping = [](const QString &) { return true; };
        return r;
    }

    // Login and password are fixed here, so the expected bodies of the cloud slots begin with
    // login=ich&password=pw.
    CloudPathRequest cloudRequest(const FakeCloud &cloud, const QString &base, Configuration *cfg)
    {
        CloudPathRequest req;
        req.cfg = cfg;
        req.settings.cloudLogin = QStringLiteral("ich");
        req.settings.cloudPassword = QStringLiteral("pw");
        req.cloudBaseUrl = cloud.baseUrl();
        req.dnsDomain = QStringLiteral(".dyn.test");
        req.baseFolder = base;
        req.programFolder = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
        req.clock = &m_clock;
        req.pauseMs = 0;
        return req;
    }

    // Everything is connected before start(), since refusals are decided inside that call. The
    // optional during callback gets the pipeline at this point too, so its connections see the run
    // from the beginning.
    Run run(TransferRequest req, const std::function<void(TransferPipeline &)> &during = {},
            const std::function<TransferSetupValues()> &setupValues = {})
    {
        Run out;
        TransferHooks hooks;
        hooks.setupValues = setupValues;
        // Plays the window's gateway list: it notes the wanted text and returns the part before
        // the first colon, the address without its port.
        hooks.selectEntryContaining = [&out](const QString &text) {
            out.selectedWith = text;
            return text.section(QLatin1Char(':'), 0, 0);
        };
        TransferPipeline p(hooks);
        connect(&p, &TransferPipeline::byteLabelChanged, this, [&out](const QString &l) { out.labels << l; });
        if (during)
            during(p);
        QSignalSpy done(&p, &TransferPipeline::finished);
        // Clearing right before the start keeps messages of earlier runs out of the result.
        Messages::clearHistory();
        out.outcome = p.start(req);
        // Only a started transfer has an end to wait for; after a refusal the wait would run its
        // full 20 seconds. The wait also turns the event loop that delivers the pipeline's
        // signals.
        if (out.outcome == TransferPipeline::Outcome::Started) {
            out.finished = done.wait(20000);
            out.failed = p.failed();
        }
        // Read after the wait, so that the closing message of a started transfer is included.
        shownMessages(&out.messages, &out.numbers);
        return out;
    }

private slots:
    // Runs once before the other slots. The fake cloud speaks HTTPS with a test certificate, so
    // without this step the requests to it would fail in the handshake.
    void initTestCase()
    {
        QVERIFY(m_base.isValid());
        QVERIFY(FakeCloud::trustTestCertificate());
        Model::BuildSampleConfiguration(m_cfg);
    }

    // The gate wants exactly 8.8 and not at least 8.8: the newer 8.9 is refused like the older
    // 8.7. A firmware that is not known, shown as -/-, is let through.
    void firmwareGate_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("8.7") << QStringLiteral("8.7") << true;
        QTest::newRow("8.9") << QStringLiteral("8.9") << true;
        QTest::newRow("8.8") << QStringLiteral("8.8") << false;
        QTest::newRow("unknown") << QStringLiteral("-/-") << false;
    }
    void firmwareGate()
    {
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferRequest req = request(&sim);
        req.settings.firmwareShown = shown;
        const Run r = run(req);
        if (refused) {
            QCOMPARE(r.outcome, TransferPipeline::Outcome::FirmwareMismatch);
            QCOMPARE(r.messages, QStringList{QStringLiteral("Bitte führen Sie ein Firmware-Update des Domoras durch!")});
            // The refusal comes before any contact: the gateway has seen no HTTP request.
            QVERIFY(sim.records(QStringLiteral("http")).isEmpty());
        } else {
            QCOMPARE(r.outcome, TransferPipeline::Outcome::Started);
            QVERIFY(r.finished);
            QVERIFY(!r.failed);
            // Number 6 is the success message; being the only one, it also shows that no error was
            // reported.
            QCOMPARE(r.numbers, QList<int>{6});
        }
    }

    // A cloud entry with a login but no password is refused with a message. With the password
    // added the outcome is CloudPath: the pipeline only tells the caller to take the other route
    // and does not send anything itself.
    void cloudEntryWithoutPassword()
    {
        TransferRequest req = request(nullptr);
        req.gateway.entry = QStringLiteral("Cloud Verbindung");
        req.settings.cloudLogin = QStringLiteral("ich");
        const Run r = run(req);
        QCOMPARE(r.outcome, TransferPipeline::Outcome::NoCloudCredentials);
        QCOMPARE(r.messages, QStringList{QStringLiteral("Bitte Cloud Benutzername und Kennwort prüfen!")});
        req.settings.cloudPassword = QStringLiteral("pw");
        QCOMPARE(run(req).outcome, TransferPipeline::Outcome::CloudPath);
    }

    void waitsWithDotsUntilTheGatewayAnswers()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferRequest req = request(&sim);
        // The counter is shared and atomic because the ping function is copied with the request
        // and may be called from the worker's thread.
        auto pings = std::make_shared<std::atomic<int>>(0);
        // Six pings fail and the seventh succeeds. Only pings to the expected host are counted, as
        // the comparison comes first and stops the expression for any other.
        req.ping = [pings](const QString &host) { return host == QLatin1String("127.0.0.2") && ++*pings > 6; };
        const Run r = run(req);
        QVERIFY(r.finished);
        QVERIFY(!r.failed);
        // Six failed pings give six labels: the dots grow to four, vanish at the fifth and begin
        // again. Labels after these belong to the upload.
        QCOMPARE(r.labels.mid(0, 6), (QStringList{"Warten.", "Warten..", "Warten...", "Warten....", "Warten", "Warten."}));
    }

    // Every successful transfer leaves the copy the gateway received; the 51st removes the
    // oldest; a failed one keeps nothing.
    void historyOfTransfers()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QTemporaryDir base;
        TransferRequest req = request(&sim);
        req.baseFolder = base.path();
        // Reads the same folder the pipeline writes to. Each call of entries() sees the current
        // state, so one object serves for the whole test.
        const TransferHistory history(TransferHistory::folderIn(base.path()));
        // Taken from the clock and not written as a constant, because the clock is shared by the
        // slots.
        const QDateTime first = m_clock.now();
        for (int i = 0; i < 51; ++i) {
            const Run r = run(req);
            QVERIFY(r.finished);
            QVERIFY(!r.failed);
            // The content is compared once, after the first run: the kept copy must equal the
            // config.hbc the gateway unpacked, not merely the one generated locally.
            if (i == 0) {
                const QList<TransferHistoryEntry> one = history.entries();
                QCOMPARE(one.size(), 1);
                QCOMPARE(one.first().address, sim.hostWithPort());
                QCOMPARE(one.first().mac, QStringLiteral("00-04-A3-A1-B2-C3"));
                QCOMPARE(one.first().time, first);
                QFile got(sim.filesDir() + QStringLiteral("/config.hbc"));
                QVERIFY(got.open(QIODevice::ReadOnly));
                QCOMPARE(TransferHistory::bytes(one.first()), got.readAll());
            }
            // One second per run, so run i has the time first + i. After 51 runs the newest is at
            // 50 and the oldest kept at 1.
            m_clock.advanceMsecs(1000);
        }
        const QList<TransferHistoryEntry> kept = history.entries(QStringLiteral("00-04-A3-A1-B2-C3"));
        QCOMPARE(kept.size(), 50);
        QCOMPARE(kept.first().time, first.addSecs(50));
        QCOMPARE(kept.last().time, first.addSecs(1)); // the first transfer's copy is gone

        // A second gateway with its own address and MAC that answers the upload with status 500.
        // It writes to the same history folder, so the final count of 50 shows that the failure
        // neither added an entry nor pushed one out.
        GatewaySim broken({QStringLiteral("--fault"), QStringLiteral("/mpfsupload=status=500")}, QStringLiteral("127.0.0.3"));
        QVERIFY2(broken.start(), qPrintable(broken.error()));
        TransferRequest bad = request(&broken);
        bad.baseFolder = base.path();
        bad.macLabel = QStringLiteral("00-04-A3-00-00-01");
        const Run r = run(bad);
        QVERIFY(r.failed);
        QVERIFY(history.entries(QStringLiteral("00-04-A3-00-00-01")).isEmpty());
        QCOMPARE(history.entries().size(), 50);
    }

    // The gateway takes the upload but never answers, so the transfer is certainly still busy when
    // the cancel arrives.
    void cancelDuringTheUpload()
    {
        GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/mpfsupload=silence")});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferRequest req = request(&sim);
        // Progress labels ending in kBytes appear only once the upload is under way; cancelling on
        // them hits that step and not the waiting or the settings push.
        const Run r = run(req, [](TransferPipeline &p) {
            connect(&p, &TransferPipeline::byteLabelChanged, &p, [&p](const QString &label) {
                if (label.endsWith(QLatin1String("kBytes")))
                    p.cancel();
            });
        });
        QVERIFY(r.finished);
        QVERIFY(r.failed); // the image did not arrive
        // The user's cancel is reported as such, in the program's own words: no failure
        // message with the aborted request's error text.
        QCOMPARE(r.messages, QStringList{QStringLiteral("Die Übertragung wurde abgebrochen.")});
        // value(0) gives 0 for an empty list as well; the comparison above is what proves that one
        // message was shown.
        QCOMPARE(r.numbers.value(0), 0);
    }

    // The two ways of ending a connection reach the client as different socket events, yet both
    // must lead to the same result. The enum travels as int, a type the test table can hold
    // without registration.
    void connectionCutDuringTheUpload_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("reset") << int(CutUploadServer::Cut::Abort);
        QTest::newRow("orderly close") << int(CutUploadServer::Cut::Close);
    }
    void connectionCutDuringTheUpload()
    {
        // The worker on its own, with an image far larger than the sockets can buffer (on
        // loopback the kernel takes megabytes before the peer reads a byte).
        QFETCH(int, how);
        QTemporaryDir base;
        QFile image(base.filePath(QStringLiteral("mpfs.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        // 24 MiB. With a small image the client could hand everything to the kernel and regard the
        // request as sent before the cut shows.
        image.write(QByteArray(24 * 1024 * 1024, 'x'));
        image.close();
        CutUploadServer gateway(8 * 1024, CutUploadServer::Cut(how));
        QVERIFY(gateway.start());
        TransferJob job;
        // The port must be part of the target because the server listens on one chosen at run
        // time; the next line checks that both sides form the same address from it.
        job.gateway = GatewayTarget{QStringLiteral("127.0.0.1"), AccessData{QString(), QString(), QString::number(gateway.serverPort())}};
        QCOMPARE(job.gateway.hostWithPort(), gateway.hostWithPort());
        job.baseFolder = base.path();
        job.timeoutMs = 5000;
        job.stepPauseMs = 0;
        job.ping = [](const QString &) { return true; };
        // Declared before the worker, which keeps a pointer to it, so it is destroyed after the
        // worker.
        TransferShared shared;
        TMyThread worker(job, &shared);
        QList<int> unticked;
        // The signal comes from the worker's thread and is queued to this one, so the list is only
        // touched here.
        connect(&worker, &TMyThread::untick, this, [&unticked](int box) { unticked << box; });
        QSignalSpy done(&worker, &QThread::finished);
        worker.start();
        QVERIFY(done.wait(20000));
        // The thread may have ended while an untick is still in the queue; this delivers it before
        // the list is compared.
        QCoreApplication::processEvents();
        QVERIFY(shared.failed.load());
        // Exactly one box loses its tick, the one for the configuration, because the upload is the
        // step that failed.
        QCOMPARE(unticked, QList<int>{Transfer::BoxConfiguration});
        // The text is the same for both rows: what counts is that the request was incomplete, not
        // how the connection ended.
        QCOMPARE(shared.lastError(), QStringLiteral("Connection closed before the request was sent completely."));
    }

    // Exercises PerformWorkerRequest alone, first the connect limit, which is its second argument,
    // then the read limit from the call, then the cancel flag.
    void workerTimeOuts()
    {
        // Connect: a listener whose accept queue is full drops further handshakes, so the
        // connection never stands and the connect time-out ends the request.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0);
        // With a backlog of 0 and nobody calling accept, the single connection made below fills
        // the queue. A plain unreachable address would depend on the network the test runs in.
        QVERIFY(::listen(fd, 0) == 0);
        socklen_t len = sizeof sa;
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0);
        const quint16 port = ntohs(sa.sin_port);
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(first.waitForConnected(2000));
        HttpCall call;
        call.method = "POST";
        call.url = QUrl(QStringLiteral("http://127.0.0.1:%1/control").arg(port));
        call.body = "master=&SAVECONF";
        // Far longer than the 300 ms for connecting, so that the elapsed time shows which limit
        // ended the request: under 2.5 seconds it cannot have been this one.
        call.timeoutMs = 4000;
        QElapsedTimer t;
        t.start();
        HttpAnswer a = Transfer::PerformWorkerRequest(call, 300);
        QCOMPARE(a.kind, HttpAnswer::Timeout);
        QCOMPARE(a.error, QStringLiteral("Connect timed out."));
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
        ::close(fd);

        // Read: once the request went out, only the read time-out ends the wait.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // This server accepts and reads but never replies. Keeping the sockets in a list also
        // counts the connections, which the last check uses.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *c = silent.nextPendingConnection()) {
                held << c;
                connect(c, &QTcpSocket::readyRead, c, [c] { c->readAll(); });
            }
        });
        call.url = QUrl(QStringLiteral("http://127.0.0.1:%1/control").arg(silent.serverPort()));
        // The connect limit of 200 ms is shorter than this one. If it still ran after the
        // connection stood, the request would end too early.
        call.timeoutMs = 900;
        t.restart();
        a = Transfer::PerformWorkerRequest(call, 200);
        QCOMPARE(a.kind, HttpAnswer::Timeout);
        QCOMPARE(a.error, QStringLiteral("Read timed out."));
        // The lower bound is 850 and not 900 to leave room for timer tolerance.
        QVERIFY2(t.elapsed() >= 850, qPrintable(QString::number(t.elapsed())));

        // A cancel during the request ends it at once; one given before sends nothing.
        std::atomic<bool> cancel{false};
        call.timeoutMs = 5000;
        // The timer fires on this thread, so it can only set the flag because the request keeps
        // the event loop turning while it waits.
        QTimer::singleShot(100, [&cancel] { cancel = true; });
        t.restart();
        a = Transfer::PerformWorkerRequest(call, 5000, &cancel);
        QCOMPARE(a.kind, HttpAnswer::Cancelled);
        QVERIFY(t.elapsed() < 2000);
        const qsizetype before = held.size();
        // The flag is still set from before, so this call must return without opening a
        // connection.
        a = Transfer::PerformWorkerRequest(call, 5000, &cancel);
        QCOMPARE(a.kind, HttpAnswer::Cancelled);
        // Gives a connection made by mistake time to reach the server before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(held.size(), before);
    }

    // Starts with an extender selected. The pipeline has to switch to the master in extenderIP[0],
    // transfer there, and route the commands of devices behind the extender through it.
    void masterSwitchBeforeGeneration()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferRequest req = request(&sim);
        // Slot 0 is the master and carries the simulator's port; slot 3 is the extender, an
        // address where nothing answers.
        req.settings.extenderIP[0] = sim.hostWithPort();
        req.settings.extenderIP[3] = QStringLiteral("127.0.0.77");
        req.gateway.entry = QStringLiteral("127.0.0.77");
        req.settings.selectedDevice = req.gateway.entry; // as the window's request has it
        // An actuator behind the extender that was selected: once the master is the
        // gateway, its commands are routed through the extender.
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        TTreeDataAktor zone;
        zone.SwitchType = ActSwitch::Zone;
        zone.Index = 9000;
        zone.Name = QStringLiteral("Garten");
        TTreeDataAktor lamp;
        lamp.Protocol = ActProto::FS20;
        lamp.SwitchType = ActSwitch::Switch;
        lamp.DeviceId = 0x1234;
        lamp.Index = 9001;
        lamp.Name = QStringLiteral("Laterne");
        // Refers to extenderIP[3]. This is what makes the generated commands carry ext,127.0.0.77.
        lamp.Extender = 3;
        cfg.actuators.appendChild(zone)->appendChild(lamp);
        // A scene with a single switch command, so that the expected program text is short. Its
        // number 250 makes it easy to find among the scenes of the sample.
        TTreeData scene;
        scene.kind = nkManual;
        scene.active = true;
        scene.sceneNumber = 250;
        TTreeData on;
        on.kind = nkActuatorCommand;
        on.target = 9001;
        on.command = 1;
        cfg.scenes.appendChild(scene)->appendChild(on);
        // Replaces the shared configuration. The local one lives until the end of the slot and so
        // outlasts the run.
        req.cfg = &cfg;
        const Run r = run(req);
        // The hook is asked with the port included, just as the master is written in the settings.
        QCOMPARE(r.selectedWith, sim.hostWithPort());
        QVERIFY(r.finished);
        // The transfer went to the master (the extender's own push goes nowhere and fails):
        // the master receives exactly the settings push and then an accepted upload.
        const QList<QJsonObject> http = sim.records(QStringLiteral("http"));
        // Two requests and no more: without a cloud address nothing else is attempted, and the
        // extender's traffic does not reach this gateway.
        QCOMPARE(http.size(), 2);
        QCOMPARE(http.at(0).value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(http.at(0).value(QStringLiteral("path")).toString(), QStringLiteral("/control"));
        QVERIFY(http.at(0).value(QStringLiteral("body")).toString().startsWith(QStringLiteral("mylat=")));
        QVERIFY(http.at(0).value(QStringLiteral("body")).toString().endsWith(QStringLiteral("&SAVECONF")));
        QCOMPARE(http.at(1).value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(http.at(1).value(QStringLiteral("path")).toString(), QStringLiteral("/mpfsupload"));
        QVERIFY(http.at(1).value(QStringLiteral("upload")).toObject().value(QStringLiteral("accepted")).toBool());
        // The closing message names the gateway that received the data, which after the switch is
        // the master.
        QVERIFY(r.messages.value(0).endsWith(QStringLiteral("[") + sim.hostWithPort() + QStringLiteral("]")));
        const QByteArray program = fileBytes(sim.filesDir() + QStringLiteral("/scenes.inc"));
        // The device id set as 0x1234 appears as the hexadecimal digits 1234, and the command 1 as
        // acmd,1. Had the switch come after generation, the extender prefix would be missing.
        QVERIFY(program.contains("scn,man,250\r\ntf,a,ext,127.0.0.77,typ,fs,did,1234,acmd,1,del,0,seq,3\r\n\r\n"));
        QVERIFY(fileBytes(sim.filesDir() + QStringLiteral("/config.xml")).contains("<param>cmd=ext,127.0.0.77,on,"));
    }

    // Both rows start with the extender on 8.8, which would pass the gate. The row with 8.7 is
    // refused only if the gate looks at the master's value.
    void masterSwitchTakesTheMastersSetupValues_data()
    {
        QTest::addColumn<QString>("masterFirmware");
        QTest::addColumn<bool>("refused");
        QTest::newRow("master on 8.7") << QStringLiteral("8.7") << true;
        QTest::newRow("master on 8.8") << QStringLiteral("8.8") << false;
    }
    void masterSwitchTakesTheMastersSetupValues()
    {
        // The setup window shows the extender's values until the master is selected; the
        // firmware gate and the worker see the master's.
        QFETCH(QString, masterFirmware);
        QFETCH(bool, refused);
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        TransferRequest req = request(&sim);
        // Gives the transfer a cloud step whose body contains the MAC; that is how the test sees
        // which MAC the worker used.
        req.cloudBaseUrl = cloud.baseUrl();
        req.settings.extenderIP[0] = sim.hostWithPort();
        req.settings.extenderIP[3] = QStringLiteral("127.0.0.77");
        req.gateway.entry = QStringLiteral("127.0.0.77");
        req.settings.firmwareShown = QStringLiteral("8.8");
        req.macLabel = QStringLiteral("00-04-A3-00-00-77");
        // The setupValues hook stands for reading the window again after the selection has
        // changed. It returns another firmware and another MAC than the request, so stale values
        // would show.
        const Run r = run(req, {}, [&] {
            TransferSetupValues v;
            v.firmwareShown = masterFirmware;
            v.macLabel = QStringLiteral("00-04-A3-00-00-02");
            return v;
        });
        QCOMPARE(r.selectedWith, sim.hostWithPort());
        if (refused) {
            QCOMPARE(r.outcome, TransferPipeline::Outcome::FirmwareMismatch);
            QCOMPARE(r.messages, QStringList{QStringLiteral("Bitte führen Sie ein Firmware-Update des Domoras durch!")});
            QVERIFY(sim.records(QStringLiteral("http")).isEmpty());
            return;
        }
        QCOMPARE(r.outcome, TransferPipeline::Outcome::Started);
        QVERIFY(r.finished);
        // The cloud copy cleared is the master's.
        const QList<FakeCloudRequest> got = cloud.requests();
        QVERIFY(!got.isEmpty());
        // The MAC ends in 02 from the hook, not in 77 from the request. The login is empty, so the
        // cloud step is the one that deletes the copy.
        QCOMPARE(got[0].body, QByteArray("login=&mac=0004a3000002&delete=1"));
    }

    // In the last row both names are empty and therefore equal, yet no check may happen: an unset
    // service name switches the feature off.
    void serviceCheckInTheServiceNetwork_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("checks");
        QTest::newRow("service network") << QStringLiteral("Domora-Service") << QStringLiteral("Domora-Service") << 1;
        QTest::newRow("home network") << QStringLiteral("Domora-Service") << QStringLiteral("HomeNet") << 0;
        QTest::newRow("no service name set") << QString() << QString() << 0;
    }
    void serviceCheckInTheServiceNetwork()
    {
        QFETCH(QString, service);
        QFETCH(QString, chosen);
        QFETCH(int, checks);
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferRequest req = request(&sim);
        req.serviceNetwork = service;
        req.wlanSelected = chosen;
        const Run r = run(req);
        QVERIFY(r.finished);
        int found = 0;
        // Counts only GET requests with this exact query. The settings push and the upload are
        // POSTs and do not count.
        for (const QJsonObject &o : sim.records(QStringLiteral("http")))
            if (o.value(QStringLiteral("method")).toString() == QLatin1String("GET")
                && o.value(QStringLiteral("query")).toString() == QLatin1String("checktrans=1"))
                ++found;
        QCOMPARE(found, checks);
    }

    void imageTooLargeIsRefused()
    {
        // A theme with a picture that cannot be compressed pushes the image over 2 MiB.
        QTemporaryDir program;
        // Noise of 2 MiB makes the result independent of the compression, since random bytes do
        // not shrink.
        QVERIFY(MakeProgramFolderWithNoise(program.path(), 2 * 1024 * 1024));
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferRequest req = request(&sim);
        req.programFolder = program.path();
        // An own folder, because the size of mpfs.bin is checked below and the shared folder may
        // hold one from another run.
        QTemporaryDir base;
        req.baseFolder = base.path();
        const Run r = run(req);
        QCOMPARE(r.outcome, TransferPipeline::Outcome::TooLarge);
        QCOMPARE(r.messages, QStringList{QStringLiteral("Die Daten übersteigen die Speicherkapazität. Bitte reduzieren Sie die Größe!")});
        // The limit is 2 * 1024 * 1024 = 2097152 bytes, and an image of that size or more is
        // refused. The file is written all the same, as its size is only known after generation.
        QVERIFY(QFileInfo(base.filePath(QStringLiteral("mpfs.bin"))).size() >= 2097152);
        // Leaves time for a request sent by mistake to arrive, so that the empty record means
        // something.
        QTest::qWait(100);
        QVERIFY(sim.records(QStringLiteral("http")).isEmpty());
    }

    // The credentials are complete but cloudBaseUrl is not set. The address decides: the LAN
    // transfer succeeds and the cloud steps are skipped without an error.
    void lanWorkerWithoutCloudServiceSendsNothingThere()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        TransferRequest req = request(&sim);
        req.settings.cloudLogin = QStringLiteral("ich");
        req.settings.cloudPassword = QStringLiteral("geheim");
        const Run r = run(req);
        QVERIFY(r.finished);
        QVERIFY(!r.failed);
        QVERIFY(cloud.requests().isEmpty());
    }

    // With an address but no login the worker makes two requests: one that deletes the cloud copy
    // of this MAC, then the image upload with empty credentials. The order matters to the
    // comparison, as the requests are read by position.
    void lanWorkerClearsTheCloudCopyWithoutCredentials()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        TransferRequest req = request(&sim);
        req.cloudBaseUrl = cloud.baseUrl();
        const Run r = run(req);
        QVERIFY(r.finished);
        QVERIFY(!r.failed);
        const QList<FakeCloudRequest> got = cloud.requests();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].path, QByteArray("/dashboard/index.php"));
        QCOMPARE(got[0].contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(got[0].body, QByteArray("login=&mac=0004a3a1b2c3&delete=1"));
        QCOMPARE(got[1].path, QByteArray("/dashboard/uploadmpfs.php"));
        QCOMPARE(got[1].contentType, Transfer::MultipartContentType());
        // The expected body is rebuilt from the files this run left in the shared folder, which
        // proves that exactly those bytes went up.
        QCOMPARE(got[1].body, Transfer::CloudImageBody("login=&password=", fileBytes(m_base.filePath("mpfs.bin")),
                                             fileBytes(m_base.filePath("html_temp/config.hbc"))));
    }

    // In the second row the skill answer contains "save ok" but starts with an error, and the box
    // must stay unticked: finding the phrase somewhere in the answer is not enough.
    void lanWorkerRefreshesCloudAndVoiceAssistant_data()
    {
        QTest::addColumn<QByteArray>("imageAnswer");
        QTest::addColumn<QByteArray>("skillAnswer");
        QTest::addColumn<bool>("cloudTicked");
        QTest::addColumn<bool>("skillTicked");
        QTest::newRow("accepted") << QByteArray("ok") << QByteArray("save ok, 12 endpoints") << true << true;
        QTest::newRow("login failed") << QByteArray("error: login failed") << QByteArray("error, save ok") << false << false;
    }
    void lanWorkerRefreshesCloudAndVoiceAssistant()
    {
        QFETCH(QByteArray, imageAnswer);
        QFETCH(QByteArray, skillAnswer);
        QFETCH(bool, cloudTicked);
        QFETCH(bool, skillTicked);
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        cloud.setAnswer("/dashboard/uploadmpfs.php", 200, imageAnswer);
        cloud.setAnswer("/alexa/getskillconfig.php", 200, skillAnswer);
        TransferRequest req = request(&sim);
        req.cloudBaseUrl = cloud.baseUrl();
        req.settings.cloudLogin = QStringLiteral("Ich@X");
        req.settings.cloudPassword = QStringLiteral("ge&heim");
        req.settings.amzEmail = QStringLiteral("Max@Web.de");
        LogCatcher log;
        LinkLog::addSink(&log);
        // Does not use run(), because the ticks are read from the pipeline after the transfer, and
        // run() keeps its pipeline to itself.
        TransferPipeline p(TransferHooks{});
        QSignalSpy done(&p, &TransferPipeline::finished);
        Messages::clearHistory();
        QCOMPARE(p.start(req), TransferPipeline::Outcome::Started);
        QVERIFY(done.wait(20000));
        LinkLog::removeSink(&log);
        QStringList messages;
        QList<int> numbers;
        shownMessages(&messages, &numbers);
        QVERIFY(!p.failed()); // the cloud steps never fail the transfer
        // A refused answer shows in the ticks alone. The transfer still counts as successful and
        // the same two messages appear in both rows.
        QCOMPARE(p.boxTicked(Transfer::BoxCloud), cloudTicked);
        QCOMPARE(p.boxTicked(Transfer::BoxSkill), skillTicked);
        QCOMPARE(messages.size(), 2);
        // The success message and the voice-assistant hint, both of which the user may silence.
        QCOMPARE(numbers, (QList<int>{6, 17}));
        QVERIFY(messages[0].startsWith(QStringLiteral("Die Daten wurden erfolgreich übertragen! Durch einen Klick")));
        QCOMPARE(messages[1], QStringLiteral("\"Alexa, suche nach neuen Geräten\", wenn Szenen oder Aktoren hinzugefügt wurden!"));

        const QList<FakeCloudRequest> skill = cloud.requests("/alexa/getskillconfig.php");
        QCOMPARE(skill.size(), 1);
        // The query has the e-mail in lower case, max%40web.de, although the settings hold it with
        // capitals.
        QCOMPARE(skill[0].query, QByteArray("mac=0004a3a1b2c3&email=max%40web.de&save"));
        QVERIFY(skill[0].body.startsWith("configuration=%7B%22endpoints%22%3A%20%5B"));
        const QList<FakeCloudRequest> config = cloud.requests("/dashboard/index.php");
        QCOMPARE(config.size(), 1);
        const QByteArray body = config[0].body;
        QVERIFY2(body.startsWith("login=Ich%40X&password=ge%26heim&version=5&hbx=9.4&fwversion=88&mac=0004a3a1b2c3"
                                 "&chenabled=4095&chhead=0&z1="), body.left(200).constData());
        QVERIFY(body.contains("&lon=13.4113&lat=52.5234&save=1&config="));
        // The expected page is encoded with the program's own PercentEncode, so the check concerns
        // which page is sent and that nothing follows it.
        const QByteArray page = PercentEncode(QString::fromUtf8(fileBytes(m_base.filePath("cloud/index.htm")))).toUtf8();
        // Guards the next check: with an unreadable page the expected ending would be just
        // &config= and could match an empty upload.
        QVERIFY(page.size() > 100);
        QVERIFY(body.endsWith("&config=" + page));
        QCOMPARE(cloud.requests("/dashboard/uploadmpfs.php").size(), 1);
        // The login keeps its capitals here, unlike in the clearing body.
        QCOMPARE(cloud.requests("/dashboard/uploadmpfs.php")[0].body,
                 Transfer::CloudImageBody("login=Ich%40X&password=ge%26heim", fileBytes(m_base.filePath("mpfs.bin")),
                                fileBytes(m_base.filePath("html_temp/config.hbc"))));
        // The password never reaches the log.
        for (const QString &line : log.lines)
            QVERIFY2(!line.contains(QLatin1String("ge&heim")) && !line.contains(QLatin1String("ge%26heim")), qPrintable(line));
    }

    void cloudPicturesOfTheZones()
    {
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        QTemporaryDir program, base;
        QDir().mkpath(program.filePath(QStringLiteral("cloud/pic")));
        // Returns false if the file cannot be opened or is written short. The file is closed on
        // return, so its bytes are on disk before the upload reads them.
        auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(put(program.filePath(QStringLiteral("cloud/pic/back.jpg")), "BACK"));
        QVERIFY(put(program.filePath(QStringLiteral("cloud/pic/wohn.jpg")), "WOHN"));
        // Lies outside the picture folder. The name ../secret.txt below would lead to it if names
        // were simply joined to the path.
        QVERIFY(put(program.filePath(QStringLiteral("secret.txt")), "SECRET"));
        CloudUploadInputs in;
        in.account.baseUrl = cloud.baseUrl();
        in.account.login = QStringLiteral("ich");
        in.account.password = QStringLiteral("pw");
        in.account.macLabel = QStringLiteral("00-04-A3-12-34-56");
        in.baseFolder = base.path();
        in.programFolder = program.path();
        // Names are trimmed; empty, missing and path-like names are left out.
        in.pictureNames = QStringList{QStringLiteral("back.jpg"), QStringLiteral(" wohn.jpg "), QStringLiteral("  "),
                                      QStringLiteral("fehlt.jpg"), QStringLiteral("../secret.txt")};
        LogCatcher log;
        LinkLog::addSink(&log);
        // An empty string means success. The missing page is only logged and the skipped pictures
        // are not errors, so neither stops the upload.
        QCOMPARE(Transfer::CloudConfigurationUpload(in, true), QString());
        LinkLog::removeSink(&log);
        QVERIFY(log.lines.contains(QStringLiteral("cloud index.htm missing!")));
        const QList<FakeCloudRequest> pics = cloud.requests("/dashboard/upload.php");
        // All pictures travel in one request, as numbered parts.
        QCOMPARE(pics.size(), 1);
        QCOMPARE(pics[0].contentType, Transfer::MultipartContentType());
        QCOMPARE(pics[0].body, Transfer::CloudPictureBody("login=ich&password=pw&version=5&mac=0004a3123456",
                                                Transfer::CloudPicturePart(0, QStringLiteral("back.jpg"), "BACK")
                                                    + Transfer::CloudPicturePart(1, QStringLiteral("wohn.jpg"), "WOHN")));
        // The configuration went first, with an empty page.
        QCOMPARE(cloud.requests().at(0).path, QByteArray("/dashboard/index.php"));
        QVERIFY(cloud.requests().at(0).body.endsWith("&cloudsave=1&config="));

        // The user's background (among the user's copies in the settings folder) goes up
        // instead of the shipped one; the zone picture the user has not replaced stays.
        QTemporaryDir user;
        QDir().mkpath(user.filePath(QStringLiteral("cloud/pic")));
        QVERIFY(put(user.filePath(QStringLiteral("cloud/pic/back.jpg")), "MINE"));
        in.userFolder = user.path();
        // The second upload uses the same inputs apart from the user folder, so the difference in
        // the body comes from that folder alone: back.jpg changes to MINE and wohn.jpg is still
        // the shipped one.
        QCOMPARE(Transfer::CloudConfigurationUpload(in, true), QString());
        const QList<FakeCloudRequest> again = cloud.requests("/dashboard/upload.php");
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[1].body, Transfer::CloudPictureBody("login=ich&password=pw&version=5&mac=0004a3123456",
                                                 Transfer::CloudPicturePart(0, QStringLiteral("back.jpg"), "MINE")
                                                     + Transfer::CloudPicturePart(1, QStringLiteral("wohn.jpg"), "WOHN")));
        // The inputs name the user's folder of the settings folder they are collected for.
        QCOMPARE(Transfer::CollectCloudInputs(m_cfg, DeviceSettings{}, in.account, base.path(), program.path()).userFolder,
                 QDir(base.path()).filePath(QStringLiteral("userdata")));

        // A failed request is the result.
        cloud.setAnswer("/dashboard/upload.php", 500, "no");
        // The returned text carries the status, so a caller can show why the upload failed.
        QVERIFY(Transfer::CloudConfigurationUpload(in, true).contains(QStringLiteral("500")));
    }

    // The login is complete but the address is missing. The path has to end before the window
    // opens and before anything is generated, which the absent mpfs.bin confirms.
    void cloudPathWithoutServiceAddress()
    {
        CloudPathRequest req;
        req.cfg = &m_cfg;
        req.settings.cloudLogin = QStringLiteral("ich");
        req.settings.cloudPassword = QStringLiteral("pw");
        QTemporaryDir base;
        req.baseFolder = base.path();
        CloudPathHooks h;
        bool windowShown = false;
        h.showWindow = [&windowShown](const QString &) { windowShown = true; };
        Messages::clearHistory();
        QCOMPARE(Transfer::RunCloudPath(req, h), CloudPathOutcome::NotConfigured);
        QStringList shown;
        shownMessages(&shown);
        QCOMPARE(shown, QStringList{QStringLiteral("Der Cloud-Dienst ist nicht eingerichtet!")});
        QVERIFY(!windowShown);
        QVERIFY(!QFile::exists(base.filePath(QStringLiteral("mpfs.bin"))));
    }

    // The service answers the first query with the gateway's firmware and its MAC, separated by a
    // comma. The last column lists the requested paths in order: query, configuration, image, and
    // the command to load it.
    void cloudPath_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("okToUpdate");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<QByteArray>>("paths");
        const QList<QByteArray> upload{"/dashboard/index.php", "/dashboard/index.php", "/dashboard/uploadmpfs.php", "/dashboard/5/setcmd.php"};
        QTest::newRow("same firmware") << QByteArray("88,00-04-A3-12-34-56") << false << int(CloudPathOutcome::Done) << upload;
        QList<QByteArray> withUpdate = upload;
        // The update command goes in at position 1, after the query that revealed the older
        // firmware and before the configuration.
        withUpdate.insert(1, "/dashboard/5/setcmd.php");
        QTest::newRow("older firmware, OK") << QByteArray("87,00-04-A3-12-34-56") << true << int(CloudPathOutcome::Done) << withUpdate;
        QTest::newRow("older firmware, cancel") << QByteArray("87,00-04-A3-12-34-56") << false << int(CloudPathOutcome::Cancelled)
                                                << QList<QByteArray>{"/dashboard/index.php"};
        QTest::newRow("access denied") << QByteArray("access denied") << false << int(CloudPathOutcome::AccessDenied)
                                       << QList<QByteArray>{"/dashboard/index.php"};
    }
    void cloudPath()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, okToUpdate);
        QFETCH(int, outcome);
        QFETCH(QList<QByteArray>, paths);
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        // The query and the configuration upload share this path, so both get the same answer.
        cloud.setAnswer("/dashboard/index.php", 200, answer);
        QTemporaryDir base;
        const CloudPathRequest req = cloudRequest(cloud, base.path(), &m_cfg);
        CloudPathHooks h;
        QString mac, dns;
        QList<QPair<int, bool>> boxes;
        h.showMac = [&](const QString &m, const QString &d) { mac = m; dns = d; };
        h.box = [&boxes](int b, bool on) { boxes << qMakePair(b, on); };
        Messages::clearHistory();
        Messages::clearAnswers();
        const bool asksUpdate = answer.startsWith("87");
        // An answer is queued only where a question is due. If the question were not asked, the
        // answer would remain and the pendingAnswers check would fail.
        if (asksUpdate)
            Messages::setNextAnswer(okToUpdate ? Messages::Answer::Ok : Messages::Answer::Cancel);
        QCOMPARE(int(Transfer::RunCloudPath(req, h)), outcome);
        QCOMPARE(Messages::pendingAnswers(), 0);
        QStringList asked, shown;
        // Questions and plain notices are kept apart, since only the former are expected on a
        // successful run with older firmware.
        for (const Messages::Request &m : Messages::history())
            (m.kind == Messages::Kind::Question ? asked : shown) << (m.translated ? m.text : Translate(m.text));
        QList<QByteArray> got;
        for (const FakeCloudRequest &r : cloud.requests())
            got << r.path;
        QCOMPARE(got, paths);
        QCOMPARE(cloud.requests().at(0).body, QByteArray("login=ich&password=pw&getfwversion=1"));
        const TransferHistory history(TransferHistory::folderIn(base.path()));
        if (answer == "access denied") {
            QCOMPARE(shown, QStringList{QStringLiteral("Der Zugriff wurde verweigert!")});
            QVERIFY(!QFile::exists(base.filePath("mpfs.bin")));
            QVERIFY(history.entries().isEmpty());
            return;
        }
        QCOMPARE(mac, QStringLiteral("00-04-A3-12-34-56"));
        QCOMPARE(dns, QStringLiteral("http://0004a3123456.dyn.test"));
        QCOMPARE(asked, asksUpdate ? QStringList{QStringLiteral("Es ist ein Firmware Update erforderlich. Möchten Sie fortfahren?")}
                                   : QStringList());
        // A cancel at the update question ends the path after the query; there is no upload to
        // check.
        if (outcome != int(CloudPathOutcome::Done)) {
            QVERIFY(history.entries().isEmpty()); // a cancelled transfer keeps nothing
            return;
        }
        // The configuration that went up is kept in the history under the gateway's MAC.
        const QList<TransferHistoryEntry> kept = history.entries();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().mac, QStringLiteral("00-04-A3-12-34-56"));
        QCOMPARE(kept.first().address, QStringLiteral("Cloud"));
        QFile copy(base.filePath(QStringLiteral("html_temp/config.hbc")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(TransferHistory::bytes(kept.first()), copy.readAll());
        const QList<FakeCloudRequest> cmds = cloud.requests("/dashboard/5/setcmd.php");
        // The command to load the new image is always the last. After an update the same path has
        // two requests, and the first is firmupd=88; without one, first and last are the same
        // request.
        QCOMPARE(cmds.last().body, QByteArray("login=ich&password=pw&cmd=mpfsupd"));
        if (okToUpdate)
            QCOMPARE(cmds.first().body, QByteArray("login=ich&password=pw&cmd=firmupd=88"));
        // The last request on this path, because the first is the firmware query.
        const QByteArray config = cloud.requests("/dashboard/index.php").last().body;
        QVERIFY(config.startsWith("login=ich&password=pw&version=5&hbx=9.4&fwversion=88&chenabled=4095&chhead=0&z1="));
        QVERIFY(config.contains("&cloudsave=1&config="));
        // Finished must be ticked at the very end, and the upload box must not have been unticked
        // at any time on the way.
        QCOMPARE(boxes.last(), qMakePair(int(CloudBox::Finished), true));
        QVERIFY(boxes.contains(qMakePair(int(CloudBox::Command), true)));
        QVERIFY(!boxes.contains(qMakePair(int(CloudBox::Upload), false)));
    }

    // Once the service has named the gateway's MAC, a change against the last upload there is
    // asked before anything is sent: Cancel stops with only the firmware query sent, OK goes
    // on, a silenced question goes on without an answer.
    void cloudPathDifferences_data()
    {
        QTest::addColumn<bool>("silenced");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("cancel") << false << int(Messages::Answer::Cancel) << int(CloudPathOutcome::Cancelled);
        QTest::newRow("ok") << false << int(Messages::Answer::Ok) << int(CloudPathOutcome::Done);
        // -1 means that no answer is queued. A silenced question must not wait for one, and the
        // upload goes on.
        QTest::newRow("silenced") << true << -1 << int(CloudPathOutcome::Done);
    }
    void cloudPathDifferences()
    {
        QFETCH(bool, silenced);
        QFETCH(int, answer);
        QFETCH(int, outcome);
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        cloud.setAnswer("/dashboard/index.php", 200, "88,00-04-A3-12-34-56");
        QTemporaryDir base;
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        // Holds a pointer to cfg, so the change made further down takes effect in the third upload
        // without a new request.
        const CloudPathRequest req = cloudRequest(cloud, base.path(), &cfg);
        const TransferHistory history(TransferHistory::folderIn(base.path()));
        // Selects by message number, so other messages of the run do not disturb the count.
        const auto asked = [] {
            QStringList out;
            for (const Messages::Request &m : Messages::history())
                if (m.number == ShowMessages::TransferDifferences)
                    out << m.text;
            return out;
        };

        // The first upload has nothing to compare with; unchanged, the second asks nothing.
        Messages::clearHistory();
        Messages::clearAnswers();
        // Both uploads happen at the same clock time, and the history still keeps them as two
        // entries. The second finds an equal configuration and therefore asks nothing.
        for (int round = 0; round < 2; ++round)
            QCOMPARE(Transfer::RunCloudPath(req, {}), CloudPathOutcome::Done);
        QCOMPARE(asked(), QStringList());
        QCOMPARE(history.entries().size(), 2);

        const QString before = cfg.scenes.child(0)->data.text;
        cfg.scenes.child(0)->data.text = QStringLiteral("Geändert");
        IniFile ini = IniFile::harbix();
        if (silenced)
            ShowMessages::suppress(ini, ShowMessages::TransferDifferences);
        if (answer >= 0)
            Messages::setNextAnswer(Messages::Answer(answer));
        // Drops the requests of the first two uploads, so the sizes below count the third alone.
        cloud.clear();
        Messages::clearHistory();
        const CloudPathOutcome got = Transfer::RunCloudPath(req, {});
        // The silenced state is kept in the ini file and would affect later tests. It is undone
        // before the first check, because a failing check leaves the slot at once.
        ShowMessages::showAllAgain(ini);
        QCOMPARE(int(got), outcome);
        QCOMPARE(Messages::pendingAnswers(), 0);
        const QStringList questions = asked();
        QCOMPARE(questions.size(), 1); // a silenced one is still recorded, not shown
        // The question has three paragraphs: an introduction, the list of changes and the closing
        // question. One changed description must give exactly one line in the middle, with the old
        // and the new text.
        const QStringList parts = questions.first().split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(1).split(QStringLiteral("\r\n")).size(), 1);
        QVERIFY2(parts.at(1).endsWith(QStringLiteral(": Beschreibung '") + before + QStringLiteral("' \u2192 'Geändert'")),
                 qPrintable(parts.at(1)));
        if (outcome == int(CloudPathOutcome::Cancelled)) {
            // After Cancel the service has seen only the firmware query, and the history stays at
            // the two earlier uploads.
            QCOMPARE(cloud.requests().size(), 1);
            QCOMPARE(cloud.requests().first().body, QByteArray("login=ich&password=pw&getfwversion=1"));
            QCOMPARE(history.entries().size(), 2);
        } else {
            QCOMPARE(cloud.requests("/dashboard/uploadmpfs.php").size(), 1);
            QCOMPARE(history.entries().size(), 3);
        }
    }
};

// Supplies a main with a core application and no GUI. Its event loop is needed here for the signal
// spies, the timers and the local servers.
QTEST_GUILESS_MAIN(TestTransferPipeline)
#include "test_transfer_pipeline.moc"
