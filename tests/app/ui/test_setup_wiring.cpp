/*
 * Runs the main window, the setup window and the actuator manager together in one process and
 * checks what passes between them. The setup window tests build the configuration, main window,
 * device list, event channel and setup window, join them with WireSetupWindow, and then act
 * through menu items, buttons and signals as a user or gateway would. Two tests add simulated
 * gateways on loopback addresses, so a status read and a transfer go over real sockets. The
 * settings folder, message history, link hooks, DeviceListModel::instance() and CurrentAccess are
 * shared by the process, so state left by one test can reach the next.
 */
#include "app/ui/SetupWiring.h"
#include "GatewaySim.h"
#include "actuators/ManagerOps.h"
#include "actuators/ui/TForm9.h"
#include "app/ui/TForm1.h"
#include "app/CommandLine.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/LinkHooks.h"
#include "link/ui/TForm14.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TransferUi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTcpServer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The setup window and the actuator manager joined to the main window as the program does
// at start.
class TestSetupWiring : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this once, before the first test function. The tests share the one temporary
    // folder, so what one of them stores in the settings folder is still there for the next.
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }

    void menuItemsOpenTheSetupWindow()
    {
        Configuration cfg;
        TForm1 form(cfg);
        form.startUp(CommandLine({QStringLiteral("harbix")}));
        DeviceListModel list;
        EventChannel events(list);
        // Locals are destroyed in reverse order, so the setup window goes before the channel, list
        // and form it was given. Declaring it above them would leave it alive with pointers to
        // objects that are gone.
        TForm14 setup(&events, list, &form);

        auto *setupItem = form.findChild<QAction *>(QStringLiteral("MI_Setup"));
        auto *firmwareItem = form.findChild<QAction *>(QStringLiteral("MI_FirmwareUpdate"));
        QVERIFY(setupItem && firmwareItem);
        // Startup alone leaves the item disabled. Checking this first makes the later isEnabled()
        // test prove that WireSetupWindow did the enabling.
        QVERIFY(!setupItem->isEnabled());
        WireSetupWindow(form, cfg, events, setup);
        QVERIFY(setupItem->isEnabled());
        QVERIFY(firmwareItem->isEnabled());
        QVERIFY(Link::linkHooks().searchAndShowSetup);

        // A zone with the temperature sensor of channel 3 names that row of the page.
        auto zone = Model::NewZoneNode(1, QStringLiteral("Wohnzimmer"));
        // The zone is added after the wiring, so the label LB_n3 can only show its name if the
        // names are read again later than WireSetupWindow.
        zone->data.SubAddress = 3;
        cfg.actuators.appendChild(std::move(zone));

        firmwareItem->trigger();
        QTRY_VERIFY(setup.isVisible());
        QCOMPARE(setup.currentPage(), SetupPage::Firmware);
        // Hidden before the next trigger, or the second visibility check would pass on the window
        // left open by the first one.
        setup.hide();
        setupItem->trigger();
        QTRY_VERIFY(setup.isVisible());
        const auto *row = setup.findChild<QLabel *>(QStringLiteral("LB_n3"));
        QVERIFY(row);
        // Only the start is compared, so the label may carry more text after the zone name.
        QVERIFY2(row->text().startsWith(QStringLiteral("Wohnzimmer")), qPrintable(row->text()));
        setup.hide();

        // After a firmware update the program offers a new transfer; Cancel starts none.
        QSignalSpy transfers(&form, &TForm1::transferRequested);
        Messages::clearHistory();
        // The answer has to be queued before the signal is emitted, because the question is asked
        // during the emit: the pending count is checked directly afterwards, with no event loop in
        // between.
        Messages::setNextAnswer(Messages::Answer::Cancel);
        emit events.retransferSuggested();
        QCOMPARE(Messages::pendingAnswers(), 0);
        QCOMPARE(Messages::history().last().text,
                 QStringLiteral("Die Konfiguration sollte erneut übertragen werden. Möchten Sie die Übertragung starten?"));
        QCOMPARE(transfers.count(), 0);
        // The hooks outlive this test while the windows do not, so the function installed by the
        // wiring is emptied before the locals are destroyed.
        Link::linkHooks().searchAndShowSetup = {};
    }

    void actuatorManagerOpensFromTheMenuAndReportsBack()
    {
        Configuration cfg;
        TForm1 form(cfg);
        form.startUp(CommandLine({QStringLiteral("harbix")}));
        // Whatever startup did to the changed flag is dropped here, so that isChanged() below
        // reports on the manager alone.
        cfg.clearChanged();
        auto *item = form.findChild<QAction *>(QStringLiteral("MI_ActuatorManager"));
        QVERIFY(item && item->isEnabled());
        TForm9 *manager = form.actuatorManager();
        QVERIFY(manager);
        // Startup already puts nodes into the configuration, so the test compares with this count
        // instead of a fixed number.
        const int before = cfg.actuators.childCount();

        // "Abbrechen" restores what was there when the window opened.
        QTimer::singleShot(0, manager, [manager] {
            manager->newZone();
            manager->findChild<QPushButton *>(QStringLiteral("BT_Cancel"))->click();
        });
        // The trigger returns only when the manager has been closed. The zero timer therefore has
        // to be set before it: it fires inside the manager's own event loop and presses the button
        // that ends it. Set afterwards, it would never get its turn and the test would hang here.
        item->trigger();
        QCOMPARE(cfg.actuators.childCount(), before);
        QVERIFY(!cfg.isChanged());

        // OK keeps the new zone and marks the configuration changed.
        QTimer::singleShot(0, manager, [manager] {
            manager->newZone();
            manager->findChild<QPushButton *>(QStringLiteral("BT_OK"))->click();
        });
        item->trigger();
        QCOMPARE(cfg.actuators.childCount(), before + 1);
        // The new zone is expected as the last child, behind the nodes that were there before.
        QVERIFY(cfg.actuators.children().back()->data.isZone());
        QVERIFY(cfg.isChanged());
    }

    // What the manager takes from the rest of the program: a zone picture chosen there is
    // prepared for the web pages, and the camera "Test" puts the dynamic-DNS address the
    // setup window shows in place of "myip".
    void actuatorManagerUsesThePictureImportAndTheSetup()
    {
        Configuration cfg;
        TForm1 form(cfg);
        form.startUp(CommandLine({QStringLiteral("harbix")}));
        DeviceListModel list;
        EventChannel events(list);
        TForm14 setup(&events, list, &form);
        WireSetupWindow(form, cfg, events, setup);
        setup.findChild<QCheckBox *>(QStringLiteral("cb_useDNS"))->setChecked(true);
        // The host name repeats the MAC without dashes and in lower case: 00-04-A3-12-34-56 gives
        // 0004a3123456. The box for using DNS is ticked first, and the next line confirms that the
        // window now offers an address.
        setup.setMacAndDns(QStringLiteral("00-04-A3-12-34-56"), QStringLiteral("http://0004a3123456.dyn.test"));
        QVERIFY(!setup.dynDnsAddress().isEmpty());

        const QString picture = m_dir.filePath(QStringLiteral("garten.jpg"));
        // The width of 800 lies between the two results expected below: one copy has to shrink to
        // 540 and the other has to grow to 1280, so a plain file copy would fail both checks. The
        // pixels are left unset because only the size matters.
        QVERIFY(QImage(800, 400, QImage::Format_RGB32).save(picture, "JPG"));
        TForm9 *manager = form.actuatorManager();
        QVERIFY(manager);
        QString opened;
        // The two hooks stand in for the file dialog and the browser, neither of which a test
        // could operate. The picture path is captured by value, while the opened address is
        // written into the local variable that is compared at the end.
        manager->hooks().chooseFile = [picture](bool, const QString &, const QString &) { return picture; };
        manager->hooks().openUrl = [&opened](const QString &url) { opened = url; };
        // The order of the steps matters. The node is focused first because the picture and the
        // camera belong to the focused node, the address is typed before "Test" reads it, and OK
        // comes last because it closes the window and lets the trigger below return.
        QTimer::singleShot(0, manager, [manager, &cfg] {
            manager->focusNode(cfg.actuators.firstChild());
            manager->findChild<QAction *>(QStringLiteral("mi_BackgroundChoose"))->trigger();
            manager->setOpenPage(ManagerPage::Camera);
            manager->findChild<QLineEdit *>(QStringLiteral("ED_CameraUrl"))->setText(QStringLiteral("myip:8080/snap.jpg"));
            manager->findChild<QPushButton *>(QStringLiteral("BT_CameraTest"))->click();
            manager->findChild<QPushButton *>(QStringLiteral("BT_OK"))->click();
        });
        form.findChild<QAction *>(QStringLiteral("MI_ActuatorManager"))->trigger();

        // The node keeps the bare file name, not the path of the chosen picture. The same name is
        // then looked up in two folders, which hold the picture at different widths.
        QCOMPARE(cfg.actuators.firstChild()->data.Background, QStringLiteral("garten.jpg"));
        const QImage local(QDir(AppPaths::userDataFolder()).filePath(QStringLiteral("Theme 2/pic/garten.jpg")));
        QCOMPARE(local.width(), 540);
        const QImage cloud(QDir(AppPaths::userDataFolder()).filePath(QStringLiteral("cloud/pic/garten.jpg")));
        QCOMPARE(cloud.width(), 1280);
        QCOMPARE(opened, QStringLiteral("http://0004a3123456.dyn.test:8080/snap.jpg"));
    }

    void brokenZoneFileOnTheCommandLineSaysSo()
    {
        const QString path = m_dir.filePath(QStringLiteral("Broken.hbz"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zone file");
        f.close();
        int fresh = 0;
        {
            // A start without a file gives the number of nodes to expect. The inner scope ends
            // this configuration and its form before the start with the broken file.
            Configuration plain;
            TForm1 plainForm(plain);
            plainForm.startUp(CommandLine({QStringLiteral("harbix")}));
            fresh = plain.actuators.childCount();
        }
        Configuration cfg;
        TForm1 form(cfg);
        Messages::clearHistory();
        // Queued before startUp because the message appears while startUp is running. A pending
        // count of 0 afterwards shows that a message took the answer.
        Messages::setNextAnswer(Messages::Answer::Ok);
        form.startUp(CommandLine({QStringLiteral("harbix"), path}));
        QCOMPARE(Messages::pendingAnswers(), 0);
        QVERIFY(!Messages::history().isEmpty());
        // A file that cannot be read must leave the same number of nodes as a start without one,
        // whatever that number is.
        QCOMPARE(cfg.actuators.childCount(), fresh);
    }

    // The status read of a chosen gateway selects the main window's two radio mode lists.
    void statusReadSelectsTheReceiverModes()
    {
        const QString address = QStringLiteral("127.0.0.97");
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe is closed again so that the gateway
        // can bind the same number, which is needed in advance for the gateway's arguments and is
        // also used for the access data.
        QVERIFY(probe.listen(QHostAddress(address), 0));
        const QString port = QString::number(probe.serverPort());
        probe.close();
        // The reply ends after the firmware line, so only the status read names the modes.
        GatewaySim gateway({QStringLiteral("--http-port"), port, QStringLiteral("--lines"), QStringLiteral("3"),
                            QStringLiteral("--mode433"), QStringLiteral("1"), QStringLiteral("--mode868"), QStringLiteral("2")},
                           address);
        QVERIFY2(gateway.start(), qPrintable(gateway.error()));

        Configuration cfg;
        TForm1 form(cfg);
        form.startUp(CommandLine({QStringLiteral("harbix")}));
        auto *m433 = form.findChild<QComboBox *>(QStringLiteral("cb_mode433"));
        auto *m868 = form.findChild<QComboBox *>(QStringLiteral("cb_mode868"));
        QVERIFY(m433 && m868);
        // Both lists start at 0, which differs from the modes 1 and 2 that the gateway reports, so
        // a match below can only come from the status read.
        m433->setCurrentIndex(0);
        m868->setCurrentIndex(0);
        DeviceListModel &list = DeviceListModel::instance();
        list.clear();
        list.add(gateway.address(), true);
        // The gateway listens on a port chosen at run time. The access data must name it before
        // the entry is selected, because selecting starts the read.
        CurrentAccess::set(AccessData{QString(), QString(), port});
        EventChannel events(list);
        QVERIFY(events.open(gateway.udpPort(), false));
        TForm14 setup(&events, list, &form);
        WireSetupWindow(form, cfg, events, setup);
        // Comes after the wiring, so that the main window is already connected when the answer
        // arrives. The answer needs the event loop, hence the polling below.
        events.selectEntry(gateway.address());
        QTRY_COMPARE(m433->currentIndex(), 1);
        QTRY_COMPARE(m868->currentIndex(), 2);
        list.clear();
        CurrentAccess::set(AccessData{QString(), QString(), QStringLiteral("80")});
    }

    void transferFromAnExtenderSelectsTheMaster()
    {
        // Master and extender answer on the same ports at their own addresses, with their
        // own MACs.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        const QString port = QString::number(probe.serverPort());
        probe.close();
        // The replies end after the MAC and firmware lines (no port line), so the access
        // data keep the test's port.
        GatewaySim master({QStringLiteral("--http-port"), port, QStringLiteral("--lines"), QStringLiteral("3"),
                           QStringLiteral("--mac"), QStringLiteral("0004A3000002")});
        QVERIFY2(master.start(), qPrintable(master.error()));
        // The extender is given the UDP port of the master, so the master has to be running first.
        // A single event channel opened on that port then serves both.
        GatewaySim extender({QStringLiteral("--http-port"), port, QStringLiteral("--lines"), QStringLiteral("3"),
                             QStringLiteral("--mac"), QStringLiteral("0004A3000003")},
                            QStringLiteral("127.0.0.3"), master.udpPort());
        QVERIFY2(extender.start(), qPrintable(extender.error()));
        IniFile ini = IniFile::harbix();
        // These two entries record which address is the master and which the extender. They must
        // be stored before the transfer starts from the extender.
        ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Master IP"), master.address());
        ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Extender IP 1"), extender.address());

        Configuration cfg;
        TForm1 form(cfg);
        form.startUp(CommandLine({QStringLiteral("harbix")}));
        Model::BuildSampleConfiguration(cfg);
        // The sample was written straight into the configuration, so the form has to be told that
        // its content was replaced.
        form.configurationReplaced();
        DeviceListModel &list = DeviceListModel::instance();
        list.clear();
        list.add(master.address(), true);
        list.add(extender.address(), true);
        CurrentAccess::set(AccessData{QString(), QString(), port});
        EventChannel events(list);
        QVERIFY(events.open(master.udpPort(), false));
        TForm14 setup(&events, list, &form);
        WireSetupWindow(form, cfg, events, setup);
        events.selectEntry(extender.address());
        // Waiting for the extender's MAC makes sure that the extender is the selected device when
        // the transfer begins. Only then does the master's MAC at the end show a change of
        // selection.
        QTRY_COMPARE(setup.macLabel(), QStringLiteral("00-04-A3-00-00-03"));

        // Every message box of the transfer is closed.
        QTimer closer;
        // A modal box runs its own event loop, in which this timer keeps firing. It can therefore
        // close boxes even while the click below has not yet returned.
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->accept();
        });
        closer.start(20);
        // The spy is connected before the click, so that the end of the transfer cannot be missed.
        QSignalSpy done(&TransferPipelineInstance(), &TransferPipeline::finished);
        QTest::mouseClick(form.transferButton(), Qt::LeftButton);
        QVERIFY(done.wait(30000));
        // The master was selected as a choice in the list is: stored as the last device and
        // asked for its values, so the setup window shows it.
        QCOMPARE(list.currentText(), master.address());
        QCOMPARE(IniFile::harbix().readString(QStringLiteral("Wifi"), QStringLiteral("Last Device")), master.address());
        QCOMPARE(setup.macLabel(), QStringLiteral("00-04-A3-00-00-02"));
        // If there is no such record, the chained lookups fall through empty JSON values to false,
        // so a missing upload fails just like a refused one.
        QVERIFY(master.waitForRecord([](const QJsonObject &r) { return r.value(QStringLiteral("path")).toString() == QLatin1String("/mpfsupload"); })
                    .value(QStringLiteral("upload")).toObject().value(QStringLiteral("accepted")).toBool());
        // The other half of the check: the extender, though selected at the start, must not have
        // received an upload.
        for (const QJsonObject &r : extender.records(QStringLiteral("http")))
            QVERIFY(r.value(QStringLiteral("path")).toString() != QLatin1String("/mpfsupload"));
        cfg.clearChanged();
        list.clear();
    }
};

QTEST_MAIN(TestSetupWiring)
#include "test_setup_wiring.moc"
