// The function test, the clock window and the register tool joined to the main window:
// the menu items that open them and the system-information window's double click.
#include "app/ui/ProgramWindows.h"
#include "app/ui/TForm1.h"
#include "app/ui/TForm2.h"
#include "base/AppPaths.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "model/Configuration.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// The name of the modal window open() brings up (closed again at once), empty for none.
QString modalOpenedBy(const std::function<void()> &open)
{
    QString name;
    QTimer::singleShot(100, [&name] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            name = m->objectName();
            m->close();
        }
    });
    open();
    QTest::qWait(150);
    return name;
}
}

class TestDiagnosticsWiring : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }

    void menuItemsAndDoubleClickOpenTheWindows()
    {
        Configuration cfg;
        TForm1 form(cfg);
        EventChannel events(DeviceListModel::instance());
        const char *items[] = {"MI_FunctionTest", "MI_TimeTemp", "MI_Register"};
        for (const char *name : items)
            QVERIFY2(form.findChild<QAction *>(QLatin1String(name)), name);
        WireProgramWindows(form, cfg, events);
        // Service staff open the hidden register tool with its shortcut.
        {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.activateWindow();
            QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
            auto *tool = form.findChild<QDialog *>(QStringLiteral("TForm15"));
            QVERIFY(tool);
            QTRY_VERIFY(tool->isVisible());
            tool->hide();
            form.hide();
        }
        // The service items stay hidden (and a hidden action does nothing); shown here as a
        // service build would show them.
        for (const char *name : {"MI_FunctionTest", "MI_Register"}) {
            QAction *a = form.findChild<QAction *>(QLatin1String(name));
            QVERIFY2(!a->isVisible(), name);
            a->setVisible(true);
        }
        for (const char *name : items)
            QVERIFY2(form.findChild<QAction *>(QLatin1String(name))->isEnabled(), name);

        // The register tool is no modal window.
        form.findChild<QAction *>(QStringLiteral("MI_Register"))->trigger();
        auto *registers = form.findChild<QDialog *>(QStringLiteral("TForm15"));
        QVERIFY(registers);
        QTRY_VERIFY(registers->isVisible());
        QVERIFY(!registers->isModal());
        registers->hide();

        QCOMPARE(modalOpenedBy([&form] { form.findChild<QAction *>(QStringLiteral("MI_FunctionTest"))->trigger(); }),
                 QStringLiteral("TForm11"));

        // The clock window wants a gateway first.
        DeviceListModel::instance().clear();
        Messages::clearHistory();
        Messages::clearAnswers();
        Messages::setNextAnswer(Messages::Answer::Ok);
        QCOMPARE(modalOpenedBy([&form] { form.findChild<QAction *>(QStringLiteral("MI_TimeTemp"))->trigger(); }), QString());
        QCOMPARE(Messages::history().size(), 1);
        QCOMPARE(Messages::history().first().text, QStringLiteral("Bitte wählen Sie zunächst einen Domora aus!"));
        // Nothing listens at this address: both status reads fail (their messages answered
        // here), the window opens all the same.
        Messages::setNextAnswer(Messages::Answer::Ok);
        Messages::setNextAnswer(Messages::Answer::Ok);
        DeviceListModel::instance().add(QStringLiteral("127.0.0.84"), true);
        DeviceListModel::instance().selectText(QStringLiteral("127.0.0.84"));
        QCOMPARE(modalOpenedBy([&form] { form.findChild<QAction *>(QStringLiteral("MI_TimeTemp"))->trigger(); }),
                 QStringLiteral("TForm4"));
        QCOMPARE(Messages::pendingAnswers(), 0);
        QVERIFY(Messages::history().last().text.startsWith(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")));
        DeviceListModel::instance().clear();

        // A double click on the group of the system information opens the function test.
        TForm2 *info = form.systemInfo();
        QVERIFY(info);
        info->show();
        auto *group = info->findChild<QGroupBox *>(QStringLiteral("GB_Versions"));
        QVERIFY(group);
        QCOMPARE(modalOpenedBy([group] { QTest::mouseDClick(group, Qt::LeftButton, {}, QPoint(8, 8)); }), QStringLiteral("TForm11"));
        info->hide();
    }
};

QTEST_MAIN(TestDiagnosticsWiring)
#include "test_diagnostics_wiring.moc"
