// The LAN and PC command windows as the actuator manager opens them ("Konfigurieren" on
// the "IR - Funk - LAN" page), driven by key clicks: what they write back into the
// manager's key, what their "Test" sends to the simulated gateway, and the PC commands
// the gateway asks for, opened through a recording opener only for the selected gateway
// (or its master) and only from the user's own registry.
#include "ElidedTexts.h"
#include "GatewaySim.h"

#include "actuators/PcCommand.h"
#include "actuators/ui/TForm22.h"
#include "actuators/ui/TForm23.h"
#include "actuators/ui/TForm9.h"
#include "app/CommandLine.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/TForm1.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "model/ActuatorData.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Replaces the opener that would start programs or a browser, so a test can compare what would
// have been opened, and in which order.
class RecordingOpener : public Actuators::PcCommandOpener
{
public:
    void open(const Actuators::PcTarget &t) override
    {
        // A program is noted by its path and any other target by its address as text. Both kinds
        // share one list, so an expectation is a plain list of strings.
        opened << (t.kind == Actuators::PcTarget::Program ? t.program : t.url.toString());
    }
    QStringList opened;
};

// Finds a control by object name and type together; a right name with the wrong type counts as
// missing. qFatal ends the whole run, so callers use the result without a null check.
template<class T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QString screenshotDir()
{
    // HARBIX_BUILD_DIR has to be set for the run; an unset variable reads as empty and the path
    // would then start at the root.
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// All tests share one main window, one event channel and two simulated gateways, built once in
// initTestCase. State therefore carries over from row to row unless init() resets it, and the
// order of set-up and tear-down matters.
class TestCommandWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    MemoryCredentialStore m_store;
    RecordingOpener m_opener;
    QString m_program;
    // m_sim is the gateway selected in the device list. m_other is built second because it takes
    // over the UDP port of m_sim, so the two differ in their address and not in that port.
    std::unique_ptr<GatewaySim> m_sim, m_other;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<EventChannel> m_events;
    TForm9 *m_manager = nullptr;
    // m_lan and m_pc are looked up among the children of m_main and are deleted with it, so they
    // must not be used once m_main is reset.
    TForm22 *m_lan = nullptr;
    TForm23 *m_pc = nullptr;
    QString m_chosenFile;

    // Runs steps inside the modal manager, on the "IR - Funk - LAN" page with the option,
    // and closes it with "OK".
    void inManager(const char *option, const std::function<void()> &steps)
    {
        // The timer has to be queued before open(), which returns only after the manager is
        // closed. It fires in the event loop of the modal window, so the steps run while the
        // manager is showing.
        QTimer::singleShot(0, m_manager, [this, option, steps] {
            m_manager->setOpenPage(ManagerPage::IrRfLan);
            child<QRadioButton>(m_manager, option)->click();
            steps();
            // A failed QCOMPARE inside the steps returns from that lambda only. Control still
            // comes back here and the manager is closed, otherwise open() would wait for ever.
            if (m_manager->isVisible())
                child<QPushButton>(m_manager, "BT_OK")->click();
        });
        m_manager->open(0);
    }
    // "Konfigurieren" of a key; the steps run inside the window it opens, which is then
    // closed with its "OK".
    void configure(int key, QDialog *window, const std::function<void()> &steps)
    {
        // The same pattern one level deeper: the steps are queued first, because the click below
        // opens a modal window and comes back only after that window is closed. Callers rely on
        // this when they read keyFields() right after configure().
        QTimer::singleShot(0, window, [window, steps] {
            QVERIFY(window->isVisible());
            steps();
            if (window->isVisible())
                child<QPushButton>(window, "BT_OK")->click();
        });
        child<QPushButton>(m_manager, key == 1 ? "BT_Learn1" : "BT_Learn2")->click();
    }
    QStringList controlBodies(const GatewaySim &sim) const
    {
        // Keeps the order of the simulator's records, which pile up over the whole run. Tests note
        // the size beforehand and take the last entry as their own request.
        QStringList out;
        for (const QJsonObject &r : sim.records(QStringLiteral("http")))
            if (r[QStringLiteral("path")] == QStringLiteral("/control"))
                out << r[QStringLiteral("body")].toString();
        return out;
    }
    // Sends an event from a simulator and waits until the channel has read it.
    void event(GatewaySim &sim, const QString &command)
    {
        // The spy must exist before the command is sent, or a quick datagram could be missed.
        // Waiting for the read also gives weight to tests that expect nothing: the event did
        // arrive and was not acted on, rather than being still on its way.
        QSignalSpy read(m_events.get(), &EventChannel::datagramReceived);
        QVERIFY(sim.command(command));
        QTRY_VERIFY_WITH_TIMEOUT(read.size() >= 1, 5000);
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void lanEditorWritesBackAndTests_data();
    void lanEditorWritesBackAndTests();
    void controlsFollowTheKind_data();
    void controlsFollowTheKind();
    void typingIntoTheData_data();
    void typingIntoTheData();
    void pcEditorChoosesWritesBackAndTests();
    void pcCommandsFromTheGateway_data();
    void pcCommandsFromTheGateway();
};

void TestCommandWindows::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // The settings folder, credential store, language and opener are replaced before any window is
    // built, so the windows start out with the test's versions. German is loaded because the tests
    // compare captions such as "Konfigurieren".
    AppPaths::setSettingsFolderForTesting(m_settings.path());
    CredentialStore::setInstanceForTesting(&m_store);
    Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
    Language::instance().load(Language::german());
    GatewayTimeouts::setForTesting(3000, 3000);
    Actuators::PcCommandOpener::setInstanceForTesting(&m_opener);

    // A real, executable file in the temporary folder. Its path is what counts; RecordingOpener
    // only notes it and does not run the script.
    m_program = m_settings.filePath(QStringLiteral("licht-an.sh"));
    QFile p(m_program);
    QVERIFY(p.open(QIODevice::WriteOnly));
    p.write("#!/bin/sh\n");
    p.close();
    QVERIFY(p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    m_sim = std::make_unique<GatewaySim>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
    // A second gateway on the same port at another loopback address, not selected.
    m_other = std::make_unique<GatewaySim>(QStringList{}, QStringLiteral("127.0.0.3"), m_sim->udpPort());
    QVERIFY2(m_other->start(), qPrintable(m_other->error()));

    m_cfg = std::make_unique<Configuration>();
    m_main = std::make_unique<TForm1>(*m_cfg);
    m_events = std::make_unique<EventChannel>(DeviceListModel::instance());
    QVERIFY2(m_events->open(0, false), qPrintable(m_events->errorString()));
    WireCommandWindows(*m_main, *m_cfg, *m_events);
    m_main->startUp(CommandLine({QStringLiteral("harbix")}));
    m_manager = m_main->actuatorManager();
    m_lan = m_main->findChild<TForm22 *>();
    m_pc = m_main->findChild<TForm23 *>();
    QVERIFY(m_lan && m_pc);
    // No file dialog appears: "Browse" gets whatever m_chosenFile holds at the moment of the
    // click, so a test sets it beforehand.
    m_pc->setFileChooser([this](const QString &) { return m_chosenFile; });

    // The list is the same instance the event channel was built on. It ends up with m_sim alone,
    // selected, so an event from m_other comes from a gateway the list does not contain.
    DeviceListModel::instance().clear();
    DeviceListModel::instance().add(m_sim->address(), true);
    QVERIFY(DeviceListModel::instance().selectText(m_sim->address()));
    CurrentAccess::setPort(QString::number(m_sim->httpPort()));

    // The registry the gateway's events refer to (after "Neu" of the start).
    ActuatorNode *zone = m_cfg->actuators.firstChild();
    QVERIFY(zone);
    TTreeDataAktor pc;
    // The index is the id in the gateway's event and the code is picked by its last number: "pc 7
    // 1" opens Code1, the program, and "pc 7 0" opens Code2, the address.
    pc.Index = 7;
    pc.Protocol = pc.SwitchType = ActProto::PcCommand;
    pc.Name = QStringLiteral("Rechner");
    pc.Code1 = m_program;
    pc.Code2 = QStringLiteral("https://example.test/aus");
    zone->appendChild(pc);
    TTreeDataAktor lan;
    lan.Index = 8;
    lan.Protocol = lan.SwitchType = ActProto::Lan;
    lan.Name = QStringLiteral("Radio");
    lan.Url1 = QStringLiteral("192.168.1.20/an");
    // Filled in although this is a LAN entry. If the kind were ignored, "pc 8 1" would open this
    // address, and the row "a LAN command" would fail.
    lan.Code1 = QStringLiteral("https://example.test/nicht");
    zone->appendChild(lan);
}

void TestCommandWindows::init()
{
    // Qt Test calls init() before each data row as well, so the master address set by the row "the
    // master" is gone again in the row after it.
    m_opener.opened.clear();
    m_events->setMasterAddress(QString());
}

void TestCommandWindows::cleanupTestCase()
{
    Actuators::PcCommandOpener::setInstanceForTesting(nullptr);
    m_cfg->clearChanged();
    // The configuration goes last, since the main window and the wiring of the command windows
    // were given references to it.
    m_main.reset();
    m_events.reset();
    m_other.reset();
    m_sim.reset();
    m_cfg.reset();
}

void TestCommandWindows::lanEditorWritesBackAndTests_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("method");    // radio button
    QTest::addColumn<QString>("address");   // typed
    QTest::addColumn<QString>("data");      // typed
    QTest::addColumn<bool>("noEncode");
    QTest::addColumn<QString>("stored");    // the address written back
    QTest::addColumn<QString>("storedData");
    QTest::addColumn<int>("storedMethod");
    QTest::addColumn<QString>("sent");      // what "Test" posts
    QTest::newRow("GET, query after the host") << 1 << "RB_GET" << "http://192.168.1.20?x=1" << "" << false
                                               << "192.168.1.20/?x=1" << "" << 0
                                               << "cmd=typ%2Cget%2Curi%2C192.168.1.20%2F%3Fx%3D1";
    // Of "abc" the third digit is refused, because a byte has two, and the rest becomes upper
    // case: "AB 01". In the body its blank is sent as %20.
    QTest::newRow("UDP hex data") << 2 << "RB_UDP" << "192.168.1.30:5000" << "abc 01" << false << "192.168.1.30:5000"
                                  << "AB 01" << 3 << "cmd=typ%2Cudp%2Curi%2C192.168.1.30%3A5000%2Cdta%2CAB%2001";
    // The checked box adds nec after the method: cmd=typ,pst,nec,uri,host/api,dta,a=1&b=2. The &
    // of the data travels as %26, so it cannot be taken for the start of another form field.
    QTest::newRow("POST without encoding") << 1 << "RB_POST" << "host/api" << "a=1&b=2" << true << "host/api"
                                           << "a=1&b=2" << 1
                                           << "cmd=typ%2Cpst%2Cnec%2Curi%2Chost%2Fapi%2Cdta%2Ca%3D1%26b%3D2";
    // The hex digits become upper case and the trailing "-xz" falls away, which leaves the six
    // pairs of the MAC address.
    QTest::newRow("WOL address filtered") << 2 << "RB_WOL" << "00:1a:2b:3c:4d:5e-xz" << "" << false
                                          << "00:1A:2B:3C:4D:5E" << "" << 5
                                          << "cmd=typ%2Cwol%2Curi%2C00%3A1A%3A2B%3A3C%3A4D%3A5E";
}

void TestCommandWindows::lanEditorWritesBackAndTests()
{
    QFETCH(int, key);
    QFETCH(QString, method);
    QFETCH(QString, address);
    QFETCH(QString, data);
    QFETCH(bool, noEncode);
    QFETCH(QString, stored);
    QFETCH(QString, storedData);
    QFETCH(int, storedMethod);
    QFETCH(QString, sent);
    // Earlier rows have already posted to the same simulator, so the row is judged by the increase
    // and not by the total.
    const qsizetype before = controlBodies(*m_sim).size();
    KeyFields written;
    bool testEnabled = false;
    inManager("RB_LAN", [&] {
        QCOMPARE(child<QPushButton>(m_manager, key == 1 ? "BT_Learn1" : "BT_Learn2")->text(), QStringLiteral("Konfigurieren"));
        configure(key, m_lan, [&] {
            // The kind comes before the typing: it decides which characters the data field
            // accepts, and GET clears that field.
            child<QRadioButton>(m_lan, qPrintable(method))->click();
            auto *url = child<QLineEdit>(m_lan, "ED_URL");
            url->clear();
            QTest::keyClicks(url, address);
            auto *memo = child<QPlainTextEdit>(m_lan, "me_daten");
            memo->clear();
            QTest::keyClicks(memo, data);
            child<QCheckBox>(m_lan, "cb_noEncode")->setChecked(noEncode);
            QCOMPARE(ElidedTexts::shownNow(m_lan), QStringList());
            child<QPushButton>(m_lan, "BT_Test")->click();
            // The address is cleaned up in the field as it is tested.
            QCOMPARE(url->text(), stored);
        });
        // Read after the editor's OK but before the manager's, so this is what the editor wrote
        // into the manager's key. The values are compared after inManager(), where a failed check
        // ends the test function itself.
        written = m_manager->keyFields(key);
        testEnabled = child<QPushButton>(m_manager, key == 1 ? "BT_Test1" : "BT_Test2")->isEnabled();
    });
    QCOMPARE(written.code, stored);
    QCOMPARE(written.data, storedData);
    QCOMPARE(written.method, storedMethod);
    QCOMPARE(written.noEncode, noEncode);
    QVERIFY(testEnabled);
    const QStringList bodies = controlBodies(*m_sim);
    // Exactly one more request: "Test" posts once, and the OK buttons of the two windows post
    // nothing to /control.
    QCOMPARE(bodies.size(), before + 1);
    QCOMPARE(bodies.last(), sent);
    // Checked against the whole run and not against a count, as no test may send a command to the
    // gateway that is not selected.
    QVERIFY(controlBodies(*m_other).isEmpty());
}

void TestCommandWindows::controlsFollowTheKind_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("dataEnabled");
    QTest::addColumn<bool>("hexNote");
    QTest::addColumn<bool>("noEncode");
    QTest::addColumn<int>("addressLength"); // of 300 characters typed under GET
    QTest::addColumn<bool>("dataKept");     // GET clears it
    QTest::addColumn<int>("number");        // the kind as stored
    QTest::newRow("GET") << "RB_GET" << "IP oder URL:" << false << false << true << 300 << false << 0;
    // Leaving GET cuts the 300 characters to 256. In these rows the encoding box shows for GET and
    // POST only, and the hex note for UDP and TCP only.
    QTest::newRow("POST") << "RB_POST" << "IP oder URL:" << true << false << true << 256 << true << 1;
    QTest::newRow("PUT") << "RB_PUT" << "IP oder URL:" << true << false << false << 256 << true << 2;
    QTest::newRow("UDP") << "RB_UDP" << "IP / URL:" << true << true << false << 256 << true << 3;
    QTest::newRow("TCP") << "RB_TCP" << "IP / URL:" << true << true << false << 256 << true << 4;
    // WOL disables the data field as GET does, but leaves its text in place.
    QTest::newRow("WOL") << "RB_WOL" << "MAC:" << false << false << false << 256 << true << 5;
}

void TestCommandWindows::controlsFollowTheKind()
{
    QFETCH(QString, method);
    QFETCH(QString, caption);
    QFETCH(bool, dataEnabled);
    QFETCH(bool, hexNote);
    QFETCH(bool, noEncode);
    QFETCH(int, addressLength);
    QFETCH(bool, dataKept);
    QFETCH(int, number);
    // 300 characters and some data under GET, then the kind of the row is chosen.
    const QString dataBefore = QStringLiteral("x=1");
    // Starts each row from the same GET form, with an address longer than the other kinds allow.
    // The window is shown directly and not through the manager, since nothing is written back
    // here.
    m_lan->load(KeyFields{QString(300, QLatin1Char('a')), dataBefore, LanMethod::HttpGet, false});
    m_lan->show();
    QCOMPARE(child<QLineEdit>(m_lan, "ED_URL")->text().size(), 300);
    child<QRadioButton>(m_lan, qPrintable(method))->click();
    QCOMPARE(child<QLabel>(m_lan, "LB_URL")->text(), caption);
    QCOMPARE(child<QPlainTextEdit>(m_lan, "me_daten")->isEnabled(), dataEnabled);
    // isHidden() gives the control's own setting, independent of whether its parents are showing.
    QCOMPARE(!child<QLabel>(m_lan, "LB_HexNote")->isHidden(), hexNote);
    QCOMPARE(!child<QCheckBox>(m_lan, "cb_noEncode")->isHidden(), noEncode);
    QCOMPARE(child<QLineEdit>(m_lan, "ED_URL")->text().size(), addressLength);
    QCOMPARE(child<QPlainTextEdit>(m_lan, "me_daten")->toPlainText() == dataBefore, dataKept);
    QCOMPARE(m_lan->fields().method, number);
    QCOMPARE(ElidedTexts::shownNow(m_lan), QStringList());
    m_lan->hide();
}

void TestCommandWindows::typingIntoTheData_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("before"); // characters already in the field ("x")
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // after what was there before
    QTest::newRow("UDP: a byte has two digits") << "RB_UDP" << 0 << "ABC" << "AB";
    QTest::newRow("UDP: lower case and blanks") << "RB_UDP" << 0 << "ab cd" << "AB CD";
    // A blank may follow a single digit, but a second blank in a row is refused.
    QTest::newRow("UDP: one blank between bytes") << "RB_UDP" << 0 << "A  B" << "A B";
    // After "12" the comma and the g are refused as characters, and the 3 and the 4 as further
    // digits of a full byte. The blank starts a new byte, in which 5 and 6 remain around the
    // refused x: "12 56".
    QTest::newRow("TCP: other characters refused") << "RB_TCP" << 0 << "12,3g4 5x6" << "12 56";
    // With the line end refused, the 0 and the 2 after it would be a third digit of the byte 01,
    // so they are dropped too.
    QTest::newRow("TCP: line end refused") << "RB_TCP" << 0 << "01\n02" << "01";
    QTest::newRow("PUT takes anything") << "RB_PUT" << 0 << "{\"on\": true}" << "{\"on\": true}";
    // 638 characters leave room for two more: "ab" is taken, "cd" is not.
    QTest::newRow("POST holds 640 characters") << "RB_POST" << 638 << "abcd" << "ab";
    QTest::newRow("a longer paste is cut") << "RB_POST" << 700 << "" << "";
}

void TestCommandWindows::typingIntoTheData()
{
    QFETCH(QString, method);
    QFETCH(int, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    m_lan->load(KeyFields{QStringLiteral("192.168.1.40"), QString(), LanMethod::HttpGet, false});
    m_lan->show();
    child<QRadioButton>(m_lan, qPrintable(method))->click();
    auto *data = child<QPlainTextEdit>(m_lan, "me_daten");
    // What should be left of the text set below: 638 characters stay as they are, 700 become 640.
    const QString prefix(qMin(before, 640), QLatin1Char('x'));
    data->setPlainText(QString(before, QLatin1Char('x')));
    // setPlainText() leaves the cursor at the start, whereas the typed characters belong after the
    // prefix.
    data->moveCursor(QTextCursor::End);
    shown.prepend(prefix);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(data, Qt::Key_Return);
        else
            QTest::keyClicks(data, QString(c));
    }
    QCOMPARE(data->toPlainText(), shown);
    // Showing or hiding controls only marks the layout for an update; activating it makes the
    // picture show the final arrangement. The picture is taken before the Backspace, so it still
    // holds the full data.
    m_lan->layout()->activate();
    const QImage udp = m_lan->grab().toImage();
    // Deleting has to get through the filter too, even when the field is full at 640 characters.
    QTest::keyClick(data, Qt::Key_Backspace);
    QCOMPARE(data->toPlainText(), shown.chopped(1));
    // Only the first row meets this condition, so the picture is written once per run.
    if (method == QLatin1String("RB_UDP") && shown == QLatin1String("AB")) {
        // The window as it looks for a datagram, below the HTTP form, for review.
        m_lan->load(KeyFields{QStringLiteral("192.168.1.40/cgi-bin/licht?an=1"), QString(), LanMethod::HttpGet, false});
        QCOMPARE(ElidedTexts::shownNow(m_lan), QStringList());
        m_lan->layout()->activate();
        const QImage get = m_lan->grab().toImage();
        // As wide as the wider window and as high as both together; the white fill covers what the
        // narrower one leaves free.
        QImage both(qMax(get.width(), udp.width()), get.height() + udp.height(), QImage::Format_ARGB32);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, get);
        painter.drawImage(0, get.height(), udp);
        painter.end();
        QVERIFY(both.save(screenshotDir() + QStringLiteral("/lan_command.png")));
    }
    m_lan->hide();
}

void TestCommandWindows::pcEditorChoosesWritesBackAndTests()
{
    const qsizetype before = controlBodies(*m_sim).size();
    m_chosenFile = m_program;
    QString shownInEditor;
    // The recorder is emptied between the steps, so each stage keeps its own copy for the
    // comparisons after the manager is closed.
    QStringList openedWhileOpen, openedAfterClose, openedOnOtherOption;
    KeyFields key1, key2;
    inManager("RB_PC", [&] {
        configure(1, m_pc, [&] {
            auto *field = child<QLineEdit>(m_pc, "ED_pcCommand");
            field->clear();
            QTest::keyClicks(field, QStringLiteral("https://example.test/an"));
        });
        configure(2, m_pc, [&] {
            child<QPushButton>(m_pc, "BT_Browse")->click();
            shownInEditor = child<QLineEdit>(m_pc, "ED_pcCommand")->text();
            QCOMPARE(ElidedTexts::shownNow(m_pc), QStringList());
            QVERIFY(m_pc->grab().save(screenshotDir() + QStringLiteral("/pc_command.png")));
            // Key 2 is the one being edited, and it answers to the command number 0: the request
            // ends in acmd,0 and the gateway's event is "pc 0 0". Id 0 marks a test and not an
            // entry of the registry.
            child<QPushButton>(m_pc, "BT_Test")->click();
            // The gateway runs the test and asks the PC for it: the editor's text is opened.
            event(*m_sim, QStringLiteral("pc 0 0"));
            openedWhileOpen = m_opener.opened;
        });
        key1 = m_manager->keyFields(1);
        key2 = m_manager->keyFields(2);
        m_opener.opened.clear();
        // The editor is closed but the manager is still open, so a test event now takes the text
        // of the manager's key: number 1 means key 1, the address typed first.
        event(*m_sim, QStringLiteral("pc 0 1"));
        openedAfterClose = m_opener.opened;
        m_opener.opened.clear();
        // With another option chosen, the same event must open nothing, although key 1 was given a
        // PC command before.
        child<QRadioButton>(m_manager, "RB_LAN")->click();
        event(*m_sim, QStringLiteral("pc 0 1"));
        openedOnOtherOption = m_opener.opened;
    });
    QCOMPARE(shownInEditor, QDir::toNativeSeparators(m_program));
    QCOMPARE(key1.code, QStringLiteral("https://example.test/an"));
    QCOMPARE(key2.code, QDir::toNativeSeparators(m_program));
    const QStringList bodies = controlBodies(*m_sim);
    QCOMPARE(bodies.size(), before + 1);
    // Unlike the bodies of the LAN tests, this one has its commas unencoded.
    QCOMPARE(bodies.last(), QStringLiteral("cmd=typ,pc,aid,0,acmd,0"));
    QCOMPARE(openedWhileOpen, QStringList{m_program});
    QCOMPARE(openedAfterClose, QStringList{QStringLiteral("https://example.test/an")});
    QCOMPARE(openedOnOtherOption, QStringList());
    // With the manager closed a test event opens nothing.
    m_opener.opened.clear();
    event(*m_sim, QStringLiteral("pc 0 1"));
    QCOMPARE(m_opener.opened, QStringList());
}

void TestCommandWindows::pcCommandsFromTheGateway_data()
{
    QTest::addColumn<bool>("fromOther");   // the simulator at 127.0.0.3, not selected
    QTest::addColumn<bool>("otherIsMaster");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("opened");   // %P the program; empty: nothing
    QTest::newRow("on command") << false << false << "pc 7 1" << "%P";
    QTest::newRow("off command") << false << false << "pc 7 0" << "https://example.test/aus";
    // The same event as in "on command"; only the sender differs. The row "the master" then shows
    // that the same sender is accepted once its address is set as master.
    QTest::newRow("another loopback gateway") << true << false << "pc 7 1" << "";
    QTest::newRow("the master") << true << true << "pc 7 0" << "https://example.test/aus";
    QTest::newRow("a LAN command") << false << false << "pc 8 1" << "";
    QTest::newRow("an id not in the registry") << false << false << "pc 99 1" << "";
    // Id 0 refers to the keys of an open manager; here it is closed, so there is nothing to open.
    QTest::newRow("a test without the manager") << false << false << "pc 0 1" << "";
}

void TestCommandWindows::pcCommandsFromTheGateway()
{
    QFETCH(bool, fromOther);
    QFETCH(bool, otherIsMaster);
    QFETCH(QString, command);
    QFETCH(QString, opened);
    if (otherIsMaster)
        m_events->setMasterAddress(m_other->address());
    // The wait inside event() works for the other gateway as well, since the channel reports its
    // datagrams as received even when no command is opened.
    event(fromOther ? *m_other : *m_sim, command);
    // An empty column has to become an empty list; a list holding one empty string would not
    // compare equal to it. %P stands for the script, whose path lies in a temporary folder.
    const QStringList expected = opened.isEmpty() ? QStringList() : QStringList{opened == QLatin1String("%P") ? m_program : opened};
    QCOMPARE(m_opener.opened, expected);
}

QTEST_MAIN(TestCommandWindows)
#include "test_command_windows.moc"
