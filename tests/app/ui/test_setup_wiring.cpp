#include "app/ui/SetupWiring.h"
#include "app/ui/TForm1.h"
#include "app/CommandLine.h"
#include "base/AppPaths.h"
#include "base/Messages.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/LinkHooks.h"
#include "link/ui/TForm14.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The setup window joined to the main window as the program does at start.
class TestSetupWiring : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }

    void menuItemsOpenTheSetupWindow()
    {
        Configuration cfg;
        TForm1 form(cfg);
        form.startUp(CommandLine({QStringLiteral("harbix")}));
        DeviceListModel list;
        EventChannel events(list);
        TForm14 setup(&events, list, &form);

        auto *setupItem = form.findChild<QAction *>(QStringLiteral("MI_Setup"));
        auto *firmwareItem = form.findChild<QAction *>(QStringLiteral("MI_FirmwareUpdate"));
        QVERIFY(setupItem && firmwareItem);
        QVERIFY(!setupItem->isEnabled());
        WireSetupWindow(form, cfg, events, setup);
        QVERIFY(setupItem->isEnabled());
        QVERIFY(firmwareItem->isEnabled());
        QVERIFY(linkHooks().searchAndShowSetup);

        // A zone with the temperature sensor of channel 3 names that row of the page.
        auto zone = NewZoneNode(1, QStringLiteral("Wohnzimmer"));
        zone->data.SubAddress = 3;
        cfg.actuators.appendChild(std::move(zone));

        firmwareItem->trigger();
        QTRY_VERIFY(setup.isVisible());
        QCOMPARE(setup.currentPage(), SetupPage::Firmware);
        setup.hide();
        setupItem->trigger();
        QTRY_VERIFY(setup.isVisible());
        const auto *row = setup.findChild<QLabel *>(QStringLiteral("LB_n3"));
        QVERIFY(row);
        QVERIFY2(row->text().startsWith(QStringLiteral("Wohnzimmer")), qPrintable(row->text()));
        setup.hide();

        // After a firmware update the program offers a new transfer; Cancel starts none.
        QSignalSpy transfers(&form, &TForm1::transferRequested);
        Messages::clearHistory();
        Messages::setNextAnswer(Messages::Answer::Cancel);
        emit events.retransferSuggested();
        QCOMPARE(Messages::pendingAnswers(), 0);
        QCOMPARE(Messages::history().last().text,
                 QStringLiteral("Die Konfiguration sollte erneut übertragen werden. Möchten Sie die Übertragung starten?"));
        QCOMPARE(transfers.count(), 0);
        linkHooks().searchAndShowSetup = {};
    }
};

QTEST_MAIN(TestSetupWiring)
#include "test_setup_wiring.moc"
