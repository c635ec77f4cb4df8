// Every window of the program in German, English and Dutch: no label, check box, radio
// button, button, tab or combo-box entry is cut (its text's width by the widget's font
// metrics fits the room the style gives it), on every page of every page control.
//
// The windows are found by themselves: every top-level window that exists once the main
// window has started (it creates the windows that live for the whole run) is checked. A
// window the program's entry makes beside the main window is made in initTestCase as
// main.cpp makes it; one made only on demand is added to onDemandWindows() below, with the
// call that makes it.
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/ShellHooks.h"
#include "app/ui/TForm1.h"
#include "editor/ActionRules.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/ui/TForm14.h"
#include "editor/ui/ActionEditor.h"
#include "model/Configuration.h"
#include "transfer/ui/TForm24.h"
#include "transfer/ui/TForm5.h"
#include "transfer/ui/TransferUi.h"
#include "ElidedTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Windows that are made when first needed, not when the main window starts.
void onDemandWindows()
{
    TransferProgressWindow();
    CloudProgressWindow();
}

// The windows to look at: every top-level widget except popups (menus, tool tips) and
// the question box the message seam builds for each question.
QList<QWidget *> programWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(w) || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup
            || w->inherits("QTipLabel") || w->inherits("QSystemTrayIconSys") || w->inherits("QFileDialog"))
            continue;
        if (w->objectName().isEmpty())
            w->setObjectName(QString::fromLatin1(w->metaObject()->className()));
        out << w;
    }
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->objectName() < b->objectName(); });
    return out;
}

} // namespace

class TestElidedTexts : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    MemoryCredentialStore m_store;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<EventChannel> m_events;
    std::unique_ptr<TForm14> m_setup;

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        if (qEnvironmentVariableIsEmpty("HARBIX_PROGRAM_DIR"))
            AppPaths::setProgramFolderForTesting(qEnvironmentVariable("HARBIX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/data"));
        CredentialStore::setInstanceForTesting(&m_store);
        Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
        Language::instance().load(Language::german());
        ShellHooks::setSendControl([](const QString &) { return true; });
        m_cfg = std::make_unique<Configuration>();
        m_form = std::make_unique<TForm1>(*m_cfg);
        // The windows main.cpp makes beside the main window, before the start-up sequence.
        m_events = std::make_unique<EventChannel>(DeviceListModel::instance());
        m_setup = std::make_unique<TForm14>(m_events.get(), DeviceListModel::instance(), m_form.get());
        WireProgramWindows(*m_form, *m_cfg, *m_events);
        m_form->startUp(CommandLine({QStringLiteral("harbix")}));
        onDemandWindows();
    }
    void cleanupTestCase()
    {
        if (m_form)
            m_form->chooseLanguage(Language::german());
        m_setup.reset();
        m_form.reset();
        m_events.reset();
        m_cfg.reset();
    }

    // The check finds what a user sees cut: a check box, a label, a button and a list entry
    // in rows too narrow for them, and passes the same controls with room.
    void checkFindsCutTexts()
    {
        QWidget w;
        w.setObjectName(QStringLiteral("Probe"));
        auto *row = new QHBoxLayout(&w);
        auto *box = new QCheckBox(QStringLiteral("Anwesenheit simulieren"), &w);
        box->setObjectName(QStringLiteral("CB_Probe"));
        auto *label = new QLabel(QStringLiteral("Aanwezigheid simuleren"), &w);
        label->setObjectName(QStringLiteral("LB_Probe"));
        auto *button = new QPushButton(QStringLiteral("Konfiguration übertragen"), &w);
        button->setObjectName(QStringLiteral("BT_Probe"));
        auto *list = new QComboBox(&w);
        list->setObjectName(QStringLiteral("CB_List"));
        list->addItems({QStringLiteral("egal"), QStringLiteral("maakt niet uit")});
        for (QWidget *c : {static_cast<QWidget *>(box), static_cast<QWidget *>(label), static_cast<QWidget *>(button),
                           static_cast<QWidget *>(list)}) {
            c->setFixedWidth(60);
            row->addWidget(c);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList cut = ElidedTexts::inWindow(&w);
        for (QString &c : cut)
            c = c.section(u':', 0, 0);
        QCOMPARE(cut, QStringList({"Probe/CB_Probe", "Probe/LB_Probe", "Probe/BT_Probe", "Probe/CB_List"}));
        for (QWidget *c : w.findChildren<QWidget *>())
            c->setFixedWidth(400);
        w.resize(1700, w.height());
        QCOMPARE(ElidedTexts::inWindow(&w), QStringList());
    }

    // Every make's command page of the action editor, as the main window shows it.
    void commandPagesNothingCut_data() { nothingCut_data(); }
    void commandPagesNothingCut()
    {
        QFETCH(QString, language);
        m_form->chooseLanguage(language);
        ActuatorNode *zone = m_cfg->actuators.child(0);
        QList<int> indexes;
        int next = 100;
        for (int protocol = 0; protocol < 64; ++protocol) {
            if (!Editor::CommandPageForProtocol(protocol))
                continue;
            for (quint8 switchType : {quint8(0), quint8(1), quint8(10)}) {
                TTreeDataAktor a;
                a.Index = next;
                a.Protocol = quint8(protocol);
                a.SwitchType = switchType;
                zone->appendChild(a);
                indexes << next++;
            }
        }
        m_form->configurationReplaced();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QStringList cut;
        for (int index : std::as_const(indexes)) {
            m_form->actionEditor()->chooseActuator(index);
            for (const QString &c : ElidedTexts::inWindow(m_form.get()))
                if (!cut.contains(c))
                    cut << c;
        }
        for (const QString &c : std::as_const(cut))
            qWarning("%s: %s", qPrintable(language), qPrintable(c));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 cut texts in %2, the first: %3").arg(cut.size()).arg(language, cut.value(0))));
        m_cfg->resetToNew();
        m_form->configurationReplaced();
        m_cfg->clearChanged();
    }

    void nothingCut_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"Deutsch", "English", "Nederlands"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void nothingCut()
    {
        QFETCH(QString, language);
        m_form->chooseLanguage(language);
        QCOMPARE(Language::instance().current(), language);
        const QList<QWidget *> windows = programWindows();
        // The main window and the windows it owns at least.
        QStringList names;
        for (QWidget *w : windows)
            names << w->objectName();
        for (const char *name : {"TForm1", "TForm2", "TForm12", "TForm13", "TForm16", "TForm17", "TForm19", "TForm20", "Form14"})
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(u' ')));
        QVERIFY(windows.size() >= 10);

        // Each window as it looks in this language, for review.
        const QString shots = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots/languages/") + language;
        QDir().mkpath(shots);
        QStringList cut;
        for (QWidget *w : windows) {
            const bool wasVisible = w->isVisible();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            cut << ElidedTexts::inWindow(w);
            if (!qEnvironmentVariableIsEmpty("HARBIX_BUILD_DIR"))
                QVERIFY(w->grab().save(shots + QLatin1Char('/') + w->objectName() + QStringLiteral(".png")));
            if (!wasVisible)
                w->hide();
        }
        for (const QString &c : std::as_const(cut))
            qWarning("%s: %s", qPrintable(language), qPrintable(c));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 cut texts in %2, the first: %3").arg(cut.size()).arg(language, cut.value(0))));
    }
};

QTEST_MAIN(TestElidedTexts)
#include "test_elided_texts.moc"
