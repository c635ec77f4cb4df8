// The astro window and the Pronto code table opened from the main window's menu items,
// as the program wires them: OK of the astro window stores the shifts, the trigger editor
// shows today's astro time with them and the transfer button is enabled again.
#include "app/CommandLine.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/TForm1.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/Settings.h"
#include "editor/TriggerRules.h"
#include "editor/ui/TriggerEditor.h"
#include "link/Astro.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/ProntoTable.h"
#include "link/ui/TForm10.h"
#include "link/ui/TForm14.h"
#include "link/ui/TForm7.h"
#include "model/Configuration.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

class TestAstroMenus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }
    void menuItemsOpenBothWindows();
};

void TestAstroMenus::menuItemsOpenBothWindows()
{
    Configuration cfg;
    TForm1 form(cfg);
    form.startUp(CommandLine({QStringLiteral("harbix")}));
    DeviceListModel list;
    EventChannel events(list);
    TForm14 setup(&events, list, &form);
    auto *astroItem = form.findChild<QAction *>(QStringLiteral("MI_Astro"));
    auto *prontoItem = form.findChild<QAction *>(QStringLiteral("MI_Pronto"));
    QVERIFY(astroItem && prontoItem);
    QVERIFY(!astroItem->isEnabled());
    QVERIFY(!prontoItem->isEnabled());
    WireAstroWindows(form, cfg, events);
    QVERIFY(astroItem->isEnabled());
    QVERIFY(prontoItem->isEnabled());

    // The Pronto table lists a scene added to the configuration.
    TTreeData scene;
    scene.kind = nkManual;
    scene.sceneNumber = 5;
    cfg.scenes.appendChild(scene);
    prontoItem->trigger();
    auto *pronto = form.findChild<TForm7 *>();
    QVERIFY(pronto);
    QTRY_VERIFY(pronto->isVisible());
    QVERIFY(pronto->isModal());
    QVERIFY(pronto->memo()->toPlainText().contains(QStringLiteral("Taste 5:\n") + Link::ProntoSceneCode(5) + u'\n'));
    QCOMPARE(pronto->memo()->toPlainText(), Link::ProntoTableText(cfg));
    pronto->hide();

    // The trigger editor shows an astro time.
    TriggerEditor *triggers = form.triggerEditor();
    triggers->setCurrentIndex(TriggerEditor::PageTime);
    auto *sunrise = triggers->findChild<QRadioButton *>(QStringLiteral("RB_Sunrise"));
    QVERIFY(sunrise);
    sunrise->setChecked(true);
    auto *shown = triggers->findChild<QLabel *>(QStringLiteral("LB_Sunrise"));
    QVERIFY(shown);
    const QString unshifted = shown->text();

    // The time zone comes from the setup window's selector.
    auto *zone = setup.findChild<QComboBox *>(QStringLiteral("CB_GMT"));
    QVERIFY(zone);
    zone->setCurrentIndex(2);
    form.transferButton()->setEnabled(false);
    astroItem->trigger();
    auto *astro = form.findChild<TForm10 *>();
    QVERIFY(astro);
    QTRY_VERIFY(astro->isVisible());
    QVERIFY(astro->isModal());
    QCOMPARE(astro->astroSettings().gmt, 2);
    astro->findChild<QSlider *>(QStringLiteral("TB_Sunrise"))->setValue(8); // two hours later
    QTest::mouseClick(astro->findChild<QPushButton *>(QStringLiteral("BT_OK")), Qt::LeftButton);
    QVERIFY(!astro->isVisible());
    QCOMPARE(Settings().sunriseMove(), 8);
    QVERIFY(form.transferButton()->isEnabled());

    // Today's time in the trigger editor moved by the shift (the stored time zone is still
    // the default: the setup window has not stored its selection).
    const QDateTime now = Clock::system().now();
    const auto expectedAt = [&cfg](const QDateTime &t) {
        const TwilightPair tw = TwilightTimes(t.date().dayOfYear(), false, Link::ParseCoordinate(cfg.latitude),
                                              Link::ParseCoordinate(cfg.longitude), AstroSettings{8, 0, 1});
        return Editor::AstroNowText(tw.morning, 0, IsSummerTime(t) != 0);
    };
    QVERIFY(shown->text() != unshifted);
    QVERIFY2(shown->text() == expectedAt(now) || shown->text() == expectedAt(Clock::system().now()),
             qPrintable(shown->text()));
}

QTEST_MAIN(TestAstroMenus)
#include "test_astro_menus.moc"
