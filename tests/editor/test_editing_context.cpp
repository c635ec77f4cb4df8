// The editing context the tree view, the editors and the marker windows share: the edit
// mode, the selection and the requests made of the tree, undo and redo, the clipboard,
// and what it reaches outside (gateway link, actuator manager).
#include <QtTest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "EditorFixtures.h"
#include "base/AppPaths.h"
#include "base/Messages.h"
#include "editor/EditingContext.h"
#include "editor/UndoStore.h"

using namespace EditorFixtures;
using Mode = EditingContext::EditMode;

// Drives an EditingContext without windows: each slot builds its own Configuration and context,
// makes the calls a view or an editor would make, and records the emitted signals in local lists
// through lambdas. Init() empties the message history before every slot and data row, so counts of
// messages start at zero. The settings folder is redirected before the first slot. M_dir doubles
// as undo folder where undo files do not matter; the slots that save points use a folder of their
// own.
class TestEditingContext : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }
    void init() { Messages::clearHistory(); }

    void editMode_data();
    void editMode();
    void selectionAndLoading();
    void requestsToTheTree();
    void undoRedoReplacesTrees();
    void clipboardForgottenWithTrees();
    void commandChoice();
    void linkAndActuatorManager();
};

void TestEditingContext::editMode_data()
{
    QTest::addColumn<QList<int>>("steps");    // modes set in turn; -1: trees replaced
    QTest::addColumn<QList<int>>("signalled"); // the modes editModeChanged reported
    // The columns hold plain ints rather than modes so that -1 can stand beside them as the marker
    // for replaced trees.
    const int add = int(Mode::Adding), trig = int(Mode::UpdatingTrigger), act = int(Mode::UpdatingAction);
    QTest::newRow("update and back") << QList<int>{trig, add} << QList<int>{trig, add};
    // Setting the mode already in force is silent: act, act, add, add reports only act and add.
    QTest::newRow("the same mode twice") << QList<int>{act, act, add, add} << QList<int>{act, add};
    // A new context is already in Adding, so asking for it changes nothing and the expected list
    // is empty.
    QTest::newRow("adding from the start") << QList<int>{add} << QList<int>{};
    QTest::newRow("replaced trees end an update") << QList<int>{trig, -1} << QList<int>{trig, add};
}

void TestEditingContext::editMode()
{
    QFETCH(QList<int>, steps);
    Configuration cfg;
    EditingContext ctx(cfg, m_dir.path());
    QList<int> seen;
    // Connected before the first step, so the list holds the complete sequence. The connection
    // ends with ctx at the end of the slot.
    connect(&ctx, &EditingContext::editModeChanged, this, [&](Mode m) { seen << int(m); });
    for (int step : steps) {
        // -1 is no mode and must be sorted out before the cast.
        if (step < 0)
            ctx.treesWereReplaced();
        else
            ctx.setEditMode(Mode(step));
    }
    QTEST(seen, "signalled");
    // After a final -1 the context has to be back in Adding; otherwise the last mode set is still
    // in force. For trig, -1 that means Adding.
    QCOMPARE(ctx.editMode(), Mode(steps.last() < 0 ? int(Mode::Adding) : steps.last()));
}

void TestEditingContext::selectionAndLoading()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *a = addScene(cfg, 1);
    SceneNode *b = addScene(cfg, 2);
    EditingContext ctx(cfg, m_dir.path());
    // Without a view nothing is focused or selected.
    QVERIFY(!ctx.focusedNode());
    QVERIFY(ctx.selectedNodes().empty());
    QVERIFY(!ctx.firstSelected());

    SceneNode *focused = b;
    std::vector<SceneNode *> selected{a, b};
    // Both lambdas capture by reference, so the context asks for the current state at each call
    // instead of keeping a copy. Focus is b while a comes first in the selection, which keeps
    // focusedNode() and firstSelected() apart.
    ctx.setSelectionSource([&] { return focused; }, [&] { return selected; });
    QCOMPARE(ctx.focusedNode(), b);
    QCOMPARE(ctx.firstSelected(), a);
    QCOMPARE(ctx.selectedNodes().size(), size_t(2));

    // The view reports focus changes; the editors hear whether to load the node.
    QList<SceneNode *> changed;
    QList<bool> loads;
    connect(&ctx, &EditingContext::focusedNodeChanged, this, [&](SceneNode *n) {
        changed << n;
        // Suppression has to be read while the signal is being delivered, as an editor would read
        // it; once the guards are released the answer is different.
        loads << !ctx.isLoadSuppressed();
    });
    QList<SceneNode *> loadRequests;
    connect(&ctx, &EditingContext::loadRequested, this, [&](SceneNode *n) { loadRequests << n; });
    // The source above still answers b, yet a is reported: the signal carries the node passed in.
    ctx.focusMoved(a);
    {
        EditingContext::SuppressLoad quiet(ctx);
        // Two guards overlap here. Loading stays suppressed until both have been released, so
        // ending the inner one must not end the outer one.
        EditingContext::SuppressLoad nested(ctx);
        ctx.focusMoved(b);
        nested.release();
        // A second release of the same guard must not use up the suppression held by quiet. The
        // focus move that follows still records false, which shows that it does not.
        nested.release(); // once only
        ctx.focusMoved(nullptr);
        // Released by hand before the scope ends; the destructors then run on released guards and
        // must not count again, or isLoadSuppressed() would be off afterwards.
        quiet.release();
        // After an editor's own "Hinzufügen" it asks for the node to be loaded.
        ctx.loadIntoEditors(b);
    }
    QVERIFY(!ctx.isLoadSuppressed());
    QCOMPARE(changed, (QList<SceneNode *>{a, b, nullptr}));
    QCOMPARE(loads, (QList<bool>{true, false, false}));
    // Only loadIntoEditors() asks for a load. The three focus moves leave this list alone.
    QCOMPARE(loadRequests, QList<SceneNode *>{b});
}

void TestEditingContext::requestsToTheTree()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *manual = addScene(cfg, 1);
    SceneNode *temp = addTrigger(cfg, nkTemperatureTrigger);
    SceneNode *hum = addTrigger(cfg, nkHumidityTrigger);
    // Belongs to neither request below, so it must be missing from both selections.
    addTrigger(cfg, nkTimeTrigger);
    // A child of the manual scene; the second selection must still hold the scene alone.
    addAction(manual);
    EditingContext ctx(cfg, m_dir.path());

    // A trigger page selects exactly its kinds' top-level nodes.
    QList<QSet<const SceneNode *>> selections;
    connect(&ctx, &EditingContext::selectionRequested, this,
            [&](const QSet<const SceneNode *> &s) { selections << s; });
    ctx.selectTriggersOfKinds({nkTemperatureTrigger, nkHumidityTrigger});
    ctx.selectTriggersOfKinds({nkManual});
    QCOMPARE(selections.size(), 2);
    QCOMPARE(selections.at(0), (QSet<const SceneNode *>{temp, hum}));
    QCOMPARE(selections.at(1), (QSet<const SceneNode *>{manual}));

    // Showing a node carries its steps; no node, no request.
    QList<EditingContext::ShowSteps> shown;
    connect(&ctx, &EditingContext::showNodeRequested, this,
            [&](SceneNode *n, EditingContext::ShowSteps s) {
                // On a mismatch QCOMPARE returns from the lambda only, so the steps are not
                // recorded and the size check after the calls fails as well.
                QCOMPARE(n, temp);
                shown << s;
            });
    ctx.showNode(temp, EditingContext::CollapseOthers | EditingContext::Focus);
    ctx.showNode(nullptr, EditingContext::Focus);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0) == (EditingContext::CollapseOthers | EditingContext::Focus));

    QSignalSpy headers(&ctx, &EditingContext::headersRequested);
    ctx.showHeadersFor(nkTimeTrigger, false);
    QCOMPARE(headers.count(), 1);
    // QSignalSpy keeps the arguments as QVariants, so the kind is read back as an int.
    QCOMPARE(headers.at(0).at(0).toInt(), int(nkTimeTrigger));
    QCOMPARE(headers.at(0).at(1).toBool(), false);

    // Without a view, structural edits change the tree directly.
    SceneNode *added = ctx.treeOps().insert(&cfg.scenes, 0, Model::NewTriggerNode(nkSenderTrigger));
    QCOMPARE(cfg.scenes.child(0), added);
}

void TestEditingContext::undoRedoReplacesTrees()
{
    Configuration cfg;
    makeEmpty(cfg);
    addScene(cfg, 1);
    QTemporaryDir undoFolder;
    EditingContext ctx(cfg, undoFolder.path());
    // One list for three signals, since the order between them is what counts: an open description
    // edit is ended before the trees go away, and the registry is announced after them.
    QStringList order;
    connect(&ctx, &EditingContext::descriptionEditEndRequested, this, [&] { order << "end edit"; });
    connect(&ctx, &EditingContext::treesReplaced, this, [&] { order << "replaced"; });
    connect(&ctx, &EditingContext::actuatorsChanged, this, [&] { order << "registry"; });
    QList<QPair<bool, bool>> states;
    connect(&ctx, &EditingContext::undoStateChanged, this, [&](bool u, bool r) { states << qMakePair(u, r); });

    QVERIFY(!ctx.canUndo());
    // Saved before the change, so point 1 holds one scene and one zone.
    ctx.SaveUndoPoint();
    ctx.undoStore().flush(); // the files are written behind
    QVERIFY(QFile::exists(ctx.undoStore().sceneFile(1)));
    addScene(cfg, 2);
    addZone(cfg, 2, QStringLiteral("Küche"));
    // Cleared so that the changed flag checked after the undo can only come from the undo itself.
    cfg.clearChanged();
    // Any mode but Adding will do; the undo has to end the update because its node belongs to the
    // old trees.
    ctx.setEditMode(Mode::UpdatingAction);

    ctx.undo();
    QCOMPARE(cfg.scenes.childCount(), 1);
    QCOMPARE(cfg.actuators.childCount(), 1); // the registry comes back too
    QVERIFY(cfg.isChanged());
    QCOMPARE(ctx.editMode(), Mode::Adding);
    QVERIFY(ctx.canRedo());

    // The state with two scenes was never saved explicitly, so the undo must have stored it. Even
    // at this newest point the reported state still allows a redo; only the next redo, which finds
    // nothing, turns that off.
    ctx.redo();
    QCOMPARE(cfg.scenes.childCount(), 2);
    QCOMPARE(cfg.actuators.childCount(), 2);
    // Nothing further to redo: the trees stay.
    ctx.redo();
    QCOMPARE(cfg.scenes.childCount(), 2);
    // The lone "end edit" at the end belongs to the redo without a point: the edit is ended before
    // it is known whether there is anything to redo.
    QCOMPARE(order, (QStringList{"end edit", "replaced", "registry", "end edit", "replaced", "registry", "end edit"}));
    // Saved; back at the first point; forward again; nothing further.
    QCOMPARE(states, (QList<QPair<bool, bool>>{{true, false}, {false, true}, {true, true}, {true, false}}));
}

void TestEditingContext::clipboardForgottenWithTrees()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *a = addScene(cfg, 1);
    QTemporaryDir undoFolder;
    EditingContext ctx(cfg, undoFolder.path());
    ctx.clipboard().set({a});
    QCOMPARE(ctx.clipboard().liveNodes(cfg.scenes).size(), size_t(1));
    ctx.SaveUndoPoint();
    ctx.undo();
    // The copied node belonged to the trees the undo replaced, so it must not be offered for
    // pasting.
    QVERIFY(ctx.clipboard().isEmpty());
    // The node is fetched afresh, because a may no longer exist after the undo.
    ctx.clipboard().set({cfg.scenes.child(0)});
    ctx.treesWereReplaced(); // open, "Neu"
    QVERIFY(ctx.clipboard().isEmpty());
}

void TestEditingContext::commandChoice()
{
    Configuration cfg;
    EditingContext ctx(cfg, m_dir.path());
    QSignalSpy choice(&ctx, &EditingContext::commandChoiceChanged);
    ctx.setCommandChoice(nkActuatorCommand, 7);
    ctx.setCommandChoice(nkActuatorCommand, 7);
    // A new kind with the same target counts as a change. Three calls thus give two signals, the
    // repeated pair giving none.
    ctx.setCommandChoice(nkMarkerCommand, 7);
    QCOMPARE(choice.count(), 2);
    QCOMPARE(ctx.choiceKind(), int(nkMarkerCommand));
    QCOMPARE(ctx.choiceTarget(), 7);
}

void TestEditingContext::linkAndActuatorManager()
{
    Configuration cfg;
    EditingContext ctx(cfg, m_dir.path());
    QStringList sent;
    EditingContext::GatewayLink link;
    link.requireDevice = [] { return false; };
    link.sendControl = [&](const QString &t) {
        sent << t;
        return true;
    };
    link.selectedHost = [] { return QStringLiteral("127.0.0.2"); };
    // The link is handed over once its functions are filled in; the context passes their results
    // and the text to send through unchanged.
    ctx.setLink(link);
    QVERIFY(!ctx.requireDevice());
    QVERIFY(ctx.sendControl(QStringLiteral("mode433=1&SAVECONF")));
    QCOMPARE(sent, QStringList{QStringLiteral("mode433=1&SAVECONF")});
    QCOMPARE(ctx.selectedHost(), QStringLiteral("127.0.0.2"));

    // While no actuator manager is attached the user is told so.
    QVERIFY(!ctx.openActuatorManager(4));
    QCOMPARE(Messages::history().size(), 1);
    QCOMPARE(Messages::history().last().text, QStringLiteral("Die Aktorenverwaltung ist noch nicht verfügbar."));
    QList<int> opened;
    // Connecting a receiver is all it takes to attach a manager: the same call now returns true,
    // hands on index 4 and adds no second message.
    connect(&ctx, &EditingContext::actuatorManagerRequested, this, [&](int i) { opened << i; });
    QVERIFY(ctx.openActuatorManager(4));
    QCOMPARE(opened, QList<int>{4});
    QCOMPARE(Messages::history().size(), 1);

    // What the actuator manager tells the editors.
    QSignalSpy registry(&ctx, &EditingContext::actuatorsChanged);
    ctx.actuatorRegistryChanged();
    QCOMPARE(registry.count(), 1);
    // Resets the flag so that MarkChanged() alone can set it.
    cfg.clearChanged();
    ctx.MarkChanged();
    QVERIFY(cfg.isChanged());
}

// Runs on a QCoreApplication, so no display is needed, but no QWidget may be created in these
// slots.
QTEST_GUILESS_MAIN(TestEditingContext)
#include "test_editing_context.moc"
