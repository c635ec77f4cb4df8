// "Code lernen" offscreen against the simulated gateway, opened the way the user opens it:
// "Lernen" on the actuator manager's IR - Funk - LAN page of the main window, joined by the
// program's wiring. Checks what the gateway receives ("D", the learning command, "stoplearn",
// the test command), the code drawn, the code written into the key, the Homematic
// two-press flow, the Pronto import, a learning command that is not delivered and the
// auto-close fade.
#include "ElidedTexts.h"
#include "GatewaySim.h"

#include "actuators/ManagerOps.h"
#include "actuators/ui/TForm9.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/TForm1.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/ui/TForm21.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets the enum travel through QVariant, which the table columns and QFETCH use.
Q_DECLARE_METATYPE(IrOption::Option)

namespace {
// The simulator takes "D" without answering: its WhoAmI reply would move the access data to
// port 80, where no simulator listens.
QStringList simArgs(QStringList more = {})
{
    return QStringList{QStringLiteral("--udp-silent")} + more;
}
} // namespace

// A test starts a simulated gateway with startSim() and hands its steps to learnOnManager(), which
// opens the manager and the learning window and runs the steps while both are open. The steps give
// the simulator orders, wait for the window to react and compare what the gateway recorded.
// Settings folder, credential store, device list and message history are shared by all tests, so
// init() sets back what a test may have left in them.
class TestCodeLearningWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void learnsThroughTheManager_data();
    void learnsThroughTheManager();
    void homematicNeedsTwoPresses();
    void cancelWithoutCodeStopsLearning();
    void notDeliveredClosesWithMessage();
    void autoCloseFadesOut();
    void prontoImport_data();
    void prontoImport();

private:
    template <class T>
    T *find(QWidget *in, const char *name) const
    {
        // A wrong name ends the program with qFatal, so the result is not null and callers use it
        // directly.
        T *w = in->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    bool startSim(GatewaySim &sim);
    // Clicks "Lernen" of the key with the option chosen; runs steps inside the learning
    // window (closed by the steps, or with "Abbrechen" when they leave it open).
    void learnOnManager(IrOption::Option option, int key, const std::function<void()> &steps,
                        const std::function<void()> &afterLearning = {});
    QStringList controlBodies(const GatewaySim &sim) const;
    bool waitForBody(const GatewaySim &sim, const QString &body, int timeoutMs = 5000) const;
    QStringList messages() const;
    // Takes the learning window, so it must be called from within the steps while that window is
    // open. Without the environment variable the current folder is used.
    void saveScreenshot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(m_learning->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // One folder for the whole class, so an ini value written by one test is still there in the
    // next.
    QTemporaryDir m_dir;
    MemoryCredentialStore m_store;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<EventChannel> m_events;
    std::unique_ptr<TForm1> m_form;
    // Both windows are looked up through m_form in init(); these pointers do not own them and are
    // cleared with it.
    TForm9 *m_manager = nullptr;
    TForm21 *m_learning = nullptr;
};

// Runs once, before the first init(): settings, credentials and gateway timeouts are redirected
// before any window exists.
void TestCodeLearningWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    AppPaths::setSettingsFolderForTesting(m_dir.path());
    CredentialStore::setInstanceForTesting(&m_store);
    GatewayTimeouts::setForTesting(3000, 3000);
}

void TestCodeLearningWindow::init()
{
    Messages::clearHistory();
    Messages::clearAnswers();
    // The test of the fade switches this on in the shared ini file; left on, it would close the
    // learning window under the steps of other tests.
    IniFile::harbix().writeBool(QStringLiteral("Config"), QStringLiteral("Auto Close"), false);
    CurrentAccess::set(AccessData{});
    DeviceListModel::instance().clear();
    m_cfg = std::make_unique<Configuration>();
    // Starts from empty trees with a single zone, the one learnOnManager() opens the manager on.
    m_cfg->clearTrees();
    m_cfg->actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("Wohnen")));
    m_form = std::make_unique<TForm1>(*m_cfg);
    m_events = std::make_unique<EventChannel>(DeviceListModel::instance());
    // The windows are joined by the same function the program uses; the learning window is looked
    // up afterwards.
    WireLearningWindow(*m_form, *m_cfg, *m_events);
    m_manager = m_form->actuatorManager();
    QVERIFY(m_manager);
    m_learning = m_form->findChild<TForm21 *>();
    QVERIFY(m_learning);
}

// The main window was wired to the event channel and the configuration, so it is destroyed before
// them.
void TestCodeLearningWindow::cleanup()
{
    m_form.reset();
    m_events.reset();
    m_cfg.reset();
    m_manager = nullptr;
    m_learning = nullptr;
}

// Makes the simulator the selected device and opens the event channel. Address and port are asked
// from the simulator after it has started. False means that the simulator did not start or the
// channel did not open.
bool TestCodeLearningWindow::startSim(GatewaySim &sim)
{
    if (!sim.start()) {
        qWarning("%s", qPrintable(sim.error()));
        return false;
    }
    DeviceListModel::instance().clear();
    DeviceListModel::instance().add(sim.address(), true);
    DeviceListModel::instance().selectText(sim.address());
    CurrentAccess::setPort(QString::number(sim.httpPort()));
    return m_events->open(0, false);
}

// Both windows block their caller until they are closed, so the work is queued before they open.
// open() at the end runs the outer lambda in its event loop; the click on the learn button there
// blocks in turn while the inner lambda runs the steps. When this function returns, both windows
// are closed, so the steps may refer to the caller's local variables.
void TestCodeLearningWindow::learnOnManager(IrOption::Option option, int key, const std::function<void()> &steps,
                                            const std::function<void()> &afterLearning)
{
    QTimer::singleShot(0, m_manager, [=, this] {
        m_manager->setOpenPage(ManagerPage::IrRfLan);
        // Indexed by the option's value, so the order must match the enum: infrared, 433, 868,
        // Homematic.
        const char *radio[] = {"RB_IR", "RB_433", "RB_868", "RB_HM"};
        find<QRadioButton>(m_manager, radio[option])->click();
        // Has to be queued before the click below, which does not return until the learning window
        // is closed.
        QTimer::singleShot(0, m_learning, [=, this] {
            // A failed check inside the steps leaves just their lambda. The Cancel click that
            // follows still closes the window; otherwise the test would hang.
            steps();
            if (m_learning->isVisible())
                find<QPushButton>(m_learning, "BT_Cancel")->click();
        });
        find<QPushButton>(m_manager, key == 1 ? "BT_Learn1" : "BT_Learn2")->click();
        // Runs while the manager is still open, so its key fields and buttons can be checked. The
        // default is an empty function, which must not be called.
        if (afterLearning)
            afterLearning();
        // Closes the manager and so lets open() below return.
        find<QPushButton>(m_manager, "BT_OK")->click();
    });
    m_manager->open(0);
}

// The bodies keep the order of the simulator's records, so a test can compare a whole sequence of
// commands.
QStringList TestCodeLearningWindow::controlBodies(const GatewaySim &sim) const
{
    QStringList out;
    for (const QJsonObject &r : sim.records(QStringLiteral("http")))
        if (r[QStringLiteral("path")] == QStringLiteral("/control"))
            out << r[QStringLiteral("body")].toString();
    return out;
}

// An empty record stands for a timeout, so the result is true when a matching request was found.
bool TestCodeLearningWindow::waitForBody(const GatewaySim &sim, const QString &body, int timeoutMs) const
{
    return !sim.waitForRecord([&](const QJsonObject &r) {
                   return r[QStringLiteral("path")] == QStringLiteral("/control") && r[QStringLiteral("body")].toString() == body;
               }, timeoutMs).isEmpty();
}

QStringList TestCodeLearningWindow::messages() const
{
    QStringList out;
    for (const Messages::Request &r : Messages::history())
        out << r.text;
    return out;
}

void TestCodeLearningWindow::learnsThroughTheManager_data()
{
    // band is the word the simulator expects in its "learned" order, command is what the window
    // must send: 433 and learn433, for example.
    QTest::addColumn<IrOption::Option>("option");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("testPrefix"); // the test command before the code
    QTest::newRow("infrared, key 1") << IrOption::Infrared << 1 << "ir" << "learnir" << "Infrarot lernen"
                                     << "cmd=typ,ir,seq,1,dta,";
    QTest::newRow("433 MHz, key 2") << IrOption::Rf433 << 2 << "433" << "learn433" << "433 MHz lernen"
                                    << "cmd=typ,rf4,seq,1,dta,";
    QTest::newRow("868 MHz, key 1") << IrOption::Rf868 << 1 << "868" << "learn868" << "868 MHz lernen"
                                    << "cmd=typ,rf8,seq,1,dta,";
}

void TestCodeLearningWindow::learnsThroughTheManager()
{
    QFETCH(IrOption::Option, option);
    QFETCH(int, key);
    QFETCH(QString, band);
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, testPrefix);
    GatewaySim sim(simArgs());
    QVERIFY(startSim(sim));
    // Leader, 16 pairs of bits, stop: 68 values.
    const QString code = QStringLiteral("1000,800,") + QStringLiteral("14,14,14,3C,").repeated(16) + QStringLiteral("14,FA0");
    const QString testBody = testPrefix + code;
    // Checks inside a lambda that is not run would go unnoticed; this flag proves that the steps
    // ran.
    bool inside = false;
    learnOnManager(option, key, [&] {
        inside = true;
        QCOMPARE(m_learning->windowTitle(), caption);
        QVERIFY(waitForBody(sim, command));
        // "D" reached the gateway before the learning command, so the code comes to us.
        QVERIFY(!sim.waitForRecord([](const QJsonObject &r) {
                        return r[QStringLiteral("type")] == QStringLiteral("udp") && r[QStringLiteral("text")] == QStringLiteral("D");
                    }).isEmpty());
        // Shown after the command has been delivered, which may be a little later than its arrival
        // at the gateway.
        QTRY_VERIFY(find<QLabel>(m_learning, "LB_startLearn")->isVisible());
        QVERIFY(find<QProgressBar>(m_learning, "PB_learn")->isVisible());
        // Makes the simulator behave as if a remote control had sent this code.
        QVERIFY(sim.command(QStringLiteral("learned ") + band + QLatin1Char(' ') + code));
        QTRY_COMPARE(m_learning->code(), code);
        QTRY_COMPARE(m_learning->picture()->shownBars(), qsizetype(68));
        // The picture shows the bars: full ones for the leader (x = 2, 3), a short pulse
        // from y = 28 (14 against the largest 1000), a long one from y = 23 (3C), nothing
        // right of the last value.
        const QImage shot = m_learning->picture()->grab().toImage();
        // Value i stands in column 2 + i: x = 4 is the third value (14), x = 7 the sixth (3C), and
        // x = 70 the first column after the 68 values. Pixels just outside and just inside a bar
        // fix its ends.
        QCOMPARE(shot.pixelColor(3, 2), QColor(255, 20, 255));
        QCOMPARE(shot.pixelColor(4, 27), QColor(80, 80, 80));
        QCOMPARE(shot.pixelColor(4, 28), QColor(240, 20, 50));
        QCOMPARE(shot.pixelColor(7, 22), QColor(80, 80, 80));
        QCOMPARE(shot.pixelColor(7, 23), QColor(255, 20, 150));
        QCOMPARE(shot.pixelColor(7, 42), QColor(255, 20, 150));
        QCOMPARE(shot.pixelColor(7, 43), QColor(80, 80, 80));
        QCOMPARE(shot.pixelColor(2 + 68, 20), QColor(80, 80, 80));
        QVERIFY(!m_learning->learningRunning());
        // The rows share one file name, so a single row takes the picture.
        if (option == IrOption::Infrared)
            saveScreenshot(QStringLiteral("code_learning"));
        QVERIFY(ElidedTexts::shownNow(m_learning).isEmpty());
        // "Test" lets the manager send the learned code.
        find<QPushButton>(m_learning, "BT_Test")->click();
        QVERIFY(waitForBody(sim, testBody));
        // OK hands the code to the key from which learning was started.
        find<QPushButton>(m_learning, "BT_OK")->click();
    }, [&] {
        QCOMPARE(m_manager->keyFields(key).code, code);
        QPushButton *test = find<QPushButton>(m_manager, key == 1 ? "BT_Test1" : "BT_Test2");
        QVERIFY(test->isEnabled());
        // The learning window has already sent the same body, so its mere presence proves nothing;
        // the count must grow by one.
        const int before = int(controlBodies(sim).count(testBody));
        test->click();
        QTRY_COMPARE(int(controlBodies(sim).count(testBody)), before + 1);
    });
    QVERIFY(inside);
    // A code arrived: nothing to stop.
    QVERIFY(!controlBodies(sim).contains(QStringLiteral("stoplearn")));
}

// A Homematic button is learned by comparing two presses: bytes that differ become a star in the
// code, the others must match. Frames that cannot belong to the first one are dropped and learning
// goes on.
void TestCodeLearningWindow::homematicNeedsTwoPresses()
{
    GatewaySim sim(simArgs());
    QVERIFY(startSim(sim));
    learnOnManager(IrOption::Homematic, 1, [&] {
        QCOMPARE(m_learning->windowTitle(), QStringLiteral("Homematic lernen"));
        QVERIFY(waitForBody(sim, QStringLiteral("learnhm")));
        QTRY_VERIFY(find<QProgressBar>(m_learning, "PB_learn")->isVisible());
        const QString first = QStringLiteral("1A,2B,84,70,11,22,33,44,55,66,0A,05,00");
        // The frame is sent with a trailing comma, which must not appear in the code.
        QVERIFY(sim.command(QStringLiteral("event hmraw=") + first + QLatin1Char(',')));
        QTRY_COMPARE(m_learning->code(), first);
        QCOMPARE(m_learning->picture()->note(), CodePicture::Note::PressAgain);
        QVERIFY(!find<QProgressBar>(m_learning, "PB_learn")->isVisible());
        QImage shot = m_learning->picture()->grab().toImage();
        // Where the letters fall depends on the font, so one pure yellow pixel anywhere in the
        // area of the note is enough.
        bool yellow = false;
        for (int x = 10; x < 200 && !yellow; ++x)
            for (int y = 4; y < 40 && !yellow; ++y)
                yellow = shot.pixelColor(x, y) == QColor(Qt::yellow);
        QVERIFY(yellow);
        // Another button (byte 4 differs), a longer frame, a frame over 21 bytes: discarded.
        for (const char *other : {"1A,2B,84,70,12,22,33,44,55,66,0A,06,00", "1A,2B,84,70,11,22,33,44,55,66,0A,06,00,01",
                                  "1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16"}) {
            QVERIFY(sim.command(QStringLiteral("event hmraw=") + QLatin1String(other)));
            // That nothing happens cannot be waited for, so the frame gets a fixed time to arrive
            // before the unchanged state is checked.
            QTest::qWait(150);
            QCOMPARE(m_learning->code(), first);
            QVERIFY(m_learning->secondCode().isEmpty());
        }
        // Dropped frames must not end the learning, or the right second press would be missed.
        QVERIFY(!controlBodies(sim).contains(QStringLiteral("stoplearn")));
        // The same button again: bytes 1 and 11 differ.
        QVERIFY(sim.command(QStringLiteral("event hmraw=1A,2C,84,70,11,22,33,44,55,66,0A,06,00")));
        // Byte 1 is 2B and then 2C, byte 11 is 05 and then 06, so both become stars. In the
        // combined code 0A and 00 lose their leading zero.
        QTRY_COMPARE(m_learning->code(), QStringLiteral("1A,*,84,70,11,22,33,44,55,66,A,*,0"));
        QCOMPARE(m_learning->picture()->note(), CodePicture::Note::CodeOk);
        // Here the window itself ends the learning once the second press fits.
        QVERIFY(waitForBody(sim, QStringLiteral("stoplearn")));
        shot = m_learning->picture()->grab().toImage();
        QCOMPARE(shot.pixelColor(2, 38), QColor(40, 40, 40));
        QCOMPARE(shot.pixelColor(2, 42), QColor(80, 80, 80));
        saveScreenshot(QStringLiteral("code_learning_homematic"));
        find<QPushButton>(m_learning, "BT_OK")->click();
    }, [&] { QCOMPARE(m_manager->keyFields(1).code, QStringLiteral("1A,*,84,70,11,22,33,44,55,66,A,*,0")); });
    // Closing with OK must not send the command a second time.
    QCOMPARE(controlBodies(sim).count(QStringLiteral("stoplearn")), 1);
}

void TestCodeLearningWindow::cancelWithoutCodeStopsLearning()
{
    GatewaySim sim(simArgs());
    QVERIFY(startSim(sim));
    learnOnManager(IrOption::Infrared, 2, [&] {
        QVERIFY(waitForBody(sim, QStringLiteral("learnir")));
        // The gateway may have the command before the window has noted its delivery, so the test
        // waits for the running state before it cancels.
        QTRY_VERIFY(m_learning->learningRunning());
        find<QPushButton>(m_learning, "BT_Cancel")->click();
    }, [&] { QVERIFY(m_manager->keyFields(2).code.isEmpty()); });
    // The request may still be on its way when the windows are closed.
    QVERIFY(waitForBody(sim, QStringLiteral("stoplearn")));
    // The whole list is compared, so a repeated or additional command would show as well.
    QCOMPARE(controlBodies(sim), (QStringList{QStringLiteral("learnir"), QStringLiteral("stoplearn")}));
    QVERIFY(!m_learning->learningRunning());
}

void TestCodeLearningWindow::notDeliveredClosesWithMessage()
{
    // The simulator answers requests to /control with status 500 but still records them.
    GatewaySim sim(simArgs({QStringLiteral("--fault"), QStringLiteral("/control=status=500")}));
    QVERIFY(startSim(sim));
    // Prepared before learning starts, because the message comes up while the steps are waiting.
    Messages::setNextAnswer(Messages::Answer::Ok); // the failure message, not shown
    learnOnManager(IrOption::Rf433, 1, [&] {
        // The window has to close by itself. If it does not, this check fails and learnOnManager()
        // closes it with Cancel.
        QTRY_VERIFY_WITH_TIMEOUT(!m_learning->isVisible(), 8000);
    });
    const QStringList texts = messages();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")), qPrintable(texts[0]));
    // The learning command reached the gateway once; no "stoplearn" after the failure.
    QCOMPARE(controlBodies(sim), QStringList{QStringLiteral("learn433")});
    QVERIFY(m_manager->keyFields(1).code.isEmpty());
    // Together with the single message above, this shows that the prepared answer was used.
    QCOMPARE(Messages::pendingAnswers(), 0);
}

void TestCodeLearningWindow::autoCloseFadesOut()
{
    GatewaySim sim(simArgs());
    QVERIFY(startSim(sim));
    QElapsedTimer sinceCode;
    qreal lowest = 1.0;
    QList<qreal> opacities;
    learnOnManager(IrOption::Infrared, 1, [&] {
        // init() switched the option off, so one click on the menu entry switches it on; it must
        // reach the ini file at once.
        find<QAction>(m_learning, "MI_AutoClose")->trigger();
        QVERIFY(IniFile::harbix().readBool(QStringLiteral("Config"), QStringLiteral("Auto Close")));
        QVERIFY(waitForBody(sim, QStringLiteral("learnir")));
        QVERIFY(sim.command(QStringLiteral("learned ir 64,C8")));
        QTRY_COMPARE(m_learning->code(), QStringLiteral("64,C8"));
        sinceCode.start();
        // Samples the opacity about every 10 ms until the window closes. The limit of 5 s ends the
        // loop if it stays open.
        while (m_learning->isVisible() && sinceCode.elapsed() < 5000) {
            opacities << m_learning->windowOpacity();
            lowest = qMin(lowest, m_learning->windowOpacity());
            QTest::qWait(10);
        }
    });
    QVERIFY(!m_learning->isVisible());
    // About 0.4 s unchanged, then fading out over about half a second.
    QVERIFY2(sinceCode.elapsed() >= 800 && sinceCode.elapsed() < 3000, qPrintable(QString::number(sinceCode.elapsed())));
    // Shows that the window really faded and did not just vanish after a delay.
    QVERIFY(lowest < 0.2);
    QVERIFY(opacities.first() > 0.99);
    // The same window is used for the next learning, so it must be opaque again after the fade.
    QCOMPARE(m_learning->windowOpacity(), 1.0);
    // Closing by itself counts as OK: the code is in the key.
    QCOMPARE(m_manager->keyFields(1).code, QStringLiteral("64,C8"));
    QVERIFY(Messages::history().isEmpty());
}

void TestCodeLearningWindow::prontoImport_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("code");    // empty: refused
    QTest::addColumn<QString>("message"); // shown when refused
    // The third word announces three pairs, which gives six values. The comma after the last one
    // does not add a bar.
    QTest::newRow("raw form") << "0100 006D 0003 0000 0060 0030 0060 0030 0060 0400" << "64,32,64,32,64,435," << "";
    QTest::newRow("empty clipboard") << "" << "" << "Bitte kopieren Sie den Hex Code in die Zwischenablage!";
    QTest::newRow("prose") << "Einkaufsliste: Milch, Brot, Käse" << ""
                           << "Der Text in der Zwischenablage ist kein Pronto Hex Code.";
    // The third word, hexadecimal 0010, announces 16 pairs, but one pair follows.
    QTest::newRow("announces more") << "0000 006D 0010 0000 0060 0060" << ""
                                    << "Der Pronto Hex Code ist unvollständig: er kündigt mehr Werte an, als er enthält.";
    QTest::newRow("enormous") << QString(100000, QLatin1Char('0')) << "" << "Der Pronto Hex Code ist zu lang.";
}

// The import stops the running learning whether the text is accepted or refused. An accepted text
// becomes the key's code; a refused one gives a single message and leaves the key empty.
void TestCodeLearningWindow::prontoImport()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, code);
    QFETCH(QString, message);
    GatewaySim sim(simArgs());
    QVERIFY(startSim(sim));
    // Replaces the system clipboard. The text is captured by value, because the window keeps the
    // hook after this function has returned.
    m_learning->hooks().clipboardText = [clipboard] { return clipboard; };
    // Prepared for refused texts alone; in the other row it would stay unused and fail the last
    // check.
    if (!message.isEmpty())
        Messages::setNextAnswer(Messages::Answer::Ok);
    learnOnManager(IrOption::Infrared, 1, [&] {
        QVERIFY(waitForBody(sim, QStringLiteral("learnir")));
        QTRY_VERIFY(m_learning->learningRunning());
        find<QAction>(m_learning, "MI_ImportPronto")->trigger();
        QVERIFY(waitForBody(sim, QStringLiteral("stoplearn")));
        QVERIFY(!m_learning->learningRunning());
        QVERIFY(!find<QLabel>(m_learning, "LB_startLearn")->isVisible());
        QVERIFY(!find<QProgressBar>(m_learning, "PB_learn")->isVisible());
        QCOMPARE(m_learning->code(), code);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // With a refused text there is no picture to wait for.
        if (!code.isEmpty())
            QTRY_COMPARE(m_learning->picture()->shownBars(), qsizetype(6));
        find<QPushButton>(m_learning, code.isEmpty() ? "BT_Cancel" : "BT_OK")->click();
    }, [&] { QCOMPARE(m_manager->keyFields(1).code, code); });
    // "stoplearn" once: the import sent it, closing without a code does not repeat it.
    QCOMPARE(controlBodies(sim).count(QStringLiteral("stoplearn")), 1);
    QCOMPARE(Messages::pendingAnswers(), 0);
}

// Creates the QApplication that the windows and their event loops need.
QTEST_MAIN(TestCodeLearningWindow)
#include "test_code_learning.moc"
