// The function test, the clock window and the register tool offscreen against the
// simulated gateway: what the gateway receives for each button, and the marks, labels and
// messages the user sees for its answers.
#include "ElidedTexts.h"
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "link/ui/TForm11.h"
#include "link/ui/TForm15.h"
#include "link/ui/TForm4.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// An address of our own: the function test's probe goes to port 80 of the gateway's
// address, which no other test's simulator takes here.
const QString kAddress = QStringLiteral("127.0.0.83");
// Messages for failed requests start with this text; the tests expect a blank line ("\r\n\r\n")
// and then the detail after it.
const QString kConnectionFailed = QStringLiteral("Verbindung zum Domora fehlgeschlagen!");
// The two mark characters as the labels show them. A mark that has not been set yet is an empty
// text, so a label has three states.
const QString kGood = QString(QChar(0x2714));
const QString kFailed = QString(QChar(0x2718));

// Relies on init() clearing the history, so the list holds just the messages of the current data
// row, in the order they were recorded.
QStringList historyTexts()
{
    QStringList out;
    for (const Messages::Request &r : Messages::history())
        out << r.text;
    return out;
}

// The HTTP requests the simulator received, as "METHOD path?query body".
QStringList httpLines(const GatewaySim &sim)
{
    // Query and body are appended only when they are not empty, so a request without either reads
    // "POST /temp.htm" with nothing trailing. The tests compare whole lists, which checks the
    // number and order of requests as well as their content.
    QStringList out;
    for (const QJsonObject &r : sim.records(QStringLiteral("http"))) {
        QString line = r[QStringLiteral("method")].toString() + QLatin1Char(' ') + r[QStringLiteral("path")].toString();
        if (!r[QStringLiteral("query")].toString().isEmpty())
            line += QLatin1Char('?') + r[QStringLiteral("query")].toString();
        if (!r[QStringLiteral("body")].toString().isEmpty())
            line += QLatin1Char(' ') + r[QStringLiteral("body")].toString();
        out << line;
    }
    return out;
}

// QVERIFY returns from this helper only: a failed save is recorded as a test failure, but the
// calling test goes on to its next line.
void saveScreenshot(QWidget *w, const QString &name)
{
    // HARBIX_BUILD_DIR has to be set, because an unset variable reads as empty and the folder
    // would then be /screenshots at the root of the file system.
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
}

// Finds a control at any depth below the window by object name and type. A name that exists with
// another type also gives null, and the warning names the control before a caller trips over the
// pointer. Renaming a control in a form therefore breaks the tests at run time, not at compile
// time.
template <class T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}
}

// Qt Test runs the private slots in order of declaration and calls a slot once for each row of the
// _data slot with the same name. Tests that talk to a gateway create their own simulator first and
// the window after it, so the window is destroyed while the simulator still exists.
class TestDiagnosticsWindows : public QObject
{
    Q_OBJECT
private slots:
    // Both run around each data row, not just once per test function.
    void init();
    void cleanup();
    // Funktionstest
    void transceiverChecks_data();
    void transceiverChecks();
    void temperatureLimits_data();
    void temperatureLimits();
    void sequence_data();
    void sequence();
    void probeStartsTransfer_data();
    void probeStartsTransfer();
    // Uhrzeit und Temperatur
    void statusRead_data();
    void statusRead();
    void setTimeSendsPcClock();
    void clockAdvancesAndCloses();
    void statusErrorsShown();
    // Register
    void valueAndBitsTyped_data();
    void valueAndBitsTyped();
    void registerRequests_data();
    void registerRequests();
    void readFillsValue();
    void frameRows();
    void failedRequests_data();
    void failedRequests();

private:
    // Returns false if the simulator did not start; the reason is then in sim.error(), which the
    // callers put into the failure message.
    bool startSim(GatewaySim &sim);
    // Owned by the test object: created in init(), deleted together with the folder on disk in
    // cleanup().
    QTemporaryDir *m_dir = nullptr;
};

// Messages, access data, device list and timeouts are shared by the whole process, so they are put
// back here before every row. Otherwise a login from registerRequests() or the short timeout from
// failedRequests() would carry over into later rows.
void TestDiagnosticsWindows::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    AppPaths::setSettingsFolderForTesting(m_dir->path());
    Messages::clearHistory();
    Messages::clearAnswers();
    CurrentAccess::set(AccessData{});
    DeviceListModel::instance().clear();
    GatewayTimeouts::setForTesting(5000, 5000);
}

void TestDiagnosticsWindows::cleanup()
{
    DeviceListModel::instance().clear();
    delete m_dir;
    m_dir = nullptr;
}

// Makes the simulator the selected device and enters its port in the access data. It has to run
// before a button is clicked or a window that reads on opening is shown.
bool TestDiagnosticsWindows::startSim(GatewaySim &sim)
{
    if (!sim.start())
        return false;
    DeviceListModel::instance().add(sim.address(), true);
    DeviceListModel::instance().selectText(sim.address());
    // The port comes from the simulator itself, so tests that do not ask for port 80 need no fixed
    // number.
    CurrentAccess::setPort(QString::number(sim.httpPort()));
    return true;
}

// ---------------------------------------------------------------- Funktionstest

void TestDiagnosticsWindows::transceiverChecks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("good");
    // The number at the start of the answer decides: 181 passes and 180 fails, and the " ok"
    // behind it does not matter. An answer without a number counts as failed.
    QTest::newRow("testir 181 good") << "BT_IrCheck" << "testir" << "181 ok" << true;
    QTest::newRow("testir 180 failed") << "BT_IrCheck" << "testir" << "180 ok" << false;
    QTest::newRow("test433 200 good") << "BT_433Check" << "test433" << "200" << true;
    QTest::newRow("test433 no number failed") << "BT_433Check" << "test433" << "err" << false;
    QTest::newRow("test868 181 good") << "BT_868Check" << "test868" << "181" << true;
    QTest::newRow("test868 042 failed") << "BT_868Check" << "test868" << "042" << false;
}

void TestDiagnosticsWindows::transceiverChecks()
{
    QFETCH(QString, button);
    QFETCH(QString, word);
    QFETCH(QString, answer);
    QFETCH(bool, good);
    // Word and answer form a single argument such as "testir=181 ok", blank included.
    GatewaySim sim({QStringLiteral("--spi"), word + QLatin1Char('=') + answer}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm11 form;
    form.show();
    QPushButton *b = child<QPushButton>(&form, button.toLatin1().constData());
    QVERIFY(b);
    // Everything below is compared without waiting, so the click must have its answer and set the
    // mark before it returns. A handler that answered later would need QTRY_ comparisons here.
    QTest::mouseClick(b, Qt::LeftButton);
    // The label name follows from the button name: BT_IrCheck gives LB_MarkIrCheck. Both names
    // have to be changed together.
    QLabel *mark = child<QLabel>(&form, QString(button).replace(QLatin1String("BT_"), QLatin1String("LB_Mark")).toLatin1().constData());
    QVERIFY(mark);
    QCOMPARE(mark->text(), good ? kGood : kFailed);
    QCOMPARE(form.failed(), !good);
    // One request and no more: a single check does not send the probe that opens the full
    // sequence.
    QCOMPARE(httpLines(sim), QStringList{QStringLiteral("POST /spi.htm ") + word});
    // Only this check's mark is set.
    QCOMPARE(child<QLabel>(&form, "LB_MarkButtonCheck")->text(), QString());
}

// Both limits are exclusive: 10.0 and 40.0 fail, 10.1 and 39,9 pass. The third row also covers a
// decimal comma.
void TestDiagnosticsWindows::temperatureLimits_data()
{
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<bool>("good");
    QTest::newRow("10.0 fails") << "10.0" << false;
    QTest::newRow("10.1 passes") << "10.1" << true;
    QTest::newRow("39,9 passes") << "39,9" << true;
    QTest::newRow("40.0 fails") << "40.0" << false;
}

void TestDiagnosticsWindows::temperatureLimits()
{
    QFETCH(QString, temperature);
    QFETCH(bool, good);
    GatewaySim sim({QStringLiteral("--temperature"), temperature}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm11 form;
    // Needed for the visibility check below: a child widget reports isVisible() only while its
    // window is shown.
    form.show();
    QPushButton *b = child<QPushButton>(&form, "BT_TempCheck");
    QTest::mouseClick(b, Qt::LeftButton);
    // The reading appears as the gateway sent it, so "39,9" keeps its comma and "10.1" its point.
    QCOMPARE(b->text(), QStringLiteral("Temp Sensor Check ") + temperature + QStringLiteral("°C"));
    QCOMPARE(child<QLabel>(&form, "LB_MarkTempCheck")->text(), good ? kGood : kFailed);
    // The end of the temperature check shows the failure.
    QCOMPARE(child<QFrame>(&form, "SH_Failed")->isVisible(), !good);
    QCOMPARE(httpLines(sim), QStringList{QStringLiteral("POST /temp.htm")});
}

void TestDiagnosticsWindows::sequence_data()
{
    QTest::addColumn<QStringList>("answers"); // --spi values
    QTest::addColumn<QString>("failing");     // the mark that fails, empty for none
    const QStringList good{QStringLiteral("testbtn=1"), QStringLiteral("testir=190"), QStringLiteral("test433=250"),
                           QStringLiteral("test868=181")};
    QTest::newRow("all good") << good << QString();
    // Each failing row starts from a copy of the good answers and spoils one of them, so exactly
    // one mark may differ.
    QStringList btn = good;
    btn[0] = QStringLiteral("testbtn=0");
    QTest::newRow("button not pressed") << btn << "LB_MarkButtonCheck";
    QStringList rf = good;
    rf[3] = QStringLiteral("test868=99");
    QTest::newRow("868 MHz weak") << rf << "LB_Mark868Check";
}

void TestDiagnosticsWindows::sequence()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, failing);
    // The probe goes to port 80, so the simulator has to listen there; otherwise the probe would
    // fail and the transfer count below would not be 0.
    QStringList args{QStringLiteral("--http-port"), QStringLiteral("80")};
    for (const QString &a : answers)
        args << QStringLiteral("--spi") << a;
    GatewaySim sim(args, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm11 form;
    // Small values keep the whole run far below the 10 seconds allowed further down.
    form.setTimingForTesting(150, 40);
    int transfers = 0;
    // Replaces the transfer by a counter. It has to be set before the click, because the probe
    // that may call it belongs to the click itself.
    form.startTransfer = [&transfers] { ++transfers; };
    form.show();
    auto *progress = child<QProgressBar>(&form, "PB_Progress");
    auto *shape = child<QFrame>(&form, "SH_Failed");
    QList<int> progressSeen;
    // Records the values on the way, since the final value alone would not show a skipped or
    // repeated step. The signal is sent only when the value really changes.
    connect(progress, &QProgressBar::valueChanged, this, [&progressSeen](int v) { progressSeen << v; });

    QTest::mouseClick(child<QPushButton>(&form, "BT_ButtonCheck"), Qt::LeftButton);
    QVERIFY(form.sequenceRunning());
    QVERIFY(progress->isVisible());
    // The temperature is the last step, so its mark stands for the end of the run. The sequence
    // has to be over at that same moment, as no events are processed before the next check.
    QTRY_VERIFY_WITH_TIMEOUT(form.mark(TForm11::TempCheck) != TForm11::Blank, 10000);
    QVERIFY(!form.sequenceRunning());
    QCOMPARE(progressSeen, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(transfers, 0);

    const QStringList marks{QStringLiteral("LB_MarkButtonCheck"), QStringLiteral("LB_MarkLedCheck"), QStringLiteral("LB_MarkIrCheck"),
                            QStringLiteral("LB_Mark433Check"), QStringLiteral("LB_Mark868Check"), QStringLiteral("LB_MarkTempCheck")};
    // With failing empty no name matches and all six marks must be good. In the other rows the
    // remaining five must still be good, which shows that a failed step does not end the sequence.
    for (const QString &m : marks)
        QCOMPARE(child<QLabel>(&form, m.toLatin1().constData())->text(), m == failing ? kFailed : kGood);
    // Shape and progress bar exclude each other at the end: a failure shows the shape and hides
    // the bar, a good run does the opposite.
    QCOMPARE(shape->isVisible(), !failing.isEmpty());
    QCOMPARE(progress->isVisible(), failing.isEmpty());
    // 21.5 is what the simulator reports when no --temperature is given.
    QCOMPARE(child<QPushButton>(&form, "BT_TempCheck")->text(), QStringLiteral("Temp Sensor Check 21.5°C"));
    // Probe, button, LED, the three transceivers and the sensor, in this order.
    QCOMPARE(httpLines(sim), (QStringList{QStringLiteral("POST /control"), QStringLiteral("POST /spi.htm testbtn"),
                                          QStringLiteral("POST /control testled"), QStringLiteral("POST /spi.htm testir"),
                                          QStringLiteral("POST /spi.htm test433"), QStringLiteral("POST /spi.htm test868"),
                                          QStringLiteral("POST /temp.htm")}));
    // Both failing rows save under the same file name, so the picture left on disk is that of the
    // row that ran last.
    if (!failing.isEmpty()) {
        QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
        saveScreenshot(&form, QStringLiteral("function_test.png"));
    }

    // A new run starts from blank marks and hides the shape again.
    sim.command(QStringLiteral("spi testbtn 1"));
    // Both answers are made good again whichever row is running, as each failing row spoiled one
    // of them.
    sim.command(QStringLiteral("spi test868 181"));
    QTest::mouseClick(child<QPushButton>(&form, "BT_ButtonCheck"), Qt::LeftButton);
    // This mark was good after the first run and the new run has not reached the infrared step
    // yet, so blank can only come from the reset at the start.
    QCOMPARE(form.mark(TForm11::IrCheck), TForm11::Blank);
    QCOMPARE(child<QPushButton>(&form, "BT_TempCheck")->text(), QStringLiteral("Temp Sensor Check"));
    QVERIFY(!shape->isVisible());
    // Closing stops the step timer: no further requests.
    form.close();
    QVERIFY(!form.sequenceRunning());
    // Counted after closing, then compared after 400 ms. That is longer than both step times set
    // above (150 and 40), so a timer still running would have sent something.
    const int requests = int(sim.records(QStringLiteral("http")).size());
    QTest::qWait(400);
    QCOMPARE(int(sim.records(QStringLiteral("http")).size()), requests);
}

void TestDiagnosticsWindows::probeStartsTransfer_data()
{
    QTest::addColumn<bool>("onPort80");
    QTest::newRow("gateway answers the probe") << true;
    QTest::newRow("nothing answers the probe") << false;
}

void TestDiagnosticsWindows::probeStartsTransfer()
{
    QFETCH(bool, onPort80);
    // The probe goes to the gateway's address without the port of the access data.
    GatewaySim sim(onPort80 ? QStringList{QStringLiteral("--http-port"), QStringLiteral("80")} : QStringList{}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm11 form;
    form.setTimingForTesting(5000, 10);
    int transfers = 0;
    form.startTransfer = [&transfers] { ++transfers; };
    form.show();
    QTest::mouseClick(child<QPushButton>(&form, "BT_ButtonCheck"), Qt::LeftButton);
    // Counted directly after the click: the probe has been answered or given up by then, and a
    // failed one starts exactly one transfer.
    QCOMPARE(transfers, onPort80 ? 0 : 1);
    // The sequence goes on either way.
    QVERIFY(form.sequenceRunning());
    // Only the last line is compared, because the probe's own POST /control reaches the simulator
    // in one row and not in the other.
    QCOMPARE(httpLines(sim).last(), QStringLiteral("POST /spi.htm testbtn"));
    form.close();
}

// ---------------------------------------------------------------- Uhrzeit und Temperatur

void TestDiagnosticsWindows::statusRead_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<QString>("dst");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("season");
    QTest::addColumn<bool>("running");
    // The weekday is understood in German and English short forms ("So", "Th"). Only the flag "1"
    // gives summer time here; "0" and "x" both give winter time.
    QTest::newRow("summer Monday") << "12:34:56" << "Mo" << "1" << "Montag" << "Sommerzeit" << true;
    QTest::newRow("winter Sunday as So") << "08:00:00" << "So" << "0" << "Sonntag" << "Winterzeit" << true;
    QTest::newRow("Thursday, flag not 1") << "23:59:59" << "Th" << "x" << "Donnerstag" << "Winterzeit" << true;
    // Without a valid time, day and season stay empty even though the gateway sends "Tu" and "1",
    // and the clock does not run.
    QTest::newRow("clock not set") << "--:--:--" << "Tu" << "1" << "" << "" << false;
}

void TestDiagnosticsWindows::statusRead()
{
    QFETCH(QString, time);
    QFETCH(QString, weekday);
    QFETCH(QString, dst);
    QFETCH(QString, day);
    QFETCH(QString, season);
    QFETCH(bool, running);
    GatewaySim sim({QStringLiteral("--time"), time, QStringLiteral("--weekday"), weekday, QStringLiteral("--dst"), dst,
                    QStringLiteral("--temperature"), QStringLiteral("22.5")},
                   kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm4 form;
    form.show();
    // The temperature comes from the second request, so once it is shown the time, day and season
    // of the first one can be compared without waiting. Unlike the function test, this window
    // turns "22.5" into "22,5".
    QTRY_COMPARE(child<QLabel>(&form, "LB_Temp")->text(), QStringLiteral("22,5°C"));
    QCOMPARE(child<QLabel>(&form, "LB_Time")->text(), time);
    QCOMPARE(child<QLabel>(&form, "LB_Day")->text(), day);
    QCOMPARE(child<QLabel>(&form, "LB_Dst")->text(), season);
    QCOMPARE(form.clockRunning(), running);
    QCOMPARE(httpLines(sim), (QStringList{QStringLiteral("POST /params.json"), QStringLiteral("POST /weather.json")}));
    if (running) {
        QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
        saveScreenshot(&form, QStringLiteral("time_temp.png"));
    }
    form.close();
}

void TestDiagnosticsWindows::setTimeSendsPcClock()
{
    GatewaySim sim({QStringLiteral("--time"), QStringLiteral("--:--:--")}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    // A Sunday with one-digit day, month, hour, minute and second, which brings out the number
    // format of the request. Declared before the form, which is given a pointer to it, so that it
    // outlives the form.
    FixedClock pc(QDateTime(QDate(2024, 3, 3), QTime(7, 5, 9)));
    TForm4 form;
    form.setClock(&pc);
    form.show();
    // Both status requests of the opening have to be in first; the list check after the click
    // skips them and the set request, three lines in all.
    QTRY_COMPARE(int(sim.records(QStringLiteral("http")).size()), 2);
    QVERIFY(!form.clockRunning());
    auto *set = child<QPushButton>(&form, "BT_SetTime");
    QVERIFY(set->isEnabled());
    QTest::mouseClick(set, Qt::LeftButton);
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) {
        return o[QStringLiteral("path")] == QStringLiteral("/control") && o[QStringLiteral("method")] == QStringLiteral("POST");
    });
    // Numbers are sent without leading zeros, so 07:05:09 becomes 7:5:9. The month counts from 0,
    // which makes March 2, and Sunday is weekday 0.
    QCOMPARE(r[QStringLiteral("body")].toString(), QStringLiteral("settime=7:5:9&setdate=3.2.2024&dst=0&wday=0&SAVECONF"));
    // The number of characters in the body above; all are ASCII, so characters and bytes agree.
    QCOMPARE(r[QStringLiteral("length")].toInt(), 52);
    QVERIFY(!set->isEnabled());
    // The status is read again: the gateway now runs from the time it was given.
    QCOMPARE(httpLines(sim).mid(3), (QStringList{QStringLiteral("POST /params.json"), QStringLiteral("POST /weather.json")}));
    // The seconds are left open, because the gateway's clock may have moved on from 9 before the
    // status was read.
    QVERIFY(child<QLabel>(&form, "LB_Time")->text().startsWith(QStringLiteral("07:05:")));
    QCOMPARE(child<QLabel>(&form, "LB_Day")->text(), QStringLiteral("Sonntag"));
    QCOMPARE(child<QLabel>(&form, "LB_Dst")->text(), QStringLiteral("Winterzeit"));
    // It stood still before the click, as the gateway had no time then; the second reading starts
    // it.
    QVERIFY(form.clockRunning());
    // Opening again enables the button again.
    form.close();
    form.show();
    QVERIFY(set->isEnabled());
    form.close();
}

void TestDiagnosticsWindows::clockAdvancesAndCloses()
{
    // Ten seconds before midnight, so the ticks have to carry over from 23:59:59 to 00:00:00.
    GatewaySim sim({QStringLiteral("--time"), QStringLiteral("23:59:50"), QStringLiteral("--weekday"), QStringLiteral("Fr")}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm4 form;
    // A tick still advances the shown time by one second but comes every 25 ms, so twenty ticks
    // take about half a second instead of twenty.
    form.setTickForTesting(25);
    auto *time = child<QLabel>(&form, "LB_Time");
    form.show();
    QTRY_VERIFY(form.clockRunning());
    // The window closes itself; nothing in the test asks for it. The form is a local object, so
    // its labels can still be read afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 5000);
    // Twenty ticks of one second each, over midnight.
    QCOMPARE(time->text(), QStringLiteral("00:00:10"));
    QVERIFY(!form.clockRunning());
}

void TestDiagnosticsWindows::statusErrorsShown()
{
    // Only the first of the two status requests fails; the second is answered normally.
    GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/params.json=status=500")}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm4 form;
    form.show();
    // The temperature still arrives, so a failed time request does not stop the weather request.
    // Waiting for it also makes sure that the message of the first request is already in the
    // history.
    QTRY_COMPARE(child<QLabel>(&form, "LB_Temp")->text(), QStringLiteral("21,5°C"));
    const QStringList texts = historyTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(kConnectionFailed + QStringLiteral("\r\n\r\n")), qPrintable(texts[0]));
    QVERIFY(texts[0].contains(QLatin1String("500")));
    QVERIFY(!form.clockRunning());
    form.close();
}

// ---------------------------------------------------------------- Register

void TestDiagnosticsWindows::valueAndBitsTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("bits");
    QTest::newRow("hex 3f") << "ed_val" << "3f" << "3F" << "0011 1111";
    QTest::newRow("hex 3F") << "ed_val" << "3F" << "3F" << "0011 1111";
    // Keys that are no hex digits are dropped: of x, g, 3 and z only the 3 remains.
    QTest::newRow("hex keys only") << "ed_val" << "xg3z" << "3" << "0000 0011";
    QTest::newRow("two digits at most") << "ed_val" << "abc" << "AB" << "1010 1011";
    QTest::newRow("bits 1000 0001") << "me_binary" << "10000001" << "81" << "1000 0001";
    // 9, 2 and the blanks are dropped, which leaves 1 1 0 0 0 0 0 1, that is 1100 0001 or C1.
    QTest::newRow("bit keys only") << "me_binary" << "1921 0000 01" << "C1" << "1100 0001";
}

void TestDiagnosticsWindows::valueAndBitsTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, value);
    QFETCH(QString, bits);
    TForm15 form;
    form.show();
    auto *val = child<QLineEdit>(&form, "ed_val");
    auto *bin = child<QLineEdit>(&form, "me_binary");
    // The two fields show the same number from the start, though the value has no leading zero
    // while the bits are always written out in full.
    QCOMPARE(val->text(), QStringLiteral("0"));
    QCOMPARE(bin->text(), QStringLiteral("0000 0000"));
    QLineEdit *target = field == QLatin1String("ed_val") ? val : bin;
    target->setFocus();
    // In the value field the first key has to replace the initial 0. In the bit field the keys
    // overwrite the digits from the left, so the cursor goes to the start and nothing is selected.
    if (target == val)
        val->selectAll();
    else
        bin->home(false);
    // Real key events, because setText() would bypass a validator and the filtering of keys is
    // what is tested.
    QTest::keyClicks(target, keys);
    QCOMPARE(val->text(), value);
    QCOMPARE(bin->text(), bits);
}

void TestDiagnosticsWindows::registerRequests_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("band868");
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("request");
    QTest::newRow("Read 433") << "BT_Read" << false << "0" << "0" << "GET /spi.htm?spir=433,0";
    QTest::newRow("Read 868") << "BT_Read" << true << "12" << "0" << "GET /spi.htm?spir=868,12";
    QTest::newRow("Write") << "BT_Write" << false << "5" << "3F" << "GET /control?spi=433,5,3F";
    // Stdby, Transmit and Receive send a fixed register and value for the chosen band. The 5 and
    // 3F entered in this row must not turn up in the request.
    QTest::newRow("Stdby") << "BT_Stdby" << true << "5" << "3F" << "GET /control?spi=868,1,4";
    QTest::newRow("Transmit") << "BT_Transmit" << false << "0" << "0" << "GET /control?spi=433,1,c";
    QTest::newRow("Receive") << "BT_Receive" << false << "0" << "0" << "GET /control?spi=433,1,10";
}

void TestDiagnosticsWindows::registerRequests()
{
    QFETCH(QString, button);
    QFETCH(bool, band868);
    QFETCH(QString, reg);
    QFETCH(QString, value);
    QFETCH(QString, request);
    GatewaySim sim({}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    // Set on purpose: without a login the check that no authentication is sent would prove
    // nothing.
    CurrentAccess::setLogin(QStringLiteral("admin"));
    CurrentAccess::setPassword(QStringLiteral("secret"));
    TForm15 form;
    form.show();
    // A radio button reacts only on its indicator and text, and the middle of a wide one may lie
    // beside them, so the click goes near the upper left corner.
    if (band868)
        QTest::mouseClick(child<QRadioButton>(&form, "RB_868"), Qt::LeftButton, {}, QPoint(6, 6));
    // The band carries its comma, so register and value can be appended directly: "868," and "12"
    // give "868,12".
    QCOMPARE(form.band(), band868 ? QStringLiteral("868,") : QStringLiteral("433,"));
    child<QLineEdit>(&form, "ed_reg")->setText(reg);
    auto *val = child<QLineEdit>(&form, "ed_val");
    val->setFocus();
    val->selectAll();
    QTest::keyClicks(val, value);
    QTest::mouseClick(child<QPushButton>(&form, button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(httpLines(sim), QStringList{request});
    // Without authentication, though access data are set.
    QCOMPARE(sim.records(QStringLiteral("http")).first()[QStringLiteral("basicAuth")].toBool(), false);
    // A request that succeeds gives no message, for the reading and the writing buttons alike.
    QCOMPARE(historyTexts(), QStringList());
}

void TestDiagnosticsWindows::readFillsValue()
{
    GatewaySim sim({QStringLiteral("--register"), QStringLiteral("433,7=3F")}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm15 form;
    form.show();
    child<QLineEdit>(&form, "ed_reg")->setText(QStringLiteral("7"));
    QTest::mouseClick(child<QPushButton>(&form, "BT_Read"), Qt::LeftButton);
    // The answer fills both fields: 3F also appears as 0011 1111.
    QCOMPARE(child<QLineEdit>(&form, "ed_val")->text(), QStringLiteral("3F"));
    QCOMPARE(child<QLineEdit>(&form, "me_binary")->text(), QStringLiteral("0011 1111"));
    // A write is read back.
    auto *bin = child<QLineEdit>(&form, "me_binary");
    bin->setFocus();
    bin->home(false);
    // Typing bits changes the value field too, and the write request below takes over the result,
    // 81.
    QTest::keyClicks(bin, QStringLiteral("10000001"));
    QTest::mouseClick(child<QPushButton>(&form, "BT_Write"), Qt::LeftButton);
    // Clears the value, so that the 81 found after the next read must have come from the gateway.
    child<QLineEdit>(&form, "ed_val")->setText(QStringLiteral("0"));
    QTest::mouseClick(child<QPushButton>(&form, "BT_Read"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&form, "ed_val")->text(), QStringLiteral("81"));
    QCOMPARE(httpLines(sim), (QStringList{QStringLiteral("GET /spi.htm?spir=433,7"), QStringLiteral("GET /control?spi=433,7,81"),
                                          QStringLiteral("GET /spi.htm?spir=433,7")}));
    QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
    saveScreenshot(&form, QStringLiteral("register.png"));
}

void TestDiagnosticsWindows::frameRows()
{
    GatewaySim sim({}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm15 form;
    form.show();
    for (int r = 1; r <= 2; ++r)
        for (int i = 0; i < 12; ++i) {
            // Two rows of twelve fields, ED_Frame1_0 to ED_Frame2_11.
            auto *e = child<QLineEdit>(&form, QStringLiteral("ED_Frame%1_%2").arg(r).arg(i).toLatin1().constData());
            QVERIFY(e);
            // Every field gets its own text, a0 to a11 and b0 to b11, so a swapped, missing or
            // doubled field shows up in the request.
            QTest::keyClicks(e, QStringLiteral("%1%2").arg(r == 1 ? 'a' : 'b').arg(i));
        }
    // Each row has its own send button. The first eleven fields go out as f0 to f10 and the
    // twelfth as fr.
    QTest::mouseClick(child<QPushButton>(&form, "BT_Send1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&form, "BT_Send2"), Qt::LeftButton);
    // Uses the first row only and sends its twelve values as one comma-separated command in the
    // body of a POST.
    QTest::mouseClick(child<QPushButton>(&form, "BT_Homematic"), Qt::LeftButton);
    QCOMPARE(httpLines(sim),
             (QStringList{QStringLiteral("GET /control?f0=a0&f1=a1&f2=a2&f3=a3&f4=a4&f5=a5&f6=a6&f7=a7&f8=a8&f9=a9&f10=a10&fr=a11"),
                          QStringLiteral("GET /control?f0=b0&f1=b1&f2=b2&f3=b3&f4=b4&f5=b5&f6=b6&f7=b7&f8=b8&f9=b9&f10=b10&fr=b11"),
                          QStringLiteral("POST /control cmd=typ,rfh,dta,a0,a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11")}));
}

void TestDiagnosticsWindows::failedRequests_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("message");
    QTest::newRow("Read, status 500") << "/spi.htm=status=500" << "BT_Read" << true;
    QTest::newRow("Read, no answer") << "/spi.htm=silence" << "BT_Read" << true;
    // A 404 is passed over without a message, for reading and writing, while other error codes and
    // a missing answer are reported.
    QTest::newRow("Read, 404") << "/spi.htm=404" << "BT_Read" << false;
    QTest::newRow("Write, status 503") << "/control=status=503" << "BT_Write" << true;
    QTest::newRow("Write, 404") << "/control=404" << "BT_Write" << false;
    QTest::newRow("Stdby, status 500") << "/control=status=500" << "BT_Stdby" << true;
}

void TestDiagnosticsWindows::failedRequests()
{
    QFETCH(QString, fault);
    QFETCH(QString, button);
    QFETCH(bool, message);
    // Only the second limit is shortened, so the row without an answer ends after half a second.
    // init() restores it for the next row.
    GatewayTimeouts::setForTesting(5000, 500); // the silent gateway
    // The register holds 55, which differs from the 0 the window starts with, so a value taken
    // over by mistake would be noticed.
    GatewaySim sim({QStringLiteral("--fault"), fault, QStringLiteral("--register"), QStringLiteral("433,0=55")}, kAddress);
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    TForm15 form;
    form.show();
    QTest::mouseClick(child<QPushButton>(&form, button.toLatin1().constData()), Qt::LeftButton);
    const QStringList texts = historyTexts();
    if (message) {
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(kConnectionFailed + QStringLiteral("\r\n\r\n")), qPrintable(texts[0]));
        // The 4 stands for the two line breaks after the fixed text; something has to follow them
        // as detail.
        QVERIFY(texts[0].size() > kConnectionFailed.size() + 4);
    } else {
        QCOMPARE(texts, QStringList());
    }
    // A failed read leaves the value as it was.
    QCOMPARE(child<QLineEdit>(&form, "ed_val")->text(), QStringLiteral("0"));
    // A failed request is not repeated.
    QCOMPARE(int(sim.records(QStringLiteral("http")).size()), 1);
}

// Supplies main() with an application object. The moc file is included below it because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDiagnosticsWindows)
#include "test_diagnostics_windows.moc"
