// The debug log (TForm18), the receiver settings (TForm3) and the remote-control settings
// (TForm8) offscreen against the simulated gateway: what the gateway receives from them,
// what they show of its datagrams, the settings they store, and how the main window's
// menu items open them.
#include "ElidedTexts.h"
#include "GatewaySim.h"

#include "app/ui/ProgramWindows.h"
#include "app/ui/TForm1.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "link/AccessData.h"
#include "link/ConfigDownload.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/ui/TForm18.h"
#include "link/ui/TForm3.h"
#include "link/ui/TForm8.h"
#include "model/Configuration.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The click goes 6 pixels in from the left edge at half height. QTest's default is the centre,
// which on a box stretched by its layout can lie to the right of the caption, where a check or
// radio box takes no click.
void clickBox(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// Bodies of the requests to /control in the order the simulator recorded them; downloads and other
// paths are left out. Tests compare the whole list, so an extra, missing or swapped request fails
// as surely as a wrong body.
QStringList controlBodies(const GatewaySim &sim)
{
    QStringList out;
    for (const QJsonObject &o : sim.records(QStringLiteral("http")))
        if (o[QStringLiteral("path")] == QStringLiteral("/control"))
            out << o[QStringLiteral("body")].toString();
    return out;
}

// Texts of the messages raised since init() cleared the history. An empty list is how a test shows
// that an action raised no message.
QStringList historyTexts()
{
    QStringList out;
    for (const Messages::Request &r : Messages::history())
        out << r.text;
    return out;
}

// HARBIX_BUILD_DIR has to be set, as the folder name is appended to its value. A failed QVERIFY in
// here leaves just this helper: Qt notes the failure, but the calling test goes on with its next
// statement.
void saveScreenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
}

// The time in front of a line differs from run to run, so only its shape is checked: "12:34:56:
// probe 42" matches, "probe 42" alone does not. The anchors reject text before or after.
const QRegularExpression kDebugLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: probe 42$"));
} // namespace

// Settings folder, message history, access data and device list are shared by the whole process,
// so init() resets them before a test and cleanup() drops the event channel after it. Simulator
// and windows are locals of the test functions, which means they are gone before cleanup() deletes
// the channel they were connected to.
class TestMonitorWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiverWindow();
    // QtTest pairs a slot ending in _data with the slot of the same name without the ending and
    // runs that one once per row. init() and cleanup() run around each row too, so rows share
    // neither gateway nor settings folder.
    void receiverSendsThresholds_data();
    void receiverSendsThresholds();
    void receiverTakesReplyValues_data();
    void receiverTakesReplyValues();
    void receiverClose_data();
    void receiverClose();

    void remoteControlWindow();
    void remoteControlCheck();
    void remoteControlClose_data();
    void remoteControlClose();

    void debugFirstShow();
    void debugLinesWhileVisible_data();
    void debugLinesWhileVisible();
    void debugHideClearCopy();

    void menuDebugToggles();
    void menuReceiverNeedsLedOn_data();
    void menuReceiverNeedsLedOn();
    void menuRemoteControl();

private:
    // With selectGateway false the simulator runs and the channel is open, but the device list
    // stays empty, which is the state of a program with no gateway chosen.
    bool startSim(GatewaySim &sim, bool selectGateway = true);
    // Looks through the children at any depth and matches type as well as name, so a control of
    // another class counts as missing. The result is then null, and the warning tells which name
    // it was before the caller uses the pointer.
    template <class T>
    static T *find(QWidget *in, const char *name)
    {
        T *w = in->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // Owned here and made anew for each test, which therefore starts without a Harbix.ini.
    QTemporaryDir *m_dir = nullptr;
    // One store for the whole run; init() does not empty it.
    MemoryCredentialStore m_store;
    // Stays null in tests that do not call startSim(); cleanup() deletes it either way.
    EventChannel *m_events = nullptr;
};

void TestMonitorWindows::initTestCase()
{
    GatewayTimeouts::setForTesting(5000, 5000);
    CredentialStore::setInstanceForTesting(&m_store);
    // The tests compare German captions, so the language is fixed here, before the first window is
    // built.
    Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
    Language::instance().load(Language::german());
}

void TestMonitorWindows::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // From here on the program's settings go to the temporary folder, so the folder must exist
    // before its path is handed over.
    AppPaths::setSettingsFolderForTesting(m_dir->path());
    Messages::clearHistory();
    // An answer prepared by an earlier test and not used up would otherwise answer the first
    // message of this one.
    Messages::clearAnswers();
    CurrentAccess::set(AccessData{});
    DeviceListModel::instance().clear();
}

void TestMonitorWindows::cleanup()
{
    // Both pointers are set back to null because not every test makes a channel: without that, the
    // cleanup after such a test would delete the previous object a second time.
    delete m_events;
    m_events = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// The simulator answers "D" with its first three lines only (no port line), so its reply
// leaves the test's HTTP port in the access data.
bool TestMonitorWindows::startSim(GatewaySim &sim, bool selectGateway)
{
    if (!sim.start())
        return false;
    if (selectGateway) {
        // The entry is selected by its text, so it has to be in the list first.
        DeviceListModel::instance().add(sim.address(), true);
        DeviceListModel::instance().selectText(sim.address());
    }
    // The simulator is asked for its HTTP port after it has started. The windows' requests find it
    // through the shared access data, not through the event channel.
    CurrentAccess::setPort(QString::number(sim.httpPort()));
    m_events = new EventChannel(DeviceListModel::instance());
    m_events->setSettingsPath(m_dir->filePath(QStringLiteral("Harbix.ini")));
    return m_events->open(sim.udpPort(), false);
}

// ---------------------------------------------------------------- receiver settings

void TestMonitorWindows::receiverWindow()
{
    // Built without a gateway: this checks captions, ranges and layout. Control names and German
    // texts are compared literally, so a renamed control or a changed translation has to be
    // carried over here.
    TForm3 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Empfänger Einstellungen"));
    QCOMPARE(find<QRadioButton>(&form, "RB_43392")->text(), QStringLiteral("433.92 MHz (Standard)"));
    QCOMPARE(find<QRadioButton>(&form, "RB_43342")->text(), QStringLiteral("433.42 MHz (INSTA Funkbus)"));
    QVERIFY(find<QRadioButton>(&form, "RB_43392")->isChecked());
    auto *s433 = find<ThresholdSlider>(&form, "TB_433");
    auto *s868 = find<ThresholdSlider>(&form, "TB_868");
    for (ThresholdSlider *s : {s433, s868}) {
        QCOMPARE(s->minimum(), -36);
        QCOMPARE(s->maximum(), 24);
        QCOMPARE(s->value(), 0);
        // The even numbers from -34 to 22 are 29 values; without the 0 they are 28. The two ends
        // of the range, -36 and 24, carry no tick either.
        QCOMPARE(s->tickValues().size(), 28);
        QCOMPARE(s->tickValues().first(), -34);
        QCOMPARE(s->tickValues().last(), 22);
        QVERIFY(!s->tickValues().contains(0));
    }
    QCOMPARE(find<QLabel>(&form, "LB_433")->text(), QStringLiteral("0 dB"));
    QCOMPARE(find<QLabel>(&form, "LB_Note")->text(),
             QStringLiteral("Die LED signalisiert Funkempfang. Sie soll nicht dauerhaft flackern."));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Checked after show() on purpose: before that, Qt reports the children of an unshown window
    // as not visible whatever their own setting is.
    QVERIFY(!form.sensitivityGroup()->isVisible()); // hidden in this version
    QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
    saveScreenshot(&form, QStringLiteral("receiver.png"));

    // The hidden group as it would look.
    form.sensitivityGroup()->setVisible(true);
    // The window was laid out without the group, so it is resized and the event loop gets 20 ms to
    // place the labels before their positions are read.
    form.adjustSize();
    QTest::qWait(20);
    QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
    auto *more = find<QLabel>(&form, "LB_MoreSensitive");
    auto *less = find<QLabel>(&form, "LB_LessSensitive");
    // Labels and slider may have different parents, so their positions are converted to the
    // window's coordinates before they are compared. The captions may miss the slider's ends by 2
    // pixels and must lie below it.
    const QRect sliderRect(s433->mapTo(&form, QPoint()), s433->size());
    QVERIFY(more->mapTo(&form, QPoint()).x() <= sliderRect.left() + 2);
    QVERIFY(less->mapTo(&form, QPoint(less->width(), 0)).x() >= sliderRect.right() - 2);
    QVERIFY(more->mapTo(&form, QPoint()).y() > sliderRect.bottom());
    // The zero lies at 36 of 60 steps, right of the middle.
    QVERIFY(s433->xOfValue(0) > s433->width() / 2);
    QVERIFY(s433->xOfValue(-36) < s433->xOfValue(0));
    saveScreenshot(&form, QStringLiteral("receiver_sensitivity.png"));
}

void TestMonitorWindows::receiverSendsThresholds_data()
{
    QTest::addColumn<bool>("insta");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("steps"); // key presses, 80 ms apart; negative: to the left
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("body");
    // Three steps left of 0 give -3. The request repeats the frequency choice and both thresholds,
    // the untouched ones included, so the whole body is compared.
    QTest::newRow("433 MHz more sensitive") << false << "TB_433" << -3 << "-3 dB" << "43342=0&rfth433=-3&rfth868=0";
    QTest::newRow("868 MHz less sensitive, INSTA") << true << "TB_868" << 4 << "4 dB" << "43342=1&rfth433=0&rfth868=4";
}

// Follows a slider change from key to request: the label changes at once, while the request waits
// until the keys have been quiet for a while and is sent once for the whole series. TForm3 is
// given no channel; it reaches the gateway through the shared access data and device list.
void TestMonitorWindows::receiverSendsThresholds()
{
    QFETCH(bool, insta);
    QFETCH(QString, slider);
    QFETCH(int, steps);
    QFETCH(QString, label);
    QFETCH(QString, body);
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm3 form;
    form.show();
    // The sliders sit in a group that is hidden by default; it is shown here so that they can take
    // focus and keys.
    form.sensitivityGroup()->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (insta)
        clickBox(find<QRadioButton>(&form, "RB_43342"));
    QVERIFY(controlBodies(sim).isEmpty()); // the frequency alone sends nothing

    auto *s = find<QSlider>(&form, slider.toLatin1().constData());
    s->setFocus();
    QElapsedTimer sinceLast;
    for (int i = 0; i < qAbs(steps); ++i) {
        if (i > 0)
            QTest::qWait(80); // within the delay: the timer starts again
        QTest::keyClick(s, steps < 0 ? Qt::Key_Left : Qt::Key_Right);
        // Started again after each key, so it ends up measuring from the last one. For three keys
        // 80 ms apart, a request timed from the first would arrive about 160 ms too early and miss
        // the 450 ms limit further down.
        sinceLast.start();
    }
    // "TB_433" without its first three characters gives "433", hence the label "LB_433".
    const QString labelName = QStringLiteral("LB_") + slider.mid(3);
    QCOMPARE(find<QLabel>(&form, labelName.toLatin1().constData())->text(), label);
    // Right after the last key the label shows the new value but no request may have left yet.
    QVERIFY(controlBodies(sim).isEmpty());
    const QJsonObject rec = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QVERIFY(sinceLast.elapsed() >= 450);
    QCOMPARE(rec[QStringLiteral("body")].toString(), body);
    // Long enough for a second request to show up if an earlier key had left one waiting.
    QTest::qWait(700);
    QCOMPARE(controlBodies(sim), QStringList{body});
}

void TestMonitorWindows::receiverTakesReplyValues_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("label433");
    QTest::addColumn<QString>("label868");
    // The same reply in both rows: a closed window takes the gateway's thresholds, an open one
    // keeps what the user sees and may be changing.
    QTest::newRow("window closed: values taken") << false << "-12 dB" << "6 dB";
    QTest::newRow("window open: values kept") << true << "0 dB" << "0 dB";
}

void TestMonitorWindows::receiverTakesReplyValues()
{
    QFETCH(bool, open);
    QFETCH(QString, label433);
    QFETCH(QString, label868);
    // The thresholds are passed with a leading blank, which must not reach the labels: " -12" is
    // shown as "-12 dB".
    GatewaySim sim({QStringLiteral("--th433"), QStringLiteral(" -12"), QStringLiteral("--th868"), QStringLiteral(" 6")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm3 form;
    // Connected before the spy. Direct connections run in the order they were made, so once the
    // spy has counted the reply, the window has handled it too.
    connect(m_events, &EventChannel::selectedGatewayReply, &form, &TForm3::applyReply);
    if (open)
        form.show();
    QSignalSpy replies(m_events, &EventChannel::selectedGatewayReply);
    QVERIFY(sim.command(QStringLiteral("whoami")));
    QTRY_COMPARE(replies.size(), 1); // may have come while the command waited for its answer
    CurrentAccess::setPort(QString::number(sim.httpPort())); // the reply named port 80
    QCOMPARE(find<QLabel>(&form, "LB_433")->text(), label433);
    QCOMPARE(find<QLabel>(&form, "LB_868")->text(), label868);
    // Setting the sliders from a reply must not look like a user's change. The wait is longer than
    // the send delay; without the distinction the gateway would get its own values sent back.
    QTest::qWait(800);
    QVERIFY(!form.sendTimer().isActive());
    QCOMPARE(controlBodies(sim), QStringList());
}

void TestMonitorWindows::receiverClose_data()
{
    QTest::addColumn<bool>("insta");
    QTest::addColumn<bool>("pendingChange");
    QTest::addColumn<QStringList>("bodies");
    // Closing sends the frequency once more, together with SAVECONF and ledonrf=0, even if nothing
    // was changed.
    QTest::newRow("standard") << false << false << QStringList{"43342=0&SAVECONF&ledonrf=0"};
    QTest::newRow("INSTA") << true << false << QStringList{"43342=1&SAVECONF&ledonrf=0"};
    // The two bodies must arrive in this order: the thresholds first, then the closing request
    // with SAVECONF.
    QTest::newRow("a change still waiting goes out first")
        << false << true << QStringList{"43342=0&rfth433=0&rfth868=1", "43342=0&SAVECONF&ledonrf=0"};
}

void TestMonitorWindows::receiverClose()
{
    QFETCH(bool, insta);
    QFETCH(bool, pendingChange);
    QFETCH(QStringList, bodies);
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm3 form;
    form.show();
    form.sensitivityGroup()->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (insta)
        clickBox(find<QRadioButton>(&form, "RB_43342"));
    if (pendingChange) {
        auto *s = find<QSlider>(&form, "TB_868");
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Right);
    }
    // OK follows the key at once, while the slider's change is still waiting, so closing has to
    // send it rather than leave it to the timer.
    QTest::mouseClick(find<QPushButton>(&form, "BT_OK"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QTRY_COMPARE(controlBodies(sim), bodies);
    // If the timer were still running after the close, the thresholds would go out a second time
    // within this wait.
    QTest::qWait(600);
    QCOMPARE(controlBodies(sim), bodies);
}

// ---------------------------------------------------------------- remote control

void TestMonitorWindows::remoteControlWindow()
{
    // A null channel is allowed: the window then works without a gateway.
    TForm8 form(nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Fernbedienung"));
    auto *sequences = find<QComboBox>(&form, "CB_LearnSequences");
    QCOMPARE(sequences->count(), 3);
    QCOMPARE(sequences->itemText(0), QStringLiteral("kurz (Harmony)"));
    QCOMPARE(sequences->itemText(1), QStringLiteral("mittel"));
    QCOMPARE(sequences->itemText(2), QStringLiteral("lang"));
    QCOMPARE(sequences->currentIndex(), 0);
    QCOMPARE(find<QCheckBox>(&form, "CB_EchoFilter")->text(), QStringLiteral("Echofilter für Wireless Extender"));
    QVERIFY(!find<QCheckBox>(&form, "CB_EchoFilter")->isChecked());
    QCOMPARE(find<QLabel>(&form, "LB_KeyCaption")->text(), QStringLiteral("Empfangene Taste:"));
    auto *bar = find<QProgressBar>(&form, "PB_Level");
    QCOMPARE(bar->orientation(), Qt::Vertical);
    QCOMPARE(bar->maximum(), 25);
    QCOMPARE(form.decayTimer().interval(), 100);

    // Stored values are shown (no gateway: nothing is sent).
    Settings settings;
    // Stored sequence numbers start at 1 and list rows at 0, so the stored 2 selects row 1,
    // "mittel". The values are set after the window was built, which means show() has to read
    // them.
    settings.setLearnSequences(2);
    settings.setEchoFilter(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(sequences->currentText(), QStringLiteral("mittel"));
    QVERIFY(find<QCheckBox>(&form, "CB_EchoFilter")->isChecked());
    QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
    saveScreenshot(&form, QStringLiteral("remote_control.png"));
    QCOMPARE(historyTexts(), QStringList());
}

void TestMonitorWindows::remoteControlCheck()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm8 form(m_events);
    // -1 tells "no key seen yet" apart from a bar standing at 0.
    int levelAtKey = -1;
    QString keyAtKey;
    // Connected after the window: sees the bar right after the window took the key.
    connect(m_events, &EventChannel::irCheck, this, [&] {
        levelAtKey = find<QProgressBar>(&form, "PB_Level")->value();
        keyAtKey = find<QLabel>(&form, "LB_Key")->text();
    });
    form.show();
    const QJsonObject on = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("body")] == QStringLiteral("ircheck=1"); });
    QVERIFY(!on.isEmpty());
    // "D" came first, so that the gateway reports to this PC.
    const QList<QJsonObject> udp = sim.records(QStringLiteral("udp"));
    QVERIFY(!udp.isEmpty());
    QCOMPARE(udp.first()[QStringLiteral("text")].toString(), QStringLiteral("D"));
    // The two records come from different lists, so their time stamps show the order. Equal stamps
    // are accepted.
    QVERIFY(udp.first()[QStringLiteral("t")].toDouble() <= on[QStringLiteral("t")].toDouble());

    // Of 1234 the key label keeps "123" and the bar jumps to 10; of the 777 used in
    // remoteControlClose the label shows all three digits.
    QVERIFY(sim.command(QStringLiteral("event ircheck=1234")));
    QTRY_VERIFY(levelAtKey >= 0);
    QCOMPARE(levelAtKey, 10);
    QCOMPARE(keyAtKey, QStringLiteral("123"));
    QVERIFY(form.decayTimer().isActive());
    // The bar falls back to 0 by itself, then its timer stops, while the key stays readable. The
    // window is still open, so no ircheck=0 has been sent.
    QTRY_COMPARE(find<QProgressBar>(&form, "PB_Level")->value(), 0);
    QVERIFY(!form.decayTimer().isActive());
    QCOMPARE(find<QLabel>(&form, "LB_Key")->text(), QStringLiteral("123"));
    QCOMPARE(controlBodies(sim), QStringList{"ircheck=1"});
}

void TestMonitorWindows::remoteControlClose_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QStringList>("bodies");
    QTest::newRow("long, echo filter on") << true << 2 << true << QStringList{"ircheck=1", "ircheck=0"};
    QTest::newRow("short, echo filter off") << true << 0 << false << QStringList{"ircheck=1", "ircheck=0"};
    // Without a gateway no request is expected, yet the two settings must still be stored.
    QTest::newRow("no gateway chosen") << false << 1 << true << QStringList{};
}

void TestMonitorWindows::remoteControlClose()
{
    QFETCH(bool, gateway);
    QFETCH(int, sequence);
    QFETCH(bool, echo);
    QFETCH(QStringList, bodies);
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim, gateway), qPrintable(sim.error()));
    TForm8 form(m_events);
    QSignalSpy echoChanges(&form, &TForm8::echoFilterChanged);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Waits for the ircheck=1 of the opening window, so that the key event sent later meets a
    // gateway already switched over.
    if (gateway)
        QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); }).isEmpty());
    find<QComboBox>(&form, "CB_LearnSequences")->setCurrentIndex(sequence);
    if (echo)
        clickBox(find<QCheckBox>(&form, "CB_EchoFilter"));
    // Choosing a learning sequence in the line before must not count: the signal belongs to the
    // box alone.
    QCOMPARE(echoChanges.size(), echo ? 1 : 0);
    QVERIFY(sim.command(QStringLiteral("event ircheck=777")));
    QTRY_COMPARE(find<QLabel>(&form, "LB_Key")->text(), gateway ? QStringLiteral("777") : QString());
    QTest::mouseClick(find<QPushButton>(&form, "BT_OK"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.decayTimer().isActive());
    QTRY_COMPARE(controlBodies(sim), bodies);
    const IniFile ini = IniFile::harbix();
    // Stored is the row plus one, so row 2 is written as 3.
    QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("Learn Sequences")), QString::number(sequence + 1));
    QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("EchoFilter")), QString(echo ? "1" : "0"));
    QCOMPARE(historyTexts(), QStringList());
}

// ---------------------------------------------------------------- debug log

void TestMonitorWindows::debugFirstShow()
{
    QWidget main;
    main.setObjectName(QStringLiteral("Main"));
    // Leaves 420 pixels free to the left, where the debug window is to stand.
    main.setGeometry(420, 60, 360, 300);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    TForm18 form(nullptr, &main);
    // The header line must turn this into lower case without dashes. The function is set before
    // show(), since the header is written on the first show.
    form.gatewayMac = [] { return QStringLiteral("00-04-A3-0B-0C-1D"); };
    QCOMPARE(form.windowTitle(), QStringLiteral("Debug"));
    QCOMPARE(find<QPushButton>(&form, "BT_Clear")->text(), QStringLiteral("Löschen"));
    QCOMPARE(find<QPushButton>(&form, "BT_Copy")->text(), QStringLiteral("Kopieren"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QScreen *screen = main.screen();
    // Five header lines, the last one empty to set them off from the log. Screen values are read
    // from the same screen as the main window's, so the test does not depend on the display.
    QCOMPARE(form.lineTexts(), (QStringList{QStringLiteral("Width: %1").arg(screen->size().width()),
                                            QStringLiteral("Height: %1").arg(screen->size().height()),
                                            QStringLiteral("PixelsPerInch: %1").arg(qRound(screen->logicalDotsPerInch())),
                                            QStringLiteral("MAC: 0004a30b0c1d"), QString()}));
    // Left of the main window, with its top and height.
    QCOMPARE(form.frameGeometry().right() + 1, main.frameGeometry().left());
    QCOMPARE(form.frameGeometry().top(), main.frameGeometry().top());
    QCOMPARE(form.frameGeometry().height(), main.frameGeometry().height());
    // Opening the log must leave the keyboard with the main window.
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
    saveScreenshot(&form, QStringLiteral("debug.png"));
}

void TestMonitorWindows::debugLinesWhileVisible_data()
{
    QTest::addColumn<bool>("decompress"); // else a debug datagram
    // The same two sources are tried with the window open and closed: a closed window adds no line
    // and does not catch up later.
    QTest::addColumn<bool>("visible");
    QTest::newRow("debug line, window open") << false << true;
    QTest::newRow("debug line, window closed") << false << false;
    QTest::newRow("download, window open") << true << true;
    QTest::newRow("download, window closed") << true << false;
}

void TestMonitorWindows::debugLinesWhileVisible()
{
    QFETCH(bool, decompress);
    QFETCH(bool, visible);
    const QString config = m_dir->filePath(QStringLiteral("stored.hbc"));
    {
        // The block ends the file object's life, so its bytes are on disk before the simulator is
        // started with that path.
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stored configuration bytes");
    }
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3"), QStringLiteral("--config"), config});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    QWidget main;
    main.setGeometry(420, 60, 360, 300);
    main.show();
    TForm18 form(m_events, &main);
    if (visible) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // An open window already holds its header, so only the lines after this count are judged.
    const int before = form.lines()->count();
    if (decompress) {
        DownloadSource source;
        source.hostWithPort = sim.hostWithPort();
        const DownloadResult r = Link::DownloadConfigurationTo(source, m_dir->filePath(QStringLiteral("copy.hbc")));
        QVERIFY2(r.ok, qPrintable(r.message));
        // Gives a line that comes through the event loop time to appear, also in the closed
        // window, where it would be an error.
        QTest::qWait(50);
    } else {
        QSignalSpy lines(m_events, &EventChannel::debugLine);
        QVERIFY(sim.command(QStringLiteral("debug probe 42")));
        QTRY_COMPARE(lines.size(), 1);
    }
    const QStringList added = form.lineTexts().mid(before);
    if (!visible)
        QCOMPARE(added, QStringList());
    else if (decompress)
        QCOMPARE(added, QStringList{"Start decompress"});
    else {
        QCOMPARE(added.size(), 1);
        QVERIFY2(kDebugLine.match(added.first()).hasMatch(), qPrintable(added.first()));
    }
}

void TestMonitorWindows::debugHideClearCopy()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    QWidget main;
    main.setGeometry(420, 60, 360, 300);
    main.show();
    TForm18 form(m_events, &main);
    form.show();
    QSignalSpy lines(m_events, &EventChannel::debugLine);
    QVERIFY(sim.command(QStringLiteral("debug probe 42")));
    QTRY_COMPARE(lines.size(), 1);
    form.hide();
    QVERIFY(sim.command(QStringLiteral("debug not shown")));
    // The count of 2 proves that the line reached the program while the window was hidden; it must
    // be missing from the list below all the same.
    QTRY_COMPARE(lines.size(), 2);
    form.show(); // no second header
    const QStringList shown = form.lineTexts();
    // Five header lines and the first probe: hiding and showing again neither repeats the header
    // nor adds the line received in between.
    QCOMPARE(shown.size(), 6);
    QCOMPARE(shown.filter(QStringLiteral("Width: ")).size(), 1);
    QCOMPARE(shown.at(3), QStringLiteral("MAC: ")); // no gateway MAC known
    QVERIFY(kDebugLine.match(shown.last()).hasMatch());

    // Emptied first, so that old contents cannot pass for a successful copy.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(find<QPushButton>(&form, "BT_Copy"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown.join(QLatin1Char('\n')));
    QTest::mouseClick(find<QPushButton>(&form, "BT_Clear"), Qt::LeftButton);
    // Clearing removes the header too, and it does not come back: the next log line then stands
    // alone in the list.
    QCOMPARE(form.lines()->count(), 0);
    QVERIFY(sim.command(QStringLiteral("debug probe 42")));
    QTRY_COMPARE(lines.size(), 3);
    QCOMPARE(form.lines()->count(), 1);
}

// ---------------------------------------------------------------- main window menus

void TestMonitorWindows::menuDebugToggles()
{
    Configuration cfg;
    TForm1 main(cfg);
    // This channel is not opened, so no gateway is known and the header's MAC stays empty.
    EventChannel events(DeviceListModel::instance());
    WireMonitorWindows(main, cfg, events);
    main.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.isMaximized());
    QAction *item = main.findChild<QAction *>(QStringLiteral("MI_Debug"));
    QVERIFY(item && item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // The wiring call has made the log a child of the main window, which is where it is found.
    auto *debug = main.findChild<TForm18 *>();
    QVERIFY(debug);
    item->trigger();
    QVERIFY(debug->isVisible());
    // The log goes to the left of the main window, and a maximized one leaves no room there, so
    // opening must end that state.
    QVERIFY(!main.isMaximized());
    // value() gives an empty string for a missing line, so too short a header fails the comparison
    // instead of stopping the program.
    QCOMPARE(debug->lineTexts().value(3), QStringLiteral("MAC: "));
    item->trigger();
    QVERIFY(!debug->isVisible());
    item->trigger();
    QVERIFY(debug->isVisible());
}

void TestMonitorWindows::menuReceiverNeedsLedOn_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("opened");
    QTest::newRow("gateway switches the LED on") << QString() << true;
    // The simulator answers /control with status 500, so the LED cannot be switched on and the
    // window must stay closed.
    QTest::newRow("gateway fails") << "/control=status=500" << false;
}

void TestMonitorWindows::menuReceiverNeedsLedOn()
{
    QFETCH(QString, fault);
    QFETCH(bool, opened);
    QStringList args{QStringLiteral("--lines"), QStringLiteral("3")};
    if (!fault.isEmpty())
        args << QStringLiteral("--fault") << fault;
    GatewaySim sim(args);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    Configuration cfg;
    TForm1 main(cfg);
    WireMonitorWindows(main, cfg, *m_events);
    QAction *item = main.findChild<QAction *>(QStringLiteral("MI_Receiver"));
    QVERIFY(item);
    QVERIFY(!item->isVisible()); // hidden in this version; a hidden action cannot fire
    item->setVisible(true);
    QVERIFY(item->isEnabled());
    auto *receiver = main.findChild<TForm3 *>();
    QVERIFY(receiver);
    // Prepared before the click, because the message comes up inside trigger().
    if (!opened)
        Messages::setNextAnswer(Messages::Answer::Ok); // the failure message
    item->trigger();
    // No waiting here: the request has been answered by the time trigger() returns, as the window
    // opens or stays closed on its result.
    QCOMPARE(controlBodies(sim), QStringList{"ledonrf=1"});
    QCOMPARE(receiver->isVisible(), opened);
    const QStringList messages = historyTexts();
    if (opened)
        QCOMPARE(messages, QStringList());
    else
        QVERIFY2(messages.size() == 1 && messages.first().startsWith(QLatin1String("Verbindung zum Domora fehlgeschlagen!")),
                 qPrintable(messages.join(u'|')));
}

void TestMonitorWindows::menuRemoteControl()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    Configuration cfg;
    TForm1 main(cfg);
    WireMonitorWindows(main, cfg, *m_events);
    // Disabled beforehand, so that the change of the echo filter can be seen to enable it.
    main.transferButton()->setEnabled(false);
    QAction *item = main.findChild<QAction *>(QStringLiteral("MI_RemoteControl"));
    QVERIFY(item && item->isEnabled());
    auto *remote = main.findChild<TForm8 *>();
    QVERIFY(remote);
    // The results are kept in variables and checked after the loop. A failing QVERIFY inside the
    // lambda would leave just the lambda, skip accept() and keep the modal window open, so
    // trigger() would not return.
    bool modal = false;
    bool enabledAfterClick = false;
    // The window is modal: look at it from inside its loop, then close it.
    QTimer::singleShot(0, this, [&] {
        modal = remote->isModal() && remote->isVisible();
        sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("body")] == QStringLiteral("ircheck=1"); });
        clickBox(remote->findChild<QCheckBox *>(QStringLiteral("CB_EchoFilter")));
        enabledAfterClick = main.transferButton()->isEnabled();
        remote->accept();
    });
    item->trigger();
    QVERIFY(modal);
    QVERIFY(enabledAfterClick);
    QTRY_COMPARE(controlBodies(sim), (QStringList{"ircheck=1", "ircheck=0"}));
    // A fresh Settings object, so the value comes from what was stored and not from the window.
    QVERIFY(Settings().echoFilter());
}

QTEST_MAIN(TestMonitorWindows)
#include "test_monitor_windows.moc"
