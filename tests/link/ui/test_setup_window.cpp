// TForm14 "Domora Setup" offscreen against the simulated gateway: its pages and controls,
// fields loaded from Harbix.ini, OK sending the changed groups, a WhoAmI reply and the
// status read filling the fields, extender assignment and a firmware update from file.
#include "ElidedTexts.h"
#include "FakeCloud.h"
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/Firmware.h"
#include "link/FirmwareUpdate.h"
#include "link/GatewayClient.h"
#include "link/ui/TForm14.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTabWidget>
#include <QStyleOptionViewItem>
#include <QTcpServer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Check and radio boxes take clicks on their indicator and caption only.
void clickBox(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// Oldest message first. Tests that look at last() rely on the action before it having raised a
// message, as last() needs a list that is not empty.
QStringList historyTexts()
{
    QStringList out;
    for (const Messages::Request &r : Messages::history())
        out << r.text;
    return out;
}
}

// Runs the setup window through its own controls and compares what the simulated gateway and cloud
// receive. Tests without a gateway build the window with a null channel; the others call
// startSim(), which makes channel and window together. Where the window would open a file dialog
// or a browser, the tests set one of its function members instead and look at what it was given.
class TestSetupWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void sensorNames();
    void loadsSettingsAndMovesSecrets();
    void okSendsChangedGroups_data();
    void okSendsChangedGroups();
    void refusedKeyStaysOnPage();
    void replyAndStatusFillFields();
    void newGatewayReadsSelectedStatus();
    void extenderAssignment();
    void storedMasterPassesEvents();
    void cloudEntryHidesPages();
    void firmwareFromFile();
    void fieldBehaviour_data();
    void fieldBehaviour();
    void manualEntry();
    void wifiScanButton();
    void drawnLists_data();
    void drawnLists();
    void testMailAndLogging();
    void cloudLoginCheck_data();
    void cloudLoginCheck();
    void firmwareServerChoiceNeedsNewFirmware();

private:
    // Searches below m_form, so the window must exist before the first call. A wrong name or type
    // is reported by name and gives null.
    template <class T>
    T *find(const char *name)
    {
        T *w = m_form->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // Makes m_events and m_form as well, so a test calling it must not build the window itself.
    bool startSim(GatewaySim &sim);
    void showActive();
    void page(SetupPage p);
    QTemporaryDir *m_dir = nullptr;
    // New for each test, unlike the shared objects, so a password stored by one test cannot be
    // found by the next.
    MemoryCredentialStore *m_store = nullptr;
    EventChannel *m_events = nullptr;
    // Points into m_events when made by startSim(); cleanup() therefore deletes the window first.
    TForm14 *m_form = nullptr;
};

void TestSetupWindow::initTestCase()
{
    // Has to happen before the first connection to a FakeCloud, whose certificate would otherwise
    // be refused.
    QVERIFY(FakeCloud::trustTestCertificate());
    GatewayTimeouts::setForTesting(10000, 10000);
}

void TestSetupWindow::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The window reads its fields from this folder when it is built, so the path is set before any
    // test body runs.
    AppPaths::setSettingsFolderForTesting(m_dir->path());
    m_store = new MemoryCredentialStore(true); // stands in for a keyring
    CredentialStore::setInstanceForTesting(m_store);
    Messages::clearHistory();
    Messages::clearAnswers();
    // The port and login of the previous simulator would otherwise still be in the shared access
    // data.
    CurrentAccess::set(AccessData{});
    DeviceListModel::instance().clear();
}

void TestSetupWindow::cleanup()
{
    // Order matters: the window uses the channel and goes first, and the store is taken out of
    // CredentialStore before it is deleted, so that no dangling pointer stays behind. Deleting a
    // null window or channel does nothing, which covers tests that made neither.
    delete m_form;
    m_form = nullptr;
    delete m_events;
    m_events = nullptr;
    CredentialStore::setInstanceForTesting(nullptr);
    delete m_store;
    delete m_dir;
}

void TestSetupWindow::page(SetupPage p)
{
    m_form->showPage(p);
    QTest::qWait(20); // the page is laid out before it is clicked
}

// Focus events reach a field only in the active window, so tests that rely on entering or leaving
// a field call this first. A failed QVERIFY here ends the helper, not the test.
void TestSetupWindow::showActive()
{
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

// Unless a test is about the reply, the simulator answers "D" with the first three lines
// only (no port line), so the reply leaves the test's HTTP port in the access data.
bool TestSetupWindow::startSim(GatewaySim &sim)
{
    if (!sim.start())
        return false;
    DeviceListModel::instance().add(sim.address(), true);
    DeviceListModel::instance().selectText(sim.address());
    CurrentAccess::setPort(QString::number(sim.httpPort()));
    m_events = new EventChannel(DeviceListModel::instance());
    // The channel writes to the same Harbix.ini in the temporary folder that the window reads.
    m_events->setSettingsPath(m_dir->filePath(QStringLiteral("Harbix.ini")));
    if (!m_events->open(sim.udpPort(), false))
        return false;
    m_form = new TForm14(m_events, DeviceListModel::instance());
    m_form->setScanWaitForTesting(0);
    // Fixed coordinates, so that a request body can be compared whole: they return as
    // mylat=52.5234 and mylon=13.4113.
    m_form->coordinates = [] { return qMakePair(QStringLiteral("52.5234"), QStringLiteral("13.4113")); };
    // Sent last, when the window is there to take the reply. The reply arrives through the event
    // loop, so tests that need its values wait for a label such as LB_MAC first.
    m_events->sendHello(sim.address());
    return true;
}

void TestSetupWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    // One row per name, so the report lists each missing control by itself instead of stopping at
    // the first.
    for (const char *n : {"CB_Devices", "BT_Search", "PC_Setup", "CB_SSID", "BT_ScanSSID", "ED_Pass", "CB_ManualIP", "ED_IP1",
                          "ED_IP4", "ED_Sub1", "ED_Gate3", "ED_DNS4", "CB_GMT", "cb_useDNS", "lb_dnsURL", "cb_logging",
                          "ed_logPass", "bt_logURL", "CB_ledsOff", "ED_LoginName", "ED_LoginPass", "ED_Port", "tb_ch0",
                          "tb_ch10", "CB_a0", "CB_a10", "cb_a11", "RB_0", "RB_11", "LB_n0", "LB_n11", "ed_email1",
                          "ed_email2", "ed_smtpFrom", "bt_sendTestMail", "ed_extIP0", "ed_extIP8", "ed_Ext1", "ed_Ext8",
                          "bt_extX0", "pm_extender", "ed_amzEmail", "ed_cloudLogin", "ed_cloudPwd", "CB_showFuel",
                          "CB_noAnimations", "BT_FWUpdate", "PB_Firmware", "MM_FTPStatus", "RB_FWServer", "RB_localUpdate",
                          "LB_FWVersion", "LB_HWVersion", "LB_MAC", "BT_OK", "bt_apply", "BT_Cancel"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestSetupWindow::controls()
{
    QFETCH(QString, name);
    m_form = new TForm14(nullptr, DeviceListModel::instance());
    // Looked up as plain QObject, since the names belong to widgets of many classes and to a menu.
    QVERIFY2(m_form->findChild<QObject *>(name), qPrintable(name));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Domora Setup"));
    auto *pages = find<QTabWidget>("PC_Setup");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    QCOMPARE(captions, (QStringList{"WLAN Setup", "Weiteres", "Temp. Sensoren", "E-Mail Setup", "Extender", "Alexa und Cloud",
                                    "Web Optionen", "Firmware Update"}));
    QCOMPARE(find<QPushButton>("BT_FWUpdate")->text(), QStringLiteral("\n\nHier klicken, um zu starten"));
    // The rows run from 0 to 12, so the row number equals the hours: row 12 is "GMT + 12". The gmt
    // value sent to the gateway elsewhere in this class is such a row.
    QCOMPARE(find<QComboBox>("CB_GMT")->count(), 13);
    QCOMPARE(find<QComboBox>("CB_GMT")->itemText(12), QStringLiteral("GMT + 12 (Auckland)"));
    QCOMPARE(find<QLabel>("LB_n0")->text(), QStringLiteral("Intern:"));
    QCOMPARE(find<QLabel>("LB_n11")->text(), QStringLiteral("OWM:"));
    // Shown as long as no gateway has told its MAC.
    QCOMPARE(m_form->macLabel(), QStringLiteral("-/-"));
    // Done in one row of the table; otherwise each control name would write the same pictures
    // again.
    if (name == QLatin1String("PC_Setup")) {
        // Each page as it looks, for review.
        const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        m_form->show();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QTest::qWait(10);
            // Checked page by page, as only the controls of the current page are shown.
            QCOMPARE(ElidedTexts::shownNow(m_form), QStringList());
            QVERIFY(m_form->grab().save(dir + QStringLiteral("/setup_%1.png").arg(i)));
        }
    }
}

void TestSetupWindow::sensorNames()
{
    m_form = new TForm14(nullptr, DeviceListModel::instance());
    // Channel 0 is the registry's channel 11, the "OWM" row its channel 12.
    m_form->sensorName = [](int channel) {
        return channel == 11 ? QStringLiteral("Wohnzimmer")
             : channel == 3  ? QStringLiteral("Ein sehr langer Name eines Sensors im Garten")
                             : QString();
    };
    // The names are supplied before show(), which puts them into the captions. Without a name the
    // standard caption stays: "Intern:" becomes "Wohnzimmer (Intern):", while channel 2 keeps
    // "Kanal 2:".
    m_form->show();
    QCOMPARE(find<QLabel>("LB_n0")->text(), QStringLiteral("Wohnzimmer (Intern):"));
    QCOMPARE(find<QLabel>("LB_n2")->text(), QStringLiteral("Kanal 2:"));
    const QString cut = find<QLabel>("LB_n3")->text();
    // How much of a long name fits depends on the font, so just its beginning and the closing dots
    // with the colon are checked.
    QVERIFY2(cut.endsWith(QLatin1String("..:")) && cut.startsWith(QLatin1String("Ein ")), qPrintable(cut));
    QString hint;
    // Called on Cancel as well as after OK would have closed the window; here it must carry the
    // address selected in the list.
    m_form->closed = [&hint](const QString &h) { hint = h; };
    DeviceListModel::instance().add(QStringLiteral("127.0.0.4"), true);
    DeviceListModel::instance().selectText(QStringLiteral("127.0.0.4"));
    QTest::mouseClick(find<QPushButton>("BT_Cancel"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(hint, QStringLiteral("127.0.0.4")); // the transfer button's hint
}

void TestSetupWindow::loadsSettingsAndMovesSecrets()
{
    const QString ini = m_dir->filePath(QStringLiteral("Harbix.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written before the window is built, because its constructor loads the fields. Only some keys
    // are given, so the test also sees defaults: IP4 is 77 from the file, IP1 the built-in 192.
    f.write("[Wifi]\r\nSSID=HomeNet\r\nPassphrase=klartext1\r\nDHCP Off=1\r\nIP4=77\r\nGMT=3\r\nTemp Corr Ch2=-15\r\n"
            "Head Channel=4\r\nActive Ch5=0\r\nMaster IP=10.0.0.9\r\nExtender Name 2=Keller\r\n[Cloud]\r\nLogin=haususer1\r\n"
            "Password=wolke1234\r\n");
    f.close();
    m_form = new TForm14(nullptr, DeviceListModel::instance());
    QCOMPARE(find<QComboBox>("CB_SSID")->currentText(), QStringLiteral("HomeNet"));
    QCOMPARE(find<QLineEdit>("ED_Pass")->text(), QStringLiteral("klartext1"));
    QCOMPARE(find<QLineEdit>("ED_Pass")->echoMode(), QLineEdit::Password);
    QVERIFY(find<QCheckBox>("CB_ManualIP")->isChecked());
    QVERIFY(find<QLineEdit>("ED_IP1")->isEnabled());
    QCOMPARE(find<QLineEdit>("ED_IP4")->text(), QStringLiteral("77"));
    QCOMPARE(find<QLineEdit>("ED_IP1")->text(), QStringLiteral("192"));
    QCOMPARE(find<QComboBox>("CB_GMT")->currentIndex(), 3);
    // The sliders count tenths of a degree: -15 is shown as "-1,5°C", with the German decimal
    // comma.
    QCOMPARE(find<QSlider>("tb_ch2")->value(), -15);
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("LB_v2"))->text(), QStringLiteral("-1,5°C"));
    QVERIFY(find<QRadioButton>("RB_4")->isChecked());
    QVERIFY(!find<QCheckBox>("CB_a5")->isChecked());
    QCOMPARE(find<QLineEdit>("ed_extIP0")->text(), QStringLiteral("10.0.0.9"));
    QCOMPARE(find<QLineEdit>("ed_Ext2")->text(), QStringLiteral("Keller"));
    QCOMPARE(find<QLineEdit>("ed_cloudPwd")->text(), QStringLiteral("wolke1234"));
    // Read again after loading: both passwords must have left the file in plain text while the
    // fields still show them, and the credential store must now hold them.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    QVERIFY(!after.contains("klartext1"));
    QVERIFY(!after.contains("wolke1234"));
    QCOMPARE(m_store->read(QStringLiteral("Passphrase")), std::optional<QString>(QStringLiteral("klartext1")));
    // Loading marks no group: OK sends nothing.
    QCOMPARE(m_form->marks(), SetupMarks{});
}

void TestSetupWindow::okSendsChangedGroups_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("body");
    // The group is sent whole, although one slider moved: toch3=25 among ten zeros. 4095 is twelve
    // one bits, as many as the page has channel boxes, all of them ticked by default.
    QTest::newRow("slider moved") << "slider"
                                  << "&toch0=0&toch1=0&toch2=0&toch3=25&toch4=0&toch5=0&toch6=0&toch7=0&toch8=0&toch9=0"
                                     "&toch10=0&chenabled=4095&chhead=0&SAVECONF";
    QTest::newRow("head button") << "head"
                                 << "&toch0=0&toch1=0&toch2=0&toch3=0&toch4=0&toch5=0&toch6=0&toch7=0&toch8=0&toch9=0"
                                    "&toch10=0&chenabled=4095&chhead=7&SAVECONF";
    // @P@ holds the place of the HTTP port, which is known once the simulator runs; the test puts
    // the number in.
    QTest::newRow("LED box") << "leds"
                             << "&LOGINNAME=&LOGINPASS=&HTTPPORT=@P@&gmt=1&ledoff=1&mylat=52.5234&mylon=13.4113&udns=0&logging=0&SAVECONF";
    // The @ of the address arrives encoded as %40, and the empty fields are sent too.
    QTest::newRow("e-mail page applied") << "email" << "&email1=ich%40haus.de&email2=&from=&SAVECONF";
}

// Each row changes one control as a user would and expects exactly one request with the group that
// control belongs to. The page's other groups must not appear in the body.
void TestSetupWindow::okSendsChangedGroups()
{
    QFETCH(QString, action);
    QFETCH(QString, body);
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    body.replace(QLatin1String("@P@"), QString::number(sim.httpPort()));
    showActive();
    bool viaApply = false;
    if (action == QLatin1String("slider")) {
        auto *s = find<QSlider>("tb_ch3");
        s->setFocus();
        // Twenty-five single steps of a tenth of a degree, hence "+2,5°C" in the label and
        // toch3=25 in the request.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("LB_v3"))->text(), QStringLiteral("+2,5°C"));
    } else if (action == QLatin1String("head")) {
        // A mouse click needs the box visible and laid out, so its page is opened first.
        page(SetupPage::Temperature);
        clickBox(find<QRadioButton>("RB_7"));
    } else if (action == QLatin1String("leds")) {
        page(SetupPage::Weiteres);
        clickBox(find<QCheckBox>("CB_ledsOff"));
    } else if (action == QLatin1String("email")) {
        page(SetupPage::Email);
        QTest::keyClicks(find<QLineEdit>("ed_email1"), QStringLiteral("Ich ß@Haus.de")); // blank and ß refused, lower case
        viaApply = true;
    }
    QTest::mouseClick(find<QPushButton>(viaApply ? "bt_apply" : "BT_OK"), Qt::LeftButton);
    const QJsonObject rec = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(rec[QStringLiteral("body")].toString(), body);
    QCOMPARE(historyTexts().last(), QStringLiteral("Die Daten wurden erfolgreich übertragen!"));
    // OK closes the window after a successful transfer, Apply leaves it open.
    QCOMPARE(m_form->isVisible(), viaApply);
    // The fields were saved, the device-list text among them.
    QCOMPARE(IniFile::harbix().readString(QStringLiteral("Wifi"), QStringLiteral("Manual IP Address")), sim.address());
    // A second OK has nothing left to send.
    m_form->BT_OKClick();
    // A wrong second request needs a moment to reach the simulator. The handler was called
    // directly because OK may already have closed the window.
    QTest::qWait(200);
    int controls = 0;
    // Each comparison adds 1 for a request to /control and 0 for another path, such as a status
    // read.
    for (const QJsonObject &o : sim.records(QStringLiteral("http")))
        controls += o[QStringLiteral("path")] == QStringLiteral("/control");
    QCOMPARE(controls, 1);
}

void TestSetupWindow::refusedKeyStaysOnPage()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    showActive();
    // Starts on another page, so that the refusal can be seen to turn back to the page with the
    // field at fault.
    m_form->showPage(SetupPage::WebOptions);
    find<QComboBox>("CB_SSID")->setEditText(QStringLiteral("HomeNet"));
    auto *pass = find<QLineEdit>("ED_Pass");
    pass->setFocus();
    QCOMPARE(pass->echoMode(), QLineEdit::Normal); // readable while focused
    // Seven characters, one short of the minimum. The key is refused before anything is sent, and
    // the 8 typed further down completes it.
    QTest::keyClicks(pass, QStringLiteral("1234567"));
    QTest::mouseClick(find<QPushButton>("BT_OK"), Qt::LeftButton);
    QCOMPARE(historyTexts().last(), QStringLiteral("Das Kennwort muss mind. 8 Zeichen lang sein!"));
    QCOMPARE(m_form->currentPage(), SetupPage::Wlan);
    QVERIFY(m_form->isVisible());
    QTest::keyClick(pass, Qt::Key_8);
    QTest::mouseClick(find<QPushButton>("BT_OK"), Qt::LeftButton);
    const QJsonObject rec = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    const QString sent = rec[QStringLiteral("body")].toString();
    // The network key leaves as 64 hex digits and not as typed, which the check for "12345678"
    // below confirms. After settime= comes a value that changes with the time, so just the
    // beginning and the end of the body are compared.
    QVERIFY2(sent.startsWith(QLatin1String("NETTYPE=infra&DHCPCL=enabled&SSID=HomeNet&SECTYPE=WPA2&WPA2KEY="
                                           "21112b53ebba0c2d72262aae9fc6aca189e12f3d6f0042bce15a93cbcfdb1922&settime=")),
             qPrintable(sent));
    QVERIFY(sent.endsWith(QLatin1String("&SAVECONF&CONNECT")));
    QVERIFY(!sent.contains(QLatin1String("12345678")));
    QVERIFY(m_events->reSearchTimer().isActive()); // searched again after 6 s
    QCOMPARE(m_events->reSearchTimer().interval(), 6000);
}

// Here the simulator sends its full reply, with login, network and port, and the test follows the
// values into the fields. Then selecting the entry starts the reads over HTTP, which bring the
// firmware version, the two modes and the network list.
void TestSetupWindow::replyAndStatusFillFields()
{
    GatewaySim sim({QStringLiteral("--login"), QStringLiteral("admin1"), QStringLiteral("--password"), QStringLiteral("geheim12"),
                    QStringLiteral("--udns"), QStringLiteral("1"), QStringLiteral("--ssid"), QStringLiteral("Zuhause"),
                    QStringLiteral("--mac"), QStringLiteral("0004A3A1B2C3"), QStringLiteral("--hardware"), QStringLiteral("2.1"),
                    QStringLiteral("--port"), QStringLiteral("80"),
                    QStringLiteral("--mode433"), QStringLiteral("1"), QStringLiteral("--mode868"), QStringLiteral("2")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    QList<int> modes;
    // Set before anything is read, so that the call cannot be missed; the list stays empty until
    // it comes.
    m_form->modesRead = [&modes](int m433, int m868) { modes = {m433, m868}; };
    // Waiting for one field is enough: the others checked after it are filled from the same reply.
    QTRY_COMPARE(find<QLineEdit>("ED_LoginName")->text(), QStringLiteral("admin1"));
    QCOMPARE(find<QLineEdit>("ED_LoginPass")->text(), QStringLiteral("geheim12"));
    QCOMPARE(find<QComboBox>("CB_SSID")->currentText(), QStringLiteral("Zuhause"));
    QVERIFY(find<QCheckBox>("cb_useDNS")->isChecked());
    QCOMPARE(find<QLabel>("LB_MAC")->text(), QStringLiteral("00-04-A3-A1-B2-C3"));
    QCOMPARE(find<QLabel>("LB_HWVersion")->text(), QStringLiteral("2.1"));
    QCOMPARE(m_form->marks(), SetupMarks{}); // the program's own changes mark nothing
    CurrentAccess::setPort(QString::number(sim.httpPort())); // the reply said 80
    // Selecting the entry starts the status read (/params.json) and the WiFi list.
    m_form->show();
    m_events->selectEntry(sim.address());
    QTRY_COMPARE(find<QLabel>("LB_FWVersion")->text(), QStringLiteral("8.8"));
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/params.json"); }).isEmpty());
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/ssid.htm"); }).isEmpty());
    QTRY_COMPARE(modes, (QList<int>{1, 2})); // the main window's two mode selectors
    // "DNS Service" shows the dynamic-DNS name built from the MAC and the domain setting.
    IniFile::harbix().writeString(QStringLiteral("Cloud"), QStringLiteral("DNS Domain"), QStringLiteral("dyn.example"));
    page(SetupPage::Weiteres);
    // The reply had ticked the box, so the first click unticks it and the second ticks it again.
    // By then the domain stands in Harbix.ini, and the name is built from it: MAC in lower case
    // without dashes, a dot, the domain.
    clickBox(find<QCheckBox>("cb_useDNS"));
    clickBox(find<QCheckBox>("cb_useDNS"));
    QVERIFY(find<QLabel>("lb_dnsURL")->isVisible());
    QCOMPARE(find<QLabel>("lb_dnsURL")->text(), QStringLiteral("http://0004a3a1b2c3.dyn.example"));
    QCOMPARE(m_form->dynDnsAddress(), QStringLiteral("http://0004a3a1b2c3.dyn.example"));
    QVERIFY(m_form->marks().access); // a click on "DNS Service" marks the group
    // Object names are case-sensitive, and these are two labels: LB_MAC shows the MAC with dashes,
    // lb_mac shows it plain and copies it when clicked.
    QTest::mouseClick(find<QLabel>("lb_mac"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0004a3a1b2c3"));
    QCOMPARE(historyTexts().last(), QStringLiteral("Die MAC Adresse wurde in die Zwischenablage kopiert!"));
    // F5 searches again.
    const int searches = m_events->searchesStarted();
    QTest::keyClick(m_form, Qt::Key_F5);
    QCOMPARE(m_events->searchesStarted(), searches + 1);
    auto *ssid = find<QComboBox>("CB_SSID");
    // The network list comes with a later answer, so the first entry is waited for; the others are
    // there with it.
    QTRY_VERIFY(ssid->findText(QStringLiteral("Office")) >= 0);
    QCOMPARE(ssid->findText(QStringLiteral("Domora")), -1); // the gateway's own access point
    QVERIFY(ssid->findText(QStringLiteral("Anderes")) >= 0);
    QVERIFY(m_form->wlanKnown());
    QCOMPARE(m_form->macLabel(), QStringLiteral("00-04-A3-A1-B2-C3"));
    QCOMPARE(find<QLabel>("lb_mac")->text(), QStringLiteral("0004a3a1b2c3"));
}

// A second gateway answers while the first is selected: it joins the list, and the status
// read that follows is the selected gateway's, so the pages keep showing its MAC and firmware.
void TestSetupWindow::newGatewayReadsSelectedStatus()
{
    GatewaySim first({QStringLiteral("--lines"), QStringLiteral("3"), QStringLiteral("--mac"), QStringLiteral("0004A3A1B2C3")});
    QVERIFY2(startSim(first), qPrintable(first.error()));
    // The first gateway's reply must be in before the second one appears; otherwise the labels
    // compared later might still be empty.
    QTRY_COMPARE(find<QLabel>("LB_MAC")->text(), QStringLiteral("00-04-A3-A1-B2-C3"));
    // On a LAN every gateway listens on the same HTTP port. Addresses of this test's own,
    // as a simulator given its port also takes port 80 where it can.
    GatewaySim second({QStringLiteral("--http-port"), QString::number(first.httpPort()), QStringLiteral("--mac"),
                       QStringLiteral("0004A3FFEEDD"), QStringLiteral("--firmware"), QStringLiteral("7.7")},
                      QStringLiteral("127.0.0.91"), first.udpPort());
    QVERIFY2(second.start(), qPrintable(second.error()));
    // The second gateway is not in the list; the hello makes it answer, and the answer puts it
    // there.
    m_events->sendHello(second.address());
    QTRY_VERIFY(DeviceListModel::instance().contains(second.address()));
    QCOMPARE(DeviceListModel::instance().currentText(), first.address());
    QVERIFY(!first.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/params.json"); }).isEmpty());
    // Time for a wrong status read to reach the second simulator. The two report different
    // firmware, 8.8 and 7.7, so the label too would give away a mix-up.
    QTest::qWait(300);
    for (const QJsonObject &o : second.records(QStringLiteral("http")))
        QVERIFY2(o[QStringLiteral("path")] != QStringLiteral("/params.json"), "the unselected gateway's status was read");
    QCOMPARE(find<QLabel>("LB_MAC")->text(), QStringLiteral("00-04-A3-A1-B2-C3"));
    QCOMPARE(find<QLabel>("LB_FWVersion")->text(), QStringLiteral("8.8"));
    QCOMPARE(m_form->macLabel(), QStringLiteral("00-04-A3-A1-B2-C3"));

    // While the user types an address no gateway is selected: a third one that answers
    // starts no status read.
    GatewaySim third({QStringLiteral("--http-port"), QString::number(first.httpPort()), QStringLiteral("--mac"),
                      QStringLiteral("0004A3CCCCCC")},
                     QStringLiteral("127.0.0.92"), first.udpPort());
    QVERIFY2(third.start(), qPrintable(third.error()));
    // Counts the status reads a simulator has received; each comparison adds 1 or 0.
    auto statusReads = [](const GatewaySim &sim) {
        int n = 0;
        for (const QJsonObject &o : sim.records(QStringLiteral("http")))
            n += o[QStringLiteral("path")] == QStringLiteral("/params.json");
        return n;
    };
    // The first gateway has been read before, so its count is kept and must not grow.
    const int firstReads = statusReads(first);
    // A half-typed address matches no entry. The answer arriving meanwhile must also leave the
    // typed text alone.
    DeviceListModel::instance().setEditText(QStringLiteral("12"));
    m_events->sendHello(third.address());
    QTRY_VERIFY(DeviceListModel::instance().contains(third.address()));
    QTest::qWait(300);
    QCOMPARE(statusReads(third), 0);
    QCOMPARE(statusReads(first), firstReads);
    QCOMPARE(DeviceListModel::instance().currentText(), QStringLiteral("12"));
    QCOMPARE(find<QLabel>("LB_MAC")->text(), QStringLiteral("00-04-A3-A1-B2-C3"));
}

void TestSetupWindow::extenderAssignment()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    QMenu *menu = m_form->extenderMenu();
    // Emits the signal without opening the menu. The entries are enabled or disabled in response
    // to it, so it is sent again after each change that should show in them.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    const QList<QAction *> actions = menu->actions();
    // One entry for each of the fields ed_extIP0 to ed_extIP8, the first being the master's. Entry
    // 3 writes the selected gateway's address into ed_extIP3.
    QCOMPARE(actions.size(), 9);
    QVERIFY(actions[0]->isEnabled());
    actions[3]->trigger();
    QCOMPARE(find<QLineEdit>("ed_extIP3")->text(), sim.address());
    QMetaObject::invokeMethod(menu, "aboutToShow");
    for (QAction *a : actions)
        QVERIFY(!a->isEnabled()); // the gateway already stands in a field
    QCOMPARE(m_form->fields().extenderIP[3], sim.address());
    // The "X" of the master field tells the selected gateway to forget its master.
    find<QLineEdit>("ed_extIP0")->setText(QStringLiteral("127.0.0.9"));
    // The request must reach the selected gateway and not the address in the field: it is the
    // simulator that records it.
    QTest::mouseClick(find<QPushButton>("bt_extX0"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("ed_extIP0")->text(), QString());
    const QJsonObject rec = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(rec[QStringLiteral("body")].toString(), QStringLiteral("master=&SAVECONF"));
    // Typing an extender's name marks the configuration changed.
    int changed = 0;
    m_form->markChanged = [&changed] { ++changed; };
    showActive();
    page(SetupPage::Extender);
    QTest::keyClicks(find<QLineEdit>("ed_Ext3"), QStringLiteral("Keller"));
    // "Keller" has six letters, and the function is called once per letter typed.
    QCOMPARE(changed, 6);
    // The "X" of an extender posts to that extender and empties its row.
    QTest::mouseClick(find<QPushButton>("bt_extX3"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("ed_extIP3")->text(), QString());
    QCOMPARE(find<QLineEdit>("ed_Ext3")->text(), QString());
    // Row 3 holds the simulator's own address, so the extender's request lands there too, as the
    // second after the master's.
    QTRY_COMPARE(sim.records(QStringLiteral("http")).size(), 2);
}

// The master stored in Harbix.ini stands in the extender page after start, and its events
// reach the program as those of the selected gateway do.
void TestSetupWindow::storedMasterPassesEvents()
{
    // Written before startSim(), as the window reads the master's address while it is built.
    IniFile::harbix().writeString(QStringLiteral("Wifi"), QStringLiteral("Master IP"), QStringLiteral("127.0.0.3"));
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    QCOMPARE(find<QLineEdit>("ed_extIP0")->text(), QStringLiteral("127.0.0.3"));
    // Same UDP port as the first simulator but an address of its own, which is how the program
    // tells the two apart.
    GatewaySim master({QStringLiteral("--lines"), QStringLiteral("3")}, QStringLiteral("127.0.0.3"), sim.udpPort());
    QVERIFY2(master.start(), qPrintable(master.error()));
    QSignalSpy codes(m_events, &EventChannel::senderCode);
    m_events->sendHello(master.address()); // the master learns where its events go
    // The event command would have no destination before the hello has arrived, so its record is
    // awaited.
    QVERIFY(!master.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("type")] == QStringLiteral("udp"); }).isEmpty());
    QVERIFY(master.command(QStringLiteral("sender it FFF")));
    QTRY_COMPARE(codes.size(), 1);
    // The code is filled up to four digits: FFF becomes 0FFF.
    QCOMPARE(codes.first().at(0).value<SenderCode>().senderText, QStringLiteral("0FFF"));
    // Emptied with its "X", the master's events are dropped again.
    QTest::qWait(100);
    find<QPushButton>("bt_extX0")->click();
    // Another code than before, sent after the field was emptied. The count must stay at 1,
    // because the master is now an unknown sender.
    QVERIFY(master.command(QStringLiteral("sender it FFE")));
    QTest::qWait(300);
    QCOMPARE(codes.size(), 1);
}

void TestSetupWindow::cloudEntryHidesPages()
{
    GatewaySim sim;
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    DeviceListModel::instance().ensureSpecialEntries();
    // The entry can be selected only after the line above has put it into the list.
    m_events->selectEntry(DeviceListModel::cloudCaption());
    auto *pages = find<QTabWidget>("PC_Setup");
    // Hidden tabs keep their index, so the page enumeration can still be used as the tab number.
    QVERIFY(!pages->isTabVisible(int(SetupPage::Wlan)));
    QVERIFY(!pages->isTabVisible(int(SetupPage::Firmware)));
    QVERIFY(pages->isTabVisible(int(SetupPage::Cloud)));
    QVERIFY(!find<QLineEdit>("ed_amzEmail")->isEnabled());
    find<QLineEdit>("ed_cloudLogin")->setText(QStringLiteral("haususer1"));
    find<QLineEdit>("ed_cloudPwd")->setText(QStringLiteral("wolke1234"));
    QString caption;
    m_form->browserCaption = [&caption](const QString &c) { caption = c; };
    m_form->show();
    QTest::mouseClick(find<QPushButton>("BT_OK"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(IniFile::harbix().readString(QStringLiteral("Cloud"), QStringLiteral("Login")), QStringLiteral("haususer1"));
    // The login goes to Harbix.ini, the password to the credential store.
    QCOMPARE(m_store->read(QStringLiteral("Cloud Password")), std::optional<QString>(QStringLiteral("wolke1234")));
    QTest::qWait(100);
    // OK saves the fields but must send the gateway nothing while the cloud entry is selected.
    QVERIFY(sim.records(QStringLiteral("http")).isEmpty());
}

void TestSetupWindow::firmwareFromFile()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The number is read and the socket closed again, so
    // that the program's own FTP server can listen there.
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    const quint16 ftpPort = probe.serverPort();
    probe.close();
    // The update runs the other way round from the settings: the program serves the files over FTP
    // and the gateway fetches them. Both sides must name the same port, the program through this
    // variable and the simulator through its argument.
    qputenv("HARBIX_FTP_PORT", QByteArray::number(ftpPort));
    GatewaySim sim({QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    // A fixed seed gives the same image in each run.
    QRandomGenerator gen(5);
    QByteArray image(int(Firmware::ImageSize), '\0');
    for (char &c : image)
        c = char(gen.bounded(256));
    const QString imagePath = m_dir->filePath(QStringLiteral("fw.bin"));
    const QString sumPath = m_dir->filePath(QStringLiteral("fw.md5"));
    QFile a(imagePath), b(sumPath);
    QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(image);
    // The checksum file holds the 16 raw bytes of the MD5 digest, not its hex text, which is why
    // the gateway reports a checksum size of 16.
    b.write(QCryptographicHash::hash(image, QCryptographicHash::Md5));
    a.close();
    b.close();
    int asked = 0;
    // Takes the place of the file dialog and counts how often it would have opened.
    m_form->chooseFirmwareFiles = [&] { ++asked; return qMakePair(imagePath, sumPath); };
    showActive();
    page(SetupPage::Firmware);
    clickBox(find<QRadioButton>("RB_localUpdate"));
    QVERIFY(find<QRadioButton>("RB_localUpdate")->isChecked());
    QTest::mouseClick(find<QPushButton>("BT_FWUpdate"), Qt::LeftButton);
    QCOMPARE(asked, 1); // the program folder ships no firmware
    auto *status = find<QListWidget>("MM_FTPStatus");
    // Reads the list anew on each call, so the waiting macros below see lines as they are added.
    auto lines = [status] {
        QStringList l;
        for (int i = 0; i < status->count(); ++i)
            l << status->item(i)->text();
        return l;
    };
    // The transfer of the full image may take longer than the macro's usual 5 seconds. The restart
    // line follows later and is waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("Übertragung erfolgreich!")), 15000);
    QTRY_VERIFY(lines().contains(QStringLiteral("Neustart")));
    QCOMPARE(lines().first(), QStringLiteral("Starte FTP Verbindung..."));
    QVERIFY(lines().contains(QStringLiteral("Übertrage Firmware...")));
    // After the update the button must be usable again and the FTP server stopped.
    QVERIFY(find<QPushButton>("BT_FWUpdate")->isEnabled());
    QVERIFY(!m_form->firmwareUpdate().ftpServer().isRunning());
    const QJsonObject ftp = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("type")] == QStringLiteral("ftp"); });
    QCOMPARE(ftp[QStringLiteral("imageSize")].toInt(), 256512);
    QCOMPARE(ftp[QStringLiteral("checksumSize")].toInt(), 16);
    QVERIFY(historyTexts().contains(QStringLiteral("Die neue Firmware wird nun übertragen! Dieser Vorgang kann einige Minuten dauern.")));
    qunsetenv("HARBIX_FTP_PORT");
}

// The gateway reports firmware 2.2 here. For that version the choice of the server is disabled,
// and the local file must be selected in its place.
void TestSetupWindow::firmwareServerChoiceNeedsNewFirmware()
{
    GatewaySim sim({QStringLiteral("--firmware"), QStringLiteral("2.2")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    QTRY_COMPARE(find<QLabel>("LB_FWVersion")->text(), QStringLiteral("2.2"));
    QVERIFY(!find<QRadioButton>("RB_FWServer")->isEnabled());
    QVERIFY(find<QRadioButton>("RB_localUpdate")->isChecked());
}

void TestSetupWindow::fieldBehaviour_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("otherField");
    QTest::addColumn<QString>("otherShown");
    // Digits are checked as they are typed: 25 is fine, the 6 would make 256 and is refused, so 25
    // remains.
    QTest::newRow("octet at most 255") << "ED_Sub2" << "256" << "25" << "" << "";
    // The gateway's own address may not end in 255, so here even the last 5 is refused, while the
    // next row accepts it in another field.
    QTest::newRow("own fourth octet at most 254") << "ED_IP4" << "255" << "25" << "" << "";
    QTest::newRow("gateway's fourth octet 255") << "ED_Gate4" << "255" << "255" << "" << "";
    QTest::newRow("digits only") << "ED_DNS1" << "1a2" << "12" << "" << "";
    QTest::newRow("first octets follow into the gateway") << "ED_IP1" << "10" << "10" << "ED_Gate1" << "10";
    // The first and third octets are tried, into two different targets; the fourth is the host's
    // own and stays put.
    QTest::newRow("and into the DNS server") << "ED_IP3" << "7" << "7" << "ED_DNS3" << "7";
    QTest::newRow("fourth octet does not follow") << "ED_IP4" << "9" << "9" << "ED_Gate4" << "1";
    QTest::newRow("emptied octet becomes 0 when left") << "ED_Sub4" << "" << "0" << "" << "";
    // 6553 is accepted, the last 6 would give 65536, one above the limit.
    QTest::newRow("port at most 65535") << "ED_Port" << "65536" << "6553" << "" << "";
    // The brace has code 123 and the bar 124, just above the range, so both are dropped and the
    // rest is kept.
    QTest::newRow("login codes 48 to 122") << "ED_LoginName" << "ab{c|D9" << "abcD9" << "" << "";
    // Seventeen letters typed, the first fifteen kept.
    QTest::newRow("login at most 15") << "ED_LoginPass" << "abcdefghijklmnopq" << "abcdefghijklmno" << "" << "";
    QTest::newRow("e-mail lower case, no umlaut") << "ed_email2" << "Ä b@X.de" << "b@x.de" << "" << "";
    QTest::newRow("network key takes a dot") << "ED_Pass" << "mein.netz.2024" << "mein.netz.2024" << "" << "";
}

void TestSetupWindow::fieldBehaviour()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, otherField);
    QFETCH(QString, otherShown);
    m_form = new TForm14(nullptr, DeviceListModel::instance());
    m_form->show();
    auto *manual = find<QCheckBox>("CB_ManualIP");
    // The address fields take input only while the fixed IP is switched on.
    manual->setChecked(true);
    auto *e = m_form->findChild<QLineEdit *>(field);
    QVERIFY(e);
    // The field may sit on a page that is not open, so it is marked visible for the keys.
    e->setVisible(true);
    e->clear();
    // Sent key by key, so each character passes the field's check. Setting the text in one go
    // would not show which characters are refused.
    QTest::keyClicks(e, typed);
    // An empty string types nothing, so the row makes its own edit: a 7 is set and deleted, then
    // another field takes the focus. That needs an active window, since the 0 is put in when the
    // field is left.
    if (typed.isEmpty()) { // the user empties the field and leaves it
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        e->setText(QStringLiteral("7"));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString());
        find<QLineEdit>("ED_Pass")->setFocus();
        QTRY_VERIFY(!e->hasFocus());
    }
    QCOMPARE(e->text(), shown);
    if (!otherField.isEmpty())
        QCOMPARE(m_form->findChild<QLineEdit *>(otherField)->text(), otherShown);
    // Unticking "Feste IP aktivieren" disables the address fields.
    manual->setChecked(false);
    QVERIFY(!find<QLineEdit>("ED_IP1")->isEnabled());
}

void TestSetupWindow::manualEntry()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    DeviceListModel &list = DeviceListModel::instance();
    // startSim() put the simulator's address into the list; it is removed so that the typed entry
    // has to bring it back.
    list.clear();
    list.ensureSpecialEntries();
    showActive();
    auto *devices = find<QComboBox>("CB_Devices");
    const int manualRow = list.indexOf(DeviceListModel::manualCaption());
    QVERIFY(manualRow >= 0);
    // Emits what the list sends when the user picks a row, without opening it.
    emit devices->activated(manualRow);
    QVERIFY(devices->isEditable());
    QVERIFY(!list.contains(DeviceListModel::manualCaption())); // the fixed entries go while typing
    // Login, password, address and port in one line. The exclamation mark and the hash are refused
    // while typing, which leaves admin:pw12@ before the address.
    QTest::keyClicks(devices->lineEdit(), QStringLiteral("ad!min:pw#12@%1:%2").arg(sim.address()).arg(sim.httpPort()));
    QCOMPARE(devices->currentText(), QStringLiteral("admin:pw12@%1:%2").arg(sim.address()).arg(sim.httpPort()));
    QTest::keyClick(devices->lineEdit(), Qt::Key_Return);
    // Enter takes the line apart: only the address stays in the list, while login, password and
    // port go to the access data and the fields.
    QCOMPARE(list.currentText(), sim.address());
    QCOMPARE(CurrentAccess::get().login, QStringLiteral("admin"));
    QCOMPARE(CurrentAccess::get().port, QString::number(sim.httpPort()));
    QCOMPARE(find<QLineEdit>("ED_LoginName")->text(), QStringLiteral("admin"));
    QCOMPARE(find<QLineEdit>("ED_LoginPass")->text(), QStringLiteral("pw12"));
    // "D" went to the entry and the status read followed.
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/params.json"); }).isEmpty());
    QTRY_COMPARE(find<QLabel>("LB_FWVersion")->text(), QStringLiteral("8.8"));
}

void TestSetupWindow::wifiScanButton()
{
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3"), QStringLiteral("--networks"),
                    QStringLiteral("Nachbar:3:10,Domora:1:100,HomeNet:6:90")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    IniFile ini = IniFile::harbix();
    // Stored after the window was built, so the scan has to read the setting itself.
    ini.writeString(QStringLiteral("Wifi"), QStringLiteral("SSID"), QStringLiteral("Gespeichert"));
    showActive();
    QTest::mouseClick(find<QPushButton>("BT_ScanSSID"), Qt::LeftButton);
    const QJsonObject scan = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("body")] == QStringLiteral("wfscan=1"); });
    QCOMPARE(scan[QStringLiteral("path")].toString(), QStringLiteral("/control"));
    auto *ssid = find<QComboBox>("CB_SSID");
    // Three networks are reported. Domora, the gateway's own, is left out, then "Anderes" and the
    // stored name are added: 3 - 1 + 2 = 4.
    QTRY_COMPARE(ssid->count(), 4);
    QStringList items;
    for (int i = 0; i < ssid->count(); ++i)
        items << ssid->itemText(i);
    // The networks, "Anderes", then the stored name, which is selected.
    QCOMPARE(items, (QStringList{"Nachbar", "HomeNet", "Anderes", "Gespeichert"}));
    QCOMPARE(ssid->currentText(), QStringLiteral("Gespeichert"));
    // The button is hidden during the scan and must come back.
    QTRY_VERIFY(find<QPushButton>("BT_ScanSSID")->isVisible());
    // The opened list shows each network's signal bars: HomeNet (90) has all four green.
    ssid->showPopup();
    QAbstractItemView *view = ssid->view();
    QTRY_VERIFY(view->isVisible());
    const QImage shown = view->viewport()->grab().toImage();
    const QRect homeNet = view->visualRect(ssid->model()->index(1, 0));
    for (int b = 0; b < 4; ++b) {
        // Bars start at 210, 215, 220 and 225 and end 4 pixels above the row's bottom. The point
        // is one pixel inside each bar and in its lowest rows, which even the shortest bar covers.
        const QPoint at(homeNet.left() + 210 + 5 * b + 1, homeNet.bottom() - 4 - 1);
        QVERIFY2(shown.rect().contains(at), "signal bar outside the list");
        const QColor c = shown.pixelColor(at);
        // The colour is tested by range rather than by exact value: clearly green and hardly red.
        QVERIFY2(c.green() > 100 && c.red() < 50, qPrintable(QStringLiteral("bar %1: %2").arg(b).arg(c.name())));
    }
    ssid->hidePopup();
    // "Anderes" lets the user type a network, Enter adds it.
    emit ssid->activated(2);
    // Picking "Anderes" empties the field for typing instead of leaving the word in it.
    QCOMPARE(ssid->currentText(), QString());
    QTest::keyClicks(ssid->lineEdit(), QStringLiteral("Gast"));
    QTest::keyClick(ssid->lineEdit(), Qt::Key_Return);
    QVERIFY(ssid->findText(QStringLiteral("Gast")) >= 0);
    // The typed network takes the place of "Anderes" and is selected.
    QVERIFY(ssid->findText(QStringLiteral("Anderes")) < 0);
    QCOMPARE(m_form->wlanSelected(), QStringLiteral("Gast"));
}

void TestSetupWindow::drawnLists_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("bars");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("20") << 20 << 2;
    // 49 and 50 stand on either side of the step from two bars to three. Even a quality of 0 shows
    // one bar.
    QTest::newRow("49") << 49 << 2;
    QTest::newRow("50") << 50 << 3;
    QTest::newRow("75") << 75 << 4;
}

// Lets the item delegates paint straight into images, with no window or popup, and checks single
// pixels.
void TestSetupWindow::drawnLists()
{
    QFETCH(int, quality);
    QFETCH(int, bars);
    m_form = new TForm14(nullptr, DeviceListModel::instance());
    auto *ssid = find<QComboBox>("CB_SSID");
    ssid->clear();
    ssid->addItem(QStringLiteral("HomeNet"));
    // The delegate finds a network's data in two roles of its own; the quality is in the second
    // and decides the number of bars.
    ssid->setItemData(0, 6, Qt::UserRole + 10);
    ssid->setItemData(0, quality, Qt::UserRole + 11);
    QImage img(260, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.rect = img.rect();
    opt.palette = ssid->palette();
    ssid->itemDelegate()->paint(&p, opt, ssid->model()->index(0, 0));
    // Painting must be finished before pixels are read from the image.
    p.end();
    // Bar n: 4 pixels wide at 210 + 5n, 4(n+1) high, ending 4 pixels above the bottom.
    for (int b = 0; b < 4; ++b) {
        // Row 18 of 24 lies inside all four bars, as the shortest covers rows 16 to 19. With
        // quality 50, bars 0 to 2 must be green there and bar 3 must not.
        const QColor c = img.pixelColor(210 + 5 * b + 1, 24 - 4 - 2);
        QCOMPARE(c.green() > 100 && c.red() < 50, b < bars);
    }
    // Row 14 is two pixels above the top of the first bar, so it must still be white.
    QCOMPARE(img.pixelColor(211, 24 - 4 - 6), QColor(Qt::white)); // the first bar is 4 high only
    // The device list: a square at 136..153, lime when the entry answered, red otherwise.
    DeviceListModel &list = DeviceListModel::instance();
    list.add(QStringLiteral("127.0.0.2"), true);
    list.add(QStringLiteral("127.0.0.3"), false);
    auto *devices = find<QComboBox>("CB_Devices");
    for (const auto &[address, color] : {std::pair{QStringLiteral("127.0.0.2"), QColor(0, 255, 0)},
                                         std::pair{QStringLiteral("127.0.0.3"), QColor(255, 0, 0)}}) {
        QImage row(200, 24, QImage::Format_RGB32);
        row.fill(Qt::white);
        QPainter rp(&row);
        QStyleOptionViewItem o;
        o.rect = row.rect();
        devices->itemDelegate()->paint(&rp, o, list.index(list.indexOf(address)));
        rp.end();
        // Column 140 lies inside the square. The two entries were added with different answer
        // flags, so the colour must follow the flag.
        QCOMPARE(row.pixelColor(140, 6), color);
    }
}

void TestSetupWindow::testMailAndLogging()
{
    FakeCloud logging;
    QVERIFY2(logging.start(), qPrintable(logging.error()));
    logging.setAnswer("/mylog.php", 200, "ok");
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    // Written after the window was built, so the address has to be read when the button is
    // pressed.
    IniFile::harbix().writeString(QStringLiteral("Cloud"), QStringLiteral("Logging Address"), logging.baseUrl());
    showActive();
    page(SetupPage::Email);
    QTest::keyClicks(find<QLineEdit>("ed_email1"), QStringLiteral("ich@haus.de"));
    QTest::mouseClick(find<QPushButton>("bt_sendTestMail"), Qt::LeftButton);
    const QJsonObject mail = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    // Sends the fields of the page as they stand, but ends in smtptest where OK and Apply would
    // send SAVECONF.
    QCOMPARE(mail[QStringLiteral("body")].toString(), QStringLiteral("&email1=ich%40haus.de&email2=&from=&smtptest"));

    // The log's address contains the MAC, so the reply has to be in before the button is used.
    QTRY_COMPARE(find<QLabel>("LB_MAC")->text(), QStringLiteral("00-04-A3-A1-B2-C3"));
    page(SetupPage::Weiteres);
    clickBox(find<QCheckBox>("cb_logging"));
    QVERIFY(find<QPushButton>("bt_logURL")->isEnabled());
    // The mail test may have raised messages; the next check compares the whole list.
    Messages::clearHistory();
    QTest::mouseClick(find<QPushButton>("bt_logURL"), Qt::LeftButton);
    // Without a password nothing is sent, which the single request counted further down confirms.
    QCOMPARE(historyTexts(), QStringList{QStringLiteral("Bitte geben Sie ein Kennwort ein!")});
    QString opened;
    m_form->openUrl = [&opened](const QString &u) { opened = u; };
    QTest::keyClicks(find<QLineEdit>("ed_logPass"), QStringLiteral("log pw"));
    QTest::mouseClick(find<QPushButton>("bt_logURL"), Qt::LeftButton);
    const QList<FakeCloudRequest> posts = logging.requests("/mylog.php");
    // No waiting: the request is finished when the click returns, since its success decides
    // whether the page is opened.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].query, QByteArray("id=0004a3a1b2c3"));
    QCOMPARE(posts[0].body, QByteArray("setpass=log%20pw"));
    // The blank in "log pw" must be encoded as %20 both in the posted body and in the opened
    // address, while the store keeps the password as typed.
    QCOMPARE(opened, logging.baseUrl() + QStringLiteral("/mylog.php?id=0004a3a1b2c3&pass=log%20pw"));
    QCOMPARE(m_store->read(QStringLiteral("Logging Password")), std::optional<QString>(QStringLiteral("log pw")));
}

void TestSetupWindow::cloudLoginCheck_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<QString>("message");
    QTest::newRow("available") << "haususer1" << QByteArray("available") << true << "";
    QTest::newRow("taken") << "haususer1" << QByteArray("taken") << false << "Dieser Benutzername ist bereits vergeben!";
    // The server would say "available", but the length is checked first and the server is not
    // asked.
    QTest::newRow("too short") << "kurz" << QByteArray("available") << false << "Der Benutzername muss mind. 8 Zeichen lang sein!";
    // An empty name means no cloud account and is allowed, so the buttons come back without a
    // question to the server.
    QTest::newRow("empty") << "" << QByteArray("available") << true << "";
}

void TestSetupWindow::cloudLoginCheck()
{
    QFETCH(QString, login);
    QFETCH(QByteArray, answer);
    QFETCH(bool, okEnabled);
    QFETCH(QString, message);
    FakeCloud cloud;
    QVERIFY2(cloud.start(), qPrintable(cloud.error()));
    cloud.setAnswer("/dashboard/index.php", 200, answer);
    GatewaySim sim({QStringLiteral("--lines"), QStringLiteral("3")});
    QVERIFY2(startSim(sim), qPrintable(sim.error()));
    IniFile::harbix().writeString(QStringLiteral("Cloud"), QStringLiteral("Base Address"), cloud.baseUrl());
    showActive();
    // The check sends the MAC along with the name, so it must be known before the field is left.
    QTRY_COMPARE(find<QLabel>("LB_MAC")->text(), QStringLiteral("00-04-A3-A1-B2-C3"));
    page(SetupPage::Cloud);
    auto *field = find<QLineEdit>("ed_cloudLogin");
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(!find<QPushButton>("BT_OK")->isEnabled()); // until the name is checked
    // Filled in so that the row with the empty login can show it being cleared.
    find<QLineEdit>("ed_cloudPwd")->setText(QStringLiteral("geheim123"));
    QTest::keyClicks(field, login);
    // Leaving the field starts the check.
    find<QLineEdit>("ed_amzEmail")->setFocus();
    // The good rows wait for the button to come back, the bad ones for their message. Only then
    // are both buttons compared, as they look disabled before the check has finished.
    if (okEnabled)
        QTRY_VERIFY(find<QPushButton>("BT_OK")->isEnabled());
    else if (!message.isEmpty())
        QTRY_VERIFY(historyTexts().contains(message));
    QCOMPARE(find<QPushButton>("BT_OK")->isEnabled(), okEnabled);
    QCOMPARE(find<QPushButton>("bt_apply")->isEnabled(), okEnabled);
    // "haususer1" has nine characters and is asked about once; "kurz" and the empty name cause no
    // request at all.
    if (login.size() >= 8) {
        const QList<FakeCloudRequest> r = cloud.requests("/dashboard/index.php");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].body, QByteArray("login=haususer1&mac=0004a3a1b2c3&check=1"));
    } else {
        QVERIFY(cloud.requests().isEmpty());
    }
    if (login.isEmpty())
        QCOMPARE(find<QLineEdit>("ed_cloudPwd")->text(), QString()); // an empty login empties the password
    // The label under the fields opens the cloud service.
    QString opened;
    m_form->openUrl = [&opened](const QString &u) { opened = u; };
    QTest::mouseClick(find<QLabel>("lb_cloudURL"), Qt::LeftButton);
    QCOMPARE(opened, cloud.baseUrl());
}

QTEST_MAIN(TestSetupWindow)
#include "test_setup_window.moc"
