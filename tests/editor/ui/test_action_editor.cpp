// The action editor driven through its controls: actions of several makes through
// "Hinzufügen" and "Aktualisieren", the refusals, pauses, markers and "Test".
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include "ElidedTexts.h"
#include "editor/UndoStore.h"
#include "../EditorFixtures.h"
#include "EditorHarness.h"
#include "actuators/CommandEncoding.h"
#include "model/ModelTexts.h"

using namespace EditorFixtures;

// Each test makes its own EditorHarness, so configuration, tree, message history and recorded
// commands start fresh. Most then call populate() for a fixed set of actuators, add scenes, and
// set the tree's focus, which decides where an action goes. Controls are found by object name and
// operated as a user would. The outcome is read from the scene nodes, from the controls, or from
// the command texts in h.rec.sent.
class TestActionEditor : public QObject
{
    Q_OBJECT
private slots:
    void fs20OnUnderScene();
    void insertedAfterFocusedAction();
    void capacity();
    void refusals();
    void pausesAndMarkers();
    void updateAction();
    void updateGoesIntoFocusedAction();
    void sonosVolumeAndTest();
    void fs20TimerTest();
    void irWithoutSecondLabel();
    void zoneEntryMovesToActuator();
    void rebuiltListChoosesFirstActuator();
    void giraSceneTeach();
    void hueControlsFollowCommand();
    void loadShowsAction();
    void pagePerMake_data();
    void pagePerMake();

private:
    // The pointers lead into h.cfg.actuators, so they serve only as long as the harness lives and
    // its registry is not cleared.
    struct Setup
    {
        ActuatorNode *fs20, *sonos, *ir, *hue, *gira;
    };
    // Puts actuators 2 and 3 into the first zone and 4, 5 and 6 into a second one. Other tests
    // rely on this order and these numbers, for instance for positions in the actuator list. The
    // closing reload() is needed because the registry is changed behind the editors' backs.
    Setup populate(EditorHarness &h)
    {
        Setup s{};
        // The harness has already created this zone with a placeholder name; it is reused here,
        // not added.
        ActuatorNode *z = h.cfg.actuators.child(0);
        z->data.Name = QStringLiteral("Wohnzimmer");
        s.fs20 = addActuator(z, 2, ActProto::FS20, ActSwitch::Switch, QStringLiteral("Stehlampe"));
        s.fs20->data.DeviceId = 0x123456;
        s.sonos = addActuator(z, 3, ActProto::Sonos, 0, QStringLiteral("Sonos Küche"));
        s.sonos->data.SonosIP = QStringLiteral("127.0.0.5");
        ActuatorNode *z2 = addZone(h.cfg, 10, QStringLiteral("Küche"));
        s.ir = addActuator(z2, 4, ActProto::IR, 13, QStringLiteral("Fernseher"));
        // Only the first button gets a label and a code; irWithoutSecondLabel depends on the
        // second staying empty.
        s.ir->data.Button1 = QStringLiteral("Power");
        s.ir->data.Code1 = QStringLiteral("1,2,3");
        s.hue = addActuator(z2, 5, ActProto::Hue, ActSwitch::Dimmer, QStringLiteral("Hue Lampe"));
        s.hue->data.HueColorMode = 1;
        s.gira = addActuator(z2, 6, ActProto::Gira, ActSwitch::Dimmer, QStringLiteral("Dimmer"));
        h.reload();
        return s;
    }
    // QPushButton::click() does nothing on a disabled button, so the enabled state is checked
    // first to give a clear failure. A failed QVERIFY2 leaves only this helper: the calling test
    // is marked as failed but carries on with its next line.
    void click(EditorHarness &h, const char *name)
    {
        QPushButton *b = h.find<QPushButton>(name);
        QVERIFY2(b->isEnabled(), name);
        b->click();
    }
};

void TestActionEditor::fs20OnUnderScene()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    // With a single scene the action would find its place without any selection (see refusals), so
    // a second scene makes the focus matter.
    addScene(h.cfg, 2);
    h.reload();
    h.tree->setFocusedNode(s);
    h.actions->chooseActuator(2);
    QVERIFY(h.find<QRadioButton>("RB_FS201")->isVisible());
    QVERIFY(!h.find<QRadioButton>("RB_FS206")->isEnabled()); // a switch does not dim
    h.find<QRadioButton>("RB_FS201")->setChecked(true);
    click(h, "bt_addAction");
    QCOMPARE(s->childCount(), 1);
    const TTreeData &d = s->child(0)->data;
    QCOMPARE(int(d.kind), int(nkActuatorCommand));
    QCOMPARE(d.target, 2);
    QCOMPARE(int(d.command), 1);
    QCOMPARE(int(d.level), 8);
    QCOMPARE(d.value, 0);
    QVERIFY(h.cfg.isChanged());
    QCOMPARE(h.tree->firstSelected(), s->child(0));
    QVERIFY(h.tree->isExpanded(h.tree->sceneModel()->indexFromNode(s)));
    QCOMPARE(Model::SceneColumnText(h.cfg, *s->child(0), 0), QStringLiteral("Stehlampe"));
    QCOMPARE(Model::SceneColumnText(h.cfg, *s->child(0), 1), QStringLiteral("EIN"));
    QVERIFY(h.find<QPushButton>("bt_updateAction")->isEnabled());
    // An undo point was saved before the change.
    h.ctx.undoStore().flush();
    // The editing context was given the harness's temporary folder, which is why the undo file is
    // looked for there.
    QVERIFY(QFile::exists(QDir(h.settingsFolder()).filePath(QStringLiteral("~1.tmp"))));
}

void TestActionEditor::insertedAfterFocusedAction()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    addAction(s, nkShortPause, 1);
    addAction(s, nkShortPause, 2);
    h.reload();
    h.tree->setFocusedNode(s->child(0));
    // Focusing an action also switches the editor to that action's page, here the one for pauses.
    // The page shown decides what "Hinzufügen" creates, so the actuator page is chosen again.
    h.actions->setCurrentIndex(ActionEditor::PageActuators);
    h.actions->chooseActuator(3);
    h.find<QRadioButton>("RB_Sonos1")->setChecked(true);
    click(h, "bt_addAction");
    QCOMPARE(s->childCount(), 3);
    QCOMPARE(int(s->child(1)->data.kind), int(nkActuatorCommand));
    QCOMPARE(s->child(1)->data.target, 3);
    QCOMPARE(int(s->child(1)->data.command), 1);
    // The second pause has moved from position 1 to 2.
    QCOMPARE(s->child(2)->data.value, 2);
}

// The limit of 250 holds when the scene itself has the focus and the action would go to its end.
// With an action focused, the insertion still goes through and the scene grows to 251.
void TestActionEditor::capacity()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    // Position i holds value i + 1, which lets the checks below see where the new action went:
    // value 11 moves from position 10 to 11 when something is inserted after position 9.
    for (int i = 0; i < 250; ++i)
        addAction(s, nkShortPause, i + 1);
    h.reload();
    h.tree->setFocusedNode(s);
    h.actions->setCurrentIndex(ActionEditor::PagePause);
    click(h, "bt_addAction");
    QCOMPARE(s->childCount(), 250);
    QVERIFY(h.messages().isEmpty()); // silently
    h.tree->setFocusedNode(s->child(9));
    h.actions->setCurrentIndex(ActionEditor::PagePause);
    click(h, "bt_addAction");
    QCOMPARE(s->childCount(), 251);
    QCOMPARE(s->child(9)->data.value, 10);
    QCOMPARE(s->child(11)->data.value, 11); // the new action sits directly after the focused one
    QCOMPARE(h.tree->firstSelected(), s->child(10));
}

void TestActionEditor::refusals()
{
    EditorHarness h;
    populate(h);
    addScene(h.cfg, 1);
    addScene(h.cfg, 2);
    h.reload();
    h.tree->clearNodeSelection();
    h.actions->setCurrentIndex(ActionEditor::PageActuators);
    // 0 stands for no actuator. This refusal is tested first and comes even though no scene is
    // selected either; only with an actuator chosen does the missing scene get reported.
    h.actions->chooseActuator(0);
    click(h, "bt_addAction");
    QCOMPARE(h.messages().last(), QStringLiteral("Bitte wählen Sie einen Aktor!"));
    h.actions->chooseActuator(2);
    click(h, "bt_addAction");
    QCOMPARE(h.messages().last(), QStringLiteral("Bitte markieren Sie ein Szene!"));
    // Neither refused click may have left an action in one of the scenes.
    QCOMPARE(h.cfg.scenes.child(0)->childCount() + h.cfg.scenes.child(1)->childCount(), 0);

    // With exactly one trigger in the tree no selection is needed.
    h.cfg.scenes.removeChild(1);
    h.reload();
    h.tree->clearNodeSelection();
    h.actions->chooseActuator(2);
    click(h, "bt_addAction");
    QCOMPARE(h.cfg.scenes.child(0)->childCount(), 1);
}

void TestActionEditor::pausesAndMarkers()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    h.cfg.markers[4].markerName = QStringLiteral("Urlaub");
    h.reload();
    h.tree->setFocusedNode(s);
    h.actions->setCurrentIndex(ActionEditor::PagePause);
    h.find<QRadioButton>("RB_longPause")->setChecked(true);
    QVERIFY(h.find<QLabel>("LB_PauseNote")->isVisible());
    h.find<QSlider>("TB_Pause")->setValue(90);
    // The bar counts seconds for a long pause: 90 is shown as 01:30 and stored as 90.
    QCOMPARE(h.find<QLabel>("LB_PauseValue")->text(), QStringLiteral("01:30"));
    click(h, "bt_addAction");
    QCOMPARE(int(s->child(0)->data.kind), int(nkLongPause));
    QCOMPARE(s->child(0)->data.value, 90);

    // Adding selects the new action, so the focus is put back on the scene before the next one.
    // The page is set explicitly as well, since it decides the kind of action.
    h.tree->setFocusedNode(s);
    h.actions->setCurrentIndex(ActionEditor::PagePause);
    h.find<QRadioButton>("RB_Repeat")->setChecked(true);
    QVERIFY(h.find<QLabel>("LB_PauseWarn")->isVisible());
    click(h, "bt_addAction");
    QCOMPARE(int(s->child(1)->data.kind), int(nkRepeatScene));

    h.tree->setFocusedNode(s);
    h.actions->setCurrentIndex(ActionEditor::PageMarker);
    auto *list = h.find<QComboBox>("CB_Marker");
    QCOMPARE(list->count(), 64);
    // The list and the stored target count from zero, the visible text from one: entry 4 reads "5
    // (Urlaub)", and the action below is stored with target 4 but shown as Marker 5.
    QCOMPARE(list->itemText(4), QStringLiteral("5 (Urlaub)"));
    list->setCurrentIndex(4);
    h.find<QRadioButton>("RB_MarkerToggle")->setChecked(true);
    click(h, "bt_addAction");
    const TTreeData &m = s->child(2)->data;
    QCOMPARE(int(m.kind), int(nkMarkerCommand));
    QCOMPARE(m.target, 4);
    QCOMPARE(int(m.command), 3);
    QCOMPARE(Model::SceneColumnText(h.cfg, *s->child(2), 0), QStringLiteral("Marker 5 (Urlaub)"));
}

void TestActionEditor::updateAction()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    SceneNode *a = s->appendChild(Model::NewActionNode(nkActuatorCommand));
    a->data.target = 2;
    a->data.command = 1;
    h.reload();
    // The focus loads the stored command 1 into the controls and makes this action the one to be
    // updated.
    h.tree->setFocusedNode(a);
    QVERIFY(h.find<QRadioButton>("RB_FS201")->isChecked());
    QVERIFY(!h.find<QPushButton>("bt_updateButton")->isEnabled());
    h.find<QRadioButton>("RB_FS202")->setChecked(true);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    h.answerNext(false);
    click(h, "bt_updateAction");
    QCOMPARE(int(a->data.command), 1);
    QVERIFY(h.find<QRadioButton>("RB_FS201")->isChecked()); // reloaded
    h.answerNext(true);
    // Declining has put the controls back to the stored command, so the new choice must be made
    // again.
    h.find<QRadioButton>("RB_FS202")->setChecked(true);
    click(h, "bt_updateAction");
    QCOMPARE(s->childCount(), 1);
    // The update writes into the same node: the scene still has one child, and the pointer a can
    // be used further on.
    QCOMPARE(int(a->data.command), 2);
    QCOMPARE(h.questions(), 2);
    // Once the update is done the editor is back in adding mode, so the following part has to
    // focus the action again.
    QCOMPARE(h.ctx.editMode(), EditingContext::EditMode::Adding);

    // Rewriting the action from the pause page turns it into a pause.
    h.tree->setFocusedNode(a);
    h.actions->setCurrentIndex(ActionEditor::PagePause);
    h.find<QRadioButton>("RB_shortPause")->setChecked(true);
    h.find<QSlider>("TB_Pause")->setValue(25);
    h.answerNext(true);
    click(h, "bt_updateAction");
    QCOMPARE(int(a->data.kind), int(nkShortPause));
    QCOMPARE(a->data.value, 25);
}

void TestActionEditor::updateGoesIntoFocusedAction()
{
    // A trigger page chosen while an action has the focus selects the manual scenes; the
    // focused action is still the one "Aktualisieren" rewrites.
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    SceneNode *a1 = s->appendChild(Model::NewActionNode(nkActuatorCommand));
    SceneNode *a2 = s->appendChild(Model::NewActionNode(nkActuatorCommand));
    // Both actions start out identical, so a rewrite of the wrong one would show up in a1.
    for (SceneNode *a : {a1, a2}) {
        a->data.target = 2;
        a->data.command = 1;
    }
    h.reload();
    h.tree->setFocusedNode(a2);
    // Going to another page first makes the step to PageButton a real page change, whichever page
    // was shown before.
    h.triggers->setCurrentIndex(TriggerEditor::PageTime);
    h.triggers->setCurrentIndex(TriggerEditor::PageButton);
    // Focus and selection now differ: the focus is still on a2 while the selection has moved to
    // the scene. An update that went by the selection would miss the action.
    QCOMPARE(h.tree->focusedNode(), a2);
    QCOMPARE(h.tree->firstSelected(), s);
    h.find<QRadioButton>("RB_FS202")->setChecked(true);
    h.answerNext(true);
    click(h, "bt_updateAction");
    QCOMPARE(int(a2->data.command), 2);
    QCOMPARE(int(a1->data.command), 1);
    QCOMPARE(Model::SceneColumnText(h.cfg, *a2, 1), QStringLiteral("AUS"));
    QCOMPARE(s->childCount(), 2);
    QVERIFY(h.cfg.isChanged());
}

void TestActionEditor::sonosVolumeAndTest()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    h.reload();
    h.tree->setFocusedNode(s);
    h.actions->chooseActuator(3);
    h.find<QRadioButton>("RB_Sonos1")->setChecked(true);
    // The bar runs the other way round from the volume: position 30 means 100 - 30 = 70 percent.
    // The label, the stored level and the command sent all carry 70.
    h.find<QSlider>("TB_Sonos")->setValue(30); // moving the bar chooses "Volume ->"
    QVERIFY(h.find<QRadioButton>("RB_Sonos5")->isChecked());
    QCOMPARE(h.find<QLabel>("LB_Sonos")->text(), QStringLiteral("70%"));
    click(h, "bt_addAction");
    QCOMPARE(int(s->child(0)->data.level), 70);
    QCOMPARE(int(s->child(0)->data.command), 5);
    // Emptied so that the comparison below sees only what the "Test" button sends.
    h.rec.sent.clear();
    h.actions->setCurrentIndex(ActionEditor::PageActuators);
    click(h, "bt_sendDirect");
    // The level slot 10 + 70 of the player.
    QCOMPARE(h.rec.sent, QStringList{QStringLiteral("cmd=typ,son,cmd,vol,lvl,70,ip,127.0.0.5,aid,3")});
}

void TestActionEditor::fs20TimerTest()
{
    EditorHarness h;
    populate(h);
    // There is no scene in this test. "Test" works from the chosen actuator and the state of the
    // controls alone.
    h.actions->chooseActuator(2);
    h.find<QRadioButton>("RB_FS201")->setChecked(true);
    // The bar holds a position in a series of times, not the timer byte itself. Position 16
    // becomes byte 24 (0x18): 0.25 s, doubled once for the high digit 1, times the low digit 8,
    // gives 4 s.
    h.find<QSlider>("TB_FSdelay")->setValue(16);
    QCOMPARE(h.find<QLabel>("LB_FSdelay")->text(), QStringLiteral("4,00 s"));
    click(h, "bt_sendDirect");
    QCOMPARE(h.rec.sent.size(), 1);
    // The on-slot with "del,24," before its "acmd" (timer byte 0x18: 4 s).
    QCOMPARE(h.rec.sent[0], QStringLiteral("cmd=typ,fs,did,123456,del,24,acmd,1,seq,3"));
    // Choosing again puts the timer back to 0.
    h.actions->chooseActuator(2);
    QCOMPARE(h.find<QSlider>("TB_FSdelay")->value(), 0);
}

void TestActionEditor::irWithoutSecondLabel()
{
    EditorHarness h;
    populate(h);
    h.actions->chooseActuator(4);
    auto *on = h.find<QRadioButton>("RB_IR0");
    auto *off = h.find<QRadioButton>("RB_IR1");
    QCOMPARE(on->text(), QStringLiteral("Power"));
    // An empty second label is replaced by a placeholder and its button is disabled, so that
    // command cannot be chosen. The first one is selected from the start.
    QCOMPARE(off->text(), QStringLiteral("-/-"));
    QVERIFY(!off->isEnabled());
    QVERIFY(on->isChecked());
    QVERIFY(on->isVisible());
}

void TestActionEditor::zoneEntryMovesToActuator()
{
    EditorHarness h;
    populate(h);
    auto *list = h.find<QComboBox>("CB_Aktor");
    QCOMPARE(list->count(), 7); // two zones, five actuators
    // The list runs zone, 2, 3, zone, 4, 5, 6, so position 3 is a heading. Choosing it moves on to
    // the next entry, the first actuator of that zone. Position and actuator number are both 4
    // here only by the way populate() numbers them.
    list->setCurrentIndex(3); // the zone "Küche"
    QCOMPARE(h.actions->chosenActuatorIndex(), 4);
    QCOMPARE(list->currentIndex(), 4);
    // An empty registry: TS_New, and the red indicator blinks after "Neu".
    h.cfg.actuators.clearChildren();
    h.actions->resetForNew();
    QCOMPARE(list->count(), 0);
    QVERIFY(h.find<QWidget>("TS_New")->isVisible());
    // The indicator goes on and off by a timer, so the check polls until it catches a moment when
    // it is visible.
    QTRY_VERIFY_WITH_TIMEOUT(h.find<QFrame>("SH_Red")->isVisible(), 2000);
}

void TestActionEditor::rebuiltListChoosesFirstActuator()
{
    EditorHarness h;
    populate(h);
    auto *pages = h.find<QTabWidget>("PC_Aktoren");
    // Rebuilt from the registry: entry 1 (the first zone's first actuator) is chosen and
    // its page shown.
    h.actions->rebuildActuatorList(ActionEditor::ChooseFirst);
    // Position 1 in the list is actuator 2, as position 0 is the zone's heading.
    QCOMPARE(h.actions->chosenActuatorIndex(), 2);
    QVERIFY(pages->isVisible());
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TS_FS"));
    // A language change keeps the choice.
    h.actions->chooseActuator(5);
    // Without ChooseFirst the rebuild looks up the earlier choice again and keeps it.
    h.actions->rebuildActuatorList();
    QCOMPARE(h.actions->chosenActuatorIndex(), 5);
    // A make without a command page: no page at all, not the empty-registry explanation.
    addActuator(h.cfg.actuators.child(0), 20, ActProto::Virtual, 0, QStringLiteral("Virtuell"));
    h.actions->rebuildActuatorList();
    // The argument is the actuator's number, not its position: the list has only eight entries at
    // this point.
    h.actions->chooseActuator(20);
    QCOMPARE(h.actions->chosenActuatorIndex(), 20);
    QVERIFY(!pages->isVisible());
    // Zones only: no actuators yet, so TS_New explains what to do.
    for (const auto &zone : h.cfg.actuators.children())
        zone->clearChildren();
    // The zones are still there, but with no actuator to move to the choice falls back to 0, and
    // the explanation page appears although the list is not empty.
    h.actions->rebuildActuatorList(ActionEditor::ChooseFirst);
    QCOMPARE(h.actions->chosenActuatorIndex(), 0);
    QVERIFY(pages->isVisible());
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TS_New"));
    QVERIFY(h.find<QWidget>("TS_New")->isVisible());
}

void TestActionEditor::giraSceneTeach()
{
    EditorHarness h;
    Setup st = populate(h);
    // These three values come back in the command text: the device id as hexadecimal digits after
    // "did", the address after "hc" and the subaddress after "ch".
    st.gira->data.DeviceId = 0xABCDEF;
    st.gira->data.Address = 1;
    st.gira->data.SubAddress = 3;
    h.actions->chooseActuator(6);
    // The "L" beside "Szene 2" teaches scene 2 (acmd 15) to the chosen actuator.
    auto *teach = h.find<QPushButton>("bt_giraL2");
    QVERIFY(teach->isVisible());
    // Teaching sends its command at once. It needs no scene and does not go through "Hinzufügen".
    teach->click();
    QCOMPARE(h.rec.sent, QStringList{QStringLiteral("cmd=typ,in,did,ABCDEF,aid,6,hc,1,ch,3,acmd,15,seq,10")});
    // The button sits on the row of that scene's command.
    auto *scene2 = h.find<QRadioButton>("RB_GIRA7");
    // geometry() is relative to the parent widget, so the two centres can be compared only while
    // both buttons have the same parent. Less than one button height apart counts as the same row.
    QVERIFY(qAbs(teach->geometry().center().y() - scene2->geometry().center().y()) < scene2->height());
}

void TestActionEditor::hueControlsFollowCommand()
{
    EditorHarness h;
    populate(h);
    h.actions->chooseActuator(5);
    // click() is used because, unlike setChecked(), it also emits clicked(). Each command then
    // enables just the bars it uses: command 1 leaves brightness off, 5 turns it on without colour
    // temperature, 6 turns colour temperature on, and 8 leaves the time off.
    h.find<QRadioButton>("RB_Hue1")->click();
    QVERIFY(!h.find<QSlider>("TB_hueBright")->isEnabled());
    h.find<QRadioButton>("RB_Hue5")->click();
    QVERIFY(h.find<QSlider>("TB_hueBright")->isEnabled());
    QVERIFY(!h.find<QSlider>("TB_hueMired")->isEnabled());
    h.find<QRadioButton>("RB_Hue8")->click();
    QVERIFY(!h.find<QSlider>("TB_HueTime")->isEnabled());
    h.find<QRadioButton>("RB_Hue6")->click();
    QVERIFY(h.find<QSlider>("TB_hueMired")->isEnabled());
    h.find<QSlider>("TB_hueMired")->setValue(400);
    // Mired is a million divided by kelvin: 1000000 / 400 = 2500 K. The check polls, so the label
    // may catch up after the bar has moved.
    QTRY_COMPARE(h.find<QLabel>("LB_hueMired")->text(), QStringLiteral("2500 K"));
}

void TestActionEditor::loadShowsAction()
{
    EditorHarness h;
    populate(h);
    SceneNode *s = addScene(h.cfg, 1);
    SceneNode *m = addAction(s, nkMarkerCommand);
    m->data.target = 9;
    m->data.command = 2;
    SceneNode *a = s->appendChild(Model::NewActionNode(nkActuatorCommand));
    a->data.target = 6;
    a->data.command = 22; // stored "Dunkler" of an older file
    h.reload();
    // The spy has to exist before the focus moves, or the status text sent while loading would be
    // missed.
    QSignalSpy status(h.actions, &ActionEditor::statusText);
    h.tree->setFocusedNode(m);
    QCOMPARE(h.actions->currentIndex(), int(ActionEditor::PageMarker));
    // The target is used as the list position unchanged, so target 9 selects the tenth marker.
    QCOMPARE(h.find<QComboBox>("CB_Marker")->currentIndex(), 9);
    QVERIFY(h.find<QRadioButton>("RB_MarkerOff")->isChecked());
    h.tree->setFocusedNode(a);
    QCOMPARE(h.actions->currentIndex(), int(ActionEditor::PageActuators));
    QCOMPARE(h.actions->chosenActuatorIndex(), 6);
    // The stored code 22 has no button of its own number here; loading shows it on the button of
    // command 5.
    QVERIFY(h.find<QRadioButton>("RB_GIRA5")->isChecked());
    QVERIFY(!status.isEmpty());
    // The status text ends with the name of the zone that holds actuator 6.
    QVERIFY(status.last().at(0).toString().endsWith(QStringLiteral(" - Küche")));
    // The header follows the focused action.
    QCOMPARE(h.tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Aktor"));
    // GIRA scene teach.
    h.find<QPushButton>("bt_giraL2")->click();
    // Scene 2: acmd 13 + 2, the actuator's identity, index, house code and channel.
    QCOMPARE(h.rec.sent.last(), QStringLiteral("cmd=typ,in,did,0,aid,6,hc,0,ch,0,acmd,15,seq,10"));
}

// Protocol and switch type are given as plain numbers and narrowed to quint8 by the test.
// firstCaption belongs to the first command in the make's table, so reordering that table changes
// the expected text. Every row names a different page, which also keeps the screenshots from
// overwriting each other.
void TestActionEditor::pagePerMake_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("switchType");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("firstCaption");
    QTest::newRow("FS20 blind") << 3 << 10 << "TS_FS" << "Rauf";
    QTest::newRow("Trust dimmer") << 4 << 1 << "TS_IT" << "EIN (Dimmen)";
    QTest::newRow("IKEA") << 6 << 1 << "TS_IK" << "Einschalten";
    QTest::newRow("Uniroll") << 7 << 0 << "TS_Uni" << "Rauf";
    QTest::newRow("Sonos") << 12 << 0 << "TS_Sonos" << "Play";
    QTest::newRow("LAN") << 17 << 17 << "TS_IRLAN" << "Senden";
    QTest::newRow("GIRA blind") << 15 << 11 << "TS_Insta" << "Rauf";
    QTest::newRow("Romotec") << 18 << 10 << "TS_Romo" << "Rauf";
    QTest::newRow("Olympia remote") << 27 << 0 << "TS_Olympia" << "Alarm-Modus";
    QTest::newRow("SIRO") << 23 << 10 << "TS_Siro" << "Rauf";
    QTest::newRow("Somfy") << 24 << 10 << "TS_Somfy" << "Rauf";
    QTest::newRow("doorbell") << 28 << 28 << "TS_Doorbell" << "Benachrichtigung senden";
    QTest::newRow("Hue") << 32 << 1 << "TS_Hue" << "EIN";
}

void TestActionEditor::pagePerMake()
{
    QFETCH(int, protocol);
    QFETCH(int, switchType);
    QFETCH(QString, page);
    QFETCH(QString, firstCaption);
    EditorHarness h;
    // The only actuator in the registry, so the page shown can come from no other make.
    addActuator(h.cfg.actuators.child(0), 9, quint8(protocol), quint8(switchType), QStringLiteral("Gerät"));
    h.reload();
    h.actions->chooseActuator(9);
    auto *pages = h.find<QTabWidget>("PC_Aktoren");
    QCOMPARE(pages->currentWidget()->objectName(), page);
    // The pages of other makes must be hidden, not merely left in the background.
    int visibleTabs = 0;
    for (int i = 0; i < pages->count(); ++i)
        visibleTabs += pages->isTabVisible(i) ? 1 : 0;
    QCOMPARE(visibleTabs, 1);
    const CommandPageInfo *info = Editor::CommandPageForProtocol(protocol);
    // Must come before the first use of info: a make without a command page would have no entry to
    // read from.
    QVERIFY(info);
    const int firstCode = info->commands.first().code;
    // Button names are put together from the make's prefix and the command code; command 1 of
    // Sonos is RB_Sonos1. The temporary strings live until the end of this statement, long enough
    // for find(), which does not keep the name.
    auto *first = h.find<QRadioButton>(qPrintable(QStringLiteral("RB_") + info->prefix + QString::number(firstCode)));
    QCOMPARE(first->text(), firstCaption);
    if (protocol == 15) {
        // Renamed buttons get the room their new caption needs once the layout has run.
        auto *turn = h.find<QRadioButton>("RB_GIRA4");
        QCOMPARE(turn->text(), QStringLiteral("Wenden L"));
        QTRY_VERIFY(turn->width() >= turn->sizeHint().width());
    }
    // Exactly one command is chosen after choosing the actuator.
    int checked = 0;
    // find() ends the whole program if a control is missing, so this loop also makes sure that
    // every command in the table has its button.
    for (const CommandInfo &c : info->commands)
        checked += h.find<QRadioButton>(qPrintable(QStringLiteral("RB_") + info->prefix + QString::number(c.code)))->isChecked();
    QCOMPARE(checked, 1);
    // No text in the window may be cut short at the size the harness gives it.
    QCOMPARE(ElidedTexts::inWindow(&h.window), QStringList());
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    // The variable is tested first, so no folder is created when it is unset; dir would then be
    // "/screenshots" at the root of the file system.
    if (!qEnvironmentVariableIsEmpty("HARBIX_BUILD_DIR") && QDir().mkpath(dir))
        h.actions->grab().save(dir + QStringLiteral("/editors-") + page + QStringLiteral(".png"));
}

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestActionEditor)
#include "test_action_editor.moc"
