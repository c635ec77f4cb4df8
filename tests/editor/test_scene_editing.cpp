// Tree edits without windows: paste, delete, drag and drop, sort, menu states, undo points.
#include <QtTest>
#include <QTemporaryDir>
#include "EditorFixtures.h"
#include "editor/SceneEditing.h"
#include "editor/UndoStore.h"
#include "model/SceneOps.h"

using namespace EditorFixtures;

// Runs the tree edits of Editor on small trees built in memory, with a plain SceneTreeOps that
// changes the tree directly, and compares the order of nodes, the returned result and the changed
// flag. Node pointers are kept to check identity, which works only while the node stays in the
// tree. The undo slots drive an UndoStore in a temporary folder: a point is saved before each
// change, and flush() must come before looking at files, since they are written in the background.
class TestSceneEditing : public QObject
{
    Q_OBJECT
private slots:
    void pasteActionIntoTrigger();
    void pasteSceneRenumbers();
    void pasteSkipsDeletedAndRespectsCapacity();
    void pasteNextToItselfCopiesOnce();
    void pasteNeverWrapsNumbers();
    void deleteClearsRolesAndFocus();
    void deleteStopsAtGroupLock();
    void deleteParentWithChild();
    void drop_data();
    void drop();
    void dropCopyAndCapacity();
    void sortStable();
    void menuState();
    void roles();
    void grouping();
    void flags();
    void undoRedo();
    void olderPointsComeFromTheirFiles();
    void undoDiscardsRedoPoints();
    void undoIgnoresStaleFiles();
    void deleteUndoFiles();
};

void TestSceneEditing::pasteActionIntoTrigger()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1);
    SceneNode *a = addAction(s1, nkShortPause, 33);
    SceneNode *s2 = addScene(cfg, 2);
    addAction(s2, nkLongPause, 5);
    SceneClipboard clip;
    clip.set({a});
    int undo = 0;
    SceneTreeOps ops;
    // The callback is where a caller saves its undo point; it has to run once per paste, however
    // many nodes are copied.
    const PasteResult r = Editor::PasteNodes(cfg, ops, clip, {s2}, [&] { ++undo; });
    QVERIFY(r.pasted);
    QCOMPARE(undo, 1);
    QCOMPARE(s2->childCount(), 2);
    QCOMPARE(int(s2->lastChild()->data.kind), int(nkShortPause));
    QCOMPARE(s2->lastChild()->data.value, 33);
    QCOMPARE(r.selected.size(), size_t(1));
    // The result names the new node, not the one in the clipboard, so that the view can select the
    // copy.
    QCOMPARE(r.selected[0], s2->lastChild());
    // The receiving trigger is returned for opening, because a copy inside a closed one would stay
    // out of sight.
    QCOMPARE(r.expand, s2);
    QVERIFY(cfg.isChanged());
    QCOMPARE(s1->childCount(), 1); // the original stays

    // With an action selected, a pasted action goes directly after it.
    cfg.clearChanged();
    // An empty callback is accepted, and the clipboard keeps its content for a second paste.
    Editor::PasteNodes(cfg, ops, clip, {s2->child(0)}, {});
    QCOMPARE(s2->childCount(), 3);
    QCOMPARE(s2->child(1)->data.value, 33);
}

void TestSceneEditing::pasteSceneRenumbers()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1, QStringLiteral("Licht"));
    addAction(s1);
    addAction(s1);
    SceneNode *s5 = addScene(cfg, 5);
    SceneClipboard clip;
    clip.set({s1});
    SceneTreeOps ops;
    // The scene is pasted onto itself: the copy goes directly behind it and in front of scene 5.
    const PasteResult r = Editor::PasteNodes(cfg, ops, clip, {s1}, {});
    QVERIFY(r.pasted);
    QCOMPARE(cfg.scenes.childCount(), 3);
    SceneNode *copy = cfg.scenes.child(1);
    QCOMPARE(copy->data.text, QStringLiteral("Licht"));
    // Highest plus one, 5 + 1 = 6. The free 2 is not used, and the original's number must not
    // appear twice.
    QCOMPARE(int(copy->data.sceneNumber), 6);
    QCOMPARE(copy->childCount(), 2);
    QCOMPARE(r.selected.size(), size_t(3)); // the copy and its children
    QCOMPARE(cfg.scenes.child(2), s5);

    // An action copied with a trigger selected last goes under the copy's level rule:
    // pasting a trigger while an action is the target goes after that action's trigger.
    clip.set({s5});
    // The target is an action inside the copy. A trigger cannot go there, so it is placed behind
    // the copy at index 2 and numbered 6 + 1 = 7.
    Editor::PasteNodes(cfg, ops, clip, {copy->child(0)}, {});
    QCOMPARE(cfg.scenes.childCount(), 4);
    QCOMPARE(cfg.scenes.child(2)->childCount(), 0);
    QCOMPARE(int(cfg.scenes.child(2)->data.sceneNumber), 7);
}

void TestSceneEditing::pasteSkipsDeletedAndRespectsCapacity()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1);
    SceneNode *gone = addAction(s1);
    SceneNode *keep = addAction(s1, nkLongPause, 7);
    SceneClipboard clip;
    clip.set({gone, keep});
    SceneTreeOps ops;
    // The clipboard is passed along so that it can drop the node; otherwise it would be left
    // pointing at something deleted.
    Editor::DeleteSelectedNodes(cfg, ops, {gone}, {}, {}, &clip); // deleted after "Kopieren"
    SceneNode *s2 = addScene(cfg, 2);
    PasteResult r = Editor::PasteNodes(cfg, ops, clip, {s2}, {});
    QVERIFY(r.pasted);
    // The node still alive is pasted on its own; the lost one does not make the whole paste fail.
    QCOMPARE(s2->childCount(), 1);
    QCOMPARE(s2->child(0)->data.value, 7);

    // A full trigger takes nothing more.
    for (int i = s2->childCount(); i < 250; ++i)
        addAction(s2);
    // 250 actions is the limit. The paste is refused as a whole and the trigger keeps its count.
    r = Editor::PasteNodes(cfg, ops, clip, {s2}, {});
    QVERIFY(!r.pasted);
    QCOMPARE(s2->childCount(), 250);
    // 249 children and one selected node: c (249) > 250 - s (249) is false, so it fits.
    s2->removeChild(0);
    r = Editor::PasteNodes(cfg, ops, clip, {s2}, {});
    QVERIFY(r.pasted);
    QCOMPARE(s2->childCount(), 250);
}

void TestSceneEditing::pasteNextToItselfCopiesOnce()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1);
    SceneNode *a = addAction(s1, nkShortPause, 1);
    SceneNode *b = addAction(s1, nkShortPause, 2);
    SceneClipboard clip;
    clip.set({a, b});
    SceneTreeOps ops;
    // The nodes to copy sit right beside the place of insertion. If the paste walked the tree
    // while inserting, it could meet its own copies and copy them again.
    Editor::PasteNodes(cfg, ops, clip, {b}, {});
    QCOMPARE(s1->childCount(), 4);
    QList<int> values;
    for (const auto &c : s1->children())
        values << c->data.value;
    // The pair is inserted as a block in clipboard order, behind b: not 1, 2, 2, 1.
    QCOMPARE(values, (QList<int>{1, 2, 1, 2}));
}

void TestSceneEditing::pasteNeverWrapsNumbers()
{
    Configuration cfg;
    makeEmpty(cfg);
    // The highest number allowed, placed first, so that the usual "highest plus one" has nowhere
    // to go.
    SceneNode *s = addScene(cfg, 254);
    addScene(cfg, 1);
    SceneClipboard clip;
    clip.set({s});
    SceneTreeOps ops;
    // The copy lands between 254 and 1, at index 1. With 1 taken, the lowest free number is 2.
    Editor::PasteNodes(cfg, ops, clip, {s}, {});
    // Highest + 1 would be 255; the copy takes the lowest free number instead.
    QCOMPARE(int(cfg.scenes.child(1)->data.sceneNumber), 2);
}

void TestSceneEditing::deleteClearsRolesAndFocus()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1);
    SceneNode *s4 = addScene(cfg, 4);
    addAction(s4);
    // Roles refer to scenes by number, so deleting the node does not clear them by itself.
    cfg.shortPressScene = 4;
    cfg.longPressScene = 1;
    cfg.powerLossScene = 4;
    int undo = 0;
    SceneTreeOps ops;
    SceneClipboard clip;
    // The clipboard holds an action below the scene to be deleted, not the scene; it must be
    // dropped too, since it goes with its parent.
    clip.set({s4->child(0)});
    const TreeDeleteResult r = Editor::DeleteSelectedNodes(cfg, ops, {s4}, {}, [&] { ++undo; }, &clip);
    QVERIFY(r.deletedAny);
    // The last scene is deleted, so focus moves to the one before it.
    QCOMPARE(r.focus, s1);
    // 0 means that no scene has the role.
    QCOMPARE(cfg.shortPressScene, 0);
    // A role held by another scene stays as it is.
    QCOMPARE(cfg.longPressScene, 1);
    // The power loss role is treated differently from the short press: its number stays when the
    // scene is deleted.
    QCOMPARE(cfg.powerLossScene, 4);
    // One undo point for the whole deletion, not one per node.
    QCOMPARE(undo, 1);
    QVERIFY(clip.isEmpty());
    QCOMPARE(cfg.scenes.childCount(), 1);

    // Deleting the first two actions focuses nothing deleted: the next candidate is the parent.
    SceneNode *a = addAction(s1);
    SceneNode *b = addAction(s1);
    // The value 9 identifies the action that has to survive.
    addAction(s1, nkLongPause, 9);
    // Both deleted actions stand at the front. Focus must not fall on b, which goes in the same
    // call, so the scene receives it.
    const TreeDeleteResult r2 = Editor::DeleteSelectedNodes(cfg, ops, {a, b}, {}, {});
    QCOMPARE(r2.focus, s1);
    QCOMPARE(s1->childCount(), 1);
    QCOMPARE(s1->child(0)->data.value, 9);
}

void TestSceneEditing::deleteStopsAtGroupLock()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    SceneNode *locked = addScene(cfg, 3);
    locked->data.groupLock = true;
    SceneNode *s9 = addScene(cfg, 9);
    SceneTreeOps ops;
    // The selection is worked through in order and ends at the locked scene: the trigger before it
    // is gone, while the scene behind it is kept although it is not locked.
    const TreeDeleteResult r = Editor::DeleteSelectedNodes(cfg, ops, {t, locked, s9}, {}, {});
    QCOMPARE(r.message, QStringLiteral("Bitte zunächst die Gruppierung entfernen!"));
    // A message does not mean that nothing happened, so a caller has to look at both.
    QVERIFY(r.deletedAny);
    QCOMPARE(cfg.scenes.childCount(), 2); // the time trigger went, the rest stays
    QCOMPARE(cfg.scenes.child(0), locked);
    QCOMPARE(cfg.scenes.child(1), s9);
}

void TestSceneEditing::deleteParentWithChild()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1);
    SceneNode *s2 = addScene(cfg, 2);
    SceneNode *a = addAction(s2);
    SceneTreeOps ops;
    // The action is deleted together with its scene. Its pointer is dead by the time its turn
    // comes, so a node whose parent is also selected must be skipped.
    const TreeDeleteResult r = Editor::DeleteSelectedNodes(cfg, ops, {s2, a}, {}, {});
    QVERIFY(r.deletedAny);
    QCOMPARE(cfg.scenes.childCount(), 1);
    QCOMPARE(r.focus, s1);
}

void TestSceneEditing::drop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("result"); // the tree after the drop, or "refused"
    // Tree: S1(a,b) S2(c)
    QTest::newRow("scene above scene") << "S2" << "S1" << int(DropPosition::Above) << "S2(c) S1(a,b)";
    QTest::newRow("scene below scene") << "S1" << "S2" << int(DropPosition::Below) << "S2(c) S1(a,b)";
    // Dropped on a trigger, an action goes to the end of its list, behind c.
    QTest::newRow("action onto trigger") << "a" << "S2" << int(DropPosition::On) << "S1(b) S2(c,a)";
    // Below a trigger means directly under its row, so the action becomes the first child, in
    // front of c.
    QTest::newRow("action below trigger") << "b" << "S2" << int(DropPosition::Below) << "S1(a) S2(b,c)";
    // Actions may move between triggers; the one left empty stays in the tree as S2().
    QTest::newRow("action above action") << "c" << "a" << int(DropPosition::Above) << "S1(c,a,b) S2()";
    QTest::newRow("action below action") << "a" << "b" << int(DropPosition::Below) << "S1(b,a) S2(c)";
    // The tree has two levels. A trigger cannot hold another one, so this drop has no valid place.
    QTest::newRow("trigger onto trigger refused") << "S1" << "S2" << int(DropPosition::On) << "refused";
    // The place above an action lies inside a trigger, which makes it the same case as dropping
    // onto one.
    QTest::newRow("trigger above action refused") << "S1" << "c" << int(DropPosition::Above) << "refused";
    QTest::newRow("action onto action refused") << "a" << "c" << int(DropPosition::On) << "refused";
    QTest::newRow("trigger below action refused") << "S2" << "a" << int(DropPosition::Below) << "refused";
}

// Writes the tree as one line, such as "S1(a,b) S2(c)", so that a row can state order and
// parentage together. A trigger without actions appears with empty brackets.
static QString describe(const Configuration &cfg)
{
    QStringList parts;
    for (const auto &t : cfg.scenes.children()) {
        QStringList kids;
        for (const auto &c : t->children())
            kids << c->data.text;
        parts << t->data.text + QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(' '));
}

void TestSceneEditing::drop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(int, pos);
    QFETCH(QString, result);
    Configuration cfg;
    makeEmpty(cfg);
    // Maps the names used in the rows to the nodes of this run.
    QHash<QString, SceneNode *> n;
    n["S1"] = addScene(cfg, 1, QStringLiteral("S1"));
    n["a"] = addAction(n["S1"]);
    n["b"] = addAction(n["S1"]);
    n["S2"] = addScene(cfg, 2, QStringLiteral("S2"));
    n["c"] = addAction(n["S2"]);
    // The actions need texts, since describe() prints only those.
    for (const char *k : {"a", "b", "c"})
        n[k]->data.text = QString::fromLatin1(k);
    SceneTreeOps ops;
    // The last argument chooses between moving (false) and copying (true).
    const auto out = Editor::DropNodes(cfg, ops, {n[dragged]}, n[target], DropPosition(pos), false);
    if (result == QLatin1String("refused")) {
        QVERIFY(out.empty());
        // A refused drop must not mark the configuration as changed, or the user would be asked to
        // save for nothing.
        QVERIFY(!cfg.isChanged());
        QCOMPARE(describe(cfg), QStringLiteral("S1(a,b) S2(c)"));
    } else {
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(describe(cfg), result);
        QVERIFY(cfg.isChanged());
    }
}

void TestSceneEditing::dropCopyAndCapacity()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s1 = addScene(cfg, 1);
    SceneNode *a = addAction(s1, nkShortPause, 5);
    SceneNode *s2 = addScene(cfg, 2);
    SceneTreeOps ops;
    // A copy leaves the original in its scene and returns a different node.
    auto out = Editor::DropNodes(cfg, ops, {a}, s2, DropPosition::On, true);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(s1->childCount(), 1);
    QCOMPARE(s2->childCount(), 1);
    QVERIFY(out[0] != a);
    // Starts at 1 because the copy already counts, which brings the scene to 250.
    for (int i = 1; i < 250; ++i)
        addAction(s2);
    // A move into a full trigger has to be refused before the node is taken out; otherwise it
    // would be lost from both.
    out = Editor::DropNodes(cfg, ops, {a}, s2, DropPosition::On, false);
    QVERIFY(out.empty());
    QCOMPARE(s1->childCount(), 1);
}

void TestSceneEditing::sortStable()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s5 = addScene(cfg, 5);
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    SceneNode *s2 = addScene(cfg, 2);
    SceneNode *h = addTrigger(cfg, nkHumidityTrigger);
    SceneNode *x = addAction(s5, nkShortPause, 1);
    SceneNode *y = addAction(s5, nkShortPause, 2);
    // Created as 5, time, 2, humidity; expected as time, humidity, 2, 5. Triggers without a scene
    // number come first and keep their order between themselves.
    Editor::SortScenesByNumber(cfg.scenes);
    QCOMPARE(cfg.scenes.child(0), t);
    QCOMPARE(cfg.scenes.child(1), h);
    QCOMPARE(cfg.scenes.child(2), s2);
    QCOMPARE(cfg.scenes.child(3), s5);
    // Only the top level is sorted; actions run in the order the user gave them.
    QCOMPARE(s5->child(0), x);
    QCOMPARE(s5->child(1), y);
}

void TestSceneEditing::menuState()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s = addScene(cfg, 3);
    SceneNode *s4 = addScene(cfg, 4);
    cfg.longPressScene = 3;
    s->data.emailFlags = kEmailAlarm;
    // No focus and an empty selection must be handled, since the menu can be opened over an empty
    // tree.
    TreeMenuState m = Editor::ComputeTreeMenuState(cfg, nullptr, {});
    QVERIFY(!m.copy.enabled && !m.del.enabled);
    m = Editor::ComputeTreeMenuState(cfg, s, {s});
    QVERIFY(m.copy.enabled && m.paste.enabled && m.del.enabled);
    QVERIFY(m.longPress.checked && !m.shortPress.checked);
    QVERIFY(m.emailAlarm.checked && !m.emailStandard.checked);
    // A group is a pair: it is offered for two selected scenes and not for one.
    QVERIFY(!m.group.enabled);
    // Time limits belong to actions, so a scene does not offer them.
    QVERIFY(!m.onlyEvening.enabled);
    m = Editor::ComputeTreeMenuState(cfg, s, {s, s4});
    QVERIFY(m.group.enabled);
    // A role goes to one scene, so it is closed for a multiple selection.
    QVERIFY(!m.shortPress.enabled);
    s->data.groupLock = true;
    // The menu already blocks what DeleteSelectedNodes() would refuse with a message.
    QVERIFY(!Editor::ComputeTreeMenuState(cfg, s, {s}).del.enabled);

    SceneNode *a = addAction(s4, nkMarkerCommand);
    a->data.onlyDaytime = true;
    m = Editor::ComputeTreeMenuState(cfg, a, {a});
    QVERIFY(m.onlyEvening.enabled && m.onlyDaytime.checked);
    // Mails and roles belong to triggers; an action offers neither.
    QVERIFY(!m.emailStandard.enabled && !m.shortPress.enabled);

    SceneNode *snd = addTrigger(cfg, nkSenderTrigger);
    snd->data.fastRepeat = true;
    m = Editor::ComputeTreeMenuState(cfg, snd, {snd});
    // A sender trigger can repeat quickly and send mails, but has no entry on the web page to
    // hide.
    QVERIFY(m.fastRepeat.enabled && m.fastRepeat.checked && m.emailStandard.enabled && !m.hideWeb.enabled);
}

void TestSceneEditing::roles()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s = addScene(cfg, 4);
    QVERIFY(Editor::ToggleRole(cfg, s, SceneRole::ShortPress));
    // The role is stored in the configuration as the scene's number, not in the node.
    QCOMPARE(cfg.shortPressScene, 4);
    QVERIFY(Editor::ToggleRole(cfg, s, SceneRole::LongPress)); // the long press takes the role from the short press
    QCOMPARE(cfg.longPressScene, 4);
    QCOMPARE(cfg.shortPressScene, 0);
    // A second toggle takes the role away again and still returns true, because something changed.
    QVERIFY(Editor::ToggleRole(cfg, s, SceneRole::LongPress));
    QCOMPARE(cfg.longPressScene, 0);
    QVERIFY(Editor::ToggleRole(cfg, s, SceneRole::PowerLoss));
    QCOMPARE(cfg.powerLossScene, 4);
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    // Only scenes have a number to store, so other triggers are refused.
    QVERIFY(!Editor::ToggleRole(cfg, t, SceneRole::ShortPress));
}

void TestSceneEditing::grouping()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *a = addScene(cfg, 3);
    SceneNode *b = addScene(cfg, 8);
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    // The refused call must leave the first scene untouched as well, not half grouped.
    QVERIFY(!Editor::ToggleGroup(cfg, a, t));
    QCOMPARE(a->data.groupPartner, 0);
    QVERIFY(Editor::ToggleGroup(cfg, a, b));
    // Each partner stores the other's number, so the link has to be written and cleared on both
    // sides.
    QCOMPARE(a->data.groupPartner, 8);
    QCOMPARE(b->data.groupPartner, 3);
    // The partner is not passed in; it has to be found through the number stored in b.
    QVERIFY(Editor::ToggleGroup(cfg, b, nullptr)); // ungroup from either side
    QCOMPARE(a->data.groupPartner, 0);
    QCOMPARE(b->data.groupPartner, 0);
}

void TestSceneEditing::flags()
{
    Configuration cfg;
    makeEmpty(cfg);
    SceneNode *s = addScene(cfg, 1);
    SceneNode *p = addAction(s, nkShortPause);
    QVERIFY(Editor::ToggleOnlyEvening(p));
    QVERIFY(p->data.onlyEvening && !p->data.onlyDaytime);
    // The two limits exclude each other, so setting one clears the other.
    QVERIFY(Editor::ToggleOnlyDaytime(p));
    QVERIFY(!p->data.onlyEvening && p->data.onlyDaytime);
    QVERIFY(!Editor::ToggleOnlyEvening(s));
    QVERIFY(Editor::SetEmailFlags(s, true, true));
    // The two mail kinds are separate bits, and both together make 3.
    QCOMPARE(int(s->data.emailFlags), 3);
    SceneNode *cmd = addAction(s, nkActuatorCommand);
    QVERIFY(!Editor::SetEmailFlags(cmd, true, false));
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    // A mixed selection is allowed: the scene takes the flag and the time trigger is passed over
    // without failing the call.
    Editor::SetHideWeb({s, t}, true);
    QVERIFY(s->data.hideWeb);
    QVERIFY(!t->data.hideWeb);
}

// Top-level scene numbers in tree order, such as "1,2,3", used as a short fingerprint of an undo
// state.
static QString numbers(const Configuration &cfg)
{
    QStringList l;
    for (const auto &t : cfg.scenes.children())
        l << QString::number(t->data.sceneNumber);
    return l.join(QLatin1Char(','));
}

void TestSceneEditing::undoRedo()
{
    QTemporaryDir dir;
    Configuration cfg;
    makeEmpty(cfg);
    addScene(cfg, 1);
    UndoStore u(dir.path());
    // Three changes, each after an undo point.
    for (int n = 2; n <= 4; ++n) {
        // Point 1 holds "1", point 2 "1,2" and point 3 "1,2,3". The state "1,2,3,4" is in no point
        // yet when the undo starts.
        QVERIFY(u.save(cfg));
        addScene(cfg, n);
    }
    QCOMPARE(numbers(cfg), QStringLiteral("1,2,3,4"));
    u.flush(); // the files are written behind
    QVERIFY(QFile::exists(u.sceneFile(3)));
    QVERIFY(QFile::exists(u.actuatorFile(3)));
    // Before going back, the undo has to keep the current tree as the newest point, or the redo
    // further down could not return to "1,2,3,4".
    QVERIFY(u.undo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1,2,3"));
    QVERIFY(u.canRedo());
    QVERIFY(u.undo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1,2"));
    QVERIFY(u.redo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1,2,3"));
    QVERIFY(u.redo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1,2,3,4"));
    // With nothing further to redo the call returns false and leaves the tree alone.
    QVERIFY(!u.redo(cfg));
    QVERIFY(!u.canRedo());
    QCOMPARE(numbers(cfg), QStringLiteral("1,2,3,4"));
    // The actuator tree comes back too.
    QCOMPARE(cfg.actuators.childCount(), 1);
    QCOMPARE(cfg.actuators.child(0)->data.Name, QStringLiteral("%zone%1"));
    // Undo never goes below point 1.
    for (int i = 0; i < 6; ++i)
        u.undo(cfg);
    QCOMPARE(numbers(cfg), QStringLiteral("1"));
    // Surplus undos do not move the counter either, so the next save still starts from a valid
    // point.
    QCOMPARE(u.counter(), 1);
    QVERIFY(!u.canUndo());
}

void TestSceneEditing::olderPointsComeFromTheirFiles()
{
    // More points than stay in memory: undo goes back through the files, which hold the
    // same trees, and redo comes forward again.
    QTemporaryDir dir;
    Configuration cfg;
    makeEmpty(cfg);
    addScene(cfg, 1);
    UndoStore u(dir.path());
    // Four more than are held in memory, so the oldest points have to be read back from disk.
    const int changes = UndoStore::MemoryPoints + 4;
    // Entry i is the tree after i changes, with the starting state at 0.
    QStringList states{numbers(cfg)};
    for (int n = 2; n <= changes + 1; ++n) {
        QVERIFY(u.save(cfg));
        addScene(cfg, n);
        states << numbers(cfg);
    }
    // The tree stands at the last entry, so the first undo must reach changes - 1 and the last one
    // 0.
    for (int i = changes - 1; i >= 0; --i) {
        // There is no flush() before this: the undo must find the right tree even if the writer
        // has not finished with that point.
        QVERIFY(u.undo(cfg));
        QCOMPARE(numbers(cfg), states.at(i));
    }
    for (int i = 1; i <= changes; ++i) {
        QVERIFY(u.redo(cfg));
        QCOMPARE(numbers(cfg), states.at(i));
    }
    // Every point is in its files once the writer is done.
    u.flush();
    // One point more than there were changes, because the first undo also stored the newest state.
    for (int n = 1; n <= changes + 1; ++n)
        QVERIFY(QFile::exists(u.sceneFile(n)) && QFile::exists(u.actuatorFile(n)));
    QVERIFY(!u.writeFailed());
}

void TestSceneEditing::undoDiscardsRedoPoints()
{
    QTemporaryDir dir;
    Configuration cfg;
    makeEmpty(cfg);
    UndoStore u(dir.path());
    // Starts from an empty tree: the points hold "", "1" and "1,2", and the tree itself is at
    // "1,2,3".
    for (int n = 1; n <= 3; ++n) {
        u.save(cfg);
        addScene(cfg, n);
    }
    u.undo(cfg); // back to 1,2
    u.undo(cfg); // back to 1
    QCOMPARE(numbers(cfg), QStringLiteral("1"));
    // Saving in the middle starts a new branch. The points ahead belong to the old one and must
    // go, or a redo would bring back scenes 2 and 3 in place of 9.
    u.save(cfg); // a new change after the undo
    addScene(cfg, 9);
    QVERIFY(!u.redo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1,9"));
    u.flush();
    // The file must be gone too, not only the entry in memory, since older points are read from
    // disk.
    QVERIFY(!QFile::exists(u.sceneFile(u.counter() + 1)));
    // The new branch can itself be undone, back to the state where it began.
    QVERIFY(u.undo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1"));
}

void TestSceneEditing::undoIgnoresStaleFiles()
{
    QTemporaryDir dir;
    {
        // A run that ended without cleaning up leaves points behind.
        Configuration old;
        makeEmpty(old);
        addScene(old, 77);
        // This store goes out of scope without its files being deleted, which leaves five points
        // of scene 77 in the folder.
        UndoStore u(dir.path());
        for (int i = 0; i < 5; ++i)
            u.save(old);
    }
    Configuration cfg;
    makeEmpty(cfg);
    addScene(cfg, 1);
    // The same folder, but a new store counts from 1 again and knows nothing of the old points.
    UndoStore u(dir.path());
    u.save(cfg);
    addScene(cfg, 2);
    // The undo stores the current tree as point 2, replacing the old file of that number.
    u.undo(cfg);
    QCOMPARE(numbers(cfg), QStringLiteral("1"));
    QVERIFY(u.redo(cfg));
    QCOMPARE(numbers(cfg), QStringLiteral("1,2"));
    QVERIFY(!u.redo(cfg)); // no stale point 3 of the earlier run
    QCOMPARE(numbers(cfg), QStringLiteral("1,2"));
}

void TestSceneEditing::deleteUndoFiles()
{
    QTemporaryDir dir;
    Configuration cfg;
    makeEmpty(cfg);
    UndoStore u(dir.path());
    u.save(cfg);
    u.save(cfg);
    // A temporary file without a point number, which has to be removed along with the undo files.
    QFile f(dir.filePath(QStringLiteral("~config.tmp")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Closed first, because Windows does not delete a file that is still open.
    f.close();
    // Static, so a caller can clear a folder without having a store for it.
    UndoStore::deleteFiles(dir.path());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestSceneEditing)
#include "test_scene_editing.moc"
