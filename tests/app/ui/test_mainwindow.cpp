/*
 * Drives a real TForm1 window through QtTest and compares what the user would see with what lands
 * in the configuration, the settings and the files. makeForm builds a fresh configuration and
 * window and runs the start-up with a given command line; the tests then call handlers, click or
 * type. Settings live in a temporary folder, credentials in memory, and message boxes take their
 * answers from a queue that has to be filled before the call that asks. init empties that queue
 * and removes the settings file before a test, and cleanup destroys window and configuration and
 * checks that no answer was left over. Language, program folder, device list, access data and
 * shell hooks belong to the whole process, so a test that changes one puts it back for the tests
 * after it.
 */
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "base/RecentFiles.h"
#include "base/Settings.h"
#include "app/SingleInstance.h"
#include "actuators/ui/TForm22.h"
#include "actuators/ui/TForm9.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/ShellHooks.h"
#include "app/ui/TForm1.h"
#include "app/ui/TForm17.h"
#include "app/ui/TForm19.h"
#include "app/ui/TForm2.h"
#include "app/ui/UpdateNotice.h"
#include "app/ui/WindowTranslation.h"
#include "editor/MarkerLogic.h"
#include "editor/ui/ActionEditor.h"
#include "editor/ui/SceneTreeModel.h"
#include "editor/ui/SceneTreeView.h"
#include "editor/ui/TForm20.h"
#include "editor/ui/TriggerEditor.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "model/ConfigFile.h"
#include "model/ZoneFile.h"
#include "model/Configuration.h"
#include "LargeFixture.h"
#include "PrintedPages.h"
#include "model/TreeData.h"
#include "GatewaySim.h"
#include "ProcessGuard.h"
#include "ElidedTexts.h"
#include "CpuTimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSystemTrayIcon>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QComboBox>
#include <QPrinter>
#include <QImage>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <thread>

namespace {
// Every translatable text of a window tree, keyed by object and slot.
QMap<QString, QString> snapshot(QWidget *root)
{
    // The result is compared with a later snapshot of the same window, so the keys have to come
    // out the same both times. Unnamed widgets get a running number in the order findChildren
    // returns them, which holds as long as no widgets are added or removed in between.
    QMap<QString, QString> out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QSet<QAction *> actions;
    int anon = 0;
    for (QWidget *w : widgets) {
        // Name and class together form the key, for example "BT_Update@QPushButton" for a push
        // button of that name. Widgets without a name become "#0", "#1" and so on, with the class
        // after the at sign. Two widgets with the same name and class would share one entry.
        const QString id = (w->objectName().isEmpty() ? QStringLiteral("#") + QString::number(anon++) : w->objectName())
                           + QLatin1Char('@') + QString::fromLatin1(w->metaObject()->className());
        // windowTitle is read for real windows alone, since the titles of embedded widgets are not
        // displayed.
        if (w->isWindow())
            out[id + ".title"] = w->windowTitle();
        // The casts form one chain, so a widget gives its text through the first matching type.
        // Tab widgets and combo boxes add one entry per page or item, with its index in the key.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out[id + ".text"] = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            out[id + ".text"] = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            out[id + ".title"] = g->title();
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                out[id + ".tab" + QString::number(i)] = t->tabText(i);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                out[id + ".item" + QString::number(i)] = c->itemText(i);
        // An empty tool tip gets no entry. A tip that disappears later is then a missing key,
        // which value() reads as an empty string and the comparison reports as a difference.
        if (!w->toolTip().isEmpty())
            out[id + ".tip"] = w->toolTip();
        // Actions are collected in a set because one action can sit in a menu, a tool bar and a
        // window at once.
        for (QAction *a : w->actions())
            actions.insert(a);
        // A submenu's title belongs to the action that opens it, which is not in the submenu's own
        // list of actions.
        if (auto *m = qobject_cast<QMenu *>(w))
            actions.insert(m->menuAction());
    }
    int n = 0;
    // The text is part of an action's key as well as its value. When an action is translated its
    // old key vanishes, so looking up the German key in an English snapshot gives an empty string
    // and counts as changed.
    for (QAction *a : actions)
        out[QStringLiteral("action:") + (a->objectName().isEmpty() ? QString::number(n++) : a->objectName()) + ":"
            + a->text()] = a->text();
    return out;
}

QString screenshotDir()
{
    // The temporary folder is used when HARBIX_BUILD_DIR is not set. mkpath succeeds when the
    // folder is already there, so this can run before every picture.
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}
QString shot(const char *name) { return screenshotDir() + QLatin1Char('/') + QLatin1String(name); }

// Every record of two configurations, compared: empty when they agree, else the first
// difference.
template<class Node>
QString differentNodes(const Node &a, const Node &b, const QString &where)
{
    // The counts are compared before any child is read, because the loop uses a's count to index
    // into b. The two nodes passed in are not compared themselves, just what hangs below them.
    if (a.childCount() != b.childCount())
        return where + QStringLiteral(": %1 children, expected %2").arg(a.childCount()).arg(b.childCount());
    for (int i = 0; i < a.childCount(); ++i) {
        // The path grows with the depth: a difference in the third child of the second scene is
        // reported as "scenes/1/2: record differs", counted from 0.
        const QString at = where + QLatin1Char('/') + QString::number(i);
        if (!(a.child(i)->data == b.child(i)->data))
            return at + QStringLiteral(": record differs");
        // A node's own record is compared before its children, so the first difference reported is
        // the topmost one on its branch.
        const QString d = differentNodes(*a.child(i), *b.child(i), at);
        if (!d.isEmpty())
            return d;
    }
    return {};
}
QString differentRecords(const Configuration &a, const Configuration &b)
{
    // Each later group is compared only while no difference has been found, so the text names one
    // place. File name and changed flag are left out; tests that care about them check them
    // separately.
    QString d = differentNodes(a.scenes, b.scenes, QStringLiteral("scenes"));
    if (d.isEmpty())
        d = differentNodes(a.actuators, b.actuators, QStringLiteral("actuators"));
    if (d.isEmpty() && a.markers != b.markers)
        d = QStringLiteral("markers differ");
    if (d.isEmpty()
        && (a.fs20HouseCode != b.fs20HouseCode || a.shortPressScene != b.shortPressScene
            || a.longPressScene != b.longPressScene || a.powerLossScene != b.powerLossScene
            || a.hideUnnamedMarkers != b.hideUnnamedMarkers || a.longitude != b.longitude || a.latitude != b.latitude))
        d = QStringLiteral("configuration-wide values differ");
    return d;
}

// Message texts are compared in German because the tests run with German loaded unless they switch
// the language themselves.
const QString kNeedSaveText = QStringLiteral("Die Konfiguration hat sich geändert. Möchten Sie speichern?");

// Twelve hex digits of a random UUID keep the single-instance name apart from a copy of the
// program or another test running on the same machine.
QString uniqueName() { return QStringLiteral("hxmain-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }
}

// Fixture for all tests of the main window. Configuration and window are made anew by makeForm,
// also several times within one test, which then acts like restarting the program with the same
// settings folder.
class TestMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    // Registered by pointer in initTestCase, so it has to live as long as the test object.
    MemoryCredentialStore m_store;
    // Declared before the window, which is constructed with a reference to it. Members are
    // destroyed in reverse order, so the window goes first and does not outlive its configuration.
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<TForm1> m_form;
    QStringList m_sent;

    TForm1 &form() { return *m_form; }
    Configuration &cfg() { return *m_cfg; }

    // The questions asked so far (German texts) and the messages shown.
    static QStringList asked() { return requests(true); }
    static QStringList shown() { return requests(false); }
    // A request with exactly the OK button counts as a message, and one with any other set of
    // buttons as a question. The texts come in the order in which they were requested since the
    // history was last cleared.
    static QStringList requests(bool questions)
    {
        QStringList out;
        for (const Messages::Request &r : Messages::history())
            if ((r.buttons != Messages::OkButton) == questions)
                out << r.text;
        return out;
    }
    // The next question or message gets this answer instead of a box.
    static void answer(Messages::Answer a) { Messages::setNextAnswer(a); }

    // The first argument stands for the program's name, as in a real command line, so files and
    // switches follow from the second on. Anything start-up reads from the settings has to be
    // written before this call.
    void makeForm(const QStringList &args = {QStringLiteral("harbix")})
    {
        // The old window goes before its configuration is replaced, since it still refers to it.
        m_form.reset();
        m_cfg = std::make_unique<Configuration>();
        m_form = std::make_unique<TForm1>(*m_cfg);
        m_form->startUp(CommandLine(args));
    }

    // A screenshot of the shown window after its layout followed the last change.
    void saveShot(const char *name)
    {
        // Showing, waiting for the exposure and handling pending events come before the grab,
        // because layouts and late updates are done in the event loop. A failed check ends this
        // helper alone: QtTest records the failure and the calling test goes on.
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QCoreApplication::processEvents();
        // What the screenshot shows has no cut text.
        QCOMPARE(ElidedTexts::inWindow(&form()), QStringList());
        QVERIFY(form().grab().save(shot(name)));
    }

    // Every page tab of the two editors is shown in full at the window's start width.
    void checkNothingCut()
    {
        // PC_Event holds the pages for the triggers, PC_Actions those for the actions. The tab
        // names differ in length between languages, so this is called after a switch as well.
        for (const char *name : {"PC_Event", "PC_Actions"}) {
            auto *pages = form().findChild<QTabWidget *>(QLatin1String(name));
            QVERIFY2(pages, name);
            QTabBar *bar = pages->tabBar();
            for (int i = 0; i < bar->count(); ++i) {
                // A hidden tab takes no room, so its rectangle says nothing about cut text.
                if (!bar->isTabVisible(i))
                    continue;
                const QRect r = bar->tabRect(i);
                // QRect::right() is the last pixel inside the rectangle, hence the strict
                // comparison: in a bar 300 wide a tab from 200 with width 100 ends at 299 and
                // passes, with width 101 it ends at 300 and fails. The second condition catches a
                // tab that lies inside the bar but is narrower than its text.
                QVERIFY2(r.right() < bar->width() && r.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                         qPrintable(bar->tabText(i)));
            }
        }
    }

    // Named controls in German and English, compared exactly, texts set at run time among
    // them: after the switch, after texts were set in English, and after switching back.
    QString shownText(const QString &spec)
    {
        // "name", "name#tab", "tree:header0", "tree:5" (row 5), "tree:1.2/1" (its child 2, column 1)
        const QAbstractItemModel *model = form().tree()->model();
        // "tree:header" has 11 characters, so the rest is the column number. This is tested before
        // the shorter "tree:", which would match too.
        if (spec.startsWith(QLatin1String("tree:header")))
            return model->headerData(spec.mid(11).toInt(), Qt::Horizontal).toString();
        if (spec.startsWith(QLatin1String("tree:"))) {
            // For "tree:1.2/1" the split at the slash gives "1.2" and "1", and the split at the
            // dot gives the rows 1 and 2. Without a slash value(1) is empty and toInt makes it
            // column 0.
            const QStringList place = spec.mid(5).split(u'/');
            const QStringList rows = place.first().split(u'.');
            const int column = place.value(1).toInt();
            // Children hang below column 0 of their parent, so with two rows the parent index uses
            // column 0 and the wanted column applies to the child. "tree:1.2/1" becomes index(1,
            // 0) and then index(2, 1) below it.
            QModelIndex at = model->index(rows.first().toInt(), rows.size() > 1 ? 0 : column);
            if (rows.size() > 1)
                at = model->index(rows.at(1).toInt(), column, at);
            return at.data().toString();
        }
        // "PC_Event#1" names page 1 of a tab widget. A name without a number sign would read page
        // 0.
        const QStringList parts = spec.split(u'#');
        QWidget *w = form().findChild<QWidget *>(parts.first());
        // A missing control gives a readable text instead of a null pointer, so the comparison
        // fails and its message names the control.
        if (!w)
            return QStringLiteral("<no %1>").arg(parts.first());
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            return tabs->tabText(parts.value(1).toInt());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            return g->title();
        // An unsupported control type shows up as its class name in the failed comparison.
        return QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()));
    }
    // One row of expected texts: the control in the notation of shownText and what it has to show
    // in each language.
    struct Shown
    {
        const char *control;
        const char16_t *german;
        const char16_t *english;
    };
    // The stage in "when" goes into the failure text, because the same table is compared many
    // times and the control's name alone would not tell after which switch it went wrong.
    void compareShown(const QList<Shown> &table, bool english, const char *when)
    {
        for (const Shown &row : table) {
            const QString expected = QString::fromUtf16(english ? row.english : row.german);
            const QString got = shownText(QLatin1String(row.control));
            // The four texts go into one arg call, which fills all places in a single pass. A
            // percent sign followed by a digit inside a shown text is therefore not taken for
            // another place.
            QVERIFY2(got == expected, qPrintable(QStringLiteral("%1, %2: \"%3\" != \"%4\"")
                                                     .arg(QLatin1String(when), QLatin1String(row.control), got, expected)));
        }
    }
    // A click runs the same signals as a user's click, so the window itself sets the unit text in
    // the current language.
    void clickPauseKind(const char *name)
    {
        auto *rb = form().findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY(rb);
        rb->click();
    }

    void checkShownTexts()
    {
        // The tree rows rely on the sample configuration: row 0 is a manual scene, row 1 has a
        // pause as its third action, rows 5 and 7 are timers. LB_PauseUnit shows seconds because
        // the short pause is the chosen kind. The decimal comma in "1,5" stays in English.
        const QList<Shown> table = {
            {"BT_Update", u"Übertragen", u"Transfer"},
            {"PC_Event#0", u"Manuelle Szene", u"Manual scene"},
            {"PC_Event#1", u"Zeitsteuerung", u"Timer"},
            {"PC_Actions#0", u"Aktoren", u"Actuators"},
            {"PC_Actions#1", u"Pausen - Wdh.", u"Pauses - rep."},
            {"RB_shortPause", u"Präzise Pause (bis 25 s)", u"Precise pause (up to 25 s)"},
            {"RB_longPause", u"Langzeit Pause (bis 6 h)", u"Long pause (up to 6 h)"},
            {"LB_PauseUnit", u"Sekunden", u"seconds"},
            {"tree:header0", u"Szene", u"Scene"},
            {"tree:header1", u"Beschreibung", u"Description"},
            {"tree:0", u"Szene 1 [S P]", u"Scene 1 [S P]"},
            {"tree:0.0/1", u"AUS", u"OFF"},
            {"tree:1.2", u"Präzise Pause", u"Precise pause"},
            {"tree:1.2/1", u"1,5 Sekunden", u"1,5 seconds"},
            {"tree:5", u"Morgendämmerung (-15) [Mo, Di, Mi, Do, Fr]", u"Dawn (-15) [Mon, Tue, Wed, Thu, Fri]"},
            {"tree:7", u"22:30 [täglich]", u"22:30 [daily]"},
        };
        // The records are filled in behind the window's back, so configurationReplaced has to be
        // called before the tree shows them.
        const auto sample = [this] {
            Model::BuildSampleConfiguration(cfg());
            form().configurationReplaced();
            cfg().clearChanged();
        };
        makeForm();
        sample();
        compareShown(table, false, "German at start");
        form().chooseLanguage(QStringLiteral("English"));
        compareShown(table, true, "English");
        // Texts the window sets while English is in use.
        clickPauseKind("RB_longPause");
        // This proves that the click reached the window and replaced the unit. Choosing the short
        // pause afterwards makes the window write "seconds" anew while English is in use.
        QCOMPARE(shownText(QStringLiteral("LB_PauseUnit")), QStringLiteral("(h:m)"));
        clickPauseKind("RB_shortPause");
        compareShown(table, true, "English, pause kind chosen again");
        // Going back to German shows that a text written during English can still be traced to its
        // German original.
        form().chooseLanguage(QStringLiteral("Deutsch"));
        compareShown(table, false, "back to German");
        form().chooseLanguage(QStringLiteral("English"));
        compareShown(table, true, "English again");
        form().chooseLanguage(QStringLiteral("Deutsch"));
        compareShown(table, false, "German again");

        // A program that starts in English (a fresh settings folder on an English system)
        // builds its windows with English texts; they turn German too.
        Language::instance().load(QStringLiteral("English"));
        // The window has to be built after English was loaded. Its texts are then English from the
        // beginning, and the following switches check that German is found from there as well.
        makeForm();
        sample();
        compareShown(table, true, "started in English");
        form().chooseLanguage(QStringLiteral("Deutsch"));
        compareShown(table, false, "started in English, then German");
        form().chooseLanguage(QStringLiteral("English"));
        compareShown(table, true, "started in English, German, English");
        // The language belongs to the process and outlives this window, so German is restored for
        // the next tests.
        form().chooseLanguage(QStringLiteral("Deutsch"));
    }

private slots:
    void initTestCase()
    {
        // The folders are set before anything reads a setting, so that the user's own settings
        // stay untouched. The language file's path below is worked out from the program folder and
        // therefore comes after it.
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        // With HARBIX_PROGRAM_DIR set the folder is not overridden here; otherwise the data folder
        // of the source tree stands in for the installed program.
        if (qEnvironmentVariableIsEmpty("HARBIX_PROGRAM_DIR"))
            AppPaths::setProgramFolderForTesting(qEnvironmentVariable("HARBIX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/data"));
        CredentialStore::setInstanceForTesting(&m_store);
        Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
        Language::instance().load(Language::german());
        // Texts to be sent to the gateway end up in m_sent instead, and the hook reports success.
        // Tests use the list both to see what was sent and to prove that nothing was.
        ShellHooks::setSendControl([this](const QString &text) {
            m_sent << text;
            return true;
        });
    }

    void init()
    {
        // Runs before every test function and every data row, so questions are counted from zero
        // each time.
        Messages::clearHistory();
        Messages::clearAnswers();
        m_sent.clear();
        // Without the file the settings start from their defaults: no stored window position, no
        // recent files, no counters. Other files in the folder stay, so a test that depends on a
        // file being absent removes it itself.
        QFile::remove(AppPaths::inSettings(QStringLiteral("Harbix.ini")));
    }

    void cleanup()
    {
        // The changed flag is cleared so that taking the window down has nothing to ask about.
        if (m_form)
            m_form->configuration().clearChanged();
        m_form.reset();
        m_cfg.reset();
        // Every answer a test queued was taken by the question it expected.
        const int unused = Messages::pendingAnswers();
        Messages::clearAnswers();
        QCOMPARE(unused, 0);
    }

    void newConfiguration()
    {
        // With no file and no stored settings, start-up gives one manual scene with number 1 and
        // one zone, and counts as unchanged.
        makeForm();
        QCOMPARE(cfg().scenes.childCount(), 1);
        QCOMPARE(int(cfg().scenes.child(0)->data.kind), int(nkManual));
        QCOMPARE(int(cfg().scenes.child(0)->data.sceneNumber), 1);
        QCOMPARE(cfg().actuators.childCount(), 1); // one zone
        QVERIFY(!cfg().isChanged());
        QCOMPARE(form().windowTitle(), QStringLiteral("Harbix"));
        QVERIFY(form().transferButton()->isEnabled());
        // The default width, used because init removed any stored window rectangle.
        QCOMPARE(form().width(), 890);
        QVERIFY(asked().isEmpty());
        // Marking a change shows it in the caption.
        cfg().MarkChanged();
        // The caption is the program's name, a dash, the file name and " *" for a change. Without
        // a file name the middle part is empty, which leaves two spaces before the star.
        QCOMPARE(form().windowTitle(), QStringLiteral("Harbix -  *"));
    }

    void neuOnChangedConfiguration()
    {
        makeForm();
        cfg().scenes.child(0)->data.text = QStringLiteral("Licht");
        cfg().MarkChanged();
        const QString caption = form().windowTitle();
        // Cancel must leave everything as it was: the records, the changed flag and the caption.
        // The checks after the call go through these one by one.
        answer(Messages::Answer::Cancel);
        form().MI_NeuClick();
        QCOMPARE(asked().size(), 1);
        QCOMPARE(asked().at(0), QStringLiteral("Die Konfiguration hat sich geändert. Möchten Sie speichern?"));
        QCOMPARE(Messages::history().last().buttons,
                 unsigned(Messages::YesButton | Messages::NoButton | Messages::CancelButton));
        QVERIFY(cfg().isChanged());
        QCOMPARE(form().windowTitle(), caption);
        QCOMPARE(cfg().scenes.child(0)->data.text, QStringLiteral("Licht"));
        // A second try asks again, so a cancelled question is not remembered as answered.
        answer(Messages::Answer::Cancel);
        form().MI_NeuClick();
        QCOMPARE(asked().size(), 2);
        // No discards the change, and the scene's text is empty again as in a new configuration.
        answer(Messages::Answer::No);
        form().MI_NeuClick();
        QCOMPARE(cfg().scenes.child(0)->data.text, QString());
        QVERIFY(!cfg().isChanged());
    }

    void saveAndReopen()
    {
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        cfg().MarkChanged();
        const QString path = QDir(m_settings.path()).filePath(QStringLiteral("Haus.hbc"));
        // The chooser replaces the file dialog. It returns the path for saving and an empty
        // string, meaning cancelled, for opening.
        form().setFileChooser([&](bool save, const QString &, const QString &) { return save ? path : QString(); });
        QVERIFY(form().MI_SaveAsClick());
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(!cfg().isChanged());
        QCOMPARE(form().windowTitle(), QStringLiteral("Harbix - Haus.hbc"));
        // Saving under a new name also puts the file at the front of the recent list.
        QCOMPARE(RecentFiles::read(IniFile::harbix()).value(0), path);
        // The counts are noted before "Neu" empties the configuration, so the reopened file can be
        // compared with them.
        const int scenes = cfg().scenes.childCount();
        const int zones = cfg().actuators.childCount();

        // The configuration was just saved and is unchanged, so no question may come up and no
        // answer is queued.
        form().MI_NeuClick();
        QVERIFY(asked().isEmpty());
        QCOMPARE(cfg().scenes.childCount(), 1);
        QVERIFY(form().OpenConfiguration(path, true));
        QCOMPARE(cfg().scenes.childCount(), scenes);
        QCOMPARE(cfg().actuators.childCount(), zones);
        QCOMPARE(cfg().fileName, path);
        QVERIFY(!cfg().isChanged());
        // The opened file's actuator list chooses its first actuator, whose command page
        // is shown (not the page for an empty registry), even when another actuator of
        // the same file was chosen before.
        const auto firstActuator = [this] {
            // Zones without actuators are skipped. The 0 returned when there is none is ruled out
            // by the caller, which requires an index above 0.
            for (const auto &zone : cfg().actuators.children())
                if (zone->childCount() > 0)
                    return zone->child(0)->data.Index;
            return 0;
        };
        // Used after the first opening and again after another actuator was chosen, since the
        // second case would pass unnoticed if the list simply kept its selection.
        const auto checkFirstChosen = [&] {
            QVERIFY(firstActuator() > 0);
            QCOMPARE(form().actionEditor()->chosenActuatorIndex(), firstActuator());
            auto *pages = form().findChild<QTabWidget *>(QStringLiteral("PC_Aktoren"));
            QVERIFY(pages && pages->isVisibleTo(form().actionEditor()));
            QVERIFY(pages->currentWidget()->objectName() != QLatin1String("TS_New"));
            QVERIFY(pages->isTabVisible(pages->currentIndex()));
        };
        checkFirstChosen();
        const ActuatorNode *lastZone = cfg().actuators.child(cfg().actuators.childCount() - 1);
        QVERIFY(lastZone->childCount() > 0);
        // The last actuator of the last zone is as far from the first as the file allows. The
        // check after it makes sure the two really differ, otherwise reopening would prove
        // nothing.
        form().actionEditor()->chooseActuator(lastZone->child(lastZone->childCount() - 1)->data.Index);
        QVERIFY(form().actionEditor()->chosenActuatorIndex() != firstActuator());
        QVERIFY(form().OpenConfiguration(path, true));
        checkFirstChosen();
        // Every record came back as it was built.
        Configuration built;
        Model::BuildSampleConfiguration(built);
        QCOMPARE(cfg().scenes.childCount(), built.scenes.childCount());
        for (int i = 0; i < built.scenes.childCount(); ++i) {
            const SceneNode *a = cfg().scenes.child(i), *b = built.scenes.child(i);
            QVERIFY2(a->data == b->data, qPrintable(QString::number(i)));
            QCOMPARE(a->childCount(), b->childCount());
            for (int j = 0; j < b->childCount(); ++j)
                QVERIFY(a->child(j)->data == b->child(j)->data);
        }
        QVERIFY(cfg().markers == built.markers);

        // "Speichern" with a document path saves without asking for a file.
        cfg().scenes.child(0)->data.text = QStringLiteral("Geändert");
        cfg().MarkChanged();
        // qFatal ends the test program, so a dialog that should not appear cannot pass as a
        // cancelled one.
        form().setFileChooser([](bool, const QString &, const QString &) -> QString {
            qFatal("no dialog expected");
            return {};
        });
        QVERIFY(form().MI_SaveClick());
        // The file is read into a separate configuration, which proves that the text reached the
        // disk and not just the window.
        Configuration again;
        QVERIFY(LoadConfiguration(path, again).ok);
        QCOMPARE(again.scenes.child(0)->data.text, QStringLiteral("Geändert"));

        // A missing file is refused with a message and leaves the configuration.
        answer(Messages::Answer::Ok);
        QVERIFY(!form().OpenConfiguration(path + QStringLiteral(".missing"), true));
        QCOMPARE(cfg().fileName, path);
        // shown() holds all messages of this test, so the comparison with a single entry also
        // proves that the steps before ran without one.
        QCOMPARE(shown(), QStringList{QStringLiteral("Die Datei existiert nicht!")});
    }

    void failedOpenKeepsConfiguration_data()
    {
        // Positive values cut at a fixed number of bytes. The two negative ones are marks that the
        // test itself interprets.
        QTest::addColumn<int>("cut"); // bytes of the good file kept; -1: not a configuration at all
        QTest::newRow("not a configuration") << -1;
        QTest::newRow("header only") << 40;
        QTest::newRow("cut in the scene tree") << 300;
        QTest::newRow("cut in the registry") << -2; // the last quarter missing
    }
    void failedOpenKeepsConfiguration()
    {
        QFETCH(int, cut);
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        cfg().MarkChanged();
        // A good file is saved first: its bytes are the raw material for the damaged ones, and its
        // name is what the window has to keep.
        const QString good = QDir(m_settings.path()).filePath(QStringLiteral("Gut.hbc"));
        form().setFileChooser([&](bool save, const QString &, const QString &) { return save ? good : QString(); });
        QVERIFY(form().MI_SaveAsClick());
        QFile gf(good);
        QVERIFY(gf.open(QIODevice::ReadOnly));
        const QByteArray bytes = gf.readAll();
        gf.close();
        // An edit not yet saved: it, the changed flag and the caption must survive.
        cfg().scenes.child(0)->data.text = QStringLiteral("Ungespeichert");
        cfg().MarkChanged();
        // A deep copy taken before the failed attempts. copyValuesTo hands over the
        // configuration-wide values; the scenes and zones are cloned one by one, so later changes
        // to the window's own nodes cannot reach the copy.
        Configuration before;
        cfg().copyValuesTo(before);
        for (const auto &t : cfg().scenes.children())
            before.scenes.appendChild(t->clone());
        for (const auto &z : cfg().actuators.children())
            before.actuators.appendChild(z->clone());
        const QString caption = form().windowTitle();
        const QStringList recent = RecentFiles::read(IniFile::harbix());

        // Four bad files would push the good ones out of the recent list.
        for (int i = 0; i < 4; ++i) {
            const QString bad = QDir(m_settings.path()).filePath(QStringLiteral("Kaputt%1.hbc").arg(i));
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The mark -1 writes plain text and -2 keeps three quarters, so a file of 4000 bytes
            // is cut to 3000. Other values are the number of bytes kept from the start.
            if (cut == -1)
                f.write(QByteArray("Das ist keine Konfiguration, sondern ein Brief.").repeated(20));
            else
                f.write(bytes.left(cut == -2 ? bytes.size() * 3 / 4 : cut));
            f.close();
            // Cleared in every round, so the comparison below sees the one message of this file.
            Messages::clearHistory();
            answer(Messages::Answer::No); // do not save the changes first
            answer(Messages::Answer::Ok); // the wrong-format message
            QVERIFY(!form().OpenConfiguration(bad, true));
            QCOMPARE(shown(), QStringList{QStringLiteral("Die Datei konnte nicht geladen werden, da das Datenformat nicht stimmt!")});
            QCOMPARE(int(Messages::history().last().kind), int(Messages::Kind::Warning));
        }
        // A loader that filled the shown configuration step by step would leave part of the broken
        // file here. The comparison covers all records, not just the edited one.
        const QString diff = differentRecords(cfg(), before);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(cfg().scenes.child(0)->data.text, QStringLiteral("Ungespeichert"));
        QVERIFY(cfg().isChanged());
        QCOMPARE(cfg().fileName, good);
        QCOMPARE(form().windowTitle(), caption);
        QCOMPARE(RecentFiles::read(IniFile::harbix()), recent);
        // The tree must agree with the kept configuration too, not just the data behind it.
        QCOMPARE(form().tree()->sceneModel()->rowCount(), before.scenes.childCount());
    }

    void startWithFileArgument()
    {
        // The file is written without a window, so everything checked afterwards comes from
        // start-up alone.
        Configuration sample;
        Model::BuildSampleConfiguration(sample);
        const QString path = QDir(m_settings.path()).filePath(QStringLiteral("Start.hbc"));
        QVERIFY(SaveConfiguration(path, sample));
        makeForm({QStringLiteral("harbix"), path});
        QCOMPARE(cfg().fileName, path);
        QCOMPARE(cfg().scenes.childCount(), sample.scenes.childCount());
        const QString diff = differentRecords(cfg(), sample);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(form().windowTitle(), QStringLiteral("Harbix - Start.hbc"));
        // A file that is not a configuration: the new configuration stays, nothing half loaded.
        const QString bad = QDir(m_settings.path()).filePath(QStringLiteral("Kaputt.hbc"));
        // Reads the good file back in one expression, with an empty array if it cannot be opened.
        // Half of it gives a file that begins correctly and then breaks off.
        QByteArray half = QFileInfo(path).size() > 0 ? [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }() : QByteArray();
        half.truncate(half.size() / 2);
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(half) == half.size());
        out.close();
        makeForm({QStringLiteral("harbix"), bad});
        // One scene and one zone are what a new configuration has, so records read before the
        // break would show up in these counts.
        QCOMPARE(cfg().scenes.childCount(), 1);
        QCOMPARE(cfg().actuators.childCount(), 1);
        QVERIFY(cfg().fileName.isEmpty());
        QVERIFY(!cfg().isChanged());
        // A missing file argument is ignored: the new configuration stays.
        makeForm({QStringLiteral("harbix"), path + QStringLiteral("x")});
        QCOMPARE(cfg().scenes.childCount(), 1);
        QVERIFY(cfg().fileName.isEmpty());
    }

    // A zone file as the first argument is imported into the configuration that is shown:
    // the new one, or the last one when that is opened at start.
    void startWithZoneFile_data()
    {
        QTest::addColumn<bool>("withLastFile");
        QTest::newRow("no last file") << false;
        QTest::newRow("last file opened") << true;
    }
    void startWithZoneFile()
    {
        QFETCH(bool, withLastFile);
        Configuration sample;
        Model::BuildSampleConfiguration(sample);
        const QString last = QDir(m_settings.path()).filePath(QStringLiteral("Zuletzt.hbc"));
        QVERIFY(SaveConfiguration(last, sample));
        const QString zone = QDir(m_settings.path()).filePath(QStringLiteral("Wohnzimmer.hbz"));
        const ActuatorNode &exported = *sample.actuators.child(0);
        QVERIFY(exported.childCount() > 0);
        // One zone of the sample is exported on its own, and importing it must bring back its name
        // and number of actuators.
        QVERIFY(Model::SaveZoneFile(zone, sample, exported));
        if (withLastFile) {
            // The settings file was removed by init, so this entry is the front of the recent list
            // and the file that start-up opens.
            IniFile ini = IniFile::harbix();
            RecentFiles::add(ini, last);
        }
        makeForm({QStringLiteral("harbix"), zone});
        // Once start-up is done the manager shows the imported zone as a modal window.
        QString shownZone;
        bool modal = false;
        // Queued after makeForm, so it runs from the event loop once the modal window is up. It
        // has to reject that window, because the wait below would not return while the window's
        // own loop is running.
        QTimer::singleShot(0, this, [&] {
            if (auto *manager = qobject_cast<TForm9 *>(QApplication::activeModalWidget())) {
                modal = true;
                if (const ActuatorNode *n = manager->focusedNode())
                    shownZone = n->data.Name;
                manager->reject();
            }
        });
        // Runs the event loop. The lambda writes to local variables by reference, which are still
        // alive during this wait.
        QTest::qWait(50);
        QVERIFY(modal);
        QCOMPARE(shownZone, exported.data.Name);
        // The imported zone is appended, so its index equals the number of zones before it: 1 for
        // a new configuration, the sample's count when the last file was opened.
        const int before = withLastFile ? sample.actuators.childCount() : 1;
        QCOMPARE(cfg().fileName, withLastFile ? last : QString());
        QCOMPARE(cfg().actuators.childCount(), before + 1);
        const ActuatorNode *imported = cfg().actuators.child(before);
        QCOMPARE(imported->data.Name, exported.data.Name);
        QCOMPARE(imported->childCount(), exported.childCount());
        // Not saved yet: closing asks.
        QVERIFY(cfg().isChanged());
        QVERIFY(form().windowTitle().endsWith(QStringLiteral(" *")));
    }

    void translationRoundTrip()
    {
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        form().configurationReplaced();
        // Without the language file the switches below would have nothing to translate to, so its
        // presence is checked first.
        QVERIFY(Language::instance().available().contains(QStringLiteral("English")));
        // Every page once shown (pages build parts of themselves when first shown), nothing cut.
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QCOMPARE(ElidedTexts::inWindow(&form()), QStringList());
        const QMap<QString, QString> german = snapshot(&form());
        QCOMPARE(form().transferButton()->text(), QStringLiteral("Übertragen"));

        form().chooseLanguage(QStringLiteral("English"));
        QCOMPARE(Language::instance().current(), QStringLiteral("English"));
        QVERIFY(form().transferButton()->text() != QStringLiteral("Übertragen"));
        const QMap<QString, QString> english = snapshot(&form());
        int changedTexts = 0;
        // A key that is missing in English counts as changed as well, which is how translated
        // actions are counted. The limit of 40 is a lower bound showing that the whole window was
        // translated and not just a few controls.
        for (auto it = german.begin(); it != german.end(); ++it)
            if (english.value(it.key()) != it.value())
                ++changedTexts;
        QVERIFY2(changedTexts > 40, qPrintable(QString::number(changedTexts)));
        saveShot("main_window_en.png");

        // English -> Dutch equals German -> Dutch: texts return to German first.
        form().chooseLanguage(QStringLiteral("Nederlands"));
        // Kept for the comparison with the Dutch texts reached straight from German further down.
        const QMap<QString, QString> dutchViaEnglish = snapshot(&form());
        QCoreApplication::processEvents();
        checkNothingCut();
        form().chooseLanguage(QStringLiteral("Deutsch"));
        QCOMPARE(Language::instance().current(), QStringLiteral("Deutsch"));
        const QMap<QString, QString> back = snapshot(&form());
        // Every German text has to come back exactly. The keys are taken from the first snapshot,
        // so a text that vanished fails here too.
        for (auto it = german.begin(); it != german.end(); ++it)
            QVERIFY2(back.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + back.value(it.key()) + " != " + it.value()));
        saveShot("main_window_de.png");
        form().chooseLanguage(QStringLiteral("Nederlands"));
        // Compares the complete maps, keys included, so neither an extra nor a missing text
        // passes.
        QCOMPARE(snapshot(&form()), dutchViaEnglish);
        form().chooseLanguage(QStringLiteral("Deutsch"));
        // The choice in the menu is stored at once, without closing the window.
        QCOMPARE(IniFile::harbix().readString("Config", "Language"), QStringLiteral("Deutsch"));
        checkShownTexts();
    }

    // Qt's own dialogs and buttons follow the language menu; key names in shortcuts stay
    // German for German and English for every other language.
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("buttons"); // Yes, No, Cancel, Save
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("Deutsch") << "Deutsch" << QStringList{"Ja", "Nein", "Abbrechen", "Speichern"} << "Suchen in:"
                                 << "Strg+Entf";
        QTest::newRow("English") << "English" << QStringList{"Yes", "No", "Cancel", "Save"} << "Look in:" << "Ctrl+Del";
        QTest::newRow("Nederlands") << "Nederlands" << QStringList{"Ja", "Nee", "Annuleren", "Opslaan"} << "Zoeken in:"
                                    << "Ctrl+Del";
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, buttons);
        QFETCH(QString, lookIn);
        QFETCH(QString, shortcut);
        makeForm();
        // Through English first, so that each row switches.
        form().chooseLanguage(language == QLatin1String("English") ? QStringLiteral("Nederlands") : QStringLiteral("English"));
        // The switch to another language before this one matters, because choosing the language
        // already in use might change nothing and hide a missing translator.
        form().chooseLanguage(language);
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QStringList shown;
        // The ampersands marking the keyboard shortcuts are removed, since their place may differ
        // while the word is right.
        for (QDialogButtonBox::StandardButton b :
             {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Cancel, QDialogButtonBox::Save})
            shown << box.button(b)->text().remove(u'&');
        QCOMPARE(shown, buttons);
        // Asks the installed translators directly, with the context Qt's file dialog uses, so no
        // dialog needs to be opened.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Delete).toString(QKeySequence::NativeText), shortcut);
        form().chooseLanguage(QStringLiteral("Deutsch"));
    }

    // The program's face is set once for the application: every control shows it (fixed-
    // pitch ones excepted), windows made later too, without a font of their own on each.
    void fontsSetOnce()
    {
        makeForm();
        const QString family = UiFontFamily();
        QCOMPARE(QApplication::font().family(), family);
        int own = 0, all = 0;
        // All top-level windows are searched, not just the main one, since the program's other
        // windows have to follow the same font.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QWidget *w : top->findChildren<QWidget *>()) {
                // Both the requested font and the one the system found are asked, as either can be
                // fixed-pitch.
                if (w->font().fixedPitch() || QFontInfo(w->font()).fixedPitch())
                    continue;
                ++all;
                // QFontInfo gives the font actually used. Comparing the requested names would fail
                // or pass wrongly where the system replaces a family.
                QVERIFY2(QFontInfo(w->font()).family() == QFontInfo(QApplication::font()).family(),
                         qPrintable(w->objectName() + ": " + w->font().family()));
                // The mask has this bit when the widget, or a parent it inherits from, had a
                // family set explicitly. A family that comes from the application font leaves it
                // clear.
                own += (w->font().resolveMask() & QFont::FamilyResolved) ? 1 : 0;
            }
        // Makes sure the loop saw a full window, because with no widgets the checks in it would
        // all pass.
        QVERIFY(all > 100);
        QVERIFY2(own < 10, qPrintable(QString::number(own)));
        QLabel later(QStringLiteral("Später"));
        QCOMPARE(QFontInfo(later.font()).family(), QFontInfo(QApplication::font()).family());
    }

    void closingAsksAndCleansUp()
    {
        makeForm();
        const QString undo = AppPaths::inSettings(QStringLiteral("~1.tmp"));
        const QString snap = AppPaths::inSettings(QStringLiteral("~config.tmp"));
        // Opening for writing is enough to create the two empty files, whose removal at the end
        // shows that a completed close cleans up.
        for (const QString &p : {undo, snap}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        cfg().MarkChanged();
        answer(Messages::Answer::Cancel);
        // close() returns false when the window refuses. After Cancel it stays visible and its
        // temporary files are still needed.
        QVERIFY(!form().close());
        QVERIFY(form().isVisible());
        QVERIFY(QFileInfo::exists(undo));
        // "Ja" with a save that is cancelled keeps the program open.
        answer(Messages::Answer::Yes);
        // The configuration has no file name yet, so saving has to ask for one, and the empty
        // string cancels that.
        form().setFileChooser([](bool, const QString &, const QString &) { return QString(); });
        QVERIFY(!form().close());
        QVERIFY(cfg().isChanged());
        answer(Messages::Answer::No);
        // Moving the window before it closes gives the stored rectangle a position of its own.
        form().move(40, 30);
        QVERIFY(form().close());
        // One question for each of the three attempts; the cancelled save did not ask a second
        // time.
        QCOMPARE(asked().size(), 3);
        QVERIFY(!QFileInfo::exists(undo));
        QVERIFY(!QFileInfo::exists(snap));
        // Read through a new object after closing, so the values come from what the window stored.
        const Settings s;
        QVERIFY(s.windowRect().has_value());
        QCOMPARE(s.windowRect()->width(), form().width());
        QCOMPARE(s.windowState(), 0);
    }

    // A description still being typed in the tree when the user saves, closes or starts
    // anew is part of the configuration: it is saved, or the save question is asked.
    void typedDescriptionIsKept_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Ctrl+S in the description") << QStringLiteral("save key");
        QTest::newRow("Speichern unter") << QStringLiteral("save as");
        QTest::newRow("closing") << QStringLiteral("close");
        QTest::newRow("Neu") << QStringLiteral("neu");
    }
    void typedDescriptionIsKept()
    {
        QFETCH(QString, command);
        makeForm();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        const QString path = QDir(m_settings.path()).filePath(QStringLiteral("Beschreibung.hbc"));
        // The rows share one settings folder, so a file left by the row before could make a failed
        // save look successful.
        QFile::remove(path);
        form().setFileChooser([&](bool save, const QString &, const QString &) { return save ? path : QString(); });
        SceneNode *scene = cfg().scenes.child(0);
        form().tree()->setFocusedNode(scene);
        // Opens the editor in the tree's description column as a user would find it; the text
        // typed below stays in the line edit until something commits it.
        form().tree()->startDescriptionEdit(scene);
        auto *editor = form().tree()->findChild<QLineEdit *>(QStringLiteral("ED_Description"));
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, "Wohnzimmer");
        // The condition the whole test rests on: the configuration does not know about the typed
        // text yet. The commands below have to fetch it before they look at the changed flag.
        QVERIFY(!cfg().isChanged());

        if (command.startsWith(QLatin1String("save"))) {
            // The key goes to the line edit itself, which has the focus, so Ctrl+S has to work
            // while the description is being edited.
            if (command == QLatin1String("save key"))
                QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            else
                QVERIFY(form().MI_SaveAsClick());
            QVERIFY(QFileInfo(path).isFile());
            Configuration saved;
            QVERIFY(LoadConfiguration(path, saved).ok);
            QCOMPARE(saved.scenes.child(0)->data.text, QStringLiteral("Wohnzimmer"));
            QVERIFY(!cfg().isChanged());
            QVERIFY(asked().isEmpty());
        } else {
            // Cancel keeps the window and the configuration, so the committed text can be checked
            // afterwards.
            answer(Messages::Answer::Cancel);
            if (command == QLatin1String("close"))
                QVERIFY(!form().close());
            else
                form().MI_NeuClick();
            // Exactly one question, even though the change became known during this very command.
            QCOMPARE(asked(), QStringList{kNeedSaveText});
            QCOMPARE(cfg().scenes.child(0)->data.text, QStringLiteral("Wohnzimmer"));
            QVERIFY(cfg().isChanged());
        }
    }

    void geometryRestore_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("centredX");
        QTest::addColumn<bool>("centredY");
        QTest::newRow("stored") << 10 << 20 << false << false;
        QTest::newRow("negative top") << 10 << -50 << false << true;
        QTest::newRow("beyond the screen") << 100000 << 20 << true << false;
    }
    void geometryRestore()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, centredX);
        QFETCH(bool, centredY);
        {
            // The settings object goes out of scope before the window is made and reads the
            // values.
            Settings s;
            s.setWindowRect(QRect(x, y, 900, 740));
            s.setWindowState(0);
        }
        makeForm();
        const QRect avail = form().screen()->availableGeometry();
        QCOMPARE(form().size(), QSize(900, 740));
        // Half of the free room goes to each side: with 1920 available pixels and a width of 900
        // the window starts 510 from the left edge of the area.
        const int cx = avail.left() + (avail.width() - 900) / 2;
        const int cy = avail.top() + (avail.height() - 740) / 2;
        // The axes are decided separately. A window stored above the screen keeps its stored x and
        // is centred in height alone, and one far to the right keeps its y.
        QCOMPARE(form().frameGeometry().x(), centredX ? cx : x);
        QCOMPARE(form().frameGeometry().y(), centredY ? cy : y);
    }

    void requestFromSecondStart()
    {
        makeForm();
        const QString name = uniqueName();
        SingleInstance first(name);
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        // Connected before the spy below. Slots run in the order of their connection, so the
        // window has handled the command line by the time the spy notes it.
        connect(&first, &SingleInstance::commandLineReceived, &form(), &TForm1::handleForwardedCommandLine);
        SingleInstance second(name);
        QCOMPARE(second.start(), SingleInstance::Role::Secondary);
        bool delivered = false;
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        // Sending runs in its own thread because the receiving side needs this thread's event
        // loop, which received.wait keeps running. The result is read after the join, when the
        // other thread no longer writes it.
        std::thread t([&] { delivered = second.sendToPrimary({"harbix", "/request:fs20=1234ABCD"}); });
        QVERIFY(received.wait(5000));
        t.join();
        QVERIFY(delivered);
        QCOMPARE(m_sent, QStringList{"fs20=1234ABCD"});

        // Without arguments the running copy comes to the front and sends nothing.
        form().hide();
        std::thread t2([&] { delivered = second.sendToPrimary({"harbix"}); });
        // The spy already holds one entry; wait returns when another one arrives.
        QVERIFY(received.wait(5000));
        t2.join();
        QVERIFY(form().isVisible());
        // A file argument is neither opened nor sent.
        form().handleForwardedCommandLine({"harbix", "/tmp/some.hbc"});
        // Still the one request from the first part.
        QCOMPARE(m_sent.size(), 1);
        QVERIFY(cfg().fileName.isEmpty());
    }

    void requestAtStartIsSentOnce()
    {
        makeForm({QStringLiteral("harbix"), QStringLiteral("/request:ledonrf=1")});
        // Start-up may hand over the request from the event loop, so the list is polled for a
        // while instead of being compared at once.
        QTRY_COMPARE(m_sent, QStringList{"ledonrf=1"});
        // Nothing of the request lands in the settings file.
        QVERIFY(!IniFile::harbix().hasKey(QStringLiteral("Command Line"), QStringLiteral("Parameter")));
        // Time for a second sending, which would otherwise come after the test has ended and go
        // unnoticed.
        QTest::qWait(50);
        QCOMPARE(m_sent.size(), 1);
    }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        // The rows fit 100 times the first part, 10 times the second and the third added: "9.4"
        // gives 940 and "9.4.1" gives 941. "9.10" gives 900 + 100 = 1000, so it counts as newer
        // than 9.4 although it would be smaller as a decimal number. Without a dot the number is
        // taken as it stands.
        QTest::newRow("program") << "9.4" << 940;
        QTest::newRow("two digit minor") << "9.10" << 1000;
        QTest::newRow("three parts") << "9.4.1" << 941;
        QTest::newRow("no dot") << "10" << 10;
        QTest::newRow("garbage part") << "9.x" << 900;
        QTest::newRow("empty") << "" << 0;
    }
    void versionNumbers()
    {
        QFETCH(QString, text);
        QTEST(VersionNumber(text), "number");
    }

    void updateNotice_data()
    {
        // "stored" is the start counter before the check and "written" the one after it. A stored
        // 4 makes this the fifth start, which sets the counter back to 0 whether or not a newer
        // version exists; any question depends on the version.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("written");
        QTest::newRow("fifth start, newer") << 4 << "9.10" << true << 0;
        QTest::newRow("fifth start, same") << 4 << "9.4" << false << 0;
        QTest::newRow("fifth start, unknown") << 4 << "" << false << 0;
        QTest::newRow("first start") << 0 << "9.10" << false << 1;
    }
    void updateNotice()
    {
        QFETCH(int, stored);
        QFETCH(QString, newest);
        QFETCH(bool, asks);
        QFETCH(int, written);
        makeForm();
        Settings().setUpdateMessageCount(stored);
        // Queued either way, so that a wrong question cannot wait for a click.
        answer(Messages::Answer::Cancel);
        form().updateCheckFinished(newest);
        QCOMPARE(!asked().isEmpty(), asks);
        // The queued answer is gone exactly when a question took it.
        QCOMPARE(Messages::pendingAnswers(), asks ? 0 : 1);
        Messages::clearAnswers();
        QCOMPARE(Settings().updateMessageCount(), written);
        if (asks) {
            QVERIFY(asked().at(0).startsWith(QStringLiteral("Es ist eine neue Version von Harbix verfügbar!\n\n")));
            // Once per run.
            Settings().setUpdateMessageCount(4);
            answer(Messages::Answer::Cancel);
            form().updateCheckFinished(newest);
            QCOMPARE(asked().size(), 1);
            Messages::clearAnswers();
        }
    }

    void portField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // A port has at most 65535 as its value: "6553" with a 5 gives 65535 and is accepted, with
        // a 6 it gives 65536 and is refused. With everything selected the typed digit replaces the
        // text, so "12345" becomes "1".
        QTest::newRow("digit") << "80" << false << "8" << true;
        QTest::newRow("letter") << "80" << false << "a" << false;
        QTest::newRow("too large") << "6553" << false << "6" << false;
        QTest::newRow("largest") << "6553" << false << "5" << true;
        QTest::newRow("five characters") << "12345" << false << "1" << false;
        QTest::newRow("all selected replaces") << "12345" << true << "1" << true;
    }
    void portField()
    {
        QFETCH(QString, text);
        QFETCH(bool, all);
        QFETCH(QString, typed);
        // The text's length is passed as the cursor position, so the character would be added at
        // the end. The key code is the character's own code, which is the same as Qt's for digits.
        QTEST(TForm19::acceptsKey(text, all, int(text.size()), typed.at(0).unicode(), Qt::NoModifier, typed), "accepted");
    }

    void balloonAtMostTenTimes()
    {
        // Adds up how often noteMinimised returned true. Of the 6 + 5 calls in two runs 10 may do
        // so, so the last one has to return false.
        int shown = 0;
        makeForm();
        for (int i = 0; i < 6; ++i)
            shown += form().noteMinimised();
        // Closing is what carries the counter over to the next window.
        QVERIFY(form().close());
        // The next run goes on counting from the stored value.
        makeForm();
        for (int i = 0; i < 5; ++i)
            shown += form().noteMinimised();
        QCOMPARE(shown, 10);
        QVERIFY(form().close());
        QCOMPARE(Settings().showBalloonCount(), 10);
    }

    void receiverModesRestoredAndStored()
    {
        {
            // Two different values, both unlike 0, so that a mix-up of the lists or an ignored
            // setting would show.
            Settings s;
            s.setMode433(1);
            s.setMode868(2);
        }
        makeForm();
        auto *m433 = form().findChild<QComboBox *>(QStringLiteral("cb_mode433"));
        auto *m868 = form().findChild<QComboBox *>(QStringLiteral("cb_mode868"));
        QVERIFY(m433 && m868);
        QCOMPARE(m433->currentIndex(), 1);
        QCOMPARE(m868->currentIndex(), 2);
        QVERIFY(m_sent.isEmpty()); // restoring sends nothing
        // Stands for the user choosing other modes. The order is 433 first and 868 second, as the
        // stored values below show.
        emit form().triggerEditor()->receiverModeChanged(0, 1);
        QVERIFY(form().close());
        QCOMPARE(Settings().mode433(), 0);
        QCOMPARE(Settings().mode868(), 1);
    }

    void hiddenStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("autostart");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("normal") << QStringList{"harbix"} << false << false;
        QTest::newRow("minimize") << QStringList{"harbix", "/minimize"} << false << true;
        QTest::newRow("autostart") << QStringList{"harbix"} << true << true;
    }
    void hiddenStart()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, autostart);
        // Written before makeForm, because start-up decides whether to show the window.
        IniFile::harbix().writeBool("Config", "Autostart", autostart);
        makeForm(args);
        QFETCH(bool, hidden);
        QCOMPARE(form().startsHidden(), hidden);
        // Hidden in the notification area, or minimised where there is none.
        const bool outOfSight = !form().isVisible() || form().isMinimized();
        QCOMPARE(outOfSight, hidden);
        if (hidden && !QSystemTrayIcon::isSystemTrayAvailable())
            QVERIFY(form().isMinimized());
    }

    void shortcutKeyNamesFollowLanguage()
    {
        makeForm();
        // The key names are looked up on each toString call, so one unchanged object gives the
        // German and the English name in turn.
        const QKeySequence key(Qt::CTRL | Qt::Key_Delete);
        QCOMPARE(key.toString(QKeySequence::NativeText), QStringLiteral("Strg+Entf"));
        form().chooseLanguage(QStringLiteral("English"));
        QCOMPARE(key.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Del"));
        QVERIFY(form().findChild<QAction *>(QStringLiteral("MI_New"))->text() != QStringLiteral("Neu"));
        form().chooseLanguage(QStringLiteral("Deutsch"));
        QCOMPARE(form().findChild<QAction *>(QStringLiteral("MI_New"))->text(), QStringLiteral("Neu"));
    }

    void themesAndBackground()
    {
        QTemporaryDir program;
        // There is no folder for theme 3, so the stored 3 has nothing to refer to and the menu has
        // to leave it out. The pic folders are where the scaled pictures belong.
        for (const char *d : {"Theme 1", "Theme 2/pic", "Theme 4", "cloud/pic"})
            QVERIFY(QDir().mkpath(program.filePath(QLatin1String(d))));
        // The picture beside the pic folder is the one that removing the user's background goes
        // back to. Its size of 300 by 200 tells it apart from the chosen picture later.
        QImage original(300, 200, QImage::Format_RGB32);
        original.fill(Qt::darkGreen);
        QVERIFY(original.save(program.filePath("Theme 2/back.jpg"), "JPEG"));
        QImage picture(2000, 1000, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString chosen = program.filePath("holiday.jpg");
        QVERIFY(picture.save(chosen, "JPEG"));
        // The folder in use is noted here and restored at the end, before the temporary one
        // disappears.
        const QString keep = AppPaths::programFolder();
        // Comes before makeForm, since the window takes its theme entries from the folders found
        // there.
        AppPaths::setProgramFolderForTesting(program.path());
        IniFile::harbix().writeInteger("Config", "Theme", 3); // a stored 3 becomes 1
        makeForm();
        QStringList themes;
        // The name's beginning could match a menu entry that is no theme, so checkable entries
        // alone are taken. They are sorted below because the search order is no part of what is
        // tested.
        for (QAction *a : form().findChildren<QAction *>())
            if (a->objectName().startsWith(QStringLiteral("MI_Theme")) && a->isCheckable()) {
                themes << a->text();
                if (a->text() == QStringLiteral("Thema 1"))
                    QVERIFY(a->isChecked());
            }
        themes.sort();
        QCOMPARE(themes, (QStringList{"Thema 1", "Thema 2", "Thema 4"}));
        form().chooseTheme(4);
        QCOMPARE(Settings().theme(), 4);

        // The shipped data stay as installed: the pictures go to the user's copies in the
        // settings folder, which the readers take first.
        const auto listing = [&] {
            // Each entry holds path and size, so an added or removed file shows, and so does a
            // file rewritten with another size.
            QStringList out;
            QDirIterator it(program.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
            }
            out.sort();
            return out;
        };
        const QStringList shipped = listing();
        const QDir user(QDir(m_settings.path()).filePath(QStringLiteral("userdata")));
        QVERIFY(form().setBackgroundPicture(chosen));
        // The 2000 by 1000 picture keeps its 2:1 shape in both copies: 540 by 270 for the theme
        // and 1280 by 640 for the cloud pages.
        QCOMPARE(QImage(user.filePath("Theme 2/pic/back.jpg")).size(), QSize(540, 270));
        QCOMPARE(QImage(user.filePath("cloud/pic/back.jpg")).size(), QSize(1280, 640));
        QCOMPARE(AppPaths::findData(QStringLiteral("Theme 2/pic/back.jpg")), user.filePath("Theme 2/pic/back.jpg"));
        QCOMPARE(listing(), shipped);
        QVERIFY(form().webContentChanged());
        form().MI_RemoveBackgroundClick();
        // With the user's copy gone, the same name leads to a picture of the original's size
        // again.
        QCOMPARE(QImage(AppPaths::findData(QStringLiteral("Theme 2/pic/back.jpg"))).size(), QSize(300, 200));
        QVERIFY(!QFileInfo::exists(user.filePath("cloud/pic/back.jpg")));
        // Neither folder has this picture now; the lookup then names the place in the program
        // folder.
        QCOMPARE(AppPaths::findData(QStringLiteral("cloud/pic/back.jpg")), program.filePath("cloud/pic/back.jpg"));
        QCOMPARE(listing(), shipped);
        form().close();
        AppPaths::setProgramFolderForTesting(keep);
    }

    void clickOnEmptyTreeSpace_data()
    {
        QTest::addColumn<int>("start"); // 0 nothing focused ("Neu"), 1 a scene, 2 an action, 3 a scene clicked
        QTest::addColumn<bool>("focusElsewhere");
        QTest::newRow("after Neu") << 0 << false;
        QTest::newRow("scene focused") << 1 << false;
        QTest::newRow("action focused") << 2 << false;
        QTest::newRow("action focused, typing elsewhere") << 2 << true;
        QTest::newRow("after Neu, typing elsewhere") << 0 << true;
        QTest::newRow("scene clicked") << 3 << false;
        QTest::newRow("scene clicked, typing elsewhere") << 3 << true;
    }
    void clickOnEmptyTreeSpace()
    {
        QFETCH(int, start);
        QFETCH(bool, focusElsewhere);
        makeForm();
        if (start > 0) {
            // The sample fills the tree, because a new configuration's scene has no action that
            // could be focused.
            Model::BuildSampleConfiguration(cfg());
            form().configurationReplaced();
            SceneNode *scene = cfg().scenes.child(0);
            QVERIFY(scene->childCount() > 0);
            form().tree()->setFocusedNode(start == 1 ? scene : scene->child(0));
        }
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        if (start == 3) {
            // Clicked with the mouse, as a user does.
            Model::BuildSampleConfiguration(cfg());
            // The tree is built anew, which drops the focus set above, so it is the click alone
            // that focuses a row.
            form().configurationReplaced();
            QCoreApplication::processEvents();
            // A row has a usable rectangle after the pending layout was done, which is why the
            // events are handled first.
            const QRect row = form().tree()->visualRect(form().tree()->sceneModel()->index(1, 0));
            QTest::mouseClick(form().tree()->viewport(), Qt::LeftButton, {}, row.center());
            QVERIFY(form().tree()->focusedNode() == cfg().scenes.child(1));
        }
        // The two cases differ in where the keyboard focus is: with a field elsewhere focused, the
        // click also moves the focus into the tree, and that must not focus a row.
        if (focusElsewhere) {
            auto *edit = form().findChild<QLineEdit *>(QStringLiteral("ED_Nummer"));
            QVERIFY(edit);
            edit->setFocus(Qt::OtherFocusReason);
        } else if (start != 0) {
            form().tree()->setFocus(Qt::OtherFocusReason);
        }
        QCoreApplication::processEvents();
        SceneTreeView *tree = form().tree();
        if (start == 0) // "Neu" leaves no node focused, also once the window is shown
            QVERIFY(!tree->focusedNode());
        // Near the lower left corner, below the last row. The next check makes sure that no row
        // reaches down to it.
        const QPoint empty(10, tree->viewport()->height() - 5);
        QVERIFY(!tree->indexAt(empty).isValid());
        // A hand moves a little while the button is down.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, empty);
        QTest::mouseMove(tree->viewport(), empty + QPoint(3, 1));
        QTest::mouseMove(tree->viewport(), empty + QPoint(6, 2));
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, empty + QPoint(6, 2));
        QCoreApplication::processEvents();
        // The three are kept in different places: the tree's own focused node, Qt's current index
        // and the selection. Clearing one does not clear the others by itself.
        QVERIFY(!tree->focusedNode());
        QVERIFY(!tree->currentIndex().isValid());
        QVERIFY(tree->selectedNodes().empty());
        // Without a focused node there is nothing the editors could update, so their buttons are
        // off and the status text is empty.
        QVERIFY(!form().findChild<QPushButton *>(QStringLiteral("bt_updateButton"))->isEnabled());
        QVERIFY(!form().findChild<QPushButton *>(QStringLiteral("bt_updateAction"))->isEnabled());
        QVERIFY(form().statusText().isEmpty());
        // Keyboard focus in the tree does not bring back a focused row either.
        tree->setFocus(Qt::TabFocusReason);
        // By default a Qt item view that receives the focus without a current row makes one
        // current by itself, so this needs a check of its own.
        QCoreApplication::processEvents();
        QVERIFY(!tree->focusedNode());
        QVERIFY(!form().findChild<QPushButton *>(QStringLiteral("bt_updateButton"))->isEnabled());
    }

    void undoItemsOnlyFromTheMenuBar()
    {
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        form().configurationReplaced();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        SceneTreeView *tree = form().tree();
        tree->setFocusedNode(cfg().scenes.child(0));
        QMenu *menu = tree->contextMenu();
        // Opens the menu in the given way and returns which of the three entries were visible. The
        // timer fires while the menu is open, reads the entries and closes it again, since an
        // opening call that waits for the menu would otherwise not return.
        const auto visibleItems = [&](const std::function<void()> &open) {
            QStringList shownItems;
            QTimer::singleShot(0, this, [&] {
                for (const char *name : {"mi_Undo", "mi_Redo", "mi_Copy"})
                    if (tree->menuAction(QLatin1String(name))->isVisible())
                        shownItems << QLatin1String(name);
                menu->close();
            });
            open();
            // Some ways of opening return at once, with the menu still up. The loop then waits for
            // the timer above, at most 200 times 10 ms.
            for (int i = 0; i < 200 && menu->isVisible(); ++i)
                QTest::qWait(10);
            return shownItems;
        };
        // Shown or not in the menu, Ctrl+Z and Ctrl+Y undo and redo while the tree has the focus.
        const auto keysUndoAndRedo = [&](const char *when) {
            // Back in the main window after the menu, as the user is (the offscreen
            // platform leaves a closed popup the active window).
            QApplication::setActiveWindow(&form());
            QVERIFY2(QApplication::activeWindow() == &form(), when);
            // The count of scenes serves as the measure: adding gives one more, undo takes it
            // back, redo restores it and the last undo leaves the tree as it was for the next
            // round.
            const int before = cfg().scenes.childCount();
            QTest::mouseClick(form().triggerEditor()->addButton(), Qt::LeftButton);
            // A line edit with the focus would use Ctrl+Z for its own text, so an open description
            // editor is closed before the keys are sent to the tree.
            tree->endDescriptionEdit();
            QVERIFY2(cfg().scenes.childCount() == before + 1, when);
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(cfg().scenes.childCount() == before, when);
            QTest::keyClick(tree, Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(cfg().scenes.childCount() == before + 1, when);
            QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(cfg().scenes.childCount() == before, when);
        };
        // The first round shows that the keys work before any menu was opened; the later ones show
        // that hiding the entries does not switch the keys off.
        keysUndoAndRedo("before any menu");
        // From the tree (right click): no undo items.
        const QStringList fromTree = visibleItems([&] {
            // The event goes to the viewport with both local and global position, as a real right
            // click does.
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 10), tree->viewport()->mapToGlobal(QPoint(20, 10)));
            QCoreApplication::sendEvent(tree->viewport(), &e);
        });
        QCOMPARE(fromTree, (QStringList{"mi_Copy"}));
        keysUndoAndRedo("after the tree's menu");
        // From the menu bar ("Bearbeiten"): with them.
        const QStringList fromBar = visibleItems([&] { menu->exec(form().mapToGlobal(QPoint(60, 20))); });
        // The same menu object serves both places, so the entries hidden for the tree have to be
        // visible again here.
        QCOMPARE(fromBar, (QStringList{"mi_Undo", "mi_Redo", "mi_Copy"}));
        keysUndoAndRedo("after the menu bar's menu");
        // And from the tree again.
        QCOMPARE(visibleItems([&] {
                     QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 10), tree->viewport()->mapToGlobal(QPoint(20, 10)));
                     QCoreApplication::sendEvent(tree->viewport(), &e);
                 }),
                 (QStringList{"mi_Copy"}));
        keysUndoAndRedo("after the tree's menu again");
    }

    void neuResetsTheHeaders_data()
    {
        // The rows leave the editors on different pages. header0 is what the first column says
        // before "Neu", which proves that there is something to reset.
        QTest::addColumn<int>("triggerPage");
        QTest::addColumn<int>("actionPage");
        QTest::addColumn<bool>("focusAction");
        QTest::addColumn<QString>("header0");
        QTest::newRow("action focused") << 0 << 0 << true << QStringLiteral("Aktor");
        QTest::newRow("time trigger and pause pages") << 1 << 1 << false << QStringLiteral("Uhrzeit");
        QTest::newRow("sender and marker pages") << 3 << 2 << false << QStringLiteral("Sender ID");
    }
    void neuResetsTheHeaders()
    {
        QFETCH(int, triggerPage);
        QFETCH(int, actionPage);
        QFETCH(bool, focusAction);
        QFETCH(QString, header0);
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        form().configurationReplaced();
        auto *triggers = form().findChild<QTabWidget *>(QStringLiteral("PC_Event"));
        auto *actions = form().findChild<QTabWidget *>(QStringLiteral("PC_Actions"));
        QVERIFY(triggers && actions);
        triggers->setCurrentIndex(triggerPage);
        actions->setCurrentIndex(actionPage);
        SceneNode *scene = cfg().scenes.child(0);
        QVERIFY(scene->childCount() > 0);
        // With an action focused the header names the action's kind; without one it follows the
        // trigger page.
        if (focusAction)
            form().tree()->setFocusedNode(scene->child(0));
        const QAbstractItemModel *m = form().tree()->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), header0);
        // The unchanged configuration lets "Neu" run without its question.
        cfg().clearChanged();
        form().MI_NeuClick();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Szene"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Beschreibung"));
        // The editors start over on their first pages, as the headers say.
        QCOMPARE(triggers->tabText(triggers->currentIndex()), QStringLiteral("Manuelle Szene"));
        QCOMPARE(actions->tabText(actions->currentIndex()), QStringLiteral("Aktoren"));
        QCOMPARE(form().tree()->focusedNode(), nullptr);
        // "Hinzufügen" then adds a manual scene, the next after scene 1.
        form().triggerEditor()->addButton()->click();
        // The scene's kind comes from the page shown, so this also proves that the editor really
        // uses its first page and does not just display its tab.
        QCOMPARE(cfg().scenes.childCount(), 2);
        QCOMPARE(int(cfg().scenes.child(1)->data.kind), int(nkManual));
        QCOMPARE(int(cfg().scenes.child(1)->data.sceneNumber), 2);
    }

    // "Neu" also puts the actuator manager's pages back to their defaults and empties the
    // LAN command window, whatever the user left in them.
    void neuResetsManagerAndLanWindow()
    {
        makeForm();
        EventChannel events(DeviceListModel::instance());
        // The LAN window is looked up as a child of the main window after this call, which
        // connects the command windows with it.
        WireCommandWindows(form(), cfg(), events);
        TForm9 *manager = form().actuatorManager();
        auto *lan = form().findChild<TForm22 *>();
        QVERIFY(manager && lan);
        // A misspelt name ends the test program with a message, because the callers use the
        // pointer without a further check.
        const auto control = [](QWidget *window, const char *name) {
            QWidget *w = window->findChild<QWidget *>(QLatin1String(name));
            if (!w)
                qFatal("no control %s", name);
            return w;
        };
        // What a control shows: a list's or field's text, "an"/"aus" for a box or option.
        const auto shownIn = [&](QWidget *window, const char *name) {
            QWidget *w = control(window, name);
            if (auto *c = qobject_cast<QComboBox *>(w))
                return c->currentText();
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            if (auto *t = qobject_cast<QPlainTextEdit *>(w))
                return t->toPlainText();
            auto *b = qobject_cast<QAbstractButton *>(w);
            return b && b->isChecked() ? QStringLiteral("an") : QStringLiteral("aus");
        };
        // The user chooses a list entry, types into a field, or clicks a box or option.
        const auto operate = [&](QWidget *window, const char *name, const QString &input) {
            QWidget *w = control(window, name);
            if (auto *c = qobject_cast<QComboBox *>(w)) {
                // The entry is found by its text; a missing one fails here with the control's name
                // instead of choosing nothing.
                const int row = c->findText(input);
                QVERIFY2(row >= 0, name);
                c->setCurrentIndex(row);
                // setCurrentIndex does not emit activated, which Qt reserves for a choice by the
                // user, so it is emitted by hand.
                emit c->activated(row);
            } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
                // Deleting and typing by keys emits the signals of a user's edit. Setting the text
                // from code would leave out textEdited.
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Backspace);
                QTest::keyClicks(e, input);
            } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
                QTest::keyClicks(t, input);
            } else {
                qobject_cast<QAbstractButton *>(w)->click();
            }
        };
        // The control that is operated and the one that is checked can differ: choosing "D" in
        // CB_ITHouse also changes ED_ITId, and clicking RB_LAN switches RB_IR off.
        struct Row
        {
            QWidget *window;
            const char *operated;
            QString input;
            const char *checked;
            QString initial;
        };
        const QString on = QStringLiteral("an"), off = QStringLiteral("aus");
        const QList<Row> rows = {
            {manager, "CB_ITHouse", QStringLiteral("D"), "CB_ITHouse", QStringLiteral("A")},
            {manager, "CB_ITHouse", QStringLiteral("D"), "ED_ITId", QStringLiteral("974500")},
            {manager, "ED_FS20House", QStringLiteral("4660"), "ED_FS20House", QStringLiteral("0")},
            {manager, "CB_RomHideLong", {}, "CB_RomHideLong", off},
            {manager, "ED_GiraId", QStringLiteral("A1B"), "ED_GiraId", {}},
            {manager, "RB_LAN", {}, "RB_IR", on},
            {manager, "ED_Key1", QStringLiteral("Licht an"), "ED_Key1", QStringLiteral("EIN")},
            {manager, "CB_SomfyType", QStringLiteral("Dimmer"), "CB_SomfyType", QStringLiteral("Schalter")},
            {lan, "ED_URL", QStringLiteral("192.168.1.20/an"), "ED_URL", {}},
            {lan, "me_daten", QStringLiteral("a=1"), "me_daten", {}},
        };
        // Data are entered for a kind that sends them.
        operate(lan, "RB_POST", {});
        // The defaults are checked before anything is touched, so that the table's "initial"
        // column is known to be right.
        for (const Row &r : rows)
            QVERIFY2(shownIn(r.window, r.checked) == r.initial, r.checked);
        for (const Row &r : rows)
            operate(r.window, r.operated, r.input);
        // Every row must differ now. A control that did not react to the input would otherwise
        // count as properly reset.
        for (const Row &r : rows)
            QVERIFY2(shownIn(r.window, r.checked) != r.initial, r.checked);
        // Keeps "Neu" from asking, since the operated controls may have marked the configuration
        // as changed.
        cfg().clearChanged();
        auto *neu = form().findChild<QAction *>(QStringLiteral("MI_New"));
        QVERIFY(neu);
        neu->trigger();
        // Collected instead of stopping at the first one, so a failure names all controls that
        // were left over.
        QStringList notReset;
        for (const Row &r : rows)
            if (shownIn(r.window, r.checked) != r.initial)
                notReset << QLatin1String(r.checked);
        QCOMPARE(notReset.join(QStringLiteral(", ")), QString());
    }

    void languageSwitchKeepsSplitAndColumns()
    {
        makeForm();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        SceneTreeView *tree = form().tree();
        // The user drags the column border.
        tree->header()->resizeSection(0, 237);
        // The new column width has to be worked into the layout before the tree's own width is
        // taken as the reference.
        QCoreApplication::processEvents();
        const int treeWidth = tree->width();
        const auto choose = [&](const char *name) {
            auto *item = form().findChild<QAction *>(QLatin1String(name));
            QVERIFY2(item, name);
            item->trigger();
            QCoreApplication::processEvents();
        };
        // Each switch starts from the one before, so a small shift per switch would add up and
        // show at the end.
        for (const char *language : {"MI_Lang_English", "MI_Lang_Deutsch", "MI_Lang_Nederlands", "MI_Lang_Deutsch"}) {
            choose(language);
            QCOMPARE(tree->columnWidth(0), 237);
            // Longer texts in the editors may take room from the tree, so it can become narrower
            // for a while but must not grow.
            QVERIFY2(tree->width() <= treeWidth, language);
        }
        // Back in German the split is where it was.
        QCOMPARE(tree->width(), treeWidth);
    }

    void printsTheWholeTree_data()
    {
        // A scene count of 0 stands for the sample configuration. The two rows with five scenes
        // expect at least three pages in both modes, so text that shrank at one resolution would
        // be noticed.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("minPages");
        // The print dialog's printer is high resolution; the text must not grow with it.
        QTest::newRow("high resolution, sample") << int(QPrinter::HighResolution) << 0 << 1;
        QTest::newRow("high resolution, pages") << int(QPrinter::HighResolution) << 5 << 3;
        QTest::newRow("screen resolution, pages") << int(QPrinter::ScreenResolution) << 5 << 3;
    }
    void printsTheWholeTree()
    {
        QFETCH(int, mode);
        QFETCH(int, scenes);
        QFETCH(int, minPages);
        makeForm();
        if (scenes > 0) {
            // The large configuration is cut down from its end, which leaves the first scenes as
            // they were built.
            BuildLargeConfiguration(cfg(), 1);
            while (cfg().scenes.childCount() > scenes)
                cfg().scenes.takeChild(cfg().scenes.childCount() - 1);
        } else {
            Model::BuildSampleConfiguration(cfg());
        }
        form().configurationReplaced();
        QTemporaryDir dir;
        QPrinter printer{static_cast<QPrinter::PrinterMode>(mode)};
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("tree.pdf"));
        QVERIFY(form().printTree(printer));
        QString error;
        // The finished PDF is read back, so the test judges the printed text and not the calls
        // that drew it. An empty list comes with the reason in "error".
        const QList<PrintedPage> pages = ReadPrintedPages(dir.filePath("tree.pdf"), &error);
        QVERIFY2(!pages.isEmpty(), qPrintable(error));
        // The expected rows are derived from the same configuration, and the result is empty when
        // the pages hold them under the header line.
        const QString failed = CheckPrintedTree(pages, QStringLiteral("Szene Beschreibung"), ExpectedTreeRows(cfg()), minPages);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // Printing into a file that cannot be written gives no page: the user is told so.
    void printFailureIsReported()
    {
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        form().configurationReplaced();
        // The folder in this path does not exist, so the file cannot be created.
        const QString file = QDir(m_settings.path()).filePath(QStringLiteral("kein Ordner/Szenen.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        answer(Messages::Answer::Ok);
        QVERIFY(!form().printTree(printer));
        QVERIFY(!QFileInfo::exists(file));
        // One message in the whole test: a failed print is reported once.
        QCOMPARE(Messages::history().size(), 1);
        QCOMPARE(Messages::history().last().text,
                 QStringLiteral("Die Datei konnte nicht geschrieben werden: ") + QDir::toNativeSeparators(file));
        QCOMPARE(int(Messages::history().last().kind), int(Messages::Kind::Critical));
    }

    void markerWindowDocksAndWritesCondition()
    {
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        form().configurationReplaced();
        SceneNode *first = cfg().scenes.child(0);
        form().tree()->setFocusedNode(first);
        // Close to the left edge there is no room for the marker window, so the main window is
        // forced to give way.
        form().move(10, 40);
        cfg().clearChanged();
        form().findChild<QAction *>(QStringLiteral("MI_MarkerSelection"))->trigger();
        TForm20 *w = form().markerWindow();
        QVERIFY(w->isVisible());
        // Left of the main window, as high as it, the main window moved right to make room.
        QCOMPARE(w->frameGeometry().right() + 1, form().frameGeometry().left());
        QCOMPARE(w->frameGeometry().height(), form().frameGeometry().height());
        QVERIFY(form().frameGeometry().left() >= w->frameGeometry().width());
        // Moving the main window keeps it docked.
        form().move(form().x() + 30, form().y() + 5);
        QCOMPARE(w->frameGeometry().right() + 1, form().frameGeometry().left());

        QVERIFY(w->rowList(0)->isEnabled());
        // Entry 1 of a row's list means "on". The change goes straight into the focused scene's
        // record, without a button to confirm it.
        w->rowList(6)->setCurrentIndex(1);
        QCOMPARE(Markers::stateOf(first->data, 6), Markers::State::On);
        QVERIFY(cfg().isChanged());
        QVERIFY(form().windowTitle().endsWith(QStringLiteral(" *")));
        // A focus change shows the other node's condition.
        form().tree()->setFocusedNode(cfg().scenes.child(1));
        // The list's index equals the number of the state, which is why the two can be compared
        // directly.
        QCOMPARE(w->rowList(6)->currentIndex(), int(Markers::stateOf(cfg().scenes.child(1)->data, 6)));
        form().findChild<QAction *>(QStringLiteral("MI_MarkerSelection"))->trigger();
        QVERIFY(!w->isVisible());
        // "Neu" closes it.
        form().findChild<QAction *>(QStringLiteral("MI_MarkerSelection"))->trigger();
        // The condition written above changed the configuration, so "Neu" asks, and No lets it go
        // on.
        answer(Messages::Answer::No);
        form().MI_NeuClick();
        QVERIFY(!w->isVisible());
    }

    void defaultMarkerColoursAsk()
    {
        makeForm();
        // Any value other than the default would do; it shows whether the colours were replaced.
        cfg().markers[3].markerOnColor = 5;
        answer(Messages::Answer::Cancel);
        form().MI_DefaultMarkerColoursClick();
        QCOMPARE(asked().value(0), QStringLiteral("Möchten Sie wirklich aktualisieren?"));
        QCOMPARE(cfg().markers[3].markerOnColor, 5);
        answer(Messages::Answer::Ok);
        form().MI_DefaultMarkerColoursClick();
        QCOMPARE(cfg().markers[3].markerOnColor, 7763711);
        QVERIFY(cfg().isChanged());
        // Cleared so that the flag checked below comes from the second command and not from the
        // colours.
        cfg().clearChanged();
        form().MI_HideUnnamedMarkersClick();
        QVERIFY(cfg().hideUnnamedMarkers);
        QVERIFY(cfg().isChanged());
    }

    void largeConfigurationOpensQuickly()
    {
        makeForm();
        BuildLargeConfiguration(cfg(), 1);
        // CPU time of this process: a loaded machine does not make it fail.
        QElapsedTimer wall;
        // The wall-clock time goes into the printed line alone and decides nothing.
        wall.start();
        CpuTimer t;
        // The building of the records lies before the timer, so what counts is showing them.
        // Expanding and the event loop are included because the rows are laid out there.
        form().configurationReplaced();
        form().tree()->expandAllNodes();
        QCoreApplication::processEvents();
        const qint64 cpu = t.elapsed();
        qInfo("large configuration shown and expanded in %lld ms CPU time, %lld ms wall-clock", cpu, wall.elapsed());
        QVERIFY2(cpu < 5000, qPrintable(QString::number(cpu)));
    }

    void eventChannelReachesTheWindows()
    {
        makeForm();
        EventChannel channel(DeviceListModel::instance());
        form().attachEventChannel(&channel);
        const QHostAddress gateway(QStringLiteral("127.0.0.2"));
        DeviceListModel::instance().add(gateway.toString(), true);
        // The selection comes before the reply: firmware and login data are taken over for the
        // gateway that is selected.
        QVERIFY(DeviceListModel::instance().selectText(gateway.toString()));
        CurrentAccess::set(AccessData{QStringLiteral("admin"), QString(), QStringLiteral("80")});
        form().accessData()->loadFromCurrent();
        // The value before the reply, which shows that the login below was really replaced by it.
        QCOMPARE(form().accessData()->login()->text(), QStringLiteral("admin"));

        // The selected gateway's self-description: firmware for the system information,
        // its login data for the access-data window.
        const QString reply = QStringLiteral("WhoAmI\r\n0004a3a1b2c3\r\nFirmware: 2.35\r\nPort:80\r\nLogin:otto\r\n"
                                             "Pass:geheim\r\nHardware: 1.2\r\nSSID:HomeNet\r\nKind:Domra\r\n");
        // The datagram is handed over directly, so no socket or network is needed.
        channel.handleDatagram(gateway, reply.toLatin1());
        QCOMPARE(form().systemInfo()->findChild<QLabel *>(QStringLiteral("LB_Firmware"))->text(), QStringLiteral("2.35"));
        QCOMPARE(form().systemInfo()->findChild<QLabel *>(QStringLiteral("LB_Hardware"))->text(), QStringLiteral("1.2"));
        QCOMPARE(form().accessData()->login()->text(), QStringLiteral("otto"));
        QCOMPARE(form().accessData()->password()->text(), QStringLiteral("geheim"));
        QCOMPARE(form().portWindow()->port()->text(), QStringLiteral("80"));
        // The transfer button names the gateway it goes to, without the Setup window opened.
        QCOMPARE(form().transferButton()->toolTip(), gateway.toString());
        DeviceListModel::instance().add(QStringLiteral("127.0.0.3"), true);
        // Choosing the other entry and then the first again shows that the tool tip follows the
        // selection and not the last reply.
        channel.selectEntry(QStringLiteral("127.0.0.3"));
        QCOMPARE(form().transferButton()->toolTip(), QStringLiteral("127.0.0.3"));
        channel.selectEntry(gateway.toString());
        QCOMPARE(form().transferButton()->toolTip(), gateway.toString());
        // A received sender code fills the sender page of the trigger editor.
        channel.handleDatagram(gateway, QByteArrayLiteral("rcv,rfit,1000,"));
        // The third field of the datagram becomes the sender's ID; the type shown beside it is
        // derived from the second.
        QCOMPARE(form().findChild<QLineEdit *>(QStringLiteral("ED_SenderID"))->text(), QStringLiteral("1000"));
        QCOMPARE(form().findChild<QLineEdit *>(QStringLiteral("ED_SenderType"))->text(), QStringLiteral("4"));

        // The device list and the access data belong to the process, so they are emptied for the
        // tests that follow.
        DeviceListModel::instance().clear();
        CurrentAccess::set(AccessData{QString(), QString(), QStringLiteral("80")});
    }

    // The selected gateway's self-description names its radio modes; the main window's two
    // mode lists follow them (each line on its own, only the lines the reply has) without
    // sending them back, and they are what is stored at close.
    void gatewayReplySetsReceiverModes_data()
    {
        QTest::addColumn<QStringList>("tail"); // the lines after line 9
        QTest::addColumn<int>("mode433");
        QTest::addColumn<int>("mode868");
        const QStringList th{QStringLiteral("Th433 -80"), QStringLiteral("Th868 -90")};
        QTest::newRow("9 lines: modes untouched") << QStringList() << 1 << 1;
        QTest::newRow("13 lines: line 12 gives the 433 mode") << (th + QStringList{"43342 0"}) << 0 << 1;
        QTest::newRow("13 lines: other line 12 gives mode 1") << (th + QStringList{"43342 1"}) << 1 << 1;
        QTest::newRow("16 lines: line 12 is not the 433 mode")
            << (th + QStringList{"43342 0", "udns 0", "log 0", "mode868 2"}) << 1 << 2;
        // 3 is no valid entry here, and the mode stays at the stored 1.
        QTest::newRow("16 lines: mode868 3 leaves the 868 mode")
            << (th + QStringList{"43342 0", "udns 0", "log 0", "mode868 3"}) << 1 << 1;
        QTest::newRow("17 lines: both modes")
            << (th + QStringList{"43342 1", "udns 0", "log 0", "mode868 0", "mode433 0"}) << 0 << 0;
    }
    void gatewayReplySetsReceiverModes()
    {
        QFETCH(QStringList, tail);
        QFETCH(int, mode433);
        QFETCH(int, mode868);
        {
            // Both start at 1, so a change to 0 or 2 is visible and an untouched mode can be told
            // from one that was reset.
            Settings s;
            s.setMode433(1);
            s.setMode868(1);
        }
        makeForm();
        EventChannel channel(DeviceListModel::instance());
        form().attachEventChannel(&channel);
        const QHostAddress gateway(QStringLiteral("127.0.0.2"));
        DeviceListModel::instance().add(gateway.toString(), true);
        QVERIFY(DeviceListModel::instance().selectText(gateway.toString()));
        const QStringList head{"WhoAmI", "0004a3a1b2c3", "Firmware: 2.35", "Port:80", "Login:-", "Pass:-",
                               "Hardware: 1.2", "SSID:HomeNet", "Kind:Domra", "x"};
        channel.handleDatagram(gateway, (head + tail).join(QStringLiteral("\r\n")).toLatin1());
        // Emptied before the checks, because a failed check leaves the function at once and the
        // entry would stay for the next row.
        DeviceListModel::instance().clear();

        auto *m433 = form().findChild<QComboBox *>(QStringLiteral("cb_mode433"));
        auto *m868 = form().findChild<QComboBox *>(QStringLiteral("cb_mode868"));
        QVERIFY(m433 && m868);
        QCOMPARE(m433->currentIndex(), mode433);
        QCOMPARE(m868->currentIndex(), mode868);
        // Taking over the gateway's modes changes the lists, and that must not be sent back as if
        // the user had chosen.
        QCOMPARE(m_sent, QStringList());
        QVERIFY(form().close());
        QCOMPARE(Settings().mode433(), mode433);
        QCOMPARE(Settings().mode868(), mode868);
    }

    void browserAddress()
    {
        makeForm();
        DeviceListModel::instance().add(QStringLiteral("127.0.0.2"), true);
        QVERIFY(DeviceListModel::instance().selectText(QStringLiteral("127.0.0.2")));
        CurrentAccess::setPort(QStringLiteral("80"));
        // Port 80 is the default of http and is left out of the address; any other is written
        // after the host.
        QCOMPARE(form().browserUrl(), QStringLiteral("http://127.0.0.2/index.htm"));
        CurrentAccess::setPort(QStringLiteral("8080"));
        QCOMPARE(form().browserUrl(), QStringLiteral("http://127.0.0.2:8080/index.htm"));
        // Cloud access data win over the gateway.
        ShellHooks::setCloudAccess([] { return ShellHooks::CloudAccess{"user", true, "https://127.0.0.1/"}; });
        QCOMPARE(form().browserUrl(), QStringLiteral("https://127.0.0.1/"));
        // An empty function takes the hook away again, so later tests see no cloud account.
        ShellHooks::setCloudAccess({});
        DeviceListModel::instance().clear();
        CurrentAccess::setPort(QStringLiteral("80"));
    }

    void loadFromGateway()
    {
        const QString sim = qEnvironmentVariable("HARBIX_BIN_DIR") + QStringLiteral("/harbix-gateway-sim");
        if (!QFileInfo(sim).isExecutable())
            QFAIL("harbix-gateway-sim is not built (the test target depends on it)");
        QTemporaryDir dir;
        Configuration sample;
        Model::BuildSampleConfiguration(sample);
        const QString stored = dir.filePath("Wohnung.hbc");
        // Set before saving, because the name is stored with the records and decides below what
        // the loaded copy is called.
        sample.fileName = stored; // the copy carries its document's name
        QVERIFY(SaveConfiguration(stored, sample));
        QProcess gateway;
        ProcessGuard gatewayGuard(gateway);
        // A free port: a port derived from the process id can be taken by a test running beside this one.
        const int udp = GatewaySim::freeUdpPort();
        QVERIFY(udp != 0);
        // HTTP port 0 lets the system choose a free one. The simulator tells which in its first
        // line of output, read below.
        gateway.start(sim, {"--address", "127.0.0.2", "--http-port", "0", "--udp-port", QString::number(udp), "--config",
                            stored});
        QVERIFY(gateway.waitForStarted(5000));
        // Waits for a complete line, since a part of it would not parse as JSON.
        QTRY_VERIFY_WITH_TIMEOUT(gateway.canReadLine(), 10000);
        const QJsonObject ready = QJsonDocument::fromJson(gateway.readLine()).object();
        QVERIFY(ready.value("ready").toBool());
        const int http = ready.value("http").toInt();

        // An empty folder in place of the program's own, so the check further down can tell
        // whether anything was written there.
        QTemporaryDir program;
        const QString keep = AppPaths::programFolder();
        AppPaths::setProgramFolderForTesting(program.path());
        makeForm();
        DeviceListModel::instance().add(QStringLiteral("127.0.0.2"), true);
        QVERIFY(DeviceListModel::instance().selectText(QStringLiteral("127.0.0.2")));
        CurrentAccess::setPort(QString::number(http));
        // The result is kept and checked after the clean-up. A check here would leave the function
        // on failure, with the temporary program folder, the device entry and the port still set
        // for the next test.
        const bool loaded = form().MI_LoadFromDeviceClick();
        AppPaths::setProgramFolderForTesting(keep);
        DeviceListModel::instance().clear();
        CurrentAccess::setPort(QStringLiteral("80"));
        gateway.kill();
        gateway.waitForFinished(3000);
        QVERIFY(loaded);
        QCOMPARE(cfg().scenes.childCount(), sample.scenes.childCount());
        const QString diff = differentRecords(cfg(), sample);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Stored at once in the settings folder (the program folder of an installed program
        // is not writable) under the name the copy carries; nothing lands beside the program.
        const QString saved = QDir(m_settings.path()).filePath(QStringLiteral("Wohnung.hbc"));
        // The name comes from the original file, the folder does not: the copy belongs to the
        // settings folder and leaves the original's place alone.
        QCOMPARE(cfg().fileName, saved);
        QVERIFY(QFileInfo(saved).isFile());
        QVERIFY(QDir(program.path()).isEmpty());
        // Read from disk once more, since the records in the window could be right while the file
        // is not.
        Configuration reread;
        QVERIFY(LoadConfiguration(saved, reread).ok);
        const QString savedDiff = differentRecords(reread, sample);
        QVERIFY2(savedDiff.isEmpty(), qPrintable(savedDiff));
        QVERIFY(!cfg().isChanged());
        QCOMPARE(form().windowTitle(), QStringLiteral("Harbix - Wohnung.hbc"));
        // The status bar says where it went.
        QCOMPARE(form().statusText(), QStringLiteral("Die Konfiguration wurde gespeichert unter: ") + QDir::toNativeSeparators(saved));
    }

    void screenshotsOfSample()
    {
        makeForm();
        Model::BuildSampleConfiguration(cfg());
        form().configurationReplaced();
        form().tree()->expandAllNodes();
        // A node with a marker condition, so the status strip shows it.
        for (int i = 0; i < cfg().scenes.childCount(); ++i)
            if (cfg().scenes.child(i)->data.hasMarkerCondition()) {
                form().tree()->setFocusedNode(cfg().scenes.child(i));
                break;
            }
        // A selected gateway fills the third status panel.
        DeviceListModel::instance().setEditText(QStringLiteral("127.0.0.2"));
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QCoreApplication::processEvents();
        // Checked before the picture is taken, so a screenshot with cut text is not stored as a
        // good one.
        checkNothingCut();
        QCOMPARE(ElidedTexts::inWindow(&form()), QStringList());
        QVERIFY(form().grab().save(shot("main_window_sample_de.png")));
        form().chooseLanguage(QStringLiteral("English"));
        // The new texts change the sizes, and the layout follows in the event loop, before
        // measuring and grabbing.
        QCoreApplication::processEvents();
        checkNothingCut();
        QCOMPARE(ElidedTexts::inWindow(&form()), QStringList());
        QVERIFY(form().grab().save(shot("main_window_sample_en.png")));
        form().chooseLanguage(QStringLiteral("Nederlands"));
        QCoreApplication::processEvents();
        QCOMPARE(ElidedTexts::inWindow(&form()), QStringList());
        QVERIFY(form().grab().save(shot("main_window_sample_nl.png")));
        form().chooseLanguage(QStringLiteral("Deutsch"));
        // The gateway's address was entered into the shared list and must not appear in other
        // tests.
        DeviceListModel::instance().clear();
        form().hide();
    }
};

// Creates the application object and runs the private slots as tests. The class is declared in
// this source file, so the generated meta-object code has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
