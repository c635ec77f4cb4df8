// The scene tree view: copy and paste, drag and drop, delete with roles, undo and redo,
// menu commands, check boxes, description editing, and speed on the large fixture.
#include <QtTest>

#include <time.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include "ElidedTexts.h"
#include "../EditorFixtures.h"
#include "EditorHarness.h"
#include "CpuTimer.h"
#include "LargeFixture.h"
#include "editor/UndoStore.h"
#include "model/ModelTexts.h"

using namespace EditorFixtures;

// Drives the tree through an EditorHarness that each test builds for itself, so the configuration,
// window and undo history start fresh. The tests fill h.cfg directly and then call reload(),
// because the model does not learn of nodes that are added behind its back. After an action they
// compare both sides, the nodes in the configuration and the rows of the model, since a change
// that reaches just one of them would leave the view showing something else than the data. The
// system clipboard is shared beyond a single test.
class TestSceneTree : public QObject
{
    Q_OBJECT
private slots:
    void modelShape();
    void copyPasteByKeys();
    void pasteActionOntoTrigger();
    void dragAndDrop();
    void dropEventMovesRow();
    void deleteWithRoles();
    void deleteKeyRefusedForGroupLock();
    void undoRedo();
    void menuCommands();
    void hideAlexaOnlySetsFlag();
    void checkBoxes();
    void descriptionEditing();
    void headerClickSorts();
    void selectedRowIsOneColour();
    void treeActionsAtScale10();
    void clickOnEmptySpace();
    void bottomSpace();
    void largeFixtureIsFast();
    void escapeEndsUpdateMode();
    void undoRestoresRegistry();
    void sampleScreenshot();

private:
    // Key presses reach the tree as they would for a user only when its window is active and the
    // tree has the focus. A failed wait is recorded as a test failure, but it returns from this
    // helper and not from the test that called it.
    static void activate(EditorHarness &h)
    {
        QApplication::setActiveWindow(&h.window);
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        h.tree->setFocus();
    }
};

void TestSceneTree::modelShape()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 4, QStringLiteral("Abend"));
    // Pauses count in tenths of a second: 15 is shown as "1,5 Sekunden" below.
    addAction(s, nkShortPause, 15);
    SceneNode *t = addTrigger(h.cfg, nkTimeTrigger);
    t->data.dayMask = 0x7F;
    // The role is stored as a scene number, not as a pointer. It matches scene 4 here, which gives
    // the "[S]" mark, the bold font and the tooltip line.
    h.cfg.shortPressScene = 4;
    h.reload();
    QAbstractItemModel *m = h.tree->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->columnCount(), 2);
    const QModelIndex si = m->index(0, 0);
    QCOMPARE(m->rowCount(si), 1);
    QCOMPARE(si.data().toString(), QStringLiteral("Szene 4 [S]"));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Abend"));
    const QModelIndex ai = m->index(0, 1, si);
    QCOMPARE(ai.data().toString(), QStringLiteral("1,5 Sekunden"));
    // parent() must answer with column 0, although ai itself lies in column 1.
    QCOMPARE(m->parent(ai), m->index(0, 0));
    QVERIFY(!si.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(si.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(si.data(Qt::ToolTipRole).toString().contains(QStringLiteral("[S] Taster kurz drücken")));
    // Triggers of kinds 0, 2, 3 and 9 are 1.2 times as high as other rows: at 96 dpi
    // 29 pixels (28.8 rounded) against 24.
    h.tree->sceneModel()->setDefaultRowHeight(24);
    QCOMPARE(si.data(Qt::SizeHintRole).toSize().height(), 29);
    QCOMPARE(m->index(1, 0).data(Qt::SizeHintRole).toSize().height(), 29);
    QCOMPARE(m->index(0, 0, si).data(Qt::SizeHintRole).toSize().height(), 24);
    // Just the description cell of a trigger can be edited: column 1 of the scene passes, its
    // column 0 and the action's description do not.
    QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!(m->flags(ai) & Qt::ItemIsEditable));
    QCOMPARE(h.tree->objectName(), QStringLiteral("VST"));
}

void TestSceneTree::copyPasteByKeys()
{
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1, QStringLiteral("Kino"));
    addAction(s1, nkShortPause, 5);
    addScene(h.cfg, 3);
    h.reload();
    activate(h);
    h.tree->setFocusedNode(s1);
    QTest::keyClick(h.tree, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(h.tree, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.cfg.scenes.childCount(), 3);
    // The copy goes right behind the focused scene, between scenes 1 and 3.
    SceneNode *copy = h.cfg.scenes.child(1);
    QCOMPARE(copy->data.text, QStringLiteral("Kino"));
    // The copy gets a new number, one above the highest in use: with 1 and 3 present that is 4,
    // and the gap at 2 stays free.
    QCOMPARE(int(copy->data.sceneNumber), 4);
    QCOMPARE(copy->childCount(), 1);
    QCOMPARE(h.tree->model()->rowCount(), 3);
    QCOMPARE(h.tree->model()->rowCount(h.tree->model()->index(1, 0)), 1);
    const auto sel = h.tree->selectedNodes();
    // The paste leaves the new nodes selected instead of the source: the copied scene first, then
    // its one action.
    QCOMPARE(sel.size(), size_t(2));
    QCOMPARE(sel[0], copy);
    QVERIFY(h.cfg.isChanged());
}

void TestSceneTree::pasteActionOntoTrigger()
{
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1);
    SceneNode *a = addAction(s1, nkLongPause, 30);
    SceneNode *s2 = addScene(h.cfg, 2);
    addAction(s2, nkShortPause, 1);
    h.reload();
    h.tree->setFocusedNode(a);
    h.tree->copyNodes();
    h.tree->setFocusedNode(s2);
    h.tree->pasteNodes();
    // With a trigger focused, a pasted action becomes the last child of that trigger and does not
    // land beside it.
    QCOMPARE(s2->childCount(), 2);
    QCOMPARE(int(s2->lastChild()->data.kind), int(nkLongPause));
    // The target is opened so that the new row can be seen at once.
    QVERIFY(h.tree->isExpanded(h.tree->sceneModel()->indexFromNode(s2)));
    QCOMPARE(h.tree->model()->rowCount(h.tree->sceneModel()->indexFromNode(s2)), 2);
}

void TestSceneTree::dragAndDrop()
{
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1);
    SceneNode *a = addAction(s1, nkShortPause, 1);
    SceneNode *s2 = addScene(h.cfg, 2);
    h.reload();
    // beginDragOf() and dropDragged() run the drop rules without mouse events. The last argument
    // asks for a copy instead of a move.
    h.tree->beginDragOf({a});
    QVERIFY(h.tree->dropDragged(s2, DropPosition::On, false));
    QCOMPARE(s1->childCount(), 0);
    QCOMPARE(s2->childCount(), 1);
    // The row counts show that the model reported both halves of the move, the row removed from s1
    // and the one added to s2.
    QCOMPARE(h.tree->model()->rowCount(h.tree->sceneModel()->indexFromNode(s1)), 0);
    QCOMPARE(h.tree->model()->rowCount(h.tree->sceneModel()->indexFromNode(s2)), 1);
    QVERIFY(h.cfg.isChanged());
    // Copy back with the copy modifier.
    h.tree->beginDragOf({s2->child(0)});
    // "Below" a trigger means inside it when an action is dropped: s1 gets a child again, and s2
    // keeps its own because this is a copy.
    QVERIFY(h.tree->dropDragged(s1, DropPosition::Below, true));
    QCOMPARE(s1->childCount(), 1);
    QCOMPARE(s2->childCount(), 1);
    // A trigger is not dropped onto another trigger.
    h.tree->beginDragOf({s1});
    QVERIFY(!h.tree->dropDragged(s2, DropPosition::On, false));
    QCOMPARE(h.cfg.scenes.child(0), s1);
    // Scene order by dropping above.
    QVERIFY(h.tree->dropDragged(nullptr, DropPosition::Above, false) == false);
    h.tree->beginDragOf({s2});
    QVERIFY(h.tree->dropDragged(s1, DropPosition::Above, false));
    // The moved scene is still the same node object and not a copy, so pointers to it stay good
    // after a drop.
    QCOMPARE(h.cfg.scenes.child(0), s2);
    QCOMPARE(h.tree->sceneModel()->nodeFromIndex(h.tree->model()->index(0, 0)), s2);
}

void TestSceneTree::dropEventMovesRow()
{
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1);
    SceneNode *a = addAction(s1, nkShortPause, 1);
    SceneNode *s2 = addScene(h.cfg, 2);
    h.reload();
    h.tree->expandAll();
    // One turn of the event loop lets the view lay out its rows before their rectangles are asked
    // for.
    QTest::qWait(0);
    const QRect r = h.tree->visualRect(h.tree->sceneModel()->indexFromNode(s2));
    QVERIFY(r.isValid());
    h.tree->beginDragOf({a});
    QMimeData mime;
    // The format must be the one the model names, as item views check it before they accept a
    // drag. The bytes do not matter here: the node that moves is the one given to beginDragOf().
    mime.setData(h.tree->model()->mimeTypes().first(), "rows");
    QDragEnterEvent enter(r.center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Enter, move and drop follow the order of a real drag, and they go to the viewport, where
    // item views handle them. The centre of the row stands for a drop onto s2, so the action
    // becomes its child.
    QApplication::sendEvent(h.tree->viewport(), &enter);
    QDragMoveEvent move(r.center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.tree->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(r.center()), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.tree->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(s1->childCount(), 0);
    QCOMPARE(s2->childCount(), 1);
}

void TestSceneTree::deleteWithRoles()
{
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1);
    SceneNode *s2 = addScene(h.cfg, 2);
    addAction(s2);
    h.cfg.shortPressScene = 2;
    h.cfg.powerLossScene = 2;
    h.reload();
    activate(h);
    h.tree->setFocusedNode(s2);
    QTest::keyClick(h.tree, Qt::Key_Delete);
    QCOMPARE(h.cfg.scenes.childCount(), 1);
    // Deleting the scene resets the short press role to 0, while the power loss role keeps
    // pointing to number 2. The test holds both results fixed.
    QCOMPARE(h.cfg.shortPressScene, 0);
    QCOMPARE(h.cfg.powerLossScene, 2);
    // The focus moves to the scene that is left, so that a further key press has a node to act on.
    QCOMPARE(h.tree->focusedNode(), s1);
    QCOMPARE(h.tree->model()->rowCount(), 1);
    QVERIFY(h.cfg.isChanged());
    QVERIFY(h.ctx.canUndo());
}

void TestSceneTree::deleteKeyRefusedForGroupLock()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    s->data.groupLock = true;
    h.reload();
    activate(h);
    h.tree->setFocusedNode(s);
    QTest::keyClick(h.tree, Qt::Key_Delete);
    QCOMPARE(h.cfg.scenes.childCount(), 1);
    // The lock must stop the deletion before anything changes, and the user gets exactly one
    // message.
    QCOMPARE(h.messages(), QStringList{QStringLiteral("Bitte zunächst die Gruppierung entfernen!")});
}

void TestSceneTree::undoRedo()
{
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1);
    h.reload();
    // The scene count runs 1, 2, 3, 2 through the three changes. Undo then walks back to 3 and 2,
    // and redo forward to 3 and 2 again.
    QSignalSpy undoOn(&h.ctx, &EditingContext::undoStateChanged);
    // Three changes: paste, paste, delete.
    h.tree->setFocusedNode(s1);
    h.tree->copyNodes();
    h.tree->pasteNodes();
    // A paste moves the selection to the copy, so the first scene is focused again before the next
    // step.
    h.tree->setFocusedNode(h.cfg.scenes.child(0));
    h.tree->pasteNodes();
    QCOMPARE(h.cfg.scenes.childCount(), 3);
    h.tree->setFocusedNode(h.cfg.scenes.child(0));
    h.tree->deleteNodes();
    QCOMPARE(h.cfg.scenes.childCount(), 2);
    QVERIFY(!undoOn.isEmpty());
    // The signal's first argument tells whether an undo is possible now.
    QVERIFY(undoOn.last().at(0).toBool());
    h.ctx.undo();
    QCOMPARE(h.cfg.scenes.childCount(), 3); // before the third change
    QCOMPARE(h.tree->model()->rowCount(), 3);
    h.ctx.undo();
    QCOMPARE(h.cfg.scenes.childCount(), 2);
    h.ctx.redo();
    QCOMPARE(h.cfg.scenes.childCount(), 3);
    h.ctx.redo();
    QCOMPARE(h.cfg.scenes.childCount(), 2);
    QCOMPARE(h.tree->model()->rowCount(), 2);
    // A redo at the end of the history must leave the tree as it is and not fail.
    h.ctx.redo(); // nothing more
    QCOMPARE(h.cfg.scenes.childCount(), 2);
    QVERIFY(!h.ctx.canRedo());
    // The menu from the menu bar shows both items.
    h.tree->updateMenuState(true);
    QVERIFY(h.tree->menuAction(QStringLiteral("mi_Undo"))->isVisible());
    QVERIFY(h.tree->menuAction(QStringLiteral("mi_Undo"))->isEnabled());
    QVERIFY(!h.tree->menuAction(QStringLiteral("mi_Redo"))->isEnabled());
    // Called with false, as for the context menu, the undo item is hidden.
    h.tree->updateMenuState(false);
    QVERIFY(!h.tree->menuAction(QStringLiteral("mi_Undo"))->isVisible());
}

void TestSceneTree::menuCommands()
{
    EditorHarness h;
    SceneNode *a = addScene(h.cfg, 4);
    SceneNode *b = addScene(h.cfg, 7);
    SceneNode *p = addAction(a, nkShortPause, 5);
    h.reload();
    h.tree->setFocusedNode(a);
    // The menu state has to be refreshed after the selection changes, because trigger() does
    // nothing on a disabled action.
    h.tree->updateMenuState(false);
    h.tree->menuAction(QStringLiteral("mi_ShortPress"))->trigger();
    QCOMPARE(h.cfg.shortPressScene, 4);
    h.tree->menuAction(QStringLiteral("mi_HideWeb"))->trigger();
    QVERIFY(a->data.hideWeb);
    h.tree->menuAction(QStringLiteral("mi_EmailAlarm"))->trigger();
    QCOMPARE(int(a->data.emailFlags), 2);
    // The marks follow the three commands: S for the short press role, W for the hidden web entry
    // and E! for the e-mail flag value 2.
    QCOMPARE(h.tree->model()->index(0, 0).data().toString(), QStringLiteral("Szene 4 [S W E!]"));
    // Grouping needs two selected scenes.
    h.tree->selectNodes({a, b});
    h.tree->updateMenuState(false);
    QVERIFY(h.tree->menuAction(QStringLiteral("mi_Group"))->isEnabled());
    // A role belongs to a single scene, so its command is disabled while two are selected.
    QVERIFY(!h.tree->menuAction(QStringLiteral("mi_ShortPress"))->isEnabled());
    h.tree->menuAction(QStringLiteral("mi_Group"))->trigger();
    // Partners store each other's scene number: scene 4 holds 7 and scene 7 holds 4. A value of 0
    // means no partner, and breaking up the group from one side must clear both.
    QCOMPARE(a->data.groupPartner, 7);
    QCOMPARE(b->data.groupPartner, 4);
    h.tree->grab(); // paints the group link without trouble
    h.tree->setFocusedNode(a);
    h.tree->toggleGroup();
    QCOMPARE(a->data.groupPartner, 0);
    QCOMPARE(b->data.groupPartner, 0);
    // Actions: "Nur abends".
    h.tree->setFocusedNode(p);
    h.tree->toggleOnlyEvening();
    QVERIFY(p->data.onlyEvening);
    QVERIFY(Model::SceneColumnText(h.cfg, *p, 1).endsWith(QStringLiteral(" [A]")));
    h.tree->toggleOnlyDaytime();
    // Evening and daytime exclude each other, so switching one on switches the other off.
    QVERIFY(!p->data.onlyEvening && p->data.onlyDaytime);
    // Programmatic toggles follow the record, not a stale menu state.
    h.tree->setFocusedNode(b);
    // Two toggles in a row without a menu refresh must end at 0 again. If the menu's check mark
    // were the source, both calls could set the same value.
    h.tree->toggleEmailStandard();
    h.tree->toggleEmailStandard();
    QCOMPARE(int(b->data.emailFlags), 0);
}

void TestSceneTree::hideAlexaOnlySetsFlag()
{
    EditorHarness h;
    SceneNode *a = addScene(h.cfg, 1);
    h.reload();
    // The spy starts after reload(), so signals from loading are not counted.
    QSignalSpy changed(&h.cfg, &Configuration::changed);
    h.tree->setFocusedNode(a);
    h.tree->toggleHideAlexa();
    QVERIFY(a->data.hideAlexa);
    QVERIFY(h.cfg.isChanged());
    // This command marks the configuration as changed without sending the changed signal.
    // Listeners to that signal do not hear of it.
    QCOMPARE(changed.count(), 0);
}

void TestSceneTree::checkBoxes()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    addAction(s);
    h.reload();
    QAbstractItemModel *m = h.tree->model();
    // Without check support the role gives an invalid value, which makes Qt draw no box at all.
    QVERIFY(!m->index(0, 0).data(Qt::CheckStateRole).isValid());
    h.tree->setCheckSupport(true);
    QCOMPARE(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!s->data.active);
    // The box writes to two places that must agree: the stored active flag and the check state of
    // the node.
    QCOMPARE(s->state.checkState, csUnchecked);
    QVERIFY(h.cfg.isChanged());
    // Rows of an inactive trigger are drawn in silver.
    QCOMPARE(m->index(0, 0, m->index(0, 0)).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::lightGray));
    QCOMPARE(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::lightGray));
}

void TestSceneTree::descriptionEditing()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    h.reload();
    activate(h);
    h.tree->setFocusedNode(s);
    h.tree->startDescriptionEdit(s);
    QVERIFY(h.tree->isEditingDescription());
    auto *ed = h.tree->findChild<QLineEdit *>(QStringLiteral("ED_Description"));
    QVERIFY(ed);
    // The text has outer spaces and quotes on purpose. The editor shows it as pasted; storing it
    // trims the spaces and drops the quotes, which gives "Vom Klipp".
    QApplication::clipboard()->setText(QStringLiteral("  Vom \"Klipp\"  "));
    // While the editor is open, Ctrl+V must paste text into it and not nodes into the tree.
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ed->text(), QStringLiteral("  Vom \"Klipp\"  "));
    QTest::keyClick(ed, Qt::Key_Return);
    // The editor may close in a later turn of the event loop, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(!h.tree->isEditingDescription());
    QCOMPARE(s->data.text, QStringLiteral("Vom Klipp"));
    QVERIFY(h.cfg.isChanged());
    // A click into the empty description of a trigger starts editing at once.
    SceneNode *empty = addScene(h.cfg, 2);
    // The scene was added straight to the configuration, so the view has to be told before it has
    // a row to click on.
    h.ctx.treesWereReplaced();
    QTest::qWait(0);
    const QRect cell = h.tree->visualRect(h.tree->sceneModel()->indexFromNode(empty, 1));
    QTest::mouseClick(h.tree->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(h.tree->isEditingDescription());
    h.tree->endDescriptionEdit();
    // Ending an edit in which nothing was typed leaves the description empty.
    QVERIFY(empty->data.text.isEmpty());
    // "Aktualisieren" ends a running description edit and keeps what was typed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed editors go away
    // Editors share one object name, so a closed one that still existed could be found here in
    // place of the new one.
    h.tree->startDescriptionEdit(s);
    ed = h.tree->findChild<QLineEdit *>(QStringLiteral("ED_Description"));
    QVERIFY(ed);
    ed->setText(QStringLiteral("Neu"));
    h.tree->endDescriptionEdit();
    QVERIFY(!h.tree->isEditingDescription());
    QCOMPARE(s->data.text, QStringLiteral("Neu"));
}

void TestSceneTree::headerClickSorts()
{
    EditorHarness h;
    addScene(h.cfg, 9);
    SceneNode *t = addTrigger(h.cfg, nkTimeTrigger);
    addScene(h.cfg, 2);
    h.reload();
    // Sending the header's own signal stands for the click. The order 9, time trigger, 2 becomes
    // time trigger, 2, 9: the time trigger goes first and the scenes follow by number.
    emit h.tree->header()->sectionClicked(0);
    QCOMPARE(h.cfg.scenes.child(0), t);
    QCOMPARE(int(h.cfg.scenes.child(1)->data.sceneNumber), 2);
    QCOMPARE(h.tree->model()->index(2, 0).data().toString(), QStringLiteral("Szene 9"));
    // Sorting is a change like others and must be undoable.
    QVERIFY(h.ctx.canUndo());
}

void TestSceneTree::selectedRowIsOneColour()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    SceneNode *a = addAction(s);
    h.reload();
    h.tree->expandAll();
    h.tree->setFocusedNode(a);
    // Another window is active: the tree's selection shows in its inactive colour.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    // Should the other window fail to become active, the test would compare the wrong colour, so
    // this is checked first.
    QVERIFY(!h.tree->isActiveWindow());
    const QRect row = h.tree->visualRect(h.tree->sceneModel()->indexFromNode(a, 1));
    const QImage img = h.tree->viewport()->grab().toImage();
    const int y = row.center().y();
    // The indent area left of the action (x = 3) and the end of its description cell.
    const QColor indent = img.pixelColor(3, y);
    const QColor cell = img.pixelColor(row.right() - 3, y);
    QCOMPARE(indent.name(), cell.name());
    // Equal colours alone would also pass if the row were not selected, so the plain backgrounds
    // are ruled out.
    QVERIFY(cell != QColor(240, 240, 255) && cell != QColor(Qt::white)); // it is selected
}

void TestSceneTree::clickOnEmptySpace()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    addAction(s);
    h.reload();
    h.tree->setFocusedNode(s);
    h.tree->expandAll();
    QVERIFY(h.find<QPushButton>("bt_updateButton")->isEnabled());
    // The point lies 5 pixels above the lower edge. The next check makes sure that no row reaches
    // down to it.
    const QPoint empty(10, h.tree->viewport()->height() - 5);
    QVERIFY(!h.tree->indexAt(empty).isValid());
    QTest::mouseClick(h.tree->viewport(), Qt::LeftButton, {}, empty);
    // The click does three things: it drops the focus, collapses the tree, and disables both
    // update buttons, which need a focused node.
    QVERIFY(!h.tree->focusedNode());
    QVERIFY(!h.tree->isExpanded(h.tree->sceneModel()->indexFromNode(s)));
    QVERIFY(!h.find<QPushButton>("bt_updateButton")->isEnabled());
    QVERIFY(!h.find<QPushButton>("bt_updateAction")->isEnabled());
}

void TestSceneTree::bottomSpace()
{
    // A few scenes fit with their 40 pixels below: nothing to scroll.
    EditorHarness h;
    for (int i = 1; i <= 3; ++i)
        addScene(h.cfg, i);
    h.reload();
    QApplication::processEvents();
    QCOMPARE(h.tree->verticalScrollBar()->maximum(), 0);
    // Many scenes: scrolled to the end, the last row ends 40 pixels above the view's end.
    for (int i = 4; i <= 60; ++i)
        addScene(h.cfg, i);
    h.reload();
    QApplication::processEvents();
    QScrollBar *v = h.tree->verticalScrollBar();
    QVERIFY(v->maximum() > 0);
    v->setValue(v->maximum());
    QApplication::processEvents();
    const QModelIndex last = h.tree->sceneModel()->index(h.cfg.scenes.childCount() - 1, 0);
    // bottom() is the last pixel inside the row, hence the plus 1. In a view 400 pixels high the
    // last row would end at pixel 359, and 400 - 360 leaves the 40.
    QCOMPARE(h.tree->viewport()->height() - (h.tree->visualRect(last).bottom() + 1), 40);
}

void TestSceneTree::largeFixtureIsFast()
{
    EditorHarness h;
    BuildLargeConfiguration(h.cfg, 1);
    // The bounds are on the CPU time of this process, so a
    // loaded test machine does not make them fail; the wall-clock time is printed.
    QElapsedTimer wall;
    wall.start();
    CpuTimer t;
    h.reload();
    // restart() returns the time used so far and begins a new stretch, so the three figures do not
    // overlap.
    const qint64 load = t.restart();
    h.tree->expandAll();
    QCoreApplication::processEvents();
    const qint64 expand = t.restart();
    QScrollBar *v = h.tree->verticalScrollBar();
    for (int i = 0; i < 20; ++i) {
        // The product comes before the division to keep whole-number precision: with a maximum of
        // 1900, step 1 gives 100 and step 19 the end, whereas 1 / 19 first would give 0.
        v->setValue(v->maximum() * i / 19);
        // repaint() draws at once. With update() the 20 steps could be merged into a few paints
        // and the figure would mean little.
        h.tree->viewport()->repaint();
    }
    const qint64 scroll = t.elapsed();
    qInfo("large fixture (CPU time): rebuild %lld ms, expand all %lld ms, 20 scroll steps %lld ms; %lld ms wall-clock",
          load, expand, scroll, wall.elapsed());
    QVERIFY(h.cfg.scenes.childCount() >= 254);
    QVERIFY2(load + expand < 1000, "expanding all took a second or more");
    QVERIFY2(scroll < 2000, "scrolling took too long");
    // A screenshot of the tree as a person sees it.
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    // The variable is checked first, because && then skips mkpath() and no folder is made at the
    // root when it is not set.
    if (!qEnvironmentVariableIsEmpty("HARBIX_BUILD_DIR") && QDir().mkpath(dir)) {
        v->setValue(0);
        // An empty list means that no text in the window had to be shortened.
        QCOMPARE(ElidedTexts::inWindow(&h.window), QStringList());
        h.window.grab().save(dir + QStringLiteral("/editors-large-fixture.png"));
    }
}

void TestSceneTree::treeActionsAtScale10()
{
    // Delete, undo and redo of one scene of the ten times larger configuration, each as
    // the user runs it (with its undo point), measured in wall-clock time of the window
    // thread; the undo files are the same as ever.
    EditorHarness h;
    BuildLargeConfiguration(h.cfg, 10);
    h.reload();
    QCoreApplication::processEvents();
    SceneNode *victim = h.cfg.scenes.child(3);
    // The record is copied by value, because the node itself does not outlast the deletion.
    const TTreeData gone = victim->data;
    const int scenes = h.cfg.scenes.childCount();
    // CPU time of the window thread: what the user waits for, and unlike wall-clock time it
    // does not grow when other tests load the machine (the undo files are written behind, on
    // another thread).
    const auto threadMs = [] {
        // This clock counts the calling thread alone, so work done by the writer thread is left
        // out.
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        // Seconds and nanoseconds are joined to milliseconds: 2 s and 345000000 ns give 2345.
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    };
    const auto timed = [&threadMs](const std::function<void()> &action) {
        const qint64 start = threadMs();
        action();
        // Pending events belong to the measured time, as repaints and queued updates are part of
        // what the user waits for.
        QCoreApplication::processEvents();
        return threadMs() - start;
    };
    qint64 worst = 0;
    QStringList report;
    for (int round = 0; round < 3; ++round) {
        // The scene is looked up anew in each round instead of being kept as a pointer, since an
        // undo replaces the trees.
        h.tree->setFocusedNode(h.cfg.scenes.child(3));
        const qint64 del = timed([&] { h.tree->deleteNodes(); });
        QCOMPARE(h.cfg.scenes.childCount(), scenes - 1);
        const qint64 undo = timed([&] { h.ctx.undo(); });
        QCOMPARE(h.cfg.scenes.childCount(), scenes);
        // The restored scene must be back at its old place with an equal record; a matching count
        // would not show that.
        QVERIFY(h.cfg.scenes.child(3)->data == gone);
        const qint64 redo = timed([&] { h.ctx.redo(); });
        QCOMPARE(h.cfg.scenes.childCount(), scenes - 1);
        // The second undo brings the deleted scene back, so the steps below start from the full
        // number of scenes.
        const qint64 again = timed([&] { h.ctx.undo(); });
        QCOMPARE(h.cfg.scenes.childCount(), scenes);
        // Copy and paste a scene, drag one below another, sort: each with its undo point.
        h.tree->setFocusedNode(h.cfg.scenes.child(5));
        const qint64 paste = timed([&] {
            h.tree->copyNodes();
            h.tree->pasteNodes();
        });
        QCOMPARE(h.cfg.scenes.childCount(), scenes + 1);
        h.tree->beginDragOf({h.cfg.scenes.child(7)});
        // A failing check in here leaves just the lambda; the failure is still recorded for the
        // test.
        const qint64 drop = timed([&] { QVERIFY(h.tree->dropDragged(h.cfg.scenes.child(2), DropPosition::Below, false)); });
        const qint64 sort = timed([&] { h.tree->sortTree(); });
        // Paste, drop and sort each made one undo point, so three undos lead back to the state
        // before the paste.
        const qint64 back = timed([&] { h.ctx.undo(); h.ctx.undo(); h.ctx.undo(); });
        QCOMPARE(h.cfg.scenes.childCount(), scenes);
        report << QStringLiteral("delete %1, undo %2, redo %3, undo %4, copy+paste %5, drop %6, sort %7 ms, three undos %8 ms")
                      .arg(del).arg(undo).arg(redo).arg(again).arg(paste).arg(drop).arg(sort).arg(back);
        if (round > 0) // the first round warms the caches
            worst = std::max({worst, del, undo, redo, again, paste, drop, sort, back / 3});
    }
    qInfo("scale 10: %s", qPrintable(report.join(QStringLiteral("; "))));
    // The files are written behind: after the writer is done they hold the trees.
    h.ctx.undoStore().flush();
    // The undo files are numbered from 1 up to the counter. Each must be larger than 1000000
    // bytes, which an empty or cut-off file would not be.
    for (int n = 1; n <= h.ctx.undoStore().counter(); ++n)
        QVERIFY2(QFileInfo(h.ctx.undoStore().sceneFile(n)).size() > 1000000, qPrintable(QString::number(n)));
    // A guard against the old per-row refresh (600 ms and more for one undo here); the goal of
    // 100 ms per action is followed with the benchmarks, not here.
    QVERIFY2(worst < 800, qPrintable(QString::number(worst)));
}

void TestSceneTree::escapeEndsUpdateMode()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    h.reload();
    activate(h);
    h.tree->setFocusedNode(s);
    QSignalSpy mode(&h.ctx, &EditingContext::editModeChanged);
    h.ctx.setEditMode(EditingContext::EditMode::UpdatingTrigger);
    // Entering the update mode marks the focused scene as the one being updated, so the focus has
    // to be set before the mode.
    QCOMPARE(h.tree->sceneModel()->updatingNode(), s);
    QTest::keyClick(h.tree, Qt::Key_Escape);
    QCOMPARE(h.ctx.editMode(), EditingContext::EditMode::Adding);
    QVERIFY(!h.tree->sceneModel()->updatingNode());
    // The spy counts two changes, one into the update mode and one back to adding.
    QCOMPARE(mode.count(), 2);
}

void TestSceneTree::undoRestoresRegistry()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    addActuator(h.cfg.actuators.child(0), 2, ActProto::FS20, 0, QStringLiteral("Lampe"));
    h.reload();
    QSignalSpy replaced(&h.ctx, &EditingContext::treesReplaced);
    // The undo point is taken while the actuator still exists; the undo below can bring back only
    // what was there at this moment.
    h.ctx.SaveUndoPoint();
    // The actuator manager changes the registry after its own undo point.
    h.cfg.actuators.child(0)->clearChildren();
    // The list is rebuilt without the actuator, so finding it at the end proves that the undo
    // filled the list again.
    h.actions->rebuildActuatorList();
    h.tree->setFocusedNode(s);
    h.ctx.undo();
    // One undo announces the new trees once, so that listeners do not rebuild twice.
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(h.cfg.actuators.child(0)->childCount(), 1);
    h.actions->chooseActuator(2);
    QCOMPARE(h.actions->chosenActuatorIndex(), 2); // the list was rebuilt
    // A scene was focused just before the undo, yet the button is off afterwards: the old focus
    // does not carry over to the restored trees.
    QVERIFY(!h.find<QPushButton>("bt_updateButton")->isEnabled());
}

void TestSceneTree::sampleScreenshot()
{
    EditorHarness h;
    Model::BuildSampleConfiguration(h.cfg);
    h.reload();
    h.tree->setCheckSupport(true);
    h.tree->expandAll();
    SceneNode *grouped = nullptr;
    for (const auto &t : h.cfg.scenes.children()) {
        QVERIFY(!Model::SceneColumnText(h.cfg, *t, 0).isEmpty());
        // Picks the first manual scene that has a partner, so that the screenshot shows a group
        // with the focus on it. A sample without groups leaves the pointer null, and the focus is
        // then left alone.
        if (t->data.kind == nkManual && t->data.groupPartner > 0 && !grouped)
            grouped = t.get();
    }
    if (grouped)
        h.tree->setFocusedNode(grouped);
    h.tree->setMarkSameActuator(true);
    // This runs with or without a screenshot folder, so shortened texts fail the test on any
    // machine.
    QCOMPARE(ElidedTexts::inWindow(&h.window), QStringList());
    const QImage shot = h.window.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    if (!qEnvironmentVariableIsEmpty("HARBIX_BUILD_DIR") && QDir().mkpath(dir))
        shot.save(dir + QStringLiteral("/editors-sample.png"));
}

// Creates the application object that the widgets need and runs the private slots in the order of
// their declaration, which differs from the order of the definitions above.
QTEST_MAIN(TestSceneTree)
#include "test_scene_tree.moc"
