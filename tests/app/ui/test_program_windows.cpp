// The menu windows joined to the main window as the program does at start: every menu item
// that waited for its window is usable, and each opens the window it names.
#include "app/ui/ProgramWindows.h"
#include "app/ui/SetupWiring.h"
#include "app/ui/TForm1.h"
#include "app/CommandLine.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/Messages.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/ui/TForm14.h"
#include "model/Configuration.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestProgramWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<DeviceListModel> m_list;
    std::unique_ptr<EventChannel> m_events;
    std::unique_ptr<TForm14> m_setup;

    // Triggers the item and returns the class of the window that it showed (a modal one is
    // closed again at once; a window that is only shown is hidden).
    QString windowOpenedBy(QAction *item)
    {
        QString shown;
        const QList<QWidget *> before = visibleWindows();
        QTimer::singleShot(0, this, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(w->metaObject()->className());
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            }
        });
        item->trigger();
        QTest::qWait(50);
        if (shown.isEmpty())
            for (QWidget *w : visibleWindows())
                if (!before.contains(w) && w != m_form.get()) {
                    shown = QString::fromLatin1(w->metaObject()->className());
                    w->hide();
                }
        return shown;
    }
    static QList<QWidget *> visibleWindows()
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow())
                out << w;
        return out;
    }

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_dir.path());
        m_cfg = std::make_unique<Configuration>();
        m_form = std::make_unique<TForm1>(*m_cfg);
        m_form->startUp(CommandLine({QStringLiteral("harbix")}));
        m_list = std::make_unique<DeviceListModel>();
        m_events = std::make_unique<EventChannel>(*m_list);
        m_setup = std::make_unique<TForm14>(m_events.get(), *m_list, m_form.get());
        WireSetupWindow(*m_form, *m_cfg, *m_events, *m_setup);
        WireProgramWindows(*m_form, *m_cfg, *m_events);
    }
    void cleanupTestCase()
    {
        m_setup.reset();
        m_form.reset();
        m_events.reset();
        m_list.reset();
        m_cfg.reset();
    }

    void everyMenuItemIsUsable_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window"); // empty: needs a gateway first, only enabled
        QTest::newRow("setup") << "MI_Setup" << "TForm14";
        QTest::newRow("firmware") << "MI_FirmwareUpdate" << "TForm14";
        QTest::newRow("remote control") << "MI_RemoteControl" << "";
        QTest::newRow("pronto") << "MI_Pronto" << "TForm7";
        QTest::newRow("astro") << "MI_Astro" << "TForm10";
        QTest::newRow("time and temperature") << "MI_TimeTemp" << "";
        QTest::newRow("receiver") << "MI_Receiver" << "";
        QTest::newRow("function test") << "MI_FunctionTest" << "TForm11";
        QTest::newRow("debug") << "MI_Debug" << "TForm18";
        QTest::newRow("register") << "MI_Register" << "TForm15";
    }
    void everyMenuItemIsUsable()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        auto *a = m_form->findChild<QAction *>(item);
        QVERIFY2(a, qPrintable(item));
        // The service items are hidden from users (and Qt keeps a hidden item disabled);
        // shown here as a service build shows them.
        a->setVisible(true);
        QVERIFY2(a->isEnabled(), qPrintable(item));
        if (!window.isEmpty())
            QCOMPARE(windowOpenedBy(a), window);
    }

    // No item of the menu bar is left disabled once the windows are joined (the recent-file
    // entries are hidden until there are recent files; hidden service items were shown above).
    void noDisabledItemLeft()
    {
        QStringList disabled;
        for (QAction *a : m_form->findChildren<QAction *>())
            if (a->objectName().startsWith(QLatin1String("MI_")) && !a->objectName().startsWith(QLatin1String("MI_LF"))
                && a->isVisible() && !a->isEnabled())
                disabled << a->objectName();
        QCOMPARE(disabled, QStringList());
    }
};

QTEST_MAIN(TestProgramWindows)
#include "test_program_windows.moc"
