// The progress windows: TForm5 follows a real transfer to the simulated gateway; its bar,
// timers, cancel and close; TForm24's boxes and close timer.
#include "GatewaySim.h"

#include "base/Messages.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "transfer/CloudPath.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TForm24.h"
#include "transfer/ui/TForm5.h"
#include "ElidedTexts.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Runs TForm5 against a TransferPipeline and the simulated gateway, and TForm24 on its own without
// a transfer. The pipeline tests build a simulator, a pipeline and a window in that order, so the
// window is destroyed before the pipeline it refers to. They take their settings from request()
// and change single fields to hold the transfer at a chosen stage. The sample configuration and
// the base folder are shared by these tests and filled or checked once in initTestCase.
class TestTransferWindows : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_base;
    Configuration m_cfg;

    // Builds a request that needs no real ping and makes no pauses between steps. The request
    // points to m_cfg, which as a member outlives the pipelines of the tests. Tests that want the
    // transfer to stay in its waiting stage replace ping with one that returns false.
    TransferRequest request(const GatewaySim &sim)
    {
        TransferRequest r;
        r.cfg = &m_cfg;
        r.gateway.entry = sim.address();
        r.gateway.access.port = QString::number(sim.httpPort());
        r.baseFolder = m_base.path();
        // The program folder comes from the environment of the test run; without the variable it
        // is an empty string.
        r.programFolder = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
        r.stepPauseMs = 0;
        r.timeoutMs = 5000;
        r.ping = [](const QString &) { return true; };
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_base.isValid());
        Model::BuildSampleConfiguration(m_cfg);
    }

    void followsATransfer()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // The history is shared by the whole process and is emptied here because the test later
        // expects exactly one message.
        Messages::clearHistory();
        TransferPipeline pipeline(TransferHooks{});
        TForm5 w(pipeline);
        QCOMPARE(w.windowTitle(), QStringLiteral("Konfiguration übertragen"));
        QCOMPARE(w.progressBar()->maximum(), 200);
        QCOMPARE(w.progressTimer()->interval(), 30);
        QCOMPARE(w.closeTimer()->interval(), 1500);
        QVERIFY(!w.progressTimer()->isActive());
        for (int i = 0; i < 6; ++i)
            QVERIFY(!w.box(i)->isEnabled());

        QSignalSpy done(&pipeline, &TransferPipeline::finished);
        QCOMPARE(pipeline.start(request(sim)), TransferPipeline::Outcome::Started);
        // The test never calls show(): the window has to open by itself when the pipeline starts.
        QVERIFY(w.isVisible());
        QCOMPARE(w.addressLabel()->text(), QStringLiteral("[127.0.0.2]"));
        QVERIFY(done.wait(20000));
        QVERIFY(w.progressTimer()->isActive());
        // The label counts what went out: the upload's bytes (the image in its multipart
        // frame) / 1024.
        qint64 uploaded = -1;
        for (const QJsonObject &r : sim.records(QStringLiteral("http")))
            if (r.value(QStringLiteral("path")).toString() == QLatin1String("/mpfsupload"))
                uploaded = r.value(QStringLiteral("length")).toInteger();
        // More than 1024 bytes are required so that the integer division below gives at least 1.
        // An upload of 5000 bytes, for example, would be shown as 4 kBytes.
        QVERIFY(uploaded > 1024);
        QCOMPARE(w.bytesLabel()->text(), QString::number(uploaded / 1024) + QStringLiteral(" kBytes"));
        QVERIFY(w.box(Transfer::BoxParameters)->isChecked());
        QVERIFY(w.box(Transfer::BoxConfiguration)->isChecked());
        QVERIFY(!w.box(Transfer::BoxExtenders)->isChecked());
        QVERIFY(w.box(Transfer::BoxFinished)->isChecked());
        const QString shots = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        QCOMPARE(ElidedTexts::inWindow(&w), QStringList());
        w.grab().save(shots + QStringLiteral("/TForm5.png"));
        QCOMPARE(Messages::history().size(), 1);
        QVERIFY(Messages::history()[0].text.startsWith(QStringLiteral("Die Daten wurden erfolgreich übertragen!")));

        // The bar creeps to the maximum; then the close timer takes over.
        w.progressTimer()->stop();
        w.progressBar()->setValue(0);
        w.progressTimer()->start();
        // Calling the slot directly avoids the real waiting time: 200 steps of 30 ms would take
        // about 6 seconds. The timer was started beforehand so that the next check shows that the
        // slot itself stops it.
        while (w.progressBar()->value() < 200)
            w.TI_ProgressTimer();
        QVERIFY(!w.progressTimer()->isActive());
        QVERIFY(w.closeTimer()->isActive());
        // The close timer needs 1500 ms, so the limit leaves 2500 ms to spare for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 4000);
        QCOMPARE(w.progressBar()->value(), 0);
        // Closing by the timer must not count as a cancel, although the cancel button hides the
        // window too.
        QVERIFY(!pipeline.cancelled());
    }

    void barSlowsAtItsTarget()
    {
        // While the gateway does not answer, the target stays at 1: the bar reaches it, slows
        // to one step in 300 ms and creeps on; a new target lets it hurry again.
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferPipeline pipeline(TransferHooks{});
        TForm5 w(pipeline);
        TransferRequest req = request(sim);
        req.ping = [](const QString &) { return false; };
        req.pingPauseMs = 5;
        QSignalSpy done(&pipeline, &TransferPipeline::finished);
        QCOMPARE(pipeline.start(req), TransferPipeline::Outcome::Started);
        QCOMPARE(pipeline.progressTarget(), 1);
        // The label starts as "Warten" without a dot, so the dot shows that the pipeline is
        // already repeating its wait for the gateway.
        QTRY_VERIFY_WITH_TIMEOUT(w.bytesLabel()->text().startsWith(QStringLiteral("Warten.")), 5000);
        w.progressTimer()->start();
        // No event loop runs between these calls, so the timer cannot add a step of its own. The
        // first call brings the bar to the target of 1 and the interval to 300 ms, the second goes
        // one past the target to 2.
        w.TI_ProgressTimer();
        QCOMPARE(w.progressBar()->value(), 1);
        QCOMPARE(w.progressTimer()->interval(), 300);
        w.TI_ProgressTimer();
        QCOMPARE(w.progressBar()->value(), 2);
        QCOMPARE(w.progressTimer()->interval(), 300);
        pipeline.cancel();
        QVERIFY(done.wait(10000));
        // The end of the transfer moves the target to 200, far ahead of the bar at 2, and the
        // interval returns from 300 to 30 ms.
        QCOMPARE(pipeline.progressTarget(), 200);
        QCOMPARE(w.progressTimer()->interval(), 30);
    }

    void newTransferWhileTheWindowCloses()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferPipeline pipeline(TransferHooks{});
        TForm5 w(pipeline);
        // These four lines put the window by hand into the state after a finished transfer:
        // visible, last box checked, bar full and close timer running.
        w.show();
        w.box(Transfer::BoxFinished)->setChecked(true);
        w.progressBar()->setValue(200);
        w.closeTimer()->start();
        TransferRequest req = request(sim);
        req.ping = [](const QString &) { return false; };
        req.pingPauseMs = 5;
        QSignalSpy done(&pipeline, &TransferPipeline::finished);
        QCOMPARE(pipeline.start(req), TransferPipeline::Outcome::Started);
        QVERIFY(w.isVisible());
        // A close timer left running would hide the window 1.5 seconds into the new transfer.
        QVERIFY(!w.closeTimer()->isActive());
        QVERIFY(!w.box(Transfer::BoxFinished)->isChecked());
        QCOMPARE(w.progressBar()->value(), 0);
        QCOMPARE(w.bytesLabel()->text(), QStringLiteral("Warten"));
        // The transfer would go on waiting for the gateway, so it is cancelled and its end awaited
        // before the pipeline goes out of scope.
        pipeline.cancel();
        QVERIFY(done.wait(10000));
    }

    void cancelButton()
    {
        // The simulator stays silent on the upload, which keeps the transfer busy long enough for
        // the click to meet it in the middle.
        GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/mpfsupload=silence")});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TransferPipeline pipeline(TransferHooks{});
        TForm5 w(pipeline);
        bool transferEnabled = false, browserEnabled = false;
        w.enableTransferButton = [&] { transferEnabled = true; };
        w.enableBrowserButton = [&] { browserEnabled = true; };
        QSignalSpy started(&pipeline, &TransferPipeline::uploadStarted);
        QSignalSpy done(&pipeline, &TransferPipeline::finished);
        QCOMPARE(pipeline.start(request(sim)), TransferPipeline::Outcome::Started);
        QVERIFY(started.wait(10000));
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        // These checks follow the click without an event loop in between, so the cancel flag, the
        // hidden window and both callbacks have to be done within the click itself. The finished
        // signal has to come later, because wait() does not count one sent before it.
        QVERIFY(pipeline.cancelled());
        QVERIFY(!w.isVisible());
        QVERIFY(transferEnabled);
        QVERIFY(browserEnabled);
        QVERIFY(done.wait(10000));
        QVERIFY(pipeline.failed());
    }

    void cloudWindow()
    {
        TForm24 w;
        w.showFor(QStringLiteral("ich@x"));
        QCOMPARE(w.loginLabel()->text(), QStringLiteral("ich@x"));
        QCOMPARE(w.box(CloudBox::Upload)->text(), QStringLiteral("Konfiguration in die Cloud hochladen"));
        w.setBox(CloudBox::Generate, true);
        QVERIFY(w.box(CloudBox::Generate)->isChecked());
        QCOMPARE(ElidedTexts::inWindow(&w), QStringList());
        w.grab().save(qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots/TForm24.png"));
        QCOMPARE(w.closeTimer()->interval(), 2000);
        w.startCloseTimer();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 4000);
        // Showing the window again has to clear the box that was checked in the previous use.
        w.showFor(QStringLiteral("ich@x"));
        QVERIFY(!w.box(CloudBox::Generate)->isChecked());
    }
};

QTEST_MAIN(TestTransferWindows)
#include "test_transfer_windows.moc"
