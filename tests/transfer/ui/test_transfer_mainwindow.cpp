// "Übertragen" in the main window: the installed transfer runs the pipeline against the
// simulated gateway, shows the progress window and the result message, and gives the
// buttons back; the cloud entry without a password only shows its message.
#include "FakeCloud.h"
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "app/CommandLine.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Secrets.h"
#include "app/ui/TForm1.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "transfer/CloudPath.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TForm24.h"
#include "transfer/ui/TForm5.h"
#include "transfer/ui/TransferUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Clicks the transfer button of a TForm1 and follows the run to its result: one transfer to the
// simulated gateway, one to the fake cloud, and one cloud attempt without a password. Each test
// builds its own Configuration and window, writes the target into the shared DeviceListModel and
// then clicks. The credential store and m_boxes are shared between the tests, so m_boxes is
// emptied before the click and the cloud test takes its login and password out again. A timer
// started in initTestCase closes modal dialogs in the background and collects their texts for the
// comparisons.
class TestTransferMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    MemoryCredentialStore m_store;
    // Holds the LB_Message text of a closed dialog, or its window title when it has no such label,
    // in the order of closing.
    QStringList m_boxes;
    QTimer m_closer;

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        CredentialStore::setInstanceForTesting(&m_store);
        // The expected captions and messages below are German, so the language is fixed here
        // before a window is built.
        Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
        Language::instance().load(Language::german());
        // Every modal message box is read and closed.
        connect(&m_closer, &QTimer::timeout, this, [this] {
            // With no modal widget open the cast gives null and the tick does nothing. A modal
            // dialog runs its own event loop, in which this timer still fires, so a click that
            // opens a dialog can return without a user.
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                if (auto *l = d->findChild<QLabel *>(QStringLiteral("LB_Message")))
                    m_boxes << l->text();
                else
                    m_boxes << d->windowTitle();
                d->accept();
            }
        });
        m_closer.start(20);
    }

    void transferButton()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Configuration cfg;
        TForm1 main(cfg);
        main.startUp(CommandLine({QStringLiteral("harbix")}));
        // The trees are replaced under the window's models: tell it, as opening a file does.
        Model::BuildSampleConfiguration(cfg);
        main.configurationReplaced();
        CurrentAccess::set(AccessData{QString(), QString(), QString::number(sim.httpPort())});
        DeviceListModel::instance().setEditText(sim.address());
        m_boxes.clear();
        // The receiver modes chosen in this session (each switched on the gateway at once)
        // are what the settings push carries, not those stored at the last close.
        auto *mode433 = main.findChild<QComboBox *>(QStringLiteral("cb_mode433"));
        auto *mode868 = main.findChild<QComboBox *>(QStringLiteral("cb_mode868"));
        QVERIFY(mode433 && mode868);
        QCOMPARE(mode433->currentIndex(), 0);
        QCOMPARE(mode868->currentIndex(), 0);
        mode433->setCurrentIndex(1);
        // QComboBox does not emit activated when the index is set by code, so the signal is sent
        // by hand to act like a user's choice.
        emit mode433->activated(1);
        mode868->setCurrentIndex(1);
        emit mode868->activated(1);

        // The spy has to exist before the click, and wait() counts only signals that arrive while
        // it waits. The test therefore also needs the click to return before the pipeline has
        // finished.
        QSignalSpy done(&TransferPipelineInstance(), &TransferPipeline::finished);
        QTest::mouseClick(main.transferButton(), Qt::LeftButton);
        QVERIFY(TransferProgressWindow().isVisible());
        QVERIFY(!main.transferButton()->isEnabled());
        QVERIFY(!main.browserButton()->isEnabled());
        QVERIFY(done.wait(20000));
        // The buttons and the message box are polled for after finished, so the test does not
        // depend on whether they follow within the signal or a little later.
        QTRY_VERIFY_WITH_TIMEOUT(main.transferButton()->isEnabled(), 5000);
        QVERIFY(main.browserButton()->isEnabled());
        QCOMPARE(main.transferButton()->toolTip(), sim.hostWithPort());
        QTRY_VERIFY_WITH_TIMEOUT(!m_boxes.isEmpty(), 5000);
        QVERIFY2(m_boxes.first().startsWith(QStringLiteral("Die Daten wurden erfolgreich übertragen!")), qPrintable(m_boxes.first()));
        // A record without an upload object yields an empty object and then false, so a missing
        // answer fails here just like a refused image.
        QVERIFY(sim.waitForRecord([](const QJsonObject &r) { return r.value(QStringLiteral("path")).toString() == QLatin1String("/mpfsupload"); }).value(QStringLiteral("upload")).toObject().value(QStringLiteral("accepted")).toBool());
        QString push;
        for (const QJsonObject &r : sim.records(QStringLiteral("http")))
            if (r.value(QStringLiteral("body")).toString().startsWith(QLatin1String("mylat=")))
                push = r.value(QStringLiteral("body")).toString();
        // The closing ampersand is part of the pattern, so that a value such as 10 cannot pass for
        // 1.
        QVERIFY2(push.contains(QLatin1String("&mode433=1&mode868=1&")), qPrintable(push));
        cfg.clearChanged();
    }

    // "Übertragen" on the cloud entry: TForm24 shows the login and its four steps, the
    // buttons are given back at the end, and a second click while the transfer is still
    // busy with the service starts no second one.
    void cloudTransfer()
    {
        QVERIFY(FakeCloud::trustTestCertificate());
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        cloud.setAnswer("/dashboard/index.php", 200, "88,00-04-A3-12-34-56");
        IniFile ini = IniFile::harbix();
        QVERIFY(ini.writeString(Transfer::kCloudSection, Transfer::kCloudBaseKey, cloud.baseUrl()));
        QVERIFY(ini.writeString(QStringLiteral("Cloud"), QStringLiteral("Login"), QStringLiteral("ich@x")));
        QVERIFY(m_store.write(Secrets::kCloudPassword, QStringLiteral("pw")));
        // A failed QVERIFY or QCOMPARE leaves the function at once, and the guard still runs then.
        // cloudEntryWithoutPassword needs the password gone. The guard is declared after ini,
        // which it uses by reference, and so runs before ini is destroyed.
        const auto reset = qScopeGuard([&ini, this] {
            ini.writeString(Transfer::kCloudSection, Transfer::kCloudBaseKey, QString());
            ini.writeString(QStringLiteral("Cloud"), QStringLiteral("Login"), QString());
            m_store.remove(Secrets::kCloudPassword);
        });
        Configuration cfg;
        TForm1 main(cfg);
        main.startUp(CommandLine({QStringLiteral("harbix")}));
        Model::BuildSampleConfiguration(cfg);
        main.configurationReplaced();
        DeviceListModel::instance().setEditText(DeviceListModel::cloudCaption());
        m_boxes.clear();
        // Clicked again as soon as the first click gives the event loop a turn.
        int again = 0;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (again < 3 && main.transferButton()->isEnabled()) {
                ++again;
                QTest::mouseClick(main.transferButton(), Qt::LeftButton);
            }
        });
        // An interval of 0 fires on each pass of the event loop. The click below processes events
        // before it returns, which is when the extra clicks, three at the most, get in.
        clicker.start(0);
        QTest::mouseClick(main.transferButton(), Qt::LeftButton);
        clicker.stop();
        // If no tick had found the button enabled, there would have been no second click and the
        // request list below would prove nothing about it.
        QVERIFY(again > 0);

        QList<QByteArray> paths;
        for (const FakeCloudRequest &r : cloud.requests())
            paths << r.path;
        // The whole list is compared, so a second transfer started by the extra clicks would show
        // up as additional requests.
        QCOMPARE(paths, (QList<QByteArray>{"/dashboard/index.php", "/dashboard/index.php", "/dashboard/uploadmpfs.php",
                                           "/dashboard/5/setcmd.php"}));
        TForm24 &w = CloudProgressWindow();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Konfiguration übertragen"));
        QCOMPARE(w.loginLabel()->text(), QStringLiteral("ich@x"));
        const QStringList captions{QStringLiteral("Konfiguration erzeugen"), QStringLiteral("Konfiguration in die Cloud hochladen"),
                                   QStringLiteral("Update Befehl senden"), QStringLiteral("Übertragung beendet")};
        // The captions stand in the order of the CloudBox values, counted from 0, so a new box
        // needs its caption at the same position.
        for (int i = 0; i < CloudBox::Count; ++i) {
            QCOMPARE(w.box(i)->text(), captions.at(i));
            QVERIFY2(w.box(i)->isChecked(), qPrintable(captions.at(i)));
        }
        QVERIFY(main.transferButton()->isEnabled());
        QVERIFY(main.browserButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
        // A successful cloud transfer reports through its window alone; a modal dialog would have
        // left an entry here.
        QCOMPARE(m_boxes, QStringList());
        cfg.clearChanged();
    }

    void cloudEntryWithoutPassword()
    {
        Configuration cfg;
        TForm1 main(cfg);
        main.startUp(CommandLine({QStringLiteral("harbix")}));
        DeviceListModel::instance().setEditText(DeviceListModel::cloudCaption());
        // Removing the file first gives the last check its meaning: if mpfs.bin exists afterwards,
        // this click has created it. A file that is already absent does no harm.
        QFile::remove(AppPaths::inSettings(QStringLiteral("mpfs.bin")));
        m_boxes.clear();
        QTest::mouseClick(main.transferButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_boxes.isEmpty(), 5000);
        QCOMPARE(m_boxes.first(), QStringLiteral("Bitte Cloud Benutzername und Kennwort prüfen!"));
        QVERIFY(!QFile::exists(AppPaths::inSettings(QStringLiteral("mpfs.bin"))));
        cfg.clearChanged();
    }
};

QTEST_MAIN(TestTransferMainWindow)
#include "test_transfer_mainwindow.moc"
