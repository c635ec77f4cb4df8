// The main window's transfer history, the differences question before "Übertragen", the
// scene run window and the day preview, against the simulated gateway.
#include "GatewaySim.h"

#include "app/CommandLine.h"
#include "app/ui/DayPreviewWindow.h"
#include "app/ui/DifferencesDialog.h"
#include "app/ui/FeatureMenus.h"
#include "app/ui/SceneRunWindow.h"
#include "app/ui/TForm1.h"
#include "app/ui/TransferHistoryWindow.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/ShowMessages.h"
#include "base/Messages.h"
#include "editor/ui/SceneTreeView.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "model/ModelTexts.h"
#include "transfer/TransferHistory.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TransferUi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Returns the simulator's HTTP records whose path is /mpfsupload, filtered anew on each call. The
// tests take the count before an action and compare it afterwards, so requests to other paths do
// not disturb the result.
QList<QJsonObject> uploads(const GatewaySim &sim)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : sim.records(QStringLiteral("http")))
        if (o.value(QStringLiteral("path")).toString() == QLatin1String("/mpfsupload"))
            out << o;
    return out;
}

// Saves a picture of the window under HARBIX_BUILD_DIR, or under the temp folder when that
// variable is not set. The result of save() is not checked, so a picture that cannot be written
// does not fail a test.
void screenshot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the stored bytes and not as an error of its own.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The slots share one simulator, configuration, main window and history folder, and Qt Test runs
// them in the order they are declared. Counts carry over: the history holds two entries after
// firstTransferKeepsCopy, three after changeShowsInQuestion and two again after openOlderEntry. A
// slot that is moved, or run alone, can therefore miss the state it expects.
class TestFeatureWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    MemoryCredentialStore m_store;
    std::unique_ptr<GatewaySim> m_sim;
    std::unique_ptr<Configuration> m_cfg;
    // Built on *m_cfg, so it is declared after it: members are destroyed in reverse order and the
    // window goes first.
    std::unique_ptr<TForm1> m_main;
    // The first scene's text before changeShowsInQuestion edits it; openOlderEntry expects it
    // back.
    QString m_textBefore;

    // Makes a new object on the same folder for each call, so nothing held by a test can go stale
    // between two transfers.
    TransferHistory history() const { return TransferHistory(TransferHistory::folderIn(m_settings.path())); }

    // "Übertragen" with these answers queued; true when the pipeline ran to its end.
    bool transfer(QList<Messages::Answer> answers, bool expectRun = true)
    {
        // Answers are used up in the order queued: first the differences question, if one is
        // asked, then the result message. An unchanged configuration needs one Ok, a changed one
        // needs two.
        for (Messages::Answer a : answers)
            Messages::setNextAnswer(a);
        // The spy must be connected before the click, or an early finished signal would go unseen.
        QSignalSpy done(&TransferPipelineInstance(), &TransferPipeline::finished);
        QTest::mouseClick(m_main->transferButton(), Qt::LeftButton);
        // Without an expected run this does not wait: it only says that finished was not emitted
        // during the click. The caller has to check for anything that happens later.
        if (!expectRun)
            return done.isEmpty();
        // When the 30 seconds run out, the && stops before first() is called on an empty list.
        return done.wait(30000) && done.first().first().toBool() == false;
    }

    // Picks the differences questions out of the message history by their number. The history
    // keeps growing, so a test clears it before the transfer it wants to look at.
    QStringList differencesAsked() const
    {
        QStringList out;
        for (const Messages::Request &r : Messages::history())
            if (r.number == ShowMessages::TransferDifferences)
                out << r.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Settings folder, credential store and language are set before TForm1 is built, so that
        // the window starts with them. history() looks under the same settings folder.
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        CredentialStore::setInstanceForTesting(&m_store);
        Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
        Language::instance().load(Language::german());
        m_sim = std::make_unique<GatewaySim>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        m_cfg = std::make_unique<Configuration>();
        m_main = std::make_unique<TForm1>(*m_cfg);
        m_main->startUp(CommandLine({QStringLiteral("harbix")}));
        Model::BuildSampleConfiguration(*m_cfg);
        // The sample was written straight into the configuration, so the window has to be told
        // that its content was replaced.
        m_main->configurationReplaced();
        // The port comes from the running simulator, so this has to follow start().
        CurrentAccess::set(AccessData{QString(), QString(), QString::number(m_sim->httpPort())});
        DeviceListModel::instance().setEditText(m_sim->address());
    }

    void cleanupTestCase()
    {
        Messages::clearAnswers();
        m_cfg->clearChanged();
        // The window is taken down first, while the configuration and the simulator still exist.
        m_main.reset();
        m_sim.reset();
    }

    void menuEntries()
    {
        for (const char *name : {"MI_TransferHistory", "MI_DayPreview"})
            QVERIFY2(m_main->findChild<QAction *>(QLatin1String(name)), name);
        QAction *run = m_main->tree()->contextMenu()->findChild<QAction *>(QStringLiteral("mi_RunNow"));
        QVERIFY(run);
        QCOMPARE(run->text(), QStringLiteral("Szene jetzt ausführen"));
    }

    // The first transfer asks nothing and leaves the copy the gateway received.
    void firstTransferKeepsCopy()
    {
        Messages::clearHistory();
        QVERIFY(transfer({Messages::Answer::Ok}));
        QVERIFY(differencesAsked().isEmpty());
        const QList<TransferHistoryEntry> all = history().entries();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().address, m_sim->hostWithPort());
        QCOMPARE(TransferHistory::bytes(all.first()), readAll(m_sim->filesDir() + QStringLiteral("/config.hbc")));
        QCOMPARE(uploads(*m_sim).size(), 1);
        // Nothing changed since: the next transfer asks nothing either.
        Messages::clearHistory();
        QVERIFY(transfer({Messages::Answer::Ok}));
        QVERIFY(differencesAsked().isEmpty());
        // An unchanged transfer is kept as well: equal content is not merged, and the count goes
        // from one to two.
        QCOMPARE(history().entries().size(), 2);
    }

    // A change shows exactly that change; "Abbrechen" stops before anything is sent.
    void changeShowsInQuestion()
    {
        SceneNode *scene = m_cfg->scenes.child(0);
        const QString before = scene->data.text;
        m_textBefore = before;
        scene->data.text = QStringLiteral("Geändert");
        // The text was set directly in the node, past the editors, so the change has to be marked
        // by hand.
        m_cfg->MarkChanged();
        Messages::clearHistory();
        const int sent = int(uploads(*m_sim).size());
        QVERIFY(transfer({Messages::Answer::Cancel}, false));
        const QStringList asked = differencesAsked();
        QCOMPARE(asked.size(), 1);
        const QStringList body = asked.first().split(QStringLiteral("\r\n"));
        QCOMPARE(body.first(), QStringLiteral("Gegenüber der letzten Übertragung an dieses Gerät ändert sich:"));
        QStringList changes;
        // Drops the heading, the empty lines and the closing "Mit OK" line, which leaves only the
        // change lines.
        for (const QString &l : body.mid(1))
            if (!l.isEmpty() && !l.startsWith(QStringLiteral("Mit OK")))
                changes << l;
        // The part before the colon is worked out after the edit, so it shows the scene as it is
        // now. With an old text of Alt the line would end in: Beschreibung 'Alt' → 'Geändert'.
        QCOMPARE(changes, QStringList{Model::SceneColumnText(*m_cfg, *scene, 0) + QStringLiteral(": Beschreibung '") + before
                                      + QStringLiteral("' \u2192 'Geändert'")});
        // Lets the event loop run for a while, so that an upload started late would still be
        // counted below.
        QTest::qWait(300);
        QCOMPARE(int(uploads(*m_sim).size()), sent);
        QCOMPARE(history().entries().size(), 2);

        // "Übertragen" goes on: the change reaches the gateway and the history.
        QVERIFY(transfer({Messages::Answer::Ok, Messages::Answer::Ok}));
        // One more than before the cancelled attempt, which added nothing.
        QCOMPARE(int(uploads(*m_sim).size()), sent + 1);
        QCOMPARE(history().entries().size(), 3);
    }

    // "Öffnen" of an older entry brings that configuration back; "Vergleichen" lists the change.
    void openOlderEntry()
    {
        // Through the menu entry.
        m_main->findChild<QAction *>(QStringLiteral("MI_TransferHistory"))->trigger();
        TransferHistoryWindow *w = m_main->findChild<TransferHistoryWindow *>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->entries().size(), 3);
        // Rows run from newest to oldest: row 0 is the transfer with the edited text, row 1 the
        // unchanged second one.
        w->selectRow(1); // before the change
        w->BT_CompareClick();
        QVERIFY(w->differences()->isVisible());
        const QStringList lines = w->differences()->lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("' \u2192 'Geändert'")), qPrintable(lines.first()));
        screenshot(w, "transfer_history.png");
        screenshot(w->differences(), "differences.png");
        // Cleared here so that isChanged() below can only be true because opening the entry set
        // it.
        m_cfg->clearChanged();
        w->BT_OpenClick();
        QCOMPARE(m_cfg->scenes.child(0)->data.text, m_textBefore);
        // The restored configuration belongs to no file and counts as changed.
        QVERIFY(m_cfg->fileName.isEmpty());
        QVERIFY(m_cfg->isChanged());
        // Deleting the newest leaves two.
        w = FeatureMenus::openTransferHistory(*m_main);
        w->selectRow(0);
        Messages::setNextAnswer(Messages::Answer::Ok);
        w->BT_DeleteClick();
        QCOMPARE(w->entries().size(), 2);
        w->close();
        m_cfg->clearChanged();
    }

    // A transfer stopped on its way keeps nothing.
    void cancelledKeepsNothing()
    {
        const qsizetype kept = history().entries().size();
        // Two answers cover the boxes that may appear. Those left over are removed at the end of
        // the slot, or they would answer a box in a later one.
        Messages::setNextAnswer(Messages::Answer::Ok);
        Messages::setNextAnswer(Messages::Answer::Ok);
        QSignalSpy done(&TransferPipelineInstance(), &TransferPipeline::finished);
        QTest::mouseClick(m_main->transferButton(), Qt::LeftButton);
        // The click is written out here and not left to transfer(), because cancel() has to come
        // between the click and the wait. A cancelled run emits finished too, and only then is the
        // history counted.
        TransferPipelineInstance().cancel();
        QVERIFY(done.wait(30000));
        QCOMPARE(history().entries().size(), kept);
        Messages::clearAnswers();
    }

    // A history that cannot be written never fails the transfer; the status bar says so.
    void unwritableHistory()
    {
        const QString folder = TransferHistory::folderIn(m_settings.path());
        QVERIFY(QDir(folder).removeRecursively());
        // A plain file now has the folder's name, so the folder cannot be created again. This
        // works whatever rights the user running the test has.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Messages::clearHistory();
        QVERIFY(transfer({Messages::Answer::Ok}));
        QCOMPARE(m_main->statusText(), QStringLiteral("Der Übertragungsverlauf konnte nicht gespeichert werden. (") + folder
                                           + QStringLiteral("/") + m_sim->address() + QLatin1Char(')'));
        // Without this the blocking file would keep later transfers from being recorded.
        QFile::remove(folder);
    }

    // The question's own window: the lines, "Übertragen", and "Nicht mehr anzeigen" silencing
    // it; a silenced question takes no answer and the transfer goes on.
    void questionWindowAndSilencing()
    {
        Messages::Request r;
        r.text = QStringLiteral("Kopf\r\n\r\nZeile 1\r\nZeile 2\r\n\r\nFuß");
        r.number = ShowMessages::TransferDifferences;
        QStringList seen;
        // presentQuestion() blocks in its own event loop, so the click is queued beforehand and
        // runs once the window is up.
        QTimer::singleShot(0, this, [&seen] {
            auto *box = qobject_cast<DifferencesDialog *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = box->lines();
            box->dontShow()->setChecked(true);
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("BT_Transfer")), Qt::LeftButton);
        });
        QCOMPARE(DifferencesDialog::presentQuestion(r), Messages::Answer::Ok);
        // Of the request's text only the block between the empty lines is listed; Kopf and Fuß are
        // left out.
        QCOMPARE(seen, (QStringList{QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2")}));
        QVERIFY(ShowMessages::isSuppressed(IniFile::harbix(), ShowMessages::TransferDifferences));

        m_cfg->scenes.child(0)->data.text = QStringLiteral("Still");
        m_cfg->MarkChanged();
        const int sent = int(uploads(*m_sim).size());
        QVERIFY(transfer({Messages::Answer::Ok}));
        QCOMPARE(Messages::pendingAnswers(), 0);
        QCOMPARE(int(uploads(*m_sim).size()), sent + 1);
        // The silencing is stored in the settings, so it is undone here for whatever runs next.
        IniFile ini = IniFile::harbix();
        ShowMessages::showAllAgain(ini);
        m_cfg->clearChanged();
    }

    void runSceneFromTree()
    {
        m_main->tree()->setFocusedNode(nullptr, false);
        // The menu is never popped up. The signal is emitted by hand because the entry's enabled
        // state is brought up to date on it, here for no focused node and below for an action.
        emit m_main->tree()->contextMenu()->aboutToShow();
        QVERIFY(!m_main->tree()->contextMenu()->findChild<QAction *>(QStringLiteral("mi_RunNow"))->isEnabled());
        SceneNode *scene = nullptr;
        // Takes the first manual scene that has at least one action; the !scene test keeps later
        // ones from replacing it.
        for (const auto &n : m_cfg->scenes.children())
            if (n->data.kind == nkManual && n->childCount() > 0 && !scene)
                scene = n.get();
        QVERIFY(scene);
        m_main->tree()->setFocusedNode(scene->child(0)); // an action: its scene runs
        const int before = int(m_sim->records(QStringLiteral("http")).size());
        QMenu *menu = m_main->tree()->contextMenu();
        emit menu->aboutToShow();
        QAction *run = menu->findChild<QAction *>(QStringLiteral("mi_RunNow"));
        QVERIFY(run->isEnabled());
        run->trigger(); // the run window opens and runs the scene
        SceneRunWindow *w = m_main->findChild<SceneRunWindow *>();
        QVERIFY(w && w->isVisible());
        // The run must be over by the time trigger() returns, so the steps can be read without
        // waiting.
        QVERIFY(!w->running());
        const QStringList steps = w->steps();
        QCOMPARE(steps.last(), QStringLiteral("Fertig"));
        screenshot(w, "scene_run.png");
        // One line for each action and the closing "Fertig": a scene with two actions gives three.
        QCOMPARE(steps.size(), scene->childCount() + 1);
        QVERIFY(int(m_sim->records(QStringLiteral("http")).size()) > before);
        w->close();
    }

    void dayPreviewSelectsScene()
    {
        m_main->findChild<QAction *>(QStringLiteral("MI_DayPreview"))->trigger();
        DayPreviewWindow *w = m_main->findChild<DayPreviewWindow *>();
        QVERIFY(w && w->isVisible());
        bool found = false;
        // Tries the seven days from Monday 10 June 2024, so a trigger limited to certain weekdays
        // is still met and the result does not depend on today's date. The loop stops at the first
        // day with entries and leaves the window on it.
        for (int d = 0; d < 7 && !found; ++d) {
            w->setDate(QDate(2024, 6, 10).addDays(d));
            found = w->list()->topLevelItemCount() > 0;
        }
        QVERIFY(found);
        QTreeWidgetItem *item = w->list()->topLevelItem(0);
        // Emitted directly, which needs no mouse position; the tree must then focus the time
        // trigger behind the entry.
        emit w->list()->itemDoubleClicked(item, 0);
        const SceneNode *focused = m_main->tree()->focusedNode();
        QVERIFY(focused);
        QCOMPARE(focused->data.kind, quint8(nkTimeTrigger));
        QVERIFY(item->text(0).contains(QLatin1Char(':')));
        screenshot(w, "day_preview.png");
        w->close();
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestFeatureWindows)
#include "test_feature_windows.moc"
